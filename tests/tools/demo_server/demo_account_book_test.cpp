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

// Reads the book through Api::call, with the client's own codes, parameter builders and readers,
// so a test sees balances and journal rows as the account pages would receive them. Both helpers
// take the shop id as an argument, which lets one sign-in compare two shops.
class DemoAccountBookTest : public DemoTest
{
protected:
    // GoogleTest runs just the most derived SetUp, so the base one has to be called here by hand.
    // The sign-in follows it, and a test body starts already signed in.
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
    }
    // Maps account id to current money. QHash keeps one value per key, so a repeated PAYTYPEID
    // would overwrite the earlier amount, and value() answers 0 for an id that is absent.
    QHash<QString, double> balances(const QString& shop)
    {
        QHash<QString, double> out;
        const Json data = awaitTask(Api::call(R::kBalancesCode, R::balancesParams(shop)));
        for (const AccountModel& a : R::balancesFrom(data))
            out.insert(a.str(u"PAYTYPEID"_s), J::dbl(a.CURMONEY()));
        return out;
    }
    // Asks for the first page of today's journal by giving the same moment as begin and end. An
    // empty payTypeId asks across the shop's accounts, a filled one for that account alone.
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

// Makes both changes between two readings, so one comparison covers them together: account 1 moves
// by 1000 - 12.34 = 987.66 and account 2 by 12.34.
TEST_F(DemoAccountBookTest, OpeningAmountAndTransferMoveBalancesAndJournal)
{
    const QHash<QString, double> before = balances(u"900101"_s);
    // Checked before any single amount, because value() would give 0 for a missing account and the
    // sums below would then compare against a balance that was never there.
    ASSERT_EQ(before.size(), 4);

    // Account 1 opens at 2000 in the demo data: a new opening of 3000 adds 1000.
    awaitTask(Api::call(R::kFirstMoneyCode, R::firstMoneyParams(u"3000"_s, u"1"_s, u"900101"_s)));
    // The receiving account comes first and the paying one third, as the checks below show: 2
    // gains 12.34 and 1 loses it. Swapping the two ids reverses the transfer.
    awaitTask(Api::call(R::kMoveMoneyCode, R::moveMoneyParams(u"2"_s, u"12.34"_s, u"1"_s, u"900101"_s)));
    const QHash<QString, double> after = balances(u"900101"_s);
    EXPECT_DOUBLE_EQ(after.value(u"1"_s), before.value(u"1"_s) + 1000 - 12.34);
    EXPECT_DOUBLE_EQ(after.value(u"2"_s), before.value(u"2"_s) + 12.34);
    // This needs the two shops to hold different amounts in account 1 after the changes; equal
    // amounts would fail it even with separate books.
    EXPECT_EQ(balances(u"900201"_s).value(u"1"_s) == after.value(u"1"_s), false) << "another shop keeps its own book";

    // The opening is journalled as its difference, 3000 - 2000 = 1000, and not as 3000. It was
    // sent before the transfer, so it stands second. The row count is a lower bound, which leaves
    // room for other rows of today.
    const JsonMap cash = journal(u"900101"_s, u"1"_s);
    const QList<JsonMap> rows = J::mapList(J::map(cash.value(u"PageData"_s)).value(u"DataArr"_s));
    ASSERT_GE(rows.size(), 2);
    EXPECT_DOUBLE_EQ(J::dbl(rows.at(0).value(u"MONEY"_s)), -12.34) << "newest first";
    EXPECT_EQ(J::str(rows.at(0).value(u"BILLTYPENAME"_s)), u"资金互转"_s);
    EXPECT_DOUBLE_EQ(J::dbl(rows.at(1).value(u"MONEY"_s)), 1000);
    EXPECT_FALSE(J::str(cash.value(u"SumText"_s)).isEmpty());
}

// Issue 84: a transfer beyond what the out account holds is refused and moves nothing; all of it may go.
TEST_F(DemoAccountBookTest, RefusesATransferBeyondTheOutAccountsBalance)
{
    const QHash<QString, double> before = balances(u"900101"_s);
    const double held = before.value(u"1"_s);
    // The last step sends the whole balance, and a transfer of 0 is refused, so the account must
    // start above zero.
    ASSERT_GT(held, 0);
    // Formats the amount as money text with two decimals: 2000 held would ask for "101999.00".
    const QString over = QString::number(held + 99999, 'f', 2);
    const QString refused =
        apiError(Api::call(R::kMoveMoneyCode, R::moveMoneyParams(u"2"_s, over, u"1"_s, u"900101"_s)));
    EXPECT_TRUE(refused.contains(u"余额不足"_s)) << refused.toStdString();
    // Compares the complete map, so a refusal that had already credited account 2, or touched a
    // third account, would show here as well.
    EXPECT_EQ(balances(u"900101"_s), before);
    awaitTask(
        Api::call(R::kMoveMoneyCode, R::moveMoneyParams(u"2"_s, QString::number(held, 'f', 2), u"1"_s, u"900101"_s)));
    // The amount was sent as text rounded to two decimals while held is a double, so the rest is
    // compared within a tolerance and not with exact zero.
    EXPECT_NEAR(balances(u"900101"_s).value(u"1"_s), 0, 0.001);
}

// Across all accounts a transfer's two halves are no income and no expense; one account's journal
// still counts the money that went out of it.
TEST_F(DemoAccountBookTest, TransfersAreNoIncomeOrExpenseOfTheShop)
{
    // The summary texts are compared whole, before against after, so the test doesn't depend on
    // how they are worded. The empty account id selects the journal across accounts.
    const QString allBefore = J::str(journal(u"900101"_s, QString()).value(u"SumText"_s));
    const QString cashBefore = J::str(journal(u"900101"_s, u"1"_s).value(u"SumText"_s));
    awaitTask(Api::call(R::kMoveMoneyCode, R::moveMoneyParams(u"2"_s, u"12.34"_s, u"1"_s, u"900101"_s)));
    EXPECT_EQ(J::str(journal(u"900101"_s, QString()).value(u"SumText"_s)), allBefore);
    EXPECT_NE(J::str(journal(u"900101"_s, u"1"_s).value(u"SumText"_s)), cashBefore);
}

// Each request breaks one rule: account 1 paying itself, an amount of 0, and money taken out of
// account 404. A non-empty error text is what counts as a refusal.
TEST_F(DemoAccountBookTest, RefusesATransferToTheSameAccountOrOfNothing)
{
    for (const JsonMap& params : {R::moveMoneyParams(u"1"_s, u"5"_s, u"1"_s, u"900101"_s),
                                  R::moveMoneyParams(u"2"_s, u"0"_s, u"1"_s, u"900101"_s),
                                  R::moveMoneyParams(u"2"_s, u"5"_s, u"404"_s, u"900101"_s)})
        EXPECT_FALSE(apiError(Api::call(R::kMoveMoneyCode, params)).isEmpty());
}

TEST_F(DemoAccountBookTest, ExpenseItemsAreAddedChangedAndDeleted)
{
    // Gives the first page of expense items as "id=name" in the order answered, so one string
    // checks both that an id kept its place and which name it now has.
    const auto names = [this] {
        QStringList out;
        const Json data = awaitTask(Api::call(u"210020801_v1"_s, JsonMap{{u"PN"_s, 1}, {u"Name"_s, u""_s}}));
        for (const JsonMap& row : J::mapList(J::map(J::map(data).value(u"PageData"_s)).value(u"DataArr"_s)))
            out << J::str(row.value(u"ID"_s)) + u"="_s + J::str(row.value(u"NAME"_s));
        return out;
    };
    ASSERT_EQ(names().first(), u"1=房租"_s);
    // The same code adds and renames: an empty Id creates an item, which the checks below expect
    // under id 100, and a filled Id changes that item in place.
    awaitTask(Api::call(u"210020803"_s, JsonMap{{u"Id"_s, u""_s}, {u"Name"_s, u"网费"_s}, {u"Remark"_s, u""_s}}));
    awaitTask(Api::call(u"210020803"_s, JsonMap{{u"Id"_s, u"1"_s}, {u"Name"_s, u"店租"_s}, {u"Remark"_s, u""_s}}));
    awaitTask(Api::call(u"210020804_v1"_s, JsonMap{{u"Id"_s, u"2"_s}}));
    const QStringList after = names();
    EXPECT_EQ(after.first(), u"1=店租"_s);
    EXPECT_TRUE(after.contains(u"100=网费"_s));
    // Searches the joined text, so the deleted item's name is noticed under whichever id it might
    // still appear.
    EXPECT_FALSE(after.join(u',').contains(u"水电费"_s));
    EXPECT_FALSE(apiError(Api::call(u"210020804_v1"_s, JsonMap{{u"Id"_s, u"404"_s}})).isEmpty());
}

// A booked expense leaves its account, heads the shop's expense list and becomes a bill of the
// shop-expense bill list; deleting it gives the money back and voids the bill.
TEST_F(DemoAccountBookTest, ExpensesAreBookedListedAsBillsAndDeleted)
{
    // Taken once and captured by the list lambda, so the queries and the booked bill share one
    // date even if the test runs across midnight.
    const QDateTime now = QDateTime::currentDateTime();
    // Lists the expenses from `days` back up to today, first page. With 0 the range begins and
    // ends today; an empty itemId leaves the item open.
    const auto list = [this, now](int days, const QString& itemId) {
        JsonMap params{{u"ShopId"_s, u"900101"_s},
                       {u"PayTypeId"_s, u""_s},
                       {u"ItemId"_s, itemId},
                       {u"BeginDate"_s, now.addDays(-days).toString(u"yyyy-MM-dd"_s)},
                       {u"EndDate"_s, now.toString(u"yyyy-MM-dd"_s)},
                       {u"PN"_s, qint64(1)}};
        return J::map(awaitTask(Api::call(u"210020812_v1"_s, params)));
    };
    const auto rowsOf = [](const JsonMap& answer) {
        return J::mapList(J::map(answer.value(u"PageData"_s)).value(u"DataArr"_s));
    };
    const JsonMap month = list(30, u""_s);
    // TotalNumber counts the whole range, not the rows of the page returned, so 60 can be checked
    // from page one.
    EXPECT_EQ(J::integer(J::map(month.value(u"PageData"_s)).value(u"TotalNumber"_s)), 60);
    EXPECT_FALSE(J::str(month.value(u"SumText"_s)).isEmpty());
    for (const JsonMap& row : rowsOf(list(30, u"3"_s)))
        EXPECT_EQ(J::str(row.value(u"ITEMNAME"_s)), u"员工餐"_s);

    const double cashBefore = balances(u"900101"_s).value(u"1"_s);
    awaitTask(Api::call(u"210020810"_s,
                        JsonMap{{u"ShopId"_s, u"900101"_s},
                                {u"ItemId"_s, u"4"_s},
                                {u"PayTypeId"_s, u"1"_s},
                                {u"EmpId"_s, u"E02"_s},
                                {u"Remark"_s, u"打印纸"_s},
                                {u"BillDate"_s, now.toMSecsSinceEpoch()},
                                {u"Money"_s, 12.34}}));
    EXPECT_DOUBLE_EQ(balances(u"900101"_s).value(u"1"_s), cashBefore - 12.34);
    // The list puts the newest expense first, so today's first row is the one just booked. Its id
    // is what the bill lookups and the deletion below work with.
    const JsonMap booked = rowsOf(list(0, u""_s)).first();
    EXPECT_EQ(J::str(booked.value(u"ITEMNAME"_s)), u"办公用品"_s);
    EXPECT_EQ(J::str(booked.value(u"EMPNAME"_s)), u"李静"_s);
    EXPECT_DOUBLE_EQ(J::dbl(booked.value(u"EXPENDMONEY"_s)), 12.34);
    const QString billId = J::str(booked.value(u"BILLID"_s));

    // Looks for the bill on the first page of the bill list and reads it anew at each call, once
    // before and once after the deletion. The return type is spelled out because the two return
    // statements have different types.
    const auto billRow = [this, &billId]() -> std::optional<JsonMap> {
        const Json data = awaitTask(Api::call(u"21002071201_04_v1"_s, JsonMap{{u"PN"_s, qint64(1)}}));
        for (const JsonMap& row : J::mapList(J::map(J::map(data).value(u"PageData"_s)).value(u"DataArr"_s)))
            if (J::str(row.value(u"BILLID"_s)) == billId)
                return row;
        return std::nullopt;
    };
    ASSERT_TRUE(billRow().has_value()) << "the bill list shows the booked expense";
    const JsonMap bill =
        J::map(J::map(awaitTask(Api::call(u"210020700"_s, JsonMap{{u"BillID"_s, billId}}))).value(u"obj"_s));
    EXPECT_EQ(J::integer(bill.value(u"BILLTYPE"_s)), 10);
    EXPECT_EQ(J::str(bill.value(u"ITEMNAME"_s)), u"办公用品"_s);

    EXPECT_FALSE(apiError(Api::call(u"210020811_1"_s, JsonMap{{u"ShopId"_s, u"900101"_s}})).isEmpty())
        << "a delete that names no bill is refused";
    awaitTask(Api::call(u"210020811_1"_s, JsonMap{{u"ShopId"_s, u"900101"_s}, {u"BillId"_s, billId}}));
    EXPECT_DOUBLE_EQ(balances(u"900101"_s).value(u"1"_s), cashBefore);
    // value(0) gives an empty map when no expense is left today, where first() would require a
    // row. The check thus holds both for an emptied list and for one now headed by an older
    // expense.
    EXPECT_NE(J::str(rowsOf(list(0, u""_s)).value(0).value(u"BILLID"_s)), billId);
    // A voided bill stays in the bill list and is marked in its remark. If the row were gone,
    // value_or would supply an empty map and the comparison would fail.
    EXPECT_EQ(J::str(billRow().value_or(JsonMap()).value(u"REMARK"_s)), u"已作废"_s);
}

// The list pages read "页大小:" from the answer: every paged answer of the book tells it.
TEST_F(DemoAccountBookTest, EveryPagedAnswerTellsItsPageSize)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QList<std::pair<QString, JsonMap>> calls = {
        {u"210020801_v1"_s, JsonMap{{u"PN"_s, 1}, {u"Name"_s, u""_s}}},
        {u"210020812_v1"_s,
         JsonMap{{u"ShopId"_s, u"900101"_s},
                 {u"PayTypeId"_s, u""_s},
                 {u"ItemId"_s, u""_s},
                 {u"BeginDate"_s, now.addDays(-30).toString(u"yyyy-MM-dd"_s)},
                 {u"EndDate"_s, now.toString(u"yyyy-MM-dd"_s)},
                 {u"PN"_s, qint64(1)}}},
    };
    // The trace names the request code, so a failing page size can be told apart between the
    // rounds of the loop.
    for (const auto& [code, params] : calls) {
        SCOPED_TRACE(code.toStdString());
        const JsonMap answer = J::map(awaitTask(Api::call(code, params)));
        EXPECT_EQ(J::integer(J::map(answer.value(u"PageData"_s)).value(u"PageSize"_s)), 20);
    }
    // The journal's parameters come from the fixture's helper and not from a literal map, so it is
    // checked apart from the table above.
    SCOPED_TRACE("journal");
    EXPECT_EQ(J::integer(J::map(journal(u"900101"_s, u"1"_s).value(u"PageData"_s)).value(u"PageSize"_s)), 20);
}
