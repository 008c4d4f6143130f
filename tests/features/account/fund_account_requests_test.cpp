// The funding-account requests: balances, opening amount, transfer and journal parameters, and the
// checks that run before anything is sent.

#include "features/account/account_requests.h"

#include "core/model/j.h"
#include "core/report/report_query.h"
#include "core/session/session.h"
#include "support/loopback_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Balance fetching is tried through the loopback server, while the builders and checks for opening
// amounts, transfers and the journal are called directly. Set-up logs in with shop 9001, which the
// balance request must pick up by itself; the builders are handed their shop as an argument.
// Checks return an optional error text, empty when the input passes, and builders return an
// ordered map whose key list is compared as well as its values.
class FundAccountRequestsTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, 9001}}), u"sid"_s);
    }
};

} // namespace

TEST_F(FundAccountRequestsTest, BalancesAskForTheLoginShopAndReadTheList)
{
    server.on(AccountRequests::kBalancesCode, [](const LoopbackRequest&) {
        // The middle entry is plain text and must be skipped, so three entries give two rows. The
        // last one has no PAYTYPEID and is still kept.
        JsonList list{Json(JsonMap{{u"PAYTYPEID"_s, 3}, {u"PAYTYPENAME"_s, u"现金"_s}, {u"CURMONEY"_s, -20}}),
                      Json(u"not a row"_s), Json(JsonMap{{u"PAYTYPENAME"_s, u"微信"_s}})};
        return LoopbackReply::ok(Json(JsonMap{{u"List"_s, list}}));
    });
    const QList<AccountModel> rows = awaitTask(AccountRequests::fetchBalances());
    // This stops the test before at(1) could read past the end of a shorter list.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).PAYTYPENAME(), u"现金"_s);
    EXPECT_EQ(rows.at(1).PAYTYPENAME(), u"微信"_s);
    const QList<LoopbackRequest> sent = server.requestsFor(AccountRequests::kBalancesCode);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).param(u"ShopId"_s), u"9001"_s);
    EXPECT_EQ(sent.at(0).param(u"Filter"_s), u""_s);

    // Null data, a map without List and a List that is not an array all read as no rows.
    for (const Json& data : {Json(), Json(JsonMap{}), Json(JsonMap{{u"List"_s, u"x"_s}})})
        EXPECT_TRUE(AccountRequests::balancesFrom(data).isEmpty());
}

TEST_F(FundAccountRequestsTest, OpeningAmountAndTransferParameters)
{
    // An empty amount becomes 0 and its key is still sent, so an opening amount can be cleared by
    // leaving the field blank.
    const JsonMap first = AccountRequests::firstMoneyParams(u""_s, u"3"_s, u"9001"_s);
    EXPECT_EQ(first.keys(), (QStringList{u"PayTypeId"_s, u"ShopId"_s, u"FirstMoney"_s}));
    EXPECT_EQ(J::dbl(first.value(u"FirstMoney"_s)), 0.0);
    EXPECT_EQ(J::dbl(AccountRequests::firstMoneyParams(u"12.5"_s, u"3"_s, u"1"_s).value(u"FirstMoney"_s)), 12.5);

    // The receiving account is the first argument and the paying one the third: here 4 receives
    // and 3 pays. All of them are texts, so swapped accounts would compile; the checks on
    // OutPaytypeId and InPaytypeId below would catch it.
    const JsonMap move = AccountRequests::moveMoneyParams(u"4"_s, u"0.00000001"_s, u"3"_s, u"9001"_s);
    EXPECT_EQ(move.keys(), (QStringList{u"ShopId"_s, u"Money"_s, u"OutPaytypeId"_s, u"InPaytypeId"_s, u"Remark"_s}));
    // The real typed, not its single-precision neighbour.
    EXPECT_EQ(J::dbl(move.value(u"Money"_s)), 0.00000001);
    EXPECT_EQ(J::str(move.value(u"OutPaytypeId"_s)), u"3"_s);
    EXPECT_EQ(J::str(move.value(u"InPaytypeId"_s)), u"4"_s);
    EXPECT_EQ(J::str(move.value(u"Remark"_s)), u""_s);
}

TEST_F(FundAccountRequestsTest, ChecksReportTheFirstFailingRule)
{
    // An account of spaces alone counts as empty.
    EXPECT_EQ(AccountRequests::firstMoneyCheck(u"  "_s), std::optional<QString>(u"资金账户不能为空"_s));
    EXPECT_FALSE(AccountRequests::firstMoneyCheck(u"3"_s).has_value());

    // The rules run in the order paying account, receiving account, amount: the first row breaks
    // them all and reports the paying account. "0.", "." and "000" count as zero, and so does
    // 1e-50, which is too small for single precision, while 0.00000001 passes. Equal accounts pass
    // too.
    const struct
    {
        const char16_t* in;
        const char16_t* amount;
        const char16_t* out;
        const char16_t* error; // empty: passes
    } cases[] = {
        {u"", u"", u"", u"请选择转出账户"},        {u"", u"5", u"3", u"请选择转入账户"},
        {u"4", u"0.", u"3", u"转账金额不能为零"},  {u"4", u".", u"3", u"转账金额不能为零"},
        {u"4", u"000", u"3", u"转账金额不能为零"}, {u"4", u"1e-50", u"3", u"转账金额不能为零"},
        {u"4", u"0.00000001", u"3", u""},          {u"3", u"5", u"3", u""},
    };
    for (const auto& c : cases) {
        const auto got = AccountRequests::moveMoneyCheck(QString::fromUtf16(c.in), QString::fromUtf16(c.amount),
                                                         QString::fromUtf16(c.out));
        // A null QString equals an empty one, so a check that passes matches the empty error in
        // the table.
        EXPECT_EQ(got.value_or(QString()), QString::fromUtf16(c.error)) << QString::fromUtf16(c.amount).toStdString();
    }
}

TEST_F(FundAccountRequestsTest, JournalPicksShopAndAccountByTabAndMode)
{
    // Both times are 9:30, yet the request must carry the dates alone, as 2026-12-10 and
    // 2026-12-17.
    const QDateTime begin(QDate(2026, 12, 10), QTime(9, 30));
    const QDateTime end(QDate(2026, 12, 17), QTime(9, 30));
    // The account here is present but empty, so the custom filter must replace account 3 with an
    // empty text instead of falling back to it.
    const JsonMap chosen{{u"shopID"_s, u"7"_s}, {u"payTypeID"_s, u""_s}};
    // Outside account mode the login shop 9001 is used with an empty account. In account mode the
    // row's shop 12 and account 3 are used, unless tab 4 brings a chosen shop: then shop 7 and its
    // empty account win. Tab 4 with no choice falls back to 12 and 3.
    const struct
    {
        const char* name;
        ReportQuery query;
        bool accountMode;
        std::optional<QString> payTypeId;
        std::optional<QString> shopId;
        QStringList keys;
        QString shop;
        QString payType;
    } cases[] = {
        {"all accounts",
         ReportQuery(0, begin, end, {}, 0, {}),
         false,
         std::nullopt,
         std::nullopt,
         {u"ShopId"_s, u"PayTypeId"_s, u"BeginDate"_s, u"EndDate"_s},
         u"9001"_s,
         u""_s},
        {"one account",
         ReportQuery(2, begin, end, {}, 0, {}),
         true,
         u"3"_s,
         u"12"_s,
         {u"ShopId"_s, u"PayTypeId"_s, u"BeginDate"_s, u"EndDate"_s},
         u"12"_s,
         u"3"_s},
        {"account row without id",
         ReportQuery(2, begin, end, {}, 0, {}),
         true,
         std::nullopt,
         u"12"_s,
         {u"ShopId"_s, u"BeginDate"_s, u"EndDate"_s},
         u"12"_s,
         QString()},
        {"custom filter wins over the account",
         ReportQuery(4, begin, end, u"7"_s, 0, chosen),
         true,
         u"3"_s,
         u"12"_s,
         {u"ShopId"_s, u"PayTypeId"_s, u"BeginDate"_s, u"EndDate"_s},
         u"7"_s,
         u""_s},
        {"custom tab without a shop keeps the mode",
         ReportQuery(4, begin, end, {}, 0, {}),
         true,
         u"3"_s,
         u"12"_s,
         {u"ShopId"_s, u"PayTypeId"_s, u"BeginDate"_s, u"EndDate"_s},
         u"12"_s,
         u"3"_s},
    };
    for (const auto& c : cases) {
        const JsonMap params = AccountRequests::journalParams(c.query, c.accountMode, u"9001"_s, c.payTypeId, c.shopId);
        // The key list tells an empty PayTypeId from an absent one: all accounts sends the key
        // with an empty text, an account row without an ID leaves it out. The text comparison
        // below expects the same empty string for both.
        EXPECT_EQ(params.keys(), c.keys) << c.name;
        EXPECT_EQ(J::str(params.value(u"ShopId"_s)), c.shop) << c.name;
        EXPECT_EQ(J::str(params.value(u"PayTypeId"_s)), c.payType) << c.name;
        EXPECT_EQ(J::str(params.value(u"BeginDate"_s)), u"2026-12-10"_s) << c.name;
        EXPECT_EQ(J::str(params.value(u"EndDate"_s)), u"2026-12-17"_s) << c.name;
    }
}
