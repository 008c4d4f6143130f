// The count line editor works on a copy: steps, typed quantities and costs, and Confirm.

#include "features/stock/stock_check_goods_page.h"

#include "stock_line_editor_harness.h"
#include "support/qstring_printer.h"

using namespace Qt::StringLiterals;

namespace {

// Drives the count line editor through simulated clicks and typing. Each test builds a line,
// usually with countLine(), presents a page over it with open(), and then reads either the page's
// fields and labels or the model that confirmed() hands back. Tests that check the copy keep their
// own const line and read it again at the end, which tells an edit of the copy from an edit of the
// original.
class CheckStockGoodsPageTest : public StockLineEditorTest
{
protected:
    CheckStockGoodsPageTest() : StockLineEditorTest(u"StockCheckEditPage"_s) {}
    CheckStockGoodsPage* open(const GoodsModel& line) { return present(new CheckStockGoodsPage(line)); }
};

// DIFFQTY is derived here, so a line starts out consistent: countLine(10, 8) carries a difference
// of 2. PRODUCEDATE is larger than 32 bits can hold, so a narrowing on the way through the page
// would show.
GoodsModel countLine(double newQty, double oldQty)
{
    return GoodsModel(JsonMap{{u"ID"_s, u"G1"_s},
                              {u"NAME"_s, u"可口可乐"_s},
                              {u"OLDQTY"_s, oldQty},
                              {u"NEWQTY"_s, newQty},
                              {u"DIFFQTY"_s, newQty - oldQty},
                              {u"OLDCOSTPRICE"_s, 2},
                              {u"NEWCOSTPRICE"_s, 2},
                              {u"PRODUCEDATE"_s, 1700000000000}});
}

TEST_F(CheckStockGoodsPageTest, StepsMoveTheCountAndTheDifferenceBelowZero)
{
    auto* page = open(countLine(10, 8));
    EXPECT_EQ(edit(page, u"stock_goods_qty"_s)->text(), u"10.00"_s);
    EXPECT_EQ(label(page, u"stock_goods_oldqty"_s), u"8.00"_s);
    EXPECT_EQ(label(page, u"stock_goods_diffqty"_s), u"2.00"_s);
    // Three steps of one take 10 to 7, and 7 less the old 8 gives -1.00.
    for (int i = 0; i < 3; ++i)
        click(page, u"stock_qty_minus"_s);
    EXPECT_EQ(edit(page, u"stock_goods_qty"_s)->text(), u"7.00"_s);
    EXPECT_EQ(label(page, u"stock_goods_diffqty"_s), u"-1.00"_s);
    // Ten more steps take 7 to -3, and -3 - 8 gives -11.00, so the count itself has no floor at
    // zero.
    for (int i = 0; i < 10; ++i)
        click(page, u"stock_qty_minus"_s);
    EXPECT_EQ(label(page, u"stock_goods_diffqty"_s), u"-11.00"_s);
}

TEST_F(CheckStockGoodsPageTest, ConfirmAppliesWhatIsStillBeingTyped)
{
    const GoodsModel line = countLine(10, 8);
    auto* page = open(line);
    type(edit(page, u"stock_goods_qty"_s), u"12.5"_s);
    // The premise of the test: focus has not left the field before the click, so no earlier commit
    // can account for the 12.5 in the copy.
    ASSERT_TRUE(edit(page, u"stock_goods_qty"_s)->hasFocus());
    click(page, u"stock_goods_ok"_s);
    const auto copy = confirmed();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->raw(u"NEWQTY"_s), Json(12.5));
    // The difference follows the typed count: 12.5 - 8 = 4.5.
    EXPECT_EQ(copy->raw(u"DIFFQTY"_s), Json(4.5));
    EXPECT_FALSE(copy->values().isSameObject(line.values())) << "the page edits a copy";
    EXPECT_EQ(copy->raw(u"PRODUCEDATE"_s), Json(qint64(1700000000000))) << "the date travels along";
    EXPECT_EQ(line.raw(u"NEWQTY"_s), Json(10.0));
}

TEST_F(CheckStockGoodsPageTest, TypedValuesKeepToTheFieldAndPassThroughSinglePrecision)
{
    // Each row is typed over a count of 1. A null newQty marks the input that OK must refuse.
    const struct
    {
        const char* typed;
        const char* shown;
        Json newQty;
    } cases[] = {
        {"abc", "1.00", Json(1)}, // every key refused: the count shown stays and is applied
        {"12345.78", "12345.78", Json(12345.78)}, // what the 32-bit count gives back
        {"7kg", "7.00", Json(7)},
        // Beyond five digits or two decimals the count stays as typed and is never applied cut:
        // OK keeps the page open (last, as the page stays).
        {"123456.789", "123456.789", Json()},
    };
    for (const auto& c : cases) {
        auto* page = open(countLine(1, 1));
        QLineEdit* qty = edit(page, u"stock_goods_qty"_s);
        type(qty, QString::fromLatin1(c.typed));
        type(edit(page, u"stock_goods_cost"_s), u"3.3"_s); // leaves the quantity field
        EXPECT_EQ(qty->text(), QString::fromLatin1(c.shown)) << c.typed;
        click(page, u"stock_goods_ok"_s);
        if (c.newQty.isNull()) {
            // Gives a wrongly accepted OK the time to close the page before its visibility is
            // checked.
            NavHarness::settle();
            EXPECT_TRUE(page->isVisible()) << c.typed;
            EXPECT_EQ(qty->text(), QString::fromLatin1(c.shown)) << c.typed;
            continue;
        }
        const auto copy = confirmed();
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->raw(u"NEWQTY"_s), c.newQty) << c.typed;
        // The cost was the field still being typed in when OK was clicked, so it has to be applied
        // as well.
        EXPECT_EQ(copy->raw(u"NEWCOSTPRICE"_s), Json(3.3)) << c.typed;
    }
}

TEST_F(CheckStockGoodsPageTest, ClosingWithoutConfirmLeavesTheLineUnchanged)
{
    const GoodsModel line = countLine(4, 4);
    auto* page = open(line);
    click(page, u"stock_qty_plus"_s);
    type(edit(page, u"stock_goods_cost"_s), u"9"_s);
    // Leaves by the navigator instead of OK, so the page closes while the result stays invalid.
    AppNavigator::pop(page);
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, 5000));
    EXPECT_FALSE(result.isValid());
    EXPECT_EQ(line.raw(u"NEWQTY"_s), Json(4.0));
    EXPECT_EQ(line.raw(u"NEWCOSTPRICE"_s), Json(2));
}

TEST_F(CheckStockGoodsPageTest, SavedLinesWithoutPricesShowZero)
{
    // Only an id and a count are given: missing prices must read as 0.00 and missing specs as an
    // empty text.
    auto* page = open(GoodsModel(JsonMap{{u"ID"_s, 5}, {u"NEWQTY"_s, 1}}));
    EXPECT_EQ(label(page, u"stock_goods_retail"_s), u"零售价：¥0.00"_s);
    EXPECT_EQ(label(page, u"stock_goods_purprice"_s), u"进货价：¥0.00"_s);
    EXPECT_EQ(label(page, u"stock_goods_specs"_s), QString());
}

} // namespace
