// The demo's bills: one of every server bill type behind the bill query, voids that only take
// their own kind and stick, and the four lists with the rows the bill page opens from.
#include "demo_fixture.h"

#include "core/model/j.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/ui/bill/bill_info_page.h"
#include "features/reports/report_bill_lists.h"
#include "shared/models/report_models.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Signs in to the retail demo before a test, then reads single bills through bill() and list rows
// through rows(), and checks both against the rules the bill page and the report lists apply. The
// two helpers unwrap different answers: a bill sits under obj, list rows under PageData and
// DataArr. The void test changes the demo's data and reads the bills back through the same query
// to see the change.
class DemoBillsTest : public DemoTest
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
    }
    static JsonMap bill(const QString& id)
    {
        const JsonMap data = awaitTask(Api::callMap(BillInfoPage::kLoadCode, BillInfoPage::readParams(0, id)));
        return J::map(data.value(u"obj"_s));
    }
    static QList<ReportModel> rows(ReportBillKind kind)
    {
        const JsonMap data = awaitTask(Api::callMap(ReportBill::code(kind), JsonMap{{u"PN"_s, 1}}));
        return J::list<ReportModel>(J::map(data.value(u"PageData"_s)).value(u"DataArr"_s));
    }
};

} // namespace

TEST_F(DemoBillsTest, EveryBillTypeHasABillWithWhatItsSectionsRead)
{
    for (int t = 0; t <= 10; ++t) {
        // The id is DB plus the type padded to three digits: 7 asks for DB007 and 10 for DB010.
        const BillInfoModel b(bill(u"DB%1"_s.arg(t, 3, 10, QLatin1Char('0'))));
        SCOPED_TRACE(t);
        EXPECT_EQ(b.BILLTYPE(), t);
        EXPECT_TRUE(BillInfoPage::hasValidBillType(b));
        EXPECT_FALSE(b.BILLNO().isEmpty());
        // Types 0, 6, 9 and 10 are left out, so an empty goods list is accepted for them.
        if ((t >= 1 && t <= 5) || t == 7 || t == 8) {
            EXPECT_FALSE(b.GoodsList().isEmpty()) << "the lines of a goods, card or exchange bill";
        }
    }
    // An unknown id is answered with an empty obj rather than an error; an error would throw out
    // of bill().
    EXPECT_TRUE(bill(u"no-such-bill"_s).isEmpty());
}

TEST_F(DemoBillsTest, AVoidMarksTheBillAndOnlyTheKindsOwnInterfaceTakesIt)
{
    // The refused call comes first, so the successful void after it also shows that the refusal
    // left the sale open.
    EXPECT_THROW(awaitTask(Api::call(u"210020151_v1"_s, JsonMap{{u"BillId"_s, u"DB001"_s}})), ApiException)
        << "a sale is not voided as a recharge";
    awaitTask(Api::call(u"210020534_v1"_s, JsonMap{{u"BillId"_s, u"DB001"_s}}));
    const BillInfoModel voided(bill(u"DB001"_s));
    EXPECT_TRUE(voided.ISCANCEL());
    EXPECT_FALSE(J::str(voided.CANCELTIME()).isEmpty());
    EXPECT_THROW(awaitTask(Api::call(u"210020534_v1"_s, JsonMap{{u"BillId"_s, u"DB001"_s}})), ApiException)
        << "a voided bill is not voided twice";
    awaitTask(Api::call(u"210020814_v1"_s, JsonMap{{u"BillId"_s, u"DB010"_s}}));
    EXPECT_TRUE(BillInfoModel(bill(u"DB010"_s)).ISCANCEL());
}

TEST_F(DemoBillsTest, TheListsHoldTheBillsTheirEntryTypeAccepts)
{
    for (ReportBillKind kind :
         {ReportBillKind::daySale, ReportBillKind::shopExpense, ReportBillKind::vipRecharge, ReportBillKind::vipSale}) {
        const QList<ReportModel> list = rows(kind);
        ASSERT_FALSE(list.isEmpty()) << ReportBill::code(kind).toStdString();
        for (const ReportModel& row : list) {
            // Rows that open nothing are skipped, because the bill page is not reached from them.
            if (!ReportBill::opensRow(kind, row))
                continue;
            const BillInfoModel b(bill(row.BILLID()));
            EXPECT_TRUE(BillInfoPage::billTypeMatchesEntry(ReportBill::entryType(kind), b.BILLTYPE()))
                << row.BILLID().toStdString();
        }
    }
    // Proves that the skip above has something to skip in the day's list.
    const QList<ReportModel> day = rows(ReportBillKind::daySale);
    EXPECT_TRUE(std::any_of(day.begin(), day.end(), [](const ReportModel& r) {
        return !ReportBill::opensRow(ReportBillKind::daySale, r);
    })) << "the day's takings list an online-shop sale that opens nothing";
}
