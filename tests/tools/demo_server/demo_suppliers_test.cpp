// The demo's suppliers, asked with the client's own parameters as the retail manager: paging,
// search, saves and deletes that stay, the settlement types and a statement that adds up.

#include "core/model/j.h"
#include "core/net/api.h"
#include "demo_fixture.h"
#include "features/stock/stock_requests.h"
#include "features/stock/suppliers/supplier_form.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

using namespace Qt::StringLiterals;
using namespace StockRequests;

namespace {

// Drives the demo's supplier calls with the same parameter builders and forms the client uses, so
// each test covers both the request and the answer. SetUp signs in before any test body runs;
// call() then waits for one request and hands back its answer as a map, and list() and idsOf()
// narrow that to rows and ids. Tests assert on raw answer keys such as DataArr and TotalNumber, so
// renaming one breaks them here.
class DemoSuppliersTest : public DemoTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to be set up before the sign-in, which every later call in the test
        // builds on.
        DemoTest::SetUp();
        signInRetail();
    }
    JsonMap call(const QString& code, const JsonMap& params) { return J::map(awaitTask(Api::call(code, params))); }
    static JsonList joined(const JsonList& a, const JsonList& b)
    {
        JsonList out; // lists share their items when copied
        for (const Json& v : a)
            out.append(v);
        for (const Json& v : b)
            out.append(v);
        return out;
    }
    // Returns the rows of a single page, page 1 unless told otherwise, so the size of the result
    // is not the total number of matches once they spill over to a second page.
    JsonList list(const QString& filter = {}, int page = 1)
    {
        return call(kSupplierListCode, supplierListParams(page, filter)).value(u"DataArr"_s).listValue();
    }
    static QStringList idsOf(const JsonList& rows)
    {
        QStringList ids;
        for (const Json& r : rows)
            ids << J::str(r.mapValue().value(u"ID"_s));
        return ids;
    }
};

} // namespace

TEST_F(DemoSuppliersTest, TwentyFiveSuppliersInTwoPagesTwoOfThemDisabled)
{
    const JsonMap first = call(kSupplierListCode, supplierListParams(1, QString()));
    EXPECT_EQ(J::integer(first.value(u"TotalNumber"_s)), 25);
    // PageNumber is the number of pages, not the page asked for: the request is for page 1 and the
    // answer is 2.
    EXPECT_EQ(J::integer(first.value(u"PageNumber"_s)), 2);
    const JsonList all = joined(first.value(u"DataArr"_s).listValue(), list({}, 2));
    ASSERT_EQ(all.size(), 25);
    int stopped = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        // The flag adds 0 or 1, so the sum counts the disabled suppliers across both pages.
        stopped += J::boolean(all.at(i).mapValue().value(u"ISSTOP"_s));
        // Row numbers start at 1 and run on across the pages instead of restarting, so the row at
        // index 24 of the joined list must carry RN 25.
        EXPECT_EQ(J::integer(all.at(i).mapValue().value(u"RN"_s)), i + 1);
    }
    EXPECT_EQ(stopped, 2);
    // Comparing the whole id list checks two things at once: that GYS003 is found from lower case,
    // and that nothing else matches.
    EXPECT_EQ(idsOf(list(u"gys003"_s)), QStringList{u"9001S003"_s}) << "codes match whatever the case";
    EXPECT_EQ(list(u"农夫"_s).size(), 1);
}

TEST_F(DemoSuppliersTest, ANewcomerAddsEditsAndDeletesASupplier)
{
    StockOtherSupplierForm form;
    form.code = u"NEW01"_s;
    form.name = u"新来的供应商"_s;
    form.firstMoney = u"150"_s;
    // An empty id makes the save create a supplier; the edit further down passes the stored id
    // through the same call to update it.
    awaitTask(Api::call(kSupplierSaveCode, form.params(QString())));
    JsonList found = list(u"NEW01"_s);
    ASSERT_EQ(found.size(), 1);
    // Kept for the rest of the test: its id addresses the edit and both deletes, even after the
    // stored row has changed.
    const SupplierModel added(found.at(0).mapValue());
    EXPECT_EQ(added.NAME(), u"新来的供应商"_s);
    EXPECT_DOUBLE_EQ(J::dbl(added.FIRSTMONEY()), 150);
    EXPECT_DOUBLE_EQ(J::dbl(found.at(0).mapValue().value(u"CURRMONEY"_s)), 150)
        << "the purchase editor's previous balance is the opening balance";

    // Starting from the saved supplier keeps its code, which the next search by NEW01 needs; just
    // the name and the disabled flag are changed.
    StockOtherSupplierForm edit(added);
    edit.name = u"改过名的供应商"_s;
    edit.isStop = true;
    awaitTask(Api::call(kSupplierSaveCode, edit.params(supplierIdOf(added.values()))));
    found = list(u"NEW01"_s);
    ASSERT_EQ(found.size(), 1) << "an update, not a second supplier";
    EXPECT_EQ(SupplierModel(found.at(0).mapValue()).NAME(), u"改过名的供应商"_s);
    EXPECT_TRUE(SupplierModel(found.at(0).mapValue()).ISSTOP());

    // Reconciled with no bills yet: its balance is the opening balance.
    const JsonList checked =
        call(kSupplierCheckCode, supplierCheckParams(1, u"NEW01"_s, 0)).value(u"DataArr"_s).listValue();
    // The supplier is disabled by now, yet the reconciliation with type 0 still has to list it.
    ASSERT_EQ(checked.size(), 1);
    // No trade is reported as null rather than as a zero time, which would read as a date in 1970.
    EXPECT_TRUE(checked.at(0).mapValue().value(u"LASTTIME"_s).isNull());
    EXPECT_DOUBLE_EQ(J::dbl(checked.at(0).mapValue().value(u"CURRMONEY"_s)), 150);

    StockOtherSupplierForm duplicate;
    duplicate.code = u"GYS001"_s;
    duplicate.name = u"重复"_s;
    // A new supplier under a taken code is refused with "supplier code already exists", although
    // its name is different.
    EXPECT_EQ(apiError(Api::call(kSupplierSaveCode, duplicate.params(QString()))), u"供应商编码已存在"_s);

    awaitTask(Api::call(kSupplierDeleteCode, supplierDeleteParams(supplierIdOf(added.values()))));
    EXPECT_TRUE(list(u"NEW01"_s).isEmpty());
    // Deleting the same id again must fail with "supplier does not exist" rather than pass
    // silently.
    EXPECT_EQ(apiError(Api::call(kSupplierDeleteCode, supplierDeleteParams(supplierIdOf(added.values())))),
              u"供应商不存在"_s);
}

// Asks for each settlement type in turn: 1 is settled, 2 a positive balance, 3 a negative one.
// Type 0, used at the end, applies no such filter.
TEST_F(DemoSuppliersTest, SettlementTypesSplitTheSuppliersByBalance)
{
    QSet<QString> seen;
    int total = 0;
    for (int type = 1; type <= 3; ++type) {
        SCOPED_TRACE(type);
        const JsonMap answer = call(kSupplierCheckCode, supplierCheckParams(1, QString(), type));
        const JsonList rows = answer.value(u"DataArr"_s).listValue();
        EXPECT_FALSE(rows.isEmpty());
        // Adds up the reported totals, not the rows received, so suppliers beyond page 1 count
        // too; the balance checks below look at the first page of each type.
        total += int(J::integer(answer.value(u"TotalNumber"_s)));
        for (const Json& r : rows) {
            const double balance = J::dbl(r.mapValue().value(u"CURRMONEY"_s));
            if (type == 1) {
                // Balances are doubles, so settled means within half a cent of zero rather than
                // exactly equal to it.
                EXPECT_LT(std::abs(balance), 0.005);
            } else if (type == 2) {
                EXPECT_GT(balance, 0);
            } else {
                EXPECT_LT(balance, 0);
            }
            seen.insert(J::str(r.mapValue().value(u"ID"_s)));
        }
    }
    EXPECT_EQ(total, 25) << "every supplier falls in exactly one type";
    // This is page 2 of the unfiltered list, so the supplier without trade is expected among the
    // later rows.
    const JsonList all = call(kSupplierCheckCode, supplierCheckParams(2, QString(), 0)).value(u"DataArr"_s).listValue();
    bool noTrade = false;
    for (const Json& r : all)
        noTrade = noTrade || r.mapValue().value(u"LASTTIME"_s).isNull();
    EXPECT_TRUE(noTrade) << "one supplier has never traded";
}

namespace {

// What a supplier's completed purchase bills add up to, as the purchase lists show them.
struct Owed
{
    // Money from purchases and returns is kept apart because the signs differ: the balance is
    // opening + in - inPay - out + outPay. With 150 opening, 100 bought, 40 paid, 30 returned and
    // 10 refunded, that gives 190.
    double in = 0, inPay = 0, out = 0, outPay = 0;
    // Latest BILLDATE in milliseconds. It stays 0 without bills, so check billNos before using it.
    qint64 last = 0;
    QStringList billNos; // newest first
};

// Works out each supplier's books independently from the purchase lists, then offers the
// reconciliation and the statement to compare them with. purchaseBills() feeds owedBySupplier(),
// whose sums and bill order are the expected values in the tests below.
class DemoSupplierBooksTest : public DemoSuppliersTest
{
protected:
    // Every bill of a purchase list in the state (0 completed, 1 voided), over the last 45 days.
    QList<JsonMap> purchaseBills(const QString& code, int status)
    {
        // Read once, so that every page is cut from the same time window.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        QList<JsonMap> rows;
        for (int pn = 1;; ++pn) {
            // The 64-bit factor matters: 45 days are 3,888,000,000 ms, more than a 32-bit int
            // holds.
            const JsonMap p{{u"filter"_s, QString()},
                            {u"begindate"_s, now - qint64(45) * 86'400'000},
                            {u"enddate"_s, now},
                            {u"shopids"_s, u"'900101','900102'"_s},
                            {u"Status"_s, QString::number(status)},
                            {u"PN"_s, pn}};
            const JsonMap page = call(code, p).value(u"PageData"_s).mapValue();
            const QList<JsonMap> got = J::mapList(page.value(u"DataArr"_s));
            rows += got;
            // Ends once TotalNumber rows are gathered; the empty-page check also ends the loop if
            // the total is never reached.
            if (got.isEmpty() || rows.size() >= J::integer(page.value(u"TotalNumber"_s)))
                return rows;
        }
    }
    std::map<QString, Owed> owedBySupplier()
    {
        std::map<QString, Owed> owed;
        QList<std::pair<qint64, QString>> dated;
        for (const bool back : {false, true})
            for (const JsonMap& bill : purchaseBills(back ? kPurOutListCode : kPurInListCode, 0)) {
                const QString id = J::str(bill.value(u"SUPPLIERID"_s));
                // Bills without a supplier belong to nobody's balance.
                if (id.isEmpty())
                    continue;
                Owed& o = owed[id];
                (back ? o.out : o.in) += J::dbl(bill.value(u"TOTALMONEY"_s));
                (back ? o.outPay : o.inPay) += J::dbl(bill.value(u"PAYMONEY"_s));
                o.last = std::max(o.last, J::integer(bill.value(u"BILLDATE"_s)));
                // Bills are collected across both lists first, since newest first must hold over
                // purchases and returns together. The id goes before the separator and so must not
                // contain one.
                dated.append({J::integer(bill.value(u"BILLDATE"_s)), id + u'|' + J::str(bill.value(u"BILLNO"_s))});
            }
        // Stable, so bills with the same date keep the order they were read in, purchases before
        // returns.
        std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [at, key] : dated)
            owed[key.section(u'|', 0, 0)].billNos << key.section(u'|', 1);
        return owed;
    }
    // Two fixed pages are enough for the 25 suppliers; the caller asserts that count, so more
    // seeded suppliers would show up there.
    QList<JsonMap> reconciliation()
    {
        QList<JsonMap> rows;
        for (int pn = 1; pn <= 2; ++pn)
            rows += J::mapList(call(kSupplierCheckCode, supplierCheckParams(pn, QString(), 0)).value(u"DataArr"_s));
        return rows;
    }
    JsonMap statement(const QString& supplierId, qint64 from, qint64 to, int pn = 1)
    {
        return call(kSupplierStatementCode, supplierStatementParams(pn, from, to, Json(supplierId)));
    }
};

} // namespace

// The reconciliation owes each supplier its opening balance and what its completed bills in the
// purchase lists left unpaid; voided and held bills count for nothing.
TEST_F(DemoSupplierBooksTest, ReconciliationAddsUpThePurchaseLists)
{
    // The reconciliation is asked without dates, so the sums agree only while the 45-day window
    // reaches every completed bill it counts.
    const std::map<QString, Owed> owed = owedBySupplier();
    ASSERT_GE(owed.size(), 5u) << "the seeded bills name several suppliers";
    const QList<JsonMap> rows = reconciliation();
    ASSERT_EQ(rows.size(), 25);
    for (const JsonMap& row : rows) {
        const QString id = J::str(row.value(u"ID"_s));
        SCOPED_TRACE(id.toStdString());
        // A supplier without bills is compared with all zeros, which leaves its balance at the
        // opening amount.
        const Owed o = owed.count(id) ? owed.at(id) : Owed();
        EXPECT_NEAR(J::dbl(row.value(u"PURCHASEMONEY"_s)), o.in, 0.005);
        EXPECT_NEAR(J::dbl(row.value(u"PAYMONEY"_s)), o.inPay, 0.005);
        EXPECT_NEAR(J::dbl(row.value(u"RETURNGOODSMONEY"_s)), o.out, 0.005);
        EXPECT_NEAR(J::dbl(row.value(u"RETURNPAYMONEY"_s)), o.outPay, 0.005);
        EXPECT_NEAR(J::dbl(row.value(u"CURRMONEY"_s)),
                    J::dbl(row.value(u"FIRSTMONEY"_s)) + o.in - o.inPay - o.out + o.outPay, 0.005);
        if (o.billNos.isEmpty())
            EXPECT_TRUE(row.value(u"LASTTIME"_s).isNull());
        else
            EXPECT_EQ(J::integer(row.value(u"LASTTIME"_s)), o.last);
    }
}

// A supplier's statement lists its completed bills of the purchase lists, today's seeded bill
// included, newest first; the totals add up and end where the reconciliation and the bill editor
// say the shop stands with it.
TEST_F(DemoSupplierBooksTest, StatementListsTheSuppliersCompletedBills)
{
    const QString supplier = u"9001S001"_s; // 华润饮料
    // A supplier missing from the map yields an empty entry, which the assertion on billNos then
    // catches.
    const Owed o = owedBySupplier()[supplier];
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    ASSERT_FALSE(o.billNos.isEmpty());
    ASSERT_EQ(QDateTime::fromMSecsSinceEpoch(o.last).date(), today) << "a seeded bill of today";

    const qint64 from = now.addDays(-45).toMSecsSinceEpoch(), to = now.toMSecsSinceEpoch();
    const JsonMap first = statement(supplier, from, to);
    const QList<JsonMap> lines = J::mapList(first.value(u"DataArr"_s));
    QStringList billNos;
    for (const JsonMap& l : lines)
        billNos << J::str(l.value(u"BILLNO"_s));
    // Compares content and order. Just the first page is requested, so the supplier's bills must
    // all fit on it.
    EXPECT_EQ(billNos, o.billNos);
    ASSERT_FALSE(lines.isEmpty());

    const JsonMap totals = first.value(u"TotalObj"_s).mapValue();
    EXPECT_NEAR(J::dbl(totals.value(u"INTOTALMONEY"_s)), o.in, 0.005);
    EXPECT_NEAR(J::dbl(totals.value(u"INPAYMONEY"_s)), o.inPay, 0.005);
    EXPECT_NEAR(J::dbl(totals.value(u"OUTTOTALMONEY"_s)), o.out, 0.005);
    EXPECT_NEAR(J::dbl(totals.value(u"OUTPAYMONEY"_s)), o.outPay, 0.005);
    EXPECT_NEAR(J::dbl(totals.value(u"LASTMONEY"_s)),
                J::dbl(totals.value(u"FIRSTMONEY"_s)) + o.in - o.inPay - o.out + o.outPay, 0.005);
    EXPECT_NEAR(J::dbl(totals.value(u"LASTMONEY"_s)), J::dbl(lines.at(0).value(u"CURRMONEY"_s)), 0.005)
        << "the newest line carries the closing balance";

    double owedNow = 0;
    for (const JsonMap& row : reconciliation())
        if (J::str(row.value(u"ID"_s)) == supplier)
            owedNow = J::dbl(row.value(u"CURRMONEY"_s));
    EXPECT_NEAR(J::dbl(totals.value(u"LASTMONEY"_s)), owedNow, 0.005);
    QList<JsonMap> own;
    for (const JsonMap& bill : purchaseBills(kPurInListCode, 0))
        if (J::str(bill.value(u"SUPPLIERID"_s)) == supplier)
            own.append(bill);
    ASSERT_FALSE(own.isEmpty());
    // The editor is opened by bill id, so any purchase bill of this supplier will do; the balance
    // expected is today's, not the one at the time of that bill.
    const JsonMap editor = J::map(
        awaitTask(Api::callMap(u"21002030231"_s, purBillIdParams(own.at(0).value(u"BILLID"_s)))).value(u"obj"_s));
    EXPECT_NEAR(J::dbl(editor.value(u"SUPPLIERCURRMONEY"_s)), owedNow, 0.005) << "the bill editor's balance";
    for (const Json& row : call(kSupplierListCode, supplierListParams(1, u"华润"_s)).value(u"DataArr"_s).listValue())
        if (J::str(row.mapValue().value(u"ID"_s)) == supplier) {
            EXPECT_NEAR(J::dbl(row.mapValue().value(u"CURRMONEY"_s)), owedNow, 0.005)
                << "the supplier picker's previous balance";
        }

    // Today alone: the opening balance is what the earlier bills left.
    const QDateTime midnight(today, QTime(0, 0));
    // Both ends are the same midnight, yet today's bills are expected, so the end date has to
    // count as a whole day.
    const JsonMap day = statement(supplier, midnight.toMSecsSinceEpoch(), midnight.toMSecsSinceEpoch());
    const QList<JsonMap> dayLines = J::mapList(day.value(u"DataArr"_s));
    ASSERT_FALSE(dayLines.isEmpty());
    const JsonMap dayTotals = day.value(u"TotalObj"_s).mapValue();
    EXPECT_NEAR(J::dbl(dayTotals.value(u"LASTMONEY"_s)), owedNow, 0.005);
    // Lines run newest first, so the last one is the day's first movement, directly after the
    // opening balance.
    const JsonMap oldest = dayLines.last();
    const bool back = J::boolean(oldest.value(u"BILLTYPE"_s));
    const double moved = J::dbl(oldest.value(u"TOTALMONEY"_s)) - J::dbl(oldest.value(u"PAYMONEY"_s));
    // Undoes the oldest line to get back to the opening balance; a return lowers the balance, so
    // its sign flips. A return of 100 with 30 refunded moves 70: a balance of 200 after it means
    // 270 before.
    EXPECT_NEAR(J::dbl(dayTotals.value(u"FIRSTMONEY"_s)),
                J::dbl(oldest.value(u"CURRMONEY"_s)) - (back ? -moved : moved), 0.005);
}
