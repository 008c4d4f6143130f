// The requests of the purchase bills, key by key in the server's order: the save, the list of
// each tab and the barcode lookup.

#include "features/stock/stock_requests.h"

#include "core/report/report_query.h"
#include "features/stock/purchase/pur_bill_config.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Both save tests compare this list with keys(), so a key that is missing, added or moved fails
// them.
const QStringList kSaveKeys = {u"IsCheck"_s,    u"billid"_s,   u"supplierid"_s, u"shopid"_s,     u"remark"_s,
                               u"List"_s,       u"BillDate"_s, u"totalMoney"_s, u"goodsMoney"_s, u"favorMoney"_s,
                               u"otherMoney"_s, u"payMoney"_s, u"payTypeID"_s};

// Sets only shop and date, so the remaining values show what an untouched input sends: the ids and
// the remark keep their keys and carry empty texts.
TEST(PurSaveParams, NewHeldBillWithoutSupplierOrPayTypeSendsEmptyTexts)
{
    StockRequests::PurSaveInput in;
    in.shopId = u"900101"_s;
    // The 123 milliseconds must come through, which shows that the date is not cut to whole
    // seconds.
    in.billDate = QDateTime::fromMSecsSinceEpoch(1700000000123);
    const JsonMap p = StockRequests::purSaveParams(in);
    EXPECT_EQ(p.keys(), kSaveKeys);
    // The flag travels as text, not as a JSON boolean.
    EXPECT_EQ(p.value(u"IsCheck"_s), Json(u"false"_s));
    for (const QString& key : {u"billid"_s, u"supplierid"_s, u"payTypeID"_s, u"remark"_s})
        EXPECT_EQ(p.value(key), Json(QString())) << key.toStdString();
    // The lines travel as JSON encoded into a text, so a bill without lines sends "[]" and not an
    // empty array.
    EXPECT_EQ(p.value(u"List"_s), Json(u"[]"_s));
    EXPECT_EQ(p.value(u"BillDate"_s), Json(qint64(1700000000123)));
    EXPECT_EQ(p.value(u"shopid"_s), Json(u"900101"_s));
}

TEST(PurSaveParams, ListedBillKeepsItsIdsAndSendsMoneyUnrounded)
{
    GoodsModel line(JsonMap{{u"ID"_s, 12}, {u"SALEQTY"_s, 3.0}, {u"PURPRICE"_s, 0.1}});
    StockRequests::PurSaveInput in;
    in.isCheck = true;
    // A numeric id has to stay a number and a text id a text, hence one of each kind.
    in.billId = Json(77);
    in.supplierId = Json(u"S1"_s);
    in.payTypeId = Json(1);
    in.remark = u" 周末 "_s;
    in.lines = {line};
    // Goods come to 3 × 0.1 = 0.3. The favor text reads as 0.125 despite its unit and "abc" reads
    // as 0, so the total is 0.3 - 0.125 + 0 = 0.175.
    const PurTotals t = purCalcTotal(u"0.125元"_s, in.lines, true, u"abc"_s, u"0.3"_s);
    in.totalMoney = t.totalMoney;
    in.goodsMoney = t.goodsMoney;
    in.favorText = u"0.125元"_s;
    in.otherText = u"abc"_s;
    in.payText = u"0.3"_s;
    const JsonMap p = StockRequests::purSaveParams(in);
    EXPECT_EQ(p.keys(), kSaveKeys);
    EXPECT_EQ(p.value(u"IsCheck"_s), Json(u"true"_s));
    EXPECT_EQ(p.value(u"billid"_s), Json(77));
    EXPECT_EQ(p.value(u"supplierid"_s), Json(u"S1"_s));
    EXPECT_EQ(p.value(u"payTypeID"_s), Json(1));
    EXPECT_EQ(p.value(u"remark"_s), Json(u" 周末 "_s));
    // The quantity 3.0 is written as 3, and a line without a production date sends 0.
    EXPECT_EQ(p.value(u"List"_s), Json(u"[{\"GoodsID\":12,\"Qty\":3,\"Price\":0.1,\"ProduceDate\":0}]"_s));
    EXPECT_TRUE(p.value(u"BillDate"_s).isNull()) << "no date: the key goes without a value";
    EXPECT_EQ(p.value(u"goodsMoney"_s), Json(0.3));
    // The third decimal is the point here: rounding to cents would lose it.
    EXPECT_EQ(p.value(u"totalMoney"_s), Json(0.175));
    EXPECT_EQ(p.value(u"favorMoney"_s), Json(0.125));
    EXPECT_EQ(p.value(u"otherMoney"_s), Json(0.0));
    EXPECT_EQ(p.value(u"payMoney"_s), Json(0.3));
}

TEST(PurStockListParams, PresetTabsIgnoreTheCustomFilter)
{
    // The odd microseconds tell cutting from rounding: 999 left over must still give 1700000000000
    // milliseconds, where rounding would give one more.
    const qint64 beginUs = 1'700'000'000'000'999LL, endUs = 1'700'086'400'000'001LL;
    const JsonMap extra{{u"filter"_s, u"  华润 "_s}};
    struct Case
    {
        int tab;
        int segment;
        const char* filter;
    };
    // The supplier text is passed in all three cases, but only tab 4 may send it; tabs 0 and 3
    // send an empty filter.
    for (const Case& c : {Case{0, 0, ""}, Case{3, 1, ""}, Case{4, 2, "  华润 "}}) {
        const ReportQuery q = ReportQuery::fromMicros(c.tab, beginUs, endUs, u"'900101'"_s, c.segment, extra);
        const JsonMap p = StockRequests::purStockListParams(q);
        EXPECT_EQ(p.keys(), QStringList({u"filter"_s, u"begindate"_s, u"enddate"_s, u"shopids"_s, u"Status"_s}));
        EXPECT_EQ(p.value(u"filter"_s), Json(QString::fromUtf8(c.filter))) << c.tab;
        EXPECT_EQ(p.value(u"begindate"_s), Json(qint64(1700000000000)));
        EXPECT_EQ(p.value(u"enddate"_s), Json(qint64(1700086400000)));
        EXPECT_EQ(p.value(u"shopids"_s), Json(u"'900101'"_s));
        EXPECT_EQ(p.value(u"Status"_s), Json(QString::number(c.segment)));
    }
}

TEST(PurBarcodeParams, SendsTheCodeAsTyped)
{
    // An ordinary code, an empty one and one with spaces around it all go out unchanged, so
    // nothing is trimmed or refused at this point.
    for (const QString& code : {u"6900001000372"_s, QString(), u" 69 "_s}) {
        const JsonMap p = StockRequests::barcodeParams(u"900101"_s, code);
        EXPECT_EQ(p.keys(), QStringList({u"ShopId"_s, u"Code"_s}));
        EXPECT_EQ(p.value(u"Code"_s), Json(code));
    }
    EXPECT_EQ(StockRequests::purBillIdParams(Json(5)).value(u"BillID"_s), Json(5));
}

} // namespace
