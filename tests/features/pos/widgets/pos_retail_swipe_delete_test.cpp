/*
 * Exercises a cart row that slides left to uncover a delete button, through its drag methods and
 * through mouse events. The row's value runs from 0 for closed to 1 for open, a distance of 100
 * pixels. dragBy() moves the row directly, while endDrag() picks an edge from value and speed and
 * animates to it, so a test has to wait for the edge after ending a drag. Row supplies the shown
 * window and counts the deletions and the taps that get through to the content.
 */
#include "features/pos/widgets/pos_retail_swipe_delete.h"

#include "support/language_scope.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A cart row of 400 × 60 whose content is a button, so a tap that reaches it is counted.
struct Row
{
    // The callbacks capture this, so a Row has to stay where it was built.
    Row()
    {
        content = new QPushButton(u"line"_s);
        QObject::connect(content, &QPushButton::clicked, [this] { ++contentTaps; });
        row = new PosRetailSwipeDelete(
            content, [this] { ++deletes; }, &window);
        row->setGeometry(0, 0, 400, 60);
        window.resize(400, 60);
        window.show();
        QApplication::processEvents();
    }
    bool settlesAt(double v) const
    {
        // The comparison is exact: an animation has to end on 0 or 1 itself, not near it.
        return QTest::qWaitFor([&] { return row->value() == v; }, 5000);
    }
    // A mouse event at x with a chosen timestamp, so the fling speed is what the test says.
    void send(QEvent::Type type, double x, quint64 time)
    {
        // x is in window coordinates. The content moves with the drag, so the receiver is looked
        // up again for each event; where no widget lies, the row gets it.
        QWidget* target = QApplication::widgetAt(window.mapToGlobal(QPoint(int(x), 30)));
        if (!target)
            target = row;
        const QPointF local = target->mapFrom(&window, QPointF(x, 30));
        // In Qt a move names no changed button but lists the held one, and a release names its
        // button but no longer lists it as held.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, local, target->mapToGlobal(local), button, held, Qt::NoModifier);
        e.setTimestamp(time);
        QApplication::sendEvent(target, &e);
    }
    QWidget window;
    QPushButton* content = nullptr;
    PosRetailSwipeDelete* row = nullptr;
    int deletes = 0;
    int contentTaps = 0;
};

} // namespace

TEST(PosRetailSwipeDelete, WhereADragSettles)
{
    // Velocity is in pixels per second, negative to the left. A speed above 300 decides alone;
    // otherwise a value above 0.5 opens, so 0.9 at speed 300 stays open and 0.5 at rest closes.
    const struct
    {
        const char* what;
        double value, velocity, target;
    } cases[] = {
        {"half open without fling closes", 0.5, 0, 0},       {"just past half opens", 0.51, 0, 1},
        {"fast fling left opens from closed", 0.0, -301, 1}, {"fast fling right closes from open", 1.0, 301, 0},
        {"300 is no fling yet (left)", 0.2, -300, 0},        {"300 is no fling yet (right)", 0.9, 300, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PosRetailSwipeDelete::settleTarget(c.value, c.velocity), c.target) << c.what;
}

TEST(PosRetailSwipeDelete, DragMovesTheRowAndTheEndAnimatesToAnEdge)
{
    const struct
    {
        double drag;
        double target;
    } cases[] = {{-50, 0}, {-51, 1}, {-150, 1}};
    for (const auto& c : cases) {
        Row r;
        // A drag of -51 gives the value 0.51 and the content at x -51; -150 would give 1.5 and is
        // held at 1.
        r.row->dragBy(c.drag);
        EXPECT_DOUBLE_EQ(r.row->value(), std::min(1.0, -c.drag / 100)) << c.drag;
        EXPECT_EQ(r.content->x(), -int(std::lround(100 * r.row->value())));
        EXPECT_EQ(r.row->deleteArea()->isVisible(), true);
        r.row->endDrag(0);
        EXPECT_TRUE(r.settlesAt(c.target)) << c.drag;
        EXPECT_EQ(r.row->deleteArea()->isVisible(), c.target == 1);
    }
}

TEST(PosRetailSwipeDelete, DraggingRightNeverGoesBelowClosed)
{
    Row r;
    r.row->dragBy(40);
    EXPECT_EQ(r.row->value(), 0);
    EXPECT_FALSE(r.row->isOpen());
}

TEST(PosRetailSwipeDelete, MouseGesturesOpenByDistanceOrByFling)
{
    {
        // 60 pixels, slowly: past half, opens.
        Row r;
        // 30 pixels in 300 ms is 100 px/s, below the fling limit, so the value 0.6 decides.
        r.send(QEvent::MouseButtonPress, 300, 1000);
        r.send(QEvent::MouseMove, 270, 1300);
        r.send(QEvent::MouseMove, 240, 1600);
        r.send(QEvent::MouseButtonRelease, 240, 1610);
        EXPECT_TRUE(r.settlesAt(1));
        EXPECT_EQ(r.contentTaps, 0);
    }
    {
        // 20 pixels in 10 ms: a fling of 2000 px/s to the left opens from 0.2.
        Row r;
        // By distance alone 0.2 would close, so opening shows that the speed was used.
        r.send(QEvent::MouseButtonPress, 300, 1000);
        r.send(QEvent::MouseMove, 290, 1005);
        r.send(QEvent::MouseMove, 280, 1010);
        r.send(QEvent::MouseButtonRelease, 280, 1012);
        EXPECT_TRUE(r.settlesAt(1));
    }
}

TEST(PosRetailSwipeDelete, TapOnTheDeleteAreaDeletesOnceAndCloses)
{
    LanguageScope language(S::Kind::En);
    Row r;
    r.row->dragBy(-100);
    ASSERT_EQ(r.row->value(), 1);
    QAbstractButton* area = r.row->deleteArea();
    EXPECT_EQ(area->geometry(), QRect(300, 0, 100, 60));
    EXPECT_EQ(area->text(), u"Delete product"_s);
    QTest::mouseClick(area, Qt::LeftButton);
    EXPECT_EQ(r.deletes, 1);
    // At once, not animated.
    EXPECT_EQ(r.row->value(), 0);
    EXPECT_FALSE(area->isVisible());
    EXPECT_EQ(r.contentTaps, 0);
}

TEST(PosRetailSwipeDelete, WhileOpenATapOnTheContentOnlyCloses)
{
    Row r;
    r.row->dragBy(-100);
    // In the open row the content covers x -100 to 300, so a press at 100 lands on it and not on
    // the delete area.
    r.send(QEvent::MouseButtonPress, 100, 1000);
    r.send(QEvent::MouseButtonRelease, 100, 1050);
    EXPECT_TRUE(r.settlesAt(0));
    EXPECT_EQ(r.contentTaps, 0);
    EXPECT_EQ(r.deletes, 0);
    // Closed again, the content takes taps.
    QTest::mouseClick(r.content, Qt::LeftButton);
    EXPECT_EQ(r.contentTaps, 1);
}

TEST(PosRetailSwipeDelete, OffersTheDeletionAsAnActionWithoutTheGesture)
{
    LanguageScope language(S::Kind::ZhHant);
    Row r;
    ASSERT_EQ(r.row->actions().size(), 1);
    QAction* remove = r.row->actions().first();
    EXPECT_EQ(remove->text(), u"刪除商品"_s);
    // The action runs the same callback as the delete button and leaves the row closed.
    remove->trigger();
    EXPECT_EQ(r.deletes, 1);
    EXPECT_FALSE(r.row->isOpen());
}
