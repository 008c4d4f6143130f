// The demo's statistics of purchases, transfers and counts, asked through the client's own
// parameters as the retail manager: paging, day ranges, segments, the filter and the details.

#include "core/model/j.h"
#include "core/net/api.h"
#include "demo_fixture.h"
#include "features/stock/stock_requests.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <map>
#include <tuple>

using namespace Qt::StringLiterals;
using namespace StockRequests;

namespace {

class DemoStockReportsTest : public DemoTest
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
    }

    // The range of the days from `fromDaysAgo` to `toDaysAgo`, at the current time of day.
    static StatRange days(int fromDaysAgo, int toDaysAgo, int segment = 0)
    {
        const QDateTime now = QDateTime::currentDateTime();
        return {now.addDays(-fromDaysAgo).toMSecsSinceEpoch(), now.addDays(-toDaysAgo).toMSecsSinceEpoch(),
                u"'900101'"_s, segment};
    }

    JsonMap call(const QString& code, JsonMap params, qint64 page = 1)
    {
        params.insert(u"PN"_s, page);
        return J::map(awaitTask(Api::call(code, params)));
    }

    static JsonList rowsOf(const JsonMap& data)
    {
        return data.value(u"PageData"_s).mapValue().value(u"DataArr"_s).listValue();
    }
};

} // namespace

TEST_F(DemoStockReportsTest, TodayPagesSixtyGoodsInThreePages)
{
    const struct
    {
        const char* name;
        QString code;
        JsonMap params;
    } cases[] = {
        {"purchase", kPurchaseStatCode, purchaseStatParams(days(0, 0), std::nullopt)},
        {"transfer in", kTransferStatCode, transferStatParams(days(0, 0, 0), QString())},
        {"transfer out", kTransferStatCode, transferStatParams(days(0, 0, 1), QString())},
        {"count shortage", kCheckStatCode, checkStatParams(days(0, 0, 2), QString())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSet<QString> seen;
        qint64 rn = 0;
        for (qint64 page = 1; page <= 4; ++page) {
            const JsonMap data = call(c.code, c.params, page);
            EXPECT_EQ(J::integer(data.value(u"billcount"_s)), 60);
            EXPECT_EQ(J::integer(data.value(u"PageData"_s).mapValue().value(u"TotalNumber"_s)), 60);
            const JsonList rows = rowsOf(data);
            EXPECT_EQ(rows.size(), page <= 3 ? 20 : 0) << "page " << page;
            for (const Json& row : rows) {
                EXPECT_EQ(J::integer(row.mapValue().value(u"RN"_s)), ++rn);
                seen.insert(J::str(row.mapValue().value(u"GOODSID"_s)));
            }
        }
        EXPECT_EQ(seen.size(), 60);
    }
    EXPECT_EQ(server.rejectedSignatures(), 0);
}

TEST_F(DemoStockReportsTest, TotalsAreTheSumsOfTheRowsOfTheRange)
{
    for (const StatRange& range : {days(0, 0), days(1, 1), days(7, 0), days(30, 0)}) {
        JsonMap data = call(kPurchaseStatCode, purchaseStatParams(range, std::nullopt));
        const qint64 count = J::integer(data.value(u"billcount"_s));
        double qty = 0, money = 0;
        for (qint64 page = 1; (page - 1) * 20 < count; ++page)
            for (const Json& row : rowsOf(call(kPurchaseStatCode, purchaseStatParams(range, std::nullopt), page))) {
                qty += J::dbl(row.mapValue().value(u"QTY"_s));
                money += J::dbl(row.mapValue().value(u"MONEY"_s));
            }
        EXPECT_DOUBLE_EQ(J::dbl(data.value(u"totalQty"_s)), qty);
        EXPECT_NEAR(J::dbl(data.value(u"totalMoney"_s)), money, 0.005 * count);
    }
    const qint64 yesterday =
        J::integer(call(kPurchaseStatCode, purchaseStatParams(days(1, 1), std::nullopt)).value(u"billcount"_s));
    EXPECT_GT(yesterday, 0);
    EXPECT_LT(yesterday, 60) << "yesterday holds only the goods that moved then";
    const JsonMap month = call(kPurchaseStatCode, purchaseStatParams(days(30, 0), std::nullopt));
    EXPECT_GT(J::dbl(month.value(u"totalQty"_s)),
              J::dbl(call(kPurchaseStatCode, purchaseStatParams(days(0, 0), std::nullopt)).value(u"totalQty"_s)));
}

TEST_F(DemoStockReportsTest, SegmentsAndFilterNarrowTheRows)
{
    // Surplus counts raise the quantity, shortages lower it, normal counts keep it.
    const struct
    {
        int segment;
        int sign;
    } counts[] = {{0, 0}, {1, 1}, {2, -1}};
    for (const auto& c : counts) {
        SCOPED_TRACE(c.segment);
        const JsonMap data = call(kCheckStatCode, checkStatParams(days(0, 0, c.segment), QString()));
        const double diff = J::dbl(data.value(u"totalDiffQty"_s));
        EXPECT_EQ((diff > 0) - (diff < 0), c.sign);
        for (const Json& row : rowsOf(data)) {
            const double d = J::dbl(row.mapValue().value(u"NEWQTY"_s)) - J::dbl(row.mapValue().value(u"OLDQTY"_s));
            EXPECT_EQ((d > 0) - (d < 0), c.sign);
        }
    }
    const JsonMap byCode = call(kTransferStatCode, transferStatParams(days(0, 0), u"6900001000372"_s));
    ASSERT_EQ(rowsOf(byCode).size(), 1);
    EXPECT_EQ(J::str(rowsOf(byCode).at(0).mapValue().value(u"GOODSNAME"_s)), u"可口可乐 330ml"_s);
    const JsonMap byName = call(kPurchaseStatCode, purchaseStatParams(days(0, 0), u"整箱"_s));
    EXPECT_GT(rowsOf(byName).size(), 0);
    for (const Json& row : rowsOf(byName))
        EXPECT_TRUE(J::str(row.mapValue().value(u"GOODSNAME"_s)).contains(u"整箱"_s));
    EXPECT_EQ(J::integer(call(kCheckStatCode, checkStatParams(days(0, 0), u"没有这种商品"_s)).value(u"billcount"_s)),
              0);
}

TEST_F(DemoStockReportsTest, DetailsListOneRecordPerDayOfTheGoods)
{
    const struct
    {
        const char* name;
        QString code;
        JsonMap params;
        const char* caption;
    } cases[] = {
        {"purchase", kPurchaseStatDetailCode, purchaseStatDetailParams(days(30, 0), Json(u"9001G001"_s)), "采购入库"},
        {"transfer out", kTransferStatDetailCode, transferStatDetailParams(days(30, 0, 1), Json(u"9001G001"_s)),
         "调拨出库"},
        {"shortage", kCheckStatDetailCode, checkStatDetailParams(days(30, 0, 2), Json(u"9001G001"_s)), "盘点盘亏"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonList rows = rowsOf(call(c.code, c.params));
        ASSERT_GE(rows.size(), 2);
        qint64 rn = 0;
        for (const Json& row : rows) {
            const JsonMap m = row.mapValue();
            EXPECT_EQ(J::integer(m.value(u"RN"_s)), ++rn);
            EXPECT_EQ(J::str(m.value(u"CAPTION"_s)), QString::fromUtf8(c.caption));
            EXPECT_EQ(J::str(m.value(u"CAPTION1"_s)), u"可口可乐 330ml"_s);
            for (const QString& key : {u"DATESTR"_s, u"SM"_s, u"CAPTION2"_s, u"CAPTION3"_s, u"USERNAME"_s})
                EXPECT_FALSE(J::str(m.value(key)).isEmpty()) << key.toStdString();
        }
        EXPECT_GE(J::str(rows.at(0).mapValue().value(u"DATESTR"_s)),
                  J::str(rows.at(rows.size() - 1).mapValue().value(u"DATESTR"_s)));
    }
    EXPECT_TRUE(
        rowsOf(call(kPurchaseStatDetailCode, purchaseStatDetailParams(days(30, 0), Json(u"nope"_s)))).isEmpty());
    const JsonList today =
        rowsOf(call(kPurchaseStatDetailCode, purchaseStatDetailParams(days(0, 0), Json(u"9001G001"_s))));
    ASSERT_FALSE(today.isEmpty());
    for (const Json& row : today)
        EXPECT_TRUE(
            J::str(row.mapValue().value(u"DATESTR"_s)).startsWith(QDate::currentDate().toString(u"yyyy-MM-dd"_s)))
            << "today holds only today's records";
}

// A purchase booked today shows in the purchase statistics to the unit and the cent, with its bill
// among the goods' records; its void takes it out again.
TEST_F(DemoStockReportsTest, APurchaseOfTheBooksShowsInThePurchaseStatistics)
{
    const auto totals = [this] {
        const JsonMap data = call(kPurchaseStatCode, purchaseStatParams(days(0, 0), QString()));
        std::map<QString, double> qty;
        for (const Json& row : rowsOf(data))
            qty[J::str(row.mapValue().value(u"GOODSID"_s))] = J::dbl(row.mapValue().value(u"QTY"_s));
        for (qint64 page = 2; page <= 5; ++page)
            for (const Json& row : rowsOf(call(kPurchaseStatCode, purchaseStatParams(days(0, 0), QString()), page)))
                qty[J::str(row.mapValue().value(u"GOODSID"_s))] = J::dbl(row.mapValue().value(u"QTY"_s));
        return std::tuple(J::dbl(data.value(u"totalQty"_s)), J::dbl(data.value(u"totalMoney"_s)), qty);
    };
    const auto [qtyBefore, moneyBefore, rowsBefore] = totals();

    // Cola 10 at 1.80 and washing liquid 5 at 4.00, completed at once.
    JsonList lines{JsonMap{{u"GoodsID"_s, u"9001G001"_s}, {u"Qty"_s, 10}, {u"Price"_s, 1.8}, {u"ProduceDate"_s, 0}},
                   JsonMap{{u"GoodsID"_s, u"9001G030"_s}, {u"Qty"_s, 5}, {u"Price"_s, 4}, {u"ProduceDate"_s, 0}}};
    const JsonMap saved = call(u"21002030232"_s,
                               JsonMap{{u"IsCheck"_s, u"true"_s},
                                       {u"billid"_s, QString()},
                                       {u"supplierid"_s, u"9001S002"_s},
                                       {u"shopid"_s, u"900101"_s},
                                       {u"remark"_s, QString()},
                                       {u"List"_s, Json(lines).encodeText()},
                                       {u"BillDate"_s, QDateTime::currentMSecsSinceEpoch()},
                                       {u"totalMoney"_s, 38},
                                       {u"goodsMoney"_s, 38},
                                       {u"favorMoney"_s, 0},
                                       {u"otherMoney"_s, 0},
                                       {u"payMoney"_s, 38},
                                       {u"payTypeID"_s, u"1"_s}});
    const QString billId = J::str(saved.value(u"BillId"_s));
    ASSERT_FALSE(billId.isEmpty());

    const auto [qtyAfter, moneyAfter, rowsAfter] = totals();
    EXPECT_DOUBLE_EQ(qtyAfter - qtyBefore, 15);
    EXPECT_NEAR(moneyAfter - moneyBefore, 38, 0.001);
    EXPECT_DOUBLE_EQ(rowsAfter.at(u"9001G001"_s) - rowsBefore.at(u"9001G001"_s), 10);
    EXPECT_DOUBLE_EQ(rowsAfter.at(u"9001G030"_s) - (rowsBefore.count(u"9001G030"_s) ? rowsBefore.at(u"9001G030"_s) : 0),
                     5);
    const JsonList records =
        rowsOf(call(kPurchaseStatDetailCode, purchaseStatDetailParams(days(0, 0), Json(u"9001G001"_s))));
    ASSERT_FALSE(records.isEmpty());
    EXPECT_EQ(J::str(records.at(0).mapValue().value(u"CAPTION"_s)), u"采购入库"_s);
    EXPECT_EQ(J::str(records.at(0).mapValue().value(u"SM"_s)), u"数量 10"_s);

    awaitTask(Api::call(u"21002030233"_s, purBillIdParams(Json(billId))));
    const auto [qtyVoided, moneyVoided, rowsVoided] = totals();
    EXPECT_DOUBLE_EQ(qtyVoided, qtyBefore) << "a voided purchase counts for nothing";
    EXPECT_NEAR(moneyVoided, moneyBefore, 0.001);
}
