// The dashboard tab and its details pages against the loopback server, offscreen: what is asked
// and when, what each permission shows, and the overview, goods and member figures as drawn.
#include "dashboard_answers.h"
#include "fake_dashboard_time.h"
#include "look_scope.h"
#include "loopback_fixture.h"
#include "nav_harness.h"

#include "core/app/app_navigator.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/nav/page_lifecycle.h"
#include "core/utils/fmt.h"
#include "features/dashboard/dashboard_blocks.h"
#include "features/dashboard/dashboard_card.h"
#include "features/dashboard/dashboard_clock.h"
#include "features/dashboard/dashboard_goods_service_sections.h"
#include "features/dashboard/dashboard_load_failure.h"
#include "features/dashboard/dashboard_member_sections.h"
#include "features/dashboard/dashboard_metric_tile.h"
#include "features/dashboard/dashboard_overview.h"
#include "features/dashboard/dashboard_page.h"
#include "features/dashboard/goods_service_details_page.h"
#include "features/dashboard/goods_service_visuals.h"
#include "features/dashboard/member_report_page.h"
#include "features/dashboard/member_report_visuals.h"
#include "features/me/my_drawer.h"
#include "features/me/my_page.h"
#include "paint_watch.h"
#include "shared/models/login_model.h"
#include "support/language_scope.h"
#include "support/window_paint_log.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPaintEvent>
#include <QPointer>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace dashboard_answers;

namespace {

const QString kShop = u"12"_s;

JsonList listOf(const QStringList& l)
{
    JsonList out;
    for (const QString& s : l)
        out.append(s);
    return out;
}

// An answer that echoes the request: its shop, dates and the sections it asked for.
JsonMap echo(JsonMap answer, const LoopbackRequest& r)
{
    // Copies first, so the edits stay out of the map handed in. After that `result` is a handle
    // onto the same storage as the copy: inserting through it changes `answer`, which is why
    // nothing is put back before the return.
    answer = answer.deepCopy();
    JsonMap result = answer.value(u"Result"_s).mapValue();
    result.insert(u"ShopID"_s, r.param(u"ShopID"_s));
    result.insert(u"BeginDate"_s, r.param(u"BeginDate"_s));
    result.insert(u"EndDate"_s, r.param(u"EndDate"_s));
    result.insert(u"AllowedSections"_s, listOf(r.param(u"Sections"_s).split(u',')));
    // Set when the fixture has a page number, because the details requests are paged and the
    // reader's page must be the one asked for. The parameter is text and the answer holds a
    // number, hence the conversion.
    if (result.contains(u"Page"_s))
        result.insert(u"Page"_s, r.param(u"Page"_s).toLongLong());
    return answer;
}

JsonMap overviewAnswer(const LoopbackRequest& r)
{
    JsonMap a = echo(dashboard_answers::fixture(u"overview.json"_s), r);
    // The fixture's trend lies in January 2024 while the page asks for the days before the fake
    // today. The strict reader refuses trend dates outside the range, so the list is emptied to
    // keep the answer valid for whatever range is asked.
    a.value(u"Result"_s).mapValue().insert(u"Trend"_s, JsonList{});
    return a;
}

// The visible "***" tiles of the overview.
int hiddenTiles(QWidget* page)
{
    int n = 0;
    // Metric tiles are also used by the goods and services cards, so the object name narrows the
    // count to the overview's own before the masked value is compared.
    for (auto* tile : page->findChildren<DashboardMetricTile*>())
        if (tile->objectName().startsWith(u"dashboard-metric-"_s) && tile->options().value == u"***"_s)
            ++n;
    return n;
}

// The tab shell's part: a visibility scope around the page.
class TabHost : public AppPage
{
public:
    TabHost()
    {
        setObjectName(u"TabHost"_s);
        // Starts visible. Tests switch this scope off and on to play a change of tab, which lets
        // them check what the page does when hidden without taking the window away.
        holder = new LifecycleVisibility(true, this);
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(holder);
        page = new DashboardPage;
        holder->setChild(page);
    }
    QString routeName() const override { return u"TabHost"_s; }
    LifecycleVisibility* holder;
    DashboardPage* page;
};

// Joins three things a dashboard test needs: a loopback server with a standard overview answer, a
// fake clock that stands still until told, and a window made by show(). Call signIn before show,
// so the page finds its permissions when it first appears.
class DashboardPageTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        // Installed before a page exists, so its timers and its idea of today come from the fake
        // clock from the start.
        time = std::make_unique<FakeDashboardTime>();
        server.on(u"210020730"_s, [](const LoopbackRequest& r) { return LoopbackReply::ok(overviewAnswer(r)); });
        server.on(u"2100130"_s, [](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{{u"BarCode"_s, u"x"_s}});
        });
    }
    void TearDown() override
    {
        // The window goes first, while the clock its pages use is still there; then the clock,
        // then the server. Another order would leave live widgets with timers or requests whose
        // other side is gone.
        nav.reset();
        time.reset();
        LoopbackTest::TearDown();
    }
    void signIn(bool admin, const QStringList& permissions = {})
    {
        const LoginModel model(JsonMap{{u"UserID"_s, u"u1"_s},
                                       {u"UserCode"_s, u"manager"_s},
                                       {u"ShopID"_s, kShop},
                                       {u"ShopName"_s, u"一号店"_s},
                                       {u"TradeType"_s, u"2"_s},
                                       {u"IsAdmin"_s, admin}});
        Session::instance().beginLogin(model, u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
        // An administrator needs no permission list, so nothing is served or loaded. For other
        // users the codes are put on the server and loaded through the real path below.
        if (admin)
            return;
        JsonList list;
        for (const QString& c : permissions)
            list.append(JsonMap{{u"MODULECODE"_s, c}, {u"ISPURVIEW"_s, true}});
        // The list is captured by value since the server calls this handler after signIn has
        // reached its end or later still.
        server.on(u"2100104_v1"_s, [list](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{{u"List"_s, list}});
        });
        // Waits for the load to finish, so a page shown next starts with these permissions and not
        // in the "still loading" state.
        awaitTask(Purview::instance().load());
    }
    TabHost* show(QSize size = QSize(1280, 800))
    {
        nav = std::make_unique<NavHarness>(size);
        auto* host = new TabHost;
        AppNavigator::setRoot(host);
        NavHarness::settle();
        return host;
    }
    // Network answers arrive for real; fake time moves only when told.
    template <typename P> bool waitFor(P pred)
    {
        // Polls for up to five real seconds and lets the fake-clock work settle before each look.
        // The predicate runs an unknown number of times; several tests use that on purpose and
        // advance the fake time inside it, so that each poll moves the page a little further.
        return QTest::qWaitFor(
            [&] {
                FakeDashboardTime::settle();
                return pred();
            },
            5000);
    }
    // Counts what reached the server, so a request that is still queued at the gate is not
    // included.
    qsizetype sent(const QString& code) { return server.requestsFor(code).size(); }

    std::unique_ptr<FakeDashboardTime> time;
    std::unique_ptr<NavHarness> nav;
};

} // namespace

TEST_F(DashboardPageTest, FirstAppearanceAsksTheLastSevenDaysThenTheSectionsAndNotAgainOnReturn)
{
    signIn(true);
    server.on(u"210020730_10"_s, [](const LoopbackRequest& r) {
        return LoopbackReply::ok(echo(dashboard_answers::fixture(u"goods.json"_s), r));
    });
    TabHost* host = show();
    ASSERT_TRUE(waitFor([&] { return sent(u"210020730"_s) == 1; }));
    // The range counts both ends: today and the six days before it make seven. The dates are
    // compared as text because that is how they are sent.
    const LoopbackRequest overview = server.requestsFor(u"210020730"_s).first();
    const QDate today = DashboardClock::debugNow().date();
    EXPECT_EQ(overview.param(u"EndDate"_s), today.toString(u"yyyy-MM-dd"_s));
    EXPECT_EQ(overview.param(u"BeginDate"_s), today.addDays(-6).toString(u"yyyy-MM-dd"_s));
    ASSERT_TRUE(waitFor([&] { return host->page->data().has_value(); }));
    // The sections wait for the overview's answer, then each for its spacing.
    EXPECT_EQ(sent(u"210020730_10"_s), 0);
    EXPECT_TRUE(host->page->reportPanelsActive());
    // Long enough to get past the gate's spacing, after which the goods request may leave. Before
    // this step its count was still 0 although the overview had answered.
    time->advance(std::chrono::milliseconds(1700));
    EXPECT_TRUE(waitFor([&] { return sent(u"210020730_10"_s) == 1; }));

    // Hides and shows the tab again. The panels go inactive and come back, but the overview count
    // must stay at 1: returning is not a reason to load again.
    host->holder->setLifecycleVisible(false);
    NavHarness::settle();
    EXPECT_FALSE(host->page->reportPanelsActive());
    host->holder->setLifecycleVisible(true);
    NavHarness::settle();
    FakeDashboardTime::settle();
    EXPECT_EQ(sent(u"210020730"_s), 1);
}

// The language is changed while the dashboard stands: its bar, range and headings speak the new
// one, and it asks nothing again for it.
TEST_F(DashboardPageTest, ALanguageChangeRetitlesThePageAndKeepsItsAnswers)
{
    signIn(true);
    TabHost* host = show();
    ASSERT_TRUE(waitFor([&] { return host->page->data().has_value(); }));
    // The baseline for the last line: the count is compared with itself before the change, not
    // with a fixed number.
    const qsizetype asked = sent(u"210020730"_s);
    // Looks the label up at each call, because a language change may build the bar again and a
    // stored pointer would then be stale.
    const auto title = [&] {
        auto* label = host->page->findChild<QLabel*>(u"navTitle"_s);
        return label ? label->text() : QString();
    };
    const auto texts = [&](const QString& name) {
        QStringList out;
        // Filters by visibility as well as by name, so a button that exists but is out of view
        // does not add its text to the list.
        for (auto* w : host->page->findChildren<QAbstractButton*>())
            if (w->objectName().startsWith(name) && w->isVisibleTo(host->page))
                out << w->text();
        return out;
    };
    EXPECT_EQ(title(), u"仪表盘"_s);
    ASSERT_EQ(texts(u"dashboard-range-"_s), (QStringList{u"今日"_s, u"近7日"_s, u"近30日"_s}));

    LanguageScope english(S::Kind::En);
    QEvent change(QEvent::LanguageChange);
    // Sent to the outer host, not to the dashboard: QWidget passes a LanguageChange on to its
    // children, so this follows the same way a real change would take. The call is synchronous;
    // the settle after it lets delayed rebuilding finish.
    QCoreApplication::sendEvent(host, &change);
    NavHarness::settle();
    EXPECT_EQ(title(), u"Dashboard"_s);
    EXPECT_EQ(texts(u"dashboard-range-"_s), (QStringList{u"Today"_s, u"Last 7 days"_s, u"Last 30 days"_s}));
    auto* heading = host->page->findChild<QLabel*>(u"dashboard-member-heading"_s);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), u"Member analytics"_s);
    EXPECT_TRUE(heading->isVisibleTo(host->page));
    EXPECT_EQ(sent(u"210020730"_s), asked) << "the answers are kept";
}

// Tab reads the page as shown, also after a range change made the part above the blocks anew:
// the menu, the bar's actions, the range, then the goods block and the member block.
TEST_F(DashboardPageTest, TabFollowsThePageOrderAfterARangeChange)
{
    signIn(true);
    server.on(u"210020730_10"_s, [](const LoopbackRequest& r) {
        return LoopbackReply::ok(echo(dashboard_answers::fixture(u"goods.json"_s), r));
    });
    TabHost* host = show(QSize(1000, 800)); // a window where the drawer's menu button shows
    DashboardPage* page = host->page;
    ASSERT_TRUE(waitFor([&] { return page->data().has_value(); }));
    time->advance(std::chrono::milliseconds(1700));
    ASSERT_TRUE(waitFor([&] { return sent(u"210020730_10"_s) == 1; }));
    NavHarness::settle();
    // This change makes the upper part of the page anew while the blocks below stay. New widgets
    // join the end of Qt's focus chain by default, so without a repair the range buttons would
    // come after the goods and member blocks.
    page->selectRange(DashboardRange::thirtyDays);
    // Moves the fake time by 200 ms at each poll until the second overview request has been
    // answered. The loading flag and the data are both checked, so the walk starts on a finished
    // page.
    ASSERT_TRUE(waitFor([&] {
        time->advance(std::chrono::milliseconds(200));
        return sent(u"210020730"_s) == 2 && !page->isLoading() && page->data().has_value();
    }));
    NavHarness::settle();

    // Keyboard focus exists only in an active window; without this focusWidget() could be null and
    // the walk would record nothing.
    nav->window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(nav->window.get()));
    QWidget* menu = nullptr;
    // Several widgets may carry this name, so the one visible in the window is taken.
    for (auto* w : page->findChildren<QWidget*>(u"my-drawer-menu-button"_s))
        if (w->isVisibleTo(nav->window.get()))
            menu = w;
    ASSERT_NE(menu, nullptr);
    menu->setFocus(Qt::TabFocusReason);
    QList<QWidget*> walked{QApplication::focusWidget()};
    // Presses Tab until the focus returns to the menu button, which closes the circle. The limit
    // of 40 steps ends the loop if that does not happen.
    for (int i = 0; i < 40 && QApplication::focusWidget(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == menu)
            break;
        walked << QApplication::focusWidget();
    }
    // Position of the first stop inside a block, or the length of the walk when there is none.
    // That value is larger than each valid index, so the check on the goods block below can tell
    // "not reached" from a real position.
    const auto firstIn = [&](const QWidget* block) {
        for (int i = 0; i < walked.size(); ++i)
            if (walked[i] && block->isAncestorOf(walked[i]))
                return i;
        return int(walked.size());
    };
    const auto indexOf = [&](const QString& name) {
        for (int i = 0; i < walked.size(); ++i)
            if (walked[i] && walked[i]->objectName() == name)
                return i;
        return -1;
    };
    ASSERT_EQ(walked.first(), menu);
    // The periods are one stop, on the current one.
    int range = -1;
    // Any of the range buttons will do, since the group is a single stop placed on the current
    // period and its number depends on the choice.
    for (int i = 0; i < walked.size() && range < 0; ++i)
        if (walked[i] && walked[i]->objectName().startsWith(u"dashboard-range-"_s))
            range = i;
    ASSERT_GE(range, 0) << "the range is reached by Tab";
    EXPECT_LT(indexOf(u"dashboard-refresh"_s), range);
    EXPECT_LT(range, firstIn(page->goodsServiceSections()));
    ASSERT_LT(firstIn(page->goodsServiceSections()), int(walked.size())) << "the goods block is reached";
    EXPECT_LT(firstIn(page->goodsServiceSections()), firstIn(page->memberSections()));
}

TEST_F(DashboardPageTest, ThirtyDaysWhileRateLimitedKeepsTheCountdownAndRestartsOnlyTheSections)
{
    signIn(true);
    // Fails the first request alone. A further overview request would get the normal answer from
    // SetUp, so a page that wrongly asked again would be noticed both in the count and by the
    // vanished card.
    server.once(u"210020730"_s, LoopbackReply::fail(u"请求过于频繁 DASHBOARD_RATE_LIMIT:20"_s));
    TabHost* host = show();
    ASSERT_TRUE(waitFor([&] { return host->page->findChild<DashboardLoadFailure*>(u"dashboard-failure"_s); }));
    EXPECT_TRUE(host->page->findChild<DashboardLoadFailure*>(u"dashboard-failure"_s)->isRateLimit());
    // Taken before the change, so the step of exactly one can be checked: the sections restart
    // once although the overview is held back by its limit.
    const int version = host->page->reportRefreshCount();
    const QString endBefore = host->page->goodsServiceSections()->inputs().endDate.toString(Qt::ISODate);

    host->page->selectRange(DashboardRange::thirtyDays);
    FakeDashboardTime::settle();
    EXPECT_EQ(sent(u"210020730"_s), 1);
    auto* card = host->page->findChild<DashboardLoadFailure*>(u"dashboard-failure"_s);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isRateLimit());
    EXPECT_EQ(host->page->reportRefreshCount(), version + 1);
    // Thirty days count both ends, so the begin lies 29 days before the end. The end is the same
    // as before the change: a new range moves the begin and keeps the last day.
    const DashboardBlockInputs in = host->page->memberSections()->inputs();
    EXPECT_EQ(in.beginDate.date(), in.endDate.date().addDays(-29));
    EXPECT_EQ(in.endDate.toString(Qt::ISODate), endBefore);
}

TEST_F(DashboardPageTest, OnlyMemberSectionsHideTheOverviewAndAskTheMembers)
{
    // Four member codes and none for the overview. All four overview tiles then show the mask, and
    // no overview request is sent at any time in this test.
    signIn(false, {u"21004070201"_s, u"21004070202"_s, u"21004070203"_s, u"21004070204"_s});
    TabHost* host = show();
    NavHarness::settle();
    EXPECT_EQ(hiddenTiles(host->page), 4);
    time->advance(std::chrono::milliseconds(1700));
    EXPECT_TRUE(waitFor([&] { return sent(u"210020730_1"_s) == 1; }));
    EXPECT_EQ(sent(u"210020730"_s), 0);
    // Four codes were granted but the request names three sections: the dashboard asks for what
    // its cards draw and leaves the rows to the details page.
    EXPECT_EQ(server.requestsFor(u"210020730_1"_s).first().param(u"Sections"_s), u"summary,trend,groups"_s);
    // Refresh restarts the sections: the same kind is asked again after its spacing.
    ASSERT_TRUE(waitFor([&] {
        // Either outcome will do, since the point is that the first request has ended. Refreshing
        // earlier would test the dropping of a pending request instead.
        return host->page->memberSections()->hasFailure(MemberReportKind::registration)
            || host->page->memberSections()->hasData(MemberReportKind::registration);
    }));
    host->page->refresh();
    // Twice the usual step of 1700 ms, which leaves room for the spacing after the first request
    // and for the restart.
    time->advance(std::chrono::milliseconds(3400));
    EXPECT_TRUE(waitFor([&] { return sent(u"210020730_1"_s) == 2; }));
    EXPECT_EQ(sent(u"210020730"_s), 0);
}

TEST_F(DashboardPageTest, WithoutDashboardPermissionTheLockCardTellsWhetherPermissionsLoaded)
{
    // Signs in without administrator rights and without loading permissions, which signIn would
    // have done. The page therefore has to tell "not known yet" apart from "known and refused".
    const LoginModel model(JsonMap{{u"UserID"_s, u"u1"_s}, {u"ShopID"_s, kShop}, {u"TradeType"_s, u"2"_s}});
    Session::instance().beginLogin(model, u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
    TabHost* host = show();
    const auto text = [&] {
        auto* card = host->page->findChild<QWidget*>(u"dashboard-permission-card"_s);
        auto* label = card ? card->findChild<QLabel*>(u"dashboard-message-text"_s) : nullptr;
        return label ? label->text() : QString();
    };
    EXPECT_EQ(text(), u"权限尚未加载完成..."_s);
    server.on(u"2100104_v1"_s, [](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{{u"List"_s, JsonList{}}});
    });
    // An empty list is a finished answer: the text turns from waiting to refusal, and still no
    // overview request leaves.
    awaitTask(Purview::instance().load());
    NavHarness::settle();
    EXPECT_EQ(text(), u"您无权进行此操作."_s);
    EXPECT_EQ(sent(u"210020730"_s), 0);
}

TEST_F(DashboardPageTest, RangesAreCalendarDaysAcrossADaylightSavingChange)
{
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    // Summer time began on 31 March 2024: six 24-hour days before 2 April land on 26 March, 23:00.
    const QDateTime end(QDate(2024, 4, 2), QTime(0, 0), berlin);
    // The begin has to be found by counting calendar days and not by subtracting hours. 2 April
    // minus 6 days is 27 March, minus 29 days is 4 March.
    EXPECT_EQ(DashboardPage::beginFor(DashboardRange::sevenDays, end).date(), QDate(2024, 3, 27));
    EXPECT_EQ(DashboardPage::beginFor(DashboardRange::thirtyDays, end).date(), QDate(2024, 3, 4));
    EXPECT_EQ(DashboardPage::beginFor(DashboardRange::today, end).date(), QDate(2024, 4, 2));
    // The details page follows the same rule when it freezes its range. It is given 15:00 in the
    // afternoon to show that the time of day does not shift either date.
    const auto [begin, last] = MemberReportPage::freezeRange(MemberReportRange::sevenDays, end.addSecs(3600 * 15));
    EXPECT_EQ(begin.date(), QDate(2024, 3, 27));
    EXPECT_EQ(last.date(), QDate(2024, 4, 2));
}

// ---- overview cards -----------------------------------------------------------------------------

TEST(DashboardOverviewCards, MoneySharesAndNotes)
{
    // Here the minus sign follows the currency sign, while the goods and services cards put it in
    // front; the two formats are separate and both are fixed by tests.
    EXPECT_EQ(DashboardOverview::money(-12.3), u"¥-12.30"_s);
    EXPECT_EQ(DashboardOverview::money(0), u"¥0.00"_s);
    // 300 and 100 make 400, so the shares are 0.75 and 0.25. A negative part or a total of zero
    // has no meaningful split, and the result is then empty instead of a division by zero.
    const auto mix = DashboardOverview::mixShares(300, 100);
    ASSERT_TRUE(mix);
    EXPECT_DOUBLE_EQ(mix->first, 0.75);
    EXPECT_DOUBLE_EQ(mix->second, 0.25);
    EXPECT_FALSE(DashboardOverview::mixShares(-50, 100));
    EXPECT_FALSE(DashboardOverview::mixShares(0, 0));
    // Shares are measured against the largest absolute amount and not against the sum: 100 gives a
    // full bar, -40 gives 40 / 100 = 0.4, and 0 gives no bar.
    const QList<double> shares = DashboardOverview::paymentShares({{u"a"_s, 100}, {u"b"_s, -40}, {u"c"_s, 0}});
    EXPECT_EQ(shares, (QList<double>{1.0, 0.4, 0.0}));
}

class DashboardOverviewFlags : public LoopbackTest
{
protected:
    // Signs in as administrator by default. Tests about restricted users call signInWith, which
    // replaces this session with another user and loads the given codes.
    void SetUp() override
    {
        LoopbackTest::SetUp();
        const LoginModel model(JsonMap{{u"ShopID"_s, kShop}, {u"TradeType"_s, u"2"_s}, {u"IsAdmin"_s, true}});
        Session::instance().beginLogin(model, u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
    }
    static DashboardData data(const JsonMap& answer) { return DashboardData::fromResponse(answer); }
    void signInWith(const QStringList& codes)
    {
        const LoginModel model(JsonMap{{u"UserID"_s, u"u2"_s}, {u"ShopID"_s, kShop}, {u"TradeType"_s, u"2"_s}});
        Session::instance().beginLogin(model, u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
        JsonList list;
        for (const QString& c : codes)
            list.append(JsonMap{{u"MODULECODE"_s, c}, {u"ISPURVIEW"_s, true}});
        server.on(u"2100104_v1"_s, [list](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{{u"List"_s, list}});
        });
        awaitTask(Purview::instance().load());
    }
};

TEST_F(DashboardOverviewFlags, ANegativeExpenseAndAnAllZeroAnswer)
{
    const JsonMap base = dashboard_answers::fixture(u"overview.json"_s);
    // One changed figure is enough: a negative expense sets the negative flag but does not make
    // the answer empty.
    const DashboardOverview::Flags refund =
        DashboardOverview::flagsOf(data(with(base, u"Result.Summary.OutMoney"_s, -12.3)));
    EXPECT_TRUE(refund.negative);
    EXPECT_FALSE(refund.empty);
    JsonMap zero = base;
    // Every one of the six summary figures is set to 0, and the trend and payments are emptied
    // after the loop. The answer counts as empty, but the summary is still shown: zeros are an
    // answer, not a lack of permission.
    for (const char* key : {"SaleMoney", "AddMoney", "OutMoney", "RegCount", "SaleVipMoney", "SaleGuestMoney"})
        zero = with(zero, u"Result.Summary."_s + QString::fromLatin1(key), 0);
    zero = with(with(zero, u"Result.Trend"_s, JsonList{}), u"Result.PaymentMethods"_s, JsonList{});
    const DashboardOverview::Flags empty = DashboardOverview::flagsOf(data(zero));
    EXPECT_TRUE(empty.empty);
    EXPECT_TRUE(empty.summaryShown);
    EXPECT_FALSE(empty.negative);
    // Without data none of the three flags is set, so "nothing loaded" is not mistaken for "loaded
    // and empty".
    const DashboardOverview::Flags none = DashboardOverview::flagsOf(std::nullopt);
    EXPECT_FALSE(none.empty || none.summaryShown || none.anyShown);

    // Drawn: the negative tile and both notes.
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    const DashboardData withRefund = data(with(base, u"Result.Summary.OutMoney"_s, -12.3));
    // The metric, the open flag and the width are passed in, so the cards can be drawn without a
    // page. The refund must show in the tile and bring up the negative note, while the note for an
    // empty range stays out.
    for (QWidget* w : DashboardOverview::content(withRefund, DashboardTrendMetric::sales, {}, true, 1200))
        layout->addWidget(w);
    auto* expense = host.findChild<DashboardMetricTile*>(u"dashboard-metric-expense"_s);
    ASSERT_NE(expense, nullptr);
    EXPECT_EQ(expense->options().value, u"¥-12.30"_s);
    EXPECT_NE(host.findChild<QWidget*>(u"dashboard-note-negative"_s), nullptr);
    EXPECT_NE(host.findChild<QWidget*>(u"dashboard-note-gross"_s), nullptr);
    EXPECT_EQ(host.findChild<QWidget*>(u"dashboard-note-empty"_s), nullptr);
}

// The trend's two metrics are one choice: radio buttons, the shown one checked and the only Tab stop.
TEST_F(DashboardOverviewFlags, TheTrendsMetricsAreOneChoiceOfOneStop)
{
    signInWith({u"21004070105"_s, u"21004070106"_s});
    // The permissions and the data are narrowed to the same two trends. With both present there is
    // a real choice, and so a selector to test.
    const DashboardData d = data(dashboard_answers::fixture(u"overview.json"_s))
                                .restrictToAllowedSections({u"salesTrend"_s, u"rechargeTrend"_s});
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    for (QWidget* w : DashboardOverview::content(d, DashboardTrendMetric::recharge, {}, false, 1200))
        layout->addWidget(w);
    host.show();
    auto* sales = host.findChild<QAbstractButton*>(u"dashboard-trend-sales"_s);
    auto* recharge = host.findChild<QAbstractButton*>(u"dashboard-trend-recharge"_s);
    ASSERT_NE(sales, nullptr);
    ASSERT_NE(recharge, nullptr);
    // Each chip must say it is a radio button and report the right state. Comparing with `chip ==
    // recharge` checks both halves: the chosen one is checked and the other is not.
    for (QAbstractButton* chip : {sales, recharge}) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(chip);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::RadioButton) << chip->objectName().toStdString();
        EXPECT_EQ(a->state().checked, chip == recharge) << chip->objectName().toStdString();
    }
    // As in a usual radio group, Tab enters at the chosen button and skips the other one.
    EXPECT_TRUE(recharge->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(sales->focusPolicy() & Qt::TabFocus);
}

TEST_F(DashboardOverviewFlags, OnlyTheRechargeTrendShowsRechargesWithoutASelector)
{
    signInWith({u"21004070106"_s});
    const DashboardData d =
        data(dashboard_answers::fixture(u"overview.json"_s)).restrictToAllowedSections({u"rechargeTrend"_s});
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    // Sales is requested although the user may see recharges alone. The card must fall back to the
    // one metric allowed, drop the selector, and name the sales amount once as a masked row.
    for (QWidget* w : DashboardOverview::content(d, DashboardTrendMetric::sales, {}, false, 1200))
        layout->addWidget(w);
    EXPECT_EQ(host.findChild<QWidget*>(u"dashboard-trend-sales"_s), nullptr);
    QStringList hiddenRows;
    for (QWidget* w : host.findChildren<QWidget*>(u"dashboard-hidden-row"_s))
        hiddenRows << w->accessibleName();
    EXPECT_EQ(hiddenRows, QStringList{u"销售金额: ***"_s});
}

// ---- goods and services ---------------------------------------------------------------------------

TEST(GoodsServiceVisualsTest, SevenDaysWithTwoTrendDaysDrawSevenPoints)
{
    JsonMap a = dashboard_answers::fixture(u"goods.json"_s);
    // 4 to 10 June counts both ends and makes seven days. The range has to be moved along with the
    // trend, because the dates of the two rows below lie within it.
    a = with(with(a, u"Result.BeginDate"_s, u"2024-06-04"_s), u"Result.EndDate"_s, u"2024-06-10"_s);
    a = with(a, u"Result.Trend"_s,
             JsonList{JsonMap{{u"Date"_s, u"2024-06-05"_s}, {u"Amount"_s, 10}, {u"Quantity"_s, 1}, {u"Orders"_s, 1}},
                      JsonMap{{u"Date"_s, u"2024-06-09"_s}, {u"Amount"_s, 20}, {u"Quantity"_s, 1}, {u"Orders"_s, 1}}});
    const GoodsServiceData d = GoodsServiceData::fromResponse(a);
    // Days without a row are filled with zero. The index is the distance from the begin: 5 June
    // lands at 1, 9 June at 5, and the other five points are 0.
    const QList<ReportLinePoint> points = GoodsServiceVisuals::fillTrendDays(d);
    ASSERT_EQ(points.size(), 7);
    EXPECT_EQ(std::count_if(points.begin(), points.end(), [](const ReportLinePoint& p) { return p.value == 0; }), 5);
    EXPECT_EQ(points.at(1).value, 10);
    EXPECT_EQ(points.at(5).value, 20);
}

TEST(GoodsServiceVisualsTest, TheRankingBarsStandOnTheirZeroLine)
{
    // 100, 50 and -20: the zero line at a sixth of the width, the refund running to the left edge.
    const auto third = DivergingBar::geometry(-20, 100, -20, 600);
    ASSERT_TRUE(third);
    EXPECT_DOUBLE_EQ(third->zeroX, 100);
    EXPECT_DOUBLE_EQ(third->valueX, 0);
    EXPECT_DOUBLE_EQ(DivergingBar::geometry(-20, 100, 100, 600)->valueX, 600);
    // With lowest and highest both zero there is no span to divide by, so no bar is given.
    EXPECT_FALSE(DivergingBar::geometry(0, 0, 0, 600));
    EXPECT_EQ(goodsServiceMoney(-20), u"-¥20.00"_s);
    EXPECT_EQ(goodsServiceMoney(12.5), u"¥12.50"_s);
    // The label is the code without its surrounding blanks. When the texts are blank, the goods id
    // steps in so that a row is not left without a name.
    EXPECT_EQ(GoodsServiceVisuals::rankingLabel({u"G9"_s, u" 69 "_s, u"  "_s}), u"69"_s);
    EXPECT_EQ(GoodsServiceVisuals::rankingLabel({u"G9"_s, u" "_s, u""_s}), u"G9"_s);
}

class GoodsServiceDrawn : public DashboardPageTest
{};

TEST_F(GoodsServiceDrawn, TilesPerKindAndAnAllZeroRanking)
{
    signIn(true);
    JsonMap a = dashboard_answers::fixture(u"goods.json"_s);
    JsonList zeros;
    // Three rows whose amounts are zero: the ranking is there but has no bar to draw. The card
    // must say so in words instead of showing an empty chart.
    for (int i = 0; i < 3; ++i)
        zeros.append(JsonMap{{u"GoodsID"_s, u"G"_s + QString::number(i)},
                             {u"Code"_s, u"c"_s},
                             {u"Name"_s, u"n"_s},
                             {u"Amount"_s, 0},
                             {u"Quantity"_s, 0},
                             {u"Orders"_s, 0}});
    // Rows and total are removed together, and the sections set next leave out details, so the
    // answer holds just what it claims to hold.
    a = without(without(with(a, u"Result.Ranking"_s, zeros), u"Result.Rows"_s), u"Result.Total"_s);
    a = with(a, u"Result.AllowedSections"_s,
             JsonList{u"amount"_s, u"quantity"_s, u"orders"_s, u"items"_s, u"trend"_s, u"ranking"_s});
    const GoodsServiceData goods = GoodsServiceData::fromResponse(a);
    // Built without a page around it, with the sections allowed by the answer. Four tiles come
    // out: amount, quantity, orders and items.
    GoodsServiceVisuals view(goods, {.visibleSections = goods.allowedSections()});
    EXPECT_EQ(view.findChildren<DashboardMetricTile*>().size(), 4);
    QStringList texts;
    for (QLabel* l : view.findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains(u"没有非零销售金额的项目。"_s));
    // A context with a kind and a shop but no figures, and an empty list of visible sections.
    // Services have seven metrics; each is masked, and none is marked as money, so the mask is not
    // styled like an amount.
    const QList<GoodsServiceVisuals::Metric> services = GoodsServiceVisuals::metrics(
        GoodsServiceData::queryContext(QDateTime::currentDateTime(), QDateTime::currentDateTime(),
                                       GoodsServiceKind::services, kShop),
        {}, L10n::current());
    EXPECT_EQ(services.size(), 7);
    EXPECT_TRUE(std::all_of(services.begin(), services.end(),
                            [](const GoodsServiceVisuals::Metric& m) { return m.text == u"***"_s && !m.isMoney; }));
}

TEST_F(GoodsServiceDrawn, OnlyServiceDetailsShowHiddenFiguresAButtonAndNoRequest)
{
    // The group 210040709 followed by 07, the place of "details" in the list of kindCodes. The
    // user may open the service rows but see no figure on the dashboard.
    signIn(false, {u"21004070907"_s});
    TabHost* host = show();
    // Far more than one spacing, so a queued section request would have left by now. The zero
    // counts below then mean that none was made.
    time->advance(std::chrono::milliseconds(5000));
    FakeDashboardTime::settle();
    auto* services = host->page->findChild<QWidget*>(u"dashboard-goods-service-section-services"_s);
    ASSERT_NE(services, nullptr);
    EXPECT_NE(services->findChild<QWidget*>(u"goods-service-view-details"_s), nullptr);
    // The details button and the masked tiles stand together on the services card: opening the
    // rows does not depend on seeing the totals.
    for (auto* tile : services->findChildren<DashboardMetricTile*>())
        EXPECT_EQ(tile->options().value, u"***"_s);
    auto* goods = host->page->findChild<QWidget*>(u"dashboard-goods-service-section-goods"_s);
    EXPECT_EQ(goods->findChild<QWidget*>(u"goods-service-view-details"_s), nullptr);
    EXPECT_EQ(sent(u"210020730_11"_s), 0);
    EXPECT_EQ(sent(u"210020730_10"_s), 0);
}

// ---- member visuals -------------------------------------------------------------------------------

TEST(MemberReportVisualsTest, MetricFormats)
{
    LanguageScope zh(S::Kind::Zh);
    const S& s = L10n::current();
    // Decimals are rounded to two places and percentages to one: 2.456 gives 2.46 and 0.1234 gives
    // 12.3%. A count is cut and not rounded, so 7.9 shows as 7. A null value becomes a dash, which
    // keeps "unknown" apart from zero.
    EXPECT_EQ(MemberReportVisuals::formatMetric(Json(2.456), MemberMetricFormat::decimal, s), u"2.46"_s);
    EXPECT_EQ(MemberReportVisuals::formatMetric(Json(0.1234), MemberMetricFormat::percent, s), u"12.3%"_s);
    EXPECT_EQ(MemberReportVisuals::formatMetric(Json(), MemberMetricFormat::percent, s), u"—"_s);
    EXPECT_EQ(MemberReportVisuals::formatMetric(Json(-12.3), MemberMetricFormat::money, s), u"¥-12.30"_s);
    EXPECT_EQ(MemberReportVisuals::formatMetric(Json(7.9), MemberMetricFormat::count, s), u"7"_s);
    // The largest group is the measure: 5 of 10 gives 0.5. When the largest is 0 the share is 0 as
    // well, without a division.
    EXPECT_EQ(MemberReportVisuals::groupShares({{u"a"_s, 5}, {u"b"_s, 10}, {u"c"_s, 0}}),
              (QList<double>{0.5, 1.0, 0.0}));
    EXPECT_EQ(MemberReportVisuals::groupShares({{u"a"_s, 0}}), QList<double>{0.0});
    LanguageScope en(S::Kind::En);
    // Asks for the current texts again after the switch to English. A group without a known label
    // keeps its raw key visible in the text.
    EXPECT_EQ(MemberReportVisuals::groupLabel(L10n::current(), u"odd"_s), u"Unrecognized group: odd"_s);
}

TEST(MemberReportVisualsTest, ValueAndChurnHaveNoTrendBlockNotEvenAHiddenOne)
{
    for (MemberReportKind kind : MemberReportKinds::all()) {
        MemberReportRedactedVisuals hidden(kind, true);
        const QList<QWidget*> cards = hidden.findChildren<QWidget*>(u"dashboard-hidden-card"_s);
        // Tells the trend card by the start of its accessible name, which is the text a screen
        // reader would speak. Value and churn have no daily trend, so not even a locked card may
        // hint at one; the other kinds must have it.
        const bool trend = std::any_of(cards.begin(), cards.end(),
                                       [](QWidget* w) { return w->accessibleName().startsWith(u"每日趋势"_s); });
        const bool expected = kind != MemberReportKind::value && kind != MemberReportKind::churn;
        EXPECT_EQ(trend, expected) << MemberReportKinds::name(kind).toStdString();
    }
}

// ---- details pages --------------------------------------------------------------------------------

class DetailsPagesTest : public DashboardPageTest
{
protected:
    static JsonMap memberPage(const LoopbackRequest& r, qint64 total)
    {
        JsonMap a = echo(dashboard_answers::fixture(u"member_registration.json"_s), r);
        // Shares its storage with `a`, so removing and inserting here shapes the answer returned
        // at the end. The three chart sections go because a details request asks for the rows
        // alone.
        JsonMap result = a.value(u"Result"_s).mapValue();
        for (const char* k : {"Metrics", "Trend", "Groups"})
            result.remove(QString::fromLatin1(k));
        result.insert(u"Total"_s, total);
        const qint64 page = r.param(u"Page"_s).toLongLong();
        // The rows left for this page, kept between 0 and 20. With 41 in total, page 1 and 2 hold
        // 20, page 3 holds 41 - 40 = 1, and a page past the end holds none.
        const qint64 rows = std::clamp<qint64>(total - (page - 1) * 20, 0, 20);
        JsonList list;
        // One member of the fixture is repeated as often as needed, since these tests care about
        // the number of rows and not about who is in them.
        const JsonMap first = dashboard_answers::fixture(u"member_registration.json"_s)
                                  .value(u"Result"_s)
                                  .mapValue()
                                  .value(u"Rows"_s)
                                  .listValue()
                                  .at(0)
                                  .mapValue();
        for (qint64 i = 0; i < rows; ++i)
            list.append(first);
        result.insert(u"Rows"_s, list);
        // The observed period follows the requested range; the fixture's own dates belong to a
        // different one.
        result.insert(u"ObservedFrom"_s, r.param(u"BeginDate"_s));
        result.insert(u"ObservedUntil"_s, r.param(u"EndDate"_s));
        return a;
    }
    // The goods fixture's rows alone, as the details page asks for them.
    static JsonMap goodsPage(const LoopbackRequest& r)
    {
        JsonMap a = echo(dashboard_answers::fixture(u"goods.json"_s), r);
        JsonMap result = a.value(u"Result"_s).mapValue();
        for (const char* k : {"Metrics", "Trend", "Ranking"})
            result.remove(QString::fromLatin1(k));
        a.insert(u"Result"_s, result);
        return a;
    }
    // A plain root: no dashboard beneath that would share the gate.
    void showPlain()
    {
        // A new window for each call, with a simple page at its root. Requests counted afterwards
        // come from the page under test, and its place in the gate's queue is not shared with
        // dashboard cards.
        nav = std::make_unique<NavHarness>(QSize(1000, 800));
        nav->setRoot(u"HomePage"_s);
        NavHarness::settle();
    }
    QWidget* button(QWidget* page, const QString& name) { return page->findChild<QWidget*>(name); }
};

TEST_F(DetailsPagesTest, FortyOneMembersMakeThreePagesThroughTheGate)
{
    signIn(true);
    server.on(u"210020730_1"_s, [](const LoopbackRequest& r) { return LoopbackReply::ok(memberPage(r, 41)); });
    showPlain();
    // Midnight of the fake today. Begin and end are built from it by whole days, so the page can
    // recognise the pair as its seven-day range.
    const QDateTime end = Fmt::startOfDay(DashboardClock::debugNow());
    // A context holds the kind, the range and the shop without figures. It is enough to open the
    // details page, which then loads its own rows.
    const MemberReportData seed =
        MemberReportData::queryContext(end.addDays(-6), end, MemberReportKind::registration, kShop);
    auto* page = MemberReportPage::details(seed, end.addDays(-6), end);
    EXPECT_EQ(page->range(), MemberReportRange::sevenDays);
    [[maybe_unused]] auto pushed = AppNavigator::push(page, nav->navigator);
    // Waits for data and for the end of loading: the data alone could belong to the previous page
    // while the next is on its way.
    ASSERT_TRUE(waitFor([&] { return page->data() && !page->isLoading(); }));
    EXPECT_EQ(sent(u"210020730_1"_s), 1);
    EXPECT_EQ(server.requestsFor(u"210020730_1"_s).first().param(u"Sections"_s), u"details"_s);
    // The next page waits for the gate's spacing after the first.
    page->changePage(2);
    // The change was accepted but the request is held by the gate, so the count stays at 1 until
    // the fake time moves on.
    FakeDashboardTime::settle();
    EXPECT_EQ(sent(u"210020730_1"_s), 1);
    time->advance(std::chrono::milliseconds(1700));
    ASSERT_TRUE(waitFor([&] { return page->data() && page->data()->page() == 2 && !page->isLoading(); }));
    // Lets the spacing run out before the next change, so page 3 can be requested without waiting.
    time->advance(std::chrono::milliseconds(1700));
    page->changePage(3);
    ASSERT_TRUE(waitFor([&] { return page->data() && page->data()->page() == 3 && !page->isLoading(); }));
    auto* next = qobject_cast<QAbstractButton*>(button(page, u"dashboard-page-next"_s));
    auto* previous = qobject_cast<QAbstractButton*>(button(page, u"dashboard-page-previous"_s));
    ASSERT_TRUE(next && previous);
    // 41 rows at 20 a page make three pages. On the last one Next is disabled, Previous works, and
    // the status names both the page and the total.
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(previous->isEnabled());
    EXPECT_EQ(page->findChild<QLabel*>(u"dashboard-paging-status"_s)->text(), u"第 3 / 3 页 · 共 41 人"_s);
}

// The page buttons are built again (disabled while a page loads): the keyboard stays on them, on
// Previous once Next is gone at the last page, and Escape still leaves.
TEST_F(DetailsPagesTest, TheKeyboardStaysOnThePagingButtonsUpToTheLastPage)
{
    signIn(true);
    server.on(u"210020730_1"_s, [](const LoopbackRequest& r) { return LoopbackReply::ok(memberPage(r, 41)); });
    showPlain();
    nav->window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(nav->window.get()));
    const QDateTime end = Fmt::startOfDay(DashboardClock::debugNow());
    auto* page = MemberReportPage::details(
        MemberReportData::queryContext(end.addDays(-6), end, MemberReportKind::registration, kShop), end.addDays(-6),
        end);
    // Turns null when the page is deleted, so the last check can cover both ends: the page
    // destroyed, or still there but out of view.
    QPointer<MemberReportPage> alive = page;
    [[maybe_unused]] auto pushed = AppNavigator::push(page, nav->navigator);
    ASSERT_TRUE(waitFor([&] { return page->data() && !page->isLoading(); }));
    // After page 2 the focus is back on Next. After page 3 Next is disabled and could not hold it,
    // so Previous has to take over.
    const struct
    {
        int page;
        const char* focused;
    } steps[] = {{2, "dashboard-page-next"}, {3, "dashboard-page-previous"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.page);
        // Looked up in each round because the buttons are built again with each page; the pointer
        // of the last round may be gone.
        QWidget* next = button(page, u"dashboard-page-next"_s);
        ASSERT_NE(next, nullptr);
        next->setFocus(Qt::TabFocusReason);
        // Space presses the focused button as a keyboard user would. The focus is then on a button
        // that disappears during the load, which is the situation tested here.
        QTest::keyClick(next, Qt::Key_Space);
        time->advance(std::chrono::milliseconds(1700));
        ASSERT_TRUE(waitFor([&] { return page->data() && page->data()->page() == step.page && !page->isLoading(); }));
        NavHarness::settle();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "the focus is not lost";
        EXPECT_EQ(focus->objectName(), QString::fromLatin1(step.focused));
        EXPECT_TRUE(focus->isEnabled());
    }
    // Sent to whatever holds the focus. If the focus had fallen outside the page, Escape would not
    // find its way to it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return alive.isNull() || !alive->isVisible(); })) << "Escape leaves the page";
}

TEST_F(DetailsPagesTest, ClosingAMemberPageWhileItWaitsLeavesTheGateQuiet)
{
    signIn(true);
    server.on(u"210020730_1"_s, [](const LoopbackRequest& r) { return LoopbackReply::ok(memberPage(r, 3)); });
    showPlain();
    // Another dashboard request holds the gate.
    DashboardRequestToken other;
    // A signal that is not completed in this test, so the lease below is not given up early
    // through it.
    const auto never = std::make_shared<Completion>();
    std::optional<DashboardLease> held = awaitTask(DashboardRequestScheduler::acquire(other, never));
    ASSERT_TRUE(held);
    const QDateTime end = Fmt::startOfDay(DashboardClock::debugNow());
    auto* page = MemberReportPage::details(
        MemberReportData::queryContext(end, end, MemberReportKind::registration, kShop), end, end);
    [[maybe_unused]] auto pushed = AppNavigator::push(page, nav->navigator);
    NavHarness::settle();
    EXPECT_TRUE(page->isLoading());
    // The page is loading from its own point of view while its request stands in the queue behind
    // the lease held here.
    EXPECT_EQ(DashboardRequestScheduler::queuedTokens(), 1);
    // Leaving has to take the waiting request out of the queue. Otherwise it would be sent for a
    // page that no longer exists as soon as the lease is free.
    AppNavigator::pop(page);
    NavHarness::settle();
    EXPECT_EQ(DashboardRequestScheduler::queuedTokens(), 0);
    // Marked as sent and then released, which is how a normal request ends, so the spacing runs
    // from here. Once it is over the gate is quiet, and the closed page has sent nothing.
    held->markSent();
    held.reset();
    auto quiet = DashboardRequestScheduler::waitForQuietPeriod();
    time->advance(std::chrono::milliseconds(1700));
    EXPECT_TRUE(quiet.isReady());
    EXPECT_EQ(sent(u"210020730_1"_s), 0);
}

TEST_F(DetailsPagesTest, GoodsWithoutItemsAndAShopSwitchWhilePageTwoLoads)
{
    signIn(true);
    // Captured by reference in the handler below, so changing it later changes what the server
    // answers: first 0 rows, then 25.
    qint64 total = 0;
    server.on(u"210020730_10"_s, [&total](const LoopbackRequest& r) {
        JsonMap a = echo(dashboard_answers::fixture(u"goods.json"_s), r);
        JsonMap result = a.value(u"Result"_s).mapValue();
        for (const char* k : {"Metrics", "Trend", "Ranking"})
            result.remove(QString::fromLatin1(k));
        result.insert(u"Total"_s, total);
        JsonList rows = result.value(u"Rows"_s).listValue();
        JsonList page;
        // The same count of rows per page as above: with 25 in total, page 1 holds 20 and page 2
        // holds 5. With a total of 0 the loop does not run.
        for (qsizetype i = 0; i < std::min<qint64>(total - (r.param(u"Page"_s).toLongLong() - 1) * 20, 20); ++i) {
            // Copies the template row before editing it; without the deep copy rows built from the
            // same template would overwrite each other.
            JsonMap row = rows.at(i % rows.size()).mapValue().deepCopy();
            // The row's place in the whole list and not on its page. It keeps the ids unique and
            // lets the amounts fall without a break: page 1 runs from 1000 to 981 and page 2
            // starts at 980.
            const qint64 n = i + (r.param(u"Page"_s).toLongLong() - 1) * 20;
            row.insert(u"GoodsID"_s, u"R"_s + QString::number(n));
            row.insert(u"Amount"_s, double(1000 - n)); // the server's order: by amount
            if (i == 0)
                row.insert(u"Code"_s, u"  "_s);
            page.append(row);
        }
        result.insert(u"Rows"_s, page);
        return LoopbackReply::ok(a);
    });
    showPlain();
    const QDateTime end = Fmt::startOfDay(DashboardClock::debugNow());
    // Opens a new page on each call and returns it at once, before its rows have come; the caller
    // waits for them.
    const auto open = [&] {
        auto* page = new GoodsServiceDetailsPage(
            GoodsServiceData::queryContext(end.addDays(-6), end, GoodsServiceKind::goods, kShop), end.addDays(-6), end);
        [[maybe_unused]] auto pushed = AppNavigator::push(page, nav->navigator);
        return page;
    };
    GoodsServiceDetailsPage* empty = open();
    ASSERT_TRUE(waitFor([&] { return empty->data() && !empty->isLoading(); }));
    QStringList texts;
    for (QLabel* l : empty->findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains(u"所选日期暂无数据"_s));
    // With no rows there is neither a next nor a previous page, so both buttons are disabled and
    // the empty text takes the place of the list.
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(button(empty, u"dashboard-page-next"_s))->isEnabled());
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(button(empty, u"dashboard-page-previous"_s))->isEnabled());
    AppNavigator::pop(empty);
    NavHarness::settle();

    total = 25;
    // The request of the first page has started the spacing, which has to pass before this one can
    // load.
    time->advance(std::chrono::milliseconds(1700));
    GoodsServiceDetailsPage* page = open();
    ASSERT_TRUE(waitFor([&] { return page->data() && !page->isLoading(); }))
        << sent(u"210020730_10"_s) << " " << page->isLoading() << " " << DashboardRequestScheduler::leaseHeld()
        << DashboardRequestScheduler::spacingRunning();
    // The rows are cards or a table depending on the width, so values are gathered from both.
    // Column 1 of the first row is where the blank code of the server's first row must show as a
    // dash.
    QStringList cells;
    for (QLabel* l : page->findChildren<QLabel*>(u"dashboard-field-value"_s))
        cells << l->text();
    for (auto* table : page->findChildren<QTableWidget*>())
        cells << table->item(0, 1)->text();
    EXPECT_TRUE(cells.contains(u"—"_s));
    time->advance(std::chrono::milliseconds(1700));
    page->changePage(2);
    // The switch of shop has to fall into this load, so the test first makes sure that it is
    // running.
    EXPECT_TRUE(page->isLoading());
    // The same user in shop 13. The rows on the page belong to shop 12, and so does the answer
    // still on its way.
    const LoginModel other(
        JsonMap{{u"UserID"_s, u"u1"_s}, {u"ShopID"_s, u"13"_s}, {u"TradeType"_s, u"2"_s}, {u"IsAdmin"_s, true}});
    Session::instance().beginLogin(other, u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
    FakeDashboardTime::settle();
    // The load has ended without its answer being used and the old rows are gone. The page does
    // not turn to the new shop by itself: it asks to be opened again, and its refresh is disabled.
    EXPECT_FALSE(page->isLoading());
    EXPECT_FALSE(page->data());
    auto* card = page->findChild<QWidget*>(u"dashboard-shop-changed-card"_s);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->accessibleName(), u"当前门店已变化，请返回分析页重新打开明细。"_s);
    EXPECT_FALSE(page->findChild<QAbstractButton*>(u"dashboard-details-refresh"_s)->isEnabled());
}

// A details table is fitted to the headers it shows in the page's font and the sheet's header look:
// fitted before it stood in its page, the goods table cut "Units sold" to "nits so" in English.
TEST_F(DetailsPagesTest, EveryTableHeaderStandsInFullInEachLanguage)
{
    // The program's sheet in force, which gives the headers their look.
    LookScope look(UiStyle::modern);
    signIn(true);
    server.on(u"210020730_10"_s, [](const LoopbackRequest& r) { return LoopbackReply::ok(goodsPage(r)); });
    showPlain();
    const QDateTime end = Fmt::startOfDay(DashboardClock::debugNow());
    for (const S::Kind language : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
        LanguageScope scope(language);
        SCOPED_TRACE(int(language));
        // Each round sends a request, so the spacing of the one before has to run out first.
        time->advance(std::chrono::milliseconds(1700));
        auto* page = new GoodsServiceDetailsPage(
            GoodsServiceData::queryContext(end.addDays(-6), end, GoodsServiceKind::goods, kShop), end.addDays(-6), end);
        // Wide enough for the table from its first answer on.
        page->resize(nav->window->size());
        [[maybe_unused]] auto pushed = AppNavigator::push(page, nav->navigator);
        ASSERT_TRUE(waitFor([&] { return page->data() && !page->isLoading(); }));
        NavHarness::settle();
        auto* table = page->findChild<QTableWidget*>(u"goods-service-details-table"_s);
        ASSERT_NE(table, nullptr);
        QHeaderView* header = table->horizontalHeader();
        for (int c = 0; c < header->count(); ++c) {
            // The hint is the width a header needs for its text in the current font and style, so
            // a narrower column would cut the heading. The failure text names the heading
            // concerned.
            EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c))
                << table->horizontalHeaderItem(c)->text().toStdString();
            // A heading stands on the side its figures stand.
            const Qt::Alignment cells = Qt::Alignment(table->item(0, c)->textAlignment()) & Qt::AlignHorizontal_Mask;
            const Qt::Alignment head =
                Qt::Alignment(table->horizontalHeaderItem(c)->textAlignment()) & Qt::AlignHorizontal_Mask;
            EXPECT_EQ(head, cells ? cells : Qt::Alignment(Qt::AlignLeft)) << c;
        }
        AppNavigator::pop(page);
        NavHarness::settle();
    }
}

TEST_F(DetailsPagesTest, RowsTurnBetweenCardsAndTheTableAsTheWindowIsResizedAcrossTheirWidth)
{
    signIn(true);
    server.on(u"210020730_1"_s, [](const LoopbackRequest& r) { return LoopbackReply::ok(memberPage(r, 3)); });
    server.on(u"210020730_10"_s, [](const LoopbackRequest& r) { return LoopbackReply::ok(goodsPage(r)); });
    // The goods table needs 840 points of page in the modern look, a window that is not compact
    // in the classic one; the members table a window that is not compact in both.
    const struct
    {
        bool goods;
        UiStyle look;
        int narrow;
        int wide;
    } cases[] = {{true, UiStyle::modern, 760, 1000},
                 {true, UiStyle::classic, 560, 760},
                 {false, UiStyle::modern, 560, 760},
                 {false, UiStyle::classic, 560, 1280}};
    const QDateTime end = Fmt::startOfDay(DashboardClock::debugNow());
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.goods ? "goods " : "members ") << int(c.look) << " " << c.narrow);
        LookScope look(c.look);
        // Replaces the window for each case, starting narrow, so that the page is built with cards
        // and has to change over later.
        nav = std::make_unique<NavHarness>(QSize(c.narrow, 800));
        nav->setRoot(u"HomePage"_s);
        NavHarness::settle();
        time->advance(std::chrono::milliseconds(1700));
        AppPage* page = nullptr;
        if (c.goods)
            page = new GoodsServiceDetailsPage(
                GoodsServiceData::queryContext(end.addDays(-6), end, GoodsServiceKind::goods, kShop), end.addDays(-6),
                end);
        else
            page = MemberReportPage::details(
                MemberReportData::queryContext(end.addDays(-6), end, MemberReportKind::registration, kShop),
                end.addDays(-6), end);
        const QString tableName = c.goods ? u"goods-service-details-table"_s : u"member-report-table"_s;
        const QString cardName = c.goods ? u"goods-service-row-card"_s : u"member-report-row-card"_s;
        [[maybe_unused]] auto pushed = AppNavigator::push(page, nav->navigator);
        ASSERT_TRUE(waitFor([&] {
            // The two page classes share no interface for data and loading, so the case decides
            // the cast; it matches the branch that created the page.
            return c.goods
                ? static_cast<GoodsServiceDetailsPage*>(page)->data()
                    && !static_cast<GoodsServiceDetailsPage*>(page)->isLoading()
                : static_cast<MemberReportPage*>(page)->data() && !static_cast<MemberReportPage*>(page)->isLoading();
        }));
        NavHarness::settle();
        // What the page shows now: the shown table's rows, or the count of shown cards.
        const auto shown = [&] {
            QTableWidget* table = nullptr;
            // Both views may exist at the same time with one of them hidden, so visibility decides
            // and not existence. A row count of -1 stands for "no table", which keeps it apart
            // from an empty one.
            for (auto* t : page->findChildren<QTableWidget*>(tableName))
                if (t->isVisibleTo(page))
                    table = t;
            int cards = 0;
            for (auto* w : page->findChildren<QWidget*>(cardName))
                cards += w->isVisibleTo(page) ? 1 : 0;
            return std::pair{table ? table->rowCount() : -1, cards};
        };
        const auto [tableRows, cards] = shown();
        EXPECT_EQ(tableRows, -1) << "narrow: no table";
        // Makes sure that there are cards to compare with; the later checks would say nothing for
        // a page without rows.
        ASSERT_GT(cards, 0);
        // Resizes without loading again. The table must hold as many rows as there were cards, and
        // going back must bring the same number of cards.
        nav->resize(QSize(c.wide, 800));
        EXPECT_EQ(shown(), std::pair(cards, 0)) << "wide: one table row per card, no card";
        nav->resize(QSize(c.narrow, 800));
        EXPECT_EQ(shown(), std::pair(-1, cards)) << "narrow again";
        AppNavigator::pop(page);
        NavHarness::settle();
    }
}

// ---- the drawer -----------------------------------------------------------------------------------

TEST_F(DashboardPageTest, TheDrawerHoldsTheMePageClosesWithEscapeAndKeepsItsScroll)
{
    signIn(true);
    TabHost* host = show(QSize(1000, 800));
    MyDrawerHost* drawer = host->page->drawerHost();
    ASSERT_TRUE(drawer->drawerEnabled());
    // The page in the drawer is made when it is first needed, so opening the dashboard does not
    // pay for it.
    EXPECT_EQ(drawer->myPage(), nullptr) << "built at the first opening";
    auto* menu = host->page->findChild<QAbstractButton*>(u"my-drawer-menu-button"_s);
    ASSERT_NE(menu, nullptr);
    menu->click();
    NavHarness::settle();
    ASSERT_TRUE(drawer->state()->isOpen());
    MyPage* page = drawer->myPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->inDrawer());
    EXPECT_EQ(page->entries().size(), 6);
    EXPECT_EQ(drawer->panel()->width(), 320);
    // Inside, the window class is the drawer's: every entry is pushed.
    EXPECT_EQ(WindowClass::of(page), WindowClass::compact);

    auto* scroll = page->findChild<QScrollArea*>(u"my-page-scroll"_s);
    ASSERT_NE(scroll, nullptr);
    // Makes the window low enough for the list to be longer than its view; otherwise there would
    // be nothing to scroll and nothing to keep.
    nav->resize(QSize(1000, 300));
    scroll->verticalScrollBar()->setValue(40);
    // Read back because a scroll bar limits the value to its range, which may be less than 40.
    const int offset = scroll->verticalScrollBar()->value();
    // The key goes to the focused widget as it would in use, or to the panel if nothing has the
    // focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : drawer->panel(), Qt::Key_Escape);
    EXPECT_FALSE(drawer->state()->isOpen());
    QTest::keyClick(drawer, Qt::Key_Escape); // closed: nothing
    EXPECT_FALSE(drawer->state()->isOpen());
    menu->click();
    NavHarness::settle();
    // The same object and the same offset: closing hides the page and does not destroy it.
    EXPECT_EQ(drawer->myPage(), page) << "the same page comes back";
    EXPECT_EQ(scroll->verticalScrollBar()->value(), offset);
    QTest::mouseClick(page->findChild<QAbstractButton*>(u"my-page-drawer-close"_s), Qt::LeftButton);
    EXPECT_FALSE(drawer->state()->isOpen());

    // A large window in the modern look has the sidebar instead: no drawer, and the page goes.
    nav->resize(QSize(1300, 800));
    NavHarness::settle();
    // At 1300 points the drawer is switched off and its page is released, unlike a plain close,
    // which keeps it.
    EXPECT_FALSE(drawer->drawerEnabled());
    EXPECT_FALSE(drawer->state()->isBuilt());
}

// The menu button stands exactly where the drawer is on: not in the modern look on a large window,
// whatever width the page was built at, and back once the window narrows or the look turns classic.
TEST_F(DashboardPageTest, TheMenuButtonShowsOnlyWhereTheDrawerOpens)
{
    signIn(true);
    // The two starting widths lie on either side of the limit, and each is followed by the same
    // three sizes. That covers both directions, whichever way the page was first built.
    for (const QSize first : {QSize(1366, 768), QSize(1000, 768)}) {
        SCOPED_TRACE(first.width());
        TabHost* host = show(first);
        MyDrawerHost* drawer = host->page->drawerHost();
        auto* menu = host->page->findChild<QAbstractButton*>(u"my-drawer-menu-button"_s);
        ASSERT_NE(menu, nullptr) << "built at any width";
        for (const QSize size : {QSize(1366, 768), QSize(1000, 768), QSize(1366, 768)}) {
            nav->resize(size);
            NavHarness::settle();
            // The limit is 1200 points: 1366 is large, 1000 is not. The drawer and its button are
            // checked against the same value, so neither can be there without the other.
            const bool large = size.width() >= 1200;
            EXPECT_EQ(drawer->drawerEnabled(), !large) << size.width();
            EXPECT_EQ(menu->isVisible(), !large) << size.width();
            if (!large) {
                menu->click();
                NavHarness::settle();
                EXPECT_TRUE(drawer->state()->isOpen()) << "the button opens the drawer";
                // Closed again before the next size, so an open drawer does not carry over into
                // the large window.
                drawer->state()->close();
                NavHarness::settle();
            }
        }
        // A switch of look makes the page's scaffold, drawer and button again.
        const auto current = [&] {
            return std::pair(host->page->drawerHost(),
                             host->page->findChild<QAbstractButton*>(u"my-drawer-menu-button"_s));
        };
        {
            // Lasts to the end of this block; leaving it returns to the modern look, which the
            // checks below rely on.
            LookScope classic(UiStyle::classic);
            NavHarness::settle();
            const auto [classicDrawer, classicMenu] = current();
            ASSERT_NE(classicMenu, nullptr);
            EXPECT_TRUE(classicDrawer->drawerEnabled()) << "the classic look keeps the drawer on a large window";
            EXPECT_TRUE(classicMenu->isVisible());
        }
        NavHarness::settle();
        const auto [modernDrawer, modernMenu] = current();
        ASSERT_NE(modernMenu, nullptr);
        EXPECT_FALSE(modernDrawer->drawerEnabled());
        EXPECT_FALSE(modernMenu->isVisible());
    }
}

TEST(MyDrawerWidth, FollowsTheScreenAndTheTextScale)
{
    const struct
    {
        int screen;
        double scale;
        int width;
    } cases[] = {{300, 1, 252}, {1280, 1, 320}, {1280, 1.5, 352}, {1280, 2, 384}, {30, 1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(MyDrawerHost::drawerWidth(c.screen, c.scale), c.width) << c.screen << " at " << c.scale;
}

// The brand header folds away with the dashboard's own scrolling list, in both looks' body.
TEST_F(DashboardPageTest, TheBrandHeaderFollowsTheDashboardScroll)
{
    signIn(true);
    TabHost* host = show();
    auto* scaffold = host->page->findChild<NavScaffold*>();
    ASSERT_NE(scaffold, nullptr);
    QScrollArea* scroll = nullptr;
    // The list is found by the start of its name, because the page holds other scroll areas that
    // the header must not follow.
    for (auto* area : host->page->findChildren<QScrollArea*>())
        if (area->objectName().startsWith(u"dashboard-scroll-"_s))
            scroll = area;
    ASSERT_NE(scroll, nullptr);
    // Compares the scroll bar itself, so a header tied to another scroller fails even when both
    // stand at the same position.
    EXPECT_EQ(scaffold->collapseScroller(), scroll->verticalScrollBar());
}

// ---- the gate under pressure ------------------------------------------------------------------------

namespace {

const QStringList kOverviewCodes = {u"21004070101"_s, u"21004070102"_s, u"21004070103"_s, u"21004070104"_s,
                                    u"21004070105"_s, u"21004070106"_s, u"21004070107"_s, u"21004070108"_s};

// The permission codes of goods ("210040708") or services ("210040709") for some sections.
QStringList kindCodes(const QString& group, const QStringList& sections)
{
    // The place in this list makes the last two digits, counted from 1: "ranking" is at index 5
    // and gives 06, so goods ranking is 21004070806. Changing the order changes the permissions
    // the tests grant.
    static const QStringList order = {u"amount"_s, u"quantity"_s, u"orders"_s, u"items"_s,
                                      u"trend"_s,  u"ranking"_s,  u"details"_s};
    QStringList codes;
    for (const QString& s : sections)
        codes << group + QString::number(order.indexOf(s) + 1).rightJustified(2, u'0');
    return codes;
}

// A goods or services answer holding exactly the sections asked for.
JsonMap goodsServiceAnswer(const LoopbackRequest& r, const QString& report)
{
    // Both kinds are built from the goods fixture; the report name put in below turns the answer
    // into one for services.
    JsonMap a = echo(dashboard_answers::fixture(u"goods.json"_s), r);
    JsonMap result = a.value(u"Result"_s).mapValue();
    const QStringList asked = r.param(u"Sections"_s).split(u',');
    result.insert(u"Report"_s, report);
    JsonMap metrics = result.value(u"Metrics"_s).mapValue();
    // Goes through a list of the keys, so entries can be removed from the map on the way. Figures
    // that were not asked for have to go, because the answer should hold no more than its
    // sections.
    for (const QString& key : metrics.keys())
        if (!asked.contains(key))
            metrics.remove(key);
    if (!asked.contains(u"trend"_s))
        result.remove(u"Trend"_s);
    if (!asked.contains(u"ranking"_s))
        result.remove(u"Ranking"_s);
    // Rows and total both belong to details and leave together.
    if (!asked.contains(u"details"_s)) {
        result.remove(u"Rows"_s);
        result.remove(u"Total"_s);
    }
    return a;
}

} // namespace

// Adds a log of requests to the page tests. The server notes for each arrival the fake time,
// whether the gate's lease was held and how many overviews were unanswered, and the tests then
// check the order afterwards instead of trying to catch it as it happens.
class DashboardGateTest : public DashboardPageTest
{
protected:
    struct Arrival
    {
        QString code;
        std::chrono::microseconds at;
        bool leaseHeld = false;
        int overviewsOpen = 0;
    };
    // Overview answers come after a short real delay, so a second request sent meanwhile is
    // seen as two in flight; section answers come at once.
    void serveEverything()
    {
        server.on(u"210020730"_s, [this](const LoopbackRequest& r) {
            arrive(u"210020730"_s);
            // Counts this request as open from its arrival until the timer below ends. The maximum
            // keeps the worst moment, which would be lost if the current count were looked at
            // later.
            ++overviewsOpen;
            maxOverviewsOpen = std::max(maxOverviewsOpen, overviewsOpen);
            // Armed before the server's own reply timer of the same length: ends first.
            QTimer::singleShot(30, [this] { --overviewsOpen; });
            return LoopbackReply::ok(overviewAnswer(r)).after(30);
        });
        for (const auto& [code, report] :
             {std::pair{u"210020730_10"_s, u"goods"_s}, std::pair{u"210020730_11"_s, u"services"_s}}) {
            // Captures the loop's values by copy, since the handler runs when the loop is long
            // over.
            server.on(code, [this, code, report](const LoopbackRequest& r) {
                arrive(code);
                return LoopbackReply::ok(goodsServiceAnswer(r, report));
            });
        }
    }
    void arrive(const QString& code)
    {
        // The position among the arrivals is the order in which the server saw them. Times are
        // fake, so the gaps between them are exact.
        arrivals.push_back({code, time->now(), DashboardRequestScheduler::leaseHeld(), overviewsOpen});
    }
    void grant(const QStringList& codes)
    {
        JsonList list;
        for (const QString& c : codes)
            list.append(JsonMap{{u"MODULECODE"_s, c}, {u"ISPURVIEW"_s, true}});
        server.on(u"2100104_v1"_s, [list](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{{u"List"_s, list}});
        });
        // Loads the new list while the page is open and then lets the page react, which is how a
        // change of permission reaches a dashboard in use.
        awaitTask(Purview::instance().load());
        FakeDashboardTime::settle();
    }
    // Moves fake time in steps until the gate is quiet and `done` holds.
    template <typename P> bool drain(P done)
    {
        return waitFor([&] {
            // Each poll adds 100 ms of fake time, so spacings run out by themselves. Done means no
            // lease, no request in the queue, no spacing running and the caller's own condition,
            // which together rule out a request still to come.
            time->advance(std::chrono::milliseconds(100));
            return !DashboardRequestScheduler::leaseHeld() && DashboardRequestScheduler::queuedTokens() == 0
                && !DashboardRequestScheduler::spacingRunning() && done();
        });
    }
    // The overview and both kinds with their four figures, every request answered.
    TabHost* showWithTheFourFigures()
    {
        const QStringList charts = {u"amount"_s, u"quantity"_s, u"orders"_s, u"items"_s};
        // Overview plus the first four sections of both kinds. Trend, ranking and details are left
        // out, so the cards show tiles alone and load with one request each.
        signIn(false, kOverviewCodes + kindCodes(u"210040708"_s, charts) + kindCodes(u"210040709"_s, charts));
        serveEverything();
        return show();
    }
    std::vector<Arrival> arrivals;
    int overviewsOpen = 0, maxOverviewsOpen = 0;
};

TEST_F(DashboardGateTest, TenRangeChangesWithinASecondKeepOneRequestInFlightAndTheSpacing)
{
    const QStringList goods = {u"amount"_s, u"quantity"_s, u"orders"_s, u"items"_s, u"trend"_s, u"ranking"_s};
    signIn(false, kOverviewCodes + kindCodes(u"210040708"_s, goods) + kindCodes(u"210040709"_s, goods));
    serveEverything();
    TabHost* host = show();
    ASSERT_TRUE(waitFor([&] { return host->page->data().has_value(); }));
    time->advance(std::chrono::milliseconds(1700));
    ASSERT_TRUE(waitFor([&] { return sent(u"210020730_10"_s) == 1; }));

    // From the last 7 days on, ending on the last 30.
    const DashboardRange ranges[] = {DashboardRange::thirtyDays, DashboardRange::sevenDays, DashboardRange::today};
    for (int i = 0; i < 10; ++i) {
        host->page->selectRange(ranges[i % 3]);
        time->advance(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(host->page->range(), DashboardRange::thirtyDays);
    auto* sections = host->page->goodsServiceSections();
    // Waits for the page, for both kinds and for the answer timers of the server. The log is
    // complete when this returns.
    ASSERT_TRUE(drain([&] {
        return host->page->data() && !host->page->isLoading() && sections->hasData(GoodsServiceKind::goods)
            && sections->hasData(GoodsServiceKind::services) && overviewsOpen == 0;
    }));

    EXPECT_EQ(maxOverviewsOpen, 1) << "two overview requests in flight";
    std::optional<std::chrono::microseconds> lastLeased;
    for (const Arrival& a : arrivals) {
        if (a.code == u"210020730"_s) {
            // Overviews travel without the lease of the gate but must not run beside a section
            // request, so the lease has to be free whenever one arrives.
            EXPECT_FALSE(a.leaseHeld) << "an overview request beside a section request";
            continue;
        }
        EXPECT_TRUE(a.leaseHeld) << a.code.toStdString();
        EXPECT_EQ(a.overviewsOpen, 0) << "a section request beside an overview request";
        // The first section request has none before it to measure from. Each later one must keep
        // the spacing to its predecessor, whichever kind either of them is.
        if (lastLeased) {
            EXPECT_GE(a.at - *lastLeased, DashboardRequestScheduler::requestSpacing()) << a.code.toStdString();
        }
        lastLeased = a.at;
    }
    // The last range's figures, in the overview and in both sections, and no failure card.
    const QDate today = DashboardClock::debugNow().date();
    // 29 days before today, both ends counted. Checking the last request of each code and the data
    // on show makes sure that no answer of an earlier range has stayed.
    const QString begin = today.addDays(-29).toString(u"yyyy-MM-dd"_s);
    EXPECT_EQ(host->page->data()->beginDate(), begin);
    EXPECT_EQ(server.requestsFor(u"210020730"_s).last().param(u"BeginDate"_s), begin);
    EXPECT_EQ(server.requestsFor(u"210020730_10"_s).last().param(u"BeginDate"_s), begin);
    EXPECT_EQ(server.requestsFor(u"210020730_11"_s).last().param(u"BeginDate"_s), begin);
    EXPECT_EQ(sections->inputs().beginDate.date(), today.addDays(-29));
    EXPECT_EQ(host->page->findChild<DashboardLoadFailure*>(u"dashboard-failure"_s), nullptr);
}

TEST_F(DashboardGateTest, HidingTheTabWhileASectionWaitsSendsNothingAndLeavesTheGateQuiet)
{
    TabHost* host = showWithTheFourFigures();
    ASSERT_TRUE(waitFor([&] { return host->page->data().has_value() && overviewsOpen == 0; }));
    // The goods request waits for its turn behind the overview's spacing-free answer.
    FakeDashboardTime::settle();
    // Ensures that something is waiting when the tab is hidden; with an empty queue the test would
    // show nothing.
    ASSERT_TRUE(waitFor([&] { return DashboardRequestScheduler::queuedTokens() > 0; }));
    const qsizetype before = sent(u"210020730_10"_s);

    host->holder->setLifecycleVisible(false);
    NavHarness::settle();
    EXPECT_FALSE(host->page->reportPanelsActive());
    time->advance(std::chrono::milliseconds(5000));
    FakeDashboardTime::settle();
    // The sum covers both kinds: after hiding, five seconds pass without either of them sending.
    // The free lease and the empty queue show that the request was withdrawn and not merely
    // delayed.
    EXPECT_EQ(sent(u"210020730_10"_s) + sent(u"210020730_11"_s), before);
    EXPECT_FALSE(DashboardRequestScheduler::leaseHeld());
    EXPECT_EQ(DashboardRequestScheduler::queuedTokens(), 0);
    bool quiet = false;
    // A coroutine made from a lambda reads its captures through the lambda object, so `wait` has
    // to live as long as the task. It is declared first and therefore destroyed last.
    auto wait = [&]() -> QCoro::Task<void> {
        co_await DashboardRequestScheduler::waitForQuietPeriod();
        quiet = true;
    };
    auto task = wait();
    FakeDashboardTime::settle();
    time->advance(DashboardRequestScheduler::requestSpacing());
    EXPECT_TRUE(quiet);

    // Back on the tab the sections go on, the overview is not asked again.
    host->holder->setLifecycleVisible(true);
    NavHarness::settle();
    auto* sections = host->page->goodsServiceSections();
    ASSERT_TRUE(drain(
        [&] { return sections->hasData(GoodsServiceKind::goods) && sections->hasData(GoodsServiceKind::services); }));
    EXPECT_EQ(sent(u"210020730"_s), 1);
}

// Goods and services follow their own permissions: a change of one kind leaves the other's
// figures alone; a withdrawn section is projected away, a gained one is asked again.
struct KindPermissionCase
{
    const char* name;
    QStringList goodsBefore, goodsAfter;
    int goodsAsked; // further goods requests after the change
    bool goodsRankingShown; // after the change
    bool goodsHidden; // every goods figure "***"
    // Lets GoogleTest print the case by its name; without it a failure would show the bytes of the
    // struct.
    friend void PrintTo(const KindPermissionCase& c, std::ostream* os) { *os << c.name; }
};

// Uses WithParamInterface and not TestWithParam, because the fixture already derives from
// testing::Test and a second copy of that base would be ambiguous.
class GoodsPermissionChange : public DashboardGateTest, public ::testing::WithParamInterface<KindPermissionCase>
{};

TEST_P(GoodsPermissionChange, ReloadsOnlyTheKindThatGainedSections)
{
    const KindPermissionCase& c = GetParam();
    const QStringList services = {u"amount"_s, u"quantity"_s, u"orders"_s, u"items"_s, u"ranking"_s};
    const QStringList serviceCodes = kindCodes(u"210040709"_s, services);
    signIn(false, kOverviewCodes + kindCodes(u"210040708"_s, c.goodsBefore) + serviceCodes);
    serveEverything();
    TabHost* host = show();
    auto* sections = host->page->goodsServiceSections();
    // A case that starts without goods permissions has no goods data to wait for, so it waits for
    // the overview and services alone.
    ASSERT_TRUE(drain([&] {
        return host->page->data() && sections->hasData(GoodsServiceKind::services)
            && (c.goodsBefore.isEmpty() || sections->hasData(GoodsServiceKind::goods));
    }));
    // Counts before the change. The differences taken later show what the change caused,
    // independent of how the page was first loaded.
    const qsizetype goodsBefore = sent(u"210020730_10"_s), servicesBefore = sent(u"210020730_11"_s);

    grant(kOverviewCodes + kindCodes(u"210040708"_s, c.goodsAfter) + serviceCodes);
    ASSERT_TRUE(drain([&] { return c.goodsAfter.isEmpty() || sections->hasData(GoodsServiceKind::goods); }));
    EXPECT_EQ(sent(u"210020730_10"_s) - goodsBefore, c.goodsAsked);
    EXPECT_EQ(sent(u"210020730_11"_s), servicesBefore) << "services were asked again";
    if (c.goodsAsked > 0) {
        // The new request names the whole set and not just the section gained, because one answer
        // supplies the card.
        EXPECT_EQ(server.requestsFor(u"210020730_10"_s).last().param(u"Sections"_s), c.goodsAfter.join(u','));
    }
    const std::optional<GoodsServiceData> data = sections->dataOf(GoodsServiceKind::goods);
    // Without data the left side is false as well, which is what the cases with no goods ranking
    // expect.
    EXPECT_EQ(data && data->hasSection(u"ranking"_s), c.goodsRankingShown);
    auto* card = host->page->findChild<QWidget*>(u"dashboard-goods-service-section-goods"_s);
    ASSERT_NE(card, nullptr);
    const auto tiles = card->findChildren<DashboardMetricTile*>();
    // all_of is true for an empty list, so a card without tiles would pass as fully masked. This
    // line rules that out.
    ASSERT_FALSE(tiles.isEmpty());
    EXPECT_EQ(std::all_of(tiles.begin(), tiles.end(), [](auto* t) { return t->options().value == u"***"_s; }),
              c.goodsHidden);
    // The services card kept its figures throughout.
    EXPECT_TRUE(sections->hasData(GoodsServiceKind::services));
}

// Losing a section costs no request, since the data on hand is filtered; gaining one costs exactly
// one. Gaining just the details costs none, because the card shows no rows. With everything
// withdrawn the tiles stay and are masked.
INSTANTIATE_TEST_SUITE_P(
    Kinds, GoodsPermissionChange,
    ::testing::Values(
        KindPermissionCase{"RankingWithdrawn",
                           {u"amount"_s, u"quantity"_s, u"orders"_s, u"items"_s, u"ranking"_s},
                           {u"amount"_s, u"quantity"_s, u"orders"_s, u"items"_s},
                           0,
                           false,
                           false},
        KindPermissionCase{"RankingGained",
                           {u"amount"_s, u"quantity"_s, u"orders"_s, u"items"_s},
                           {u"amount"_s, u"quantity"_s, u"orders"_s, u"items"_s, u"ranking"_s},
                           1,
                           true,
                           false},
        KindPermissionCase{
            "EverythingWithdrawn", {u"amount"_s, u"quantity"_s, u"orders"_s, u"items"_s}, {}, 0, false, true},
        KindPermissionCase{"FirstGranted", {}, {u"amount"_s, u"quantity"_s, u"orders"_s, u"items"_s}, 1, false, false},
        KindPermissionCase{"OnlyDetailsGained",
                           {u"amount"_s, u"quantity"_s, u"orders"_s, u"items"_s},
                           {u"amount"_s, u"quantity"_s, u"orders"_s, u"items"_s, u"details"_s},
                           0,
                           false,
                           false}),
    [](const ::testing::TestParamInfo<KindPermissionCase>& info) { return std::string(info.param.name); });

// ---- what a change redraws -----------------------------------------------------------------------

namespace {

QString describe(const QRect& r)
{
    return u"%1,%2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

struct CountdownCase
{
    const char* name;
    // Without a value the countdown is left as it appeared. The other cases change the range
    // first, which must neither replace the running limit nor send a request.
    std::optional<DashboardRange> rangeFirst; // chosen while the limit runs, before the ticks
    friend void PrintTo(const CountdownCase& c, std::ostream* os) { *os << c.name; }
};

class CountdownRepaint : public DashboardGateTest, public ::testing::WithParamInterface<CountdownCase>
{};

} // namespace

// A second of the rate limit's countdown repaints the failure card and nothing else of the page,
// also after a range change that kept the countdown.
TEST_P(CountdownRepaint, ATickRepaintsOnlyTheFailureCard)
{
    signIn(false, kOverviewCodes);
    server.once(u"210020730"_s, LoopbackReply::fail(u"请求过于频繁 DASHBOARD_RATE_LIMIT:20"_s));
    TabHost* host = show();
    const auto card = [&] { return host->page->findChild<DashboardLoadFailure*>(u"dashboard-failure"_s); };
    ASSERT_TRUE(waitFor([&] { return card() && card()->isRateLimit(); }));
    if (GetParam().rangeFirst)
        host->page->selectRange(*GetParam().rangeFirst);
    NavHarness::settle();
    // Kept for the whole test: the ticks must change the text of this very card, and the last
    // lines check that it is still the one on the page.
    DashboardLoadFailure* shown = card();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->isRateLimit());
    QWidget* window = nav->window.get();
    // In window coordinates, because that is where the painting is recorded. It is taken once, so
    // a card that moved or grew during a tick would paint outside it and fail.
    const QRect area(shown->mapTo(window, QPoint()), shown->size());
    for (int tick = 0; tick < 3; ++tick) {
        const QString before = shown->message();
        // A new watch for each tick, started just before the time moves, so painting from the
        // setup or the previous tick is not counted.
        PaintWatch watch(window);
        time->advance(std::chrono::seconds(1));
        NavHarness::settle();
        EXPECT_NE(shown->message(), before) << "tick " << tick;
        // Guards the next check: with nothing painted there would be no area to judge, and a card
        // that failed to redraw has to be noticed here.
        ASSERT_FALSE(watch.painted.isEmpty()) << "tick " << tick << " painted nothing";
        EXPECT_TRUE(area.contains(watch.painted.boundingRect()))
            << "tick " << tick << " painted " << describe(watch.painted.boundingRect()).toStdString()
            << ", the card is " << describe(area).toStdString();
    }
    EXPECT_EQ(card(), shown);
    EXPECT_EQ(sent(u"210020730"_s), 1);
}

INSTANTIATE_TEST_SUITE_P(Countdown, CountdownRepaint,
                         ::testing::Values(CountdownCase{"AsShown", std::nullopt},
                                           CountdownCase{"AfterThirtyDays", DashboardRange::thirtyDays},
                                           CountdownCase{"AfterToday", DashboardRange::today}),
                         [](const ::testing::TestParamInfo<CountdownCase>& info) {
                             return std::string(info.param.name);
                         });

namespace {

struct RangeCase
{
    const char* name;
    UiStyle look;
    DashboardRange range;
    friend void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }
};

class RangeSelection : public DashboardPageTest, public ::testing::WithParamInterface<RangeCase>
{
protected:
    // The range the selector shows chosen, or -1 when it shows none or more than one.
    static int shownRange(QWidget* page, UiStyle look)
    {
        // The two looks use different controls for the same choice: one segmented control in the
        // classic look, three separate buttons in the modern one. The number returned equals the
        // value of the range in both.
        if (look == UiStyle::classic) {
            auto* segments = page->findChild<SegmentedControl*>(u"classic-dashboard-range"_s);
            return segments ? segments->selected() : -1;
        }
        int checked = -1;
        for (int i = 0; i < 3; ++i) {
            auto* chip = page->findChild<QAbstractButton*>(u"dashboard-range-"_s + QString::number(i));
            if (!chip)
                return -1;
            if (chip->isChecked())
                checked = checked < 0 ? i : -2;
        }
        return checked < 0 ? -1 : checked;
    }
};

} // namespace

// The identity card and the range selector stand through a range change and its load; the
// selector marks the new range alone, and the overview comes back with the new answer.
TEST_P(RangeSelection, TheSelectorStandsAndMarksTheNewRange)
{
    const RangeCase& c = GetParam();
    LookScope look(c.look);
    signIn(true);
    TabHost* host = show();
    DashboardPage* page = host->page;
    ASSERT_TRUE(waitFor([&] { return page->data().has_value(); }));
    const QString selectorKey = c.look == UiStyle::classic ? u"classic-dashboard-range"_s : u"modern-dashboard-range"_s;
    // These pointers turn null if their widget is deleted. Comparing with them at the end
    // therefore proves that the same object stayed, even if a new one were placed at the old
    // address.
    QPointer<QWidget> identity = page->findChild<QWidget*>(u"dashboard-identity-card"_s);
    QPointer<QWidget> selector = page->findChild<QWidget*>(selectorKey);
    ASSERT_TRUE(identity && selector);
    ASSERT_EQ(shownRange(page, c.look), int(DashboardRange::sevenDays));

    page->selectRange(c.range);
    NavHarness::settle();
    EXPECT_TRUE(page->isLoading());
    // The choice shows at once, before an answer has come, so the selector does not depend on the
    // load.
    EXPECT_EQ(shownRange(page, c.look), int(c.range));
    // Figures of the old range must not be seen under the new one. The tile may still exist, so
    // its visibility is what counts.
    for (auto* tile : page->findChildren<DashboardMetricTile*>(u"dashboard-metric-sale"_s))
        EXPECT_FALSE(tile->isVisibleTo(page)) << "the overview waits out of view while its first load runs";
    EXPECT_NE(page->findChild<QWidget*>(u"dashboard-refreshing"_s), nullptr);

    ASSERT_TRUE(waitFor([&] {
        time->advance(std::chrono::milliseconds(200));
        return !page->isLoading() && page->data().has_value();
    }));
    NavHarness::settle();
    EXPECT_EQ(shownRange(page, c.look), int(c.range));
    EXPECT_EQ(page->findChild<QWidget*>(u"dashboard-identity-card"_s), identity.data());
    EXPECT_EQ(page->findChild<QWidget*>(selectorKey), selector.data());
    EXPECT_EQ(page->findChild<QWidget*>(u"dashboard-refreshing"_s), nullptr);
    int salesShown = 0;
    // Tiles that were replaced may exist for a while but must be hidden. One visible tile with a
    // real value means that the new overview is shown once and is not masked.
    for (auto* tile : page->findChildren<DashboardMetricTile*>(u"dashboard-metric-sale"_s))
        if (tile->isVisibleTo(page)) {
            ++salesShown;
            EXPECT_NE(tile->options().value, u"***"_s);
        }
    EXPECT_EQ(salesShown, 1);
}

INSTANTIATE_TEST_SUITE_P(Looks, RangeSelection,
                         ::testing::Values(RangeCase{"ClassicToday", UiStyle::classic, DashboardRange::today},
                                           RangeCase{"ClassicThirtyDays", UiStyle::classic, DashboardRange::thirtyDays},
                                           RangeCase{"ModernToday", UiStyle::modern, DashboardRange::today},
                                           RangeCase{"ModernThirtyDays", UiStyle::modern, DashboardRange::thirtyDays}),
                         [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

// One kind's answer draws that kind's card: the goods figures already shown stay the same views
// while the services answer comes in.
TEST_F(DashboardGateTest, AnAnswerForOneKindLeavesTheOtherKindsViewStanding)
{
    TabHost* host = showWithTheFourFigures();
    auto* sections = host->page->goodsServiceSections();
    // Small steps of 100 ms stop soon after the goods answer, before the spacing lets services go.
    // The next line makes sure of that, since the test needs the moment between the two answers.
    ASSERT_TRUE(waitFor([&] {
        time->advance(std::chrono::milliseconds(100));
        return sections->hasData(GoodsServiceKind::goods);
    }));
    ASSERT_FALSE(sections->hasData(GoodsServiceKind::services)) << "services waits for its spacing";
    NavHarness::settle();
    auto* goodsCard = host->page->findChild<QWidget*>(u"dashboard-goods-service-section-goods"_s);
    ASSERT_NE(goodsCard, nullptr);
    // Turns null if the view is destroyed, so the checks below tell a view that stayed from one
    // made again with the same content.
    QPointer<GoodsServiceVisuals> goods = goodsCard->findChild<GoodsServiceVisuals*>();
    ASSERT_TRUE(goods);

    ASSERT_TRUE(drain([&] { return sections->hasData(GoodsServiceKind::services); }));
    NavHarness::settle();
    EXPECT_TRUE(goods) << "the goods view was made again for the services answer";
    EXPECT_EQ(goodsCard->findChild<GoodsServiceVisuals*>(), goods.data());
    auto* servicesCard = host->page->findChild<QWidget*>(u"dashboard-goods-service-section-services"_s);
    ASSERT_NE(servicesCard, nullptr);
    EXPECT_NE(servicesCard->findChild<GoodsServiceVisuals*>(), nullptr);
}

// A range change of a loaded page is laid out before the window paints it, painted once, and the
// figures it replaced are taken apart only after that paint, without painting where they stood.
TEST_F(DashboardGateTest, ARangeChangePaintsTheLoadedPageOnceBeforeItsOldViewsGo)
{
    TabHost* host = showWithTheFourFigures();
    auto* sections = host->page->goodsServiceSections();
    ASSERT_TRUE(drain([&] {
        return host->page->data() && sections->hasData(GoodsServiceKind::goods)
            && sections->hasData(GoodsServiceKind::services);
    }));
    NavHarness::settle();
    QList<QPointer<GoodsServiceVisuals>> charted;
    // Takes the views on show alone, one for each kind; others may exist out of view and are not
    // part of what is being replaced.
    for (GoodsServiceVisuals* v : host->page->findChildren<GoodsServiceVisuals*>())
        if (v->isVisibleTo(host->page))
            charted.append(v);
    ASSERT_EQ(charted.size(), 2);

    QWidget* window = nav->window.get();
    WindowPaintLog log(window);
    // Deletions go into the same log as paints, which is what makes their order comparable.
    for (const QPointer<GoodsServiceVisuals>& v : charted)
        log.watchDeletion(v);
    QList<QRect> cardsAtChange;
    const auto cardRects = [&] {
        QList<QRect> out;
        // The member heading stands below the two cards, so it moves if either of them changes its
        // height afterwards.
        for (const QString& key : {u"dashboard-goods-service-section-goods"_s,
                                   u"dashboard-goods-service-section-services"_s, u"dashboard-member-heading"_s}) {
            QWidget* w = host->page->findChild<QWidget*>(key);
            out.append(w ? QRect(w->mapTo(window, QPoint()), w->size()) : QRect());
        }
        return out;
    };
    // Makes the change from within a running event loop, as a click would. The rectangles are read
    // right after it and before a paint, so they show the layout that the first paint will use.
    WindowPaintLog::runInEventLoop([&] {
        host->page->selectRange(DashboardRange::thirtyDays);
        cardsAtChange = cardRects();
    });
    EXPECT_EQ(cardRects(), cardsAtChange) << "the page was laid out again after the change";
    // One paint for the whole change, then the two old views. A deletion before the paint would
    // delay the new picture, and a second paint would mean that taking them apart had redrawn the
    // page.
    const QStringList expected{u"painted"_s, u"deleted"_s, u"deleted"_s};
    EXPECT_EQ(log.entries, expected) << log.entries.join(u' ').toStdString();
    for (const QPointer<GoodsServiceVisuals>& v : charted)
        EXPECT_FALSE(v);
    EXPECT_NE(host->page->findChild<QWidget*>(u"dashboard-section-loading"_s), nullptr);
}

// A kind's loading row is made once and shown again at the next range change; a language change
// or another look makes it anew, in the words and colours in force.
TEST_F(DashboardGateTest, ALoadingRowComesBackForTheNextRangeInTheWordsAndLookInForce)
{
    TabHost* host = showWithTheFourFigures();
    auto* sections = host->page->goodsServiceSections();
    const auto loaded = [&] {
        return drain([&] {
            return host->page->data() && !host->page->isLoading() && sections->hasData(GoodsServiceKind::goods)
                && sections->hasData(GoodsServiceKind::services);
        });
    };
    // The loading row shown in the goods card, if any.
    const auto shownRow = [&]() -> QWidget* {
        auto* card = host->page->findChild<QWidget*>(u"dashboard-goods-service-section-goods"_s);
        for (QWidget* row : card ? card->findChildren<QWidget*>(u"dashboard-section-loading"_s) : QList<QWidget*>())
            if (row->isVisibleTo(host->page))
                return row;
        return nullptr;
    };
    const auto words = [](QWidget* row) {
        QStringList out;
        for (auto* label : row->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                out << label->text();
        return out.join(u' ');
    };
    // Changes the range and returns the row shown right afterwards. The guarded pointer lets later
    // steps see whether that row was kept or deleted.
    const auto change = [&](DashboardRange range) {
        host->page->selectRange(range);
        NavHarness::settle();
        return QPointer<QWidget>(shownRow());
    };
    ASSERT_TRUE(loaded());

    const QPointer<QWidget> first = change(DashboardRange::thirtyDays);
    ASSERT_TRUE(first);
    EXPECT_EQ(words(first), u"加载中"_s);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(shownRow(), nullptr) << "the figures replaced it";
    // Equal pointers mean that the row survived the time in which the figures stood in its place.
    EXPECT_EQ(change(DashboardRange::today), first) << "the same row is shown again";
    ASSERT_TRUE(loaded());

    LanguageScope english(S::Kind::En);
    QEvent language(QEvent::LanguageChange);
    QCoreApplication::sendEvent(host, &language);
    NavHarness::settle();
    // Made after the language event, so it must carry the English word although a row in Chinese
    // existed before.
    const QPointer<QWidget> inEnglish = change(DashboardRange::sevenDays);
    ASSERT_TRUE(inEnglish);
    EXPECT_EQ(words(inEnglish), u"Loading"_s);
    ASSERT_TRUE(loaded());

    // Changes the brightness and keeps the modern look. The old row must be deleted and not just
    // hidden, since its colours belong to the light look.
    LookScope::apply(UiStyle::modern, Brightness::dark);
    NavHarness::settle();
    const QPointer<QWidget> inDark = change(DashboardRange::thirtyDays);
    ASSERT_TRUE(inDark);
    EXPECT_FALSE(inEnglish) << "the row of the light look is gone";
    EXPECT_EQ(words(inDark), u"Loading"_s);
    // apply() sets the look without restoring it, so the light one is put back by hand for the
    // tests that follow.
    LookScope::apply(UiStyle::modern, Brightness::light);
}

// ---- repeated buttons ------------------------------------------------------------------------------

// The details button stands on every card with the same text: a screen reader hears which card it
// belongs to, in the language it was made in, while the text on screen stays as it was.
struct DetailsNameCase
{
    S::Kind language;
    QString text;
    QString goodsName;
};

class DetailsButtonNames : public ::testing::TestWithParam<DetailsNameCase>
{};

TEST_P(DetailsButtonNames, SayTheirCard)
{
    const DetailsNameCase& c = GetParam();
    LanguageScope language(c.language);
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    QList<QAbstractButton*> buttons;
    // The titles stay English in all three languages; what varies is the button's own text and the
    // way the two are joined.
    for (const QString& title : {u"Goods"_s, u"Services"_s}) {
        QWidget* wrapper = DashboardBlocks::detailsButton(u"view-details"_s, u"wrapper"_s, {});
        // The button is made before its card and knows no title at that point. Its accessible name
        // must come from the card it ends up in, which is why it is read after both are put
        // together and shown.
        column->addWidget(new DashboardCard({.title = title}, wrapper));
        buttons << wrapper->findChild<QAbstractButton*>(u"view-details"_s);
    }
    page.show();
    ASSERT_NE(buttons[0], nullptr);
    ASSERT_NE(buttons[1], nullptr);
    QStringList names;
    for (QAbstractButton* b : buttons) {
        // The two buttons look alike on screen. Only the accessible name differs: it starts with
        // the same text and ends with the title of the card.
        EXPECT_EQ(b->text(), c.text) << "the visible text is unchanged";
        names << QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name);
    }
    EXPECT_EQ(names.at(0), c.goodsName);
    EXPECT_NE(names.at(0), names.at(1));
    EXPECT_TRUE(names.at(1).endsWith(u"Services"_s)) << names.at(1).toStdString();
}

// The separator follows the language too: a full-width colon without a blank in both Chinese
// variants, a plain colon and a blank in English.
INSTANTIATE_TEST_SUITE_P(Dashboard, DetailsButtonNames,
                         ::testing::Values(DetailsNameCase{S::Kind::Zh, u"查看明细"_s, u"查看明细：Goods"_s},
                                           DetailsNameCase{S::Kind::ZhHant, u"查看明細"_s, u"查看明細：Goods"_s},
                                           DetailsNameCase{S::Kind::En, u"View details"_s, u"View details: Goods"_s}));
