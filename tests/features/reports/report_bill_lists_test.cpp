// The four bill lists: their interfaces and entry types, and which rows reach the bill page.
#include "features/reports/report_bill_lists.h"

#include "core/report/report_simple_page.h"
#include "core/ui/bill/bill_info_page.h"
#include "loopback_fixture.h"
#include "nav_harness.h"
#include "shared/models/report_models.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Pins what sets the four bill lists apart, then follows one row of the recharge list to its bill.
// The first test needs no server or window, since it asks for the mapping by kind. The second
// registers its handlers before it pushes the page, so that the first request already finds an
// answer; the row then supplies the bill id and the kind of list supplies the type that the bill
// request carries.
TEST(ReportBillLists, EachKindHasItsInterfaceAndEntryType)
{
    const struct
    {
        ReportBillKind kind;
        QString code;
        int entry;
    } cases[] = {{ReportBillKind::daySale, u"21002071201_01_v2"_s, 0},
                 {ReportBillKind::shopExpense, u"21002071201_04_v1"_s, 2},
                 {ReportBillKind::vipRecharge, u"21002071201_03_v1"_s, 1},
                 {ReportBillKind::vipSale, u"21002071201_02_v2"_s, 0}};
    // The two rows differ by one trailing space in CAPTION1. The first stays shut for both sales
    // kinds and opens for the other two; the second opens for all four, so trimming the caption
    // before the comparison would break the test.
    const ReportModel online(JsonMap{{u"BILLID"_s, u"W1"_s}, {u"CAPTION1"_s, u"微商城消费"_s}});
    const ReportModel near(JsonMap{{u"BILLID"_s, u"W2"_s}, {u"CAPTION1"_s, u"微商城消费 "_s}});
    for (const auto& c : cases) {
        EXPECT_EQ(ReportBill::code(c.kind), c.code);
        EXPECT_EQ(ReportBill::entryType(c.kind), c.entry);
        const bool sales = c.kind == ReportBillKind::daySale || c.kind == ReportBillKind::vipSale;
        EXPECT_EQ(ReportBill::opensRow(c.kind, online), !sales) << c.code.toStdString();
        EXPECT_TRUE(ReportBill::opensRow(c.kind, near)) << "only the exact caption is skipped";
    }
}

namespace {
class ReportBillListPageTest : public LoopbackTest
{
protected:
    NavHarness nav{QSize(480, 800)}; // narrow: rows as cards
};
} // namespace

TEST_F(ReportBillListPageTest, ARechargeRowOpensTheBillAsARechargeAndSendsTheCallersParameters)
{
    server.on(u"21002071201_03_v1"_s, [](const LoopbackRequest&) {
        JsonList rows;
        rows.append(JsonMap{{u"BILLID"_s, u"R9"_s}, {u"CAPTION"_s, u"会员充值"_s}, {u"CAPTION1"_s, u"现金"_s}});
        JsonMap page{
            {u"PN"_s, 1}, {u"PageNumber"_s, 1}, {u"PageSize"_s, 20}, {u"TotalNumber"_s, 1}, {u"DataArr"_s, rows}};
        return LoopbackReply::ok(JsonMap{{u"PageData"_s, page}});
    });
    server.on(BillInfoPage::kLoadCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{{u"obj"_s, JsonMap()}});
    });
    nav.setRoot(u"ShopHome"_s);
    ReportSimplePage* list = reportBillDetailPage(ReportBillKind::vipRecharge, [] {
        return JsonMap{{u"ShopIds"_s, u"'3'"_s}};
    });
    AppNavigator::push(list);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->rows().size() == 1; }, 5000));
    NavHarness::settle();
    const auto asked = server.requestsFor(u"21002071201_03_v1"_s);
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked[0].param(u"ShopIds"_s), u"'3'"_s);
    QWidget* row = nullptr;
    // Hidden cells are passed over, because the click has to land on a cell that is on screen.
    for (QWidget* w : list->findChildren<QWidget*>(u"report-simple-cell"_s))
        if (w->isVisible())
            row = w;
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requestsFor(BillInfoPage::kLoadCode).isEmpty(); }, 5000));
    const auto bill = server.requestsFor(BillInfoPage::kLoadCode);
    EXPECT_EQ(bill[0].param(u"BillID"_s), u"R9"_s);
    // Type is the entry type of vipRecharge, the 1 in the table of the first test.
    EXPECT_EQ(bill[0].param(u"Type"_s), u"1"_s);
}
