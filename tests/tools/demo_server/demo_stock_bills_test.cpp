// The demo's stock count and transfer bills: the seeded bills by state, the goods a count has not
// counted, and what completing and voiding each kind does to the shops' stock.

#include "demo_fixture.h"

#include "features/stock/stock_bill_calc.h"
#include "features/stock/stock_requests.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

// Ids of the demo's seeded data: two shops of the retail company and one goods item that both of
// them list. The stock checks below stand on these three.
const QString kShopA = u"900101"_s;
const QString kShopB = u"900102"_s;
const QString kGoods = u"9001G001"_s;

// Fixture with short calls for both kinds of bill: list them by state, save, void, and read a
// shop's stock. The stock tests read the quantity first, then save or void and read again, so they
// compare changes and do not depend on the seeded amounts.
class DemoStockBillsTest : public DemoTest
{
protected:
    // Returns the first page of one kind of bill in one state. As the seed test shows, status 0 is
    // completed, 1 is completed and then voided, and 2 is held.
    JsonMap list(const QString& code, int status)
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        JsonMap p{{u"filter"_s, QString()},
                  {u"begindate"_s, now - qint64(45) * 86'400'000},
                  {u"enddate"_s, now},
                  {u"shopids"_s, u"'900101','900102'"_s},
                  {u"Status"_s, QString::number(status)},
                  {u"PN"_s, 1}};
        return J::map(J::map(awaitTask(Api::call(code, p))).value(u"PageData"_s));
    }
    // The shop's stock of the goods item, as the uncounted list of an empty bill shows it.
    double stockIn(const QString& shop, const QString& goodsId)
    {
        // The item may be on any page, so pages are read until it turns up or an empty page ends
        // the list. The bound of 19 pages keeps the loop finite.
        for (int page = 1; page < 20; ++page) {
            // The last argument, the goods already on the bill, is empty, so nothing is left out
            // of the list.
            const JsonMap data =
                J::map(awaitTask(Api::call(StockRequests::kUncountedGoodsCode,
                                           StockRequests::uncountedGoodsParams(page, std::nullopt, shop, QString()))));
            const QList<JsonMap> rows = J::mapList(data.value(u"DataArr"_s));
            for (const JsonMap& row : rows)
                if (J::str(row.value(u"ID"_s)) == goodsId)
                    return J::dbl(row.value(u"STOCKQTY"_s));
            if (rows.isEmpty())
                break;
        }
        ADD_FAILURE() << "goods not listed";
        // The failure is already recorded at this point; the value only lets the caller carry on.
        return -1;
    }
    // Saves a count of the one goods item in shop A and returns the bill's id. An empty billId
    // creates a bill, while the id of a held one saves that bill again, which is how a held count
    // gets completed.
    QString saveCheck(bool complete, double counted, const QString& billId = QString())
    {
        // Old and new cost are equal, so a difference in the bill comes from the quantity alone.
        JsonList rows{
            JsonMap{{u"GoodsID"_s, kGoods}, {u"NewQty"_s, counted}, {u"OldCostPrice"_s, 2}, {u"NewCostPrice"_s, 2}}};
        // The lines go as JSON text inside the parameters, not as a nested list, and IsCheck goes
        // as the text true or false.
        JsonMap p{{u"IsCheck"_s, complete ? u"true"_s : u"false"_s},
                  {u"billid"_s, billId},
                  {u"shopid"_s, kShopA},
                  {u"remark"_s, QString()},
                  {u"List"_s, Json(rows).encodeText()},
                  {u"BillDate"_s, QDateTime::currentMSecsSinceEpoch()}};
        return J::str(J::map(awaitTask(Api::call(StockRequests::kCheckBillSaveCode, p))).value(u"BillId"_s));
    }
    // Saves a new transfer of the one goods item and returns its id. The giving shop comes first
    // in the arguments, then the receiving one; both may be empty as long as the bill is only
    // held.
    QString saveTransfer(bool complete, const QString& out, const QString& in, double qty)
    {
        JsonList rows{JsonMap{{u"GoodsID"_s, kGoods}, {u"Qty"_s, qty}, {u"Price"_s, 2}, {u"ProduceDate"_s, 0}}};
        JsonMap p{{u"IsCheck"_s, complete ? u"true"_s : u"false"_s},
                  {u"billid"_s, QString()},
                  {u"InShopID"_s, in},
                  {u"OutShopID"_s, out},
                  {u"remark"_s, QString()},
                  {u"List"_s, Json(rows).encodeText()},
                  {u"BillDate"_s, QDateTime::currentMSecsSinceEpoch()}};
        return J::str(J::map(awaitTask(Api::call(StockRequests::kTransferBillSaveCode, p))).value(u"BillId"_s));
    }
    // Both kinds are voided with the same parameter; only the request code tells them apart.
    void voidBill(const QString& code, const QString& billId)
    {
        awaitTask(Api::call(code, JsonMap{{u"BillID"_s, billId}}));
    }
};

TEST_F(DemoStockBillsTest, SeedsTwentyBillsPerKindInAllThreeStates)
{
    signInRetail();
    for (const QString& code : {StockRequests::kCheckBillListCode, StockRequests::kTransferBillListCode}) {
        qint64 total = 0;
        for (int status = 0; status < 3; ++status) {
            const JsonMap page = list(code, status);
            const qint64 n = J::integer(page.value(u"TotalNumber"_s));
            EXPECT_GT(n, 0) << code.toStdString() << " " << status;
            // Each state must hold at least one bill and the three together exactly 20, so no bill
            // is missing or listed under two states.
            total += n;
            for (const JsonMap& row : J::mapList(page.value(u"DataArr"_s))) {
                EXPECT_EQ(J::boolean(row.value(u"ISCANCEL"_s)), status == 1);
                EXPECT_EQ(J::boolean(row.value(u"ISCHECK"_s)), status != 2);
                EXPECT_FALSE(row.contains(u"GOODSLIST"_s)) << "the list leaves the lines to the load";
            }
        }
        EXPECT_EQ(total, 20) << code.toStdString();
    }
    // Takes a completed transfer, whose two shops are set and must differ. value(0) gives an empty
    // map rather than failing on an empty list.
    const JsonMap first = J::mapList(list(StockRequests::kTransferBillListCode, 0).value(u"DataArr"_s)).value(0);
    const JsonMap bill = J::map(J::map(awaitTask(Api::call(StockRequests::kTransferBillLoadCode,
                                                           JsonMap{{u"BillID"_s, first.value(u"BILLID"_s)}})))
                                    .value(u"obj"_s));
    EXPECT_FALSE(J::mapList(bill.value(u"GOODSLIST"_s)).isEmpty());
    EXPECT_NE(J::str(bill.value(u"OUTSHOPID"_s)), J::str(bill.value(u"INSHOPID"_s)));
}

TEST_F(DemoStockBillsTest, UncountedGoodsLeaveOutTheBillsGoodsAndFollowTheFilter)
{
    signInRetail();
    // Returns the ids on the first page together with the total over all pages, so a test can
    // check which goods are listed and how many there are.
    auto ids = [&](const QString& goodsList, const std::optional<QString>& filter) {
        QStringList out;
        const JsonMap data = J::map(awaitTask(Api::call(
            StockRequests::kUncountedGoodsCode, StockRequests::uncountedGoodsParams(1, filter, kShopA, goodsList))));
        for (const JsonMap& row : J::mapList(data.value(u"DataArr"_s)))
            out << J::str(row.value(u"ID"_s));
        return std::pair{out, J::integer(data.value(u"TotalNumber"_s))};
    };
    const auto [all, total] = ids(QString(), std::nullopt);
    ASSERT_TRUE(all.contains(kGoods));
    // Ids already on the bill are passed in single quotes. Leaving out one item must lower the
    // total by exactly one.
    const auto [without, fewer] = ids(u"'9001G001'"_s, std::nullopt);
    EXPECT_FALSE(without.contains(kGoods));
    EXPECT_EQ(fewer, total - 1);
    // The filter also matches a barcode, as a scanner would send it, and this one belongs to a
    // single item.
    const auto [scanned, one] = ids(QString(), u"6900001000372"_s);
    EXPECT_EQ(scanned, QStringList{kGoods});
    EXPECT_EQ(one, 1);
}

TEST_F(DemoStockBillsTest, CompletingACountSetsTheShopsStockAndAVoidPutsItBack)
{
    signInRetail();
    const double before = stockIn(kShopA, kGoods);
    const double other = stockIn(kShopB, kGoods);
    const QString held = saveCheck(false, before + 7);
    EXPECT_EQ(stockIn(kShopA, kGoods), before) << "a held count moves nothing";
    // Passing the held bill's id completes that same bill, and for this reason the void below can
    // still use the id held.
    saveCheck(true, before + 7, held);
    EXPECT_EQ(stockIn(kShopA, kGoods), before + 7);
    EXPECT_EQ(stockIn(kShopB, kGoods), other) << "only the counted shop";
    // The void takes the difference off again: a stock of 10 counted as 17 returns to 10.
    voidBill(StockRequests::kCheckBillVoidCode, held);
    EXPECT_EQ(stockIn(kShopA, kGoods), before);
    // Status 1 lists the voided bills, and the one just voided is expected in the first row.
    const JsonMap voided = J::mapList(list(StockRequests::kCheckBillListCode, 1).value(u"DataArr"_s)).value(0);
    EXPECT_EQ(J::str(voided.value(u"BILLID"_s)), held);
    // A void restores the stock but leaves the bill's own figures: (before + 7) - before is still
    // 7.
    EXPECT_EQ(J::dbl(voided.value(u"DIFFQTY"_s)), 7);
}

TEST_F(DemoStockBillsTest, ATransferMovesStockBetweenTheShopsAndAVoidUndoesIt)
{
    signInRetail();
    const double a = stockIn(kShopA, kGoods);
    const double b = stockIn(kShopB, kGoods);
    saveTransfer(false, QString(), QString(), 3);
    EXPECT_EQ(stockIn(kShopA, kGoods), a) << "a held transfer, even without shops, moves nothing";
    // With 10 in shop A and 4 in shop B, moving 3 leaves 7 and 7, and the void brings back 10 and
    // 4. The sum over both shops stays the same throughout.
    const QString done = saveTransfer(true, kShopA, kShopB, 3);
    EXPECT_EQ(stockIn(kShopA, kGoods), a - 3);
    EXPECT_EQ(stockIn(kShopB, kGoods), b + 3);
    voidBill(StockRequests::kTransferBillVoidCode, done);
    EXPECT_EQ(stockIn(kShopA, kGoods), a);
    EXPECT_EQ(stockIn(kShopB, kGoods), b);
    // Sent directly rather than through saveTransfer, because here the error text is the expected
    // result.
    EXPECT_FALSE(apiError(Api::call(StockRequests::kTransferBillSaveCode,
                                    JsonMap{{u"IsCheck"_s, u"true"_s},
                                            {u"billid"_s, QString()},
                                            {u"InShopID"_s, kShopA},
                                            {u"OutShopID"_s, kShopA},
                                            {u"remark"_s, QString()},
                                            {u"List"_s, u"[]"_s}}))
                     .isEmpty())
        << "the same shop on both sides is refused";
}

// The goods a count picks carry their cost (the demo keeps goods at their purchase price), so the
// count line the editor builds of them has a stock cost, and the bill counts its difference in money.
TEST_F(DemoStockBillsTest, ACountLineCarriesTheGoodsCost)
{
    signInRetail();
    const JsonMap uncounted = StockRequests::uncountedGoodsParams(1, std::nullopt, kShopA, QString());
    // Stays empty if the first page does not list the item, and the ASSERT then stops the test
    // before it is dereferenced.
    std::optional<GoodsModel> cola;
    for (const GoodsModel& g : awaitTask(StockRequests::uncountedGoods(uncounted)).items)
        if (g.ID() == kGoods)
            cola = g;
    ASSERT_TRUE(cola.has_value());
    EXPECT_DOUBLE_EQ(J::dbl(cola->raw(u"COSTPRICE"_s)), 1.8);
    StockBillGoods::Lines lines;
    // The line is built by the editor's own code, so its old quantity and old cost come from the
    // picked goods and not from the test.
    StockBillGoods::addCheck(lines, *cola);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_DOUBLE_EQ(J::dbl(lines.at(0).raw(u"OLDCOSTPRICE"_s)), 1.8);
    // Set relative to the line's own old quantity, so the difference is -2 whatever the seeded
    // stock is.
    lines[0].set(u"NEWQTY"_s, J::dbl(lines.at(0).raw(u"OLDQTY"_s)) - 2);
    StockRequests::CheckSaveInput count;
    count.complete = true;
    count.shopId = kShopA;
    count.billDate = QDateTime::currentDateTime();
    count.lines = lines;
    // Uses the client's own parameter builder, unlike saveCheck, so the cost on the line has to
    // survive the way to the server.
    const JsonMap params = StockRequests::checkSaveParams(count);
    const QString bill =
        J::str(J::map(awaitTask(Api::call(StockRequests::kCheckBillSaveCode, params))).value(u"BillId"_s));
    const JsonMap saved = J::map(
        J::map(awaitTask(Api::call(StockRequests::kCheckBillLoadCode, JsonMap{{u"BillID"_s, bill}}))).value(u"obj"_s));
    // A difference of -2 at a cost of 1.8 gives -3.6. Had the line lost its cost, the amount would
    // be 0.
    EXPECT_DOUBLE_EQ(J::dbl(saved.value(u"DIFFMONEY"_s)), -3.6);
}

} // namespace
