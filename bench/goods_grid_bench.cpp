// Cost of one quantity change in a goods grid holding a thousand goods: the stepper's report, the
// cart's bookkeeping and totals as the cashier does them, and the repaint of the view.
#include "bench_run.h"
#include "bench_server.h"
#include "core/app/deploy_settings.h"
#include "core/ui/nav/frame_scheduler.h"
#include "server/loopback_server.h"
#include "shared/sale/pos_retail_calc.h"
#include "shared/widgets/goods_cells.h"
#include "shared/widgets/goods_sale_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kGoods = 1000;

// Wraps the rows as page 1 of 1, with the page size and the total both equal to the row count, so
// the answer itself says that nothing follows.
JsonMap onePage(const JsonList& rows)
{
    return JsonMap{{u"PN"_s, 1},
                   {u"PageNumber"_s, 1},
                   {u"PageSize"_s, qint64(rows.size())},
                   {u"TotalNumber"_s, qint64(rows.size())},
                   {u"DataArr"_s, rows}};
}

// A shop of a thousand goods on a loopback server, and a cashier's grid that has loaded them all.
struct Shop
{
    LoopbackServer server;
    QWidget window;
    GoodsSaleView* view = nullptr;
    QList<GoodsModel> cart;
    PosRetailCalc::Totals totals;

    Shop()
    {
        JsonList goods;
        // Prices run from 1 to 50 and start over: G49 costs 50, G50 costs 1. The code is 69 and
        // the index padded to 11 digits, so good 42 gets 6900000000042.
        for (int i = 0; i < kGoods; ++i)
            goods.append(JsonMap{{u"ID"_s, u"G%1"_s.arg(i)},
                                 {u"NAME"_s, u"商品 %1"_s.arg(i)},
                                 {u"CODE"_s, u"69%1"_s.arg(i, 11, 10, QChar(u'0'))},
                                 {u"PRICE"_s, 1 + i % 50},
                                 {u"GOODSMODE"_s, 0},
                                 {u"STATUS"_s, 1},
                                 {u"STOCKQTY"_s, 100}});
        server.start();
        server.setSecret(bench::kSecret);
        server.on(u"21002030104"_s, [](const LoopbackRequest&) {
            return LoopbackReply::ok(onePage(JsonList{JsonMap{{u"ID"_s, u"T1"_s}, {u"NAME"_s, u"饮料"_s}}}));
        });
        // The handler keeps its own copy of goods, because it is called after this constructor's
        // local list has gone.
        server.on(u"21002030101_v2"_s, [goods](const LoopbackRequest&) { return LoopbackReply::ok(onePage(goods)); });
        bench::useServer(server.baseUrl());

        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new GoodsSaleView(GoodsSaleView::Options{.cart = &cart,
                                                        .onChanged =
                                                            [this](const GoodsModel& line) {
                                                                // This runs inside the timed click. The totals come
                                                                // second, so they are taken from the cart after
                                                                // cartChanged has dealt with the line.
                                                                PosRetailCalc::cartChanged(cart, line);
                                                                totals = PosRetailCalc::totals(cart);
                                                            }},
                                 &window);
        layout->addWidget(view);
        window.resize(1300, 800);
        window.show();
        // A load that does not finish is reported by the benchmark itself.
        (void)QTest::qWaitFor([this] { return view->items().size() == kGoods; }, 30000);
        // Work left over from loading is run here, so that it does not fall into the first timed
        // click.
        FrameScheduler::settle();
    }
    ~Shop()
    {
        // The view holds a pointer to cart and a callback into this Shop. Members are destroyed in
        // reverse order, cart before window, so a view left to its parent window would outlive the
        // cart. Deleting it here also takes it out of the window's children, so it is not deleted
        // twice.
        delete view;
        DeploySettings::clearOverrides();
    }
    QWidget* plusOf(const QString& id) const
    {
        // Cells are found by object name; a good without a cell gives null, which the caller
        // skips.
        auto* cell = view->findChild<GoodsSaleCell*>(u"goodsSale.cell:"_s + id);
        return cell ? cell->findChild<QWidget*>(u"GoodsQtyStepper.plus"_s) : nullptr;
    }
};

// One entry per click, in milliseconds, kept outside the benchmark because main takes the median
// after the run.
std::vector<double> samplesMs;

void BM_StepperChangeInAThousandGoods(benchmark::State& state)
{
    Shop shop;
    if (shop.view->items().size() != kGoods) {
        state.SkipWithError("the goods did not load");
        return;
    }
    // Rows in view, so each change lands on a different line of the cart.
    QList<QWidget*> buttons;
    for (int i = 0; i < 8; ++i)
        if (QWidget* b = shop.plusOf(u"G%1"_s.arg(i)))
            buttons << b;
    if (buttons.isEmpty()) {
        state.SkipWithError("no row in view");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(buttons[n++ % buttons.size()], Qt::LeftButton);
        // repaint() draws at once; update() would leave the drawing to a later turn of the event
        // loop, outside the timer.
        shop.view->repaint();
        samplesMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(shop.totals.due);
    }
}
// The count is fixed: with all eight buttons found, each is clicked 25 times.
BENCHMARK(BM_StepperChangeInAThousandGoods)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWidgetBench(argc, argv, [] {
        const double median = bench::median(samplesMs);
        std::printf("median of one stepper change with %d goods: %.3f ms (budget %.0f ms)\n", kGoods, median,
                    bench::kFrameBudgetMs);
        // The median must be strictly under the budget; one equal to it gives 1.
        return median < bench::kFrameBudgetMs ? 0 : 1;
    });
}
