// Cost of one scanned goods item on a stock-count bill of five hundred lines: the merge into the
// lines, the totals, and the lines table brought up to date, until the page has repainted.
#include "bench_run.h"
#include "core/app/app_navigator.h"
#include "core/session/session.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/nav/route_view_transition.h"
#include "features/stock/stock_check_bill_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLines = 500;

// The same `i` makes the same goods every time, which lets a later scan hit a line already on the
// bill. For `i` = 41 the ID is G41, the code 6900000041, the stock 1 and the cost price 4.1.
GoodsModel goods(int i)
{
    return GoodsModel(JsonMap{{u"ID"_s, u"G%1"_s.arg(i)},
                              {u"CODE"_s, u"69%1"_s.arg(i, 8, 10, QChar(u'0'))},
                              {u"NAME"_s, u"商品 %1"_s.arg(i)},
                              {u"GOODSMODE"_s, 0},
                              {u"STOCKQTY"_s, i % 40},
                              {u"COSTPRICE"_s, 0.1 + i % 37},
                              {u"UNITNAME"_s, u"件"_s}});
}

// Puts a signed-in stock-count page on a shown window and fills it through the page's own button.
// The choosers are static hooks, so they outlive a `Bill` and have to be emptied by hand.
struct Bill
{
    QWidget window;
    Navigator* navigator = nullptr;
    StockCheckBillView* page = nullptr;

    Bill()
    {
        JsonMap login{{u"UserID"_s, u"u-7"_s},
                      {u"CompanyID"_s, u"c-77"_s},
                      {u"ShopID"_s, u"12"_s},
                      {u"TradeType"_s, u"2"_s},
                      {u"IsAdmin"_s, true}};
        // The session and the navigator are in place before the page is constructed below.
        Session::instance().beginLogin(LoginModel(login), u"sid"_s);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator;
        layout->addWidget(navigator);
        window.resize(1280, 860);
        AppNavigator::install(navigator);
        window.show();
        page = new AddStockCheckPage;
        AppNavigator::setRoot(page);
        FrameScheduler::settle();
        // The uncounted goods hand all lines over at once.
        StockCheckBillView::chooseUncounted = [](QWidget*, QString) -> QCoro::Task<std::optional<QList<GoodsModel>>> {
            QList<GoodsModel> all;
            for (int i = 0; i < kLines; ++i)
                all.append(goods(i));
            co_return all;
        };
        // The chooser must be set before this click, which is what asks for the goods. The button
        // is found by object name and used unchecked, so renaming it on the page crashes here.
        page->findChild<QAbstractButton*>(u"stock_check_uncounted"_s)->click();
        FrameScheduler::settle();
        QApplication::processEvents();
        StockCheckBillView::chooseUncounted = nullptr;
    }
    ~Bill()
    {
        // The benchmark's chooser refers to a counter on its own stack, so the hook must not
        // outlast the run.
        StockCheckBillView::chooseGoods = nullptr;
        window.hide();
        FrameScheduler::settle();
    }
};

std::vector<double> samplesMs;

void BM_ScanOneItemIntoFiveHundredLines(benchmark::State& state)
{
    Bill bill;
    // A short bill would make the scans look cheaper than they are, so it is reported as an error
    // instead of timed.
    if (bill.page->lines().size() != kLines) {
        state.SkipWithError("the bill did not fill");
        return;
    }
    // Every other scan raises an existing line, the others add a new one.
    int n = 0;
    StockCheckBillView::chooseGoods = [&n](QWidget*) -> QCoro::Task<std::optional<GoodsModel>> {
        const int i = n++;
        // Scan 0 gives G500 (new), scan 1 gives G7, scan 2 gives G502 and scan 3 gives G21. Over
        // 40 scans the odd ones reach 273, so no existing line is hit twice, and the 20 even ones
        // let the bill grow to 520 lines.
        co_return goods(i % 2 ? (i * 7) % kLines : kLines + i);
    };
    auto* manual = bill.page->findChild<QAbstractButton*>(u"stock_check_manual"_s);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        manual->click();
        FrameScheduler::settle();
        QApplication::processEvents();
        // `repaint` draws at once, so the sample ends with the new line painted and not merely
        // scheduled.
        bill.window.repaint();
        samplesMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Read after the sample is stored, so `samplesMs` leaves the totals call out.
        benchmark::DoNotOptimize(bill.page->totals().newQty);
    }
}
BENCHMARK(BM_ScanOneItemIntoFiveHundredLines)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char** argv)
{
    // Must come before `QApplication`, which picks its platform plugin while it is constructed.
    bench::preferOffscreen();
    QApplication app(argc, argv);
    RouteTransitions::setDurationScale(0);
    bench::runAll(argc, argv);
    const double median = bench::median(samplesMs);
    std::printf("median of one scanned item on %d lines: %.3f ms (budget %.0f ms)\n", kLines, median,
                bench::kFrameBudgetMs);
    // Judged by the median, so a few slow scans out of the 40 do not fail the run.
    return median < bench::kFrameBudgetMs ? 0 : 1;
}
