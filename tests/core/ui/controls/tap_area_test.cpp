// The tap area: a left release inside runs the action a turn later, or at once when asked; the
// activation keys, the pressed look and what passes on to the parent.

#include "core/ui/controls/tap_area.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Counts the releases and key presses the area passed on.
class Host : public QWidget
{
public:
    int releases = 0;
    int keys = 0;

protected:
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

struct TapFixture
{
    explicit TapFixture(TapArea::Options options = {}, bool withAction = true)
    {
        area = new TapArea(withAction ? std::function<void()>([this] { ++taps; }) : std::function<void()>(), options,
                           &host);
        area->setFocusPolicy(Qt::StrongFocus);
        area->setGeometry(0, 0, 100, 40);
        host.resize(100, 40);
        host.show();
    }
    bool settle()
    {
        return QTest::qWaitFor([this] { return taps > 0; }, 2000);
    }

    Host host;
    TapArea* area = nullptr;
    int taps = 0;
};

TEST(TapAreaTest, ALeftTapRunsTheActionInALaterTurn)
{
    TapFixture f;
    EXPECT_EQ(f.area->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(f.area, Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_EQ(f.taps, 0) << "not inside the release";
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.taps, 1);
    EXPECT_EQ(f.host.releases, 0) << "a tap is not passed on";
}

TEST(TapAreaTest, TheActionMayDeleteTheArea)
{
    Host host;
    int taps = 0;
    QPointer<TapArea> area;
    area = new TapArea(
        [&] {
            ++taps;
            delete area.data();
        },
        &host);
    area->setGeometry(0, 0, 100, 40);
    host.show();
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return area.isNull(); }, 2000));
    EXPECT_EQ(taps, 1);
}

TEST(TapAreaTest, TheImmediateOptionRunsInsideTheRelease)
{
    TapFixture f({.immediate = true});
    QTest::mouseClick(f.area, Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_EQ(f.taps, 1);
    QTest::keyClick(f.area, Qt::Key_Return);
    EXPECT_EQ(f.taps, 1) << "keys stay off unless asked for";
}

TEST(TapAreaTest, OtherButtonsAndReleasesOutsidePassOnWithoutATap)
{
    TapFixture f({.immediate = true});
    QTest::mouseClick(f.area, Qt::RightButton, {}, QPoint(50, 20));
    QTest::mouseRelease(f.area, Qt::LeftButton, {}, QPoint(150, 20));
    EXPECT_EQ(f.taps, 0);
    EXPECT_EQ(f.host.releases, 2);

    TapFixture bare({.keys = true, .immediate = true}, false);
    EXPECT_NE(bare.area->cursor().shape(), Qt::PointingHandCursor) << "no action, no hand";
    QTest::mouseClick(bare.area, Qt::LeftButton, {}, QPoint(50, 20));
    QTest::keyClick(bare.area, Qt::Key_Return);
    EXPECT_EQ(bare.host.releases, 1);
    EXPECT_EQ(bare.host.keys, 1);
}

struct KeyCase
{
    Qt::Key key;
    bool taps;
};

class TapAreaKeyTest : public testing::TestWithParam<KeyCase>
{};

TEST_P(TapAreaKeyTest, ActivationKeysTapAndOthersPassOn)
{
    TapFixture f({.keys = true, .immediate = true});
    QTest::keyClick(f.area, GetParam().key);
    EXPECT_EQ(f.taps, GetParam().taps ? 1 : 0);
    EXPECT_EQ(f.host.keys, GetParam().taps ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, TapAreaKeyTest,
                         testing::Values(KeyCase{Qt::Key_Return, true}, KeyCase{Qt::Key_Enter, true},
                                         KeyCase{Qt::Key_Space, true}, KeyCase{Qt::Key_A, false},
                                         KeyCase{Qt::Key_Escape, false}));

TEST(TapAreaTest, AQueuedKeyTapWaitsForTheNextTurnToo)
{
    TapFixture f({.keys = true});
    QTest::keyClick(f.area, Qt::Key_Space);
    EXPECT_EQ(f.taps, 0);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.taps, 1);
}

TEST(TapAreaTest, ThePressedLookNeedsAPressOnTheAreaThatStaysOnIt)
{
    TapFixture f({.pressedLook = true, .immediate = true});
    QTest::mouseRelease(f.area, Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_EQ(f.taps, 0) << "a release without a press";

    QTest::mousePress(f.area, Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_TRUE(f.area->isPressed());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(f.area, &leave);
    EXPECT_FALSE(f.area->isPressed());
    QTest::mouseRelease(f.area, Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_EQ(f.taps, 0) << "dragged off before the release";

    QTest::mousePress(f.area, Qt::LeftButton, {}, QPoint(50, 20));
    QTest::mouseRelease(f.area, Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_FALSE(f.area->isPressed());
    EXPECT_EQ(f.taps, 1);

    TapFixture plain({.immediate = true});
    QTest::mousePress(plain.area, Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_FALSE(plain.area->isPressed()) << "only the option tracks the press";
}

} // namespace
