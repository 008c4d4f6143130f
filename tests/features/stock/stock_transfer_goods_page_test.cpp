// The transfer line editor works on a copy: steps, typed quantity and cost, the production date.

#include "features/stock/stock_transfer_goods_page.h"

#include "stock_line_editor_harness.h"
#include "support/qstring_printer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Opens the line editor on a line, changes its fields through typing and clicks, and compares the
// confirmed copy with the original. The harness in the base class presents the page, and
// confirmed() yields the edited copy after OK. Leaving the page another way sets closed and keeps
// result invalid. The tests hold on to their own line where they need to show that editing did not
// reach it.
class TransferGoodsPageTest : public StockLineEditorTest
{
protected:
    TransferGoodsPageTest() : StockLineEditorTest(u"StockTransferEditPage"_s) {}
    TransferGoodsPage* open(const GoodsModel& line) { return present(new TransferGoodsPage(line)); }
};

// Carries a stock quantity but no PRODUCEDATE, which the test of closing without OK relies on.
GoodsModel transferLine(double qty, double cost)
{
    return GoodsModel(JsonMap{{u"ID"_s, u"G1"_s},
                              {u"NAME"_s, u"雪碧"_s},
                              {u"SALEQTY"_s, qty},
                              {u"COSTPRICE"_s, cost},
                              {u"STOCKQTY"_s, 12.5}});
}

TEST_F(TransferGoodsPageTest, PlusWorksFromTheCommittedQuantity)
{
    const GoodsModel line = transferLine(1, 2);
    auto* page = open(line);
    EXPECT_EQ(page->findChild<QLabel*>(u"stock_goods_stockqty"_s)->text(), u"12.5"_s);
    QLineEdit* qty = edit(page, u"stock_goods_qty"_s);
    type(qty, u"5"_s);
    edit(page, u"stock_goods_cost"_s)->setFocus(Qt::OtherFocusReason); // leaving commits
    // Plus adds to the 5 just committed and gives 6; working from the line's original quantity of
    // 1 it would show 2.
    click(page, u"stock_qty_plus"_s);
    EXPECT_EQ(qty->text(), u"6.00"_s);
    type(edit(page, u"stock_goods_cost"_s), u"0.1"_s);
    // The cost field still has the focus here, so OK has to take its typed text as well.
    click(page, u"stock_goods_ok"_s);
    const auto copy = confirmed();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->raw(u"SALEQTY"_s), Json(6));
    EXPECT_EQ(copy->raw(u"COSTPRICE"_s), Json(0.1));
    // The copy must have a values map of its own. If it shared the line's map, edits would reach
    // the bill before they were confirmed.
    EXPECT_FALSE(copy->values().isSameObject(line.values()));
    EXPECT_EQ(line.raw(u"SALEQTY"_s), Json(1.0));
}

TEST_F(TransferGoodsPageTest, StepsHaveNoLowerBound)
{
    // Two steps down from 1 pass through 0 to -1, and OK accepts the negative quantity as it
    // stands.
    auto* page = open(transferLine(1, 2));
    click(page, u"stock_qty_minus"_s);
    EXPECT_EQ(edit(page, u"stock_goods_qty"_s)->text(), u"0.00"_s);
    click(page, u"stock_qty_minus"_s);
    EXPECT_EQ(edit(page, u"stock_goods_qty"_s)->text(), u"-1.00"_s);
    click(page, u"stock_goods_ok"_s);
    const auto copy = confirmed();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->raw(u"SALEQTY"_s), Json(-1));
}

TEST_F(TransferGoodsPageTest, ClosingWithoutConfirmLeavesTheLineUnchanged)
{
    const GoodsModel line = transferLine(3, 2);
    auto* page = open(line);
    type(edit(page, u"stock_goods_qty"_s), u"9"_s);
    type(edit(page, u"stock_goods_cost"_s), u"9"_s);
    // Pops the page without OK, so the typed values have to be dropped and no copy returned.
    AppNavigator::pop(page);
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, 5000));
    EXPECT_FALSE(result.isValid());
    EXPECT_EQ(line.raw(u"SALEQTY"_s), Json(3.0));
    EXPECT_EQ(line.raw(u"COSTPRICE"_s), Json(2.0));
    EXPECT_FALSE(line.has(u"PRODUCEDATE"_s));
}

TEST_F(TransferGoodsPageTest, APickedDateCommitsTheFieldsFirst)
{
    auto* page = open(transferLine(1, 2));
    // A third decimal stays as typed and is not taken into the line; the date then shows the
    // quantity the line keeps, so the quantity shown is the one sent.
    type(edit(page, u"stock_goods_qty"_s), u"4.567"_s);
    EXPECT_EQ(edit(page, u"stock_goods_qty"_s)->text(), u"4.567"_s);
    const QDateTime picked(QDate(2024, 3, 3), QTime(10, 20, 30));
    // Sets the date directly, without going through the date picker.
    page->applyProduceDate(picked);
    // 4.567 was not taken, so the field falls back to the line's quantity of 1.
    EXPECT_EQ(edit(page, u"stock_goods_qty"_s)->text(), u"1.00"_s);
    // Two decimals are accepted, so this value does reach the confirmed copy.
    type(edit(page, u"stock_goods_qty"_s), u"4.56"_s);
    click(page, u"stock_goods_ok"_s);
    const auto copy = confirmed();
    ASSERT_TRUE(copy);
    // The date is kept as milliseconds since the epoch with its time of day, not cut to midnight.
    EXPECT_EQ(copy->raw(u"PRODUCEDATE"_s), Json(picked.toMSecsSinceEpoch()));
    EXPECT_EQ(copy->raw(u"SALEQTY"_s), Json(4.56));
}

TEST_F(TransferGoodsPageTest, SavedLinesWithoutStockOrPricesShowZero)
{
    // The line has neither a stock quantity nor prices. The stock then reads as a plain 0 and the
    // prices as two-decimal zeros, while the label for the specs is not created at all.
    auto* page = open(GoodsModel(JsonMap{{u"ID"_s, 5}, {u"SALEQTY"_s, 1}}));
    EXPECT_EQ(page->findChild<QLabel*>(u"stock_goods_stockqty"_s)->text(), u"0"_s);
    EXPECT_EQ(page->findChild<QLabel*>(u"stock_goods_retail"_s)->text(), u"零售价：¥0.00"_s);
    EXPECT_EQ(page->findChild<QLabel*>(u"stock_goods_purprice"_s)->text(), u"进货价：¥0.00"_s);
    EXPECT_FALSE(page->findChild<QLabel*>(u"stock_goods_specs"_s));
}

} // namespace
