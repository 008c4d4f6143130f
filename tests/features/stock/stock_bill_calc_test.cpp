// Count and transfer bill arithmetic: single-precision line values, exact sums, request numbers,
// merging and rows.

#include "features/stock/stock_bill_calc.h"
#include "features/stock/stock_fmt.h"

#include "core/model/j.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

GoodsModel line(std::initializer_list<JsonMap::Entry> entries)
{
    return GoodsModel(JsonMap(entries));
}

// Comparing the encoded text checks key order and value types as well, so 3 and "3" count as
// different.
QString rowsText(const QList<JsonMap>& rows)
{
    return J::fromMaps(rows).encodeText();
}

} // namespace

// A value is first narrowed to a single, then written with the fewest digits that still name that
// single. 123456.789 becomes 123456.7890625 as a single, and 123456.79 is enough to name it.
TEST(StockFloat, BoxWritesTheShortestNumberNamingTheSingle)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 16777217 is 2^24 + 1, which no single can hold, so it lands on 16777216. 1e39 lies beyond
    // the largest single and becomes 0, as NaN and the infinities do. Negative zero loses its
    // sign.
    const struct
    {
        double in;
        const char* text;
        bool integer;
    } cases[] = {
        {0.1, "0.1", false},
        {1.0 / 3.0, "0.33333334", false},
        {123456.789, "123456.79", false},
        {16777217.0, "16777216", true},
        {3.0, "3", true},
        {-2.5, "-2.5", false},
        {nan, "0", true},
        {inf, "0", true},
        {-inf, "0", true},
        {1e39, "0", true},
        {-0.0, "0", true},
    };
    for (const auto& c : cases) {
        const Json boxed = StockFloat::box(c.in);
        EXPECT_EQ(boxed.encodeText(), QString::fromLatin1(c.text)) << c.in;
        // Whole results must be boxed as integers, so that 3.0 is written as 3 and not as 3.0.
        EXPECT_EQ(boxed.isInt(), c.integer) << c.in;
    }
}

// Text is read up to where its number ends, and a missing value counts as 0. The single nearest
// 0.1 is about 0.1000000015, so reading 0.1 no longer equals the double 0.1.
TEST(StockFloat, ReadsLenientlyThroughSinglePrecision)
{
    EXPECT_EQ(StockFloat::f(Json(u"2.5kg"_s)), 2.5);
    EXPECT_EQ(StockFloat::f(Json()), 0.0);
    EXPECT_EQ(StockFloat::f(Json(0.1)), double(0.1f));
    EXPECT_NE(StockFloat::f(Json(0.1)), 0.1);
}

// New money is 12 * 3 + 5 * 2 = 46. Difference money is the quantity difference times the cost
// difference: (12 - 10) * (3 - 2.5) = 1 for the first line and 0 * 1 = 0 for the second. The
// stored DIFFQTY of 99 is ignored; the difference comes from the old and new quantities.
TEST(StockCheckTotals, SumsLinesAndPricesOnlyRealDifferences)
{
    const StockBillGoods::Lines lines{
        line({{u"ID"_s, 1}, {u"OLDQTY"_s, 10}, {u"NEWQTY"_s, 12}, {u"OLDCOSTPRICE"_s, 2.5}, {u"NEWCOSTPRICE"_s, 3}}),
        // Costs differ but the quantity does not: no difference money.
        line({{u"ID"_s, 2},
              {u"OLDQTY"_s, 5},
              {u"NEWQTY"_s, u"5"_s},
              {u"OLDCOSTPRICE"_s, 1},
              {u"NEWCOSTPRICE"_s, 2},
              {u"DIFFQTY"_s, 99}}),
    };
    const auto t = StockCheckTotals::calc(lines);
    EXPECT_EQ(t.count, 2);
    EXPECT_EQ(t.oldQty, 15);
    EXPECT_EQ(t.newQty, 17);
    EXPECT_EQ(t.newMoney, 46);
    EXPECT_EQ(t.diffQty, 2);
    EXPECT_EQ(t.diffMoney, 1);
}

// Each quantity enters the sum as the short decimal of its single, so 0.1 + 0.2 is exactly 0.3.
// Adding the widened singles would carry their tails into the total.
TEST(StockCheckTotals, SumsTheLinesSinglesExactly)
{
    const StockBillGoods::Lines lines{line({{u"NEWQTY"_s, 0.1}}), line({{u"NEWQTY"_s, 0.2}})};
    const auto t = StockCheckTotals::calc(lines);
    EXPECT_EQ(t.newQty, Decimal::parse(u"0.3"_s).value()) << "each single at the decimal that names it";
    EXPECT_EQ(StockFloat::boxSum(t.newQty, 4).encodeText(), u"0.3"_s);

    // An empty bill gives zeros in every field checked here, not an error.
    const auto none = StockCheckTotals::calc({});
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.newQty, 0);
    EXPECT_EQ(none.diffMoney, 0);
}

// Sums at sizes where a running single loses whole units or cents: every total is exact and
// rounded once, as shown and as sent.
TEST(StockCheckTotals, LargeSumsAreExactToTheCent)
{
    // Every case would go wrong in a running single. Above 2^17 neighbouring singles lie 1/64
    // apart, too coarse for cents. Above 2^24 they lie 2 apart, so 16777216 + 1 stays 16777216.
    // Near 320000000 they lie 32 apart, so 319999964 cannot be held. 43.2 is about 43.20000076 as
    // a single, and a million of them would come to 43200000.76.
    const struct
    {
        const char* name;
        StockBillGoods::Lines lines;
        // Expected totals are written as the formatter shows them, with two decimals; a missing
        // cost or quantity in a line counts as 0.
        const char* oldQty;
        const char* newQty;
        const char* newMoney;
        const char* diffQty;
        const char* diffMoney;
    } cases[] = {
        {"cents above 2^17",
         {line({{u"OLDQTY"_s, 0}, {u"NEWQTY"_s, 1}, {u"NEWCOSTPRICE"_s, 43.2}}),
          line({{u"OLDQTY"_s, 0}, {u"NEWQTY"_s, 1}, {u"NEWCOSTPRICE"_s, 200076.67}})},
         "0.00",
         "2.00",
         "200119.87",
         "2.00",
         "200119.87"},
        {"a difference on one line",
         {line({{u"OLDQTY"_s, 36}, {u"NEWQTY"_s, 320000000}})},
         "36.00",
         "320000000.00",
         "0.00",
         "319999964.00",
         "0.00"},
        {"a difference over two lines",
         {line({{u"OLDQTY"_s, 36}, {u"NEWQTY"_s, 0}}), line({{u"OLDQTY"_s, 0}, {u"NEWQTY"_s, 320000000}})},
         "36.00",
         "320000000.00",
         "0.00",
         "319999964.00",
         "0.00"},
        {"units above 2^24",
         {line({{u"NEWQTY"_s, 16777216}}), line({{u"NEWQTY"_s, 1}}), line({{u"NEWQTY"_s, 1}})},
         "0.00",
         "16777218.00",
         "0.00",
         "16777218.00",
         "0.00"},
        {"a large product",
         {line({{u"OLDQTY"_s, 0}, {u"NEWQTY"_s, 1000000}, {u"OLDCOSTPRICE"_s, 0}, {u"NEWCOSTPRICE"_s, 200076.67}})},
         "0.00",
         "1000000.00",
         "200076670000.00",
         "1000000.00",
         "200076670000.00"},
        {"a price as typed, not its single's tail",
         {line({{u"NEWQTY"_s, 1000000}, {u"NEWCOSTPRICE"_s, 43.2}})},
         "0.00",
         "1000000.00",
         "43200000.00",
         "1000000.00",
         "43200000.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = StockCheckTotals::calc(c.lines);
        EXPECT_EQ(StockOtherFmt::sum(t.oldQty), QLatin1String(c.oldQty));
        EXPECT_EQ(StockOtherFmt::sum(t.newQty), QLatin1String(c.newQty));
        EXPECT_EQ(StockOtherFmt::sum(t.newMoney), QLatin1String(c.newMoney));
        EXPECT_EQ(StockOtherFmt::sum(t.diffQty), QLatin1String(c.diffQty));
        EXPECT_EQ(StockOtherFmt::sum(t.diffMoney), QLatin1String(c.diffMoney));
        // What the request carries is the same sum.
        EXPECT_EQ(StockFloat::boxSum(t.diffQty, 4).encodeText() + u".00"_s, QLatin1String(c.diffQty));
    }
}

// Quantity is 3 + 0.1 = 3.1 and money is 3 * 1.5 + 0.1 * 10 = 5.5. The second quantity is text and
// is read as a number.
TEST(StockTransferTotals, SumsQuantityAndMoney)
{
    const StockBillGoods::Lines lines{
        line({{u"SALEQTY"_s, 3}, {u"COSTPRICE"_s, 1.5}}),
        line({{u"SALEQTY"_s, u"0.1"_s}, {u"COSTPRICE"_s, 10}}),
    };
    const auto t = StockTransferTotals::calc(lines);
    EXPECT_EQ(t.count, 2);
    EXPECT_EQ(t.qty, Decimal::parse(u"3.1"_s).value());
    EXPECT_EQ(t.money, Decimal::parse(u"5.5"_s).value());
    EXPECT_EQ(StockTransferTotals::calc({}).money, 0);
}

TEST(StockTransferTotals, LargeSumsAreExactToTheCent)
{
    // The same limits of a single as in the count totals, here for SALEQTY times COSTPRICE. With a
    // price of 1, both sums of the 2^24 case must reach 16777218 instead of sticking at 16777216.
    const struct
    {
        const char* name;
        StockBillGoods::Lines lines;
        const char* qty;
        const char* money;
    } cases[] = {
        {"cents above 2^17",
         {line({{u"SALEQTY"_s, 1}, {u"COSTPRICE"_s, 43.2}}), line({{u"SALEQTY"_s, 1}, {u"COSTPRICE"_s, 200076.67}})},
         "2.00",
         "200119.87"},
        {"units above 2^24",
         {line({{u"SALEQTY"_s, 16777216}, {u"COSTPRICE"_s, 1}}), line({{u"SALEQTY"_s, 1}, {u"COSTPRICE"_s, 1}}),
          line({{u"SALEQTY"_s, 1}, {u"COSTPRICE"_s, 1}})},
         "16777218.00",
         "16777218.00"},
        {"a large product",
         {line({{u"SALEQTY"_s, 1000000}, {u"COSTPRICE"_s, 200076.67}})},
         "1000000.00",
         "200076670000.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = StockTransferTotals::calc(c.lines);
        EXPECT_EQ(StockOtherFmt::sum(t.qty), QLatin1String(c.qty));
        EXPECT_EQ(StockOtherFmt::sum(t.money), QLatin1String(c.money));
    }
}

// A first add copies the stock quantity into both OLDQTY and NEWQTY and the cost into both cost
// fields, so a new line starts with no difference.
TEST(StockBillGoods, AddCheckMergesByIdentifierAsText)
{
    StockBillGoods::Lines lines;
    StockBillGoods::addCheck(lines, line({{u"ID"_s, u"12"_s}, {u"STOCKQTY"_s, 4}, {u"COSTPRICE"_s, 2}}));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].raw(u"OLDQTY"_s), Json(4));
    EXPECT_EQ(lines[0].raw(u"NEWQTY"_s), Json(4));
    EXPECT_EQ(lines[0].raw(u"DIFFQTY"_s), Json(0));
    EXPECT_EQ(lines[0].raw(u"OLDCOSTPRICE"_s), Json(2));
    EXPECT_EQ(lines[0].raw(u"NEWCOSTPRICE"_s), Json(2));

    // The number 12 and the text "12" are the same goods.
    for (const Json& id : {Json(12), Json(12.0), Json(u"12"_s)})
        StockBillGoods::addCheck(lines, line({{u"ID"_s, id}, {u"STOCKQTY"_s, 4}}));
    // Three more adds of the same goods raise the counted quantity by one each: 4 + 3 = 7,
    // difference 7 - 4 = 3. The book quantity stays at 4, and the STOCKQTY of the repeated adds is
    // not summed.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].raw(u"NEWQTY"_s), Json(7));
    EXPECT_EQ(lines[0].raw(u"DIFFQTY"_s), Json(3));
    EXPECT_EQ(lines[0].raw(u"OLDQTY"_s), Json(4));
}

// Goods without an ID are not merged with each other, even though both identifiers are equally
// missing.
TEST(StockBillGoods, AddCheckKeepsSeparateGoodsApart)
{
    StockBillGoods::Lines lines;
    StockBillGoods::addCheck(lines, line({{u"NAME"_s, u"a"_s}}));
    StockBillGoods::addCheck(lines, line({{u"NAME"_s, u"b"_s}}));
    // A counted quantity set beforehand is kept and the difference follows it.
    StockBillGoods::addCheck(lines, line({{u"ID"_s, 7}, {u"STOCKQTY"_s, 8}, {u"NEWQTY"_s, 12.5}}));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2].raw(u"NEWQTY"_s), Json(12.5));
    // 12.5 counted - 8 in the books = 4.5.
    EXPECT_EQ(lines[2].raw(u"DIFFQTY"_s), Json(4.5));
}

// Identifiers are quoted and joined by commas. One with a character besides letters, digits, dash
// and underscore is dropped: 2','3 would otherwise read as two entries. A line without an ID still
// adds an empty pair of quotes, while an empty bill gives empty text.
TEST(StockBillGoods, IdListQuotesOnlyPlainIdentifiers)
{
    const struct
    {
        const char* name;
        StockBillGoods::Lines lines;
        QString text;
    } cases[] = {
        {"none", {}, QString()},
        {"two", {line({{u"ID"_s, 101}}), line({{u"ID"_s, u"205"_s}})}, u"'101','205'"_s},
        {"letters, dash and underscore", {line({{u"ID"_s, u"a-B_9"_s}})}, u"'a-B_9'"_s},
        {"no id", {line({{u"NAME"_s, u"x"_s}})}, u"''"_s},
        {"a quote is left out",
         {line({{u"ID"_s, u"1"_s}}), line({{u"ID"_s, u"2','3"_s}}), line({{u"ID"_s, 4}})},
         u"'1','4'"_s},
        {"a space is left out", {line({{u"ID"_s, u"1 2"_s}})}, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StockBillGoods::idList(c.lines), c.text) << c.name;
}

// Keys come out in a fixed order whatever the order in the line, and fields that are not part of
// the row, such as NAME, are left behind.
TEST(StockBillGoods, CheckRowsKeepTheServerOrderAndDropNulls)
{
    const StockBillGoods::Lines lines{
        line({{u"NAME"_s, u"x"_s},
              {u"NEWCOSTPRICE"_s, 3},
              {u"ID"_s, u"G1"_s},
              {u"OLDQTY"_s, 8},
              {u"NEWQTY"_s, 10.5},
              {u"DIFFQTY"_s, 99},
              {u"OLDCOSTPRICE"_s, u"2"_s},
              {u"PRODUCEDATE"_s, 1700000000123}}),
        // Without book stock: no quantities sent, the difference is 0.
        line({{u"ID"_s, 5}, {u"OLDQTY"_s, nullptr}, {u"NEWQTY"_s, nullptr}}),
    };
    // DiffQty is worked out again as 10.5 - 8 = 2.5, not taken from the stored 99. The old cost
    // stays the text "2" because values are passed on with their type. Missing costs are left out,
    // but a missing ProduceDate is sent as 0.
    EXPECT_EQ(
        rowsText(StockBillGoods::checkList(lines)),
        uR"([{"GoodsID":"G1","OldQty":8,"NewQty":10.5,"DiffQty":2.5,"OldCostPrice":"2","NewCostPrice":3,"ProduceDate":1700000000123},{"GoodsID":5,"DiffQty":0,"ProduceDate":0}])"_s);
    EXPECT_EQ(rowsText(StockBillGoods::checkList({})), u"[]"_s);
}

// Covers the path from addCheck to checkList: without a STOCKQTY both quantities stay out of the
// row, yet DiffQty is still sent, as the integer 0.
TEST(StockBillGoods, GoodsWithoutBookStockSendNoQuantities)
{
    StockBillGoods::Lines lines;
    StockBillGoods::addCheck(lines, line({{u"ID"_s, 9}, {u"COSTPRICE"_s, 1}}));
    const auto rows = StockBillGoods::checkList(lines);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_FALSE(rows[0].contains(u"OldQty"_s));
    EXPECT_FALSE(rows[0].contains(u"NewQty"_s));
    EXPECT_EQ(rows[0].value(u"DiffQty"_s), Json(0));
    EXPECT_TRUE(rows[0].value(u"DiffQty"_s).isInt());
}

// Quantity and price keep their type and value: the text "3" stays text and 0.1 does not pick up
// the tail of a single. A missing price is omitted. The production date alone is converted, from
// text to a number, with 0 when missing.
TEST(StockBillGoods, TransferRowsSendLinesAsTheyAre)
{
    const StockBillGoods::Lines lines{
        line({{u"COSTPRICE"_s, 0.1}, {u"SALEQTY"_s, u"3"_s}, {u"ID"_s, 4}, {u"PRODUCEDATE"_s, u"86400000"_s}}),
        line({{u"ID"_s, 6}, {u"SALEQTY"_s, 1}}),
    };
    EXPECT_EQ(
        rowsText(StockBillGoods::transferList(lines)),
        uR"([{"GoodsID":4,"Qty":"3","Price":0.1,"ProduceDate":86400000},{"GoodsID":6,"Qty":1,"ProduceDate":0}])"_s);
}

// Missing and null dates give 0, fractions are cut off (1500.9 gives 1500) and numeric text is
// parsed. The current-era value does not fit in 32 bits, so the result has to stay a qint64.
TEST(StockBillGoods, ProduceDateAsMilliseconds)
{
    const struct
    {
        Json value;
        qint64 ms;
    } cases[] = {
        {Json(), 0},
        {Json(nullptr), 0},
        {Json(1700000000123), 1700000000123},
        {Json(1500.9), 1500},
        {Json(u"86400000"_s), 86400000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StockBillGoods::produceDateMs(line({{u"PRODUCEDATE"_s, c.value}})), c.ms)
            << c.value.encodeText().toStdString();
}
