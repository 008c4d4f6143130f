/*
 * Drives pages through a navigator and checks the exact order and number of their appear and
 * disappear calls. Probe pages write entries such as "HomePage:appear" to one log held by the
 * harness, and tests clear it after set-up so that only later events count. A first appear waits
 * for a frame, so navigation is followed by a settle before the log is read. The first half covers
 * one stack of routes. The pane fixture adds a nested navigator, where a page can be covered from
 * inside its own stack or from the one around it.
 */
#include "support/nav_harness.h"

#include "core/ui/adaptive/adaptive_page_pane.h"

#include <gtest/gtest.h>

namespace {

class PageLifecycleTest : public ::testing::Test
{
protected:
    NavHarness nav{QSize(1000, 800)};
};

// Sets the root through AppNavigator and runs one frame by hand, so the state between the two can
// be seen. The harness's own setRoot is used where the first appear is only preparation.
TEST_F(PageLifecycleTest, FirstAppearanceComesAfterTheFirstFrame)
{
    auto* root = new ProbePage(QStringLiteral("HomePage"), &nav.log);
    AppNavigator::setRoot(root);
    EXPECT_TRUE(nav.log.events.isEmpty()) << "no appear before the frame";
    FrameScheduler::instance().runFrame();
    EXPECT_EQ(nav.log.events, QStringList{QStringLiteral("HomePage:appear")});
}

TEST_F(PageLifecycleTest, PushOverAPageGivesOneDisappearAndPopOneAppear)
{
    nav.setRoot(QStringLiteral("HomePage"));
    nav.log.clear();
    // The harness's push returns with the lifecycle events already delivered, which is why the log
    // is read here with no settle, unlike after the direct pop below.
    auto* top = nav.push(QStringLiteral("DetailPage"));
    EXPECT_EQ(nav.log.events, (QStringList{QStringLiteral("HomePage:disappear"), QStringLiteral("DetailPage:appear")}));
    nav.log.clear();
    AppNavigator::pop(top);
    nav.settle();
    // The uncovered page is told first, then the popped one.
    EXPECT_EQ(nav.log.events, (QStringList{QStringLiteral("HomePage:appear"), QStringLiteral("DetailPage:disappear")}));
}

TEST_F(PageLifecycleTest, PagePushedAndPoppedWithinOneFrameNeverAppears)
{
    nav.setRoot(QStringLiteral("HomePage"));
    nav.log.clear();
    // The page is only built here and then pushed through AppNavigator. The harness's push would
    // let the page appear before the pop and so miss the case under test.
    auto* page = nav.page(QStringLiteral("FlashPage"));
    AppNavigator::push(page);
    nav.navigator->pop();
    nav.settle();
    EXPECT_EQ(nav.log.count(QStringLiteral("FlashPage:appear")), 0);
    // HomePage is still told that it is back, although the page that covered it never appeared.
    EXPECT_EQ(nav.log.count(QStringLiteral("HomePage:appear")), 1);
}

TEST_F(PageLifecycleTest, PopToRootGivesTheRootOneAppearAfterTheLastPop)
{
    auto* root = nav.setRoot(QStringLiteral("HomePage"));
    for (const char* name : {"APage", "BPage", "CPage", "DPage"})
        nav.push(QString::fromLatin1(name));
    nav.log.clear();
    // Starts at -1 so that a callback that never runs can't be mistaken for a route count.
    int stackWhenRootAppeared = -1;
    // Records the stack size at the moment of the call. There are five routes before popToRoot, so
    // an appear sent during the pops would record a number from 2 to 5 instead of 1.
    root->onAppear = [&] { stackWhenRootAppeared = int(nav.navigator->routes().size()); };

    AppNavigator::popToRoot();
    nav.settle();

    EXPECT_EQ(nav.log.count(QStringLiteral("HomePage:appear")), 1);
    EXPECT_EQ(stackWhenRootAppeared, 1) << "the root is told only once the stack has settled";
    // DPage is left out because it is the top page: nothing has covered it, so its one disappear
    // comes with its own pop and is checked separately below.
    for (const char* name : {"APage", "BPage", "CPage"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(nav.log.count(QString::fromLatin1(name) + ":appear"), 0);
        EXPECT_EQ(nav.log.count(QString::fromLatin1(name) + ":disappear"), 0) << "already disappeared when covered";
    }
    EXPECT_EQ(nav.log.count(QStringLiteral("DPage:disappear")), 1);
    EXPECT_EQ(nav.names(), QStringList{QStringLiteral("HomePage")});
}

TEST_F(PageLifecycleTest, HiddenVisibilityScopeHoldsCallbacksUntilShown)
{
    // A shell page with one tab, hidden at first.
    auto* shell = new PlainPage(QStringLiteral("MainTabsPage"));
    auto* layout = new QVBoxLayout(shell);
    // The scope starts hidden before it holds the page, so the page never has a visible moment in
    // which an appear could be queued.
    auto* tab = new LifecycleVisibility(false);
    layout->addWidget(tab);
    auto* tabPage = new ProbePage(QStringLiteral("ShopTabPage"), &nav.log);
    tab->setChild(tabPage);
    AppNavigator::setRoot(shell);
    nav.settle();
    EXPECT_TRUE(nav.log.events.isEmpty());

    tab->setLifecycleVisible(true);
    EXPECT_TRUE(nav.log.events.isEmpty()) << "the first appear waits for a frame";
    nav.settle();
    EXPECT_EQ(nav.log.events, QStringList{QStringLiteral("ShopTabPage:appear")});

    // From here on there is no settle between a change and its check: once the page has had its
    // first appear, both callbacks must run inside setLifecycleVisible.
    tab->setLifecycleVisible(false);
    EXPECT_EQ(nav.log.events.last(), QStringLiteral("ShopTabPage:disappear"));
    tab->setLifecycleVisible(true);
    EXPECT_EQ(nav.log.events.last(), QStringLiteral("ShopTabPage:appear")) << "later appears come at once";
    // The three are appear, disappear, appear. The checks on last() alone would let a duplicate
    // through.
    EXPECT_EQ(nav.log.events.size(), 3);
}

// The tab page appears, is covered by DetailPage, and its tab is then hidden while it is covered.
// The pop would normally give it an appear, but the hidden scope has to hold that back.
TEST_F(PageLifecycleTest, HiddenTabPageIgnoresPopsAboveIt)
{
    auto* shell = new PlainPage(QStringLiteral("MainTabsPage"));
    auto* layout = new QVBoxLayout(shell);
    auto* tab = new LifecycleVisibility(true);
    layout->addWidget(tab);
    tab->setChild(new ProbePage(QStringLiteral("ShopTabPage"), &nav.log));
    AppNavigator::setRoot(shell);
    nav.settle();
    auto* top = nav.push(QStringLiteral("DetailPage"));
    tab->setLifecycleVisible(false);
    // Cleared after the hide as well as the push, so the tab page's earlier appear is not counted.
    nav.log.clear();
    AppNavigator::pop(top);
    nav.settle();
    EXPECT_EQ(nav.log.count(QStringLiteral("ShopTabPage:appear")), 0);
}

struct PresentationCase
{
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores, as GoogleTest requires.
    const char* label;
    PresentKind kind;
    bool coversPage; // whether the page beneath gets disappear / appear
};

class PresentationLifecycleTest : public ::testing::TestWithParam<PresentationCase>
{};

// Opens and pops one presentation and uses a single expected count for three events: the page
// beneath disappearing, the same page appearing again, and the presented page appearing. For a
// dialog each is 1, for a bottom sheet each is 0.
TEST_P(PresentationLifecycleTest, OnlyPageRoutesCoverThePageBeneath)
{
    NavHarness nav(QSize(1000, 800));
    nav.setRoot(QStringLiteral("HomePage"));
    nav.log.clear();
    auto* presented = nav.page(QStringLiteral("SheetPage"));
    AppNavigator::pushAdaptive(presented, GetParam().kind);
    nav.settle();
    nav.navigator->pop();
    nav.settle();
    const int expected = GetParam().coversPage ? 1 : 0;
    EXPECT_EQ(nav.log.count(QStringLiteral("HomePage:disappear")), expected);
    EXPECT_EQ(nav.log.count(QStringLiteral("HomePage:appear")), expected);
    EXPECT_EQ(nav.log.count(QStringLiteral("SheetPage:appear")), expected)
        << "a page in a bottom sheet is not on a page route and hears nothing";
}

// The 1000 wide window matters to these rows. In a compact window a bottom sheet is presented as a
// full page route, so false would no longer fit, and at this width the side kind is shown in a
// dialog frame.
INSTANTIATE_TEST_SUITE_P(Kinds, PresentationLifecycleTest,
                         ::testing::Values(PresentationCase{"dialog", PresentKind::dialog, true},
                                           PresentationCase{"largeDialog", PresentKind::largeDialog, true},
                                           PresentationCase{"side", PresentKind::side, true},
                                           PresentationCase{"bottomSheet", PresentKind::bottomSheet, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// The popup route is built by hand and holds a PlainPage, which has no log. Any entry would
// therefore come from HomePage, which must hear neither the push nor the pop.
TEST_F(PageLifecycleTest, PlainPopupOverAPageCausesNoCallback)
{
    nav.setRoot(QStringLiteral("HomePage"));
    nav.log.clear();
    auto* route = new Route(RouteKind::popup, QStringLiteral("AlertDialog"), new PlainPage(QStringLiteral("Alert")));
    route->setFrame(RouteFrame::popup);
    nav.navigator->push(route);
    nav.settle();
    nav.navigator->pop();
    nav.settle();
    EXPECT_TRUE(nav.log.events.isEmpty());
}

TEST_F(PageLifecycleTest, PageWithoutDisappearHookStillAppearsAgain)
{
    // Overrides the appear hook alone, so the disappear that comes when it is covered goes to the
    // base class. That must not stop the next appear.
    struct AppearOnly : AppPage, PageLifecycle
    {
        // AppPage is listed first among the bases and so is already constructed when this is
        // handed to PageLifecycle. Swapping the bases would pass on a page that does not exist
        // yet.
        AppearOnly() : PageLifecycle(this) {}
        QString routeName() const override { return QStringLiteral("AppearOnlyPage"); }
        void viewWillAppear() override { ++appears; }
        int appears = 0;
    };
    auto* root = new AppearOnly;
    AppNavigator::setRoot(root);
    nav.settle();
    auto* top = nav.push(QStringLiteral("DetailPage"));
    AppNavigator::pop(top);
    nav.settle();
    // One appear as the new root and one after DetailPage is popped.
    EXPECT_EQ(root->appears, 2);
}

TEST_F(PageLifecycleTest, DisposedPageHearsNothingFromDeferredWork)
{
    nav.setRoot(QStringLiteral("HomePage"));
    auto* a = nav.push(QStringLiteral("APage"));
    nav.push(QStringLiteral("BPage"));
    nav.log.clear();
    // Both pops happen inside one batch, so the news that APage is uncovered is still waiting when
    // APage is removed. Delivering it afterwards would call into a page that is gone.
    AppNavigator::runBatchPop([&] {
        nav.navigator->pop(); // APage's uncovered event is deferred
        nav.navigator->pop(); // and APage itself goes
    });
    nav.settle();
    Q_UNUSED(a);
    EXPECT_EQ(nav.log.count(QStringLiteral("APage:appear")), 0);
    // The second pop uncovers HomePage, which stays on the stack and so gets its deferred appear.
    EXPECT_EQ(nav.log.count(QStringLiteral("HomePage:appear")), 1);
}

// ---- panes -------------------------------------------------------------------------------------

class PaneLifecycleTest : public ::testing::Test
{
protected:
    NavHarness nav{QSize(1000, 800)}; // expanded: two panes side by side
    ProbePage* list = nullptr;
    // Declared after the harness, so the handle is released before the navigator is destroyed.
    std::shared_ptr<AdaptivePagePaneHandle> pane;
    ProbePage* detail = nullptr;

    // Leaves the pane open, the detail page showing and the log empty. The list page has already
    // had its disappear by then, which the counts in the tests below rely on.
    void SetUp() override
    {
        list = nav.setRoot(QStringLiteral("MemberListPage"));
        detail = nav.page(QStringLiteral("MemberDetailPage"));
        pane = AppNavigator::pushAdaptivePane(detail);
        nav.settle();
        nav.log.clear();
    }
};

TEST_F(PaneLifecycleTest, OpeningThePaneCoversTheListPageEvenWhenItStaysVisible)
{
    // SetUp has already opened a pane and cleared its events, so the opening is watched in a
    // second harness. The static AppNavigator call names no origin page, and the events expected
    // below show that it reaches this newer navigator.
    auto* fresh = new NavHarness(QSize(1000, 800));
    auto* host = fresh->setRoot(QStringLiteral("MemberListPage"));
    fresh->log.clear();
    auto handle = AppNavigator::pushAdaptivePane(fresh->page(QStringLiteral("MemberDetailPage")));
    fresh->settle();
    EXPECT_EQ(fresh->log.events,
              (QStringList{QStringLiteral("MemberListPage:disappear"), QStringLiteral("MemberDetailPage:appear")}));
    fresh->log.clear();
    EXPECT_TRUE(handle->close());
    fresh->settle();
    EXPECT_EQ(fresh->log.events,
              (QStringList{QStringLiteral("MemberListPage:appear"), QStringLiteral("MemberDetailPage:disappear")}))
        << "closing the whole pane gives its inner page one disappear";
    Q_UNUSED(host);
    delete fresh;
}

TEST_F(PaneLifecycleTest, DialogFromThePanesPageCoversIt)
{
    // The last argument is the page the dialog is opened from. Here it is the page inside the
    // pane, so that page is the one covered.
    AppNavigator::pushAdaptive(nav.page(QStringLiteral("EditDialogPage")), PresentKind::dialog, true, detail);
    nav.settle();
    EXPECT_EQ(nav.log.count(QStringLiteral("MemberDetailPage:disappear")), 1);
    nav.navigator->pop();
    nav.settle();
    EXPECT_EQ(nav.log.count(QStringLiteral("MemberDetailPage:appear")), 1);
}

TEST_F(PaneLifecycleTest, DialogFromTheHostPageLeavesThePaneAloneAndReturnsToTheHost)
{
    AppNavigator::pushAdaptive(nav.page(QStringLiteral("FilterDialogPage")), PresentKind::dialog, true, list);
    nav.settle();
    nav.navigator->pop();
    nav.settle();
    EXPECT_EQ(nav.log.count(QStringLiteral("MemberDetailPage:disappear")), 0);
    EXPECT_EQ(nav.log.count(QStringLiteral("MemberDetailPage:appear")), 0);
    // The list page gets an appear with no disappear before it in this log: the pane had covered
    // it during SetUp, and the dialog does not cover it a second time.
    EXPECT_EQ(nav.log.count(QStringLiteral("MemberListPage:appear")), 1) << "host return";
    EXPECT_EQ(nav.log.count(QStringLiteral("MemberListPage:disappear")), 0);
}

// SettingsPage goes on the outer navigator while the detail page lives in the nested one, so the
// event has to cross from one stack to the other.
TEST_F(PaneLifecycleTest, PageRouteOverThePaneRouteIsBridged)
{
    // A full page pushed on the root over the pane covers the page inside the pane.
    nav.push(QStringLiteral("SettingsPage"));
    EXPECT_EQ(nav.log.count(QStringLiteral("MemberDetailPage:disappear")), 1);
    nav.navigator->pop();
    nav.settle();
    EXPECT_EQ(nav.log.count(QStringLiteral("MemberDetailPage:appear")), 1);
}

TEST_F(PaneLifecycleTest, SubPageInsidePaneCoversTheDetailPage)
{
    auto* sub = nav.page(QStringLiteral("MemberEditPage"));
    // Passing the detail page as origin selects the nested navigator; the check on its top route
    // below confirms that the outer stack was not used.
    AppNavigator::push(sub, detail);
    nav.settle();
    EXPECT_EQ(pane->nestedNavigator()->top()->name(), QStringLiteral("MemberEditPage")) << "stays inside the pane";
    EXPECT_EQ(nav.log.events,
              (QStringList{QStringLiteral("MemberDetailPage:disappear"), QStringLiteral("MemberEditPage:appear")}));
}

} // namespace
