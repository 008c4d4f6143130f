/*
 * Changes member accounts in the demo through the client's request builders and checks the result
 * on freshly loaded records. The fixture signs in, sends a change by code and parameters and
 * reloads a member by id; a model holds the state at its reload, so a test has to reload before it
 * can see a change. Two tests work on member 9001V009, covering the different account changes, the
 * paged histories and a repayment. A parameterised one repays part of a debt of 9001V018 and voids
 * it, once per way of paying, following the ledger and the balance.
 */
#include "demo_fixture.h"

#include "features/account/account_requests.h"
#include "features/vip/vip_requests.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Account changes in the demo, through the client's own requests: each one is seen by the next
// reload of the member.
class DemoAccountTest : public DemoTest
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
    }
    // The id must belong to an existing member, since the awaited result is dereferenced as it
    // comes.
    VipInfoModel reload(const QString& id) { return *awaitTask(VipRequests::reloadVip(Json(id))); }
    // Waits for the answer before returning, so a reload that follows is sent after the change has
    // been handled.
    void send(const QString& code, const JsonMap& params)
    {
        awaitTask(AccountRequests::sendAccountChange(code, params));
    }
};

} // namespace

// The five changes are all built from the same earlier model and checked together after one
// reload, so none of them may undo another.
TEST_F(DemoAccountTest, ChangesReachTheMemberRecord)
{
    const VipInfoModel before = reload(u"9001V009"_s);
    send(AccountRequests::kMoneyChangeCode, AccountRequests::moneyChangeParams(before, -12.5, {}));
    send(AccountRequests::kIntegralChangeCode, AccountRequests::integralChangeParams(before, 30, {}));
    send(AccountRequests::kLossCode, AccountRequests::lossParams(before, false, {u"丢了"_s, false}));
    // The last second of the day, kept in a variable because the time service's expiry is compared
    // with it to the millisecond further down.
    const QDateTime end(QDate(2027, 3, 1), QTime(23, 59, 59));
    send(AccountRequests::kCalcChangeCode,
         AccountRequests::calcChangeParams(before, VipInfoServiceModel(JsonMap{{u"GOODSID"_s, u"SV1"_s}}), 6, {}, end,
                                           20));
    send(AccountRequests::kTimeChangeCode,
         AccountRequests::timeChangeParams(before, VipInfoServiceModel(JsonMap{{u"GOODSID"_s, u"SV2"_s}}), {}, end));
    const VipInfoModel after = reload(u"9001V009"_s);
    EXPECT_DOUBLE_EQ(after.MONEY(), before.MONEY() - 12.5);
    EXPECT_EQ(qint64(after.INTEGRAL()), qint64(before.INTEGRAL()) + 30);
    EXPECT_EQ(after.STATUS(), 2);
    // Stays false when no SV1 card is listed, so a missing card fails as well as a wrong count.
    // Should there be several, the last one decides.
    bool counted = false;
    for (const VipInfoServiceModel& c : after.calcServicList())
        if (c.GOODSID() == u"SV1"_s)
            counted = c.CALCCOUNT() == 6;
    EXPECT_TRUE(counted) << "a new count card starts from zero uses";
    bool timed = false;
    for (const VipInfoServiceModel& c : after.timeServicList())
        if (c.GOODSID() == u"SV2"_s)
            timed = J::integer(c.INVALIDDATE_DATE()) == end.toMSecsSinceEpoch();
    EXPECT_TRUE(timed);
    // Built from the reloaded model, which already carries status 2. The flag that was false for
    // reporting the loss is true for lifting it.
    send(AccountRequests::kLossCode, AccountRequests::lossParams(after, true, {}));
    EXPECT_NE(reload(u"9001V009"_s).STATUS(), 2) << "lifting the loss";
}

TEST_F(DemoAccountTest, RecordsComeTwentyAPageAndARepaymentLowersTheDebt)
{
    const VipInfoModel member = reload(u"9001V009"_s);
    // Both histories hold 45 records in pages of 20, so page 3, asked with 40 rows before it,
    // brings the last 5, and page 4 after 45 rows is empty.
    for (const auto type : {AccountRequests::AccountHistory::balance, AccountRequests::AccountHistory::points}) {
        const auto first = awaitTask(AccountRequests::vipbFetchIntegralMoney(0, 1, type, member));
        ASSERT_EQ(first.items.size(), 20);
        // Stops the test here if there is no page data, because the next line dereferences it.
        ASSERT_TRUE(first.pageData);
        EXPECT_EQ(first.pageData->TotalNumber(), 45);
        EXPECT_EQ(awaitTask(AccountRequests::vipbFetchIntegralMoney(40, 3, type, member)).items.size(), 5);
        EXPECT_TRUE(awaitTask(AccountRequests::vipbFetchIntegralMoney(45, 4, type, member)).items.isEmpty());
    }
    const auto debts = awaitTask(AccountRequests::oweMoneyPage(0, 1, member));
    ASSERT_FALSE(debts.items.isEmpty());
    const double owed = J::dbl(member.OWEMONEY());
    send(AccountRequests::kRepayCode, AccountRequests::repayParams(u""_s, u"50.50"_s, u"1"_s, u""_s, member));
    // The debt is recalculated in floating point, so the comparison allows a tiny difference
    // instead of asking for identical doubles.
    EXPECT_NEAR(J::dbl(reload(u"9001V009"_s).OWEMONEY()), owed - 50.5, 1e-9);
    // A repayment adds a ledger row and doesn't alter an older one. The count grows by exactly one
    // as long as the ledger fits on the page read.
    EXPECT_EQ(awaitTask(AccountRequests::oweMoneyPage(0, 1, member)).items.size(), debts.items.size() + 1);
}

namespace {

// One way of paying and its effect on the member's balance. The debt moves by the same 50.50 in
// each case, so that amount stays in the test itself.
struct VoidedRepayment
{
    const char* name;
    QString payTypeId;
    double balanceTaken; // what the repayment took from the member's balance
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in its
    // messages instead of the raw bytes of the struct.
    friend void PrintTo(const VoidedRepayment& v, std::ostream* os) { *os << v.name; }
};

// Adds the parameter to the account fixture, so a TEST_P body has both GetParam() and reload().
class DemoVoidedRepaymentTest : public DemoAccountTest, public ::testing::WithParamInterface<VoidedRepayment>
{
protected:
    // Returns the first page in the ledger's own order, oldest row first: the test reads the
    // newest entry with last().
    QList<VipOweMoneyModel> ledger(const VipInfoModel& member)
    {
        return awaitTask(AccountRequests::oweMoneyPage(0, 1, member)).items;
    }
};

} // namespace

// The owed-money ledger is the bills of the books: a repayment shows as its row, and once voided a
// row gives the money back, so the ledger ends at what the member owes again.
TEST_P(DemoVoidedRepaymentTest, AVoidedRepaymentIsOwedAgainInTheLedger)
{
    const QString id = u"9001V018"_s; // 562.38 owed, a balance of 78.60
    const VipInfoModel before = reload(id);
    const double owed = J::dbl(before.OWEMONEY());
    const QList<VipOweMoneyModel> start = ledger(before);
    ASSERT_FALSE(start.isEmpty());
    // Each row carries the debt as it stood after it, so the last row must match the member record
    // before the test adds anything.
    EXPECT_DOUBLE_EQ(J::dbl(start.last().CURROWEMONEY()), owed);

    // Goes through Api::call and not send(), because send() drops the answer and the BillId in it
    // is needed to void the repayment later.
    const QString bill =
        J::str(J::map(awaitTask(Api::call(
                          AccountRequests::kRepayCode,
                          AccountRequests::repayParams(u""_s, u"50.50"_s, GetParam().payTypeId, u"月底"_s, before))))
                   .value(u"BillId"_s));
    ASSERT_FALSE(bill.isEmpty());
    const QList<VipOweMoneyModel> repaid = ledger(before);
    ASSERT_EQ(repaid.size(), start.size() + 1);
    EXPECT_EQ(repaid.last().BILLTYPE(), u"欠款还款"_s);
    // A repayment counts as negative in the ledger: 562.38 - 50.50 leaves 511.88 as the running
    // debt.
    EXPECT_DOUBLE_EQ(repaid.last().MONEY(), -50.5);
    EXPECT_DOUBLE_EQ(J::dbl(repaid.last().CURROWEMONEY()), owed - 50.5);
    EXPECT_EQ(J::str(repaid.last().REMARK()), u"月底"_s);
    // In cash the balance stays at 78.60; paid from the balance it falls to 28.10.
    EXPECT_NEAR(reload(id).MONEY(), before.MONEY() - GetParam().balanceTaken, 1e-9);

    awaitTask(Api::call(u"210020534_v1"_s, JsonMap{{u"BillId"_s, bill}}));
    const VipInfoModel after = reload(id);
    EXPECT_DOUBLE_EQ(J::dbl(after.OWEMONEY()), owed);
    EXPECT_DOUBLE_EQ(after.MONEY(), before.MONEY()) << "a repayment from the balance gives it back";
    const QList<VipOweMoneyModel> voided = ledger(after);
    // Voiding appends a row of +50.50 and keeps the repayment's own, so the ledger is two rows
    // longer than at the start and its running debt is back at 562.38.
    ASSERT_EQ(voided.size(), start.size() + 2);
    EXPECT_EQ(voided.last().BILLTYPE(), u"作废欠款还款"_s);
    EXPECT_DOUBLE_EQ(voided.last().MONEY(), 50.5);
    EXPECT_DOUBLE_EQ(J::dbl(voided.last().CURROWEMONEY()), owed) << "owed again";
    // Row numbers run from 1 without gaps, in the order listed, with the two new rows included.
    for (qsizetype i = 0; i < voided.size(); ++i)
        EXPECT_EQ(J::integer(voided.at(i).RN()), i + 1);
}

// The case name becomes the end of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(PayTypes, DemoVoidedRepaymentTest,
                         ::testing::Values(VoidedRepayment{"cash", u"1"_s, 0},
                                           VoidedRepayment{"balance", u"-199"_s, 50.5}),
                         [](const auto& info) { return std::string(info.param.name); });
