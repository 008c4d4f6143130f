// Transient messages: what replaces what, the blocking flag, popups on top and the bounded history.

#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "support/await_task.h"
#include "support/nav_harness.h"

#include <QImage>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Puts Hud messages up through a navigator and checks, after each step, which widget is showing,
// whether interaction is blocked and what the history holds. Hud is reached through static calls,
// so settings outlast a test: the fixture shortens the durations and clears the accessibility
// probe before each of its tests, then dismisses what is left and restores the scale. Waiting
// tests add a clock stepped by hand, which makes elapsed times exact. The prompt test runs one
// frame by hand and then lets scaled real time pass. The builder test at the end needs no
// navigator.
class HudTest : public ::testing::Test
{
protected:
    NavHarness nav{QSize(800, 600)};
    void SetUp() override
    {
        nav.setRoot(u"HomePage"_s);
        // At 0.01 a 1500 ms message lasts about 15 ms of real time, while the visibleDurationMs
        // property the tests read stays unscaled.
        Hud::setDurationScale(0.01);
        Hud::setAccessibleNavigationProbe({});
    }
    void TearDown() override
    {
        // Dismissing comes first, while nav still exists: members are destroyed only after
        // TearDown returns.
        Hud::dismiss();
        Hud::setDurationScale(1.0);
        NavHarness::settle();
    }
};

TEST_F(HudTest, ErrorRemovesTheWaitingOverlayAndShowsAtOnce)
{
    Hud::waiting(u"A"_s);
    Hud::waiting(u"B"_s);
    ASSERT_NE(Hud::waitingOverlay(), nullptr);
    EXPECT_EQ(Hud::waitingOverlay()->findChild<QLabel*>(u"hud-waiting-text"_s)->text(), u"B"_s);
    EXPECT_EQ(nav.navigator->findChildren<QWidget*>(u"hud-waiting-barrier"_s).size(), 1);
    EXPECT_TRUE(Hud::blocksInteractionNotifier()->value());
    Hud::error(u"failed"_s);
    EXPECT_EQ(Hud::waitingOverlay(), nullptr);
    EXPECT_FALSE(Hud::waitingActive());
    EXPECT_FALSE(Hud::blocksInteractionNotifier()->value());
    ASSERT_NE(Hud::snackBar(), nullptr);
    EXPECT_EQ(Hud::snackBar()->property("visibleDurationMs").toInt(), 1500);
    // Comparing only the last three entries keeps the check independent of texts that were in the
    // history before.
    EXPECT_EQ(Hud::history().mid(Hud::history().size() - 3), (QStringList{u"A"_s, u"B"_s, u"failed"_s}));
}

// A clock the test steps: each step is one beat.
class SteppedClock : public HudClock
{
public:
    qint64 nowMs() const override { return now; }
    void advance(qint64 ms)
    {
        now += ms;
        emit ticked();
    }
    // A start far from zero exposes an overlay that shows the clock reading itself: it would
    // already report over 100 seconds at the first step.
    qint64 now = 100'000;
};

class HudWaitingTest : public HudTest
{
protected:
    SteppedClock clock;
    void SetUp() override
    {
        HudTest::SetUp();
        Hud::setClock(&clock);
    }
    void TearDown() override
    {
        HudTest::TearDown();
        // The clock is a member of this fixture, so Hud has to let go of it before the fixture is
        // destroyed.
        Hud::setClock(nullptr);
    }
    QWidget* part(const QString& name) const
    {
        return Hud::waitingOverlay() ? Hud::waitingOverlay()->findChild<QWidget*>(name) : nullptr;
    }
    QString waited() const
    {
        auto* label = qobject_cast<QLabel*>(part(u"hud-waiting-elapsed"_s));
        // No overlay, no label and a hidden label all give an empty string, which is what the
        // steps before three seconds expect.
        return label && label->isVisible() ? label->text() : QString();
    }
    QImage spinnerPicture() const { return part(u"hud-waiting-spinner"_s)->grab().toImage(); }
};

// The spinner turns from the first beat; once the wait passes a few seconds the overlay says how
// long it has lasted, counting on through a change of text, and a new wait counts from zero.
TEST_F(HudWaitingTest, TheOverlayTurnsFromTheStartAndSaysHowLongItHasWaited)
{
    Hud::waiting();
    NavHarness::settle();
    ASSERT_NE(part(u"hud-waiting-spinner"_s), nullptr);
    EXPECT_TRUE(part(u"hud-waiting-spinner"_s)->isVisible());
    const QImage before = spinnerPicture();
    clock.advance(250);
    EXPECT_NE(spinnerPicture(), before) << "the spinner moves with the clock";

    const struct
    {
        qint64 at; // since the overlay went up
        const char* waited;
    } steps[] = {{2'999, ""}, {3'000, "已等待 3 秒"}, {12'400, "已等待 12 秒"}, {65'000, "已等待 1 分 5 秒"}};
    // The spinner check has already used 250 ms, so the first step advances 2749 ms to land on
    // 2999, and the next only 1 ms.
    qint64 at = 250;
    for (const auto& step : steps) {
        clock.advance(step.at - at);
        at = step.at;
        EXPECT_EQ(waited(), QString::fromUtf8(step.waited)) << step.at;
        // If a new text restarted the count, the 65 second step would read 52 seconds instead of 1
        // minute 5.
        if (step.at == 12'400)
            Hud::waiting(u"正在保存"_s);
    }
    EXPECT_EQ(Hud::waitingOverlay()->findChild<QLabel*>(u"hud-waiting-text"_s)->text(), u"正在保存"_s);

    Hud::dismiss();
    Hud::waiting();
    NavHarness::settle();
    clock.advance(1'000);
    EXPECT_EQ(waited(), QString()) << "a new wait counts from its own start";
}

// Overlapping scopes share one overlay, removed by the last to end whichever began it; an
// overlay shown by other code stays.
TEST_F(HudWaitingTest, WaitScopesShareOneOverlayAndLeaveAnothersAlone)
{
    auto first = std::make_unique<HudWaitScope>();
    auto second = std::make_unique<HudWaitScope>(u"second"_s);
    EXPECT_TRUE(Hud::waitingActive());
    // Held by pointer, the scopes can end in the order they began, which plain locals could not
    // do.
    first.reset();
    EXPECT_TRUE(Hud::waitingActive()) << "the second scope still waits";
    second.reset();
    EXPECT_FALSE(Hud::waitingActive());

    Hud::waiting(u"page"_s);
    {
        const HudWaitScope scope;
    }
    EXPECT_TRUE(Hud::waitingActive());
}

TEST_F(HudTest, TwoLoadingsInOneFrameInsertOnlyTheSecondPrompt)
{
    Hud::loading(u"first"_s);
    Hud::loading(u"second"_s);
    EXPECT_TRUE(Hud::blocksInteractionNotifier()->value());
    FrameScheduler::instance().runFrame();
    ASSERT_NE(Hud::blockingPrompt(), nullptr);
    EXPECT_EQ(Hud::blockingPrompt()->property("hudText").toString(), u"second"_s);
    EXPECT_EQ(nav.navigator->findChildren<QWidget*>(u"hud-show-for-barrier"_s).size(), 1);
    EXPECT_TRUE(Hud::blocksInteractionNotifier()->value());
    // 250 ms in, 1.5 s shown, 250 ms out, scaled down for the test: wait for the prompt to go.
    EXPECT_TRUE(QTest::qWaitFor([] { return Hud::blockingPrompt() == nullptr; }, 5000));
    NavHarness::settle();
    EXPECT_FALSE(Hud::blocksInteractionNotifier()->value());
}

TEST_F(HudTest, AccessibleNavigationKeepsMessagesTenSecondsWithAClose)
{
    struct Case
    {
        bool accessible;
        int expectedMs;
    };
    for (const Case& c : {Case{false, 2000}, Case{true, 10000}}) {
        SCOPED_TRACE(c.accessible);
        // The flag is copied into the probe, which stays installed after the loop, when c no
        // longer exists.
        Hud::setAccessibleNavigationProbe([accessible = c.accessible] { return accessible; });
        Hud::toast(u"t"_s);
        ASSERT_NE(Hud::snackBar(), nullptr);
        EXPECT_EQ(Hud::snackBar()->property("visibleDurationMs").toInt(), c.expectedMs);
        EXPECT_EQ(Hud::snackBar()->findChild<QWidget*>(u"hud-close"_s) != nullptr, c.accessible);
    }
    // The probe still answers true here, so ten seconds is a minimum: a longer duration is kept.
    EXPECT_EQ(Hud::visibleDurationMs(12000), 12000);
}

TEST_F(HudTest, WithADialogOnTopTheMessageIsAPopupSnackBar)
{
    auto dialog = Dialogs::alert(u"open"_s);
    NavHarness::settle();
    Hud::message(u"above"_s);
    EXPECT_EQ(Hud::snackBar(), nullptr);
    ASSERT_NE(Hud::popupSnackBar(), nullptr);
    EXPECT_EQ(Hud::popupSnackBar()->objectName(), u"hud-popup-snack-bar"_s);
    AppNavigator::pop(nav.navigator->top()->content());
    awaitTask(std::move(dialog));
}

TEST_F(HudTest, HistoryKeepsOnlyTheRecentTexts)
{
    for (int i = 0; i < Hud::kHistoryLimit + 50; ++i)
        Hud::toast(QString::number(i));
    EXPECT_EQ(Hud::history().size(), Hud::kHistoryLimit);
    EXPECT_EQ(Hud::history().last(), QString::number(Hud::kHistoryLimit + 49));
    // Texts 0 to 49 have been pushed out, along with anything recorded before this test.
    EXPECT_EQ(Hud::history().first(), QString::number(50));
}

TEST(HudInit, KeepsTheContentOrGivesAnEmptyBox)
{
    auto builder = Hud::init();
    QWidget content;
    EXPECT_EQ(builder(&content), &content);
    // Given no content the builder makes a widget of its own, which the caller has to delete. The
    // content above is returned as it is and stays on the stack.
    std::unique_ptr<QWidget> empty(builder(nullptr));
    EXPECT_EQ(empty->maximumSize(), QSize(0, 0));
}

} // namespace
