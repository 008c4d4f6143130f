// A goods row paints its texts: what a screen reader meets, what the keyboard reaches and what a
// theme change repaints must be what the row of labels gave.

#include "shared/widgets/goods_cells.h"

#include "core/ui/a11y/a11y.h"
#include "language_scope.h"
#include "look_scope.h"
#include "shared/widgets/goods_thumbnail.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Markup, an ampersand and a code: a label of plain text showed and told them as they came.
const QString kName = u"可口可乐 & <b>雪碧</b>"_s;

GoodsModel goodsOf(std::initializer_list<JsonMap::Entry> extra)
{
    JsonMap m{{u"ID"_s, u"G1"_s}, {u"NAME"_s, kName},  {u"CODE"_s, u"6901"_s}, {u"PRICE"_s, 3.5},
              {u"STATUS"_s, 1},   {u"GOODSMODE"_s, 0}, {u"STOCKQTY"_s, 12},    {u"SALEQTY"_s, 0}};
    for (const auto& [k, v] : extra)
        m.insert(k, v);
    return GoodsModel(m);
}

struct Part
{
    QAccessible::Role role;
    QString name;
    bool operator==(const Part&) const = default;
};

void PrintTo(const Part& p, std::ostream* os)
{
    *os << int(p.role) << " \"" << p.name.toStdString() << "\"";
}

// One look of the row, the goods it shows and what a screen reader meets after the row itself.
struct LookCase
{
    const char* what;
    UiStyle style;
    S::Kind language;
    GoodsModel goods;
    GoodsCell::Options options;
    GoodsCell::Look look;
    QList<Part> parts;
};

QList<LookCase> lookCases()
{
    const Part thumb{QAccessible::Button, u"商品图片："_s + kName};
    return {
        {"fixed, with status tags",
         UiStyle::classic,
         S::Kind::Zh,
         goodsOf({{u"ISGIFT"_s, true}, {u"ISSTOCKTIPS"_s, 1}, {u"STATUS"_s, 0}}),
         {.layout = GoodsCellLayout::manage},
         GoodsCell::Look::fixed,
         {thumb,
          {QAccessible::StaticText, kName},
          {QAccessible::StaticText, u"库存:12"_s},
          {QAccessible::StaticText, u"6901"_s},
          {QAccessible::StaticText, u"￥3.50"_s}}},
        {"flowing, the code joined to the name",
         UiStyle::modern,
         S::Kind::En,
         goodsOf({}),
         {.selected = true, .onTap = [] {}},
         GoodsCell::Look::flowing,
         {{QAccessible::Button, u"Product image: "_s + kName},
          {QAccessible::StaticText, kName + u"  6901"_s},
          {QAccessible::StaticText, u"Stock: 12"_s},
          {QAccessible::StaticText, u"￥3.50"_s}}},
        {"card of a service without a code",
         UiStyle::modern,
         S::Kind::Zh,
         goodsOf({{u"CODE"_s, QString()}, {u"GOODSMODE"_s, 1}, {u"SERVICEMINUTE"_s, 30}}),
         {.useCard = true, .onTap = [] {}},
         GoodsCell::Look::card,
         {thumb,
          {QAccessible::StaticText, kName},
          {QAccessible::StaticText, u"时长:30分钟"_s},
          {QAccessible::StaticText, u"￥3.50"_s}}},
    };
}

// Rows in a window of their own, laid out as a list lays them out.
struct Rows
{
    QWidget window;
    QList<GoodsCell*> cells;
    Rows(const LookCase& c, int count)
    {
        auto* column = new QVBoxLayout(&window);
        for (int i = 0; i < count; ++i) {
            cells << new GoodsCell(c.goods, c.options);
            column->addWidget(cells.last());
        }
        column->addStretch(1);
        window.resize(480, 200 * count);
        window.show();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
};

} // namespace

TEST(GoodsCellParts, AScreenReaderMeetsTheRowAndItsPartsInReadingOrder)
{
    A11y::install();
    for (const LookCase& c : lookCases()) {
        SCOPED_TRACE(c.what);
        LookScope look(c.style);
        LanguageScope language(c.language);
        Rows rows(c, 1);
        GoodsCell* cell = rows.cells.first();
        ASSERT_EQ(cell->look(), c.look);
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(cell);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->role(), QAccessible::Button);
        EXPECT_EQ(row->text(QAccessible::Name), GoodsCells::spokenLabel(c.goods, c.options.layout));
        QList<Part> parts;
        for (int i = 0; i < row->childCount(); ++i) {
            QAccessibleInterface* part = row->child(i);
            ASSERT_TRUE(part);
            parts.append({part->role(), part->text(QAccessible::Name)});
            EXPECT_TRUE(row->rect().contains(part->rect())) << parts.last().name.toStdString();
            EXPECT_FALSE(part->state().invisible) << parts.last().name.toStdString();
        }
        EXPECT_EQ(parts, c.parts);
        EXPECT_EQ(cell->partText(u"GoodsCell.name"_s), c.parts.at(1).name) << "a test reads the part as the label";
    }
}

TEST(GoodsCellParts, ARowHoldsNoWidgetButItsThumbnail)
{
    for (const LookCase& c : lookCases()) {
        SCOPED_TRACE(c.what);
        LookScope look(c.style);
        LanguageScope language(c.language);
        Rows rows(c, 1);
        GoodsCell* cell = rows.cells.first();
        const QList<QWidget*> children = cell->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(children.size(), 1);
        EXPECT_TRUE(qobject_cast<GoodsThumb*>(children.first()));
        EXPECT_TRUE(cell->findChildren<QLabel*>().isEmpty()) << "a text is painted, not a label";
        // Where the labels stood: the name first, the detail under it, inside the row.
        const QRect name = cell->partRect(u"GoodsCell.name"_s);
        const QRect detail = cell->partRect(u"GoodsCell.detail"_s);
        EXPECT_FALSE(name.isEmpty());
        EXPECT_GT(detail.top(), name.top());
        EXPECT_TRUE(cell->rect().contains(name.united(detail)));
        EXPECT_GT(name.left(), children.first()->geometry().right()) << "beside the thumbnail";
    }
}

// Tab goes from a row to its thumbnail and on to the next row; Return and Space on a row tap it.
TEST(GoodsCellParts, TheKeyboardReachesEachRowAndItsThumbnail)
{
    LookScope look(UiStyle::modern);
    for (const bool card : {false, true}) {
        SCOPED_TRACE(card ? "card" : "fixed");
        int taps = 0;
        LookCase c = lookCases().at(2);
        c.options = {.useCard = card, .onTap = [&taps] { ++taps; }};
        Rows rows(c, 2);
        rows.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&rows.window));
        GoodsCell* first = rows.cells.at(0);
        GoodsCell* second = rows.cells.at(1);
        first->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(first->hasFocus());
        QTest::keyClick(first, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), first->findChild<GoodsThumb*>());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), second);
        QTest::keyClick(second, Qt::Key_Return);
        QTest::keyClick(second, Qt::Key_Space);
        QApplication::processEvents(); // a tap runs in the next turn
        EXPECT_EQ(taps, 2);
    }
}

// A theme changed while rows are shown reaches every painted text: the row then looks as a row
// built under the new theme, in every look.
TEST(GoodsCellParts, ATurnOfTheThemeRepaintsTheRowAsANewRowWouldBe)
{
    for (const LookCase& c : lookCases()) {
        SCOPED_TRACE(c.what);
        LookScope look(c.style);
        LanguageScope language(c.language);
        Rows before(c, 1);
        const QImage light = before.cells.first()->grab().toImage();
        LookScope::apply(c.style, Brightness::dark);
        Rows fresh(c, 1);
        // The thumbnail a new window gives the focus to shows its ring: neither row has it here.
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        QApplication::processEvents();
        const QImage turned = before.cells.first()->grab().toImage();
        EXPECT_NE(turned, light) << "the dark theme shows";
        EXPECT_EQ(turned, fresh.cells.first()->grab().toImage());
    }
}
