// The purchase bill arithmetic and the two bill kinds as tables: totals and supplier balances,
// adding goods to the lines, the save request's goods rows and the readers of a saved bill.

#include "features/stock/purchase/pur_bill_config.h"

#include "core/utils/fmt.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Expected sums are parsed from text, so they are exact decimals with no binary rounding in them.
// The text must be a valid number, since the parsed result is dereferenced without a check.
Decimal dec(const char* text)
{
    return *Decimal::parse(QString::fromLatin1(text));
}

// A null argument leaves its key out of the line, which lets a test tell a missing quantity or
// price from a zero one.
GoodsModel line(const Json& qty, const Json& price, const Json& id = Json())
{
    GoodsModel g;
    if (!id.isNull())
        g.set(u"ID"_s, id);
    if (!qty.isNull())
        g.set(u"SALEQTY"_s, qty);
    if (!price.isNull())
        g.set(u"PURPRICE"_s, price);
    return g;
}

TEST(PurBillConfig, KindsDifferInCodesPayTypesAndBalanceRules)
{
    const PurBillConfig& in = PurBillConfig::inStock();
    const PurBillConfig& out = PurBillConfig::outStock();
    EXPECT_TRUE(in.isIn);
    EXPECT_FALSE(out.isIn);
    EXPECT_EQ(in.hiddenPayTypeNames, QStringList({u"余额支付"_s, u"欠款"_s, u"扫码支付"_s}));
    // No list at all, as opposed to an empty one: the return bill names no pay types to hide.
    EXPECT_FALSE(out.hiddenPayTypeNames.has_value());
    // Submit and hold share one code within each kind, so the code alone does not tell a held bill
    // from a completed one; the request's IsCheck parameter does.
    EXPECT_EQ(QStringList({in.detailCode, in.submitCode, in.holdCode, in.voidCode}),
              QStringList({u"21002030231"_s, u"21002030232"_s, u"21002030232"_s, u"21002030233"_s}));
    // A held return saved again stays a return: it never goes through the purchase-in code.
    EXPECT_EQ(QStringList({out.detailCode, out.submitCode, out.holdCode, out.voidCode}),
              QStringList({u"21002030241"_s, u"21002030242"_s, u"21002030242"_s, u"21002030243"_s}));
    EXPECT_EQ(in.newBillRule, PurBalanceRule::minusTotalPlusPay);
    EXPECT_EQ(out.newBillRule, PurBalanceRule::plusTotalMinusPay);
    // A listed return uses the same rule as a purchase-in, and only a new return has the opposite
    // signs. The rule thus depends on both the kind and whether the bill already exists.
    EXPECT_EQ(out.existingBillRule, PurBalanceRule::minusTotalPlusPay);
    EXPECT_EQ(&PurBillConfig::inStock(), &in) << "one instance for the process";
}

struct BalanceCase
{
    const char* name;
    PurBalanceRule rule;
    bool hasSupplier;
    Json current;
    const char* total;
    const char* balance;
};

// The total is goods - favour + other: 30 - 5 + 2 = 27. From a balance of 100 the first rule gives
// 100 - 27 + 10 = 83, the other 100 + 27 - 10 = 117. An absent balance counts as 0 and gives -17;
// without a supplier the result is 0 under either rule.
TEST(PurCalcTotal, BalanceFollowsTheRuleAndTheSupplier)
{
    // Goods 30 (3 x 10), favour 5, other 2, pay 10.
    const QList<GoodsModel> lines{line(3, 10)};
    const BalanceCase cases[] = {
        {"purchase-in", PurBalanceRule::minusTotalPlusPay, true, Json(100), "27", "83"},
        {"new return", PurBalanceRule::plusTotalMinusPay, true, Json(100), "27", "117"},
        {"listed return", PurBalanceRule::minusTotalPlusPay, true, Json(100), "27", "83"},
        {"no supplier", PurBalanceRule::minusTotalPlusPay, false, Json(100), "27", "0"},
        {"no supplier, other rule", PurBalanceRule::plusTotalMinusPay, false, Json(100), "27", "0"},
        {"balance absent", PurBalanceRule::minusTotalPlusPay, true, Json(), "27", "-17"},
        {"balance as text", PurBalanceRule::minusTotalPlusPay, true, Json(u"100.5"_s), "27", "83.5"},
    };
    for (const BalanceCase& c : cases) {
        const PurTotals t = purCalcTotal(u"5"_s, lines, c.hasSupplier, u"2"_s, u"10"_s, c.rule, c.current);
        EXPECT_EQ(t.goodsMoney, dec("30")) << c.name;
        EXPECT_EQ(t.totalMoney, dec(c.total)) << c.name;
        EXPECT_EQ(t.balance, dec(c.balance)) << c.name;
    }
}

TEST(PurCalcTotal, SumsExactlyWithoutRounding)
{
    // In binary floating point 3 x 0.1 is slightly more than 0.3, so both the value and its text
    // show whether the sum was kept in decimals.
    const PurTotals tenths = purCalcTotal(QString(), {line(3, 0.1)}, false, QString(), QString());
    EXPECT_EQ(tenths.goodsMoney, dec("0.3"));
    EXPECT_EQ(tenths.goodsMoney.toString(), u"0.3"_s);

    const PurTotals many =
        purCalcTotal(QString(), {line(2.5, 0.125), line(1.001, 3.3333), line(Json(), 9)}, false, QString(), QString());
    EXPECT_EQ(many.count, 3) << "lines, not quantity";
    // The quantities add up to 2.5 + 1.001 = 3.501. The third line has none: it adds nothing here
    // but still counts as a line.
    EXPECT_EQ(many.qty, dec("3.501"));
    EXPECT_EQ(many.goodsMoney, dec("3.6491333")) << "0.3125 + 3.3366333, a line without quantity counts 0";

    const PurTotals none = purCalcTotal(u"5"_s, {}, true, u"2"_s, QString());
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.totalMoney, dec("-3")) << "no lines: other - favour, not clamped";
}

// Reading stops at the first character that cannot belong to the number and gives 0 if none was
// read, so a leading currency sign makes the whole text 0. A leading space is skipped, and an
// exponent is understood: 1e2 is 100.
TEST(PurTextValue, ReadsTheLeadingNumberOfAMoneyText)
{
    const std::pair<QString, const char*> cases[] = {
        {u"12.5元"_s, "12.5"}, {u"12.5abc"_s, "12.5"}, {u"¥5"_s, "0"},    {QString(), "0"},
        {u"abc"_s, "0"},       {u" -3"_s, "-3"},       {u"1e2"_s, "100"}, {u"0.1"_s, "0.1"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(purTextValue(text), dec(expected)) << text.toStdString();
    // A negative favour raises the total.
    EXPECT_EQ(purCalcTotal(u"-5"_s, {line(1, 10)}, false, QString(), QString()).totalMoney, dec("15"));
}

// IDs match by what they denote, not by their JSON type: the text 12, the number 12 and the real
// 12.0 are the same goods. A match raises the quantity by one, and a line without a quantity
// starts from 0.
TEST(PurAddGoods, SameGoodsRaisesItsLineWhateverTheIdsType)
{
    struct Case
    {
        const char* name;
        Json lineId;
        Json goodsId;
        Json startQty;
        double expected;
    };
    const Case cases[] = {
        {"number against text", Json(u"12"_s), Json(12), Json(1.0), 2.0},
        {"text against number", Json(12), Json(u"12"_s), Json(1.0), 2.0},
        {"whole real against text", Json(u"12"_s), Json(12.0), Json(1.0), 2.0},
        {"fraction kept", Json(u"7"_s), Json(u"7"_s), Json(2.5), 3.5},
        {"exact step", Json(u"7"_s), Json(u"7"_s), Json(0.14), 1.14},
        {"no quantity yet", Json(u"7"_s), Json(u"7"_s), Json(), 1.0},
    };
    for (const Case& c : cases) {
        // The first line belongs to other goods, so the match has to be found at the second
        // position. The prices differ, 4 on the line and 9 on the added goods, to show which one
        // survives.
        QList<GoodsModel> lines{line(Json(u"x"_s), 1, Json(u"other"_s)), line(c.startQty, 4, c.lineId)};
        GoodsModel goods(JsonMap{{u"ID"_s, c.goodsId}, {u"PURPRICE"_s, 9}});
        const GoodsModel held = purAddGoods(lines, goods);
        ASSERT_EQ(lines.size(), 2) << c.name;
        // The returned model shares the line's own data, so whatever the caller changes through it
        // changes the line in the list.
        EXPECT_TRUE(held.values().isSameObject(lines[1].values())) << c.name;
        // Compared without tolerance: 0.14 raised by one has to be the very value written as 1.14.
        EXPECT_EQ(lines[1].raw(u"SALEQTY"_s), Json(c.expected)) << c.name;
        EXPECT_EQ(lines[1].dbl(u"PURPRICE"_s), 4) << c.name << ": the line keeps its own price";
    }
}

TEST(PurAddGoods, NewGoodsAndGoodsWithoutIdAppendTheRecordItself)
{
    QList<GoodsModel> lines{line(3, 1, Json(u"1"_s))};
    GoodsModel fresh(JsonMap{{u"ID"_s, u"2"_s}, {u"PURPRICE"_s, 6.5}, {u"NAME"_s, u"雪碧"_s}});
    const GoodsModel added = purAddGoods(lines, fresh);
    // The list holds the caller's record itself and not a copy, so the quantity of 1 written on
    // adding is also seen through the record passed in.
    EXPECT_TRUE(added.values().isSameObject(fresh.values()));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1].raw(u"SALEQTY"_s), Json(1.0));
    EXPECT_EQ(lines[1].dbl(u"PURPRICE"_s), 6.5);

    // Without an ID nothing matches, not even another line without one.
    for (int i = 0; i < 2; ++i)
        purAddGoods(lines, GoodsModel(JsonMap{{u"NAME"_s, u"散装"_s}}));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[2].raw(u"SALEQTY"_s), Json(1.0));
    EXPECT_EQ(lines[3].raw(u"SALEQTY"_s), Json(1.0));
}

TEST(PurGoodsList, RowsCarryWholeNumbersAsIntegersAndAlwaysAProduceDate)
{
    GoodsModel dated = line(3.0, 12.0, Json(12));
    // The stored date has a fraction, which must be dropped: 1700000000000.9 goes out as the
    // integer 1700000000000.
    dated.set(u"PRODUCEDATE"_s, 1.7e12 + 0.9);
    const QList<GoodsModel> lines{dated, line(2.5, Json(u"4.25"_s), Json(u"A1"_s)), line(1e16, 1),
                                  line(Json(), Json())};
    const JsonList rows = purGoodsList(lines);
    ASSERT_EQ(rows.size(), 4);
    const JsonMap first = rows.at(0).mapValue();
    EXPECT_EQ(first.keys(), QStringList({u"GoodsID"_s, u"Qty"_s, u"Price"_s, u"ProduceDate"_s}));
    EXPECT_EQ(first.value(u"GoodsID"_s), Json(12)) << "the ID as stored";
    EXPECT_EQ(first.value(u"Qty"_s), Json(3));
    EXPECT_EQ(first.value(u"Price"_s), Json(12));
    EXPECT_EQ(first.value(u"ProduceDate"_s), Json(qint64(1700000000000)));
    const JsonMap second = rows.at(1).mapValue();
    EXPECT_EQ(second.value(u"GoodsID"_s), Json(u"A1"_s));
    EXPECT_EQ(second.value(u"Qty"_s), Json(2.5));
    EXPECT_EQ(second.value(u"Price"_s), Json(4.25)) << "a text price is read as its number";
    // A line without a date still sends the key, with 0 as its value.
    EXPECT_EQ(second.value(u"ProduceDate"_s), Json(0));
    const JsonMap third = rows.at(2).mapValue();
    EXPECT_FALSE(third.contains(u"GoodsID"_s));
    // 1e16 lies above 2^53 = 9007199254740992, the range within which a real holds every whole
    // number exactly.
    EXPECT_TRUE(third.value(u"Qty"_s).isReal()) << "beyond 2^53 a whole number stays a real";
    // Missing ID, quantity and price leave their keys out instead of sending zeros; the produce
    // date is the one key that remains.
    EXPECT_EQ(rows.at(3).mapValue().keys(), QStringList({u"ProduceDate"_s}));
    // The encoded text shows that whole numbers go out as 12 and 3, without a decimal part. The
    // first 48 characters end just before the date's value.
    EXPECT_EQ(Json(rows).encodeText().left(48), u"[{\"GoodsID\":12,\"Qty\":3,\"Price\":12,\"ProduceDate\":"_s);
}

// The saved row's names are mapped to those of a goods line: GOODSID becomes ID, PRICE becomes
// PURPRICE and QTY becomes SALEQTY. Values keep their JSON type, and a key outside the mapping,
// such as EXTRA, is dropped.
TEST(PurGoodsFromDetail, CopiesTheSixKeysUnchanged)
{
    const JsonMap row{{u"GOODSID"_s, 5}, {u"GOODSCODE"_s, u"69"_s}, {u"GOODSNAME"_s, u"水"_s}, {u"PRICE"_s, 1.25},
                      {u"QTY"_s, 3},     {u"EXTRA"_s, u"x"_s}};
    const GoodsModel g = purGoodsFromDetail(row);
    EXPECT_EQ(g.values().keys(),
              QStringList({u"ID"_s, u"CODE"_s, u"NAME"_s, u"PURPRICE"_s, u"PRODUCEDATE"_s, u"SALEQTY"_s}));
    EXPECT_EQ(g.raw(u"ID"_s), Json(5));
    EXPECT_EQ(g.raw(u"PURPRICE"_s), Json(1.25));
    EXPECT_EQ(g.raw(u"SALEQTY"_s), Json(3));
    // The row has no date, yet the key list above contains PRODUCEDATE: the key is present without
    // a value, and has() counts that as missing.
    EXPECT_FALSE(g.has(u"PRODUCEDATE"_s));
}

// A missing value gives an empty field, while a text without a leading number gives 0. Reals lose
// their trailing zeros, so 12.0 is written back as 12 and 12.50 as 12.5.
TEST(PurNumberString, WritesSavedMoneyBackForAField)
{
    const std::pair<Json, QString> cases[] = {
        {Json(), QString()},         {Json(0), u"0"_s},        {Json(12.50), u"12.5"_s},  {Json(12.0), u"12"_s},
        {Json(u"12abc"_s), u"12"_s}, {Json(u"abc"_s), u"0"_s}, {Json(-3.25), u"-3.25"_s},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(purNumberString(value), expected) << value.encodeText().toStdString();
}

} // namespace
