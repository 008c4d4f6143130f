// The demo's analysis reports against its own books: sold items with hidden profits, six
// employees, members and guests, the four kinds of adjustment, count-card uses, points changes
// and gifts, each filtered by the request's days and paged by "PN", each bill a bill of the books.

#include "demo_fixture.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Sends report requests for shop 900101 and unpacks their paged answers. The tests mostly hold two
// views of the same books against each other, such as a total against its summed rows, so they
// need few fixed amounts.
class DemoAnalysisReportsTest : public DemoTest
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
        now = QDateTime::currentMSecsSinceEpoch();
    }
    JsonMap call(const QString& code, const JsonMap& params) { return J::map(awaitTask(Api::call(code, params))); }
    // Builds a request for the last `days` days, with 0 meaning today alone. The shop's key is an
    // argument because the reports name it differently, "Shops" or "ShopID". The keys go into a
    // deep copy, so the caller's map stays as it was passed.
    JsonMap query(int days, const QString& shopKey, JsonMap extra = {}, qint64 page = 1) const
    {
        JsonMap p = extra.deepCopy();
        // The cast comes before the multiplication on purpose: 30 days are 2,592,000,000 ms, more
        // than a 32-bit int can hold.
        p.insert(u"BeginDate"_s, now - qint64(days) * 86'400'000);
        p.insert(u"EndDate"_s, now);
        p.insert(shopKey, u"'900101'"_s);
        p.insert(u"PN"_s, page);
        return p;
    }
    static JsonList rowsOf(const JsonMap& data)
    {
        return J::map(data.value(u"PageData"_s)).value(u"DataArr"_s).listValue();
    }
    // The number of rows in the whole report, which can exceed the length of the page it came
    // with.
    static qint64 total(const JsonMap& data)
    {
        return J::integer(J::map(data.value(u"PageData"_s)).value(u"TotalNumber"_s));
    }
    // Every row of every page.
    JsonList all(const QString& code, const JsonMap& params)
    {
        JsonList out;
        // Ends at the first empty page. The bound of 49 pages keeps the loop finite should an
        // answer ignore "PN" and go on returning rows.
        for (qint64 page = 1; page < 50; ++page) {
            JsonMap p = params.deepCopy();
            p.insert(u"PN"_s, page);
            const JsonList rows = rowsOf(call(code, p));
            if (rows.isEmpty())
                break;
            for (const Json& r : rows)
                out.append(r);
        }
        return out;
    }
    // Loads the bill by its id and compares the id in the answer, so a report row passes only if
    // the books answer with that very bill.
    bool isBill(const QString& id)
    {
        const JsonMap bill = J::map(call(u"210020700"_s, {{u"BillID"_s, id}}).value(u"obj"_s));
        return J::str(bill.value(u"BILLID"_s)) == id;
    }
    // Fixed once per test in SetUp, so the queries that are compared with each other cover the
    // same range.
    qint64 now = 0;
};

} // namespace

// Takes the total and the summary from the first page and the rows from all pages, then follows
// the first item to its own search result and to one of its bills.
TEST_F(DemoAnalysisReportsTest, SoldItemsSumToTheirTotalsSomeProfitsHiddenAndAnItemsBillsAreRealOnes)
{
    const JsonMap first = call(u"21002070701_v3"_s, query(30, u"Shops"_s, {{u"GoodCode"_s, u""_s}}));
    const JsonList items = all(u"21002070701_v3"_s, query(30, u"Shops"_s, {{u"GoodCode"_s, u""_s}}));
    EXPECT_GE(items.size(), 20);
    EXPECT_LE(items.size(), 40);
    EXPECT_EQ(total(first), items.size());
    double money = 0;
    int hidden = 0;
    for (const Json& i : items) {
        money += J::dbl(i.mapValue().value(u"SALEMONEY"_s));
        // The comparison is evaluated before +=, so each item whose profit reads "***" adds 1.
        hidden += J::str(i.mapValue().value(u"GROSSPROFITMONEY"_s)) == u"***"_s;
    }
    // Both sides are sums of doubles, so they may differ by less than half a cent.
    EXPECT_NEAR(money, J::dbl(J::map(first.value(u"GrossProfitData"_s)).value(u"SALEMONEY"_s)), 0.005);
    EXPECT_GT(hidden, 0) << "some items keep their profit hidden";
    // Today alone must list fewer items than the month; equal counts would mean that the days were
    // not applied.
    EXPECT_LT(total(call(u"21002070701_v3"_s, query(0, u"Shops"_s, {{u"GoodCode"_s, u""_s}}))), items.size());

    const JsonMap item = items.at(0).mapValue();
    const QString code = J::str(item.value(u"GOODSCODE"_s));
    const JsonList found = rowsOf(call(u"21002070701_v3"_s, query(30, u"Shops"_s, {{u"GoodCode"_s, code}})));
    ASSERT_EQ(found.size(), 1) << "the goods text filters by code";
    const JsonList bills =
        rowsOf(call(u"21002070702_v2"_s, query(30, u"Shops"_s, {{u"Goodsid"_s, item.value(u"GOODSID"_s)}})));
    ASSERT_FALSE(bills.isEmpty());
    EXPECT_TRUE(isBill(J::str(bills.at(0).mapValue().value(u"BILLID"_s))));
}

// Adds up the employees' turnover against the report's own total, then opens the first employee:
// the detail rows over all pages must be as many as the CALCCOUNT of that row.
TEST_F(DemoAnalysisReportsTest, SixEmployeesShareTheTurnoverAndTheirDetailsNameTheirBillKinds)
{
    const JsonMap data = call(u"21002070801_v6"_s, query(30, u"ShopID"_s));
    const JsonList emps = rowsOf(data);
    EXPECT_EQ(emps.size(), 6);
    double sum = 0;
    for (const Json& e : emps)
        sum += J::dbl(e.mapValue().value(u"TOTALMONEY"_s));
    const JsonMap info = J::map(data.value(u"Info"_s));
    EXPECT_NEAR(sum, J::dbl(info.value(u"TOTALPAYMONEY"_s)), 0.005);
    EXPECT_GT(J::dbl(info.value(u"TOTALCOMMISSMONEY"_s)), 0);
    const QString emp = J::str(emps.at(0).mapValue().value(u"EMPID"_s));
    const JsonList details = all(u"21002070802_v4"_s, query(30, u"ShopID"_s, {{u"SaleEmpID"_s, emp}}));
    EXPECT_EQ(details.size(), J::integer(emps.at(0).mapValue().value(u"CALCCOUNT"_s)));
    QSet<qint64> kinds;
    for (const Json& d : details)
        kinds.insert(J::integer(d.mapValue().value(u"BILLTYPE"_s)));
    // At least one of the two bill types has to occur among the details; further types are
    // accepted.
    EXPECT_TRUE(kinds.contains(0) || kinds.contains(1));
    EXPECT_TRUE(isBill(J::str(details.at(0).mapValue().value(u"BILLID"_s))));
}

// The order of the shares matters: index 0 is the guests and index 1 the members. Guests are
// gathered under VIPID "-1", which heads the customer rows and is the id the drill-down is asked
// with.
TEST_F(DemoAnalysisReportsTest, MembersAndGuestsSplitTheAmountAndAGuestsDrillHoldsOnlyGuestBills)
{
    const JsonMap data = call(u"21002070501_v1"_s, query(30, u"Shops"_s));
    const QList<JsonMap> shares = J::mapList(data.value(u"AmountPercent"_s));
    ASSERT_EQ(shares.size(), 2);
    EXPECT_GT(J::dbl(shares.at(0).value(u"PAYMONEY"_s)), 0) << "guests";
    EXPECT_GT(J::dbl(shares.at(1).value(u"PAYMONEY"_s)), 0) << "members";
    EXPECT_EQ(J::mapList(data.value(u"GrossProfit"_s)).size(), 2);
    const JsonList customers = all(u"21002070501_v1"_s, query(30, u"Shops"_s));
    ASSERT_FALSE(customers.isEmpty());
    EXPECT_EQ(J::str(customers.at(0).mapValue().value(u"VIPID"_s)), u"-1"_s);
    JsonMap drill = query(30, u"Shops"_s, {{u"vipid"_s, u"-1"_s}, {u"AppType"_s, qint64(0)}});
    const JsonList bills = all(u"21002070502_v2"_s, drill);
    ASSERT_FALSE(bills.isEmpty());
    for (const Json& b : bills)
        EXPECT_EQ(J::str(b.mapValue().value(u"SM"_s)), u"散客"_s);
}

TEST_F(DemoAnalysisReportsTest, AdjustmentsOfEachKindCountTheirBillsAndKeepToTheirDays)
{
    // The two lists run in parallel: the code at an index answers with the key at the same index.
    // Finding that key in a row shows that the request returned its own kind of adjustment.
    const QStringList codes{u"21002071101_v2"_s, u"21002071102_v2"_s, u"21002071103"_s, u"21002071104"_s};
    const QStringList keys{u"NOWMONEY"_s, u"NOWINTEGRAL"_s, u"NOWCOUNT"_s, u"INVALIDDATE"_s};
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        const JsonMap month = call(codes.at(kind), query(30, u"Shops"_s, {{u"VipCode"_s, u""_s}}));
        const JsonList rows = rowsOf(month);
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(J::integer(month.value(u"billcount"_s)), total(month));
        EXPECT_TRUE(rows.at(0).mapValue().contains(keys.at(kind)));
        const JsonMap today = call(codes.at(kind), query(0, u"Shops"_s, {{u"VipCode"_s, u""_s}}));
        // The same request for today alone must give strictly fewer rows than the month, which
        // shows the days are applied to each of the four kinds.
        EXPECT_LT(total(today), total(month));
    }
}

TEST_F(DemoAnalysisReportsTest, CountCardUsesFilterByMemberAndServiceAndPointsAndGiftsAgreeWithTheirTotals)
{
    const JsonMap uses =
        call(u"210020713"_s,
             query(30, u"Shops"_s, {{u"BillType"_s, u""_s}, {u"VipCode"_s, u""_s}, {u"GoodsCode"_s, u""_s}}));
    const JsonList rows = rowsOf(uses);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(J::integer(uses.value(u"billcount"_s)), total(uses));
    EXPECT_TRUE(isBill(J::str(rows.at(0).mapValue().value(u"BILLID"_s))));
    // Sends a service's name in the field called "GoodsCode", so the filter has to match names
    // too, and every row returned must carry that name.
    const QString service = J::str(rows.at(0).mapValue().value(u"GOODSNAME"_s));
    for (const Json& r : rowsOf(
             call(u"210020713"_s,
                  query(30, u"Shops"_s, {{u"BillType"_s, u""_s}, {u"VipCode"_s, u""_s}, {u"GoodsCode"_s, service}}))))
        EXPECT_EQ(J::str(r.mapValue().value(u"GOODSNAME"_s)), service);

    // Collects the kinds of change and the points over all pages; the first page alone would not
    // have to add up to the answer's total.
    QSet<QString> types;
    qint64 points = 0;
    const JsonMap changes =
        call(u"21002070301_v2"_s, query(30, u"Shops"_s, {{u"BillType"_s, u""_s}, {u"VipCode"_s, u""_s}}));
    for (const Json& r :
         all(u"21002070301_v2"_s, query(30, u"Shops"_s, {{u"BillType"_s, u""_s}, {u"VipCode"_s, u""_s}}))) {
        types.insert(J::str(r.mapValue().value(u"EXCHANGETYPENAME"_s)));
        points += J::integer(r.mapValue().value(u"GETINTEGRAL"_s));
    }
    // The four kinds must be present, while others may occur besides them.
    for (const QString& kind : {u"消费结帐"_s, u"兑换礼品"_s, u"计次充值"_s, u"时段充值"_s})
        EXPECT_TRUE(types.contains(kind)) << "every type of change: " << kind.toStdString();
    EXPECT_EQ(points, J::integer(changes.value(u"totalintegral"_s)));
    // Type "1" narrows the same report to gift exchanges.
    const JsonList gifts =
        rowsOf(call(u"21002070301_v2"_s, query(30, u"Shops"_s, {{u"BillType"_s, u"1"_s}, {u"VipCode"_s, u""_s}})));
    for (const Json& r : gifts)
        EXPECT_EQ(J::str(r.mapValue().value(u"EXCHANGETYPENAME"_s)), u"兑换礼品"_s);

    const JsonMap redeemed = call(u"21002070401_v2"_s, query(30, u"Shops"_s, {{u"VipCode"_s, u""_s}}));
    const JsonList taken = rowsOf(redeemed);
    ASSERT_FALSE(taken.isEmpty());
    // A row is a line of a redemption: the bills are counted once each, the points of every line.
    QSet<QString> redemptions;
    // With two lines of 100 points under one BILLID, the set grows by one bill while the sum grows
    // by 200 points.
    qint64 redeemedPoints = 0;
    for (const Json& r : all(u"21002070401_v2"_s, query(30, u"Shops"_s, {{u"VipCode"_s, u""_s}}))) {
        redemptions.insert(J::str(r.mapValue().value(u"BILLID"_s)));
        redeemedPoints += J::integer(r.mapValue().value(u"PAYINTEGRAL"_s));
    }
    EXPECT_EQ(J::integer(redeemed.value(u"billcount"_s)), redemptions.size());
    EXPECT_EQ(J::integer(redeemed.value(u"totalintegral"_s)), redeemedPoints);
    EXPECT_TRUE(isBill(J::str(taken.at(0).mapValue().value(u"BILLID"_s))));
}

// The convenience store's reports name what it sells: goods and services of its own catalogue.
TEST_F(DemoAnalysisReportsTest, TheStoresItemReportsNameItsOwnCatalogue)
{
    // The two reports take different filter keys, so each case carries its own extra parameters
    // next to its code.
    const struct
    {
        const char* name;
        QString code;
        JsonMap extra;
    } cases[] = {
        {"sales analysis", u"21002070701_v3"_s, {{u"GoodCode"_s, u""_s}}},
        {"count-card uses", u"210020713"_s, {{u"VipCode"_s, u""_s}, {u"GoodsCode"_s, u""_s}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonList rows = all(c.code, query(30, u"Shops"_s, c.extra));
        ASSERT_FALSE(rows.isEmpty());
        for (const Json& row : rows) {
            const QString id = J::str(row.mapValue().value(u"GOODSID"_s));
            QString name;
            // An item the store can't load is recorded as a failure with its id and the loop goes
            // on, so one run names all the foreign items and not just the first.
            try {
                name =
                    J::str(J::map(call(u"21002030102"_s, {{u"ID"_s, id}, {u"ShopId"_s, u"900101"_s}}).value(u"obj"_s))
                               .value(u"NAME"_s));
            } catch (const ApiException& e) {
                ADD_FAILURE() << id.toStdString() << " is not the store's: " << e.message().toStdString();
                continue;
            }
            // Loading the id is not enough: the report must also show the name that the catalogue
            // gives it.
            EXPECT_EQ(name, J::str(row.mapValue().value(u"GOODSNAME"_s))) << id.toStdString();
        }
    }
}
