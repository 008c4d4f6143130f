// The demo's recharge and registration gift rules through the client's own requests: each period
// state has rules, list rows carry no lines or coupons, saves and deletes change what is loaded,
// and a saved recharge rule is the one a top-up offers.

#include "demo_service.h"

#include "core/model/j.h"
#include "demo_fixture.h"
#include "features/marketing/marketing_requests.h"
#include "features/vip_recharge/vip_recharge_requests.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace R = MarketingRequests;
namespace V = VipRechargeRequests;

namespace {

class DemoMarketingGiftsTest : public DemoTest
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
    }
    // A template because recharge and registration rules are different models that share BILLID.
    template <typename M> static QStringList ids(const QList<M>& rows)
    {
        QStringList out;
        for (const M& m : rows)
            out << m.BILLID();
        return out;
    }
};

} // namespace

TEST_F(DemoMarketingGiftsTest, RechargeRulesFillEveryStateAndTheirRowsLeaveTheLinesOut)
{
    // The three period states are 0 to 2, with 0 for the rules now running. Requiring rows in each
    // keeps the inner check from passing on an empty list.
    for (int state = 0; state < 3; ++state) {
        SCOPED_TRACE(state);
        const QList<AddGiftModel> rows = awaitTask(R::addGiftList(1, state)).items;
        ASSERT_FALSE(rows.isEmpty());
        for (const AddGiftModel& r : rows)
            EXPECT_FALSE(r.has(u"CalcList"_s)) << "the edit page must load the rule";
    }
    EXPECT_TRUE(ids(awaitTask(R::addGiftList(1, 0)).items).contains(u"G3000"_s)) << "a rule without dates runs";
    EXPECT_FALSE(awaitTask(V::giftRule(u"G500"_s)).CalcList().isEmpty());
}

TEST_F(DemoMarketingGiftsTest, ARechargeRuleSavedIsLoadedOfferedAndThenDeleted)
{
    // The period runs from yesterday to 30 days ahead, so the rule is already in force when the
    // top-up asks for it.
    const QDateTime now = QDateTime::currentDateTime();
    JsonList lines;
    lines.append(JsonMap{{u"GoodsID"_s, u"9002S01"_s}, {u"DayCount"_s, 30}, {u"Qty"_s, 2}});
    // An empty identifier adds a new rule; the later save passes the one it was given and so
    // overwrites it.
    awaitTask(R::send(R::kSaveAddGiftCode,
                      R::addGiftParams({QString(), u"充8000送"_s, u"大额"_s, now.addDays(-1), now.addDays(30),
                                        u"8000"_s, u"888"_s, u"10"_s, lines})));
    // 9000 reaches the 8000 the rule asks for, and the rule must be the one offered although G3000
    // is running too.
    const std::optional<AddGiftModel> offered = awaitTask(V::giftLookup(9000));
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->NAME(), u"充8000送"_s);
    // The new identifier is taken from the offer, as the answer to the save is not read here.
    const QString id = offered->BILLID();
    const AddGiftModel stored = awaitTask(V::giftRule(id));
    ASSERT_EQ(stored.CalcList().size(), 1);
    EXPECT_EQ(stored.CalcList().at(0).QTY(), 2);

    // Sends no lines this time. The list must come back empty, so a save replaces the stored lines
    // instead of merging them.
    awaitTask(
        R::send(R::kSaveAddGiftCode,
                R::addGiftParams(
                    {id, u"充8000送"_s, u"改"_s, now.addDays(-1), now.addDays(30), u"8000"_s, u"900"_s, u"10"_s, {}})));
    EXPECT_EQ(awaitTask(V::giftRule(id)).REMARK(), u"改"_s);
    EXPECT_TRUE(awaitTask(V::giftRule(id)).CalcList().isEmpty());

    awaitTask(R::send(R::kDeleteAddGiftCode, R::giftBillParams(id)));
    EXPECT_FALSE(apiError(V::giftRule(id)).isEmpty());
    EXPECT_FALSE(apiError(R::send(R::kDeleteAddGiftCode, R::giftBillParams(id))).isEmpty());
}

TEST_F(DemoMarketingGiftsTest, RegistrationRulesCarryTheirCouponsOnlyWhenLoaded)
{
    // Collected over the three states, so that ZC002 is found without the test fixing which state
    // it is in.
    QStringList all;
    for (int state = 0; state < 3; ++state) {
        const QList<RegGiftModel> rows = awaitTask(R::regGiftList(1, state)).items;
        ASSERT_FALSE(rows.isEmpty()) << state;
        for (const RegGiftModel& r : rows)
            EXPECT_FALSE(r.has(u"CouponList"_s));
        all << ids(rows);
    }
    EXPECT_TRUE(all.contains(u"ZC002"_s));
    const RegGiftModel loaded = awaitTask(R::regGift(u"ZC001"_s));
    ASSERT_EQ(loaded.CouponList().size(), 2);
    EXPECT_EQ(loaded.CouponList().at(0).CONPONBILLID(), Json(u"YHQ202612001"_s));

    const QDateTime now = QDateTime::currentDateTime();
    // Saving under the existing ZC001 replaces its two coupons with the one sent, and "5" sent as
    // text is read back as the number 5.
    awaitTask(R::send(R::kSaveRegGiftCode,
                      R::regGiftParams({u"ZC001"_s,
                                        u"新会员注册礼"_s,
                                        u"只送一张"_s,
                                        now,
                                        now.addDays(10),
                                        u"5"_s,
                                        u"0"_s,
                                        {Json(u"YHQ202612002"_s)}})));
    const RegGiftModel saved = awaitTask(R::regGift(u"ZC001"_s));
    ASSERT_EQ(saved.CouponList().size(), 1);
    EXPECT_EQ(saved.CouponList().at(0).CONPONBILLID(), Json(u"YHQ202612002"_s));
    EXPECT_EQ(saved.MONEY(), 5);

    // The empty identifier adds a second rule beside ZC001. Both start at now, which has passed by
    // the time the list is asked, so both count as ongoing.
    awaitTask(R::send(R::kSaveRegGiftCode,
                      R::regGiftParams({QString(), u"新礼"_s, u"c"_s, now, now.addDays(10), u"0"_s, u"0"_s, {}})));
    const QStringList ongoing = ids(awaitTask(R::regGiftList(1, 0)).items);
    // The three are the demo's state after both saves; deleting ZC001 next must take it out of
    // this same list.
    EXPECT_EQ(ongoing.size(), 3);
    awaitTask(R::send(R::kDeleteRegGiftCode, R::giftBillParams(u"ZC001"_s)));
    EXPECT_FALSE(ids(awaitTask(R::regGiftList(1, 0)).items).contains(u"ZC001"_s));
}
