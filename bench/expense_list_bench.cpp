// The shop expense list's wide table holding a thousand expenses (50 pages of 20): the table
// built for one more page, and one scroll step of it. The pages are answered in process
// through the report pages' request seam, so what is timed is the window's own work.
#include "bench_run.h"
#include "core/app/app_navigator.h"
#include "core/model/j.h"
#include "core/report/report_tab.h"
#include "core/session/session.h"
#include "core/ui/list/paged_table.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"
#include "features/expense/shop_money_out_page.h"
#include "shared/models/login_model.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPageSize = 20;
constexpr int kLoaded = 1000;

Json expensePage(qint64 page)
{
    static const QStringList items = {u"房租"_s, u"水电费"_s, u"员工餐"_s, u"办公用品"_s, u"维修费"_s};
    JsonList rows;
    for (int i = 0; i < kPageSize; ++i) {
        const qint64 n = (page - 1) * kPageSize + i;
        rows.append(JsonMap{{u"RN"_s, n + 1},
                            {u"BILLID"_s, u"ZC%1"_s.arg(n)},
                            {u"SHOPID"_s, u"900101"_s},
                            {u"SHOPNAME"_s, u"演示便利店 · 中山路店"_s},
                            {u"DATESTR"_s, u"2026-12-16 09:20:00"_s},
                            {u"ITEMNAME"_s, items.at(int(n % items.size()))},
                            {u"EXPENDMONEY"_s, 20.5 + double(n % 500)},
                            {u"PAYTYPENAME"_s, n % 2 ? u"现金"_s : u"微信"_s},
                            {u"USERNAME"_s, u"店长"_s},
                            {u"EMPNAME"_s, u"李静"_s},
                            {u"REMARK"_s, n % 3 ? QString() : u"月度"_s}});
    }
    return JsonMap{{u"SumText"_s, u"共2000000笔  合计支出:¥123456.78"_s},
                   {u"PageData"_s,
                    JsonMap{{u"PN"_s, page},
                            {u"PageNumber"_s, 100000},
                            {u"PageSize"_s, kPageSize},
                            {u"TotalNumber"_s, 2000000},
                            {u"DataArr"_s, rows}}}};
}

class HomePage : public AppPage
{
public:
    QString routeName() const override { return QStringLiteral("HomePage"); }
};

// The list on a wide window, its first tab filled to a thousand expenses.
struct Expenses
{
    QWidget window;
    ShopMoneyOutPage* page = nullptr;

    Expenses()
    {
        setReportSender([](const QString&, const JsonMap& params) -> QCoro::Task<Json> {
            co_return expensePage(J::integer(params.value(u"PN"_s)));
        });
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"900101"_s}}), u"sid"_s);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* navigator = new Navigator;
        layout->addWidget(navigator);
        window.resize(1366, 768);
        window.show();
        AppNavigator::install(navigator);
        AppNavigator::setRoot(new HomePage);
        page = new ShopMoneyOutPage;
        AppNavigator::push(page);
        FrameScheduler::settle();
        QCoro::waitFor(page->tab(0)->refresh());
        FrameScheduler::settle();
        while (page->tab(0)->rows().size() < kLoaded && appendOne())
            ;
    }
    ~Expenses() { setReportSender({}); }
    bool appendOne()
    {
        const qsizetype before = page->tab(0)->rows().size();
        QCoro::waitFor(page->tab(0)->loadMore());
        FrameScheduler::settle();
        return page->tab(0)->rows().size() == before + kPageSize;
    }
    PagedDataTable* pagedTable() const { return page->findChild<PagedDataTable*>(u"shop-money-out-table"_s); }
    QTableWidget* grid() const
    {
        auto* table = pagedTable();
        return table ? table->table() : nullptr;
    }
};

std::vector<double> buildMs, scrollMs;
bool kept = true;

void BM_BuildTheTableForOneMorePage(benchmark::State& state)
{
    Expenses list;
    if (list.page->tab(0)->rows().size() != kLoaded || !list.grid()) {
        state.SkipWithError("the expenses did not load into the wide table");
        return;
    }
    int expected = kLoaded;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        bool appended = false;
        {
            bench::CountedStep counted;
            appended = list.appendOne();
            list.window.repaint();
        }
        buildMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        expected += kPageSize;
        kept = kept && appended && list.grid() && list.grid()->rowCount() == expected;
    }
}
BENCHMARK(BM_BuildTheTableForOneMorePage)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_ScrollTheTableOneStep(benchmark::State& state)
{
    Expenses list;
    QTableWidget* grid = list.grid();
    if (!grid || grid->rowCount() != kLoaded) {
        state.SkipWithError("the expenses did not load into the wide table");
        return;
    }
    // The table stands at its full height in the paged table's scrolling area: that area scrolls.
    QScrollBar* bar = list.pagedTable()->verticalScrollBar();
    if (bar->maximum() <= 0) {
        state.SkipWithError("the table does not scroll");
        return;
    }
    int direction = 1;
    for (auto _ : state) {
        // Up and down in the middle of the table, never reaching its end (which would load more).
        if (bar->value() > bar->maximum() / 2)
            direction = -1;
        else if (bar->value() < bar->maximum() / 4)
            direction = 1;
        QElapsedTimer timer;
        timer.start();
        {
            bench::CountedStep counted;
            bar->setValue(bar->value() + direction * bar->singleStep() * 3);
            FrameScheduler::settle();
            list.window.repaint();
        }
        scrollMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        kept = kept && grid->rowCount() == kLoaded;
    }
}
BENCHMARK(BM_ScrollTheTableOneStep)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWidgetBench(argc, argv, [] {
        const double b = bench::median(buildMs);
        const double s = bench::median(scrollMs);
        std::printf("expense table of %d rows, median build for one more page: %.3f ms; median scroll step: %.3f ms "
                    "(budget %.0f ms each); rows kept: %s\n",
                    kLoaded, b, s, bench::kFrameBudgetMs, kept ? "yes" : "no");
        return b < bench::kFrameBudgetMs && s < bench::kFrameBudgetMs && kept ? 0 : 1;
    });
}
