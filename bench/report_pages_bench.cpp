// The balance inquiry's 18-column table holding a thousand members (50 pages of 20), and the sales
// analysis's 7-column table of a thousand items with their pictures: appending one more page, and
// one scroll step of each table. The pages are answered in process through the report pages'
// request seam, so what is timed is the window's own work.
#include "bench_run.h"
#include "core/app/app_navigator.h"
#include "core/report/report_tab.h"
#include "core/session/session.h"
#include "core/ui/list/paged_table.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"
#include "features/reports/hyyecx_report_page.h"
#include "features/reports/spxsfx_report_page.h"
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

Json memberPage(qint64 page)
{
    JsonList rows;
    for (int i = 0; i < kPageSize; ++i) {
        const qint64 n = (page - 1) * kPageSize + i;
        rows.append(JsonMap{{u"ID"_s, QString::number(n)},
                            {u"NAME"_s, u"会员 %1"_s.arg(n)},
                            {u"CODE"_s, u"V%1"_s.arg(n, 6, 10, QChar(u'0'))},
                            {u"VIPFLAG"_s, n % 3 ? u"金卡"_s : u""_s},
                            {u"MOBILENO"_s, u"1380000%1"_s.arg(n, 4, 10, QChar(u'0'))},
                            {u"LASTMODE"_s, u"消费"_s},
                            {u"LASTTIME"_s, qint64(1796472000000) - n * 3600000},
                            {u"OWEMONEY"_s, double(n % 7)},
                            {u"ADDMONEY"_s, 1000.5 + n},
                            {u"GIFTMONEY"_s, 50.25},
                            {u"CHANGEMONEY"_s, 0},
                            {u"PAYCOUNT"_s, n % 40},
                            {u"PAYMONEY"_s, 123456.78},
                            {u"MONEY"_s, 99.9 + n},
                            {u"CHANGECOUNT"_s, 1},
                            {u"GETINTEGRAL"_s, 1200},
                            {u"CHANGEINTEGRAL"_s, 0},
                            {u"EXCHANGECOUNT"_s, 2},
                            {u"EXCHANGEINTEGRAL"_s, 300},
                            {u"INTEGRAL"_s, 900}});
    }
    return JsonMap{{u"TotalMoney"_s, 1234567.89},
                   {u"TotalIntegral"_s, 900000},
                   {u"TotalOweMoney"_s, 3000},
                   {u"PageData"_s,
                    JsonMap{{u"PN"_s, page},
                            {u"PageNumber"_s, 100000},
                            {u"PageSize"_s, kPageSize},
                            {u"TotalNumber"_s, 2000000},
                            {u"DataArr"_s, rows}}}};
}

Json itemPage(qint64 page)
{
    JsonList rows;
    for (int i = 0; i < kPageSize; ++i) {
        const qint64 n = (page - 1) * kPageSize + i;
        rows.append(JsonMap{{u"GOODSID"_s, u"G%1"_s.arg(n)},
                            {u"GOODSNAME"_s, u"商品 %1"_s.arg(n)},
                            {u"GOODSCODE"_s, u"C%1"_s.arg(n, 6, 10, QChar(u'0'))},
                            {u"GOODSMODE"_s, n % 4 == 3 ? 1 : 0},
                            {u"SALEMONEY"_s, 1234.5 + n},
                            {u"DETAILPRICE"_s, 61.73},
                            {u"PRICE"_s, 80},
                            {u"PURPRICE"_s, n % 6 == 5 ? Json(u"***"_s) : Json(45.5)},
                            {u"GROSSPROFITMONEY"_s, n % 6 == 5 ? Json(u"***"_s) : Json(300.25)},
                            {u"DETAILQTY"_s, 20},
                            {u"IMAGECOUNT"_s, n % 3}});
    }
    return JsonMap{{u"GrossProfitData"_s,
                    JsonMap{{u"SALEQTY"_s, 20000}, {u"SALEMONEY"_s, 1734000.5}, {u"GROSSPROFITMONEY"_s, 300250}}},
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

struct Shop
{
    QWidget window;
    HYYECXReportPage* page = nullptr;

    Shop()
    {
        setReportSender([](const QString&, const JsonMap& params) -> QCoro::Task<Json> {
            co_return memberPage(J::integer(params.value(u"PN"_s)));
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
        page = new HYYECXReportPage;
        AppNavigator::push(page);
        FrameScheduler::settle();
        while (page->list()->itemCount() < kLoaded && appendOne())
            ;
    }
    ~Shop() { setReportSender({}); }
    bool appendOne()
    {
        const int before = page->list()->itemCount();
        QCoro::waitFor(page->list()->loadMore());
        FrameScheduler::settle();
        return page->list()->itemCount() == before + kPageSize;
    }
    void trimTo(int rows)
    {
        auto* list = page->list();
        if (list->items.size() <= rows)
            return;
        list->items.resize(rows);
        list->notify();
        FrameScheduler::settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    PagedDataTable* pagedTable() const { return page->findChild<PagedDataTable*>(); }
    QTableWidget* grid() const
    {
        auto* table = pagedTable();
        return table ? table->table() : nullptr;
    }
};

// The sales analysis on a wide window, its first tab filled to a thousand items.
struct Sales
{
    QWidget window;
    SPXSFXReportPage* page = nullptr;

    Sales()
    {
        setReportSender([](const QString&, const JsonMap& params) -> QCoro::Task<Json> {
            co_return itemPage(J::integer(params.value(u"PN"_s)));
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
        page = new SPXSFXReportPage;
        AppNavigator::push(page);
        FrameScheduler::settle();
        QCoro::waitFor(page->tab(0)->refresh());
        FrameScheduler::settle();
        while (page->tab(0)->rows().size() < kLoaded && appendOne())
            ;
    }
    ~Sales() { setReportSender({}); }
    bool appendOne()
    {
        const qsizetype before = page->tab(0)->rows().size();
        QCoro::waitFor(page->tab(0)->loadMore());
        FrameScheduler::settle();
        return page->tab(0)->rows().size() == before + kPageSize;
    }
    PagedDataTable* pagedTable() const { return page->findChild<PagedDataTable*>(u"spxsfx-table"_s); }
    QTableWidget* grid() const
    {
        auto* table = pagedTable();
        return table ? table->table() : nullptr;
    }
};

std::vector<double> appendMs, scrollMs, salesAppendMs, salesScrollMs;
bool kept = true;

void BM_AppendAPageToAThousandMembers(benchmark::State& state)
{
    Shop shop;
    if (shop.page->list()->itemCount() != kLoaded || !shop.grid()) {
        state.SkipWithError("the members did not load into the table");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        shop.trimTo(kLoaded);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        bool appended = false;
        {
            bench::CountedStep counted;
            appended = shop.appendOne();
            shop.window.repaint();
        }
        appendMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        kept = kept && appended && shop.grid() && shop.grid()->rowCount() == kLoaded + kPageSize;
    }
}
BENCHMARK(BM_AppendAPageToAThousandMembers)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_ScrollTheMemberTableOneStep(benchmark::State& state)
{
    Shop shop;
    QTableWidget* grid = shop.grid();
    if (!grid || grid->rowCount() != kLoaded) {
        state.SkipWithError("the members did not load into the table");
        return;
    }
    // The table stands at its full height in the paged table's scrolling area: that area scrolls.
    QScrollBar* bar = shop.pagedTable()->verticalScrollBar();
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
            shop.window.repaint();
        }
        scrollMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        kept = kept && grid->rowCount() == kLoaded;
    }
}
BENCHMARK(BM_ScrollTheMemberTableOneStep)->Unit(benchmark::kMillisecond)->Iterations(60);

// A page appended to the thousand items; the tab's rows are cut back between samples (its list is
// one list for the tab's life, so the table sees a further page of the same load each time).
void BM_AppendAPageToAThousandSoldItems(benchmark::State& state)
{
    Sales sales;
    if (sales.page->tab(0)->rows().size() != kLoaded || !sales.grid()) {
        state.SkipWithError("the items did not load into the wide table");
        return;
    }
    int expected = kLoaded;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        bool appended = false;
        {
            bench::CountedStep counted;
            appended = sales.appendOne();
            sales.window.repaint();
        }
        salesAppendMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        expected += kPageSize;
        kept = kept && appended && sales.grid() && sales.grid()->rowCount() == expected;
    }
}
BENCHMARK(BM_AppendAPageToAThousandSoldItems)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_ScrollTheSoldItemsOneStep(benchmark::State& state)
{
    Sales sales;
    QTableWidget* grid = sales.grid();
    if (!grid || grid->rowCount() != kLoaded) {
        state.SkipWithError("the items did not load into the wide table");
        return;
    }
    QScrollBar* bar = sales.pagedTable()->verticalScrollBar();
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
            bench::CountedStep counted;
            bar->setValue(bar->value() + direction * bar->singleStep() * 3);
            FrameScheduler::settle();
            sales.window.repaint();
        }
        salesScrollMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        kept = kept && grid->rowCount() == kLoaded;
    }
}
BENCHMARK(BM_ScrollTheSoldItemsOneStep)->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWidgetBench(argc, argv, [] {
        const double a = bench::median(appendMs);
        const double s = bench::median(scrollMs);
        const double sa = bench::median(salesAppendMs);
        const double ss = bench::median(salesScrollMs);
        std::printf(
            "balance inquiry table of %d members, median append of a page: %.3f ms; median scroll step: %.3f ms; "
            "sales analysis table of %d items, median append of a page: %.3f ms; median scroll step: %.3f ms "
            "(budget %.0f ms each); rows kept: %s\n",
            kLoaded, a, s, kLoaded, sa, ss, bench::kFrameBudgetMs, kept ? "yes" : "no");
        const double b = bench::kFrameBudgetMs;
        return a < b && s < b && sa < b && ss < b && kept ? 0 : 1;
    });
}
