// The checkout's painted line list: which line a click or Enter opens once the page has scrolled,
// what a repricing repaints, a theme or text-size change, the swipe onto the delete area, and the
// rows kept when a line goes.

#include "features/pos/widgets/checkout_line_list.h"

#include "core/ui/text/ui_text.h"
#include "shared/sale/pos_retail_calc.h"
#include "shared/widgets/goods_thumbnail.h"
#include "support/language_scope.h"
#include "support/look_scope.h"

#include <QApplication>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

GoodsModel line(int i, const QString& name = QString())
{
    return GoodsModel(JsonMap{{u"ID"_s, u"G%1"_s.arg(i)},
                              {u"NAME"_s, name.isEmpty() ? u"商品 %1"_s.arg(i) : name},
                              {u"PRICE"_s, 2.5 + i},
                              {u"SALEQTY"_s, 1 + i % 3},
                              {u"DISCOUNTRATE"_s, 1},
                              {u"DISCOUNTPRICE"_s, 2.5 + i},
                              {u"GOODSMODE"_s, 0}});
}

// Gives the line a commission with one salesperson earning 1.5. A const reference is enough
// because copies of a GoodsModel share their data; several tests rely on this to change a line
// through a copy.
void assignSaler(const GoodsModel& goods)
{
    JsonMap sale{{u"ID"_s, u"E1"_s}, {u"NAME"_s, u"小王"_s}, {u"MONEY"_s, 1.5}};
    setXgxzGoodsDataArr(
        goods,
        QList<JsonMap>{JsonMap{
            {u"NAME"_s, u"销售提成"_s}, {u"CALCTYPE"_s, 0}, {u"CALCVALUE"_s, 10}, {u"saleArr"_s, JsonList{sale}}}});
}

QList<GoodsModel> cartOf(int n)
{
    QList<GoodsModel> lines;
    for (int i = 0; i < n; ++i) {
        lines.append(line(i));
        if (i % 2 == 0)
            assignSaler(lines.last());
    }
    return lines;
}

// Records the regions the list is asked to paint.
class PaintRecorder : public QObject
{
public:
    // Counts from the moment it is attached, so it is made after the list has been shown and
    // settled; the first painting then stays out of the count.
    explicit PaintRecorder(QWidget* w) { w->installEventFilter(this); }
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            // The region is in the list's own coordinates, as is rowRect, so the two can be
            // compared directly.
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        // Lets the event through: the list still paints, it is only watched.
        return false;
    }
};

// The list in a scrolling body, as the checkout holds it, in a window of a fixed size.
struct Checkout
{
    // The callbacks hold this, so a Checkout must stay where it was made and not be copied or
    // moved. They note the ID of the line they were given, which tells the tests what was opened
    // or deleted.
    explicit Checkout(QList<GoodsModel> cart, QSize size = QSize(520, 420)) : lines(std::move(cart))
    {
        list = new CheckoutLineList({.onOpen = [this](const GoodsModel& l) { opened.append(l.ID()); },
                                     .onDelete = [this](const GoodsModel& l) { deleted.append(l.ID()); },
                                     .moneyColor = [] { return QColor(0xC6, 0x28, 0x28); }});
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(list);
        // The stretch takes up the spare height in a tall window; without it the layout could make
        // the list taller than its rows.
        column->addStretch(1);
        area = new QScrollArea;
        area->setWidgetResizable(true);
        area->setWidget(content);
        auto* outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(area);
        list->setLines(lines);
        window.resize(size);
        window.show();
        // The pictures compare what the rows show: the keys stay off the list, which would mark its
        // current row in whichever window was shown last.
        window.setFocus();
        settle();
    }
    // Handling one event can post others, such as a layout that leads to a repaint, so the queue
    // is run several times.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // A click at a point of the window, delivered to whatever is under it there.
    void clickAt(QPoint inWindow)
    {
        // Takes the innermost widget at that point, as a real click would, so a row hidden by
        // scrolling or covered by another widget is not hit by mistake.
        QWidget* target = window.childAt(inWindow);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&window, inWindow));
    }
    // The centre of a row that is scrolled away lies outside the view, so the row has to be
    // brought into view before this point is clicked.
    QPoint inWindow(int row) const { return list->mapTo(&window, list->rowRect(row).center()); }
    // Only a row that is visible from top to bottom counts; one cut off by the edge does not.
    bool rowInView(int row) const
    {
        const QRect r(list->mapTo(area->viewport(), list->rowRect(row).topLeft()), list->rowRect(row).size());
        return area->viewport()->rect().contains(r);
    }
    // Drags row `row` by dx in steps 16 ms apart, then lets go: 3 px a step is below a fling.
    void drag(int row, int dx, int steps = 10)
    {
        const QPoint from = list->rowRect(row).center();
        QTest::mousePress(list, Qt::LeftButton, {}, from);
        // Multiplying before dividing keeps the steps even in whole pixels and makes the last one
        // land exactly on dx: -60 in 20 steps moves 3 px at a time, -30 in 2 steps moves 15 px.
        for (int s = 1; s <= steps; ++s)
            QTest::mouseMove(list, from + QPoint(dx * s / steps, 0), 16);
        QTest::mouseRelease(list, Qt::LeftButton, {}, from + QPoint(dx, 0), 16);
    }
    // Grabs the whole list, including rows outside the view. The grab paints the list as well, so
    // a PaintRecorder counts it; read the recorder first.
    QImage image() const { return list->grab().toImage(); }

    // The list shows these same lines, so a test changes them here and then calls refresh, or
    // setLines when lines come, go or move.
    QList<GoodsModel> lines;
    QWidget window;
    QScrollArea* area = nullptr;
    CheckoutLineList* list = nullptr;
    QStringList opened, deleted;
};

} // namespace

// One list serves all cases, so each starts from where the last left the scroll position and the
// current row. That is intended: going back up to row 2 starts from the last row, at the far end.
TEST(CheckoutLineList, ClickOrEnterOpensTheLineUnderItAfterScrolling)
{
    LanguageScope language(S::Kind::Zh);
    const struct
    {
        const char* how;
        bool keys;
        int row;
    } cases[] = {{"click, first row", false, 0},     {"click, scrolled to row 23", false, 23},
                 {"click, last row", false, 59},     {"keys to row 17", true, 17},
                 {"keys to the last row", true, 59}, {"keys back up to row 2", true, 2}};
    Checkout c(cartOf(60));
    ASSERT_GT(c.area->verticalScrollBar()->maximum(), 0) << "the list must be taller than the view";
    for (const auto& k : cases) {
        SCOPED_TRACE(k.how);
        c.opened.clear();
        if (k.keys) {
            c.list->setFocus();
            // Home gives a known start, so that k.row presses of Down end exactly on row k.row.
            QTest::keyClick(c.list, Qt::Key_Home);
            for (int i = 0; i < k.row; ++i)
                QTest::keyClick(c.list, Qt::Key_Down);
            EXPECT_EQ(c.list->currentRow(), k.row);
            EXPECT_TRUE(c.rowInView(k.row)) << "moving with the keys scrolls the row into view";
            QTest::keyClick(c.list, Qt::Key_Return);
        } else {
            c.area->ensureWidgetVisible(c.list, 0, 0);
            const QRect r = c.list->rowRect(k.row);
            // ensureVisible expects coordinates of the scrolled content, hence the mapping. The
            // margin of one row height around the centre brings in the whole row and not just its
            // middle.
            c.area->ensureVisible(r.center().x(), c.list->mapTo(c.area->widget(), r.center()).y(), 0, r.height());
            Checkout::settle();
            ASSERT_TRUE(c.rowInView(k.row));
            c.clickAt(c.inWindow(k.row));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !c.opened.isEmpty(); }, 5000));
        // Comparing the whole list of opened IDs also catches a line that was opened twice or a
        // neighbour opened along with it.
        EXPECT_EQ(c.opened, QStringList{u"G%1"_s.arg(k.row)});
    }
}

TEST(CheckoutLineList, RowsStackWithoutGapsAndALongNameTakesTwoLines)
{
    LanguageScope language(S::Kind::Zh);
    QList<GoodsModel> cart = cartOf(5);
    cart[2] = line(2, QString(40, QChar(u'长')));
    Checkout c(cart);
    int y = 0;
    for (int i = 0; i < c.list->count(); ++i) {
        SCOPED_TRACE(i);
        const QRect r = c.list->rowRect(i);
        EXPECT_EQ(r.top(), y);
        EXPECT_EQ(c.list->rowAt(r.center()), i);
        // QRect's bottom is top + height - 1, so this is the last pixel inside the row; one
        // further down belongs to the next row.
        EXPECT_EQ(c.list->rowAt(QPoint(r.left() + 1, r.bottom())), i) << "the last pixel row is this row's";
        // The thumbnail sits at the row's top left inset.
        ASSERT_NE(c.list->thumb(i), nullptr);
        EXPECT_EQ(c.list->thumb(i)->geometry().topLeft(), r.topLeft() + QPoint(16, 10));
        y += r.height();
    }
    EXPECT_EQ(c.list->height(), y) << "the list is as tall as its rows";
    EXPECT_GT(c.list->rowRect(2).height(), c.list->rowRect(1).height()) << "the second name line adds height";
    EXPECT_EQ(c.list->rowRect(0).height(), c.list->rowRect(1).height());
    // Below the last row there is no line to hit, which is reported as -1 and not as the nearest
    // row.
    EXPECT_EQ(c.list->rowAt(QPoint(5, y + 3)), -1);
}

// Changes one line per case, refreshes, and checks the new texts, the area repainted and the final
// picture. The last case changes nothing and must not paint at all.
TEST(CheckoutLineList, RepricingRepaintsOnlyTheRowsThatChanged)
{
    LanguageScope language(S::Kind::Zh);
    const struct
    {
        const char* what;
        int row; // -1: no line changes
        // The line comes by value, yet the change reaches the cart, since copies share their data.
        std::function<void(GoodsModel)> change;
        std::function<void(const CheckoutLineList::RowTexts&)> check;
    } cases[] = {
        {"a new price", 3,
         [](GoodsModel l) {
             l.set(u"DISCOUNTRATE"_s, 0.8);
             l.set(u"DISCOUNTPRICE"_s, 4.4);
         },
         [](const CheckoutLineList::RowTexts& t) {
             EXPECT_EQ(t.price, u"¥4.40"_s);
             EXPECT_EQ(t.discount, u"折扣0.80"_s);
         }},
        {"a new quantity", 0, [](GoodsModel l) { l.set(u"SALEQTY"_s, 7); },
         [](const CheckoutLineList::RowTexts& t) { EXPECT_EQ(t.qty, u"x 7"_s); }},
        {"the commission entered", 1, [](GoodsModel l) { assignSaler(l); },
         [](const CheckoutLineList::RowTexts& t) {
             EXPECT_FALSE(t.missingCommission);
             EXPECT_EQ(t.commission, u"销售提成小王:1.5元"_s);
         }},
        {"nothing", -1, nullptr, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // A height of 900 keeps all six rows in view; a row outside it would not be painted, and
        // the check on the region would have nothing to look at.
        Checkout c(cartOf(6), QSize(520, 900));
        PaintRecorder paints(c.list);
        if (k.change)
            k.change(c.lines[k.row]);
        c.list->refresh();
        Checkout::settle();
        if (k.row < 0) {
            EXPECT_EQ(paints.paints, 0) << "unchanged lines repaint nothing";
            // This case has no check function to call, so the round has to end here.
            continue;
        }
        k.check(c.list->texts(k.row));
        ASSERT_FALSE(paints.painted.isEmpty());
        // What is left of the painted area after taking away the changed row must be empty; one
        // pixel in another row fails the test.
        EXPECT_TRUE(paints.painted.subtracted(QRegion(c.list->rowRect(k.row))).isEmpty())
            << "only the changed row is repainted";
        // What is on screen now is what a list made afresh from the changed lines shows.
        Checkout fresh(c.lines, QSize(520, 900));
        EXPECT_EQ(c.image(), fresh.image());
    }
}

// Changes two rows below the visible part: 30 gets a new price and 31 a longer name. Nothing of
// them is on screen at refresh, so the new texts and heights must be taken up without a paint.
TEST(CheckoutLineList, RowsOutOfViewShowTheirNewTextsOnceScrolledTo)
{
    LanguageScope language(S::Kind::Zh);
    Checkout c(cartOf(40));
    ASSERT_FALSE(c.rowInView(30));
    PaintRecorder paints(c.list);
    GoodsModel(c.lines[30]).set(u"DISCOUNTPRICE"_s, 9.9);
    GoodsModel(c.lines[31]).set(u"NAME"_s, QString(40, QChar(u'长')));
    // Read after the name has changed but before refresh, when the list still has its old row
    // heights. This is the position that row 32 has to move down from.
    const int below = c.list->rowRect(32).top();
    c.list->refresh();
    Checkout::settle();
    EXPECT_GT(c.list->rowRect(32).top(), below) << "a longer name out of view still moves the rows below";
    EXPECT_EQ(c.list->texts(30).price, u"¥9.90"_s);
    const QRect r = c.list->rowRect(30);
    c.area->ensureVisible(0, c.list->mapTo(c.area->widget(), r.center()).y(), 0, r.height());
    Checkout::settle();
    ASSERT_TRUE(c.rowInView(30));
    // A second list made from the changed lines and scrolled in the same way serves as the
    // expected picture. The whole window is compared, so a different scroll position would show as
    // well.
    Checkout fresh(c.lines);
    const QRect f = fresh.list->rowRect(30);
    fresh.area->ensureVisible(0, fresh.list->mapTo(fresh.area->widget(), f.center()).y(), 0, f.height());
    Checkout::settle();
    EXPECT_EQ(c.window.grab().toImage(), fresh.window.grab().toImage()) << "the row scrolled to is painted anew";
}

// Switches the look under a list that is already on screen, and then compares it with one built in
// the new look, which shows up a cached colour, font or height that was not renewed.
TEST(CheckoutLineList, ThemeAndTextSizeChangesRepaintInTheNewLook)
{
    LanguageScope language(S::Kind::Zh);
    const struct
    {
        const char* what;
        UiStyle style;
        Brightness brightness;
        double scale;
    } cases[] = {{"dark", UiStyle::modern, Brightness::dark, 1.0},
                 {"classic", UiStyle::classic, Brightness::light, 1.0},
                 {"larger text", UiStyle::modern, Brightness::light, 1.3}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        LookScope look(UiStyle::modern, Brightness::light);
        Checkout c(cartOf(4), QSize(520, 900));
        // Taken before the recorder is attached, because a grab paints the list too; for the same
        // reason the later picture waits until the count has been read.
        const QImage before = c.image();
        const int rowHeight = c.list->rowRect(0).height();
        PaintRecorder paints(c.list);
        LookScope::apply(k.style, k.brightness);
        UiText::setScale(k.scale);
        Checkout::settle();
        EXPECT_GT(paints.paints, 0) << "the change repaints the list";
        const QImage after = c.image();
        EXPECT_NE(after, before);
        if (k.scale > 1) {
            EXPECT_GT(c.list->rowRect(0).height(), rowHeight) << "rows are measured again in the larger fonts";
        }
        Checkout fresh(c.lines, QSize(520, 900));
        EXPECT_EQ(after, fresh.image()) << "no colour, font or height of the old look is left";
        // Reset only after the fresh list has been compared, since that list must be built at the
        // same scale, and before the next round, which expects to start at 1.0.
        UiText::setScale(1.0);
    }
}

// Texts shortened to fit depend on the width, so the list is narrowed and widened again; both
// times it must look like a list that has had that width from the start.
TEST(CheckoutLineList, ANarrowerListCutsItsTextsAgain)
{
    LanguageScope language(S::Kind::Zh);
    QList<GoodsModel> cart = cartOf(4);
    GoodsModel(cart[1]).set(u"NAME"_s, QString(60, QChar(u'长')));
    Checkout c(cart, QSize(520, 900));
    const QImage wide = c.image();
    // Painted once at each width, so the texts cut for the wide rows are what a stale row would show.
    c.window.resize(300, 900);
    Checkout::settle();
    // Makes sure that the list itself became narrower, and did not keep its width and scroll
    // sideways, in which case the comparison would prove nothing.
    ASSERT_LT(c.list->width(), 300);
    Checkout fresh(c.lines, QSize(300, 900));
    EXPECT_EQ(c.image(), fresh.image()) << "the details and commissions are cut at the new width";
    c.window.resize(520, 900);
    Checkout::settle();
    EXPECT_EQ(c.image(), wide);
}

// A row slides left over a delete area of 100 px. Slow drags are decided by distance, so 60 px
// opens and 30 px springs back, while the same 30 px covered in two steps is fast enough to open.
// Dragging right does nothing.
TEST(CheckoutLineList, DragLeftOpensTheRowOntoItsDeleteArea)
{
    LanguageScope language(S::Kind::Zh);
    const struct
    {
        const char* what;
        int row, dx, steps;
        double open;
    } cases[] = {{"a slow drag past half opens", 2, -60, 20, 1.0},
                 {"a slow drag short of half springs back", 1, -30, 10, 0.0},
                 {"a short fast fling opens", 4, -30, 2, 1.0},
                 {"a drag to the right stays closed", 0, 80, 10, 0.0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Checkout c(cartOf(5), QSize(520, 900));
        c.drag(k.row, k.dx, k.steps);
        // swipeValue runs from 0.0, closed, to 1.0, fully open, and the row may still be moving
        // after the release, so its end position is waited for.
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.list->swipeValue(k.row) == k.open; }, 5000))
            << c.list->swipeValue(k.row);
        for (int i = 0; i < c.list->count(); ++i) {
            if (i != k.row) {
                EXPECT_EQ(c.list->swipeValue(i), 0.0) << "row " << i << " does not move";
            }
        }
        // Gives an opening that arrives late the chance to show up before the list of opened lines
        // is checked.
        Checkout::settle();
        EXPECT_TRUE(c.opened.isEmpty()) << "a drag is no tap";
    }

    // Open, a tap on the shifted content only closes the row; open again, a tap on the delete
    // area deletes this row's line.
    Checkout c(cartOf(5), QSize(520, 900));
    // Dragged 140 px, further than the area is wide, yet the value stops at 1.0 and the row at 100
    // px.
    c.drag(3, -140);
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.list->swipeValue(3) == 1.0; }, 5000));
    // The thumbnail's usual inset of 16 less the 100 px shift, which puts it at -84, past the left
    // edge.
    EXPECT_EQ(c.list->thumb(3)->x(), 16 - 100) << "the thumbnail moves with its row";
    const QRect r = c.list->rowRect(3);
    // 150 px from the left is still on the shifted content, well clear of the delete area at the
    // right edge.
    QTest::mouseClick(c.list, Qt::LeftButton, {}, QPoint(r.left() + 150, r.center().y()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.list->swipeValue(3) == 0.0; }, 5000));
    Checkout::settle();
    EXPECT_TRUE(c.opened.isEmpty());
    EXPECT_TRUE(c.deleted.isEmpty());

    c.drag(3, -140);
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.list->swipeValue(3) == 1.0; }, 5000));
    // 20 px from the right edge lies inside the 100 px that the open row uncovers.
    QTest::mouseClick(c.list, Qt::LeftButton, {}, QPoint(r.right() - 20, r.center().y()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.deleted.isEmpty(); }, 5000));
    EXPECT_EQ(c.deleted, QStringList{u"G3"_s});
    EXPECT_TRUE(c.opened.isEmpty());
}

// Remembers the thumbnails by pointer, because equal looks are not enough: a kept line must keep
// the very same widget, also when its row number changes.
TEST(CheckoutLineList, RemovingALineKeepsTheOtherRowsAndMovesThemUp)
{
    LanguageScope language(S::Kind::Zh);
    Checkout c(cartOf(5), QSize(520, 900));
    QList<GoodsThumb*> thumbs;
    for (int i = 0; i < 5; ++i)
        thumbs.append(c.list->thumb(i));
    const QRect second = c.list->rowRect(1);
    c.lines.removeAt(1);
    c.list->setLines(c.lines);
    Checkout::settle();
    ASSERT_EQ(c.list->count(), 4);
    const QList<int> kept = {0, 2, 3, 4};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c.list->thumb(i), thumbs[kept[i]]) << "a kept line keeps its thumbnail (and its loaded photo)";
        EXPECT_EQ(c.list->line(i).ID(), u"G%1"_s.arg(kept[i]));
        EXPECT_EQ(c.list->thumb(i)->y(), c.list->rowRect(i).top() + 10);
    }
    EXPECT_EQ(c.list->rowRect(1).top(), second.top()) << "the next row takes the removed one's place";
    // The old thumbnail may be deleted a little later than its line, so the number of children is
    // waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.list->findChildren<GoodsThumb*>().size() == 4; }, 5000))
        << "the removed line's thumbnail goes";
    // Tab goes from the list through the thumbnails in the order of the rows, also once the last
    // line has moved to the top.
    c.lines.move(3, 0);
    c.list->setLines(c.lines);
    Checkout::settle();
    ASSERT_EQ(c.list->thumb(0), thumbs[4]);
    QWidget* w = c.list;
    for (int i = 0; i < 4; ++i) {
        // Steps over widgets that Tab does not stop at. The focus chain is a ring, so coming back
        // to the list ends the search; otherwise a missing tab stop would loop forever instead of
        // failing the check.
        do
            w = w->nextInFocusChain();
        while (w != c.list && !(w->focusPolicy() & Qt::TabFocus));
        EXPECT_EQ(w, c.list->thumb(i)) << "tab stop " << i;
    }
}
