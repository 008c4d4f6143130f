// The demo's self-claimed coupons driven through the client's own requests: the two tabs, issue,
// stop and resume changing what the lists show, recipients and a month of coupon use.

#include "demo_service.h"

#include "core/model/j.h"
#include "demo_fixture.h"
#include "features/marketing/marketing_requests.h"
#include "features/marketing/widgets/marketing_a_logic.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace R = MarketingRequests;

namespace {

class DemoMarketingCouponsTest : public DemoTest
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
    }
    // Tab 0 lists the coupons in issue and tab 1 those out of it. Asking anew on each call lets a
    // test compare the tabs before and after a change.
    static QStringList ids(int tab)
    {
        QStringList out;
        for (const CouponModel& c : awaitTask(R::couponList(1, tab)).items)
            out << c.BILLID();
        return out;
    }
};

} // namespace

TEST_F(DemoMarketingCouponsTest, StopAndResumeMoveACouponBetweenTheTabs)
{
    const QStringList active = ids(0);
    const QStringList expired = ids(1);
    ASSERT_TRUE(active.contains(u"YHQ202612001"_s));
    EXPECT_TRUE(expired.contains(u"YHQ202611004"_s)) << "a stopped coupon is out of issue";
    EXPECT_TRUE(expired.contains(u"YHQ202610005"_s));
    // A coupon may stand in one tab but not in both.
    for (const QString& id : active)
        EXPECT_FALSE(expired.contains(id));

    awaitTask(R::send(R::kStopCouponCode, R::couponBillParams(u"YHQ202612001"_s)));
    EXPECT_FALSE(ids(0).contains(u"YHQ202612001"_s));
    // Held in a local because the iterator found next points into this list and must not outlive
    // it.
    const QList<CouponModel> out = awaitTask(R::couponList(1, 1)).items;
    const auto stopped =
        std::find_if(out.begin(), out.end(), [](const CouponModel& c) { return c.BILLID() == u"YHQ202612001"; });
    // Has to stop the test when the coupon is not found, as the next check dereferences the
    // iterator.
    ASSERT_NE(stopped, out.end());
    // Feeds the demo's row to the client's own rule for the button, so the row must carry the
    // fields by which the client tells a stopped coupon from an expired one.
    EXPECT_EQ(MarketingA::couponInfoAction(*stopped), CouponInfoAction::resume);

    awaitTask(R::send(R::kResumeCouponCode, R::couponBillParams(u"YHQ202612001"_s)));
    EXPECT_TRUE(ids(0).contains(u"YHQ202612001"_s));
    // An expired coupon stays expired; a targeted one cannot be stopped.
    EXPECT_FALSE(apiError(R::send(R::kResumeCouponCode, R::couponBillParams(u"YHQ202610005"_s))).isEmpty());
    EXPECT_FALSE(apiError(R::send(R::kStopCouponCode, R::couponBillParams(u"YHQ202612003"_s))).isEmpty());
}

TEST_F(DemoMarketingCouponsTest, AnIssuedCouponHeadsTheActiveTabAndTheChooser)
{
    const QDateTime begin = QDateTime::currentDateTime();
    // The form passes text and the model reads numbers: "80" comes back as the minimum spend, "8"
    // as the coupon's value and "40" as the quantity.
    const JsonMap params = MarketingA::couponParams(begin, MarketingA::addCalendar(begin, 0, 1), u"80"_s, u"8"_s,
                                                    u"40"_s, u"新客专享"_s, MarketingA::shopId());
    awaitTask(R::send(R::kIssueCouponCode, params));
    // value(0) gives an empty model when the tab has no rows, so a missing coupon shows up as
    // failed comparisons and not as an out-of-range access.
    const CouponModel first = awaitTask(R::couponList(1, 0)).items.value(0);
    EXPECT_EQ(first.MONEY(), 8);
    EXPECT_EQ(first.LIMITMONEY(), 80);
    EXPECT_EQ(first.QTY(), 40);
    EXPECT_FALSE(first.ISLITMITVIP());
    EXPECT_EQ(first.REMARK(), u"新客专享"_s);
    // The chooser is a separate request, and it must put the same new bill first.
    EXPECT_EQ(awaitTask(R::chooseCoupons(1)).items.value(0).BILLID(), first.BILLID());
    EXPECT_EQ(awaitTask(R::couponVips(1, first.BILLID())).items.size(), 0) << "nobody has claimed it yet";
}

TEST_F(DemoMarketingCouponsTest, RecipientsAndTheMonthsUse)
{
    const auto vips = awaitTask(R::couponVips(1, u"YHQ202612001"_s));
    // Guards the fixed indexes below. Row numbers start at 1, and the third recipient stands for a
    // member without a phone number.
    ASSERT_EQ(vips.items.size(), 3);
    EXPECT_EQ(vips.items.at(0).RN(), 1);
    EXPECT_FALSE(vips.items.at(2).has(u"MOBILENO"_s));

    const QString thisMonth = MarketingA::monthStr(QDateTime::currentDateTime());
    // The number of records is left open for the current month; what counts is that none of them
    // falls outside it.
    const auto now = awaitTask(R::couponUse(1, thisMonth));
    for (const CouponUseModel& u : now.items)
        EXPECT_TRUE(u.RECEIVETIME().startsWith(thisMonth));
    // addMonths moves to the last valid day when the month is shorter, so 31 March gives the end
    // of February and the text still names the previous month.
    const QString last = MarketingA::monthStr(QDateTime::currentDateTime().addMonths(-1));
    EXPECT_EQ(awaitTask(R::couponUse(1, last)).items.size(), 3) << "a past month holds every record";
    EXPECT_EQ(awaitTask(R::couponUse(1, MarketingA::monthStr(QDateTime::currentDateTime().addMonths(2)))).items.size(),
              0);
}

TEST_F(DemoMarketingCouponsTest, ActivitiesArePublishedUpdatedStoppedAndResumed)
{
    // Hides the fixture's ids inside this test, because activities come from another request and
    // another model.
    const auto ids = [](int tab) {
        QStringList out;
        for (const DiscountActivityModel& a : awaitTask(R::activityList(1, tab)).items)
            out << a.BILLID();
        return out;
    };
    EXPECT_EQ(ids(0), (QStringList{u"HD202612001"_s, u"HD202612002"_s}));
    EXPECT_EQ(ids(1), QStringList{u"HD202611003"_s});

    const QDateTime begin = QDateTime::currentDateTime();
    // Kept as a variable so that the update below can send the same activity with just the caption
    // changed.
    MarketingA::Activity a{u"新店开业"_s, u"全场八折"_s, u""_s, u""_s,
                           u""_s,         u""_s,         begin, MarketingA::addCalendar(begin, 1)};
    awaitTask(R::send(R::kAddActivityCode, MarketingA::activityParams(a)));
    const DiscountActivityModel added = awaitTask(R::activityList(1, 0)).items.value(0);
    EXPECT_EQ(added.CAPTION(), u"新店开业"_s);
    EXPECT_TRUE(added.ISVALID());
    EXPECT_FALSE(added.DATENAME().isEmpty());

    a.caption = u"新店开业酬宾"_s;
    // The bill and the flag turn the same parameters into an update. The first row must then show
    // the new caption, so the activity is changed in place and keeps its position.
    awaitTask(R::send(R::kUpdateActivityCode, MarketingA::activityParams(a, added.BILLID(), true)));
    EXPECT_EQ(awaitTask(R::activityList(1, 0)).items.value(0).CAPTION(), u"新店开业酬宾"_s);

    awaitTask(R::send(R::kStopActivityCode, R::couponBillParams(added.BILLID())));
    // Unlike a stopped coupon, a stopped activity stays in tab 0 and is told apart by its ISSTOP
    // flag, so it can be read from the same place before and after.
    EXPECT_TRUE(awaitTask(R::activityList(1, 0)).items.value(0).ISSTOP());
    awaitTask(R::send(R::kResumeActivityCode, R::couponBillParams(added.BILLID())));
    EXPECT_FALSE(awaitTask(R::activityList(1, 0)).items.value(0).ISSTOP());
    EXPECT_FALSE(apiError(R::send(R::kStopActivityCode, R::couponBillParams(u"HD0"_s))).isEmpty());
}

TEST_F(DemoMarketingCouponsTest, DiscountedGoodsArePublishedOverTheCatalogueUpdatedAndStopped)
{
    const auto ids = [](int tab) {
        QStringList out;
        for (const DiscountGoodsModel& g : awaitTask(R::discountGoodsList(1, tab)).items)
            out << g.BILLID();
        return out;
    };
    EXPECT_EQ(ids(0), (QStringList{u"YH202612001"_s, u"YH202612002"_s}));
    EXPECT_EQ(ids(1), QStringList{u"YH202611003"_s});

    // Names the goods by ID alone; the name checked below has to be looked up by the demo.
    MarketingA::DiscountGoods g{u""_s,         QDateTime::currentDateTime(),
                                u"2.5"_s,      QDateTime::currentDateTime().addDays(7),
                                u"9001G002"_s, u"3"_s,
                                u""_s,         u""_s};
    awaitTask(R::send(R::kAddDiscountGoodsCode, MarketingA::discountGoodsParams(g)));
    const DiscountGoodsModel added = awaitTask(R::discountGoodsList(1, 0)).items.value(0);
    EXPECT_EQ(added.GOODSNAME(), u"百事可乐 330ml"_s) << "named from the catalogue";
    EXPECT_EQ(added.DISPRICE(), 2.5);

    // Moves the offer to other goods under the same bill, which shows that an update may replace
    // the goods and not just the price or the dates.
    g.goodsId = u"9001G004"_s;
    awaitTask(R::send(R::kUpdateDiscountGoodsCode, MarketingA::discountGoodsParams(g, added.BILLID(), true)));
    EXPECT_EQ(awaitTask(R::discountGoodsList(1, 0)).items.value(0).GOODSID(), u"9001G004"_s);
    awaitTask(R::send(R::kStopDiscountGoodsCode, R::couponBillParams(added.BILLID())));
    // Stopped goods also stay in tab 0 with the flag set, as activities do.
    EXPECT_TRUE(awaitTask(R::discountGoodsList(1, 0)).items.value(0).ISSTOP());
    awaitTask(R::send(R::kResumeDiscountGoodsCode, R::couponBillParams(added.BILLID())));
    EXPECT_FALSE(awaitTask(R::discountGoodsList(1, 0)).items.value(0).ISSTOP());

    // goodsId is optional, and resetting it makes a form on which no goods were picked. The exact
    // message is compared because it tells this refusal from others.
    g.goodsId.reset();
    EXPECT_EQ(apiError(R::send(R::kAddDiscountGoodsCode, MarketingA::discountGoodsParams(g))), u"请先选择商品"_s);
}

// A targeted issue gives each picked member its coupons, named by the member's own card and name.
TEST_F(DemoMarketingCouponsTest, ATargetedCouponGoesToThePickedMembersByTheirCards)
{
    // The members carry an ID and a name but no card code, so V0001 and V0002 below must come from
    // the demo's own members.
    const QList<VipInfoModel> picked{VipInfoModel(JsonMap{{u"ID"_s, u"9001V001"_s}, {u"NAME"_s, u"张晓明"_s}}),
                                     VipInfoModel(JsonMap{{u"ID"_s, u"9001V002"_s}, {u"NAME"_s, u"李丽"_s}})};
    R::DirectCoupon form{u"10"_s,
                         u"2"_s,
                         u"老客回馈"_s,
                         u"50"_s,
                         QDateTime::currentDateTime(),
                         QDateTime::currentDateTime().addDays(30)};
    // The shop is optional on the client; without one the request carries an empty text.
    awaitTask(
        R::send(R::kIssueCouponCode, R::directCouponParams(form, picked, MarketingA::shopId().value_or(QString()))));
    const CouponModel issued = awaitTask(R::couponList(1, 0)).items.value(0);
    // Confirms that the first row is the targeted coupon before its numbers are read. Its quantity
    // is derived: "2" in the form times 2 picked members gives 4.
    ASSERT_TRUE(issued.ISLITMITVIP());
    EXPECT_EQ(issued.QTY(), 4) << "two for each of the two members";
    EXPECT_EQ(issued.RECEQTY(), 4) << "all handed out at once";
    // One row is expected per coupon, not per member, in the order the members were picked, so
    // each name appears twice in a row.
    QStringList holders;
    for (const CouponVipModel& v : awaitTask(R::couponVips(1, issued.BILLID())).items)
        holders << v.VIPNAME() + u"["_s + v.VIPCODE() + u"]"_s;
    EXPECT_EQ(holders, (QStringList{u"张晓明[V0001]"_s, u"张晓明[V0001]"_s, u"李丽[V0002]"_s, u"李丽[V0002]"_s}));
}
