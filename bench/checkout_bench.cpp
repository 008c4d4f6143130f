// Cost of choosing a member at checkout with a cart of two hundred lines: the picker hands the member
// back, every line is repriced with its commissions, the totals and points follow, and the page
// repaints. Opening the picker is outside the measured time.
#include "bench_run.h"
#include "bench_server.h"
#include "core/app/app_navigator.h"
#include "core/app/deploy_settings.h"
#include "core/session/session.h"
#include "core/storage/prefs.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/nav/route_view_transition.h"
#include "features/pos/goods_sale_page.h"
#include "features/vip/choose_vip_info_page.h"
#include "server/loopback_server.h"
#include "shared/sale/pos_retail_calc.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>
#include <vector>

#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLines = 200;

struct Checkout
{
    LoopbackServer server;
    QWidget window;
    Navigator* navigator = nullptr;
    GoodsSalePage* page = nullptr;
    // Shared with the page, so the benchmark can read the lines after the page has worked on them.
    std::shared_ptr<QList<GoodsModel>> cart = std::make_shared<QList<GoodsModel>>();

    Checkout()
    {
        server.start();
        server.setSecret(bench::kSecret);
        // Answers with an empty page and a total of 0; the members to choose are built in the
        // benchmark, not taken from the server.
        server.on(u"210020104_1_2"_s, [](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{{u"PN"_s, 1},
                                             {u"PageNumber"_s, 1},
                                             {u"PageSize"_s, 20},
                                             {u"TotalNumber"_s, 0},
                                             {u"DataArr"_s, JsonList()}});
        });
        bench::useServer(server.baseUrl());
        JsonMap login{{u"UserID"_s, u"u-7"_s},
                      {u"CompanyID"_s, u"c-77"_s},
                      {u"ShopID"_s, u"12"_s},
                      {u"TradeType"_s, u"2"_s},
                      {u"IsAdmin"_s, true},
                      {u"CompanyConfig"_s, JsonMap{{u"INTEGRALTYPERATE"_s, 1}, {u"ISPAYNOZERO"_s, true}}}};
        Session::instance().beginLogin(LoginModel(login), u"sid"_s);

        for (int i = 0; i < kLines; ++i) {
            GoodsModel line(JsonMap{{u"ID"_s, u"G%1"_s.arg(i)},
                                    {u"NAME"_s, u"商品 %1"_s.arg(i)},
                                    {u"PRICE"_s, 1.25 + i % 40},
                                    {u"SALEQTY"_s, 1 + i % 3},
                                    {u"DISCOUNTRATE"_s, 1},
                                    {u"DISCOUNTPRICE"_s, 1.25 + i % 40},
                                    {u"GOODSMODE"_s, 0}});
            JsonMap sale{{u"ID"_s, u"E1"_s}, {u"NAME"_s, u"小王"_s}, {u"MONEY"_s, 1}, {u"RATE"_s, 100}};
            // Gives each line one commission with one employee under it, so that a change of price
            // has a commission to follow on all two hundred lines.
            setXgxzGoodsDataArr(line,
                                QList<JsonMap>{JsonMap{{u"NAME"_s, u"销售提成"_s},
                                                       {u"CALCTYPE"_s, 0},
                                                       {u"CALCVALUE"_s, 10},
                                                       {u"saleArr"_s, JsonList{sale}}}});
            cart->append(line);
        }
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator;
        layout->addWidget(navigator);
        window.resize(1300, 860);
        // The navigator is installed before setRoot(), which reaches it through AppNavigator.
        AppNavigator::install(navigator);
        window.show();
        page = new GoodsSalePage({.cart = cart});
        AppNavigator::setRoot(page);
        // Finishes the page's first layout here, so that it does not spill into the first sample.
        FrameScheduler::settle();
    }
    ~Checkout()
    {
        // The window is hidden and pending work is run while the server and the overrides are
        // still in place.
        window.hide();
        FrameScheduler::settle();
        DeploySettings::clearOverrides();
    }
    // Opens the picker by clicking the member tile, so the page itself starts the choice and
    // receives the result. Returns null if the tile is missing or no picker appears within 5
    // seconds.
    ChooseVipInfoPage* openPicker()
    {
        QWidget* tile = page->findChild<QWidget*>(u"posRetail.vipName"_s);
        if (!tile)
            return nullptr;
        QTest::mouseClick(tile, Qt::LeftButton);
        (void)QTest::qWaitFor([this] { return window.findChild<ChooseVipInfoPage*>() != nullptr; }, 5000);
        FrameScheduler::settle();
        return window.findChild<ChooseVipInfoPage*>();
    }
};

std::vector<double> samplesMs;

void BM_ChooseMemberOnTwoHundredLines(benchmark::State& state)
{
    Checkout checkout;
    int n = 0;
    for (auto _ : state) {
        ChooseVipInfoPage* picker = checkout.openPicker();
        // A round without a picker adds no sample. If the very first one fails, samplesMs stays
        // empty, its median is 1e9 and the program exits with 1.
        if (!picker) {
            state.SkipWithError("the member picker did not open");
            return;
        }
        // Two members of different rates, so every round reprices every line.
        const VipInfoModel vip(JsonMap{{u"ID"_s, u"V%1"_s.arg(n)},
                                       {u"NAME"_s, u"会员 %1"_s.arg(n)},
                                       {u"DISCOUNTRATE"_s, n % 2 ? 0.8 : 0.9},
                                       {u"MONEY"_s, 100},
                                       {u"INTEGRAL"_s, 10}});
        ++n;
        // The verdict rests on this timer, started with the picker already open and the member
        // built. The benchmark's own loop time also contains openPicker().
        QElapsedTimer timer;
        timer.start();
        {
            bench::CountedStep counted;
            // The member travels as the route's result in a QVariant. The step then lasts until
            // the picker has left the window, the resulting work has settled and the window has
            // repainted.
            AppNavigator::pop(picker, QVariant::fromValue(vip));
            (void)QTest::qWaitFor([&] { return !checkout.window.findChild<ChooseVipInfoPage*>(); }, 5000);
            FrameScheduler::settle();
            checkout.window.repaint();
        }
        samplesMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(checkout.cart->first().raw(u"DISCOUNTPRICE"_s));
    }
}
// With 40 samples the median is the one at index 20 after sorting, the 21st smallest.
BENCHMARK(BM_ChooseMemberOnTwoHundredLines)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform from the environment when the application is constructed, so this has
    // to come before it.
    bench::preferOffscreen();
    // The page reads the print switch from the preferences: a throwaway store, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    // Declared before the application, so the folder is removed only after the application is
    // gone.
    QTemporaryDir home;
    Prefs::setStorePathForTests(home.filePath(u"prefs.json"_s));
    QApplication app(argc, argv);
    // With a scale of 0 the route transitions take no time; otherwise the wait for the picker to
    // leave would count its animation.
    RouteTransitions::setDurationScale(0);
    // Waiting on the task spins an event loop, so it needs the application above, and the store
    // path must already be set. The preferences are loaded before any page is made.
    QCoro::waitFor(Prefs::init());
    bench::runAll(argc, argv);
    const double median = bench::median(samplesMs);
    std::printf("median of choosing a member with %d lines: %.3f ms (budget %.0f ms)\n", kLines, median,
                bench::kFrameBudgetMs);
    return median < bench::kFrameBudgetMs ? 0 : 1;
}
