// The demo's funding-account book: opening amounts and transfers move the balances and show in
// the journal, per shop.

#include "demo_service.h"

#include "core/model/j.h"
#include "core/net/api.h"
#include "core/report/report_query.h"
#include "demo_fixture.h"
#include "features/account/account_requests.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace R = AccountRequests;

namespace {

class DemoAccountBookTest : public DemoTest
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
    }
    QHash<QString, double> balances(const QString& shop)
    {
        QHash<QString, double> out;
        const Json data = awaitTask(Api::call(R::kBalancesCode, R::balancesParams(shop)));
        for (const AccountModel& a : R::balancesFrom(data))
            out.insert(a.str(u"PAYTYPEID"_s), J::dbl(a.CURMONEY()));
        return out;
    }
    JsonMap journal(const QString& shop, const QString& payTypeId)
    {
        const QDateTime now = QDateTime::currentDateTime();
        const ReportQuery today(0, now, now, {}, 0, {});
        JsonMap params = R::journalParams(today, true, shop, payTypeId, shop);
        params.insert(u"PN"_s, qint64(1));
        return J::map(awaitTask(Api::call(R::kJournalCode, params)));
    }
};

} // namespace

TEST_F(DemoAccountBookTest, OpeningAmountAndTransferMoveBalancesAndJournal)
{
    const QHash<QString, double> before = balances(u"900101"_s);
    ASSERT_EQ(before.size(), 4);

    // Account 1 opens at 2000 in the demo data: a new opening of 3000 adds 1000.
    awaitTask(Api::call(R::kFirstMoneyCode, R::firstMoneyParams(u"3000"_s, u"1"_s, u"900101"_s)));
    awaitTask(Api::call(R::kMoveMoneyCode, R::moveMoneyParams(u"2"_s, u"12.34"_s, u"1"_s, u"900101"_s)));
    const QHash<QString, double> after = balances(u"900101"_s);
    EXPECT_DOUBLE_EQ(after.value(u"1"_s), before.value(u"1"_s) + 1000 - 12.34);
    EXPECT_DOUBLE_EQ(after.value(u"2"_s), before.value(u"2"_s) + 12.34);
    EXPECT_EQ(balances(u"900201"_s).value(u"1"_s) == after.value(u"1"_s), false) << "another shop keeps its own book";

    const JsonMap cash = journal(u"900101"_s, u"1"_s);
    const QList<JsonMap> rows = J::mapList(J::map(cash.value(u"PageData"_s)).value(u"DataArr"_s));
    ASSERT_GE(rows.size(), 2);
    EXPECT_DOUBLE_EQ(J::dbl(rows.at(0).value(u"MONEY"_s)), -12.34) << "newest first";
    EXPECT_EQ(J::str(rows.at(0).value(u"BILLTYPENAME"_s)), u"资金互转"_s);
    EXPECT_DOUBLE_EQ(J::dbl(rows.at(1).value(u"MONEY"_s)), 1000);
    EXPECT_FALSE(J::str(cash.value(u"SumText"_s)).isEmpty());
}

TEST_F(DemoAccountBookTest, RefusesATransferToTheSameAccountOrOfNothing)
{
    for (const JsonMap& params : {R::moveMoneyParams(u"1"_s, u"5"_s, u"1"_s, u"900101"_s),
                                  R::moveMoneyParams(u"2"_s, u"0"_s, u"1"_s, u"900101"_s),
                                  R::moveMoneyParams(u"2"_s, u"5"_s, u"404"_s, u"900101"_s)})
        EXPECT_FALSE(apiError(Api::call(R::kMoveMoneyCode, params)).isEmpty());
}

TEST_F(DemoAccountBookTest, ExpenseItemsAreAddedChangedAndDeleted)
{
    const auto names = [this] {
        QStringList out;
        const Json data = awaitTask(Api::call(u"210020801_v1"_s, JsonMap{{u"PN"_s, 1}, {u"Name"_s, u""_s}}));
        for (const JsonMap& row : J::mapList(J::map(J::map(data).value(u"PageData"_s)).value(u"DataArr"_s)))
            out << J::str(row.value(u"ID"_s)) + u"="_s + J::str(row.value(u"NAME"_s));
        return out;
    };
    ASSERT_EQ(names().first(), u"1=房租"_s);
    awaitTask(Api::call(u"210020803"_s, JsonMap{{u"Id"_s, u""_s}, {u"Name"_s, u"网费"_s}, {u"Remark"_s, u""_s}}));
    awaitTask(Api::call(u"210020803"_s, JsonMap{{u"Id"_s, u"1"_s}, {u"Name"_s, u"店租"_s}, {u"Remark"_s, u""_s}}));
    awaitTask(Api::call(u"210020804_v1"_s, JsonMap{{u"Id"_s, u"2"_s}}));
    const QStringList after = names();
    EXPECT_EQ(after.first(), u"1=店租"_s);
    EXPECT_TRUE(after.contains(u"100=网费"_s));
    EXPECT_FALSE(after.join(u',').contains(u"水电费"_s));
    EXPECT_FALSE(apiError(Api::call(u"210020804_v1"_s, JsonMap{{u"Id"_s, u"404"_s}})).isEmpty());
}
