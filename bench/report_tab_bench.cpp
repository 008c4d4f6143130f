// Cost of the tabbed report page's row list: one further page of 20 rows appended to a tab that
// holds a thousand, and the first build of a tab of 20 rows, each from the answer to the rows on
// screen. Answers come from an in-process sender, so only the page's own work is measured.
#include "bench_run.h"
#include "core/app/app_navigator.h"
#include "core/report/report_chart_page.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QVBoxLayout>
#include <cstdio>
#include <qcoro/qcorotask.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Builds an answer of count rows numbered from first: pageOf(20, 1001) gives RN 1001 to 1020.
// MONEY restarts at 12.5 in each answer.
Json pageOf(int count, int first)
{
    JsonList rows;
    for (int i = 0; i < count; ++i)
        rows.append(
            JsonMap{{u"RN"_s, qint64(first + i)}, {u"CAPTION"_s, u"单据 %1"_s.arg(first + i)}, {u"MONEY"_s, 12.5 + i}});
    // PageNumber 0: paging never ends by itself.
    JsonMap envelope{{u"PN"_s, qint64(1)},
                     {u"PageNumber"_s, qint64(0)},
                     {u"PageSize"_s, qint64(20)},
                     {u"TotalNumber"_s, qint64(0)},
                     {u"DataArr"_s, rows}};
    return Json(JsonMap{{u"PageData"_s, envelope}});
}

// Makes two labels per row, a number the check in BM_FirstBuildOfATwentyRowTab relies on. The row
// is returned without a parent, for the caller to place.
QWidget* rowView(const ReportRowCtx& ctx)
{
    auto* row = new QWidget;
    auto* column = new QVBoxLayout(row);
    column->addWidget(new QLabel(ctx.row->str(u"CAPTION"_s)));
    column->addWidget(new QLabel(ctx.row->str(u"MONEY"_s)));
    return row;
}

// A report page on a navigator in a shown window, whose answers the bench chooses.
struct Report
{
    QWidget window;
    Navigator* navigator = new Navigator;
    ReportChartPage* page = nullptr;
    // Read anew at each request, so a benchmark can change the size of the following answers after
    // the page has loaded its first thousand.
    int nextCount = 1000;
    int first = 1;

    Report()
    {
        // Installed before the page exists, so its first load already gets the in-process answer.
        // The coroutine never suspends, so the answer is ready when the call returns.
        setReportSender([this](const QString&, const JsonMap&) -> QCoro::Task<Json> {
            const Json data = pageOf(nextCount, first);
            // Numbering runs on across answers: 1 for the first thousand, then 1001, then 1021.
            first += nextCount;
            co_return data;
        });
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(navigator);
        AppNavigator::install(navigator);
        window.resize(700, 900);
        window.show();
        ReportChartOptions o;
        o.title = u"报表"_s;
        o.request = [](const ReportQuery& q) {
            return ReportRequest{u"21002071101_v2"_s, JsonMap{{u"BeginDate"_s, q.beginMs()}}};
        };
        o.rowBuilder = rowView;
        page = new ReportChartPage(std::move(o));
        AppNavigator::setRoot(page);
        // Lets the first load and its rows finish, so the benchmarks start from a filled tab.
        FrameScheduler::settle();
    }
    // The sender holds a pointer to this object, so it is replaced by an empty one before the
    // object goes away.
    ~Report() { setReportSender({}); }
    ReportTab* tab() const { return page->tab(0); }
};

std::vector<double> appendMs;
std::vector<double> firstBuildMs;

void BM_AppendAPageToAThousandRows(benchmark::State& state)
{
    Report report;
    // Without the full thousand the samples would describe a smaller list, so the run is given up.
    if (report.tab()->rows().size() != 1000) {
        state.SkipWithError("the first thousand rows did not load");
        return;
    }
    report.nextCount = 20;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        (void)report.tab()->loadMore();
        // The task from loadMore is dropped, not awaited; settling runs the pending frame work, so
        // building the rows falls inside the sample.
        FrameScheduler::settle();
        appendMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // Nothing is cut back between samples, so 100 iterations must end at 1000 + 20 * 100 = 3000
    // rows. One missing page fails the run.
    if (report.tab()->rows().size() != 1000 + 20 * qsizetype(state.iterations()))
        state.SkipWithError("a page was not appended");
}
BENCHMARK(BM_AppendAPageToAThousandRows)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_FirstBuildOfATwentyRowTab(benchmark::State& state)
{
    Report report;
    // The tab opened with a thousand rows, so the first refresh goes from those to 20 and later
    // ones from 20 to 20.
    report.nextCount = 20;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        (void)report.tab()->refresh(true);
        FrameScheduler::settle();
        firstBuildMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // Twenty rows of two labels make 40. The search covers the whole page, whose other labels
    // count too, so this is a lower bound.
    if (report.page->findChildren<QLabel*>().size() < 40)
        state.SkipWithError("the rows were not built");
}
BENCHMARK(BM_FirstBuildOfATwentyRowTab)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWidgetBench(argc, argv, [] {
        const double append = bench::median(appendMs);
        const double build = bench::median(firstBuildMs);
        std::printf("median of appending 20 rows to 1000: %.3f ms; first build of 20 rows: %.3f ms (budget %.0f "
                    "ms)\n",
                    append, build, bench::kFrameBudgetMs);
        // Both medians must lie below the frame budget for exit code 0; a fast append does not
        // make up for a slow build.
        return append < bench::kFrameBudgetMs && build < bench::kFrameBudgetMs ? 0 : 1;
    });
}
