/*
 * Checks the parameter maps built for the shop home's requests, and the rules that turn an answer
 * into display text. The request tests depend on the process-wide Session: a guard object signs a
 * shop in, the builder under test picks the shop up from there, and the guard's destructor clears
 * it again. The text tests need no login, because the answer and the permission check are passed
 * in as arguments. Expected values are literals, so a change in cutting, masking or key order
 * shows up as a failed row.
 */
#include "core/session/session.h"
#include "features/shop/shop_requests.h"

#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

// The shop home's requests and figure texts, as tables without widgets.

namespace {

// Scope guard for the login. Session is a singleton, so without the clear in the destructor a shop
// id would leak into whatever runs next, even after a failed EXPECT.
class SignedIn
{
public:
    explicit SignedIn(const QString& shopId)
    {
        JsonMap m;
        m.insert(u"ShopID"_s, shopId);
        Session::instance().beginLogin(LoginModel(m), u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
    }
    ~SignedIn() { Session::instance().clear(); }
};

} // namespace

// Milliseconds are dropped, not rounded: 1700000000999 gives 1700000000000, the same as
// 1700000000123. An id that is missing or not acceptable still sends a quoted empty entry, '' and
// not an empty string.
TEST(ShopRequests, TodaySendsTheQuotedStoreAndNowInWholeSecondsForBothEnds)
{
    const struct
    {
        QString shopId;
        qint64 nowMs;
        QString shops;
        qint64 sent;
    } cases[] = {
        {u"12"_s, 1700000000123, u"'12'"_s, 1700000000000},
        {u"12"_s, 1700000000999, u"'12'"_s, 1700000000000},
        {u"12"_s, 1700000000000, u"'12'"_s, 1700000000000},
        // A quote in the id would split the list on the server: the rule of every report.
        {u"1'2"_s, 1700000000500, u"''"_s, 1700000000000},
        {u"12 OR 1=1"_s, 1700000000500, u"''"_s, 1700000000000},
        {QString(), 1700000000500, u"''"_s, 1700000000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shopId.toStdString() + " @" + std::to_string(c.nowMs));
        // Declared inside the loop so that each row's login is cleared before the next row signs
        // in.
        SignedIn session(c.shopId);
        const JsonMap p = ShopRequests::todayParams(QDateTime::fromMSecsSinceEpoch(c.nowMs));
        // The list comparison is order-sensitive and also fails on an extra key; the expected
        // order is not alphabetical.
        EXPECT_EQ(p.keys(), (QStringList{u"ShipIDList"_s, u"BeginDate"_s, u"EndDate"_s}));
        EXPECT_EQ(J::str(p.value(u"ShipIDList"_s)), c.shops);
        EXPECT_EQ(J::integer(p.value(u"BeginDate"_s)), c.sent);
        EXPECT_EQ(J::integer(p.value(u"EndDate"_s)), c.sent);
        EXPECT_EQ(J::integer(p.value(u"BeginDate"_s)) % 1000, 0);
    }
}

// Unlike todayParams, the milliseconds survive here: 1700000000123 goes out unchanged at both
// ends.
TEST(ShopRequests, BillListsGetNowToTheMillisecondAndTheQuotedStore)
{
    SignedIn session(u"12"_s);
    const JsonMap p = ShopRequests::detailParams(QDateTime::fromMSecsSinceEpoch(1700000000123));
    EXPECT_EQ(J::integer(p.value(u"BeginDate"_s)), 1700000000123);
    EXPECT_EQ(J::integer(p.value(u"EndDate"_s)), 1700000000123);
    EXPECT_EQ(J::str(p.value(u"ShipIDList"_s)), u"'12'"_s);
}

TEST(ShopRequests, FigureTextsFollowTheAnswerKeysAndMaskWhatIsNotGranted)
{
    // The values mix double, text and integer on purpose, since figureTexts has to accept all
    // three.
    JsonMap answer;
    answer.insert(u"SaleMoney"_s, 12.345);
    answer.insert(u"ExpMoney"_s, u"12.050"_s);
    answer.insert(u"AddMoney"_s, qint64(300));
    answer.insert(u"SaleVipMoney"_s, -3.999);
    // No "GainMoney": shown as "0".
    const auto all = [](const QString&) { return true; };
    // Results are matched by position: SaleMoney, ExpMoney, AddMoney, SaleVipMoney, GainMoney.
    EXPECT_EQ(ShopRequests::figureTexts(answer, all),
              (QList<QString>{u"12.34"_s, u"12.050"_s, u"300"_s, u"-3.99"_s, u"0"_s}));

    // Daily and member sales share a code; the balance has its own.
    const auto sales = [](const QString& code) { return code == u"21004010102"; };
    // The mask wins over the missing-key default: GainMoney is absent from the answer, yet reads
    // "***" here and not "0".
    EXPECT_EQ(ShopRequests::figureTexts(answer, sales),
              (QList<QString>{u"12.34"_s, u"***"_s, u"***"_s, u"-3.99"_s, u"***"_s}));

    // A text holding the object is read as the object; anything else gives an empty answer.
    EXPECT_EQ(ShopRequests::figureTexts(Json(u"{\"SaleMoney\":\"8.8\"}"_s), all).first(), u"8.8"_s);
    // An empty answer still yields five entries, so positions stay valid.
    EXPECT_EQ(ShopRequests::figureTexts(Json(JsonList{}), all),
              (QList<QString>{u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}));
}

// The decimals are compared as a whole number: "12.100" reads 100 and stays, "12.101" reads 101
// and is cut to two places. Cutting goes toward zero, so -3.999 becomes -3.99. In "5.x999" no
// digit follows the point directly, so nothing is cut.
TEST(ShopMoneyText, CutsOnlyWhenTheDecimalsReadAbove100)
{
    const struct
    {
        Json value;
        QString shown;
    } cases[] = {
        {Json(), u"0"_s},
        {Json(12.345), u"12.34"_s},
        {Json(u"12.5"_s), u"12.5"_s},
        {Json(12.5), u"12.5"_s},
        {Json(u"12.050"_s), u"12.050"_s},
        {Json(u"12.100"_s), u"12.100"_s},
        {Json(u"12.101"_s), u"12.10"_s},
        {Json(-3.999), u"-3.99"_s},
        {Json(0.30000000000000004), u"0.30"_s},
        {Json(qint64(42)), u"42"_s},
        {Json(u"***"_s), u"***"_s},
        {Json(u"暂无"_s), u"暂无"_s},
        // A string is shown as sent, cut by the same rule.
        {Json(u"1,234.5678"_s), u"1,234.56"_s},
        {Json(u"1.2.345"_s), u"1.2.345"_s},
        {Json(u"5.x999"_s), u"5.x999"_s},
        // No figure, however it comes: never its raw text, never a zero.
        {Json(std::numeric_limits<qint64>::max()), u"\u2014"_s},
        {Json(std::numeric_limits<qint64>::min()), u"\u2014"_s},
        {Json(std::numeric_limits<double>::infinity()), u"\u2014"_s},
        {Json(-std::numeric_limits<double>::infinity()), u"\u2014"_s},
        {Json(std::numeric_limits<double>::quiet_NaN()), u"\u2014"_s},
        {Json(1e300), u"\u2014"_s},
        {Json(u"9223372036854775807"_s), u"\u2014"_s},
        {Json(u"Infinity"_s), u"\u2014"_s},
        {Json(u" -infinity"_s), u"\u2014"_s},
        {Json(u"NaN"_s), u"\u2014"_s},
        {Json(QString(10 * 1024 * 1024, u'8')), u"\u2014"_s},
        {Json(QString(10 * 1024 * 1024, u'字')), u"\u2014"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.encodeText().toStdString());
        EXPECT_EQ(shopMoneyText(c.value), c.shown);
    }
}

// Leading blanks and one sign are accepted, then digits up to the first other character; "- 5"
// gives 0 because a blank follows the sign. Clamping must go by value and not by digit count, as
// "-00000000000000000012" has twenty digits and is still -12.
TEST(ShopMoneyText, LeadingIntegerClampsToThirtyTwoBits)
{
    constexpr int maxInt = std::numeric_limits<int>::max();
    constexpr int minInt = std::numeric_limits<int>::min();
    const struct
    {
        QString text;
        int value;
    } cases[] = {
        {u"345"_s, 345},
        {u"  -12abc"_s, -12},
        {u"+7"_s, 7},
        {u"007"_s, 7},
        {u"abc"_s, 0},
        {QString(), 0},
        {u"- 5"_s, 0},
        {u"2147483647"_s, maxInt},
        {u"2147483648"_s, maxInt},
        {u"99999999999999999999"_s, maxInt},
        {u"-2147483648"_s, minInt},
        {u"-2147483649"_s, minInt},
        {u"-00000000000000000012"_s, -12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(nsIntValue(c.text), c.value);
    }
}
