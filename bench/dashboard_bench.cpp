// The dashboard tab with every block loaded from the demo's data: how long a change of range takes to
// rebuild the page the user sees (until the window has painted it; the views it replaced are taken
// apart after that paint and are timed apart), and what one tick of a rate limit's countdown repaints. The request
// gate's spacing and the countdown run on the dashboard tests' stepped clock, so nothing waits for real
// time; the answers come over the loopback server from the demo's handlers.
#include "bench_run.h"
#include "bench_server.h"
#include "core/app/app_navigator.h"
#include "core/app/deploy_settings.h"
#include "core/model/j.h"
#include "core/net/api.h"
#include "core/session/session.h"
#include "core/storage/prefs.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "demo_service.h"
#include "fake_dashboard_time.h"
#include "features/dashboard/dashboard_goods_service_sections.h"
#include "features/dashboard/dashboard_load_failure.h"
#include "features/dashboard/dashboard_member_sections.h"
#include "features/dashboard/dashboard_page.h"
#include "features/dashboard/member_report_data.h"
#include "paint_watch.h"
#include "server/loopback_server.h"
#include "shared/models/login_model.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QRegion>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace {

// The retail company's first shop answers at once; its second refuses its first overview with a
// rate limit of 20 seconds.
const QString kShop = u"900101"_s;
const QString kLimitedShop = u"900102"_s;

struct Dashboard
{
    QTemporaryDir home;
    LoopbackServer server;
    std::unique_ptr<DemoService> demo;
    std::unique_ptr<FakeDashboardTime> time;
    QWidget window;
    Navigator* navigator = nullptr;
    DashboardPage* page = nullptr;
    bool ready = false;

    explicit Dashboard(const QString& shopId)
    {
        Prefs::setStorePathForTests(home.filePath(u"prefs.json"_s));
        QCoro::waitFor(Prefs::init());
        auto loaded = DemoService::load(QStringLiteral(TESSARO_DEMO_DATA_DIR));
        if (!loaded || !server.start())
            return;
        demo = std::make_unique<DemoService>(*loaded);
        demo->install(server);
        bench::useServer(server.baseUrl());
        DeploySettings::override(DeploySettings::kApiAppId, demo->appId());
        DeploySettings::override(DeploySettings::kSignSecret, demo->signSecret());
        Api::clearSession();
        JsonMap login;
        try {
            login = J::map(QCoro::waitFor(Api::login(u"18800000001"_s, u"admin"_s, u"demo123"_s)));
        } catch (const ApiException&) {
            return;
        }
        login.insert(u"ShopID"_s, shopId);
        Session::instance().beginLogin(LoginModel(login), u"3b241101-e2bb-4255-8caf-4136c566a962"_s);

        time = std::make_unique<FakeDashboardTime>();
        // The stepped wall clock starts in the past; the demo answers for the days around today.
        time->shiftWallClock(
            std::chrono::milliseconds(DashboardClock::debugNow().msecsTo(QDateTime::currentDateTime())));
        // The program's own look: its style, font and style sheet all cost their share of a rebuild.
        ThemeManager::instance().setTheme(AppTheme::build(ThemePalette::blue, Brightness::light));
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator;
        layout->addWidget(navigator);
        window.resize(1280, 800);
        AppNavigator::install(navigator);
        window.show();
        page = new DashboardPage;
        AppNavigator::setRoot(page);
        FrameScheduler::settle();
        ready = true;
    }
    ~Dashboard()
    {
        window.hide();
        FrameScheduler::settle();
        // The page and the cards it retired hold timers of the stepped clock: they go before it, or a
        // second repetition's clock finds the first one's timers.
        delete navigator;
        page = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        time.reset();
        Session::instance().clear();
        DeploySettings::clearOverrides();
        Prefs::resetForTests();
    }

    bool allLoaded() const { return page->data() && sectionsLoaded(); }
    bool sectionsLoaded() const
    {
        for (const GoodsServiceKind kind : {GoodsServiceKind::goods, GoodsServiceKind::services})
            if (!page->goodsServiceSections()->hasData(kind))
                return false;
        for (const MemberReportKind kind : MemberReportKinds::all())
            if (!page->memberSections()->hasData(kind))
                return false;
        return true;
    }
    // Steps the clock through the gate's spacing while the answers come over the loopback server.
    template <typename Done> bool stepUntil(Done done, int steps = 600)
    {
        for (int i = 0; i < steps; ++i) {
            FakeDashboardTime::settle();
            if (done())
                return true;
            QTest::qWait(1);
            time->advance(std::chrono::milliseconds(50));
        }
        return done();
    }
    DashboardLoadFailure* failureCard() const { return page->findChild<DashboardLoadFailure*>(u"dashboard-failure"_s); }
};

// Marks the moment the window's paint of a change is done: an event queued at the paint's own
// priority after the paint was asked for is delivered right after it, and before what waits for
// after the paint.
class PaintedMark : public QObject
{
public:
    PaintedMark(QWidget* window, const QElapsedTimer& timer, bench::CountedStep& counted)
        : window_(window), timer_(timer), counted_(counted), watch_(window)
    {
        QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority);
    }
    std::optional<double> ms;
    // The window's paints until the mark, and whether the paint had come when the mark did.
    int paints = 0;
    bool paintedFirst = false;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        counted_.end();
        ms = double(timer_.nsecsElapsed()) / 1e6;
        paintedFirst = !watch_.painted.isEmpty();
        return true;
    }

private:
    QWidget* window_;
    const QElapsedTimer& timer_;
    bench::CountedStep& counted_;
    PaintWatch watch_;
};

std::vector<double> rangeMs, afterPaintMs, tickMs;
bool everyRangeLoaded = true, everyChangePaintedFirst = true;
int mostPaintPasses = 0;

// Counts the window's paint passes (its update requests that painted something).
class PaintPasses : public QObject
{
public:
    explicit PaintPasses(QWidget* window) : window_(window) { window->installEventFilter(this); }
    int passes = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == window_ && e->type() == QEvent::UpdateRequest)
            ++passes;
        return false;
    }

private:
    QWidget* window_;
};
QRect tickPainted, tickCard;
bool tickSeen = false;

void BM_RangeChangeRebuildsTheLoadedDashboard(benchmark::State& state)
{
    Dashboard dashboard(kShop);
    if (!dashboard.ready || !dashboard.stepUntil([&] { return dashboard.allLoaded(); })) {
        state.SkipWithError("the dashboard did not load every block");
        return;
    }
    const DashboardRange ranges[] = {DashboardRange::thirtyDays, DashboardRange::today, DashboardRange::sevenDays};
    int n = 0;
    for (auto _ : state) {
        const DashboardRange next = ranges[n++ % 3];
        QElapsedTimer timer;
        timer.start();
        PaintPasses passes(&dashboard.window);
        {
            bench::CountedStep counted;
            dashboard.page->selectRange(next);
            PaintedMark mark(&dashboard.window, timer, counted);
            // The event loop's next passes: the layout, the paint, then what waits for after it.
            FrameScheduler::settle();
            const double all = double(timer.nsecsElapsed()) / 1e6;
            rangeMs.push_back(mark.ms.value_or(all));
            afterPaintMs.push_back(all - mark.ms.value_or(all));
            everyChangePaintedFirst = everyChangePaintedFirst && mark.ms && mark.paintedFirst;
        }
        mostPaintPasses = std::max(mostPaintPasses, passes.passes);
        state.PauseTiming();
        // Every block of the new range loads again before the next change.
        everyRangeLoaded = dashboard.stepUntil([&] { return dashboard.allLoaded(); }) && everyRangeLoaded;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RangeChangeRebuildsTheLoadedDashboard)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_CountdownTickRepaintsTheFailureCard(benchmark::State& state)
{
    // The overview is refused and counts down while the sections load beside it; the ticks are
    // timed once nothing else is left to change.
    Dashboard dashboard(kLimitedShop);
    if (!dashboard.ready || !dashboard.stepUntil([&] {
            const DashboardLoadFailure* card = dashboard.failureCard();
            return card && card->isRateLimit() && dashboard.sectionsLoaded();
        })) {
        state.SkipWithError("the rate limit's card or a section did not show");
        return;
    }
    // Whatever the load left to paint is painted before the first tick.
    QTest::qWait(30);
    DashboardLoadFailure* card = dashboard.failureCard();
    tickCard = QRect(card->mapTo(&dashboard.window, QPoint()), card->size());
    tickSeen = true;
    for (auto _ : state) {
        if (dashboard.failureCard() != card) {
            state.SkipWithError("the countdown ended or the card was replaced");
            tickSeen = false;
            return;
        }
        const QString before = card->message();
        PaintWatch watch(&dashboard.window);
        QElapsedTimer timer;
        timer.start();
        {
            bench::CountedStep counted;
            dashboard.time->advance(std::chrono::seconds(1));
            // The repaint the tick asked for goes out with the window's next update.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        tickMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        QTest::qWait(30);
        tickPainted = tickPainted.united(watch.painted.boundingRect());
        tickSeen = tickSeen && card->message() != before && !watch.painted.isEmpty();
        state.ResumeTiming();
    }
}
// The 20 seconds of the limit, less the sections' loading, leave about six ticks.
BENCHMARK(BM_CountdownTickRepaintsTheFailureCard)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWidgetBench(argc, argv, [] {
        const double range = bench::median(rangeMs);
        const double tick = bench::median(tickMs);
        const bool onlyCard = tickSeen && tickCard.contains(tickPainted);
        std::printf("dashboard with every block loaded, median range change painted: %.3f ms (budget %.0f ms); "
                    "the replaced views taken apart after the paint: %.3f ms; every change painted before that: %s; "
                    "most paint passes of a change: %d; every range loaded again: %s\n",
                    range, bench::kFrameBudgetMs, bench::median(afterPaintMs), everyChangePaintedFirst ? "yes" : "no",
                    mostPaintPasses, everyRangeLoaded ? "yes" : "no");
        std::printf("countdown tick: median %.3f ms; painted %d,%d %dx%d, the failure card %d,%d %dx%d: %s\n", tick,
                    tickPainted.x(), tickPainted.y(), tickPainted.width(), tickPainted.height(), tickCard.x(),
                    tickCard.y(), tickCard.width(), tickCard.height(),
                    onlyCard ? "only the card" : "more than the card");
        return range < bench::kFrameBudgetMs && everyRangeLoaded && everyChangePaintedFirst && onlyCard ? 0 : 1;
    });
}
