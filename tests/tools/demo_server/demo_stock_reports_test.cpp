// The demo's statistics of purchases, transfers and counts, asked through the client's own
// parameters as the retail manager: paging, day ranges, segments, the filter and the details.

#include "core/model/j.h"
#include "core/net/api.h"
#include "demo_fixture.h"
#include "features/stock/stock_requests.h"
#include "shared/models/goods_models.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <map>
#include <string_view>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;
using namespace StockRequests;

namespace {

// Checks the demo server's purchase, transfer and count statistics through the same parameter
// builders the client uses. A test builds a day range with days, turns it into request parameters,
// sends them with call and reads the rows with rowsOf. The early tests compare figures the server
// gives for its seeded history with one another: pages with counts, totals with rows, segments
// with signs. The last two book real bills, so they read the statistics before and after and
// compare only the differences. The order of reading, booking and reading again therefore matters
// there.
class DemoStockReportsTest : public DemoTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first; the sign-in follows it, so each test body starts signed in
        // as the retail user.
        DemoTest::SetUp();
        signInRetail();
    }

    // The range of the days from `fromDaysAgo` to `toDaysAgo`, at the current time of day.
    static StatRange days(int fromDaysAgo, int toDaysAgo, int segment = 0)
    {
        // One reading of the clock serves both ends. days(0, 0) therefore gives two equal
        // timestamps, and the tests still expect all of today's rows from it: the range works by
        // calendar days, not by elapsed milliseconds.
        const QDateTime now = QDateTime::currentDateTime();
        // The shop id carries its own single quotes inside the string. Code that replaces the shop
        // must keep that form, as inShop does further down.
        return {now.addDays(-fromDaysAgo).toMSecsSinceEpoch(), now.addDays(-toDaysAgo).toMSecsSinceEpoch(),
                u"'900101'"_s, segment};
    }

    JsonMap call(const QString& code, JsonMap params, qint64 page = 1)
    {
        // The page number is set here on each call, so a test can hand over the same parameters
        // for page after page. Without a page argument the first page is asked for.
        params.insert(u"PN"_s, page);
        return J::map(awaitTask(Api::call(code, params)));
    }

    static JsonList rowsOf(const JsonMap& data)
    {
        // The rows lie two levels down, while totals and billcount stand at the top level of the
        // same answer. That is why tests keep the whole map and take the rows from it separately.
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
        // The set and the row counter start afresh for each case but live through all its pages,
        // so they can catch a row repeated or skipped between two pages.
        QSet<QString> seen;
        qint64 rn = 0;
        // 60 goods at 20 a page fill three pages. The fourth request goes past the end on purpose
        // and must give no rows.
        for (qint64 page = 1; page <= 4; ++page) {
            const JsonMap data = call(c.code, c.params, page);
            // Both counts describe the whole result and not the page, so they must stay 60 even on
            // the empty fourth page.
            EXPECT_EQ(J::integer(data.value(u"billcount"_s)), 60);
            EXPECT_EQ(J::integer(data.value(u"PageData"_s).mapValue().value(u"TotalNumber"_s)), 60);
            const JsonList rows = rowsOf(data);
            EXPECT_EQ(rows.size(), page <= 3 ? 20 : 0) << "page " << page;
            for (const Json& row : rows) {
                // Row numbers run on across pages: the first row of page 2 must be 21, not 1.
                EXPECT_EQ(J::integer(row.mapValue().value(u"RN"_s)), ++rn);
                seen.insert(J::str(row.mapValue().value(u"GOODSID"_s)));
            }
        }
        // Sixty numbered rows could still name a goods item twice; sixty distinct ids rule that
        // out.
        EXPECT_EQ(seen.size(), 60);
    }
    EXPECT_EQ(server.rejectedSignatures(), 0);
}

TEST_F(DemoStockReportsTest, TotalsAreTheSumsOfTheRowsOfTheRange)
{
    // The ranges are today alone, yesterday alone, the last eight calendar days and the last 31,
    // since both ends are included.
    for (const StatRange& range : {days(0, 0), days(1, 1), days(7, 0), days(30, 0)}) {
        JsonMap data = call(kPurchaseStatCode, purchaseStatParams(range, std::nullopt));
        const qint64 count = J::integer(data.value(u"billcount"_s));
        double qty = 0, money = 0;
        // The condition asks for just the pages that hold rows. A count of 45 reads pages 1 to 3,
        // as 0, 20 and 40 are below 45 and 60 is not; a count of 0 reads none and the totals must
        // then be 0.
        for (qint64 page = 1; (page - 1) * 20 < count; ++page)
            for (const Json& row : rowsOf(call(kPurchaseStatCode, purchaseStatParams(range, std::nullopt), page))) {
                qty += J::dbl(row.mapValue().value(u"QTY"_s));
                money += J::dbl(row.mapValue().value(u"MONEY"_s));
            }
        EXPECT_DOUBLE_EQ(J::dbl(data.value(u"totalQty"_s)), qty);
        // Allows half a cent for each row, the most that rounding a row's money to the cent can
        // shift it. For 60 rows that is 0.30.
        EXPECT_NEAR(J::dbl(data.value(u"totalMoney"_s)), money, 0.005 * count);
    }
    // Today lists 60 goods, so a smaller count for yesterday shows that the range really selects
    // by day and that goods without movement are left out.
    const qint64 yesterday =
        J::integer(call(kPurchaseStatCode, purchaseStatParams(days(1, 1), std::nullopt)).value(u"billcount"_s));
    EXPECT_GT(yesterday, 0);
    EXPECT_LT(yesterday, 60) << "yesterday holds only the goods that moved then";
    // The 31 days contain today, so their quantity must exceed today's. If the start of the range
    // were ignored, the two would be equal.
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
        // The sign expected both of the total difference and of each listed row.
        int sign;
    } counts[] = {{0, 0}, {1, 1}, {2, -1}};
    for (const auto& c : counts) {
        SCOPED_TRACE(c.segment);
        const JsonMap data = call(kCheckStatCode, checkStatParams(days(0, 0, c.segment), QString()));
        const double diff = J::dbl(data.value(u"totalDiffQty"_s));
        // Subtracting the two comparisons gives 1, 0 or -1: a difference of -3 gives 0 - 1 = -1.
        // For segment 0 the difference must be exactly zero.
        EXPECT_EQ((diff > 0) - (diff < 0), c.sign);
        for (const Json& row : rowsOf(data)) {
            // The difference is worked out from the counted and the book quantity of the row, so
            // the rows are checked independently of the total above.
            const double d = J::dbl(row.mapValue().value(u"NEWQTY"_s)) - J::dbl(row.mapValue().value(u"OLDQTY"_s));
            EXPECT_EQ((d > 0) - (d < 0), c.sign);
        }
    }
    // The filter here is a full code and must match a single goods item. The assertion on the size
    // stops the test before at(0) would read from an empty list.
    const JsonMap byCode = call(kTransferStatCode, transferStatParams(days(0, 0), u"6900001000372"_s));
    ASSERT_EQ(rowsOf(byCode).size(), 1);
    EXPECT_EQ(J::str(rowsOf(byCode).at(0).mapValue().value(u"GOODSNAME"_s)), u"可口可乐 330ml"_s);
    // The same filter parameter also takes a part of a name. At least one row is required, because
    // the loop below would pass without checking anything on an empty list.
    const JsonMap byName = call(kPurchaseStatCode, purchaseStatParams(days(0, 0), u"整箱"_s));
    EXPECT_GT(rowsOf(byName).size(), 0);
    for (const Json& row : rowsOf(byName))
        EXPECT_TRUE(J::str(row.mapValue().value(u"GOODSNAME"_s)).contains(u"整箱"_s));
    // A filter that matches nothing is answered with a count of zero.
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
        // Held as plain UTF-8 bytes, hence the fromUtf8 where it is compared.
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
        // Two rows are the least with which the comparison of the first and the last date below
        // looks at different records.
        ASSERT_GE(rows.size(), 2);
        qint64 rn = 0;
        for (const Json& row : rows) {
            const JsonMap m = row.mapValue();
            EXPECT_EQ(J::integer(m.value(u"RN"_s)), ++rn);
            EXPECT_EQ(J::str(m.value(u"CAPTION"_s)), QString::fromUtf8(c.caption));
            EXPECT_EQ(J::str(m.value(u"CAPTION1"_s)), u"可口可乐 330ml"_s);
            // These texts depend on the seeded day, so only their presence is checked.
            for (const QString& key : {u"DATESTR"_s, u"SM"_s, u"CAPTION2"_s, u"CAPTION3"_s, u"USERNAME"_s})
                EXPECT_FALSE(J::str(m.value(key)).isEmpty()) << key.toStdString();
        }
        // The date text starts with year, month and day, so comparing strings compares dates:
        // "2025-03-10" sorts after "2025-03-09". The newest record comes first; equal dates are
        // allowed.
        EXPECT_GE(J::str(rows.at(0).mapValue().value(u"DATESTR"_s)),
                  J::str(rows.at(rows.size() - 1).mapValue().value(u"DATESTR"_s)));
    }
    // An unknown goods id gives an empty list.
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
    // Returns today's total quantity, total money and the quantity of each goods id. It asks the
    // server anew each time, so one lambda serves the readings before the purchase, after it and
    // after its void.
    const auto totals = [this] {
        const JsonMap data = call(kPurchaseStatCode, purchaseStatParams(days(0, 0), QString()));
        std::map<QString, double> qty;
        for (const Json& row : rowsOf(data))
            qty[J::str(row.mapValue().value(u"GOODSID"_s))] = J::dbl(row.mapValue().value(u"QTY"_s));
        // The first page was already read from data, which also carries the totals, so the loop
        // starts at 2. Five pages of 20 rows hold up to 100 goods; a page past the end adds
        // nothing.
        for (qint64 page = 2; page <= 5; ++page)
            for (const Json& row : rowsOf(call(kPurchaseStatCode, purchaseStatParams(days(0, 0), QString()), page)))
                qty[J::str(row.mapValue().value(u"GOODSID"_s))] = J::dbl(row.mapValue().value(u"QTY"_s));
        return std::tuple(J::dbl(data.value(u"totalQty"_s)), J::dbl(data.value(u"totalMoney"_s)), qty);
    };
    const auto [qtyBefore, moneyBefore, rowsBefore] = totals();

    // Cola 10 at 1.80 and washing liquid 5 at 4.00, completed at once.
    JsonList lines{JsonMap{{u"GoodsID"_s, u"9001G001"_s}, {u"Qty"_s, 10}, {u"Price"_s, 1.8}, {u"ProduceDate"_s, 0}},
                   JsonMap{{u"GoodsID"_s, u"9001G030"_s}, {u"Qty"_s, 5}, {u"Price"_s, 4}, {u"ProduceDate"_s, 0}}};
    // The money agrees with the lines: 10 × 1.80 + 5 × 4.00 = 18 + 20 = 38, with nothing taken off
    // or added, so 38 is also what is paid. The lines travel as encoded JSON text, not as a nested
    // list.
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
    // The id is needed to void the bill at the end, so an empty one stops the test.
    const QString billId = J::str(saved.value(u"BillId"_s));
    ASSERT_FALSE(billId.isEmpty());

    const auto [qtyAfter, moneyAfter, rowsAfter] = totals();
    EXPECT_DOUBLE_EQ(qtyAfter - qtyBefore, 15);
    EXPECT_NEAR(moneyAfter - moneyBefore, 38, 0.001);
    // Here at() requires that the cola already had a purchase row today. The washing liquid may
    // have had none, so its base falls back to 0.
    EXPECT_DOUBLE_EQ(rowsAfter.at(u"9001G001"_s) - rowsBefore.at(u"9001G001"_s), 10);
    EXPECT_DOUBLE_EQ(rowsAfter.at(u"9001G030"_s) - (rowsBefore.count(u"9001G030"_s) ? rowsBefore.at(u"9001G030"_s) : 0),
                     5);
    const JsonList records =
        rowsOf(call(kPurchaseStatDetailCode, purchaseStatDetailParams(days(0, 0), Json(u"9001G001"_s))));
    ASSERT_FALSE(records.isEmpty());
    // The newest record comes first, so the bill just saved is at index 0; its text must show the
    // 10 units of the cola line alone.
    EXPECT_EQ(J::str(records.at(0).mapValue().value(u"CAPTION"_s)), u"采购入库"_s);
    EXPECT_EQ(J::str(records.at(0).mapValue().value(u"SM"_s)), u"数量 10"_s);

    // Voiding comes after all checks of the booked state. The third reading must then equal the
    // first one, not the second.
    awaitTask(Api::call(u"21002030233"_s, purBillIdParams(Json(billId))));
    const auto [qtyVoided, moneyVoided, rowsVoided] = totals();
    EXPECT_DOUBLE_EQ(qtyVoided, qtyBefore) << "a voided purchase counts for nothing";
    EXPECT_NEAR(moneyVoided, moneyBefore, 0.001);
}

TEST_F(DemoStockReportsTest, ATransferAndACountOfTheBooksShowInTheirStatistics)
{
    const QString cola = u"9001G001"_s, redBull = u"9001G009"_s; // both at cost 1.80
    // Finds the book quantity of a goods item in shop 900101 among the rows of all shops.
    // ADD_FAILURE is used because a fatal assertion cannot leave a lambda that returns a value;
    // the 0 only lets the test run on to its end.
    const auto stockHere = [](const QString& goodsId) {
        const JsonMap params = goodsStockShopsParams(GoodsModel(JsonMap{{u"ID"_s, goodsId}}), QString(), 1);
        for (const JsonMap& row :
             J::mapList(J::map(awaitTask(Api::call(kGoodsStockShopsCode, params))).value(u"DataArr"_s)))
            if (J::str(row.value(u"SHOPID"_s)) == u"900101"_s)
                return J::dbl(row.value(u"STOCKQTY"_s));
        ADD_FAILURE() << "the shop's row is missing";
        return 0.0;
    };
    // Works on its own copy of the range, so days and segment are kept and only the shop changes.
    // The arrival of a transfer is seen from the receiving shop.
    const auto inShop = [](StatRange range, const QString& shop) {
        range.shops = u"'%1'"_s.arg(shop);
        return range;
    };
    // What each statistics tells of today: its total and the cola's row.
    struct Cut
    {
        const char* name;
        QString code;
        JsonMap params;
        // The keys of the figures that the bills move. The count statistics have no QTY to follow
        // here, so their row is watched through NEWQTY.
        QString totalKey, rowKey;
    };
    // The order counts: before and moved are matched to these entries by index.
    const Cut cuts[] = {
        {"transfer out", kTransferStatCode, transferStatParams(days(0, 0, 1), QString()), u"totalQty"_s, u"QTY"_s},
        {"transfer in", kTransferStatCode, transferStatParams(inShop(days(0, 0, 0), u"900102"_s), QString()),
         u"totalQty"_s, u"QTY"_s},
        {"count shortage", kCheckStatCode, checkStatParams(days(0, 0, 2), QString()), u"totalDiffQty"_s, u"NEWQTY"_s},
        {"count surplus", kCheckStatCode, checkStatParams(days(0, 0, 1), QString()), u"totalDiffQty"_s, u"NEWQTY"_s},
    };
    // Takes the totals from the first page and searches up to five pages for the goods' row,
    // reusing the first answer for page 1. If the goods are not listed, the totals still come back
    // and the row is an empty map.
    const auto read = [this](const Cut& c, const QString& goodsId) {
        const JsonMap data = call(c.code, c.params);
        JsonMap found;
        for (qint64 page = 1; page <= 5 && found.isEmpty(); ++page)
            for (const Json& row : rowsOf(page == 1 ? data : call(c.code, c.params, page)))
                if (J::str(row.mapValue().value(u"GOODSID"_s)) == goodsId)
                    found = row.mapValue();
        return std::tuple(J::dbl(data.value(c.totalKey)), J::dbl(data.value(u"totalMoney"_s)), found);
    };
    std::vector<std::tuple<double, double, JsonMap>> before;
    // The surplus is made with the red bull and the other three cuts with the cola. The names are
    // C strings, so one side is made a string_view to compare the text and not the pointers.
    for (const Cut& c : cuts)
        before.push_back(read(c, c.name == std::string_view("count surplus") ? redBull : cola));

    // Five colas to the second shop; a count finds a cola short and two red bulls over.
    TransferSaveInput transfer;
    transfer.complete = true;
    transfer.outShopId = u"900101"_s;
    transfer.inShopId = u"900102"_s;
    transfer.billDate = QDateTime::currentDateTime();
    // Five at a cost of 1.80 make the 9.00 by which both transfer cuts must move.
    transfer.lines = {GoodsModel(JsonMap{{u"ID"_s, cola}, {u"SALEQTY"_s, 5}, {u"COSTPRICE"_s, 1.8}})};
    ASSERT_FALSE(J::str(call(kTransferBillSaveCode, transferSaveParams(transfer)).value(u"BillId"_s)).isEmpty());
    // Read after the transfer is saved, because it has just moved five colas out of this shop and
    // the count must start from the book as it stands now.
    const double colaBook = stockHere(cola), redBullBook = stockHere(redBull);
    CheckSaveInput count;
    count.complete = true;
    count.shopId = u"900101"_s;
    count.billDate = QDateTime::currentDateTime();
    for (const auto& [id, book, counted] :
         {std::tuple{cola, colaBook, colaBook - 1}, std::tuple{redBull, redBullBook, redBullBook + 2}})
        count.lines.append(GoodsModel(JsonMap{{u"ID"_s, id},
                                              {u"OLDQTY"_s, book},
                                              {u"NEWQTY"_s, counted},
                                              {u"OLDCOSTPRICE"_s, 1.8},
                                              {u"NEWCOSTPRICE"_s, 1.8}}));
    ASSERT_FALSE(J::str(call(kCheckBillSaveCode, checkSaveParams(count)).value(u"BillId"_s)).isEmpty());

    const struct
    {
        // The expected change of the total, of totalMoney and of the watched row. The transfers
        // move by 5 and 5 × 1.80 = 9; for the counts totalMoney must not move, hence the zeros.
        double total, money, row;
    } moved[] = {{5, 9, 5}, {5, 9, 5}, {-1, 0, -1}, {2, 0, 2}};
    for (size_t i = 0; i < std::size(cuts); ++i) {
        SCOPED_TRACE(cuts[i].name);
        const auto& [total, money, row] =
            read(cuts[i], cuts[i].name == std::string_view("count surplus") ? redBull : cola);
        const auto& [totalBefore, moneyBefore, rowBefore] = before[i];
        EXPECT_DOUBLE_EQ(total - totalBefore, moved[i].total);
        EXPECT_NEAR(money - moneyBefore, moved[i].money, 0.001);
        ASSERT_FALSE(row.isEmpty());
        // A goods item the seeded history did not count starts its row at the book.
        const double rowBase = rowBefore.isEmpty()
            ? (cuts[i].rowKey == u"NEWQTY"_s ? J::dbl(row.value(u"OLDQTY"_s)) : 0)
            : J::dbl(rowBefore.value(cuts[i].rowKey));
        // Example with a cola book of 40 and no earlier row: the base is the new row's OLDQTY, 40,
        // and 39 - 40 = -1. A transfer row without a predecessor starts from 0, so 5 - 0 = 5.
        EXPECT_DOUBLE_EQ(J::dbl(row.value(cuts[i].rowKey)) - rowBase, moved[i].row);
    }

    // The details open with the day's bills, named after the goods.
    const JsonList shortage = rowsOf(call(kCheckStatDetailCode, checkStatDetailParams(days(0, 0, 2), Json(cola))));
    ASSERT_FALSE(shortage.isEmpty());
    const JsonMap first = shortage.at(0).mapValue();
    EXPECT_EQ(J::str(first.value(u"CAPTION"_s)), u"盘点盘亏"_s);
    // The text is built from the same doubles that were sent. arg writes a whole number without
    // decimals, so 39.0 appears as 39.
    EXPECT_EQ(J::str(first.value(u"SM"_s)), u"原有 %1 → 盘点 %2"_s.arg(colaBook).arg(colaBook - 1));
    EXPECT_EQ(J::str(first.value(u"CAPTION1"_s)), u"可口可乐 330ml"_s);
    const JsonList arrived =
        rowsOf(call(kTransferStatDetailCode, transferStatDetailParams(inShop(days(0, 0, 0), u"900102"_s), Json(cola))));
    // The same transfer seen from the receiving shop: segment 0 and shop 900102 give the arrival,
    // with its own caption and the full 5 units.
    ASSERT_FALSE(arrived.isEmpty());
    EXPECT_EQ(J::str(arrived.at(0).mapValue().value(u"CAPTION"_s)), u"调拨入库"_s);
    EXPECT_EQ(J::str(arrived.at(0).mapValue().value(u"SM"_s)), u"数量 5"_s);
    EXPECT_EQ(J::str(arrived.at(0).mapValue().value(u"CAPTION1"_s)), u"可口可乐 330ml"_s);
}
