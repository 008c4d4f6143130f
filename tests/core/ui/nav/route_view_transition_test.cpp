/*
 * Checks how a view enters and leaves the screen as its route is pushed or popped. Two table tests
 * call the calculations directly: one turns a route's kind and frame into a style, durations and
 * curves, the other turns a style and a progress value into opacity, scale and offset. The fixture
 * tests go through a Navigator instead and inspect the view, its animation and its effect. The
 * duration scale is static state shared by them, so the fixture sets it around every test.
 * Animations are stepped with setCurrentTime or ended with finishTransition rather than waited
 * for.
 */
#include "support/nav_harness.h"

#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/route_view.h"
#include "core/ui/nav/route_view_transition.h"
#include "support/await_task.h"

#include <QGraphicsEffect>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace {

struct KindCase
{
    const char* label;
    RouteKind kind;
    RouteFrame frame;
    bool direct;
    TransitionStyle style;
    int forward, reverse;
};

TEST(RouteTransitionSpec, FollowsTheRouteKind)
{
    // The direct flag outranks the kind: the first and last rows describe the same dialog route,
    // yet the direct one gets no style and zero durations.
    const KindCase cases[] = {
        {"adaptive dialog", RouteKind::adaptivePresentation, RouteFrame::dialog, false, TransitionStyle::fadeScale, 220,
         180},
        {"side sheet", RouteKind::adaptivePresentation, RouteFrame::side, false, TransitionStyle::slideFromRight, 220,
         180},
        {"pane route", RouteKind::adaptivePane, RouteFrame::fill, false, TransitionStyle::fade, 180, 160},
        {"pane popup", RouteKind::popup, RouteFrame::popup, false, TransitionStyle::fade, 160, 160},
        {"page", RouteKind::hostOriginPage, RouteFrame::fill, false, TransitionStyle::zoom, 300, 300},
        {"bottom sheet", RouteKind::bottomSheet, RouteFrame::sheet, false, TransitionStyle::slideFromBottom, 250, 200},
        {"set root", RouteKind::page, RouteFrame::fill, true, TransitionStyle::none, 0, 0},
        {"direct dialog", RouteKind::adaptivePresentation, RouteFrame::dialog, true, TransitionStyle::none, 0, 0},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.label);
        Route route(c.kind, QStringLiteral("P"), nullptr);
        // The kind alone does not settle the style: adaptivePresentation fades and scales in a
        // dialog frame but slides from the right in a side frame.
        route.setFrame(c.frame);
        const TransitionSpec s = RouteTransitions::forRoute(route, c.direct);
        EXPECT_EQ(s.style, c.style);
        EXPECT_EQ(s.forwardMs, c.forward);
        EXPECT_EQ(s.reverseMs, c.reverse);
    }
    Route dialog(RouteKind::adaptivePresentation, QStringLiteral("P"), nullptr);
    const TransitionSpec s = RouteTransitions::forRoute(dialog, false);
    EXPECT_EQ(s.forwardCurve, QEasingCurve::OutCubic);
    EXPECT_EQ(s.reverseCurve, QEasingCurve::InCubic);
}

// One progress value t for a frame of the given size, with the opacity, scale and pixel offset
// expected there.
struct FrameCase
{
    const char* label;
    TransitionStyle style;
    double t;
    QSizeF frame;
    double opacity, scale, dx, dy;
};

TEST(RouteTransitionFrame, InterpolatesOpacityScaleAndOffset)
{
    const QSizeF view(1300, 800);
    // An offset is the frame's own extent times the progress still to go: a 400 wide side sheet at
    // 0.75 is 400 * 0.25 = 100 to the right, and a 300 high bottom sheet at 0.25 is 225 down. The
    // dialog's scale covers only the last 0.04, so half way it is 0.98.
    const FrameCase cases[] = {
        {"dialog starts small and clear", TransitionStyle::fadeScale, 0, {560, 400}, 0, 0.96, 0, 0},
        {"dialog half way", TransitionStyle::fadeScale, 0.5, {560, 400}, 0.5, 0.98, 0, 0},
        {"dialog in place", TransitionStyle::fadeScale, 1, {560, 400}, 1, 1, 0, 0},
        {"side sheet off by its width", TransitionStyle::slideFromRight, 0, {400, 800}, 1, 1, 400, 0},
        {"side sheet quarter left", TransitionStyle::slideFromRight, 0.75, {400, 800}, 1, 1, 100, 0},
        {"full page slides the whole view", TransitionStyle::slideFromRight, 0, {1300, 800}, 1, 1, 1300, 0},
        {"sheet below the edge", TransitionStyle::slideFromBottom, 0.25, {640, 300}, 1, 1, 0, 225},
        {"fade", TransitionStyle::fade, 0.3, {400, 300}, 0.3, 1, 0, 0},
        {"progress past the end is clamped", TransitionStyle::zoom, 1.4, {400, 300}, 1, 1, 0, 0},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.label);
        const TransitionFrame f = RouteTransitions::frameAt(c.style, c.t, c.frame, view);
        EXPECT_DOUBLE_EQ(f.opacity, c.opacity);
        EXPECT_DOUBLE_EQ(f.scale, c.scale);
        EXPECT_DOUBLE_EQ(f.offset.x(), c.dx);
        EXPECT_DOUBLE_EQ(f.offset.y(), c.dy);
    }
}

// Transitions on, as in the running program; the animations are driven by hand.
class PlayingTransitions : public ::testing::Test
{
protected:
    void SetUp() override { RouteTransitions::setDurationScale(1); }
    // Back to zero, so tests that run later in the same process do not inherit playing
    // transitions.
    void TearDown() override { RouteTransitions::setDurationScale(0); }
    // The cast gives null if the top route's view is not a RouteView; callers use the result on
    // the understanding that it is one.
    static RouteView* topView(Navigator* navigator) { return qobject_cast<RouteView*>(navigator->top()->view()); }
};

TEST_F(PlayingTransitions, DialogFadesInWithoutMovingTheFrameOrDelayingTheLifecycle)
{
    NavHarness nav(QSize(1000, 800));
    nav.setRoot(QStringLiteral("HomePage"));
    EXPECT_EQ(topView(nav.navigator)->transition(), nullptr) << "the root appears at once";

    ProbePage* dialog = nav.page(QStringLiteral("PickerPage"));
    AppNavigator::pushAdaptive(dialog, PresentKind::dialog);
    RouteView* view = topView(nav.navigator);
    ASSERT_NE(view->transition(), nullptr);
    // Taken at the start of the entrance and compared again half way, which shows that the effect
    // draws the motion while the widget's geometry stays put.
    const QRect placed = view->frameWidget()->geometry();
    EXPECT_NE(view->frameWidget()->graphicsEffect(), nullptr);
    NavHarness::settle();
    EXPECT_EQ(nav.log.count(QStringLiteral("PickerPage:appear")), 1) << "a page in its entrance is shown";

    // Half of the dialog's 220 ms entrance. OutCubic maps 0.5 to 1 - 0.5 cubed = 0.875, hence an
    // opacity between 0.5 and 1 below.
    view->transition()->setCurrentTime(110);
    EXPECT_EQ(view->frameWidget()->geometry(), placed);
    auto* effect = qobject_cast<TransitionEffect*>(view->frameWidget()->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_GT(effect->frame().opacity, 0.5) << "ease-out runs ahead of linear time";
    EXPECT_LT(effect->frame().opacity, 1.0);

    view->finishTransition();
    EXPECT_EQ(view->transition(), nullptr);
    EXPECT_EQ(view->frameWidget()->graphicsEffect(), nullptr);
}

TEST_F(PlayingTransitions, PoppedViewStaysOnTopUntilItsExitEnds)
{
    NavHarness nav(QSize(1000, 800));
    nav.setRoot(QStringLiteral("HomePage"));
    ProbePage* dialog = nav.page(QStringLiteral("PickerPage"));
    auto task = AppNavigator::pushAdaptive(dialog, PresentKind::dialog);
    // A guarded pointer, because the view is destroyed during the test and must then read as null.
    QPointer<RouteView> view = topView(nav.navigator);
    // Ends the entrance first, so the transition found after the pop can only be the exit.
    view->finishTransition();
    NavHarness::settle();
    // Drops the events of the setup, so the counts at the end cover the pop alone.
    nav.log.clear();

    AppNavigator::pop(dialog, 7);
    NavHarness::settle();
    EXPECT_EQ(nav.navigator->routes().size(), 1);
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->testAttribute(Qt::WA_TransparentForMouseEvents)) << "the leaving dialog takes no clicks";
    ASSERT_NE(view->transition(), nullptr);
    EXPECT_EQ(awaitTask(std::move(task)).toInt(), 7) << "the result does not wait for the exit";

    // Ending the exit releases the view; the settle that follows lets its removal happen before
    // the pointer is checked.
    view->finishTransition();
    NavHarness::settle();
    EXPECT_FALSE(view);
    EXPECT_EQ(nav.log.count(QStringLiteral("HomePage:appear")), 1)
        << "the page beneath hears of its return without waiting for the exit";
    EXPECT_EQ(nav.log.count(QStringLiteral("PickerPage:disappear")), 1);
}

// A page whose layout asks to be redone once it is shown.
class LabelPage : public AppPage
{
public:
    LabelPage() { (new QVBoxLayout(this))->addWidget(new QLabel(QStringLiteral("Label"))); }
    QString routeName() const override { return QStringLiteral("LabelPage"); }
};

TEST_F(PlayingTransitions, DialogClosedBeforeItsLayoutSettledLeavesAtItsOwnSize)
{
    NavHarness nav(QSize(1000, 800));
    nav.setRoot(QStringLiteral("HomePage"));
    auto* dialog = new LabelPage;
    AppNavigator::pushAdaptive(dialog, PresentKind::dialog);
    QPointer<RouteView> view = topView(nav.navigator);
    // Runs one frame to place the dialog without settling, which would also handle the layout
    // request this test needs to keep pending.
    FrameScheduler::instance().runFrame();
    const QRect placed = view->frameWidget()->geometry();
    // Unless the dialog is narrower than the window, the last comparison could not tell its own
    // size from the window's.
    ASSERT_LT(placed.width(), 1000);

    // Its content's layout request is still queued when it goes, and is handled once the route is gone.
    AppNavigator::pop(dialog);
    NavHarness::settle();
    ASSERT_TRUE(view);
    ASSERT_NE(view->transition(), nullptr);
    // The view outlives its route while it leaves, so code running during an exit must cope with a
    // null route.
    EXPECT_EQ(view->route(), nullptr);
    EXPECT_EQ(view->frameWidget()->geometry(), placed) << "the leaving dialog keeps its size, not the window's";
}

TEST_F(PlayingTransitions, BatchPopPlaysOnlyTheTopExit)
{
    NavHarness nav(QSize(1000, 800));
    nav.setRoot(QStringLiteral("HomePage"));
    for (const char* name : {"A", "B", "C"}) {
        nav.push(QString::fromLatin1(name));
        // Each entrance is ended here, otherwise one still running could be counted as an exit
        // below.
        topView(nav.navigator)->finishTransition();
    }
    nav.log.clear();
    AppNavigator::popToRoot();
    NavHarness::settle();
    // A and B were already covered by the page above them, so removing them logs nothing.
    EXPECT_EQ(nav.log.events, (QStringList{QStringLiteral("C:disappear"), QStringLiteral("HomePage:appear")}));
    int leaving = 0;
    for (RouteView* v : nav.navigator->findChildren<RouteView*>(Qt::FindDirectChildrenOnly))
        if (v->transition())
            ++leaving;
    EXPECT_EQ(leaving, 1);
}

TEST_F(PlayingTransitions, ScaleZeroSkipsEveryTransition)
{
    // Overrides the scale of 1 from SetUp, before any route is pushed.
    RouteTransitions::setDurationScale(0);
    NavHarness nav(QSize(1000, 800));
    nav.setRoot(QStringLiteral("HomePage"));
    ProbePage* dialog = nav.page(QStringLiteral("PickerPage"));
    AppNavigator::pushAdaptive(dialog, PresentKind::side);
    QPointer<RouteView> view = topView(nav.navigator);
    EXPECT_EQ(view->transition(), nullptr);
    EXPECT_EQ(view->frameWidget()->graphicsEffect(), nullptr);
    AppNavigator::pop(dialog);
    NavHarness::settle();
    // With no exit to play, settling is enough for the view to be gone; no finishTransition is
    // needed.
    EXPECT_FALSE(view);
}

} // namespace
