// The marketing helpers and the targeted coupon's and notice SMS's requests, as tables.

#include "features/marketing/marketing_requests.h"
#include "features/marketing/widgets/marketing_a_logic.h"
#include "features/marketing/widgets/marketing_b_logic.h"

#include "support/language_scope.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace R = MarketingRequests;

namespace {

VipInfoModel vip(JsonMap m)
{
    return VipInfoModel(std::move(m));
}

} // namespace

// The day is held to the length of the target month: 31 January plus one month is 28 February in
// 2025 but 29 February in 2024, and 29 February 2024 plus one year is 28 February 2025. December
// rolls into the next year.
TEST(MarketingHelpers, CalendarStepsKeepTheTimeAndHoldTheDayToTheMonth)
{
    const struct
    {
        QDate from;
        int months, years;
        QDate to;
    } cases[] = {
        {{2025, 1, 31}, 1, 0, {2025, 2, 28}},  {{2024, 1, 31}, 1, 0, {2024, 2, 29}},
        {{2025, 12, 15}, 1, 0, {2026, 1, 15}}, {{2025, 3, 31}, 0, 1, {2026, 3, 31}},
        {{2024, 2, 29}, 0, 1, {2025, 2, 28}},  {{2025, 3, 31}, -1, 0, {2025, 2, 28}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString());
        // Seconds and milliseconds are set too, so a step that rebuilt the time from hours and
        // minutes would be noticed.
        const QDateTime t(c.from, QTime(10, 15, 7, 250));
        const QDateTime got = MarketingA::addCalendar(t, c.months, c.years);
        EXPECT_EQ(got.date(), c.to);
        EXPECT_EQ(got.time(), QTime(10, 15, 7, 250));
        // Both helper families must give the same step, so a change to one has to hold for the
        // other.
        EXPECT_EQ(mbAddCalendar(t, c.months, c.years), got);
    }
}

TEST(MarketingHelpers, DatesCountsAndTheCheckResultReadAsTheyShould)
{
    EXPECT_FALSE(mbDateMs(std::nullopt));
    EXPECT_EQ(MarketingA::dateStr(std::nullopt), QString());
    EXPECT_EQ(MarketingA::dateStr(QDateTime(QDate(2025, 3, 9), QTime(8, 0))), u"2025-03-09"_s);
    {
        // The block ends the English scope before the Chinese one below begins.
        LanguageScope en(S::Kind::En);
        const auto count = [](qint64 n) { return L10n::current().p5MarketingBSelectedVipCount(n); };
        EXPECT_EQ(mbVipCountText(1, count, u"Select members"_s), u"1 member selected"_s);
        EXPECT_EQ(mbVipCountText(3, count, u"Select members"_s), u"3 members selected"_s);
        // Zero gives no count text at all, although the prompt is passed in; the next helper gives
        // the prompt itself for zero.
        EXPECT_EQ(mbVipCountText(0, count, u"Select members"_s), QString());
        EXPECT_EQ(mbSelectedVipsText(0), u"Select members"_s);
    }
    // The flag only chooses the prefix, toast or message; the text is kept as it is.
    EXPECT_EQ((MbCheckError{u"请先选择会员"_s, true}).toString(), u"toast:请先选择会员"_s);
    EXPECT_EQ((MbCheckError{u"x"_s, false}).toString(), u"message:x"_s);
    LanguageScope zh(S::Kind::Zh);
    // The end is a null value, so the range closes with the word for an open end. The begin loses
    // its time of day.
    const QString period = mbActivityDateText(
        Json(QDateTime(QDate(2025, 1, 2), QTime(9, 0)).toMSecsSinceEpoch()), Json(),
        [](const QString& b, const QString& e) { return L10n::current().p5MarketingBActivityDateRange(b, e); });
    EXPECT_EQ(period, u"从2025-01-02至结束"_s);
}

TEST(MarketingHelpers, TheCouponCheckStopsAtTheFirstFailureInItsOrder)
{
    // Each failing row mends just the fault reported by the row before it, which pins the order:
    // recipients, amount, limit, quantity above zero, quantity at most 10. The first row has every
    // fault and still reports the recipients.
    const struct
    {
        const char* limit;
        const char* money;
        const char* qty;
        qint64 recipients;
        const char16_t* failure; // none: passes
    } cases[] = {
        {"", "", "", 0, u"请先选择会员"},
        {"", "", "", 1, u"优惠金额不能为零"},
        {"", "5", "", 1, u"限定金额不能为零"},
        {"50", "5", "0", 1, u"发行数量不能小等于零"},
        {"50", "5", "11", 1, u"每次发行数量不能大于10张"},
        {"50", "5", "10", 4, nullptr},
        {"50", "5", "1", 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.qty) + "/" + std::to_string(c.recipients));
        const std::optional<MbCheckError> got = mbCheckDirectCoupon(
            QString::fromLatin1(c.limit), QString::fromLatin1(c.money), QString::fromLatin1(c.qty), c.recipients);
        // A passing row has no error to read, so it must leave the loop turn before got is
        // dereferenced.
        if (!c.failure) {
            EXPECT_FALSE(got);
            continue;
        }
        ASSERT_TRUE(got);
        EXPECT_EQ(got->message, QString::fromUtf16(c.failure));
        EXPECT_TRUE(got->toast);
    }
    // The cap of 10 counts per member, not in total: 10 each for 4 members passes the check above
    // and makes 40.
    EXPECT_EQ(mbDirectCouponQty(u"10"_s, 4), 40);
}

TEST(MarketingHelpers, TheCouponRequestCarriesEveryKeyInOrderWithTheRecipientsAsJson)
{
    // The first member has a numeric ID and an empty OPENID, the second lacks MOBILENO and OPENID.
    // In the JSON below the number becomes the text "15", the empty value stays as "", and missing
    // keys are left out.
    const QList<VipInfoModel> vips = {
        vip({{u"ID"_s, 15}, {u"NAME"_s, u"张三"_s}, {u"MOBILENO"_s, u"13800000001"_s}, {u"OPENID"_s, u""_s}}),
        vip({{u"ID"_s, u"V2"_s}, {u"NAME"_s, u"李四"_s}}),
    };
    R::DirectCoupon c{u"5"_s,
                      u"3"_s,
                      u"rules"_s,
                      u"50"_s,
                      QDateTime::fromMSecsSinceEpoch(1000000),
                      QDateTime::fromMSecsSinceEpoch(2000000),
                      true};
    const JsonMap p = R::directCouponParams(c, vips, u"900201"_s);
    QStringList keys;
    // Collected by iteration and compared as a list, so the order of the keys counts as well as
    // their presence.
    for (const auto& [key, value] : p)
        keys << key;
    EXPECT_EQ(
        keys,
        (QStringList{u"ImgName"_s, u"Money"_s, u"Qty"_s, u"Remark"_s, u"Tel"_s, u"Address"_s, u"ShopList"_s,
                     u"LimitMoney"_s, u"BeginDate"_s, u"EndDate"_s, u"IsLitmitVip"_s, u"LitmitVipList"_s, u"IsSMS"_s}));
    EXPECT_EQ(J::integer(p.value(u"Money"_s)), 5);
    EXPECT_EQ(J::integer(p.value(u"Qty"_s)), 6) << "three each for two members";
    EXPECT_EQ(J::integer(p.value(u"BeginDate"_s)), 1000000);
    // Flags travel as the text "true".
    EXPECT_EQ(J::str(p.value(u"IsLitmitVip"_s)), u"true"_s);
    EXPECT_EQ(J::str(p.value(u"IsSMS"_s)), u"true"_s);
    // The list is one string holding JSON, compared character by character, so the key order
    // inside each member is fixed too.
    EXPECT_EQ(J::str(p.value(u"LitmitVipList"_s)),
              u"[{\"MobileNo\":\"13800000001\",\"VipID\":\"15\",\"MobileName\":\"张三\",\"OpenID\":\"\"},"
              u"{\"VipID\":\"V2\",\"MobileName\":\"李四\"}]"_s);
}

TEST(MarketingHelpers, EachMemberIsHandedOverOnce)
{
    // Four entries become three: the second A is dropped, while the two without an ID both stay,
    // since nothing shows them to be the same member.
    const QList<VipInfoModel> vips = {vip({{u"ID"_s, u"A"_s}, {u"NAME"_s, u"1"_s}}), vip({{u"NAME"_s, u"no id"_s}}),
                                      vip({{u"ID"_s, u"A"_s}, {u"NAME"_s, u"2"_s}}), vip({{u"NAME"_s, u"no id"_s}})};
    const QList<VipInfoModel> once = mbUniqueVips(vips);
    ASSERT_EQ(once.size(), 3);
    EXPECT_EQ(once.at(0).NAME(), u"1"_s) << "the first of an ID stays";
    const JsonMap p = R::sendSmsParams(once, u"  hi"_s);
    // Unlike the coupon's list, this one does not carry the ID: member A goes out with the name
    // alone.
    EXPECT_EQ(J::str(p.value(u"MobileList"_s)),
              u"[{\"MobileName\":\"1\"},{\"MobileName\":\"no id\"},{\"MobileName\":\"no id\"}]"_s);
    EXPECT_EQ(J::str(p.value(u"SmsRemark"_s)), u"  hi"_s) << "sent as typed";
}

TEST(MarketingHelpers, TheSignatureAndTheBilledCount)
{
    // The flag alone decides. With it set, the company's own signature is used even when empty,
    // giving bare brackets; with it unset, or with no account, the given fallback is used and the
    // stored signature ignored.
    CompanyAccountModel own(JsonMap{{u"IsUseSign"_s, true}, {u"SmsSign"_s, u""_s}});
    CompanyAccountModel company(JsonMap{{u"IsUseSign"_s, false}, {u"SmsSign"_s, u"店"_s}});
    EXPECT_EQ(mbSmsSign(own, u"演示"_s), u"【】"_s);
    EXPECT_EQ(mbSmsSign(company, u"演示"_s), u"【演示】"_s);
    EXPECT_EQ(mbSmsSign(std::nullopt, u"演示"_s), u"【演示】"_s);
    const QString sign = u"【1234】"_s; // 6 with its brackets
    const struct
    {
        int length;
        qint64 recipients, characters, billable;
    } cases[] = {{0, 3, 13, 3}, {57, 1, 70, 1}, {58, 1, 71, 2}, {58, 3, 71, 6}, {0, 0, 13, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const MbSmsCount got = mbSmsCount(QString(c.length, u'字'), sign, c.recipients);
        EXPECT_EQ(got.characters, c.characters);
        EXPECT_EQ(got.billable, c.billable);
    }
    EXPECT_EQ(R::smsAccountParams(u"9002"_s).value(u"Companyid"_s).stringValue(), u"9002"_s);
}
