// The demo's purchase bills: the seeded bills by state and date, a held bill completed, and what
// completing and voiding do to the stock and the supplier's balance; the pay accounts it offers.

#include "demo_fixture.h"

#include "core/report/report_query.h"
#include "features/stock/stock_requests.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

class DemoPurchaseTest : public DemoTest
{
protected:
    // Answers the page data of one kind of bill, the kind being chosen by the code. The range ends
    // now and reaches back the given days over both shops. The days are widened to 64 bits before
    // multiplying: 45 days are 3,888,000,000 ms, more than a 32-bit int can hold.
    JsonMap list(const QString& code, int status, int days = 45, const QString& filter = QString())
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        JsonMap p{{u"filter"_s, filter},
                  {u"begindate"_s, now - qint64(days) * 86'400'000},
                  {u"enddate"_s, now},
                  {u"shopids"_s, u"'900101','900102'"_s},
                  {u"Status"_s, QString::number(status)},
                  {u"PN"_s, 1}};
        // Unwraps two levels, the answer and its PageData, so callers read TotalNumber and DataArr
        // directly.
        return J::map(J::map(awaitTask(Api::call(code, p))).value(u"PageData"_s));
    }
    // Looks the item up by barcode in shop 900101, the same shop save() writes to, so its bills
    // show up here.
    double stockOf(const QString& code)
    {
        const JsonMap g = J::map(
            awaitTask(Api::callMap(StockRequests::kBarcodeLookupCode, StockRequests::barcodeParams(u"900101"_s, code)))
                .value(u"obj"_s));
        return J::dbl(g.value(u"STOCKQTY"_s));
    }
    // Reads the supplier's balance through the detail of one of its bills, so a bill must exist
    // first. The value is the current balance and not the one from when the bill was made: the
    // same bill gives new values as later ones are completed or voided.
    double supplierBalance(const QString& detailCode, const Json& billId)
    {
        const JsonMap obj =
            J::map(awaitTask(Api::callMap(detailCode, StockRequests::purBillIdParams(billId))).value(u"obj"_s));
        return J::dbl(obj.value(u"SUPPLIERCURRMONEY"_s));
    }
    // Saves a bill with a single row. Without a billId it makes a new bill, with one it saves that
    // bill again; check decides whether the bill is completed or only held. The code tells
    // receiving from returning.
    JsonMap save(const QString& code, bool check, const QString& supplier, const QString& goodsId, double qty,
                 double price, double pay, const QString& billId = QString())
    {
        // Sent both as the goods' money and as the total, which agree because favour and other
        // money are 0.
        const double total = qty * price;
        // The rows travel as JSON text inside the parameters, not as a nested list.
        JsonList rows{JsonMap{{u"GoodsID"_s, goodsId}, {u"Qty"_s, qty}, {u"Price"_s, price}, {u"ProduceDate"_s, 0}}};
        JsonMap p{{u"IsCheck"_s, check ? u"true"_s : u"false"_s},
                  {u"billid"_s, billId},
                  {u"supplierid"_s, supplier},
                  {u"shopid"_s, u"900101"_s},
                  {u"remark"_s, QString()},
                  {u"List"_s, Json(rows).encodeText()},
                  {u"BillDate"_s, QDateTime::currentMSecsSinceEpoch()},
                  {u"totalMoney"_s, total},
                  {u"goodsMoney"_s, total},
                  {u"favorMoney"_s, 0},
                  {u"otherMoney"_s, 0},
                  {u"payMoney"_s, pay},
                  {u"payTypeID"_s, u"1"_s}};
        return J::map(awaitTask(Api::call(code, p)));
    }
};

TEST_F(DemoPurchaseTest, SeedsThirtyBillsPerKindInAllThreeStates)
{
    signInRetail();
    for (const QString& code : {u"21002030230"_s, u"21002030240"_s}) {
        qint64 total = 0;
        // The three states together must give the 30 bills, so each bill has exactly one state and
        // all lie within the default 45 days.
        for (int status = 0; status < 3; ++status) {
            const JsonMap page = list(code, status);
            EXPECT_GT(J::integer(page.value(u"TotalNumber"_s)), 0) << code.toStdString() << " " << status;
            total += J::integer(page.value(u"TotalNumber"_s));
            for (const JsonMap& row : J::mapList(page.value(u"DataArr"_s)))
                EXPECT_EQ(J::boolean(row.value(u"ISCANCEL"_s)), status == 1);
        }
        EXPECT_EQ(total, 30) << code.toStdString();
    }
    // The same state over 3 days must hold fewer bills than over 45, which also shows that the
    // begin date is respected.
    const qint64 recent = J::integer(list(u"21002030230"_s, 0, 3).value(u"TotalNumber"_s));
    EXPECT_LT(recent, J::integer(list(u"21002030230"_s, 0).value(u"TotalNumber"_s))) << "bills spread over the days";
    // The bills name the suppliers of the supplier pages.
    const JsonMap filtered = list(u"21002030230"_s, 0, 45, u"华润"_s);
    EXPECT_GT(J::integer(filtered.value(u"TotalNumber"_s)), 0);
    for (const JsonMap& row : J::mapList(filtered.value(u"DataArr"_s))) {
        EXPECT_EQ(J::str(row.value(u"SUPPLIERNAME"_s)), u"华润饮料"_s);
        EXPECT_EQ(J::str(row.value(u"SUPPLIERID"_s)), u"9001S001"_s);
    }
}

TEST_F(DemoPurchaseTest, ReceivingReturningAndVoidingMoveStockAndBalance)
{
    signInRetail();
    const QString code = u"6900001000372"_s; // 9001G001
    // The later stock figures are compared with this one, so the test does not depend on the
    // seeded quantity.
    const double stock = stockOf(code);
    // A held bill moves nothing; completing it does.
    const QString held =
        J::str(save(u"21002030232"_s, false, u"9001S002"_s, u"9001G001"_s, 10, 2, 0).value(u"BillId"_s));
    EXPECT_EQ(stockOf(code), stock);
    // Read only after the held bill exists, because the balance is reached through a bill.
    const double balance = supplierBalance(u"21002030231"_s, held);
    // Passing the held bill's number completes that bill instead of making a second one. 10 pieces
    // at 2 cost 20, and 5 are paid.
    save(u"21002030232"_s, true, u"9001S002"_s, u"9001G001"_s, 10, 2, 5, held);
    EXPECT_EQ(stockOf(code), stock + 10);
    // The balance is what the shop owes the supplier, as the reconciliation lists it ("欠款中" above 0).
    EXPECT_DOUBLE_EQ(supplierBalance(u"21002030231"_s, held), balance + 20 - 5);

    // Returning 4 pieces at 2 takes 8 off the debt, and the 3 paid back by the supplier puts 3 on
    // again. The balance is then 15 - 8 + 3 = 10 above the start, and the stock 10 - 4 = 6 above.
    const QString ret = J::str(save(u"21002030242"_s, true, u"9001S002"_s, u"9001G001"_s, 4, 2, 3).value(u"BillId"_s));
    EXPECT_EQ(stockOf(code), stock + 6);
    EXPECT_DOUBLE_EQ(supplierBalance(u"21002030241"_s, ret), balance + 15 - 8 + 3);

    // Voiding takes back the stock and the money of each bill. The stock goes 6 - 10 + 4 = 0 and
    // the balance 10 - 15 + 5 = 0, so both end where they began.
    awaitTask(Api::call(u"21002030233"_s, StockRequests::purBillIdParams(Json(held))));
    awaitTask(Api::call(u"21002030243"_s, StockRequests::purBillIdParams(Json(ret))));
    EXPECT_EQ(stockOf(code), stock);
    EXPECT_DOUBLE_EQ(supplierBalance(u"21002030231"_s, held), balance);
    // If a second void were accepted, the 10 pieces and the debt would be taken off once more.
    EXPECT_FALSE(apiError(Api::call(u"21002030233"_s, StockRequests::purBillIdParams(Json(held)))).isEmpty())
        << "a voided bill is not voided twice";
}

TEST_F(DemoPurchaseTest, PayAccountsIncludeTheSystemTypes)
{
    signInRetail();
    // Page by page: the system types come on a page of their own.
    QStringList names;
    // Reads a fixed five pages and collects the names. Pages past the end must answer without an
    // error, and a type listed after page five would be missed.
    for (qint64 page = 1; page <= 5; ++page) {
        const JsonMap data =
            J::map(awaitTask(Api::call(u"21002060306_v2"_s, JsonMap{{u"Name"_s, QString()}, {u"PN"_s, page}})));
        for (const JsonMap& row : J::mapList(J::map(data.value(u"PageData"_s)).value(u"DataArr"_s)))
            names << J::str(row.value(u"NAME"_s));
    }
    for (const QString& name : {u"余额支付"_s, u"欠款"_s, u"扫码支付"_s, u"现金"_s})
        EXPECT_TRUE(names.contains(name)) << name.toStdString();
}

} // namespace
