/*
 * Checks the functions that build the parameters of the top-up requests and read their answers, by
 * calling them directly with plain values; no request is sent. Key lists are compared in order, so
 * a parameter that is added, dropped or moved fails a test just as a wrong value does. Several
 * checks look at the JSON type as well, since a number and its text are different things on the
 * wire. The three kinds of top-up are built from the same common() values, so the differences
 * between their maps come from the kind alone.
 */
#include "features/vip_recharge/vip_recharge_requests.h"

#include "core/session/session.h"
#include "support/loopback_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace R = VipRechargeRequests;

namespace {

// The part shared by all the top-up maps. The amount is text and is expected back letter for
// letter, and sms = true is expected as the text "1" under IsSmd.
R::Common common()
{
    return {.memberId = u"V1"_s,
            .addMoney = u"100.5"_s,
            .commissionList = u"[]"_s,
            .remark = u"备注"_s,
            .sms = true,
            .shopId = u"12"_s,
            .payTypeId = u"3"_s};
}

} // namespace

TEST(VipRechargeRequests, MemberPageSearchesByNameWithEveryFilterAtAny)
{
    const JsonMap p = R::memberPageParams(u"张"_s, u"12"_s, 3);
    EXPECT_EQ(p.keys(),
              (QStringList{u"Name"_s, u"ShopId"_s, u"VipFlag"_s, u"DiscountTypeName"_s, u"birthday"_s, u"PayCount"_s,
                           u"LossVip"_s, u"wxVip"_s, u"PN"_s, u"Status"_s}));
    EXPECT_EQ(p.value(u"Name"_s).stringValue(), u"张"_s);
    EXPECT_EQ(p.value(u"ShopId"_s).stringValue(), u"12"_s);
    EXPECT_EQ(p.value(u"VipFlag"_s).stringValue(), u""_s);
    for (const QString& key : {u"birthday"_s, u"PayCount"_s, u"LossVip"_s, u"wxVip"_s}) {
        // The type is checked besides the value, because comparing the number alone might not tell
        // an integer -1 from one sent as text.
        EXPECT_TRUE(p.value(key).isInt()) << key.toStdString();
        EXPECT_EQ(p.value(key).intValue(), -1) << key.toStdString();
    }
    EXPECT_EQ(p.value(u"PN"_s).intValue(), 3);
    EXPECT_TRUE(p.value(u"Status"_s).isInt());
    EXPECT_EQ(p.value(u"Status"_s).intValue(), 0);

    // The second member has no NAME and must still count as an item, so a sparse row does not
    // shorten the page.
    const auto page = R::memberPageFrom(*Json::parse(
        QByteArrayView(R"({"PageData":{"PN":1,"PageNumber":2,"DataArr":[{"ID":"V1","NAME":"张三"},{"ID":"V2"}]}})")));
    ASSERT_EQ(page.items.size(), 2);
    EXPECT_EQ(page.items[0].NAME(), u"张三"_s);
    ASSERT_TRUE(page.pageData);
    EXPECT_EQ(page.pageData->PageNumber(), 2);
}

TEST(VipRechargeRequests, AnswersAreReadLeniently)
{
    struct Case
    {
        const char* json;
        std::optional<QString> giftName;
    };
    // The flag decides, not the presence of obj: true and the text "1" give a rule, while false or
    // a missing flag gives none even though a rule is in the answer.
    const Case gifts[] = {
        {R"({"IsExists":true,"obj":{"NAME":"满100送20","MONEY":20}})", u"满100送20"_s},
        {R"({"IsExists":"1","obj":{"NAME":"R"}})", u"R"_s},
        {R"({"IsExists":false,"obj":{"NAME":"stale"}})", std::nullopt},
        {R"({"obj":{"NAME":"no flag"}})", std::nullopt},
    };
    for (const Case& c : gifts) {
        const auto rule = R::giftLookupFrom(*Json::parse(QByteArrayView(c.json)));
        EXPECT_EQ(rule ? std::optional(rule->NAME()) : std::nullopt, c.giftName) << c.json;
    }
    // The amount must pass unrounded; cut to two decimals, 100.005 would no longer compare equal.
    EXPECT_EQ(R::giftLookupParams(100.005).value(u"AddMoney"_s).realValue(), 100.005);
    EXPECT_EQ(R::giftRuleParams(u"G1"_s).keys(), QStringList{u"BillID"_s});
    EXPECT_EQ(R::memberFrom(*Json::parse(QByteArrayView(R"({"obj":{"ID":"V9","MONEY":5}})"))).ID(), u"V9"_s);
    // With text where the object should be, the result is an empty member, so a caller has to look
    // at the ID to tell a failed lookup.
    EXPECT_EQ(R::memberFrom(*Json::parse(QByteArrayView(R"({"obj":"broken"})"))).ID(), u""_s);
    // The bill number arrives as a JSON number and is handed on as text.
    EXPECT_EQ(R::billIdFrom(*Json::parse(QByteArrayView(R"({"BillId":1234})"))), u"1234"_s);
}

TEST(VipRechargeRequests, TopUpMapsKeepTheServersOrder)
{
    struct Case
    {
        const char* name;
        JsonMap params;
        QStringList keys;
    };
    // Both times end in 123 milliseconds, so a conversion that went through whole seconds would
    // show in the comparisons at the end.
    const QDateTime begin = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123);
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(1'731'536'000'123);
    // The member goes under ID for stored value and under VipId for the two cards. The end date is
    // EndDate for a count card but Invaliddate for a time card. In the third case the unset goods
    // and end date leave no key at all, whereas AddCount and GetIntegral stay in the map with
    // their defaults.
    const Case cases[] = {
        {"stored value",
         R::moneyParams({.common = common(), .giftMoney = 50}, u""_s),
         {u"ID"_s, u"AddMoney"_s, u"commissionList"_s, u"GiftMoney"_s, u"Remark"_s, u"IsSmd"_s, u"shopid"_s,
          u"PayTypeID"_s, u"InterfaceCode"_s, u"client_sn"_s}},
        {"count card",
         R::countParams({.common = common(), .goodsId = u"-1"_s, .addCount = 2, .getIntegral = 12, .endDate = end},
                        u"SN"_s),
         {u"VipId"_s, u"AddMoney"_s, u"commissionList"_s, u"Remark"_s, u"IsSmd"_s, u"shopid"_s, u"PayTypeID"_s,
          u"GoodsID"_s, u"AddCount"_s, u"GetIntegral"_s, u"EndDate"_s, u"client_sn"_s}},
        {"count card by a rule without goods or end date",
         R::countParams({.common = common()}, u""_s),
         {u"VipId"_s, u"AddMoney"_s, u"commissionList"_s, u"Remark"_s, u"IsSmd"_s, u"shopid"_s, u"PayTypeID"_s,
          u"AddCount"_s, u"GetIntegral"_s, u"client_sn"_s}},
        {"time card",
         R::timeParams({.common = common(), .goodsId = u"-1"_s, .beginDate = begin, .endDate = end}, u""_s),
         {u"VipId"_s, u"AddMoney"_s, u"commissionList"_s, u"Remark"_s, u"IsSmd"_s, u"shopid"_s, u"PayTypeID"_s,
          u"GoodsID"_s, u"GetIntegral"_s, u"BeginDate"_s, u"Invaliddate"_s, u"client_sn"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.params.keys(), c.keys);
        EXPECT_EQ(c.params.value(u"AddMoney"_s).stringValue(), u"100.5"_s) << "the exact decimal's text";
        EXPECT_EQ(c.params.value(u"IsSmd"_s).stringValue(), u"1"_s);
        // client_sn must be present as text even where an empty one was passed, which is so in
        // three of the four cases.
        EXPECT_TRUE(c.params.value(u"client_sn"_s).isString());
    }
    const JsonMap money = R::moneyParams({.common = common(), .giftMoney = 50}, u""_s);
    EXPECT_TRUE(money.value(u"GiftMoney"_s).isInt()) << "a whole gift goes without a fraction";
    EXPECT_EQ(R::moneyParams({.common = common(), .giftMoney = 12.5}, u""_s).value(u"GiftMoney"_s).realValue(), 12.5);
    EXPECT_EQ(money.value(u"InterfaceCode"_s).stringValue(), u"210020111_v2"_s);
    // Picks the time card by its place in the table, so a case put in before it needs this index
    // changed.
    const JsonMap time = cases[3].params;
    EXPECT_EQ(time.value(u"BeginDate"_s).intValue(), 1'700'000'000'123);
    EXPECT_EQ(time.value(u"Invaliddate"_s).intValue(), 1'731'536'000'123);
}

TEST(VipRechargeRequests, CommissionListIsCompactJsonAtTheCompanyRate)
{
    struct Case
    {
        const char* name;
        QList<SalerShare> shares;
        double rate;
        QString json;
    };
    // Each share puts its id, the common rate and its money into the JSON; the name and the last
    // number of the share stay out. The first case guards the precision: 3.3 taken through a float
    // would be written as about 3.29999995.
    const Case cases[] = {
        {"no shares", {}, 3.3, u"[]"_s},
        {"one share at a rate that is not exact in single precision",
         {{u"7"_s, 12.5, u"A"_s, 100}},
         3.3,
         uR"([{"EmpID":"7","CalcValue":3.3,"Money":12.5}])"_s},
        {"whole money without a fraction, zero rate as zero",
         {{u"7"_s, 10, u"A"_s, 50}, {u"9"_s, 33.333, u"B"_s, 50}},
         0,
         uR"([{"EmpID":"7","CalcValue":0,"Money":10},{"EmpID":"9","CalcValue":0,"Money":33.333}])"_s},
        {"shares keep their order",
         {{u"2"_s, 1, u"B"_s, 0}, {u"1"_s, 2, u"A"_s, 0}},
         5,
         uR"([{"EmpID":"2","CalcValue":5,"Money":1},{"EmpID":"1","CalcValue":5,"Money":2}])"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(R::commissionList(c.shares, c.rate), c.json) << c.name;
}
