/*
 * Drives a page stack inside a test window and checks what is left on it after pushes, pops and
 * root changes, which page name is published as the presence, and that a route's result outlives
 * the route. Static AppNavigator calls and the harness's own navigator act on the same stack, so
 * the tests mix them freely. Publishing waits for the end of the turn, so presence checks come
 * after the event loop has run.
 */
#include "support/nav_harness.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test starts four routes deep, with HomePage at the bottom and MemberEditPage on top.
class RouteStackTest : public ::testing::Test
{
protected:
    NavHarness nav{QSize(1000, 800)};
    void SetUp() override
    {
        nav.setRoot(QStringLiteral("HomePage"));
        for (const char* name : {"MemberListPage", "MemberDetailPage", "MemberEditPage"})
            nav.push(QString::fromLatin1(name));
    }
};

TEST_F(RouteStackTest, MirrorsTheRootStackByName)
{
    EXPECT_EQ(nav.names(), (QStringList{"HomePage", "MemberListPage", "MemberDetailPage", "MemberEditPage"}));
    EXPECT_FALSE(AppNavigator::stackObserver()->isPopupRouteTop());
    // No settle follows this push, so the observer has to know of the dialog as soon as the call
    // returns.
    AppNavigator::pushAdaptive(nav.page(QStringLiteral("NoteDialogPage")), PresentKind::dialog);
    EXPECT_TRUE(AppNavigator::stackObserver()->isPopupRouteTop());
}

TEST_F(RouteStackTest, PopToUnknownNamePopsNothing)
{
    // A name that is not on the stack must not unwind it down to the root: all four routes stay.
    EXPECT_FALSE(AppNavigator::popTo(QStringLiteral("ReportPage")));
    EXPECT_EQ(nav.names().size(), 4);
}

TEST_F(RouteStackTest, PopToKnownNameStopsAtIt)
{
    // Drops the entries logged during set-up, so the counts below cover the pop alone.
    nav.log.clear();
    EXPECT_TRUE(AppNavigator::popTo(QStringLiteral("MemberListPage")));
    nav.settle();
    EXPECT_EQ(nav.names(), (QStringList{"HomePage", "MemberListPage"}));
    EXPECT_EQ(nav.log.count(QStringLiteral("MemberListPage:appear")), 1);
    // Two routes go at once, and the page passed on the way down must not be told that it appears.
    EXPECT_EQ(nav.log.count(QStringLiteral("MemberDetailPage:appear")), 0);
}

TEST_F(RouteStackTest, SetRootReplacesTheWholeStack)
{
    // The open dialog makes a fifth route, which the new root has to clear away along with the
    // pages.
    AppNavigator::pushAdaptive(nav.page(QStringLiteral("NoteDialogPage")), PresentKind::dialog);
    AppNavigator::setRoot(nav.page(QStringLiteral("LoginPage")));
    nav.settle();
    EXPECT_EQ(nav.names(), QStringList{QStringLiteral("LoginPage")});
    EXPECT_EQ(nav.navigator->routes().size(), 1);
}

TEST(PopCount, PopsAtMostTwoAndNeverTheFirst)
{
    struct Case
    {
        int pushed;
        int left;
    };
    // Three pushes make four routes, of which two go and two stay. One push makes two routes, and
    // only one goes because the first is kept.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 1}, Case{3, 2}}) {
        SCOPED_TRACE(c.pushed);
        NavHarness nav;
        auto* root = nav.setRoot(QStringLiteral("HomePage"));
        // The context is the topmost page, or the root itself when nothing was pushed.
        QWidget* context = root;
        for (int i = 0; i < c.pushed; ++i)
            context = nav.push(QStringLiteral("Page%1").arg(i));
        AppNavigator::popCount(context);
        nav.settle();
        EXPECT_EQ(nav.navigator->routes().size(), c.left);
    }
}

// ---- presence --------------------------------------------------------------------------------

TEST(PresenceName, PatternAcceptsOnlyPageLikeNames)
{
    struct Case
    {
        QString name;
        bool accepted;
    };
    // One letter plus 127 makes 128 characters, the longest name accepted; the case with "c"
    // appended has 129 and fails.
    const QString longest = QStringLiteral("A") + QString(127, QLatin1Char('b'));
    // Digits, dots and underscores may follow the first letter, but a digit or underscore may not
    // lead. The trailing newline has its own case because "$" in many regex dialects also matches
    // just before one.
    for (const Case& c :
         {Case{"MemberListPage", true}, Case{"stock.check_2", true}, Case{longest, true}, Case{longest + "c", false},
          Case{"", false}, Case{"_PrivatePage", false}, Case{"9Page", false}, Case{"Page With Space", false},
          Case{"Page\n", false}, Case{"AdaptivePagePane.sentinel", true}}) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(AppNavigator::isPresenceName(c.name), c.accepted);
    }
}

class PresenceTest : public ::testing::Test
{
protected:
    NavHarness nav{QSize(1000, 800)};
    void SetUp() override { nav.setRoot(QStringLiteral("HomePage")); }
    QString presence() const { return AppNavigator::presencePage()->value(); }
};

TEST_F(PresenceTest, ThreePushesInOneTurnPublishOnce)
{
    QSignalSpy spy(AppNavigator::presencePage(), &TextNotifier::valueChanged);
    // Pushed with no settle in between, so all three fall in one turn and only the last name may
    // come out.
    for (const char* name : {"GoodsListPage", "GoodsDetailPage", "GoodsEditPage"})
        AppNavigator::push(nav.page(QString::fromLatin1(name)));
    EXPECT_EQ(spy.count(), 0) << "published at the end of the frame";
    nav.settle();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("GoodsEditPage"));
}

TEST_F(PresenceTest, InvalidNamesAreNeverPublished)
{
    nav.push(QStringLiteral("GoodsListPage"));
    // Created after the valid page is published, so a count of zero speaks for the three bad names
    // alone. The presence keeps the last valid name instead of turning empty.
    QSignalSpy spy(AppNavigator::presencePage(), &TextNotifier::valueChanged);
    for (const char* name : {"_HiddenPage", "9Page", ""}) {
        SCOPED_TRACE(name);
        nav.push(QString::fromLatin1(name));
        EXPECT_EQ(presence(), QStringLiteral("GoodsListPage"));
    }
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(PresenceTest, PopupsKeepThePageBeneathButSheetsCount)
{
    nav.push(QStringLiteral("GoodsListPage"));
    // "AlertDialog" would pass as a name, so it is the popup kind that keeps it from being
    // published.
    auto* alert = new Route(RouteKind::popup, QStringLiteral("AlertDialog"), new PlainPage(QStringLiteral("Alert")));
    nav.navigator->push(alert);
    nav.settle();
    EXPECT_EQ(presence(), QStringLiteral("GoodsListPage"));
    nav.navigator->pop();
    AppNavigator::pushAdaptive(nav.page(QStringLiteral("GoodsFilterPage")), PresentKind::bottomSheet);
    nav.settle();
    EXPECT_EQ(presence(), QStringLiteral("GoodsFilterPage"));
}

TEST_F(PresenceTest, ShellAndInitialRouteNamesAreTranslated)
{
    AppNavigator::setPresenceTabPage(QStringLiteral("DashboardPage"));
    AppNavigator::setRoot(new PlainPage(QStringLiteral("MainTabsPage")));
    nav.settle();
    EXPECT_EQ(presence(), QStringLiteral("DashboardPage"));
    // Nothing is pushed or popped here: changing the tab's name is enough to publish again while
    // the shell is on top.
    AppNavigator::setPresenceTabPage(QStringLiteral("StockPage"));
    nav.settle();
    EXPECT_EQ(presence(), QStringLiteral("StockPage")) << "switching tabs republishes";
    AppNavigator::setRoot(new PlainPage(QStringLiteral("/")));
    nav.settle();
    EXPECT_EQ(presence(), QStringLiteral("LoginPage"));
}

} // namespace

// A popped route may be deleted before the turn in which its listeners resume (a loop that
// delivers deferred deletes first does so): they still hear the result, and an awaiting task too.
TEST(RouteCompletion, ListenersResumeWhenTheRouteIsDeletedBeforeTheirTurn)
{
    auto* route = new Route(RouteKind::page, QStringLiteral("EditPage"), nullptr);
    QVariant heard;
    // The callback and the awaiting task are both registered before the result is set, and neither
    // may run into the route's deletion.
    route->completion()->onDone([&heard](const PageResultValue& result) { heard = result; });
    auto waiting = RouteCompletion::wait(route->completion());
    route->completion()->complete(QStringLiteral("saved"));
    route->deleteLater();
    // Delivers only the deferred deletes, so the route is gone before the next line gives the
    // listeners their turn. The route pointer must not be used from here on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, QVariant(QStringLiteral("saved")));
    // The bounded wait makes a lost result fail after five seconds; without it, waitFor below
    // would block on a task that never finishes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting.isReady(); }, 5000));
    EXPECT_EQ(QCoro::waitFor(waiting), QVariant(QStringLiteral("saved")));
}
