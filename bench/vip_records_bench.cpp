// A balance record list of 1,000 loaded rows: switching between cards and the table (a window
// crossing from medium to expanded and back), and appending one more page of 20.
#include "bench_run.h"
#include "core/ui/nav/frame_scheduler.h"
#include "features/account/account_card.h"
#include "features/account/account_history_body.h"

#include <QElapsedTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPageSize = 20;
constexpr int kLoaded = 1000;
constexpr double kBudgetMs = 100;

// `serial` counts from 0 while `PN` and `RN` count from 1. For `serial` 2 and `i` 3, `n` is 43:
// `RN` is 44, `PN` is 3 and `MONEY` is (3 - 2) * 12.5 = 12.5. The totals are far above what is
// loaded, so the list does not come to its last page.
PageResult<DynamicModel> pageOf(int serial)
{
    JsonList rows;
    for (int i = 0; i < kPageSize; ++i) {
        const int n = serial * kPageSize + i;
        rows.append(JsonMap{{u"RN"_s, n + 1},
                            {u"DATESTR"_s, u"2026-12-01 18:30:00"_s},
                            {u"CAPTION"_s, u"会员消费"_s},
                            {u"SM"_s, u"零售单 %1"_s.arg(n)},
                            {u"MONEY"_s, (n % 5 - 2) * 12.5}});
    }
    return PageResult<DynamicModel>::fromData(Json(JsonMap{{u"PN"_s, serial + 1},
                                                           {u"PageNumber"_s, 100000},
                                                           {u"PageSize"_s, kPageSize},
                                                           {u"TotalNumber"_s, 2000000},
                                                           {u"DataArr"_s, rows}}));
}

// The callbacks capture `this`, so a `Records` must stay where it was made and not be copied or
// moved.
struct Records
{
    QWidget window;
    PagedListController<DynamicModel>* list = nullptr;
    AccountHistoryBody* body = nullptr;
    int served = 0;

    Records()
    {
        // Ignores the page asked for and serves the next serial. Filling uses serials 0 to 49, so
        // the first append gets rows 1001 to 1020 and the next one 1021 to 1040, even though the
        // list was cut back in between.
        list = new PagedListController<DynamicModel>(
            [this](int) -> QCoro::Task<PageResult<DynamicModel>> { co_return pageOf(served++); });
        list->setParent(&window);
        AccountHistoryBody::Options o;
        o.summary = [] { return static_cast<QWidget*>(new AccountCard); };
        o.card = [this](int i) {
            auto* card = new AccountCard;
            card->column()->addWidget(new AccountLabel(list->items.at(i).str(u"SM"_s), AccountLabel::bodyMedium()));
            return static_cast<QWidget*>(card);
        };
        o.columns = {{u"行号"_s, 50}, {u"说明"_s, 200}, {u"金额"_s, 120}};
        o.cells = [this](int i) -> QStringList {
            const DynamicModel& row = list->items.at(i);
            return {row.str(u"RN"_s), row.str(u"SM"_s), row.str(u"MONEY"_s)};
        };
        body = new AccountHistoryBody(list, o);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(body);
        // Starts on the narrow side, in the card form, which the switching benchmark counts on.
        window.resize(700, 800);
        window.show();
        list->loadData();
        // No events are processed here, so the loop ends only because each `loadMore` has added
        // its page when it returns; the fetch above never suspends. It takes 49 calls after the
        // first page.
        while (list->items.size() < kLoaded)
            list->loadMore();
        FrameScheduler::settle();
    }
    void settle()
    {
        // Widgets given to `deleteLater` wait for the event loop, which does not run here. Sending
        // their deletions by hand keeps discarded rows from piling up between samples.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FrameScheduler::settle();
    }
};

std::vector<double> switchMs, appendMs;
// Once false it stays false, so a single bad step in either benchmark fails the run.
bool sameRows = true;

void BM_SwitchCardsAndTableAtAThousandRows(benchmark::State& state)
{
    Records r;
    if (r.list->items.size() != kLoaded) {
        state.SkipWithError("the rows did not load");
        return;
    }
    bool wide = false;
    for (auto _ : state) {
        // The first switch goes to the table, and the ten iterations make five switches each way.
        wide = !wide;
        QElapsedTimer timer;
        timer.start();
        r.window.resize(wide ? 1000 : 700, 800);
        // A resize may only post a layout request; activating the layout does the work now, inside
        // the sample.
        r.body->layout()->activate();
        r.window.repaint();
        switchMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        sameRows = sameRows && r.body->showsTable() == wide && r.list->items.size() == kLoaded;
        // The sample is already stored. Pausing keeps the clean-up out of the library's own time
        // too.
        state.PauseTiming();
        r.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SwitchCardsAndTableAtAThousandRows)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_AppendAPageToAThousandRows(benchmark::State& state)
{
    Records r;
    for (auto _ : state) {
        state.PauseTiming();
        // Cuts off the page added by the previous iteration, so each append starts from exactly
        // 1,000 rows. `notify` tells the body of the cut, and settling finishes that work before
        // the timer starts.
        r.list->items.resize(kLoaded);
        r.list->notify();
        r.settle();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        r.list->loadMore();
        r.body->layout()->activate();
        r.window.repaint();
        appendMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Only a whole page counts: the list must hold 1,020 rows.
        sameRows = sameRows && r.list->items.size() == kLoaded + kPageSize;
    }
}
BENCHMARK(BM_AppendAPageToAThousandRows)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    // Runs after the benchmarks, when both sample lists are filled, and its result becomes the
    // exit code.
    return bench::runWidgetBench(argc, argv, [] {
        const double s = bench::median(switchMs);
        const double a = bench::median(appendMs);
        std::printf("median switch between cards and table at %d rows: %.3f ms; append a page: %.3f ms (budget "
                    "%.0f ms each); rows kept: %s\n",
                    kLoaded, s, a, kBudgetMs, sameRows ? "yes" : "no");
        return s < kBudgetMs && a < kBudgetMs && sameRows ? 0 : 1;
    });
}
