// A member-care list holding 1,000 members (50 pages of 20): the frame of select-all and the frame
// of one tick, each from the press to the repainted list.
#include "bench_run.h"
#include "bench_server.h"
#include "core/app/deploy_settings.h"
#include "core/session/session.h"
#include "core/ui/nav/frame_scheduler.h"
#include "features/service/member_care_pages.h"
#include "features/service/service_requests.h"
#include "server/loopback_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Loads a paged list from an in-process server until every page is in, then times user actions on
// it. CareList's constructor does the serving, login and paging, so none of that falls inside a
// timed frame. Both benchmarks build their own CareList and pass an action to frame(), whose
// milliseconds collect in file-level vectors. The lambda in main reads those vectors and the held
// count to print medians and choose the exit code, so it has to run after the benchmarks.
constexpr int kPages = 50;
constexpr int kPageSize = 20;

struct CareList
{
    // Declared before window, so it is destroyed after it and outlives the widgets.
    LoopbackServer server;
    QWidget window;
    MonthAddVipPage* page = nullptr;

    CareList()
    {
        server.start();
        server.setSecret(bench::kSecret);
        server.on(ServiceRequests::kMonthAddVipsCode, [](const LoopbackRequest& r) {
            const int pn = r.param(u"PN"_s).toInt();
            JsonList rows;
            for (int i = 0; i < kPageSize; ++i) {
                // Numbers run on across pages without gap or overlap: PN 3 gives 40 to 59, and PN
                // 50 ends at 999.
                const int n = (pn - 1) * kPageSize + i;
                rows.append(JsonMap{{u"ID"_s, u"V%1"_s.arg(n)},
                                    {u"NAME"_s, u"会员 %1"_s.arg(n)},
                                    {u"MOBILENO"_s, u"1380000%1"_s.arg(n, 4, 10, QChar(u'0'))},
                                    {u"CREATEDATE"_s, qint64(1765000000000) - n * 3600000LL},
                                    {u"STATUS"_s, n % 17 ? u"1"_s : u"2"_s}});
            }
            return LoopbackReply::ok(JsonMap{{u"PageData"_s,
                                              JsonMap{{u"PN"_s, pn},
                                                      {u"PageNumber"_s, kPages},
                                                      {u"PageSize"_s, kPageSize},
                                                      {u"TotalNumber"_s, kPages * kPageSize},
                                                      {u"DataArr"_s, rows}}}});
        });
        // Server address and login are in place before the page is created and asks for its first
        // rows.
        bench::useServer(server.baseUrl());
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"900201"_s}}), u"sid"_s);
        window.resize(1000, 760);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        page = new MonthAddVipPage;
        layout->addWidget(page);
        window.show();
        page->viewWillAppear();
        (void)QTest::qWaitFor([this] { return page->list()->itemCount() == kPageSize; }, 30000);
        // One page at a time: the count must reach p * 20 (40 after page 2) before the next
        // request goes out.
        for (int p = 2; p <= kPages; ++p) {
            auto more = page->list()->loadMore();
            (void)QTest::qWaitFor([this, p] { return page->list()->itemCount() == p * kPageSize; }, 30000);
        }
        FrameScheduler::settle();
    }
    ~CareList()
    {
        // Deleting the page here also takes it out of window's children, so window's own
        // destructor doesn't delete it again.
        delete page;
        DeploySettings::clearOverrides();
    }
    template <typename F> double frame(F&& step)
    {
        // The step may only post events, so they are processed and the page painted synchronously
        // before the clock is read. Dividing nanoseconds by 1e6 gives milliseconds.
        QElapsedTimer timer;
        timer.start();
        {
            bench::CountedStep counted;
            step();
            QCoreApplication::processEvents();
            page->repaint();
        }
        return double(timer.nsecsElapsed()) / 1e6;
    }
};

std::vector<double> selectAllMs;
std::vector<double> tickMs;
int held = 0;

void BM_SelectAllOfAThousand(benchmark::State& state)
{
    CareList c;
    // Kept for main, where a list that loaded short of 1,000 rows fails the run however fast its
    // frames were.
    held = c.page->list()->itemCount();
    for (auto _ : state)
        selectAllMs.push_back(c.frame([&] { c.page->selectAll(); }));
}
BENCHMARK(BM_SelectAllOfAThousand)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_OneTickOfAThousand(benchmark::State& state)
{
    CareList c;
    int i = 0;
    // Stepping by 37 spreads the ticks over the list: 0, 37, 74, and at i = 28, 1036 wraps to 36.
    // As 37 and 1000 share no factor, the 40 ticks hit 40 different rows.
    for (auto _ : state)
        tickMs.push_back(c.frame([&] { c.page->toggle((i++ * 37) % (kPages * kPageSize)); }));
}
BENCHMARK(BM_OneTickOfAThousand)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWidgetBench(argc, argv, [] {
        const double all = bench::median(selectAllMs);
        const double tick = bench::median(tickMs);
        std::printf("rows held: %d\n", held);
        std::printf("median select-all frame: %.3f ms (budget %.0f ms)\n", all, bench::kFrameBudgetMs);
        std::printf("median one-tick frame: %.3f ms (budget %.0f ms)\n", tick, bench::kFrameBudgetMs);
        // A median exactly on the budget still passes.
        return held == kPages * kPageSize && all <= bench::kFrameBudgetMs && tick <= bench::kFrameBudgetMs ? 0 : 1;
    });
}
