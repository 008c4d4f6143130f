// The swipe row's drag and its tap: what the cashier, stock and purchase rows share.

#include "core/ui/controls/swipe_delete_row.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

TEST(SwipeDrag, TellsADragFromATapAndMeasuresTheFling)
{
    const struct
    {
        const char* what;
        double moveTo; // x of the one move after a press at 100 (time 1000, move at 1010)
        qint64 releaseAt;
        bool drag;
        double velocity;
    } cases[] = {
        {"inside the slop: a tap", 97, 1020, false, 0},
        {"at the slop: a drag", 96, 1020, true, -400},
        {"to the right, quickly", 120, 1015, true, 2000},
        {"held still before letting go: no fling", 60, 1111, true, 0},
    };
    for (const auto& c : cases) {
        SwipeDrag drag;
        drag.press(QPointF(100, 10), 1000);
        const std::optional<double> dx = drag.move(QPointF(c.moveTo, 10), 1010);
        EXPECT_EQ(dx.has_value(), c.drag) << c.what;
        if (dx) {
            EXPECT_DOUBLE_EQ(*dx, c.moveTo - 100) << c.what;
        }
        const std::optional<double> velocity = drag.release(c.releaseAt);
        ASSERT_EQ(velocity.has_value(), c.drag) << c.what;
        if (velocity) {
            EXPECT_DOUBLE_EQ(*velocity, c.velocity) << c.what;
        }
        EXPECT_FALSE(drag.isPressed()) << c.what;
    }
    SwipeDrag idle;
    EXPECT_FALSE(idle.move(QPointF(0, 0), 5).has_value()) << "a move without a press is no drag";
}

namespace {

// A 300 × 60 row over a label; the events go to the row itself, as presses the content leaves do.
struct TapRow
{
    explicit TapRow(bool enabled = true)
    {
        row = new SwipeDeleteRow(
            new QLabel(u"line"_s), [this] { ++deletes; }, u"Delete"_s, enabled, &window);
        row->setOnTap([this] { ++taps; });
        row->setGeometry(0, 0, 300, 60);
        window.resize(300, 60);
        window.show();
        QApplication::processEvents();
    }
    void send(QEvent::Type type, double x, quint64 time)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(x, 30), row->mapToGlobal(QPointF(x, 30)), button, held, Qt::NoModifier);
        e.setTimestamp(time);
        QApplication::sendEvent(row, &e);
    }
    void tap(double x)
    {
        send(QEvent::MouseButtonPress, x, 1000);
        send(QEvent::MouseButtonRelease, x, 1050);
    }
    QWidget window;
    SwipeDeleteRow* row = nullptr;
    int taps = 0;
    int deletes = 0;
};

} // namespace

TEST(SwipeDeleteRow, ATapOnAClosedRowRunsItsTapButNotAfterADragNorOnAnOpenRow)
{
    TapRow r;
    r.tap(150);
    EXPECT_EQ(r.taps, 1);

    // A drag ends as a drag: no tap.
    r.send(QEvent::MouseButtonPress, 250, 2000);
    r.send(QEvent::MouseMove, 200, 2300);
    r.send(QEvent::MouseMove, 150, 2600);
    r.send(QEvent::MouseButtonRelease, 150, 2610);
    EXPECT_EQ(r.taps, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.row->value() == 1; }, 5000));

    // Open, a tap only closes the row.
    r.tap(50);
    EXPECT_EQ(r.taps, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.row->value() == 0; }, 5000));
    EXPECT_EQ(r.deletes, 0);
}

TEST(SwipeDeleteRow, TheOpenDistanceSetsTheTravelAndTheAreaWidth)
{
    TapRow r;
    r.row->setOpenDistance(120);
    r.row->dragBy(-60);
    EXPECT_DOUBLE_EQ(r.row->value(), 0.5);
    r.row->dragBy(-200);
    ASSERT_EQ(r.row->value(), 1);
    EXPECT_EQ(r.row->deleteArea()->geometry(), QRect(180, 0, 120, 60));
}

TEST(SwipeDeleteRow, ADisabledRowNeverOpensAndOffersNoDeletion)
{
    TapRow r(false);
    r.send(QEvent::MouseButtonPress, 250, 1000);
    r.send(QEvent::MouseMove, 100, 1010);
    r.send(QEvent::MouseButtonRelease, 100, 1020);
    EXPECT_EQ(r.row->value(), 0);
    EXPECT_EQ(r.row->deleteArea(), nullptr);
    EXPECT_EQ(r.row->deleteAction(), nullptr);
}

TEST(SwipeDeleteRow, AnimationTimeIsTheShareOfTheWayLeft)
{
    EXPECT_EQ(SwipeDeleteRow::animationMs(0, 1), 200);
    EXPECT_EQ(SwipeDeleteRow::animationMs(0.75, 1), 50);
    EXPECT_EQ(SwipeDeleteRow::animationMs(1, 1), 1) << "never zero: a zero-length animation would not run";
}
