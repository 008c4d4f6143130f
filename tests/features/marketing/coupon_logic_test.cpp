// The self-claimed coupons' rules and requests, as tables: the detail's action, the issue's check
// and parameters, the month text and the chooser's default rules.

#include "features/marketing/marketing_requests.h"
#include "features/marketing/widgets/marketing_a_logic.h"

#include "support/language_scope.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace R = MarketingRequests;

namespace {

// Wraps a row as the server would send it, with its upper-case keys; a key left out of the map
// stays missing from the model, which several cases rely on.
CouponModel coupon(JsonMap m)
{
    return CouponModel(std::move(m));
}

} // namespace

TEST(CouponLogic, TheDetailOffersWhatTheCardReads)
{
    // ISVALID runs against its name in this table: false goes with a coupon in issue and true with
    // an expired one. ISSTOP decides before it, so a stopped coupon can be resumed even when
    // expired. A targeted coupon, or one whose BILLID is missing or null, offers nothing whatever
    // the other flags say.
    const struct
    {
        const char* name;
        JsonMap map;
        CouponInfoAction action;
    } cases[] = {
        {"in issue", {{u"BILLID"_s, u"C1"_s}, {u"ISVALID"_s, false}, {u"ISSTOP"_s, false}}, CouponInfoAction::stop},
        // Read "已停用" by the card, whatever ISVALID says: resumed, not stopped again.
        {"stopped, still valid",
         {{u"BILLID"_s, u"C1"_s}, {u"ISVALID"_s, false}, {u"ISSTOP"_s, true}},
         CouponInfoAction::resume},
        {"stopped", {{u"BILLID"_s, u"C1"_s}, {u"ISVALID"_s, true}, {u"ISSTOP"_s, true}}, CouponInfoAction::resume},
        {"expired", {{u"BILLID"_s, u"C1"_s}, {u"ISVALID"_s, true}, {u"ISSTOP"_s, false}}, CouponInfoAction::none},
        {"targeted in issue", {{u"BILLID"_s, u"C1"_s}, {u"ISLITMITVIP"_s, true}}, CouponInfoAction::none},
        {"targeted stopped",
         {{u"BILLID"_s, u"C1"_s}, {u"ISLITMITVIP"_s, true}, {u"ISSTOP"_s, true}},
         CouponInfoAction::none},
        {"no identifier", {{u"ISVALID"_s, false}}, CouponInfoAction::none},
        {"null identifier", {{u"BILLID"_s, Json()}, {u"ISSTOP"_s, true}}, CouponInfoAction::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MarketingA::couponInfoAction(coupon(c.map)), c.action);
    }
}

TEST(CouponLogic, TheIssueCheckReportsTheFirstZeroInItsOrder)
{
    // The arguments come as limit, money, quantity, but the checks run money, limit, quantity: all
    // three blank reports the discount amount, and with only the money filled in the limit is
    // reported. Blank, "0" and "000" all count as zero, while "007" passes as 7.
    const struct
    {
        QString limit, money, qty;
        std::optional<QString> failed;
    } cases[] = {
        {u""_s, u""_s, u""_s, u"优惠金额不能为零"_s},
        {u"100"_s, u"0"_s, u"5"_s, u"优惠金额不能为零"_s},
        {u""_s, u"10"_s, u""_s, u"限定金额不能为零"_s},
        {u"100"_s, u"10"_s, u"000"_s, u"发行数量不能为零"_s},
        // A minimum spend below the discount is the shop's choice.
        {u"5"_s, u"10"_s, u"1"_s, std::nullopt},
        {u"100"_s, u"007"_s, u"3"_s, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.limit + u'|' + c.money + u'|' + c.qty).toStdString());
        // The check returns its message in Chinese or nothing; turning it into the user's language
        // is left to couponCheckText, so the Chinese text also serves as the key.
        EXPECT_EQ(MarketingA::validateCoupon(c.limit, c.money, c.qty), c.failed);
    }
    LanguageScope en(S::Kind::En);
    EXPECT_EQ(MarketingA::couponCheckText(u"优惠金额不能为零"_s), u"Discount amount must be greater than zero"_s);
    // Opened while the English scope is still alive; the newest scope wins, and the two unwind in
    // reverse order at the end of the test.
    LanguageScope hant(S::Kind::ZhHant);
    EXPECT_EQ(MarketingA::couponCheckText(u"发行数量不能为零"_s), u"發行數量不能為零"_s);
}

TEST(CouponLogic, TheIssueSendsEveryKeyInTheServersOrder)
{
    // A leap day has no match a year later, so the end falls back to 28 February 2025. The time of
    // day is kept to the millisecond.
    const QDateTime begin(QDate(2024, 2, 29), QTime(10, 15, 30, 999));
    const QDateTime end = MarketingA::addCalendar(begin, 0, 1);
    EXPECT_EQ(end, QDateTime(QDate(2025, 2, 28), QTime(10, 15, 30, 999)));
    // The texts go in as limit, money, quantity and remark, so "100" is the minimum spend and
    // "007" the discount; the values below would show a swap.
    const JsonMap p = MarketingA::couponParams(begin, end, u"100"_s, u"007"_s, u"20"_s, u""_s, u"900201"_s);
    // An exact list compares order as well as presence. ImgName, Tel and Address are in it
    // although the call passes nothing for them.
    EXPECT_EQ(
        p.keys(),
        (QStringList{u"ImgName"_s, u"Money"_s, u"Qty"_s, u"Remark"_s, u"Tel"_s, u"Address"_s, u"ShopList"_s,
                     u"LimitMoney"_s, u"BeginDate"_s, u"EndDate"_s, u"IsLitmitVip"_s, u"LitmitVipList"_s, u"IsSMS"_s}));
    // Amounts typed as text leave as whole numbers, so the leading zeros of "007" are gone.
    EXPECT_EQ(p.value(u"Money"_s), Json(qint64(7)));
    EXPECT_EQ(p.value(u"Qty"_s), Json(qint64(20)));
    EXPECT_EQ(p.value(u"LimitMoney"_s), Json(qint64(100)));
    EXPECT_EQ(p.value(u"Remark"_s), Json(u""_s));
    EXPECT_EQ(p.value(u"ShopList"_s), Json(u"900201"_s));
    EXPECT_EQ(p.value(u"BeginDate"_s), Json(begin.toMSecsSinceEpoch()));
    EXPECT_EQ(p.value(u"EndDate"_s), Json(end.toMSecsSinceEpoch()));
    // These flags and the empty recipient list travel as text, "false" and "[]", not as a JSON
    // boolean and array.
    EXPECT_EQ(p.value(u"IsLitmitVip"_s), Json(u"false"_s));
    EXPECT_EQ(p.value(u"LitmitVipList"_s), Json(u"[]"_s));
    EXPECT_EQ(p.value(u"IsSMS"_s), Json(u"false"_s));
    // Without a shop the value reads as null, which is not the same as an empty text.
    EXPECT_TRUE(MarketingA::couponParams(begin, end, u"1"_s, u"1"_s, u"1"_s, u""_s, std::nullopt)
                    .value(u"ShopList"_s)
                    .isNull());
}

TEST(CouponLogic, TheListDetailUseAndChooserRequestsKeepTheirOrder)
{
    const struct
    {
        const char* name;
        JsonMap params;
        QStringList keys;
        // Paired with keys by position, so both lists of a case must have the same length and
        // order.
        QList<Json> values;
    } cases[] = {
        {"active list", R::couponListParams(1, 0), {u"PN"_s, u"IsValid"_s}, {Json(qint64(1)), Json(qint64(0))}},
        {"expired page 3", R::couponListParams(3, 1), {u"PN"_s, u"IsValid"_s}, {Json(qint64(3)), Json(qint64(1))}},
        {"recipients", R::couponVipsParams(2, u"C9"_s), {u"PN"_s, u"BillId"_s}, {Json(qint64(2)), Json(u"C9"_s)}},
        {"stop or resume", R::couponBillParams(u"C9"_s), {u"BillId"_s}, {Json(u"C9"_s)}},
        {"use report",
         R::couponUseParams(1, u"2026-03"_s, u"900201"_s),
         {u"ShopId"_s, u"DateStr"_s, u"UserName"_s, u"PN"_s},
         {Json(u"900201"_s), Json(u"2026-03"_s), Json(u""_s), Json(qint64(1))}},
        {"use report without a shop",
         R::couponUseParams(4, u"2026-01"_s, std::nullopt),
         {u"ShopId"_s, u"DateStr"_s, u"UserName"_s, u"PN"_s},
         {Json(), Json(u"2026-01"_s), Json(u""_s), Json(qint64(4))}},
        {"chooser", R::chooseCouponParams(2), {u"PN"_s, u"IsValid"_s}, {Json(qint64(2)), Json(qint64(0))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.params.keys(), c.keys);
        // Bounded by both lists, so a case with fewer values than keys is not read past its end.
        for (int i = 0; i < c.keys.size() && i < c.values.size(); ++i)
            EXPECT_EQ(c.params.value(c.keys[i]), c.values[i]) << c.keys[i].toStdString();
    }
}

TEST(CouponLogic, TheMonthTextAndTheChosenCouponsRules)
{
    // The month is padded to two digits and the year to four, so the year 987 gives "0987-12". The
    // last minute of 31 January still belongs to January.
    EXPECT_EQ(MarketingA::monthStr(QDateTime(QDate(2026, 3, 5), QTime(9, 0))), u"2026-03"_s);
    EXPECT_EQ(MarketingA::monthStr(QDateTime(QDate(2026, 1, 31), QTime(23, 59))), u"2026-01"_s);
    EXPECT_EQ(MarketingA::monthStr(QDateTime(QDate(987, 12, 1), QTime(0, 0))), u"0987-12"_s);

    LanguageScope en(S::Kind::En);
    // The default fills in only a missing REMARK. A remark that is present but empty was the
    // shop's choice and stays empty, as the next case shows.
    const CouponModel none = MarketingA::withDefaultRemark(coupon({{u"BILLID"_s, u"C1"_s}}));
    EXPECT_EQ(none.raw(u"REMARK"_s), Json(u"最终解释权归商家所有"_s)) << "the same text in every language";
    const CouponModel empty = MarketingA::withDefaultRemark(coupon({{u"REMARK"_s, u""_s}}));
    EXPECT_EQ(empty.raw(u"REMARK"_s), Json(u""_s));
    const CouponModel own = MarketingA::withDefaultRemark(coupon({{u"REMARK"_s, u"满100可用"_s}}));
    EXPECT_EQ(own.REMARK(), u"满100可用"_s);
}

TEST(ActivityLogic, ANewActivityAndAnUpdateSendTheirOwnKeys)
{
    // The fields are filled by position, with begin and end last. The end is left unset to show
    // that it reaches the request as null, and the caption has spaces around it to show that they
    // are not trimmed.
    MarketingA::Activity a{
        u"  冬季 "_s, u"第二杯半价"_s, u""_s, u""_s, u"0755"_s, u"南山"_s, QDateTime(QDate(2026, 1, 31), QTime(9, 5)),
        std::nullopt};
    const JsonMap added = MarketingA::activityParams(a);
    EXPECT_EQ(added.keys(),
              (QStringList{u"ImgName"_s, u"Caption"_s, u"Remark1"_s, u"Remark2"_s, u"Remark3"_s, u"Tel"_s, u"Address"_s,
                           u"BeginDate"_s, u"EndDate"_s, u"ShopList"_s}));
    EXPECT_EQ(added.value(u"Caption"_s), Json(u"  冬季 "_s)) << "sent as typed";
    EXPECT_EQ(added.value(u"ShopList"_s), Json(u""_s));
    EXPECT_EQ(added.value(u"BeginDate"_s), Json(a.begin->toMSecsSinceEpoch()));
    EXPECT_TRUE(added.value(u"EndDate"_s).isNull());

    // An update names the activity with BillId, placed before the dates, and carries no ShopList;
    // a new activity ends with ShopList and has no BillId.
    const JsonMap updated = MarketingA::activityParams(a, u"HD1"_s, true);
    EXPECT_EQ(updated.keys(),
              (QStringList{u"ImgName"_s, u"Caption"_s, u"Remark1"_s, u"Remark2"_s, u"Remark3"_s, u"Tel"_s, u"Address"_s,
                           u"BillId"_s, u"BeginDate"_s, u"EndDate"_s}));
    EXPECT_EQ(updated.value(u"BillId"_s), Json(u"HD1"_s));
    EXPECT_EQ(R::activityListParams(2, 1).keys(), (QStringList{u"PN"_s, u"IsValid"_s}));
}

TEST(ActivityLogic, TheCheckWantsATitleThenTheFirstOffer)
{
    // The title is checked first, so two blanks report the title. Text made of spaces or tabs
    // counts as blank, but spaces around real text pass.
    const struct
    {
        QString caption, remark1;
        std::optional<QString> failed;
    } cases[] = {
        {u""_s, u""_s, u"活动主题不能为空"_s},
        {u"   "_s, u"x"_s, u"活动主题不能为空"_s},
        {u"冬季"_s, u" \t"_s, u"优惠内容1不能为空"_s},
        {u" 冬季 "_s, u"x"_s, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.caption + u'|' + c.remark1).toStdString());
        EXPECT_EQ(MarketingA::validateActivity(c.caption, c.remark1), c.failed);
    }
    LanguageScope hant(S::Kind::ZhHant);
    // The flag picks between two Traditional Chinese wordings of the same message, as the pair of
    // checks shows.
    EXPECT_EQ(MarketingA::activityCheckText(u"活动主题不能为空"_s, true), u"活動主題不得為空"_s);
    EXPECT_EQ(MarketingA::activityCheckText(u"活动主题不能为空"_s, false), u"活動主題不能為空"_s);
}

TEST(DiscountGoodsLogic, PricesAreCheckedOriginalFirstAndSentAsNumbers)
{
    // The discounted price comes first in the arguments, yet the original price is checked first.
    // Blank, "abc" and "0.00" all count as zero, while 0.3 and 0.5 pass, so the prices are not cut
    // to whole numbers before the check.
    const struct
    {
        QString disPrice, price;
        std::optional<QString> failed;
    } cases[] = {
        {u""_s, u""_s, u"商品原价不能为零"_s}, {u"5"_s, u"abc"_s, u"商品原价不能为零"_s},
        {u""_s, u"12"_s, u"优惠价不能为零"_s}, {u"0.00"_s, u"12"_s, u"优惠价不能为零"_s},
        {u"0.3"_s, u"0.5"_s, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.price + u'|' + c.disPrice).toStdString());
        EXPECT_EQ(MarketingA::validateDiscountGoods(c.disPrice, c.price), c.failed);
    }
    EXPECT_EQ(MarketingA::originalPriceText(12.5), u"原价￥12.50"_s);
    // Filled by position: the discounted price 0.3 stands before the original 0.5, and the check
    // on Price below would show them swapped.
    MarketingA::DiscountGoods g{u"南山"_s, std::nullopt, u"0.3"_s, std::nullopt, u"G1"_s, u"0.5"_s, u"限购"_s, u""_s};
    const JsonMap added = MarketingA::discountGoodsParams(g);
    EXPECT_EQ(added.keys(),
              (QStringList{u"ImgName"_s, u"GoodsId"_s, u"Price"_s, u"DisPrice"_s, u"GoodsRemark"_s, u"Tel"_s,
                           u"Address"_s, u"ShopList"_s, u"GoodsBrand"_s, u"BeginDate"_s, u"EndDate"_s}));
    EXPECT_EQ(added.value(u"Price"_s), Json(0.5));
    EXPECT_EQ(added.value(u"GoodsBrand"_s), Json(u""_s));
    // On an update BillId takes the place that ShopList has for a new offer; the other keys and
    // their order stay the same.
    const JsonMap updated = MarketingA::discountGoodsParams(g, u"YH1"_s, true);
    EXPECT_EQ(updated.keys(),
              (QStringList{u"ImgName"_s, u"GoodsId"_s, u"Price"_s, u"DisPrice"_s, u"GoodsRemark"_s, u"Tel"_s,
                           u"Address"_s, u"BillId"_s, u"GoodsBrand"_s, u"BeginDate"_s, u"EndDate"_s}));
    EXPECT_EQ(updated.value(u"BillId"_s), Json(u"YH1"_s));
    LanguageScope en(S::Kind::En);
    // As with the activity texts, a flag goes with the message; both of its values are tried here,
    // each with a different message.
    EXPECT_EQ(MarketingA::discountGoodsCheckText(u"请先选择商品"_s, true), u"Select a product first"_s);
    EXPECT_EQ(MarketingA::discountGoodsCheckText(u"优惠价不能为零"_s, false),
              u"Discounted price must be greater than zero"_s);
}
