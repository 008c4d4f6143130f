#pragma once

// What the report table benches share: a wide window whose report requests are answered in
// process, a table under test filled to a thousand rows a page at a time, and the two timed steps
// (one more page, one scroll step), so what is timed is the window's own work.

#include "bench_run.h"
#include "bench_window.h"
#include "core/app/app_navigator.h"
#include "core/model/j.h"
#include "core/report/report_tab.h"
#include "core/session/session.h"
#include "core/ui/list/paged_table.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"
#include "shared/models/login_model.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>
#include <vector>

namespace bench {

constexpr int kReportPageSize = 20;
constexpr int kReportRowsLoaded = 1000;

// One page of rows as the report server answers it, `extra` standing beside the page data.
inline Json reportPageAnswer(qint64 page, const JsonList& rows, JsonMap extra = {})
{
    using namespace Qt::StringLiterals;
    extra.insert(u"PageData"_s,
                 JsonMap{{u"PN"_s, page},
                         {u"PageNumber"_s, 100000},
                         {u"PageSize"_s, kReportPageSize},
                         {u"TotalNumber"_s, 2000000},
                         {u"DataArr"_s, rows}});
    return extra;
}

// A 1366 x 768 window with a navigator, signed in to one shop, whose report requests get the page
// `answer` makes of their "PN".
class ReportBenchWindow : public BenchWindow
{
public:
    explicit ReportBenchWindow(std::function<Json(qint64 page)> answer)
        : BenchWindow(JsonMap{{QStringLiteral("ShopID"), QStringLiteral("900101")}})
    {
        using namespace Qt::StringLiterals;
        setReportSender([answer = std::move(answer)](const QString&, const JsonMap& params) -> QCoro::Task<Json> {
            co_return answer(J::integer(params.value(u"PN"_s)));
        });
    }
    ~ReportBenchWindow() { setReportSender({}); }

    void open(AppPage* page)
    {
        AppNavigator::push(page);
        FrameScheduler::settle();
    }
};

// The table a bench drives: how it takes one more page (true when the page came whole), how many
// rows it holds, and where its widget is.
struct BenchedTable
{
    std::function<bool()> appendOne;
    std::function<qsizetype()> rowsHeld;
    std::function<PagedDataTable*()> pagedTable;
    // Run untimed before each append, when the table is cut back between samples.
    std::function<void()> beforeAppend = {};

    QTableWidget* grid() const
    {
        PagedDataTable* table = pagedTable();
        return table ? table->table() : nullptr;
    }
    void fill() const
    {
        while (rowsHeld() < kReportRowsLoaded && appendOne())
            ;
    }
    bool loaded() const { return rowsHeld() == kReportRowsLoaded && grid(); }
};

// A table that lives in a report tab: the tab's own paging, its table found by object name.
inline BenchedTable tabTable(ReportTab* tab, QWidget* page, const QString& tableName)
{
    auto appendOne = [tab] {
        const qsizetype before = tab->rows().size();
        QCoro::waitFor(tab->loadMore());
        FrameScheduler::settle();
        return tab->rows().size() == before + kReportPageSize;
    };
    QCoro::waitFor(tab->refresh());
    FrameScheduler::settle();
    return {appendOne, [tab] { return tab->rows().size(); },
            [page, tableName] { return page->findChild<PagedDataTable*>(tableName); }};
}

// A report page on the wide window, its first tab filled to a thousand rows.
template <class Page> struct FilledReportTab
{
    FilledReportTab(std::function<Json(qint64 page)> answer, const QString& tableName)
        : window(std::move(answer)), page(new Page) // made once the window has signed in
    {
        window.open(page);
        table = tabTable(page->tab(0), page, tableName);
        table.fill();
    }

    ReportBenchWindow window;
    Page* page;
    BenchedTable table;
};

// Times one more page per sample. With `cutBack` the table is trimmed to the thousand rows before
// each sample, so it always holds a thousand and a page; otherwise it grows a page each time.
inline void timeAppends(benchmark::State& state, ReportBenchWindow& window, const BenchedTable& table,
                        std::vector<double>& samplesMs, bool& kept, bool cutBack)
{
    if (!table.loaded()) {
        state.SkipWithError("the rows did not load into the wide table");
        return;
    }
    int expected = kReportRowsLoaded;
    for (auto _ : state) {
        if (table.beforeAppend) {
            state.PauseTiming();
            table.beforeAppend();
            state.ResumeTiming();
        }
        QElapsedTimer timer;
        timer.start();
        bool appended = false;
        {
            CountedStep counted;
            appended = table.appendOne();
            window.window.repaint();
        }
        samplesMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        expected = cutBack ? kReportRowsLoaded + kReportPageSize : expected + kReportPageSize;
        kept = kept && appended && table.grid() && table.grid()->rowCount() == expected;
    }
}

// Times one scroll step per sample, up and down in the middle of the table, never reaching its end
// (which would load more). The table stands at its full height in the paged table's scrolling
// area: that area scrolls.
inline void timeScrolls(benchmark::State& state, ReportBenchWindow& window, const BenchedTable& table,
                        std::vector<double>& samplesMs, bool& kept)
{
    QTableWidget* grid = table.grid();
    if (!grid || grid->rowCount() != kReportRowsLoaded) {
        state.SkipWithError("the rows did not load into the wide table");
        return;
    }
    QScrollBar* bar = table.pagedTable()->verticalScrollBar();
    if (bar->maximum() <= 0) {
        state.SkipWithError("the table does not scroll");
        return;
    }
    int direction = 1;
    for (auto _ : state) {
        if (bar->value() > bar->maximum() / 2)
            direction = -1;
        else if (bar->value() < bar->maximum() / 4)
            direction = 1;
        QElapsedTimer timer;
        timer.start();
        {
            CountedStep counted;
            bar->setValue(bar->value() + direction * bar->singleStep() * 3);
            FrameScheduler::settle();
            window.window.repaint();
        }
        samplesMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        kept = kept && grid->rowCount() == kReportRowsLoaded;
    }
}

} // namespace bench
