// The purchase line editor on a copy of the line, and the number cell of the wide table that
// writes into the line as the user types.

#include "features/stock/purchase/pur_goods_editor.h"

#include "core/ui/dialogs/hud.h"
#include "features/stock/stock_line_editor_harness.h"
#include "support/qstring_printer.h"

using namespace Qt::StringLiterals;

namespace {

class PurGoodsEditorTest : public StockLineEditorTest
{
protected:
    PurGoodsEditorTest() : StockLineEditorTest(u"PurBillEditor"_s) {}
    // Opens the line page as the bill editor does and records what it pops.
    PurGoodsEditor* open(const GoodsModel& goods, bool isIn = true)
    {
        // Both page classes are cast to the shared base because the conditional operator needs one
        // common pointer type for its two branches.
        return present(isIn ? static_cast<PurGoodsEditor*>(new PurInGoodsPage(goods))
                            : static_cast<PurGoodsEditor*>(new PurOutGoodsPage(goods)));
    }
};

// Builds a line that carries its retail price (PRICE, fixed at 12.5) apart from the purchase price
// under test (PURPRICE). PRODUCEDATE is there as a key these tests never edit, so a confirmed copy
// can be checked for losing nothing.
GoodsModel goodsLine(double qty, double price)
{
    return GoodsModel(JsonMap{{u"ID"_s, u"G1"_s},
                              {u"NAME"_s, u"可口可乐"_s},
                              {u"PRICE"_s, 12.5},
                              {u"SALEQTY"_s, qty},
                              {u"PURPRICE"_s, price},
                              {u"PRODUCEDATE"_s, 1700000000000}});
}

TEST_F(PurGoodsEditorTest, PlusCommitsTheTypedQuantityFirst)
{
    const GoodsModel line = goodsLine(1, 2);
    PurGoodsEditor* page = open(line);
    QLineEdit* qty = edit(page, u"purGoods.qty"_s);
    type(qty, u"5"_s);
    // The step must start from the text in the field: 5 + 1 gives 6.00, while stepping from the
    // quantity the page opened with would give 2.00.
    page->findChild<QPushButton*>(u"purGoods.plus"_s)->click();
    EXPECT_EQ(qty->text(), u"6.00"_s);
    page->findChild<QPushButton*>(u"purGoods.ok"_s)->click();
    const auto copy = confirmed();
    // A page that was not confirmed yields nothing here, so the test stops before the copy is
    // dereferenced.
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->raw(u"SALEQTY"_s), Json(6.0));
    // This compares identity, not content: the copy must hold its own values object, or edits
    // would reach the caller's line before OK.
    EXPECT_FALSE(copy->values().isSameObject(line.values())) << "the page edits a copy";
    EXPECT_EQ(copy->raw(u"PRODUCEDATE"_s), Json(qint64(1700000000000))) << "other keys travel along";
}

TEST_F(PurGoodsEditorTest, StepsExactlyAndWithoutBounds)
{
    struct Case
    {
        double start;
        int presses;
        const char* button;
        double expected;
    };
    // In plain double arithmetic 0.14 + 1 is 1.1400000000000001, not 1.14, so the first case
    // catches binary drift. The other two go below zero, 0 - 1 = -1 and 2.5 - 3 = -0.5, and so
    // show that minus does not stop at 0.
    for (const Case c : {Case{0.14, 1, "purGoods.plus", 1.14}, Case{0, 1, "purGoods.minus", -1},
                         Case{2.5, 3, "purGoods.minus", -0.5}}) {
        // The flag belongs to the fixture and outlives each page, so it is cleared before the next
        // case opens one.
        closed = false;
        PurGoodsEditor* page = open(goodsLine(c.start, 1));
        for (int i = 0; i < c.presses; ++i)
            page->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
        page->findChild<QPushButton*>(u"purGoods.ok"_s)->click();
        const auto copy = confirmed();
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->raw(u"SALEQTY"_s), Json(c.expected)) << c.start;
    }
}

TEST_F(PurGoodsEditorTest, TypedValuesKeepToTheFieldAndAreKeptAsShown)
{
    PurGoodsEditor* page = open(goodsLine(1, 2));
    QLineEdit* qty = edit(page, u"purGoods.qty"_s);
    QLineEdit* price = edit(page, u"purGoods.price"_s);
    type(qty, u"12abc"_s);
    type(price, u"3.456"_s);
    EXPECT_EQ(qty->text(), u"12"_s) << "the letters are refused as they are typed";
    // Giving the focus to the quantity makes the price field lose it, which is the moment a
    // reformat on leaving would show.
    qty->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(price->text(), u"3.456"_s) << "a third decimal stays as typed; leaving does not reformat";
    EXPECT_EQ(page->findChild<QLabel*>(u"purGoods.headerPrice"_s)->text(), u"进货价：¥2.00"_s)
        << "the header keeps the price the page opened with";
    // It is never taken as 3.45 or 0: OK keeps the page open and says why.
    page->findChild<QPushButton*>(u"purGoods.ok"_s)->click();
    NavHarness::settle();
    EXPECT_TRUE(Hud::history().contains(u"最多2位小数"_s));
    EXPECT_EQ(price->text(), u"3.456"_s);
    price->setFocus(Qt::OtherFocusReason);
    // The cursor goes to the end with nothing selected, so Backspace removes just the last digit
    // and 3.456 becomes 3.45.
    price->end(false);
    QTest::keyClick(price, Qt::Key_Backspace);
    EXPECT_EQ(price->text(), u"3.45"_s);
    page->findChild<QPushButton*>(u"purGoods.ok"_s)->click();
    const auto copy = confirmed();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->raw(u"SALEQTY"_s), Json(12.0));
    EXPECT_EQ(copy->raw(u"PURPRICE"_s), Json(3.45));
}

// A quantity may go below zero (a correction), a price may not: the price field refuses the minus
// with the goods form's words and Confirm keeps the page open.
TEST_F(PurGoodsEditorTest, APriceBelowZeroIsRefusedAQuantityIsNot)
{
    // Both kinds of purchase page, in and out, have to follow the same sign rules.
    for (const bool isIn : {true, false}) {
        Hud::dismiss();
        PurGoodsEditor* page = open(goodsLine(1, 2), isIn);
        QLineEdit* qty = edit(page, u"purGoods.qty"_s);
        QLineEdit* price = edit(page, u"purGoods.price"_s);
        type(qty, u"-2"_s);
        type(price, u"-1.5"_s);
        page->findChild<QPushButton*>(u"purGoods.ok"_s)->click();
        NavHarness::settle();
        EXPECT_TRUE(Hud::history().contains(u"不能输入负数"_s)) << isIn;
        EXPECT_FALSE(closed) << "the page stays open";
        // Only the price is typed again. The -2 from the refused attempt is still in the quantity
        // field, so the second OK confirms -2 together with 0.
        type(price, u"0"_s);
        page->findChild<QPushButton*>(u"purGoods.ok"_s)->click();
        const auto copy = confirmed();
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->raw(u"SALEQTY"_s), Json(-2.0));
        EXPECT_EQ(copy->raw(u"PURPRICE"_s), Json(0.0)) << "zero is a price";
    }
}

TEST_F(PurGoodsEditorTest, ClosingWithoutConfirmLeavesTheLineUnchanged)
{
    const GoodsModel line = goodsLine(4, 2);
    PurGoodsEditor* page = open(line);
    type(edit(page, u"purGoods.qty"_s), u"99"_s);
    page->findChild<QPushButton*>(u"purGoods.plus"_s)->click();
    type(edit(page, u"purGoods.price"_s), u"7"_s);
    // The page is popped without OK while it holds 99 + 1 pieces at a price of 7. The caller sees
    // an invalid result, and its line still reads 4 and 2.
    AppNavigator::pop(page);
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, 5000));
    EXPECT_FALSE(result.isValid());
    EXPECT_EQ(line.raw(u"SALEQTY"_s), Json(4.0));
    EXPECT_EQ(line.raw(u"PURPRICE"_s), Json(2.0));
}

TEST(PurGoodsEditorSpoken, HeaderPricesAreSpokenAsMoney)
{
    // The currency sign and the padded zero go, and the unit is spoken after the number: ¥12.50
    // becomes 12.5 元. The second label has no amount and already ends in a space, and no second
    // space is added.
    EXPECT_EQ(PurGoodsEditor::spokenPriceLabel(u"零售价：¥12.50"_s, Json(12.5)), u"零售价： 12.5 元"_s);
    EXPECT_EQ(PurGoodsEditor::spokenPriceLabel(u"进货价 "_s, Json(3)), u"进货价 3 元"_s);
}

TEST(PurInlineNumberField, WritesOnlyNumbersTheCellTakes)
{
    // No value means the text is not a number the cell accepts, which differs from 0. A number in
    // the making such as "1." or ".5" already counts, 99999.99 passes while 100000 does not, and a
    // third decimal as in 1.005 is refused.
    const std::pair<QString, std::optional<double>> typing[] = {
        {u"12"_s, 12},
        {u"1."_s, 1},
        {u".5"_s, 0.5},
        {u"-3"_s, -3},
        {u"1e2"_s, std::nullopt},
        {u"1e"_s, std::nullopt},
        {u"-"_s, std::nullopt},
        {QString(), std::nullopt},
        {u"12abc"_s, std::nullopt},
        {u"99999.99"_s, 99999.99},
        {u"100000"_s, std::nullopt},
        {u"1.005"_s, std::nullopt},
    };
    // The second argument says whether numbers below zero are allowed, as they are for a quantity.
    for (const auto& [text, expected] : typing)
        EXPECT_EQ(PurInlineNumberField::strictNumber(text, true), expected) << text.toStdString();
    // A price cell takes the same numbers except those below zero.
    for (const auto& [text, expected] : typing) {
        // The price expectation is derived from the same table: -3 turns into no value and the
        // other rows stay as they are.
        const auto price = expected && *expected < 0 ? std::nullopt : expected;
        EXPECT_EQ(PurInlineNumberField::strictNumber(text, false), price) << text.toStdString();
    }

    GoodsModel line(JsonMap{{u"SALEQTY"_s, 2.0}, {u"PURPRICE"_s, 3.0}});
    int changes = 0;
    QWidget host;
    // The first flag picks the quantity rather than the price, the second makes the cell editable.
    // The callback counts the changes the cell reports.
    auto* cell = new PurInlineNumberField(
        line, true, u"数量"_s, true, [&] { ++changes; }, &host);
    // A second field gives the focus somewhere to go, so the cell can be left.
    auto* other = new QLineEdit(&host);
    other->move(0, 60);
    host.show();
    host.activateWindow();
    // Focus changes only take effect in an active window, so the steps below would prove nothing
    // without it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    QLineEdit* edit = cell->field()->lineEdit();
    EXPECT_EQ(edit->text(), u"2.00"_s);
    edit->setFocus(Qt::OtherFocusReason);
    edit->clear();
    // Counting starts here, leaving out anything reported while the cell was set up and cleared.
    changes = 0;
    QTest::keyClicks(edit, u"1e"_s);
    EXPECT_EQ(edit->text(), u"1"_s) << "the exponent is refused as it is typed";
    EXPECT_EQ(line.raw(u"SALEQTY"_s), Json(1.0));
    QTest::keyClicks(edit, u"2"_s);
    EXPECT_EQ(line.raw(u"SALEQTY"_s), Json(12.0)) << "the cell shows 12 and writes 12, never 1e2";
    EXPECT_EQ(line.raw(u"PURPRICE"_s), Json(3.0)) << "the quantity cell leaves the price alone";
    edit->clear();
    other->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(line.raw(u"SALEQTY"_s), Json(0.0)) << "an empty cell writes 0 when left";
    // The writes of 1, 12 and 0 make at least three; further notifications are tolerated.
    EXPECT_GE(changes, 3);
}

TEST(PurInlineNumberField, SyncShowsOutsideChangesUnlessEditing)
{
    GoodsModel line(JsonMap{{u"PURPRICE"_s, 3.0}});
    QWidget host;
    auto* cell = new PurInlineNumberField(
        line, false, u"进货价"_s, true, [] {}, &host);
    auto* other = new QLineEdit(&host);
    other->move(0, 60);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    // The cell must not have the focus here, because sync leaves the text alone during editing.
    other->setFocus(Qt::OtherFocusReason);
    line.set(u"PURPRICE"_s, 12.345);
    cell->sync();
    EXPECT_EQ(cell->text(), u"12.35"_s) << "a value changed by the line page replaces the text";

    QLineEdit* edit = cell->field()->lineEdit();
    edit->setFocus(Qt::OtherFocusReason);
    // With everything selected, the typed "4." replaces 12.35 instead of being added to it.
    edit->selectAll();
    QTest::keyClicks(edit, u"4."_s);
    // The line now differs from the text on screen, so a sync that ignored the focus would show
    // 9.00 and destroy the half-typed number.
    line.set(u"PURPRICE"_s, 9.0);
    cell->sync();
    EXPECT_EQ(cell->text(), u"4."_s) << "the text being typed stays";

    // The line still holds the 9 set above. Without the editable flag there is no input field, so
    // callers must expect a null field(), while text() works in both forms.
    PurInlineNumberField plain(line, false, u"进货价"_s, false, [] {});
    EXPECT_EQ(plain.text(), u"9.00"_s);
    EXPECT_EQ(plain.field(), nullptr) << "a read-only bill shows plain text";
}

} // namespace
