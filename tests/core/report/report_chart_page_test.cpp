/*
 * Opens report pages in a test window, with the clock standing still and no report leaving the
 * process, then checks which requests go out and what the page shows once they are answered. A
 * page turns its state into a query; the fixture's request callback records that query and makes
 * the parameters, and the sender keeps the request open until the test answers it by index. The
 * answer comes back as rows, built as named labels that the tests look up in the widget tree.
 * Every test sets a root page before it opens a report, and settles the window after a step so
 * that queued work has run before it counts requests. The last tests run twice, with views built
 * per answer and per change.
 */
#include "core/report/report_chart_page.h"

#include "core/report/report_refreshing_header.h"
#include "core/report/report_tab_strip.h"
#include "core/report/report_top_bar.h"

#include "core/app/app_navigator.h"
#include "core/report/report_segment_bar.h"
#include "core/session/session.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/utils/detached_task.h"
#include "features/common/filter_date_shop_page.h"
#include "held_report_sender.h"
#include "language_scope.h"
#include "look_scope.h"
#include "loopback_fixture.h"
#include "nav_harness.h"
#include "shared/models/login_model.h"
#include "shots.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The clock counts in microseconds: 3600 seconds times 1'000'000. So 168 * kHourUs is seven days.
constexpr qint64 kHourUs = 3'600'000'000;

// Fixture shared by all tests here. Clock, session, sender and window are set up anew for each
// test, so request indexes in `held` start at 0 in each, and the first opened page owns request 0.
class ReportChartPageTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        // Milliseconds since the epoch times 1000 gives the microseconds that the query clock
        // expects. The moment is fixed, so expected ranges can be compared exactly.
        now_ = QDateTime(QDate(2026, 5, 6), QTime(10, 15)).toMSecsSinceEpoch() * 1000;
        // The lambda reads the member at each call, so a test that changed now_ would move the
        // clock for later queries too.
        ReportQuery::setClock([this] { return now_; });
        LoginModel login;
        // This id is where the default shop filter comes from: a query without any chosen shops
        // carries '3', quotes included.
        login.setShopID(u"3"_s);
        login.setShopName(u"中山路店"_s);
        Session::instance().beginLogin(login, u"s"_s);
    }
    void TearDown() override
    {
        // The installed clock points into this fixture, so it has to be taken out before the
        // fixture is destroyed.
        ReportQuery::setClock({});
        LoopbackTest::TearDown();
    }

    // The options the tests start from and then adjust. The callbacks capture the fixture, so a
    // page made from them must not outlive it.
    ReportChartOptions options()
    {
        ReportChartOptions o;
        o.title = u"测试报表"_s;
        // Runs whenever the page builds a request, so `queries` and `held.requests` grow together,
        // and queries.back() belongs to the newest request. The page number is not set here, yet
        // the sent parameters hold PN: it is added after this callback returns.
        o.request = [this](const ReportQuery& q) {
            queries.push_back(q);
            JsonMap params;
            params.insert(u"BeginDate"_s, q.beginMs());
            params.insert(u"EndDate"_s, q.endMs());
            params.insert(u"Shops"_s, q.shops());
            params.insert(u"Segment"_s, qint64(q.segment()));
            return ReportRequest{u"21002071101_v2"_s, params};
        };
        o.rowBuilder = [](const ReportRowCtx& ctx) {
            auto* label = new QLabel(ctx.row->str(u"CAPTION"_s));
            // shownCaptions() finds rows by this name; changing it in one place only would make
            // every row list come back empty.
            label->setObjectName(u"compact-row"_s);
            return label;
        };
        // The controller belongs to the fixture and not to the page, so a test can still call it
        // after the page has closed.
        o.controller = &controller;
        return o;
    }

    // Pushes the page and lets it appear, which is enough to send its first request; that request
    // is still unanswered on return. The pointer is good only while the page is on the stack,
    // since popping it deletes it.
    ReportChartPage* open(ReportChartOptions o)
    {
        auto* page = new ReportChartPage(std::move(o));
        AppNavigator::push(page);
        NavHarness::settle();
        return page;
    }

    // Captions of the compact rows in one tab's view. isHidden() looks at the label's own flag and
    // not at its parents, so the rows of a tab can be read even while something above them is not
    // on screen.
    static QStringList shownCaptions(QWidget* view)
    {
        QStringList out;
        for (QLabel* l : view->findChildren<QLabel*>(u"compact-row"_s))
            if (!l->isHidden())
                out << l->text();
        return out;
    }

    // The filter is a page of its own, so the search starts at the window and not at the report
    // page. Null when no filter is open.
    FilterDateShopPage* filterPage() const { return nav.window->findChild<FilterDateShopPage*>(); }

    // Members are destroyed from the last to the first. The window goes first, while the
    // controller, the recorded queries and the sender that its pages refer to still exist; the
    // sender then fails what is left open, with no page there to react.
    qint64 now_ = 0;
    HeldReportSender held;
    ReportChartController controller;
    std::vector<ReportQuery> queries;
    NavHarness nav{QSize(700, 800)};
};

TEST_F(ReportChartPageTest, OpeningLoadsTodayExactlyOnce)
{
    nav.setRoot(u"HomePage"_s);
    ReportChartPage* page = open(options());
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(queries.at(0).tab(), 0);
    EXPECT_EQ(queries.at(0).shops(), u"'3'"_s);
    // Page numbers start at 1.
    EXPECT_EQ(J::integer(held.at(0).params.value(u"PN"_s)), 1);
    // Two rows, page 1 of 1, two in total: nothing is left to load, so a second request could come
    // only from the page appearing.
    held.answer(0, HeldReportSender::page(2, 1, 1, 2));
    NavHarness::settle();
    EXPECT_EQ(held.size(), 1u) << "the first appearance loads nothing more";
    EXPECT_EQ(shownCaptions(page->findChild<QWidget*>(u"report-tab-view-0"_s)), QStringList({u"row 1"_s, u"row 2"_s}));
}

// The ring belongs to loads that code starts. It has to be visible and turning as long as the
// request is open, and both hidden and still once the answer has come.
TEST_F(ReportChartPageTest, TheRingSpinsWhileCodeRefreshesAndGoesWithTheAnswer)
{
    nav.setRoot(u"HomePage"_s);
    ReportChartPage* page = open(options());
    auto* view = page->findChild<QWidget*>(u"report-tab-view-0"_s);
    ASSERT_NE(view, nullptr);
    // The view can hold more than one refreshing header, so this searches afresh on each call for
    // one that would be seen, and returns null if there is none.
    auto shownHeader = [view]() -> ReportRefreshingHeader* {
        for (auto* h : view->findChildren<ReportRefreshingHeader*>())
            if (h->isVisibleTo(view))
                return h;
        return nullptr;
    };
    ASSERT_EQ(held.size(), 1u);
    ReportRefreshingHeader* header = shownHeader();
    ASSERT_NE(header, nullptr) << "the first load is started by code";
    EXPECT_TRUE(header->ring()->isVisibleTo(header));
    EXPECT_TRUE(header->ring()->spinning());
    EXPECT_EQ(header->ring()->size(), QSize(24, 24));
    EXPECT_FALSE(header->accessibleName().isEmpty());

    held.answer(0, HeldReportSender::page(2, 1, 1, 2));
    NavHarness::settle();
    EXPECT_EQ(shownHeader(), nullptr);
    for (auto* ring : view->findChildren<ReportRefreshRing*>())
        EXPECT_FALSE(ring->spinning()) << "a hidden ring costs no frames";
}

TEST_F(ReportChartPageTest, TheFooterSaysWhenAllIsLoadedAndF5ReloadsTheTab)
{
    nav.setRoot(u"HomePage"_s);
    ReportChartPage* page = open(options());
    // Three rows of a total of three on the only page make the footer report that there is no
    // more.
    held.answer(0, HeldReportSender::page(3, 1, 1, 3));
    auto* view = page->findChild<QWidget*>(u"report-tab-view-0"_s);
    QLabel* footer = nullptr;
    // Footers that are hidden may share the name, so only one that is not hidden counts.
    for (QLabel* l : view->findChildren<QLabel*>(u"report-tab-footer"_s))
        if (!l->isHidden())
            footer = l;
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->text(), RefreshTexts::footer(RefreshIndicator::noMore, true));

    QWidget* row = view->findChild<QWidget*>(u"report-row"_s);
    ASSERT_NE(row, nullptr);
    // The key goes to a focused row and not to the page, which shows that F5 works from inside the
    // list.
    row->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(row, Qt::Key_F5);
    // The reload need not start within the key event itself, so the test waits for the second
    // request, for five seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([this] { return held.size() == 2; }, 5000));
    EXPECT_EQ(queries.back().tab(), 0);
    EXPECT_FALSE(page->tab(0)->programmatic()) << "a reload the user asked for";
    // Ends the reload normally; left open, it would be failed by the sender's destructor.
    held.answer(1, HeldReportSender::page(1, 1, 1, 1));
}

// Selecting the custom tab and loading it are separate steps. Cancelling undoes neither the
// selection nor the data, so afterwards the selected tab is 4 while the data still belongs to tab
// 2.
TEST_F(ReportChartPageTest, CancellingTheCustomFilterSendsNothingAndReloadKeepsTheSevenDayTab)
{
    nav.setRoot(u"HomePage"_s);
    ReportChartPage* page = open(options());
    held.answer(0, HeldReportSender::page(1, 1, 1));
    page->selectTab(2);
    ASSERT_EQ(held.size(), 2u);
    held.answer(1, HeldReportSender::page(1, 1, 1));

    nav.resize(QSize(1300, 800)); // wide enough for a side sheet
    page->selectTab(4);
    NavHarness::settle();
    FilterDateShopPage* filter = filterPage();
    // On failure the message shows whether the page believes a filter is open and what the user
    // was told, which helps to tell why none was found.
    ASSERT_NE(filter, nullptr) << page->filterBusy() << " " << Hud::history().join(u'|').toStdString();
    // The filter starts from the range of the tab loaded last. Tab 2 reaches back 168 hours from 6
    // May 10:15, so it begins on 29 April at 10:15.
    EXPECT_EQ(filter->begin().toMSecsSinceEpoch() * 1000, now_ - 168 * kHourUs) << "opens on the seven-day range";
    EXPECT_EQ(filter->end().toMSecsSinceEpoch() * 1000, now_);
    saveShot(nav.window->grab(), u"report-custom-filter-side-sheet"_s);
    EXPECT_TRUE(page->filterBusy());

    AppNavigator::pop(filter);
    NavHarness::settle();
    EXPECT_FALSE(page->filterBusy());
    EXPECT_EQ(page->currentIndex(), 4) << "the custom tab stays selected";
    EXPECT_EQ(held.size(), 2u) << "cancelling sends nothing";

    // A reload follows the tab the data came from and not the selected one: no custom range was
    // confirmed, so tab 4 has nothing to ask for.
    controller.reload();
    ASSERT_EQ(held.size(), 3u);
    EXPECT_EQ(queries.back().tab(), 2);
}

TEST_F(ReportChartPageTest, ConfirmingTheFilterLoadsTheCustomTabWithItsDatesShopsAndSegment)
{
    nav.setRoot(u"HomePage"_s);
    ReportChartPage* page = open(options());
    held.answer(0, HeldReportSender::page(1, 1, 1));
    page->tab(4)->selectSegment(2); // the custom tab's own segment, before any choice
    // Counted after the segment choice, so that whatever the choice itself may send does not enter
    // the comparison below.
    const size_t before = held.size();
    ShopModel a, b;
    a.setID(u"3"_s);
    b.setID(u"7"_s);
    // Has to be set before the filter opens, as the test confirms the filter without touching it.
    Session::instance().setChosenShops({a, b});

    page->selectTab(4);
    NavHarness::settle();
    FilterDateShopPage* filter = filterPage();
    ASSERT_NE(filter, nullptr);
    filter->confirm();
    NavHarness::settle();

    ASSERT_EQ(held.size(), before + 1);
    // A reference into the vector: it stays valid only until the next request is recorded, because
    // push_back may move the elements.
    const ReportQuery& q = queries.back();
    EXPECT_EQ(q.tab(), 4);
    EXPECT_EQ(q.shops(), u"'3','7'"_s);
    // The segment comes from the tab at the time of sending. The stored custom query keeps 0, as
    // checked below, so a later segment choice need not rewrite the chosen range.
    EXPECT_EQ(q.segment(), 2);
    // Only tab 0 was loaded before, so the filter opened on its range and not on seven days as in
    // the test above.
    EXPECT_EQ(q.beginMs(), QDateTime::fromMSecsSinceEpoch(now_ / 1000).toMSecsSinceEpoch()) << "today's range";
    EXPECT_EQ(page->dataTab(), 4);
    ASSERT_TRUE(page->tab(4)->customQuery());
    EXPECT_EQ(page->tab(4)->customQuery()->segment(), 0);
}

TEST_F(ReportChartPageTest, TheWideBuilderShowsFrom840AndCompactRowsBelow)
{
    nav.setRoot(u"HomePage"_s);
    ReportChartOptions o = options();
    // Shows the number of rows as its text, so the test can tell that the wide view was built from
    // the answer.
    o.wideBuilder = [](ReportTab* tab, ReportChartOptions::RowTap) {
        auto* label = new QLabel(QString::number(tab->rows().size()));
        label->setObjectName(u"wide-view"_s);
        return label;
    };
    o.segments = ReportSegments{{u"甲"_s, u"乙"_s}, 280.0, std::nullopt};
    ReportChartPage* page = open(std::move(o));
    held.answer(0, HeldReportSender::page(3, 1, 1));
    QWidget* view = page->findChild<QWidget*>(u"report-tab-view-0"_s);
    ASSERT_NE(view, nullptr);

    // The limit applies to the tab view and not to the window, so the window is resized by the
    // difference between the two. With a 700 window and a 680 view, asking for 840 gives 700 + 840
    // - 680 = 860. The check after it catches a layout where this does not hold.
    const auto shows = [&](int tabViewWidth) {
        nav.resize(QSize(nav.window->width() + tabViewWidth - view->width(), 800));
        EXPECT_EQ(view->width(), tabViewWidth);
        const auto shown = [view](const QString& name) {
            for (QWidget* w : view->findChildren<QWidget*>(name))
                if (w->isVisibleTo(view))
                    return true;
            return false;
        };
        const bool wide = shown(u"wide-view"_s);
        const bool segments = shown(u"report-segment-bar"_s);
        const int rows = int(shownCaptions(view).size());
        return std::tuple(wide, segments, rows);
    };
    // 840 is the first wide width and 839 the last compact one. The wide view replaces both the
    // rows and the segment bar, although segments are set.
    EXPECT_EQ(shows(840), std::tuple(true, false, 0));
    EXPECT_EQ(view->findChild<QLabel*>(u"wide-view"_s)->text(), u"3"_s);
    EXPECT_EQ(shows(839), std::tuple(false, true, 3));
    saveShot(page->grab(), u"report-chart-compact"_s);
}

TEST_F(ReportChartPageTest, ASegmentBarReloadsTheTabWithTheChosenSegment)
{
    nav.setRoot(u"HomePage"_s);
    ReportChartOptions o = options();
    o.segments = ReportSegments{{u"调入"_s, u"调出"_s, u"全部"_s}, std::nullopt, 2.0 / 3};
    ReportChartPage* page = open(std::move(o));
    held.answer(0, HeldReportSender::page(1, 1, 1));
    auto* bar = page->findChild<ReportSegmentBar*>(u"report-segment-bar"_s);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->control(), nullptr);
    ASSERT_EQ(bar->control()->count(), 3);
    // Segments count from 0, so the middle one of three is 1. The choice sends a new request for
    // the same tab.
    QTest::mouseClick(bar->control()->segment(1), Qt::LeftButton);
    NavHarness::settle();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(queries.back().segment(), 1);
    EXPECT_EQ(queries.back().tab(), 0);
}

TEST_F(ReportChartPageTest, TenQuickSwitchesShowTheLastChosenTabAndNoStaleMessage)
{
    nav.setRoot(u"HomePage"_s);
    ReportChartPage* page = open(options());
    // Numbered from 900 so that this row cannot be mistaken for one of the answers below, which
    // run from 10 to 100.
    held.answer(0, HeldReportSender::page(1, 1, 1, 1, 900));
    const size_t before = held.size();
    // Tab 3 is chosen three times, as requests 3, 7 and 10. Its two older answers arrive after the
    // newest one, so a check by tab alone would let them overwrite it.
    const int order[] = {1, 2, 3, 0, 2, 1, 3, 2, 0, 3};
    for (int t : order)
        page->selectTab(t);
    // Each switch sends a request, also to a tab chosen before.
    ASSERT_EQ(held.size(), before + 10);
    const QStringList messages = Hud::history();
    // Answered newest first, each with rows that name the request.
    for (size_t i = held.size(); i-- > before;)
        held.answer(i, HeldReportSender::page(1, 1, 1, 1, int(i) * 10));
    // An outdated answer is dropped silently and must not add a message.
    EXPECT_EQ(Hud::history(), messages);
    EXPECT_EQ(page->currentIndex(), 3);
    QWidget* view = page->findChild<QWidget*>(u"report-tab-view-3"_s);
    // The newest request has index 10, so the row left standing is "row 100".
    EXPECT_EQ(shownCaptions(view), QStringList({u"row %1"_s.arg(int(held.size() - 1) * 10)}));
    // The ten queries ended on tab 3, and the tab still holds its own query as the requested one.
    EXPECT_EQ(page->tab(3)->requestedQuery()->tab(), 3);
}

TEST_F(ReportChartPageTest, DefaultTitlesFollowTheLanguageAndOthersStayAsGiven)
{
    nav.setRoot(u"HomePage"_s);
    {
        LanguageScope en(S::Kind::En);
        ReportChartPage* page = open(options());
        auto* bar = page->findChild<ReportTabStrip*>(u"report-tab-bar"_s);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->tabText(0), u"Today"_s);
        EXPECT_EQ(bar->tabText(4), u"Custom"_s);
        ReportChartOptions o = options();
        o.tabTitles = {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s};
        // Opened on top of the first page, so the strip is looked up from this page and not from
        // the window.
        ReportChartPage* other = open(std::move(o));
        EXPECT_EQ(other->findChild<ReportTabStrip*>(u"report-tab-bar"_s)->tabText(4), u"E"_s);
    }
}

TEST_F(ReportChartPageTest, ReloadOnAppearReloadsTheShownTabOnReturn)
{
    nav.setRoot(u"HomePage"_s);
    // The page of the first round stays on the stack under the second, so the second count also
    // shows that a covered page without the option sends nothing.
    for (bool reload : {false, true}) {
        ReportChartOptions o = options();
        o.reloadOnAppear = reload;
        open(std::move(o));
        // The newest request is answered by its position from the end, because the second round
        // starts with requests already recorded.
        held.answer(held.size() - 1, HeldReportSender::page(1, 1, 1));
        const size_t before = held.size();
        auto* over = nav.push(u"BillPage"_s);
        AppNavigator::pop(over);
        NavHarness::settle();
        EXPECT_EQ(held.size(), before + (reload ? 1 : 0)) << reload;
        // Answers the reload as well, so that no request is open when the next round begins.
        if (held.size() > before)
            held.answer(held.size() - 1, HeldReportSender::page(1, 1, 1));
    }
}

TEST_F(ReportChartPageTest, AFilterThatAnswersAfterThePageClosedLoadsNothing)
{
    nav.setRoot(u"HomePage"_s);
    // The test holds the filter's answer itself and can give it after the page has gone.
    auto answer = std::make_shared<Completion>();
    ReportChartOptions o = options();
    o.openOther = [answer](QWidget*, const ReportQuery& q) -> QCoro::Task<std::optional<ReportOtherResult>> {
        co_await Completion::wait(answer);
        co_return ReportOtherResult{q.begin(), q.end(), u"'9'"_s, JsonMap()};
    };
    // Becomes null when the page is deleted. The assertion below needs this: the filter's answer
    // must arrive after the deletion and not merely after the pop was asked for.
    QPointer<ReportChartPage> page = open(std::move(o));
    held.answer(0, HeldReportSender::page(1, 1, 1));
    page->selectTab(4);
    NavHarness::settle();
    const size_t before = held.size();
    AppNavigator::popToRoot();
    NavHarness::settle();
    ASSERT_TRUE(page.isNull());
    answer->finish();
    NavHarness::settle();
    EXPECT_EQ(held.size(), before);
    // The page released the controller when it went away, so the reload below has no page to act
    // on.
    EXPECT_FALSE(controller.attached());
    controller.reload();
    EXPECT_EQ(held.size(), before) << "a detached controller does nothing";
}

TEST_F(ReportChartPageTest, TheCustomTabShowsItsPeriodAndRefusesOneThatEndsBeforeItStarts)
{
    LanguageScope zh(S::Kind::Zh);
    nav.setRoot(u"HomePage"_s);
    const QDateTime may1(QDate(2026, 5, 1), QTime(10, 15)), may5(QDate(2026, 5, 5), QTime(10, 15));
    // The callback is installed once but reads the dates through this shared pair, so each case
    // can choose others without a new page.
    auto chosen = std::make_shared<std::pair<QDateTime, QDateTime>>(may1, may5);
    ReportChartOptions o = options();
    o.openOther = [chosen](QWidget*, const ReportQuery&) -> QCoro::Task<std::optional<ReportOtherResult>> {
        co_return ReportOtherResult{chosen->first, chosen->second, u"'3'"_s, JsonMap()};
    };
    ReportChartPage* page = open(std::move(o));
    held.answer(0, HeldReportSender::page(1, 1, 1));
    auto* period = nav.window->findChild<QLabel*>(u"report-period"_s);
    ASSERT_NE(period, nullptr);
    EXPECT_TRUE(period->isHidden()) << "nothing chosen yet";

    // The order matters. The refused case comes last: it expects the label left by the one before
    // it, and the message must not yet be in the history while the accepted periods run.
    const struct
    {
        const char* name;
        QDateTime begin, end;
        bool loads;
        QString shown;
    } cases[] = {
        {"a sound period", may1, may5, true, u"统计期间：2026-05-01 至 2026-05-05"_s},
        {"one day", may5, may5, true, u"统计期间：2026-05-05 至 2026-05-05"_s},
        {"the end before the start", may5, may1, false, u"统计期间：2026-05-05 至 2026-05-05"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        *chosen = {c.begin, c.end};
        Hud::dismiss();
        // Leaves the custom tab first, so that choosing it again opens the filter anew. The
        // requests of tab 0 are counted before the switch and kept out of the comparison.
        page->selectTab(0);
        NavHarness::settle();
        const size_t afterToday = held.size();
        page->selectTab(4);
        NavHarness::settle();
        EXPECT_EQ(held.size() > afterToday, c.loads);
        EXPECT_EQ(Hud::history().contains(u"截止日期不能早于起始日期"_s), !c.loads);
        EXPECT_FALSE(period->isHidden());
        EXPECT_EQ(period->text(), c.shown) << "a refused period leaves the last one shown";
    }
}

} // namespace

// Without the brand header the page wears its own bar: classic as high as the text scale of 18
// plus 30 over the tabs; modern one 56-high row from 840 wide, else 56 over a 48-high tab row.
TEST_F(ReportChartPageTest, TheOwnTopBarTakesTheFormOfItsStyleAndWidth)
{
    nav.setRoot(u"HomePage"_s);
    // Opens a page with its own bar and answers its first request, the newest one, so the checks
    // see a loaded page.
    const auto openPlain = [this] {
        ReportChartOptions o = options();
        o.brandHeader = false;
        ReportChartPage* page = open(std::move(o));
        held.answer(held.size() - 1, HeldReportSender::page(3, 1, 1));
        return page;
    };
    {
        LookScope classic(UiStyle::classic);
        ReportChartPage* page = openPlain();
        auto* bar = page->findChild<ReportTopBar*>();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->form(), ReportTopBar::Form::classic);
        const int barRow = ReportTopBar::classicBarHeight(UiText::scale());
        EXPECT_EQ(barRow, int(std::ceil(18 * UiText::scale() + 30)));
        // Bar row plus tab row, each rounded up on its own. At a text scale of 1 that is 48 + 46 =
        // 94.
        EXPECT_EQ(bar->height(), barRow + int(std::ceil(16 * UiText::scale() + 30)));
        EXPECT_EQ(bar->tabs()->look(), ReportTabStrip::Look::bar);
        EXPECT_EQ(bar->titleLabel()->text(), u"测试报表"_s);
        saveShot(page->grab(), u"report-chart-own-bar-classic"_s);
        // The back button pops the page as the standard bar's does.
        ASSERT_NE(bar->leading(), nullptr);
        QTest::mouseClick(static_cast<QAbstractButton*>(bar->leading()), Qt::LeftButton);
        // The page is deleted only once the pop has settled; the search below would otherwise
        // still find it.
        NavHarness::settle();
        EXPECT_EQ(nav.window->findChild<ReportChartPage*>(), nullptr);
    }
    ReportChartPage* page = openPlain();
    auto* bar = page->findChild<ReportTopBar*>();
    ASSERT_NE(bar, nullptr);
    // Resizes the window and reads form, height and tab look together, so that one comparison
    // covers the whole change at the limit.
    const auto formAt = [&](int width) {
        nav.resize(QSize(width, 800));
        NavHarness::settle();
        return std::tuple(bar->form(), bar->height(), bar->tabs()->look());
    };
    EXPECT_EQ(formAt(840), std::tuple(ReportTopBar::Form::modernRow, 56, ReportTabStrip::Look::onPrimary));
    EXPECT_LE(bar->titleLabel()->width(), ReportTopBar::kTitleMaxWidth);
    // In the one row the tabs stand after the title, on the bar.
    EXPECT_GE(bar->tabs()->geometry().left(), bar->titleLabel()->geometry().right());
    EXPECT_EQ(bar->tabs()->height(), ReportTopBar::kModernTabs);
    saveShot(page->grab(), u"report-chart-own-bar-wide"_s);
    // One pixel less stacks the tabs under the title row: 56 + 48 = 104.
    EXPECT_EQ(formAt(839), std::tuple(ReportTopBar::Form::modernStacked, 104, ReportTabStrip::Look::onSurface));
    EXPECT_EQ(bar->tabs()->geometry().top(), ReportTopBar::kModernRow);
    saveShot(page->grab(), u"report-chart-own-bar-narrow"_s);

    // A tap on the bar's tabs chooses the tab as on the brand page.
    QTest::mouseClick(bar->tabs()->tab(2), Qt::LeftButton);
    EXPECT_EQ(page->currentIndex(), 2);
}

// Under the brand header the shown tab's rows fold the header away as they scroll, down to the
// bar's height; another tab's list takes over when it is chosen.
TEST_F(ReportChartPageTest, TheShownTabsRowsFoldTheBrandHeaderAway)
{
    nav.setRoot(u"HomePage"_s);
    ReportChartOptions o = options();
    o.brandHeaderHeight = 200;
    ReportChartPage* page = open(std::move(o));
    // Sixty rows make the list much longer than the view; a short list could not scroll far enough
    // to fold the header fully.
    held.answer(0, HeldReportSender::page(60, 1, 1));
    NavHarness::settle();
    auto* scaffold = page->findChild<NavScaffold*>();
    ASSERT_NE(scaffold, nullptr);
    QWidget* header = scaffold->brandHeaderView();
    ASSERT_NE(header, nullptr);
    auto* rows0 = page->findChild<QWidget*>(u"report-tab-view-0"_s)->findChild<QScrollArea*>(u"report-tab-rows"_s);
    ASSERT_NE(rows0, nullptr);
    EXPECT_EQ(scaffold->collapseScroller(), rows0->verticalScrollBar());

    const int expanded = header->height();
    const int collapsed = int(std::ceil(scaffold->bar()->toolbarHeightFor(scaffold->width())));
    // Both assertions guard the steps below: the header must be able to fold by more than 30, and
    // the list must scroll further than the header can fold.
    ASSERT_GT(expanded, collapsed + 30);
    ASSERT_GT(rows0->verticalScrollBar()->maximum(), expanded - collapsed);
    rows0->verticalScrollBar()->setValue(30);
    // Scrolling takes the header away pixel for pixel until it reaches the bar's height, and
    // further scrolling leaves it there.
    EXPECT_EQ(header->height(), expanded - 30);
    rows0->verticalScrollBar()->setValue(rows0->verticalScrollBar()->maximum());
    EXPECT_EQ(header->height(), collapsed);

    // Tab 1 has not scrolled: choosing it shows the header expanded and follows its list.
    page->selectTab(1);
    held.answer(held.size() - 1, HeldReportSender::page(60, 1, 1));
    NavHarness::settle();
    auto* rows1 = page->findChild<QWidget*>(u"report-tab-view-1"_s)->findChild<QScrollArea*>(u"report-tab-rows"_s);
    ASSERT_NE(rows1, nullptr);
    EXPECT_EQ(scaffold->collapseScroller(), rows1->verticalScrollBar());
    EXPECT_EQ(header->height(), expanded);
    // The list left behind no longer moves the header.
    rows0->verticalScrollBar()->setValue(0);
    // Moves the old list to the top and then to 40, since a scroll bar signals only a changed
    // value. Still connected, it would fold the header.
    rows0->verticalScrollBar()->setValue(40);
    EXPECT_EQ(header->height(), expanded);
}

// A report whose header and wide view show an answer as a whole builds each once per answer: a
// further page and a request on its way build neither again, the next answer does. Any other report
// builds them again on every change of its tab, as its page label or totals follow each page.
class ReportChartPageViewsTest : public ReportChartPageTest, public testing::WithParamInterface<bool>
{
protected:
    // The builds of the shown view across a first answer, a further page, and a refresh answered.
    std::tuple<int, int, int> buildsAcrossPages(ReportChartPage* page, const int& builds)
    {
        // The answers are given by fixed index: 0 for the opening load, 1 for the further page, 2
        // for the refresh. The page must therefore have sent just its first request when this is
        // called. Sixty rows at 20 a page make three pages.
        held.answer(0, HeldReportSender::page(20, 1, 3, 60));
        NavHarness::settle();
        // A copy: `builds` refers to the caller's counter, which goes on rising.
        const int answered = builds;
        // loadMore() finishes only when its request is answered, which happens two steps further
        // on in this same function, so it has to run on its own.
        launchDetached([tab = QPointer<ReportTab>(page->tab(0))]() -> QCoro::Task<void> {
            if (tab)
                co_await tab->loadMore();
        });
        held.answer(1, HeldReportSender::page(20, 2, 3, 60, 21));
        NavHarness::settle();
        // 20 + 20 rows: the further page was added to the first and did not replace it.
        EXPECT_EQ(page->tab(0)->rows().size(), 40);
        const int paged = builds;
        page->tab(0)->loadData();
        NavHarness::settle();
        held.answer(2, HeldReportSender::page(3, 1, 1, 3));
        NavHarness::settle();
        return {answered, paged, builds};
    }
};

TEST_P(ReportChartPageViewsTest, TheHeaderIsBuiltOncePerAnswerWhenItShowsTheAnswerAsAWhole)
{
    const bool perAnswer = GetParam();
    nav.setRoot(u"HomePage"_s);
    ReportChartOptions o = options();
    o.viewsPerAnswer = perAnswer;
    int builds = 0;
    o.headerBuilder = [&builds](ReportTab* tab) {
        ++builds;
        return new QLabel(QString::number(tab->rows().size()));
    };
    ReportChartPage* page = open(std::move(o));
    const auto [answered, paged, refreshed] = buildsAcrossPages(page, builds);
    // A lower bound only, because the builds before and during the first answer are not fixed.
    // What counts is the growth from one step to the next.
    EXPECT_GE(answered, 1);
    if (perAnswer)
        EXPECT_EQ(paged, answered);
    else
        EXPECT_GT(paged, answered);
    EXPECT_GT(refreshed, paged) << "the next answer has its own header";
}

TEST_P(ReportChartPageViewsTest, TheWideViewIsBuiltOncePerAnswerAndTheRingStillShowsTheRefresh)
{
    const bool perAnswer = GetParam();
    // Above the limit of 840 before the page opens, so the wide view is in use from the first load
    // on.
    nav.resize(QSize(1000, 800));
    nav.setRoot(u"HomePage"_s);
    ReportChartOptions o = options();
    o.viewsPerAnswer = perAnswer;
    int builds = 0;
    o.wideBuilder = [&builds](ReportTab* tab, ReportChartOptions::RowTap) {
        ++builds;
        auto* label = new QLabel(QString::number(tab->rows().size()));
        label->setObjectName(u"wide-view"_s);
        return label;
    };
    ReportChartPage* page = open(std::move(o));
    auto* view = page->findChild<QWidget*>(u"report-tab-view-0"_s);
    const auto ringShown = [view] {
        for (auto* h : view->findChildren<ReportRefreshingHeader*>())
            if (h->isVisibleTo(view))
                return true;
        return false;
    };
    EXPECT_TRUE(ringShown()) << "the first load is started by code";
    const auto [answered, paged, refreshed] = buildsAcrossPages(page, builds);
    EXPECT_GE(answered, 1);
    if (perAnswer)
        EXPECT_EQ(paged, answered);
    else
        EXPECT_GT(paged, answered);
    EXPECT_GT(refreshed, paged);
    EXPECT_FALSE(ringShown());
    QLabel* shown = nullptr;
    // Earlier wide views may still be in the tree, so the visible one is taken.
    for (QLabel* l : view->findChildren<QLabel*>(u"wide-view"_s))
        if (l->isVisibleTo(view))
            shown = l;
    ASSERT_NE(shown, nullptr);
    // The refresh brought three rows; a kept older view would say 20, or 40 after the further
    // page.
    EXPECT_EQ(shown->text(), u"3"_s) << "the view of the latest answer";

    // With an answer already shown, the ring has to appear although the wide view is not rebuilt
    // for the request.
    page->tab(0)->loadData();
    NavHarness::settle();
    EXPECT_TRUE(ringShown()) << "a refresh started by code over the kept view";
    held.answer(held.size() - 1, HeldReportSender::page(2, 1, 1, 2));
    NavHarness::settle();
    EXPECT_FALSE(ringShown());
}

// Runs both tests with false and true. The function names the runs PerChange and PerAnswer, so a
// failure tells which way of building broke.
INSTANTIATE_TEST_SUITE_P(Views, ReportChartPageViewsTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("PerAnswer") : std::string("PerChange");
                         });
