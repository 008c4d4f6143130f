// Transient messages: what replaces what, the blocking flag, popups on top and the bounded history.

#include "core/ui/dialogs.h"
#include "core/ui/hud.h"
#include "support/await_task.h"
#include "support/nav_harness.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class HudTest : public ::testing::Test
{
protected:
    NavHarness nav{QSize(800, 600)};
    void SetUp() override
    {
        nav.setRoot(u"HomePage"_s);
        // Timers run at a hundredth, so 1.5 s takes 15 ms, while the visibleDurationMs property
        // still gives the full figure the tests compare.
        Hud::setDurationScale(0.01);
        // The probe is static and the accessibility test leaves its last one set, so each test
        // starts by removing it.
        Hud::setAccessibleNavigationProbe({});
    }
    void TearDown() override
    {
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
    // One barrier after two waitings: the second takes the place of the first and does not stack
    // on it.
    EXPECT_EQ(nav.navigator->findChildren<QWidget*>(u"hud-waiting-barrier"_s).size(), 1);
    EXPECT_TRUE(Hud::blocksInteractionNotifier()->value());
    Hud::error(u"failed"_s);
    EXPECT_EQ(Hud::waitingOverlay(), nullptr);
    EXPECT_FALSE(Hud::waitingActive());
    EXPECT_FALSE(Hud::blocksInteractionNotifier()->value());
    ASSERT_NE(Hud::snackBar(), nullptr);
    EXPECT_EQ(Hud::snackBar()->property("visibleDurationMs").toInt(), 1500);
    // The history is shared between tests, so only its last three entries are compared.
    EXPECT_EQ(Hud::history().mid(Hud::history().size() - 3), (QStringList{u"A"_s, u"B"_s, u"failed"_s}));
}

TEST_F(HudTest, TwoLoadingsInOneFrameInsertOnlyTheSecondPrompt)
{
    Hud::loading(u"first"_s);
    Hud::loading(u"second"_s);
    EXPECT_TRUE(Hud::blocksInteractionNotifier()->value());
    // Both calls come before the frame in which a prompt is inserted, so the first never gets a
    // widget; interaction is blocked already before that frame.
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
        // Copies the flag into the probe, which is still held after this case's c is gone.
        Hud::setAccessibleNavigationProbe([accessible = c.accessible] { return accessible; });
        Hud::toast(u"t"_s);
        ASSERT_NE(Hud::snackBar(), nullptr);
        EXPECT_EQ(Hud::snackBar()->property("visibleDurationMs").toInt(), c.expectedMs);
        EXPECT_EQ(Hud::snackBar()->findChild<QWidget*>(u"hud-close"_s) != nullptr, c.accessible);
    }
    // The probe still answers true from the last case: ten seconds is a floor there, so 2000
    // becomes 10000 and 12000 stays.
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

// The loop sends 0 to kHistoryLimit + 49, fifty more than fit, so 0 to 49 fall out and 50 is the
// oldest left. Whatever earlier tests wrote is pushed out as well.
TEST_F(HudTest, HistoryKeepsOnlyTheRecentTexts)
{
    for (int i = 0; i < Hud::kHistoryLimit + 50; ++i)
        Hud::toast(QString::number(i));
    EXPECT_EQ(Hud::history().size(), Hud::kHistoryLimit);
    EXPECT_EQ(Hud::history().last(), QString::number(Hud::kHistoryLimit + 49));
    EXPECT_EQ(Hud::history().first(), QString::number(50));
}

TEST(HudInit, KeepsTheContentOrGivesAnEmptyBox)
{
    auto builder = Hud::init();
    QWidget content;
    EXPECT_EQ(builder(&content), &content);
    // A box made for null belongs to the caller, unlike the content above, which is handed
    // straight back.
    std::unique_ptr<QWidget> empty(builder(nullptr));
    EXPECT_EQ(empty->maximumSize(), QSize(0, 0));
}

} // namespace
