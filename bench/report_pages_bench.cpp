// The balance inquiry's 18-column table holding a thousand members (50 pages of 20): appending
// one more page, and one scroll step of the table. The pages are answered in process through the
// report pages' request seam, so what is timed is the window's own work.
#include "bench_run.h"
#include "core/app/app_navigator.h"
#include "core/report/report_tab.h"
#include "core/session/session.h"
#include "core/ui/list/paged_table.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"
#include "features/reports/hyyecx_report_page.h"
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

std::vector<double> appendMs, scrollMs;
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

} // namespace

int main(int argc, char** argv)
{
    return bench::runWidgetBench(argc, argv, [] {
        const double a = bench::median(appendMs);
        const double s = bench::median(scrollMs);
        std::printf(
            "balance inquiry table of %d members, median append of a page: %.3f ms; median scroll step: %.3f ms "
            "(budget %.0f ms each); rows kept: %s\n",
            kLoaded, a, s, bench::kFrameBudgetMs, kept ? "yes" : "no");
        return a < bench::kFrameBudgetMs && s < bench::kFrameBudgetMs && kept ? 0 : 1;
    });
}
