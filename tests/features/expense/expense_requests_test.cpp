// The expense and expense-item requests: keys in the server's order, identifiers the server left
// out staying out, and the checks that run before a booking is sent.

#include "features/expense/expense_requests.h"

#include "core/model/j.h"
#include "core/report/report_query.h"
#include "support/loopback_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace R = ExpenseRequests;

namespace {

// Takes the local server and awaitTask from LoopbackTest, so a fetch can run in full and the
// request it sent can be examined afterwards.
class ExpenseRequestsTest : public LoopbackTest
{};

} // namespace

TEST_F(ExpenseRequestsTest, ItemRequestsSendTheirKeysAndLeaveAMissingIdOut)
{
    // The handler has to be in place before fetchItems runs. It returns the PN it received, so the
    // reply fits whichever page is asked for.
    server.on(R::kItemListCode, [](const LoopbackRequest& r) {
        JsonList rows{Json(JsonMap{{u"ID"_s, 5}, {u"NAME"_s, u"房租"_s}})};
        return LoopbackReply::ok(
            JsonMap{{u"PageData"_s,
                     JsonMap{{u"PN"_s, r.param(u"PN"_s).toLongLong()}, {u"PageNumber"_s, 1}, {u"DataArr"_s, rows}}}});
    });
    const PageResult<MoneyItemModel> page = awaitTask(R::fetchItems(1));
    ASSERT_EQ(page.items.size(), 1);
    EXPECT_EQ(page.items.at(0).NAME(), u"房租"_s);
    const LoopbackRequest sent = server.requestsFor(R::kItemListCode).first();
    EXPECT_EQ(sent.param(u"PN"_s), u"1"_s);
    // Both checks are needed: param gives an empty string here, and only hasParam shows that the
    // key was really sent with an empty value.
    EXPECT_TRUE(sent.hasParam(u"Name"_s));
    EXPECT_EQ(sent.param(u"Name"_s), QString());

    // Saving keeps the Id key even for a new item without an id, while a delete without an id
    // below yields no parameters at all.
    const JsonMap save = R::saveItemParams(QString(), u" 水电 "_s, u"每月"_s);
    EXPECT_EQ(save.keys(), (QStringList{u"Id"_s, u"Name"_s, u"Remark"_s}));
    EXPECT_EQ(J::str(save.value(u"Name"_s)), u" 水电 "_s) << "sent as typed";
    // The id arrives as the real number 5.0 and must go out as "5", without a decimal part.
    EXPECT_EQ(J::str(R::deleteItemParams(MoneyItemModel(JsonMap{{u"ID"_s, 5.0}})).value(u"Id"_s)), u"5"_s);
    EXPECT_TRUE(R::deleteItemParams(MoneyItemModel(JsonMap{{u"NAME"_s, u"x"_s}})).isEmpty());

    for (const QString& blank : {QString(), u"   "_s, u"\t"_s})
        EXPECT_TRUE(R::itemNameBlank(blank));
    EXPECT_FALSE(R::itemNameBlank(u" 房租"_s));
}

TEST_F(ExpenseRequestsTest, ABookingChecksInOrderAndSendsTheDateAndTheRealAmount)
{
    // Each row repairs the field the row before it failed on, which shows the order of the checks:
    // item, amount, payment type, handler. An amount of "." is no number and 1e-50 is not exactly
    // zero, yet both are refused as zero.
    const struct
    {
        const char16_t* emp;
        const char16_t* item;
        const char16_t* amount;
        const char16_t* payType;
        const char16_t* error; // empty: passes
    } cases[] = {
        {u"", u"", u"", u"", u"支出项目不能为空"},
        {u"", u"5", u"0.00", u"", u"支出金额不能为零"},
        {u"", u"5", u".", u"", u"支出金额不能为零"},
        {u"", u"5", u"1e-50", u"", u"支出金额不能为零"},
        {u"", u"5", u"12", u" ", u"支付方式不能为空"},
        {u"", u"5", u"12", u"1", u"经手人不能为空"},
        {u"7", u"5", u"12", u"1", u""},
    };
    for (const auto& c : cases) {
        // A passed check returns no value; value_or turns that into an empty string, which equals
        // the empty error of the last row.
        const auto got = R::bookCheck(QString::fromUtf16(c.emp), QString::fromUtf16(c.item),
                                      QString::fromUtf16(c.amount), QString::fromUtf16(c.payType));
        EXPECT_EQ(got.value_or(QString()), QString::fromUtf16(c.error)) << QString::fromUtf16(c.amount).toStdString();
    }

    // The odd time of day, down to 789 milliseconds, would reveal a BillDate cut to the day or the
    // second. Likewise 12.345 would reveal an amount rounded to two decimals.
    const QDateTime day(QDate(2026, 12, 3), QTime(14, 5, 6, 789));
    const JsonMap p = R::bookParams(day, u"7"_s, u"5"_s, u"12.345"_s, u"1"_s, u"房租"_s, u"900101"_s);
    EXPECT_EQ(
        p.keys(),
        (QStringList{u"ShopId"_s, u"ItemId"_s, u"PayTypeId"_s, u"EmpId"_s, u"Remark"_s, u"BillDate"_s, u"Money"_s}));
    EXPECT_EQ(J::integer(p.value(u"BillDate"_s)), day.toMSecsSinceEpoch());
    EXPECT_EQ(J::dbl(p.value(u"Money"_s)), 12.345);
}

TEST_F(ExpenseRequestsTest, TheListAlwaysAsksForTheLoginShopAndFiltersOnlyOnTheCustomTab)
{
    const QDateTime begin(QDate(2026, 12, 1), QTime(0, 0));
    const QDateTime end(QDate(2026, 12, 17), QTime(23, 59));
    // Both filters are present on every tab, so the empty values expected for tabs 0 and 3 show
    // that they are ignored there and used only on tab 4.
    const JsonMap extra{{u"itemID"_s, u"5"_s}, {u"payTypeID"_s, u"1"_s}};
    const struct
    {
        int tab;
        QString item;
        QString payType;
    } cases[] = {{0, QString(), QString()}, {3, QString(), QString()}, {4, u"5"_s, u"1"_s}};
    for (const auto& c : cases) {
        const JsonMap p = R::listParams(ReportQuery(c.tab, begin, end, u"'3','7'"_s, 0, extra), u"900101"_s);
        // The filter keys are sent on every tab; outside tab 4 just their values are empty.
        EXPECT_EQ(p.keys(), (QStringList{u"ShopId"_s, u"PayTypeId"_s, u"ItemId"_s, u"BeginDate"_s, u"EndDate"_s}));
        EXPECT_EQ(J::str(p.value(u"ShopId"_s)), u"900101"_s) << "never the shops chosen elsewhere";
        EXPECT_EQ(J::str(p.value(u"ItemId"_s)), c.item) << c.tab;
        EXPECT_EQ(J::str(p.value(u"PayTypeId"_s)), c.payType) << c.tab;
        EXPECT_EQ(J::str(p.value(u"BeginDate"_s)), u"2026-12-01"_s);
        EXPECT_EQ(J::str(p.value(u"EndDate"_s)), u"2026-12-17"_s);
    }
}

// A delete that names no bill is not offered: the server would get "ShopId" alone.
TEST_F(ExpenseRequestsTest, ARowWithoutABillOffersNoDelete)
{
    const ShopMoneyOutModel full(JsonMap{{u"SHOPID"_s, 900101}, {u"BILLID"_s, u"B1"_s}});
    const ShopMoneyOutModel noBill(JsonMap{{u"SHOPID"_s, 900101}});
    const ShopMoneyOutModel blankBill(JsonMap{{u"SHOPID"_s, 900101}, {u"BILLID"_s, u" "_s}});
    EXPECT_TRUE(R::canDelete(full));
    EXPECT_FALSE(R::canDelete(noBill));
    EXPECT_FALSE(R::canDelete(blankBill));
    // deleteParams does not refuse a row without a bill, it merely leaves BillId out. The caller
    // therefore has to ask canDelete first.
    EXPECT_EQ(R::deleteParams(full).keys(), (QStringList{u"ShopId"_s, u"BillId"_s}));
    EXPECT_EQ(R::deleteParams(noBill).keys(), (QStringList{u"ShopId"_s}));
}
