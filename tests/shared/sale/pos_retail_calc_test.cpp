/*
 * Checks the retail till's arithmetic and texts with table-driven GoogleTest cases:
 * single-precision conversion, exact decimal cart totals, discounts, commission, points, checkout
 * amounts and the JSON built from a cart. Most tests build goods lines from JSON maps, run a
 * calculation and compare numbers or text exactly, without tolerances. Models and maps act as
 * shared handles, so a test can pass copies into a call and read the results back through the
 * variables it kept. Commission rows are held apart from the line's own JSON, so a test attaches
 * them before it asks for commission money or salesperson lists.
 */
#include "shared/sale/pos_retail_calc.h"

#include "core/model/j.h"
#include "core/utils/fmt.h"
#include "support/message_sets.h"

#include <QFile>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Each call builds a new map, so two lines made from equal entries are still different objects.
// Copies of the returned model share its map, which the membership, discount and commission tests
// depend on.
GoodsModel line(std::initializer_list<JsonMap::Entry> entries)
{
    return GoodsModel(JsonMap(entries));
}

QList<JsonMap> maps(const Json& list)
{
    return J::mapList(list);
}

// Reads a whole file from the pos folder under the compile-time fixtures path. The open is checked
// with EXPECT because GoogleTest's ASSERT macros return without a value and so cannot be used in a
// function that returns one. A failed open is recorded under the file name and the function
// carries on to return what it could read.
QByteArray fixture(const char* name)
{
    QFile f(QStringLiteral(TESSARO_FIXTURES_DIR "/pos/") + QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// Stands in for a translated message when commissionText is tested. The colon and the 元 come from
// here, while the spaces between rows in the expected texts come from commissionText itself.
QString commissionFormat(const QString& name, const QString& money)
{
    return name + u":"_s + money + u"元"_s;
}

} // namespace

// ---- single precision ---------------------------------------------------------------------------

TEST(SinglePrecision, EveryEntryPointRoundsTheSameWay)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        Json input;
        // The single-precision result widened back to double, written so that exact comparison
        // works. Between 2^17 and 2^18 neighbouring singles are 1/64 apart, so 131072.01 lands on
        // 131072.015625. Values beyond the largest single, about 3.4e38, become infinities of the
        // same sign.
        double expected;
    } cases[] = {
        {Json(0.1), 0.100000001490116119384765625},
        {Json(u"19.99"_s), 19.9899997711181640625},
        {Json(123456.78), 123456.78125},
        {Json(16777217), 16777216.0}, // above 2^24 whole units are lost
        {Json(131072.01), 131072.015625}, // above 2^17 cents are lost
        {Json(true), 1.0},
        {Json(), 0.0},
        {Json(u"12.5元"_s), 12.5},
        {Json(u"abc"_s), 0.0},
        {Json(1e39), inf},
        {Json(-1e39), -inf},
    };
    // Four entry points must agree on each input. posF32 takes a plain number, so the JSON value
    // goes through J::dbl first; the other three accept the JSON value directly, including text
    // with a trailing unit and a missing value.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.encodeText().toStdString());
        EXPECT_EQ(f32(c.input), c.expected);
        EXPECT_EQ(posFloatValue(c.input), c.expected);
        EXPECT_EQ(posF32(J::dbl(c.input)), c.expected);
        EXPECT_EQ(GoodsText::f32(c.input), c.expected);
    }
}

TEST(SinglePrecision, TidyNumKeepsOnlyRealFractions)
{
    // A whole double must equal the integer JSON value, and negative zero must come out as plain
    // 0.
    EXPECT_EQ(tidyNum(5.0), Json(5));
    EXPECT_EQ(tidyNum(-0.0), Json(0));
    // Widening the single nearest to 0.1 exposes its error, and tidyNum must keep that fraction
    // instead of rounding it back to 0.1.
    EXPECT_EQ(tidyNum(f32(Json(0.1))), Json(0.10000000149011612));
    // NaN and infinity have no integer form, so they have to stay reals.
    EXPECT_TRUE(tidyNum(std::nan("")).isReal());
    EXPECT_TRUE(tidyNum(std::numeric_limits<double>::infinity()).isReal());
}

// 0.125 is exactly one eighth in binary, so it is a true tie at two decimals and not a value that
// merely prints like one. Changing either function to the other's rule would shift a cent in such
// cases.
TEST(SinglePrecision, RoundingAndTextDifferOnExactTies)
{
    // Money rounding takes ties away from zero, the two-decimal text takes them to even.
    EXPECT_EQ(Fmt::round(0.125), 0.13);
    EXPECT_EQ(Fmt::round(-0.125), -0.13);
    EXPECT_EQ(Fmt::fixed(Json(0.125), 2), u"0.12"_s);
}

// ---- totals and cart membership -----------------------------------------------------------------

TEST(CartTotals, LineAmountsAndTheirSumsAreExact)
{
    struct Case
    {
        const char* name;
        PosRetailCalc::Cart cart;
        qint64 count;
        // Decimal text, parsed when compared, so the expected sum never passes through a binary
        // double.
        const char* due; // exact
        const char* full;
        // The due amount as shown to two decimals, checked apart from the exact value because
        // formatting is a separate step.
        const char* dueText;
    };
    // Ten additions of the double 0.1 give 0.9999999999999999, so this cart reaches exactly 1 only
    // if the lines are summed as decimals.
    PosRetailCalc::Cart tenDimes;
    for (int i = 0; i < 10; ++i)
        tenDimes.append(line({{u"ID"_s, i}, {u"SALEQTY"_s, 1}, {u"PRICE"_s, 0.10}, {u"DISCOUNTPRICE"_s, 0.10}}));
    // One piece whose full and discounted prices are equal, for cases where only the size of the
    // amount matters.
    auto one = [](double price) { return line({{u"SALEQTY"_s, 1}, {u"PRICE"_s, price}, {u"DISCOUNTPRICE"_s, price}}); };
    // The count adds up quantities, not lines: 2 pieces and a textual "1" make 3. In that same
    // case due is 2 x 17 + 5 = 39 from the discounted prices, and full is 2 x 20 + 5 = 45 from the
    // list prices. Prices and quantities held as text must count like numbers.
    const Case cases[] = {
        {"ten lines of 0.10", tenDimes, 10, "1", "1", "1.00"},
        {"three at 19.99",
         {line({{u"SALEQTY"_s, 3}, {u"PRICE"_s, 19.99}, {u"DISCOUNTPRICE"_s, 19.99}})},
         3,
         "59.97",
         "59.97",
         "59.97"},
        // Single precision made these 131,072.02, 10,000,000.00 and 123,456,792.00.
        {"cents above 2^17", {one(131072.01)}, 1, "131072.01", "131072.01", "131072.01"},
        {"cents below ten million", {one(9999999.99)}, 1, "9999999.99", "9999999.99", "9999999.99"},
        {"units above 2^24", {one(123456789)}, 1, "123456789", "123456789", "123456789.00"},
        {"a cent", {one(0.01)}, 1, "0.01", "0.01", "0.01"},
        {"discounted and full price apart",
         {line({{u"SALEQTY"_s, 2}, {u"PRICE"_s, 20}, {u"DISCOUNTPRICE"_s, u"17"_s}}),
          line({{u"SALEQTY"_s, u"1"_s}, {u"PRICE"_s, 5}, {u"DISCOUNTPRICE"_s, 5}})},
         3,
         "39",
         "45",
         "39.00"},
        // A large line swallows no unit of the others, whatever the order.
        {"large line first", {one(16777216), one(1), one(1)}, 3, "16777218", "16777218", "16777218.00"},
        {"large line last", {one(1), one(1), one(16777216)}, 3, "16777218", "16777218", "16777218.00"},
        {"a sum above 2^17", {one(43.20), one(200076.67)}, 2, "200119.87", "200119.87", "200119.87"},
        {"empty cart", {}, 0, "0", "0", "0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = PosRetailCalc::totals(c.cart);
        EXPECT_EQ(t.count, c.count);
        // The parse result is dereferenced unchecked, so each expected text in the table has to be
        // a valid decimal.
        EXPECT_EQ(t.due, *Decimal::parse(QString::fromUtf8(c.due)));
        EXPECT_EQ(t.full, *Decimal::parse(QString::fromUtf8(c.full)));
        EXPECT_EQ(Fmt::fixed(Json(t.due), 2), QString::fromUtf8(c.dueText));
    }
}

// Whatever the spread of the amounts, the totals are the sums of the line amounts as their prices
// read: far apart amounts, sums that outgrow a machine integer, amounts that cancel, and those that
// are no amount at all (which count as nothing).
TEST(CartTotals, EqualTheSumsOfTheExactLineAmounts)
{
    // Here full and discounted price are separate arguments, so one line can carry an ordinary
    // price beside a value that is no amount.
    auto one = [](double qty, double price, double discounted) {
        return line({{u"SALEQTY"_s, qty}, {u"PRICE"_s, price}, {u"DISCOUNTPRICE"_s, discounted}});
    };
    // Quantities cycle through 1 to 3 and prices through 1.25 to 40.25. The discounted price is
    // computed in single precision, which leaves long fractions: the second line sells 2 pieces at
    // 2.25, discounted to about 1.80000007. The totals must carry such digits without rounding
    // them per line.
    PosRetailCalc::Cart checkout;
    for (int i = 0; i < 200; ++i)
        checkout.append(one(1 + i % 3, 1.25 + i % 40, posF32(posF32(1.25 + i % 40) * posF32(0.8))));
    // One cent plus ten lines of a billion must give 10000000000.01, with the cent intact.
    PosRetailCalc::Cart outgrowing{one(1, 0.01, 0.01)};
    for (int i = 0; i < 10; ++i)
        outgrowing.append(one(1, 1e9, 1e9));
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* name;
        PosRetailCalc::Cart cart;
    } cases[] = {
        {"two hundred discounted lines", checkout},
        {"a cent beside the largest single", {one(1, 0.01, 0.01), one(1, 3.4e38, 3.4e38)}},
        {"a fraction beside an amount past 2^53", {one(3, 1e20, 1e20), one(7, 0.3, 0.3)}},
        {"cents and billions past 2^62", outgrowing},
        {"the large line first", {one(1, 1e20, 1e20), one(1, 0.01, 0.01), one(2, 5, 5)}},
        {"amounts that cancel", {one(1, 19.99, 19.99), one(-1, 19.99, 19.99)}},
        {"no amount among amounts", {one(1, 1e39, inf), one(2, 0.5, std::nan("")), one(1, 2.25, 2.25)}},
        {"zero prices", {one(4, 0, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected sums are worked out here line by line, separately from totals, so the table
        // needs no hand-computed results.
        Decimal due, full;
        for (const GoodsModel& l : c.cart) {
            const Decimal q(l.integer(u"SALEQTY"_s));
            // The price goes through its JSON text before it becomes a decimal, so 0.01 counts as
            // one hundredth and not as the nearest binary fraction. Text that does not parse, such
            // as that of NaN or an infinity, adds zero and leaves the other lines' sum usable.
            due += Decimal::parse(J::str(l.raw(u"DISCOUNTPRICE"_s))).value_or(Decimal()) * q;
            full += Decimal::parse(J::str(l.raw(u"PRICE"_s))).value_or(Decimal()) * q;
        }
        const auto t = PosRetailCalc::totals(c.cart);
        // Equality is exact; the scaled text is printed only on failure, to show which digits
        // differ.
        EXPECT_EQ(t.due, due) << t.due.toScaledString().toStdString();
        EXPECT_EQ(t.full, full) << t.full.toScaledString().toStdString();
    }
}

// cartChanged returns true when it removes lines and false otherwise, so false covers both
// "already there" and "just added". Callers cannot use the result to tell whether the cart grew.
TEST(CartMembership, QuantityDecidesWhetherTheLineStays)
{
    GoodsModel a = line({{u"ID"_s, u"1"_s}, {u"SALEQTY"_s, 1}});
    GoodsModel b = line({{u"ID"_s, 2}, {u"SALEQTY"_s, 1}});
    GoodsModel bAgain = line({{u"ID"_s, u"2"_s}, {u"SALEQTY"_s, 1}});
    // The same goods appears twice, once with an integer ID and once with a text ID, to prove that
    // removal compares IDs as text and does not stop at the first match.
    PosRetailCalc::Cart cart{a, b, bAgain};

    // Already in the cart (same ID text, even as an integer): nothing added.
    GoodsModel sameAsA = line({{u"ID"_s, 1}, {u"SALEQTY"_s, 3}});
    // The quantity of 3 differs from the 1 already in the cart, yet no second line may appear.
    EXPECT_FALSE(PosRetailCalc::cartChanged(cart, sameAsA));
    EXPECT_EQ(cart.size(), 3);

    // A new goods is appended as the very same object.
    GoodsModel c = line({{u"ID"_s, u"3"_s}, {u"SALEQTY"_s, 2}});
    EXPECT_FALSE(PosRetailCalc::cartChanged(cart, c));
    ASSERT_EQ(cart.size(), 4);
    // The cart must share the caller's map, not hold a copy of it, so later edits through either
    // handle reach the same line.
    EXPECT_TRUE(cart.last().values().isSameObject(c.values()));

    // Quantity 0 removes every line of that goods.
    b.setSALEQTY(0);
    // bAgain still has quantity 1 of its own, but it goes too: the quantity of the line passed in
    // decides, and its ID selects what is removed. Four lines become two.
    EXPECT_TRUE(PosRetailCalc::cartChanged(cart, b));
    ASSERT_EQ(cart.size(), 2);
    EXPECT_EQ(cart[0].ID(), u"1"_s);
    EXPECT_EQ(cart[1].ID(), u"3"_s);
}

// ---- discounts and commission -------------------------------------------------------------------

TEST(LineDiscount, PriceIsTheExactProductRoundedToCents)
{
    // The product is taken on the decimal reading of both factors and rounded once: 19.99 x 0.85 =
    // 16.9915 gives 16.99. A missing price counts as zero, and either factor may be text.
    struct Case
    {
        Json price;
        Json rate;
        double expected;
    } cases[] = {
        {Json(19.99), Json(0.85), 16.99}, // 16.9915
        {Json(10.05), Json(0.5), 5.03}, // the tie 5.025 goes away from zero
        {Json(131072.01), Json(1), 131072.01}, {Json(u"20"_s), Json(1), 20.0},
        {Json(7.5), Json(u"0.8"_s), 6.0},      {Json(), Json(0.85), 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price.encodeText().toStdString() + " x " + c.rate.encodeText().toStdString());
        EXPECT_EQ(PosRetailCalc::discountPrice(c.price, c.rate), c.expected);
    }
}

TEST(LineDiscount, AppliesToDiscountableLinesAndTheirCommission)
{
    GoodsModel open = line(
        {{u"ID"_s, 1}, {u"PRICE"_s, 19.99}, {u"DISCOUNTPRICE"_s, 19.99}, {u"SALEQTY"_s, 1}, {u"DISCOUNTRATE"_s, 1}});
    // The no-discount mark is given as text, and the discounted price already differs from the
    // list price, so any recalculation of this line would show.
    GoodsModel fixedPrice = line({{u"ID"_s, 2},
                                  {u"PRICE"_s, 10.05},
                                  {u"DISCOUNTPRICE"_s, 9.99},
                                  {u"SALEQTY"_s, 1},
                                  {u"DISCOUNTRATE"_s, 1},
                                  {u"ISNODISCOUNT"_s, u"1"_s}});
    // A lambda rather than one shared list, because commission money is written into these maps.
    // With common rows, the money computed for the open line would also appear on the fixed-price
    // line.
    const auto rowsFor = [] {
        return maps(Json(JsonList{JsonMap{{u"CALCTYPE"_s, 0},
                                          {u"CALCVALUE"_s, 10},
                                          {u"saleArr"_s, JsonList{JsonMap{{u"RATE"_s, 100}, {u"MONEY"_s, 0}}}}}}));
    };
    setXgxzGoodsDataArr(open, rowsFor());
    setXgxzGoodsDataArr(fixedPrice, rowsFor());

    // The braced list holds copies of the models, but they share their maps with open and
    // fixedPrice, so the checks below see what was written.
    PosRetailCalc::setGoodsDiscount({open, fixedPrice}, Json(0.85));

    EXPECT_EQ(open.raw(u"DISCOUNTRATE"_s), Json(0.85));
    EXPECT_EQ(open.raw(u"DISCOUNTPRICE"_s), Json(16.99));
    const auto openSale = maps(xgxzGoodsDataArr(open)->first().value(u"saleArr"_s));
    // Commission follows the new discounted price within the same call: 10 % of 16.99 is 1.699,
    // rounded to 1.70, and the single salesperson has a 100 % share.
    EXPECT_EQ(openSale.first().value(u"MONEY"_s), Json(1.7)); // 10 % of 16.99

    EXPECT_EQ(fixedPrice.raw(u"DISCOUNTRATE"_s), Json(1));
    EXPECT_EQ(fixedPrice.raw(u"DISCOUNTPRICE"_s), Json(9.99));
    const auto fixedSale = maps(xgxzGoodsDataArr(fixedPrice)->first().value(u"saleArr"_s));
    // Still the initial 0: a line excluded from discounts does not get its commission recalculated
    // by this call either.
    EXPECT_EQ(fixedSale.first().value(u"MONEY"_s), Json(0));

    // The reset to full price at checkout writes the real 1.0 as it is given.
    PosRetailCalc::setGoodsDiscount({open}, Json(1.0));
    EXPECT_EQ(open.raw(u"DISCOUNTRATE"_s), Json(1.0));
    // The discounted price is derived from PRICE each time, not from the previous discounted
    // price. Otherwise this reset would stay at 16.99, and repeated discounts would compound.
    EXPECT_EQ(open.raw(u"DISCOUNTPRICE"_s), Json(19.99));
}

// Rule kind 0 takes a percentage of discounted price times quantity, and kind 1 a fixed amount per
// unit times quantity. Each salesperson then receives RATE percent of that, rounded to cents.
TEST(Commission, MoneyPerSalespersonByRuleKind)
{
    struct Case
    {
        const char* name;
        Json price;
        Json qty;
        Json calcType;
        Json calcValue;
        QList<int> rates;
        // One expected amount per entry in rates, in the same order. For the fixed rule, 1.5 x 3 =
        // 4.5 splits 60/40 into 2.7 and 1.8. For the uneven split, 15 % of 9.99 is 1.4985, and 33
        // % of that is 0.4945, so 0.49. Rounding the commission to 1.50 before splitting would
        // give 0.50 instead.
        QList<double> money;
    } cases[] = {
        // 10 % of 24.68 is 2.468
        {"percentage of what is paid", Json(12.34), Json(2), Json(0), Json(10), {100}, {2.47}},
        {"fixed amount per unit", Json(20), Json(3), Json(1), Json(1.5), {60, 40}, {2.7, 1.8}},
        {"rule kind as text", Json(20), Json(3), Json(u"1"_s), Json(u"1.5"_s), {50}, {2.25}},
        {"percentage split unevenly", Json(9.99), Json(1), Json(0), Json(15), {33, 67}, {0.49, 1.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoodsModel g = line({{u"DISCOUNTPRICE"_s, c.price}, {u"SALEQTY"_s, c.qty}});
        JsonList sales;
        for (int r : c.rates)
            sales.append(JsonMap{{u"ID"_s, r}, {u"RATE"_s, r}});
        // The row variable stays in scope after the row is attached, because the recalculation
        // writes through the shared map and the result is read back from here.
        JsonMap row{{u"CALCTYPE"_s, c.calcType}, {u"CALCVALUE"_s, c.calcValue}, {u"saleArr"_s, sales}};
        setXgxzGoodsDataArr(g, QList<JsonMap>{row});

        PosRetailCalc::recalcCommission(g);

        const auto written = maps(row.value(u"saleArr"_s));
        // Stops the case on a size mismatch, since the loop below uses the same index for both
        // lists.
        ASSERT_EQ(written.size(), c.money.size());
        for (qsizetype i = 0; i < written.size(); ++i)
            EXPECT_EQ(written[i].value(u"MONEY"_s), Json(c.money[i])) << "entry " << i;
    }
}

// Salespeople may arrive as a JSON string instead of a list. Recalculation must replace the string
// with a real list, keep the existing keys in order and append MONEY. 10 % of 2 x 12.34 is 2.468,
// hence 2.47.
TEST(Commission, SalespeopleHeldAsTextBecomeAListWithMoney)
{
    GoodsModel g = line({{u"DISCOUNTPRICE"_s, 12.34}, {u"SALEQTY"_s, 2}});
    JsonMap asText{{u"CALCTYPE"_s, 0},
                   {u"CALCVALUE"_s, 10},
                   {u"saleArr"_s, u"[{\"ID\":\"E1\",\"NAME\":\"张三\",\"RATE\":100}]"_s}};
    JsonMap without{{u"CALCTYPE"_s, 1}, {u"CALCVALUE"_s, 3}};
    setXgxzGoodsDataArr(g, QList<JsonMap>{asText, without});

    PosRetailCalc::recalcCommission(g);

    const Json sale = asText.value(u"saleArr"_s);
    ASSERT_TRUE(sale.isList());
    EXPECT_EQ(sale.encodeText(), u"[{\"ID\":\"E1\",\"NAME\":\"张三\",\"RATE\":100,\"MONEY\":2.47}]"_s);
    // A row with no salespeople must not gain an empty list, since that would change what is
    // stored for it.
    EXPECT_FALSE(without.contains(u"saleArr"_s));
}

// Commission rows are found by the identity of the line's map, not by its ID or contents. Code
// that copies the map therefore loses the rows unless it attaches them again.
TEST(Commission, RowsLiveBesideTheLineOnly)
{
    GoodsModel g = line({{u"ID"_s, 1}});
    EXPECT_FALSE(xgxzGoodsDataArr(g).has_value());

    setXgxzGoodsDataArr(g, QList<JsonMap>{JsonMap{{u"NAME"_s, u"a"_s}}});
    // The attached rows must not leak into the line's own JSON.
    EXPECT_EQ(Json(g.values()).encodeText(), u"{\"ID\":1}"_s);
    // Another model over the same map is the same line; a copy of the map is not.
    EXPECT_TRUE(xgxzGoodsDataArr(GoodsModel(g.values())).has_value());
    EXPECT_FALSE(xgxzGoodsDataArr(GoodsModel(g.values().shallowCopy())).has_value());

    // Setting rows again replaces the earlier list instead of adding to it.
    setXgxzGoodsDataArr(g, QList<JsonMap>{JsonMap{{u"NAME"_s, u"b"_s}}, JsonMap{}});
    ASSERT_EQ(xgxzGoodsDataArr(g)->size(), 2);
    EXPECT_EQ(xgxzGoodsDataArr(g)->first().value(u"NAME"_s), Json(u"b"_s));

    // Passing no value clears the association, which then reads as absent and not as an empty
    // list.
    setXgxzGoodsDataArr(g, std::nullopt);
    EXPECT_FALSE(xgxzGoodsDataArr(g).has_value());

    // The table does not keep a line alive.
    std::weak_ptr<const void> identity;
    {
        GoodsModel temp = line({{u"ID"_s, 9}});
        // A weak handle observes the map without extending its life. After the scope ends it can
        // expire only if the rows table holds no strong reference, so a strong one there would
        // keep finished lines in memory.
        identity = temp.values().weakIdentity();
        setXgxzGoodsDataArr(temp, QList<JsonMap>{JsonMap{}});
    }
    EXPECT_TRUE(identity.expired());
}

// ---- points -------------------------------------------------------------------------------------

TEST(Points, IntegerDropsTheFractionTheTextKeeps)
{
    struct Case
    {
        const char* amount;
        Json rate;
        qint64 points;
        const char* text;
    } cases[] = {
        {"28.00", Json(0.5), 14, "14.00"},
        {"28.90", Json(0.5), 14, "14.45"},
        {"131072.01", Json(1), 131072, "131072.01"},
        {"123456789", Json(1), 123456789, "123456789.00"},
        {"100", Json(u"1"_s), 100, "100.00"},
        {"0", Json(2), 0, "0.00"},
        {"10", Json(), 0, "0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        const QString amount = QString::fromLatin1(c.amount);
        EXPECT_EQ(PosRetailCalc::getIntegral(*Decimal::parse(amount), c.rate), c.points);
        EXPECT_EQ(PosRetailCalc::getIntegralText(amount, c.rate), QString::fromLatin1(c.text));
    }
    // A product too large for 64 bits is held at the maximum instead of wrapping round to a wrong
    // or negative number.
    EXPECT_EQ(PosRetailCalc::getIntegral(Decimal(1), Json(1e300)), std::numeric_limits<qint64>::max());
}

// ---- goods sale and quick sale ------------------------------------------------------------------

TEST(GoodsSaleAmounts, CouponDiscountAndRoundDown)
{
    struct Case
    {
        const char* name;
        double due;
        bool autoFlag;
        bool companySwitch;
        Json coupon;
        const char* discount;
        // Typed text that fits comes back unchanged, "36" staying "36". Text that is cut is
        // rewritten with two decimals: 10 less a coupon of 4 leaves 6, so "6.5" becomes "6.00".
        const char* expDiscount;
        // The points rate is 1 in this table, so the points text equals the amount due.
        const char* expPoints;
        const char* expDue;
    } cases[] = {
        {"auto round-down of 28.70", 28.70, true, true, Json(), "", "0.70", "28.00", "28.00"},
        {"round-down needs the company switch", 28.70, true, false, Json(), "0", "0", "28.70", "28.70"},
        {"round-down needs the cashier's flag", 28.70, false, true, Json(), "1.5", "1.5", "27.20", "27.20"},
        {"after coupon below one yuan", 5.50, true, true, Json(5), "", "0.50", "0.00", "0.00"},
        {"typed discount money", 100.0, false, false, Json(u"10"_s), "2.35", "2.35", "87.65", "87.65"},
        // A coupon beyond the bill leaves nothing to pay and no negative discount money.
        {"coupon above the amount", 28.75, true, true, Json(32), "", "0.00", "0.00", "0.00"},
        {"coupon above the amount, no round-down", 28.75, false, true, Json(32), "0", "0", "0.00", "0.00"},
        {"discount money above the amount is cut to it", 10.0, false, false, Json(), "12", "10.00", "0.00", "0.00"},
        {"discount money above what the coupon left", 10.0, false, false, Json(4), "6.5", "6.00", "0.00", "0.00"},
        // Single precision made 320,000,000 - 36 read 319,999,968.
        {"large amount less discount money", 320000000.0, false, false, Json(), "36", "36", "319999964.00",
         "319999964.00"},
        {"cents above 2^17", 131072.01, false, false, Json(), "0", "0", "131072.01", "131072.01"},
        {"large amount less a coupon", 200119.87, false, false, Json(u"0.87"_s), "0", "0", "200119.00", "200119.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PosRetailCalc::Cart cart{line({{u"SALEQTY"_s, 1}, {u"PRICE"_s, c.due}, {u"DISCOUNTPRICE"_s, c.due}})};
        const auto r = PosRetailCalc::goodsSale(c.autoFlag, cart, c.coupon, QString::fromUtf8(c.discount), Json(1),
                                                c.companySwitch);
        EXPECT_EQ(r.discountMoney, QString::fromUtf8(c.expDiscount));
        EXPECT_EQ(r.points, QString::fromUtf8(c.expPoints));
        EXPECT_EQ(r.amountDue, QString::fromUtf8(c.expDue));
        // The capped flag reports only a typed discount that had to be reduced. Automatic
        // round-down also changes the text, but that is expected behaviour and must not raise the
        // flag.
        EXPECT_EQ(r.discountCapped, QString::fromUtf8(c.discount) != r.discountMoney && !c.autoFlag);
    }
}

// Points come from the amount due after the whole calculation: 2 x 14.45 = 28.90, times 0.5. The
// line has no PRICE, so the amount due has to rest on the discounted price alone.
TEST(GoodsSaleAmounts, PointsFollowTheAmountDue)
{
    const PosRetailCalc::Cart cart{line({{u"SALEQTY"_s, 2}, {u"DISCOUNTPRICE"_s, 14.45}})};
    const auto r = PosRetailCalc::goodsSale(false, cart, Json(), u"0"_s, Json(0.5), false);
    EXPECT_EQ(r.amountDue, u"28.90"_s);
    EXPECT_EQ(r.points, u"14.45"_s);
}

// A quick sale starts from a typed amount instead of a cart. The rate is applied and rounded to
// cents first, then the coupon and the discount money come off: 30 x 0.9 = 27, less 3.5 is 23.50,
// and round-down takes 0.50 to leave 23.00. Below one yuan nothing is rounded away, and a typed
// discount is still replaced, "9" becoming "0.00".
TEST(QuickSaleAmounts, RoundDownOnlyFromOneYuan)
{
    struct Case
    {
        const char* name;
        double amount;
        Json rate;
        bool autoFlag;
        bool companySwitch;
        Json coupon;
        const char* discount;
        const char* expDiscount;
        const char* expDue;
    } cases[] = {
        {"quick sale of 0.80 stays payable", 0.80, Json(1), true, true, Json(), "9", "0.00", "0.80"},
        {"quick sale of 0.50", 0.50, Json(1), true, true, Json(), "", "0.00", "0.50"},
        {"auto round-down of 28.70", 28.70, Json(1), true, true, Json(), "", "0.70", "28.00"},
        {"rate rounds before the coupon", 10.05, Json(0.5), false, false, Json(), "0", "0", "5.03"},
        {"coupon then round-down", 30.0, Json(0.9), true, true, Json(u"3.5"_s), "", "0.50", "23.00"},
        {"without the switch the text is kept", 12.0, Json(1), true, false, Json(), "1", "1", "11.00"},
        {"coupon above the amount", 5.0, Json(1), false, false, Json(8), "0", "0", "0.00"},
        {"discount money above the amount is cut to it", 100.0, Json(1), false, false, Json(), "150", "100.00", "0.00"},
        {"a negative amount leaves nothing to pay", -5.0, Json(1), false, false, Json(), "0", "0", "0.00"},
        {"large amount less discount money", 320000000.0, Json(1), false, false, Json(), "36", "36", "319999964.00"},
        {"cents above 2^17", 131072.01, Json(1), false, false, Json(), "0", "0", "131072.01"},
        {"cents below ten million", 9999999.99, Json(1), false, false, Json(), "0", "0", "9999999.99"},
        {"units above 2^24", 123456789, Json(1), false, false, Json(), "0", "0", "123456789.00"},
        {"a cent", 0.01, Json(1), false, false, Json(), "0", "0", "0.01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sale rate and the points rate are neighbouring arguments of the same type, so
        // swapping them would compile. Using 2 for points, a value no sale rate here has, makes a
        // swap show up.
        const auto r = PosRetailCalc::fastSale(c.autoFlag, c.coupon, QString::fromUtf8(c.discount), c.rate, Json(2),
                                               c.companySwitch, Decimal::fromDouble(c.amount));
        EXPECT_EQ(r.discountMoney, QString::fromUtf8(c.expDiscount));
        EXPECT_EQ(r.amountDue, QString::fromUtf8(c.expDue));
        // Points must match the amount as displayed, so the expected text is derived from the
        // returned amountDue.
        EXPECT_EQ(r.points, PosRetailCalc::getIntegralText(r.amountDue, Json(2)));
    }
}

// The same half yuan gives opposite results: a goods sale rounds it down to nothing, while a quick
// sale leaves it payable. Merging the two round-down rules would break one of them.
TEST(GoodsSaleAmounts, GoodsSaleAndQuickSaleDifferBelowOneYuan)
{
    const PosRetailCalc::Cart cart{line({{u"SALEQTY"_s, 1}, {u"DISCOUNTPRICE"_s, 0.5}})};
    const auto goods = PosRetailCalc::goodsSale(true, cart, Json(), u""_s, Json(1), true);
    const auto quick = PosRetailCalc::fastSale(true, Json(), u""_s, Json(1), Json(1), true, *Decimal::parse(u"0.5"));
    EXPECT_EQ(goods.discountMoney, u"0.50"_s);
    EXPECT_EQ(goods.amountDue, u"0.00"_s);
    EXPECT_EQ(quick.discountMoney, u"0.00"_s);
    EXPECT_EQ(quick.amountDue, u"0.50"_s);
}

// ---- texts sent to the server -------------------------------------------------------------------

TEST(GoodsDetail, CartWrittenByteForByte)
{
    const QByteArray cartText = fixture("goods_detail_cart.json");
    const auto cart = Json::parse(QByteArrayView(cartText));
    // Confirms that the text parsed and is a list before the optional is dereferenced below.
    ASSERT_TRUE(cart && cart->isList());
    PosRetailCalc::Cart lines;
    for (const JsonMap& item : J::mapList(*cart)) {
        GoodsModel g(item.value(u"line"_s).mapValue());
        // Rows are attached only where the fixture has the key, so a line without commission stays
        // different from one with an empty list.
        if (item.contains(u"commission"_s))
            setXgxzGoodsDataArr(g, J::mapList(item.value(u"commission"_s)));
        lines.append(g);
    }
    // Trimming drops white space at the ends of the file, such as a final newline; everything
    // between is compared character by character.
    const QString expected = QString::fromUtf8(fixture("goods_detail_expected.json")).trimmed();
    EXPECT_EQ(PosRetailCalc::goodsDetail(lines), expected);
    EXPECT_EQ(PosRetailCalc::goodsDetail({}), u"[]"_s);
}

// Rows are flattened to one entry per salesperson, each repeating its row's name, mode and rule.
// Missing numbers become 0 and the mode true becomes 1, while a missing ID, name or money leaves
// its key out. Money keeps its stored type, so the text "3" stays text. A row with an empty list
// adds nothing.
TEST(GoodsDetail, EverySalespersonOfEveryRowInOrder)
{
    GoodsModel g = line({{u"ID"_s, 1}});
    EXPECT_TRUE(PosRetailCalc::saleArr(g).isEmpty());
    setXgxzGoodsDataArr(g,
                        maps(Json::parse(QStringLiteral(
                                             R"([{"NAME":"a","CALCVALUE":2.5,"saleArr":[{"ID":1},{"ID":2,"MONEY":"3"}]},
            {"NAME":"b","saleArr":[]},
            {"CALCTYPE":1,"GOODSMODE":true,"saleArr":[{"MONEY":1.25}]}])"))
                                 .value_or(Json())));
    EXPECT_EQ(Json(PosRetailCalc::saleArr(g)).encodeText(),
              uR"([{"EmpID":"1","Name":"a","GoodsMode":0,"CalcType":0,"CalcValue":2.5},)"
              uR"({"EmpID":"2","Name":"a","GoodsMode":0,"CalcType":0,"CalcValue":2.5,"Money":"3"},)"
              uR"({"GoodsMode":1,"CalcType":1,"CalcValue":0,"Money":1.25}])"_s);
}

TEST(HeldSaleCommission, RowAsStoredWithAHeldSale)
{
    const auto row = Json::parse(QStringLiteral(
        R"({"isEdit":1,"CALCVALUE":0.1,"NAME":"洗发","GOODSID":1001,"PRICE":"19.99","SORTINDEX":"2",
            "CALCTYPE":"0","GOODSMODE":1,"UNITNAME":null,"extra":"dropped",
            "saleArr":"[{\"RATE\":60,\"NAME\":\"张三\",\"ID\":5,\"MONEY\":1.2,\"x\":1},{\"ID\":null}]",
            "empArr":[{"ID":5,"NAME":"张三"},3]})"));
    ASSERT_TRUE(row);
    EXPECT_EQ(Json(PosRetailCalc::commissionDictionary(row->mapValue())).encodeText(),
              uR"({"GOODSID":"1001","NAME":"洗发","GOODSMODE":1,"PRICE":19.989999771118164,"PURPRICE":0,)"
              uR"("CALCTYPE":0,"CALCVALUE":0.10000000149011612,"SORTINDEX":2,"isEdit":true,)"
              uR"("saleArr":[{"ID":"5","NAME":"张三","MONEY":1.2,"RATE":60},{}],"empArr":[{"ID":5,"NAME":"张三"}]})"_s);

    // An empty row still writes its numeric fields as 0 and isEdit as false; absent texts and
    // lists are left out.
    EXPECT_EQ(Json(PosRetailCalc::commissionDictionary(JsonMap{})).encodeText(),
              uR"({"GOODSMODE":0,"PRICE":0,"PURPRICE":0,"CALCTYPE":0,"CALCVALUE":0,"SORTINDEX":0,"isEdit":false})"_s);
}

TEST(CommissionText, NamesAndMoneyOrFallback)
{
    struct Case
    {
        const char* name;
        // Kept optional so that a line without any rows is tested apart from rows that have no
        // salespeople; both must give the fallback.
        std::optional<const char*> rows;
        // Rows are separated by a space, and salespeople within a row follow one another directly.
        // Rows without salespeople are skipped. Money is written with six significant digits, so
        // 123456.78 reads 123457.
        const char* expected;
    } cases[] = {
        {"no rows", std::nullopt, "无"},
        {"no salespeople", R"([{"NAME":"a","saleArr":[]},{"NAME":"b"}])", "无"},
        {"two rows", R"([{"NAME":"洗发","saleArr":[{"NAME":"张三","MONEY":2.47},{"NAME":"李四","MONEY":"10"}]},
                        {"NAME":"b","saleArr":[]},
                        {"NAME":"剪发","saleArr":[{"NAME":"王五","MONEY":0.1}]}])",
         "洗发张三:2.47元李四:10元 剪发王五:0.1元"},
        {"unnamed row after a named one", R"([{"NAME":"a","saleArr":[{"NAME":"x","MONEY":1}]},
                                              {"saleArr":[{"NAME":"y","MONEY":123456.78}]}])",
         "ax:1元 y:123457元"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QList<JsonMap>> rows;
        if (c.rows)
            rows = maps(Json::parse(QString::fromUtf8(*c.rows)).value_or(Json()));
        EXPECT_EQ(PosRetailCalc::commissionText(rows, commissionFormat, u"无"_s), QString::fromUtf8(c.expected));
    }
    // A formatter that gives nothing leaves only the row names.
    const auto rows = maps(Json::parse(QStringLiteral(R"([{"NAME":"a","saleArr":[{"NAME":"x"}]}])")).value_or(Json()));
    // The row has a salesperson, so the fallback "-" must not appear even though the formatter
    // returned nothing.
    EXPECT_EQ(PosRetailCalc::commissionText(
                  rows, [](const QString&, const QString&) { return QString(); }, u"-"_s),
              u"a"_s);
}

// ---- goods texts --------------------------------------------------------------------------------

TEST(GoodsTexts, ThreeLanguages)
{
    const GoodsModel product =
        line({{u"GOODSMODE"_s, 0}, {u"PRICE"_s, 123456.78}, {u"STOCKQTY"_s, 12.9}, {u"GIFTINTEGRAL"_s, u"300"_s}});
    // The mode is text here and an integer on the product, and both must be understood. The price
    // 0.125 is a tie that the two-decimal text takes to the even 0.12.
    const GoodsModel service = line({{u"GOODSMODE"_s, u"1"_s}, {u"PRICE"_s, 0.125}, {u"SERVICEMINUTE"_s, 45}});

    EXPECT_TRUE(GoodsText::isGoods(product));
    EXPECT_FALSE(GoodsText::isGoods(service));
    EXPECT_EQ(GoodsText::price(product), u"￥123456.78"_s);
    EXPECT_EQ(GoodsText::price(service), u"￥0.12"_s);
    // Stock is cut to whole units, so 12.9 shows as 12 and never promises a unit that is not
    // there.
    EXPECT_EQ(GoodsText::detail(product), u"库存:12"_s);
    EXPECT_EQ(GoodsText::detail(service), u"时长:45分钟"_s);

    struct Case
    {
        // The message set is passed in for each call, so three languages can be checked in one
        // run. The Chinese sets expect the full-width ￥ and the English one the narrower ¥, which
        // are different characters.
        const S* set;
        const char* productDetail;
        const char* serviceDetail;
        const char* stock;
        const char* retail;
        const char* gift;
    } cases[] = {
        {&TestSet::zh(), "库存:12", "时长:45分钟", "库存:12", "零售价￥123456.78", "所需积分300"},
        {&TestSet::zhHant(), "庫存:12", "時長:45分鐘", "庫存:12", "零售價￥123456.78", "所需積分300"},
        {&TestSet::en(), "Stock: 12", "Duration: 45 min", "Stock: 12", "Retail price ¥123456.78",
         "Required points: 300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set->localeName().toStdString());
        EXPECT_EQ(GoodsText::localizedDetail(product, *c.set), QString::fromUtf8(c.productDetail));
        EXPECT_EQ(GoodsText::localizedDetail(service, *c.set), QString::fromUtf8(c.serviceDetail));
        EXPECT_EQ(GoodsText::localizedStock(product, *c.set), QString::fromUtf8(c.stock));
        EXPECT_EQ(GoodsText::localizedRetailPrice(product, *c.set), QString::fromUtf8(c.retail));
        EXPECT_EQ(GoodsText::localizedGiftIntegral(product, *c.set), QString::fromUtf8(c.gift));
    }
}

// A goods row whose price is no amount shows the empty value and cannot be sold.
TEST(GoodsTexts, PricesThatAreNoAmountCannotBeSold)
{
    const struct
    {
        const char* name;
        Json price;
        Json stock;
        const char* priceText;
        const char* stockText;
        // Depends on the price alone. A missing price counts as zero and may be sold, while 1e308
        // is a finite double and is still refused. A stock figure too large to show becomes a dash
        // without blocking the sale.
        bool sellable;
    } cases[] = {
        {"a plain price", Json(12.5), Json(60), "￥12.50", "库存:60", true},
        {"no price is free", Json(), Json(), "￥0.00", "库存:0", true},
        {"1e308", Json(1e308), Json(60), "￥\u2014", "库存:60", false},
        {"the text 1e400", Json(u"1e400"_s), Json(60), "￥\u2014", "库存:60", false},
        {"the text abc", Json(u"abc"_s), Json(60), "￥\u2014", "库存:60", false},
        {"the text NaN", Json(u"NaN"_s), Json(60), "￥\u2014", "库存:60", false},
        {"a 64-bit stock", Json(5), Json(qint64(9223372036854775807LL)), "￥5.00", "库存:\u2014", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GoodsModel goods = line({{u"GOODSMODE"_s, 0}, {u"PRICE"_s, c.price}, {u"STOCKQTY"_s, c.stock}});
        EXPECT_EQ(GoodsText::price(goods), QString::fromUtf8(c.priceText));
        EXPECT_EQ(GoodsText::localizedStock(goods, TestSet::zh()), QString::fromUtf8(c.stockText));
        EXPECT_EQ(GoodsText::localizedRetailPrice(goods, TestSet::zh()), u"零售价"_s + QString::fromUtf8(c.priceText));
        // An empty problem text means the goods can be sold.
        EXPECT_EQ(GoodsText::saleProblem(goods).isEmpty(), c.sellable);
    }
    // A discount price written from outside is held to the same rule.
    const GoodsModel edited = line({{u"PRICE"_s, 10}, {u"DISCOUNTPRICE"_s, u"Infinity"_s}});
    // The list price of 10 is fine by itself, so the refusal has to come from the discounted
    // price.
    EXPECT_FALSE(GoodsText::saleProblem(edited).isEmpty());
}

// Zero is accepted and a negative amount is not. The upper limit lies between 999999999.99, which
// passes, and 1e9, which needs a tenth whole digit. Text that yields no number reaches the check
// as an empty optional and must be refused, not dereferenced.
TEST(QuickSaleAmounts, OnlyASaleWithinTheFieldsDigitsGoesToCheckout)
{
    // The keypad's text as the cashier keyed it; none is no number at all.
    const struct
    {
        const char* amount;
        bool refused;
    } cases[] = {{"0", false}, {"12.5", false}, {"999999999.99", false}, {"123456789", false},
                 {"-5", true}, {"1e9", true},   {"Infinity", true},      {"NaN", true}};
    for (const auto& c : cases)
        EXPECT_EQ(PosRetailCalc::quickSaleProblem(Decimal::parse(QString::fromLatin1(c.amount))).isEmpty(), !c.refused)
            << c.amount;
}
