// The demo's top-up answers: the recharge-gift rules by amount, each top-up's bill and what it
// changes on the member, and the count-recharge rules of the service company.

#include "demo_fixture.h"

#include "features/vip_recharge/vip_recharge_requests.h"

using namespace Qt::StringLiterals;
namespace R = VipRechargeRequests;

namespace {

class DemoRechargeTest : public DemoTest
{
protected:
    // Fetches the member again and reads it the way the client does, so before and after values
    // come from the server's record.
    JsonMap reloaded(const QString& id)
    {
        return R::memberFrom(awaitTask(Api::call(R::kMemberCode, R::memberParams(id)))).values();
    }
    // Sends one top-up and returns the number of the bill it made.
    QString topUp(const QString& code, const JsonMap& params) { return awaitTask(R::submit(code, params)); }
    // The part every top-up shares: paid with pay type 1 in shop 900101 and without commission.
    // The amount is a text, as a page's input field would give it.
    static R::Common common(const QString& memberId, const QString& amount)
    {
        return {.memberId = memberId,
                .addMoney = amount,
                .commissionList = u"[]"_s,
                .shopId = u"900101"_s,
                .payTypeId = u"1"_s};
    }
};

} // namespace

TEST_F(DemoRechargeTest, GiftRulesAnswerTheRichestRuleTheAmountReaches)
{
    signInRetail();
    // The highest threshold reached wins and the gifts do not add up: 499 still gives 20, 500
    // gives 150, and 2000 gives the same 150. Below 100 there is no rule at all, which differs
    // from a rule with a gift of 0.
    const std::pair<double, std::optional<double>> cases[] = {
        {99.99, std::nullopt}, {100, 20}, {499, 20}, {500, 150}, {2000, 150}, {0, std::nullopt}};
    for (const auto& [amount, gift] : cases) {
        SCOPED_TRACE(amount);
        const auto rule = awaitTask(R::giftLookup(amount));
        // Must stop the test on a mismatch, because both optionals are read below on the strength
        // of it.
        ASSERT_EQ(rule.has_value(), gift.has_value());
        if (rule) {
            EXPECT_EQ(rule->MONEY(), *gift);
            EXPECT_EQ(awaitTask(R::giftRule(rule->BILLID())).NAME(), rule->NAME()) << "the view reloads the same rule";
        }
    }
    // An unknown rule is refused with an error, unlike an amount that reaches no rule.
    EXPECT_FALSE(apiError(R::giftRule(u"none"_s)).isEmpty());
}

TEST_F(DemoRechargeTest, StoredValueAddsThePaymentAndTheGiftToTheBalance)
{
    signInRetail();
    // The start value makes the test independent of the seeded balance.
    const double before = J::dbl(reloaded(u"9001V003"_s).value(u"MONEY"_s));
    const QString first =
        topUp(R::kMoneyCode, R::moneyParams({.common = common(u"9001V003"_s, u"100"_s), .giftMoney = 20}, u""_s));
    // No gift is sent with this one, and the half unit shows that fractions are kept: 100 + 20 +
    // 0.5 gives the 120.5 expected below.
    const QString second = topUp(R::kMoneyCode, R::moneyParams({.common = common(u"9001V003"_s, u"0.5"_s)}, u""_s));
    EXPECT_FALSE(first.isEmpty());
    EXPECT_NE(first, second) << "every top-up makes its own bill";
    EXPECT_DOUBLE_EQ(J::dbl(reloaded(u"9001V003"_s).value(u"MONEY"_s)), before + 120.5);
    EXPECT_DOUBLE_EQ(J::dbl(listedMember(u"9001V003"_s, u"王强"_s).value(u"MONEY"_s)), before + 120.5)
        << "the member list shows the new balance too";
    // A top-up for a member that does not exist is refused.
    EXPECT_FALSE(
        apiError(R::submit(R::kMoneyCode, R::moneyParams({.common = common(u"nobody"_s, u"1"_s)}, u""_s))).isEmpty());
}

TEST_F(DemoRechargeTest, StoredValueCreditsThePointsOfTheGiftRuleItReaches)
{
    signInRetail();
    // The page sends no points: a rule with a points gift (3000 gives 200) must still credit them.
    const struct
    {
        const char* amount;
        double gift;
        qint64 points;
    } cases[] = {{"3000", 300, 200}, {"100", 20, 0}, {"50", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        // Read anew in each round, since the rounds top up the same member and the points of the
        // first one stay.
        const qint64 before = J::integer(reloaded(u"9001V003"_s).value(u"INTEGRAL"_s));
        const QString billId =
            topUp(R::kMoneyCode,
                  R::moneyParams({.common = common(u"9001V003"_s, QString::fromLatin1(c.amount)), .giftMoney = c.gift},
                                 u""_s));
        EXPECT_EQ(J::integer(reloaded(u"9001V003"_s).value(u"INTEGRAL"_s)), before + c.points);
        const JsonList history =
            J::map(awaitTask(Api::call(u"210020152_v1"_s,
                                       JsonMap{{u"VipID"_s, u"9001V003"_s}, {u"Type"_s, 0}, {u"PN"_s, 1}})))
                .value(u"DataArr"_s)
                .listValue();
        // The newest row comes first, so a credited top-up must be named there. In the later
        // rounds the top row may still be that of the 3000 top-up, which is why the bill number is
        // compared and not just the presence of a row.
        const bool noted = !history.isEmpty() && J::str(history.at(0).mapValue().value(u"SM"_s)) == billId;
        EXPECT_EQ(noted, c.points != 0) << "the points history names the top-up that credited them";
        if (noted) {
            EXPECT_EQ(J::integer(history.at(0).mapValue().value(u"GETINTEGRAL"_s)), c.points);
        }
    }
}

TEST_F(DemoRechargeTest, CardTopUpsAddTheMembersCardsAndPoints)
{
    signInRetail();
    // The points are compared with this start value, whereas the cards further down are compared
    // with fixed numbers. So the member must start without cards of these kinds.
    const qint64 points = J::integer(reloaded(u"9001V002"_s).value(u"INTEGRAL"_s));
    const QDateTime begin(QDate(2026, 3, 1), QTime(10, 0));
    const QDateTime end(QDate(2027, 3, 1), QTime(10, 0));
    topUp(R::kCountCode,
          R::countParams({.common = common(u"9001V002"_s, u"50"_s),
                          .goodsId = u"-1"_s,
                          .addCount = 5,
                          .getIntegral = 7,
                          .endDate = end},
                         u""_s));
    // The same service as before but without points or an end date. It must add to the existing
    // card and not open a second one.
    topUp(R::kCountCode,
          R::countParams({.common = common(u"9001V002"_s, u"20"_s), .goodsId = u"-1"_s, .addCount = 2}, u""_s));
    topUp(R::kTimeCode,
          R::timeParams({.common = common(u"9001V002"_s, u"80"_s),
                         .goodsId = u"-1"_s,
                         .getIntegral = 3,
                         .beginDate = begin,
                         .endDate = end},
                        u""_s));
    const VipInfoModel m(reloaded(u"9001V002"_s));
    // Two count top-ups make one card because they name the same service. The size is checked
    // first, as the card is then read by index.
    ASSERT_EQ(m.calcServicList().size(), 1);
    EXPECT_EQ(J::integer(m.calcServicList()[0].raw(u"QTY"_s)), 7) << "counts of one service add up";
    // 5 + 2 = 7, and as nothing has been used yet, the uses left are 7 too.
    EXPECT_EQ(J::integer(m.calcServicList()[0].raw(u"CALCCOUNT"_s)), 7) << "the uses bought are uses left to spend";
    ASSERT_EQ(m.timeServicList().size(), 1);
    // The dates come back as days: the 10:00 sent with them is gone.
    EXPECT_EQ(m.timeServicList()[0].str(u"BEGINDATE"_s), u"2026-03-01"_s);
    EXPECT_EQ(m.timeServicList()[0].str(u"INVALIDDATE"_s), u"2027-03-01"_s);
    // 7 from the first count top-up, none from the second and 3 from the time card make 10.
    EXPECT_EQ(J::integer(m.raw(u"INTEGRAL"_s)), points + 10);
}

TEST_F(DemoRechargeTest, ServiceCompanyListsItsCountRules)
{
    // These rules belong to another company, so the test signs in with that company's account and
    // does not call signInRetail().
    const LoginModel model(J::map(awaitTask(Api::login(u"18800000002"_s, u"admin"_s, u"demo123"_s))));
    // The session has to be open before the call below, which is then answered for this company.
    Session::instance().beginLogin(model, u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
    const Json page = awaitTask(Api::call(u"21002061201"_s, JsonMap{{u"PN"_s, 1}}));
    const PageResult<AddCalcCountSetModel> rules = PageResult<AddCalcCountSetModel>::fromData(page);
    ASSERT_GE(rules.items.size(), 1);
    EXPECT_FALSE(rules.items[0].GOODSNAME().isEmpty());
    EXPECT_GT(rules.items[0].ADDMONEY(), 0);
}
