// Cost of appending one page of 20 members to a member list that already holds 980: the rows
// of the new page are built and laid out, the 980 before them stay as they are. And the cashier's
// member list scrolled through 1,000 members served 20 a page by the loopback server: each step of
// the wheel, the further pages it asks for included, must fit a frame.
#include "bench_run.h"
#include "bench_server.h"
#include "core/app/deploy_settings.h"
#include "core/session/session.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/frame_scheduler.h"
#include "features/pos/pos_page.h"
#include "features/vip/vip_info_view.h"
#include "features/vip/vip_list_cell.h"
#include "features/vip/vip_list_view.h"
#include "features/vip/vip_requests.h"
#include "server/loopback_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPageSize = 20;
constexpr int kLoaded = 980;

// One page of members as the server sends it; every page says more are to come.
PageResult<VipInfoModel> pageOf(int serial)
{
    JsonList rows;
    for (int i = 0; i < kPageSize; ++i) {
        const int n = serial * kPageSize + i;
        rows.append(JsonMap{{u"ID"_s, u"V%1"_s.arg(n)},
                            {u"NAME"_s, u"会员 %1"_s.arg(n)},
                            {u"MOBILENODISPLAY"_s, u"138****%1"_s.arg(n % 10000, 4, 10, QChar(u'0'))},
                            {u"CODE"_s, u"V%1"_s.arg(n, 5, 10, QChar(u'0'))},
                            {u"MONEY"_s, (n % 7) * 12.5},
                            {u"INTEGRAL"_s, n % 3 ? 0 : n},
                            {u"OPENID"_s, n % 2 ? Json(u"o"_s) : Json()},
                            {u"STATUS"_s, n % 13 ? 1 : 2}});
    }
    return PageResult<VipInfoModel>::fromData(Json(JsonMap{{u"PN"_s, serial + 1},
                                                           {u"PageNumber"_s, 1000000},
                                                           {u"PageSize"_s, kPageSize},
                                                           {u"TotalNumber"_s, 1000000},
                                                           {u"DataArr"_s, rows}}));
}

struct MemberList
{
    QWidget window;
    PagedListController<VipInfoModel>* list = nullptr;
    VipListView* view = nullptr;
    int served = 0;

    MemberList()
    {
        // The answer is at hand: the load finishes inside the call.
        list = new PagedListController<VipInfoModel>(
            [this](int) -> QCoro::Task<PageResult<VipInfoModel>> { co_return pageOf(served++); });
        list->setParent(&window);
        view = new VipListView(
            list, [this](int index) { return new VipListCell(list->items.at(index), {}); }, nullptr);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        window.resize(900, 800);
        window.show();
        list->loadData();
        while (list->items.size() < kLoaded)
            list->loadMore();
        FrameScheduler::settle();
    }

    // Back to 980 rows, the last page's rows gone.
    void trim()
    {
        list->items.resize(kLoaded);
        list->notify();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FrameScheduler::settle();
    }
};

std::vector<double> samplesMs;
std::vector<double> sheetRowsMs;
std::vector<double> plainRowsMs;
bool builtOnlyTheNewRows = true;

// Without the application's style sheet for the bench's scope: what a row costs under the sheet
// is read against the same row without it.
class WithoutSheet
{
public:
    explicit WithoutSheet(bool on) : sheet_(on ? qApp->styleSheet() : QString()), on_(on)
    {
        if (on_)
            qApp->setStyleSheet(QString());
    }
    ~WithoutSheet()
    {
        if (on_)
            qApp->setStyleSheet(sheet_);
    }
    WithoutSheet(const WithoutSheet&) = delete;
    WithoutSheet& operator=(const WithoutSheet&) = delete;

private:
    QString sheet_;
    bool on_;
};

void BM_AppendPage50ToNineHundredEightyMembers(benchmark::State& state)
{
    MemberList m;
    if (m.list->items.size() != kLoaded) {
        state.SkipWithError(("the members did not load: " + std::to_string(m.list->items.size())).c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        m.trim();
        const int before = m.view->builtCount();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        {
            bench::CountedStep counted;
            m.list->loadMore();
            m.view->widget()->layout()->activate();
            m.view->repaint();
        }
        samplesMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        builtOnlyTheNewRows = builtOnlyTheNewRows && m.view->builtCount() - before <= kPageSize
            && m.list->items.size() == kLoaded + kPageSize;
    }
}
BENCHMARK(BM_AppendPage50ToNineHundredEightyMembers)->Unit(benchmark::kMillisecond)->Iterations(60);

// Twenty member rows built, shown, laid out and painted in a window, as a list builds a page that
// comes into view. Argument 0: under the application's sheet; 1: without it.
void BM_TwentyMemberRowsBuilt(benchmark::State& state)
{
    const bool plain = state.range(0) == 1;
    const WithoutSheet scope(plain);
    std::vector<double>& samples = plain ? plainRowsMs : sheetRowsMs;
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    window.resize(900, 800);
    window.show();
    FrameScheduler::settle();
    int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const PageResult<VipInfoModel> page = pageOf(serial++);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        QWidget* holder = nullptr;
        {
            bench::CountedStep counted;
            holder = new QWidget(&window);
            auto* rows = new QVBoxLayout(holder);
            rows->setContentsMargins(0, 0, 0, 0);
            for (const VipInfoModel& member : page.items)
                rows->addWidget(new VipListCell(member, {}));
            column->addWidget(holder);
            holder->show();
            column->activate();
            window.repaint();
        }
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        delete holder;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TwentyMemberRowsBuilt)->ArgName("plain")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(30);

std::vector<double> pinyinNs;

// Lists ask for the pinyin of every row on every rebuild: a name seen before must cost next to nothing.
void BM_PinyinOfACachedName(benchmark::State& state)
{
    const QString name = u"欧阳晓明"_s;
    VipInfoView::pinyinOf(name);
    constexpr int kCalls = 10000;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kCalls; ++i)
            benchmark::DoNotOptimize(VipInfoView::pinyinOf(name));
        pinyinNs.push_back(double(timer.nsecsElapsed()) / kCalls);
    }
}
BENCHMARK(BM_PinyinOfACachedName)->Iterations(50);

constexpr int kMembers = 1000;

Json memberRow(int n)
{
    return JsonMap{{u"ID"_s, u"V%1"_s.arg(n)},
                   {u"NAME"_s, u"会员 %1"_s.arg(n)},
                   {u"MOBILENODISPLAY"_s, u"138****%1"_s.arg(n % 10000, 4, 10, QChar(u'0'))},
                   {u"CODE"_s, u"V%1"_s.arg(n, 5, 10, QChar(u'0'))},
                   {u"MONEY"_s, (n % 7) * 12.5},
                   {u"INTEGRAL"_s, n % 3 ? 0 : n},
                   {u"OPENID"_s, n % 2 ? Json(u"o"_s) : Json()},
                   {u"STATUS"_s, n % 13 ? 1 : 2}};
}

// A service shop of a thousand members on the loopback server, 20 a page, and its cashier's
// member list with the first page shown.
struct Cashier
{
    LoopbackServer server;
    QWidget window;
    PosPage* page = nullptr;
    QScrollArea* list = nullptr;

    Cashier()
    {
        server.start();
        server.setSecret(bench::kSecret);
        server.on(VipRequests::kVipListCode, [](const LoopbackRequest& r) {
            const int pn = qMax(1, r.param(u"PN"_s).toInt());
            JsonList rows;
            for (int n = (pn - 1) * kPageSize; n < qMin(kMembers, pn * kPageSize); ++n)
                rows.append(memberRow(n));
            return LoopbackReply::ok(JsonMap{{u"PN"_s, pn},
                                             {u"PageNumber"_s, kMembers / kPageSize},
                                             {u"PageSize"_s, kPageSize},
                                             {u"TotalNumber"_s, kMembers},
                                             {u"DataArr"_s, rows}});
        });
        bench::useServer(server.baseUrl());
        Session::instance().beginLogin(
            LoginModel(JsonMap{{u"UserID"_s, u"u-7"_s}, {u"CompanyID"_s, u"c-77"_s}, {u"ShopID"_s, u"900201"_s}}),
            u"sid"_s);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        page = new PosPage;
        layout->addWidget(page);
        window.resize(1000, 800);
        window.show();
        list = page->findChild<QScrollArea*>(u"pos-vip-list"_s);
        page->viewWillAppear();
        (void)QTest::qWaitFor([this] { return built() == kPageSize; }, 30000);
        FrameScheduler::settle();
    }
    ~Cashier()
    {
        delete page;
        DeploySettings::clearOverrides();
    }
    int asked() const { return int(server.requestsFor(VipRequests::kVipListCode).size()); }
    // The member rows the list holds (the rows' own layout is the column's second item).
    int built() const
    {
        QLayoutItem* rows = list ? list->widget()->layout()->itemAt(1) : nullptr;
        auto* column = rows ? qobject_cast<QBoxLayout*>(rows->layout()) : nullptr;
        return column ? rowsInBlocks(column) : 0;
    }
};

std::vector<double> scrollMs;
std::vector<double> loadedScrollMs;
int scrollPagesAsked = 0;
bool scrollReachedTheEnd = false;

void BM_ScrollThroughAThousandMembers(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Cashier c;
        if (!c.list || c.built() != kPageSize) {
            state.SkipWithError("the first page did not load");
            return;
        }
        QScrollBar* bar = c.list->verticalScrollBar();
        // Notches of the wheel to the end of the list. A notch that asks for a further page counts
        // the longest stretch of work until that page stands (the wait for the answer in between
        // is the server's, not the list's).
        for (int step = 0; step < 5000; ++step) {
            const int asked = c.asked();
            QElapsedTimer timer;
            timer.start();
            bar->setValue(bar->value() + 3 * bar->singleStep());
            QCoreApplication::processEvents();
            c.list->repaint();
            double cost = double(timer.nsecsElapsed()) / 1e6;
            if (c.asked() > asked) {
                QElapsedTimer waited;
                waited.start();
                while (c.built() < c.asked() * kPageSize && c.built() < kMembers && waited.elapsed() < 10000) {
                    QElapsedTimer run;
                    run.start();
                    QCoreApplication::processEvents();
                    if (c.built() >= c.asked() * kPageSize || c.built() >= kMembers)
                        c.list->repaint();
                    cost = std::max(cost, double(run.nsecsElapsed()) / 1e6);
                }
            }
            scrollMs.push_back(cost);
            if (bar->value() == bar->maximum() && c.built() >= kMembers) {
                scrollReachedTheEnd = true;
                break;
            }
        }
        scrollPagesAsked = c.asked();
        // Back to the top through the thousand rows, now all loaded.
        while (scrollReachedTheEnd && bar->value() > 0) {
            QElapsedTimer timer;
            timer.start();
            bar->setValue(bar->value() - 3 * bar->singleStep());
            QCoreApplication::processEvents();
            c.list->repaint();
            loadedScrollMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ScrollThroughAThousandMembers)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWidgetBench(argc, argv, [] {
        const double median = bench::median(samplesMs);
        std::printf("median of appending page 50 (20 rows) to %d members: %.3f ms (budget %.0f ms); no rows but "
                    "the new ones built: %s\n",
                    kLoaded, median, bench::kFrameBudgetMs, builtOnlyTheNewRows ? "yes" : "no");
        const double sheetRows = bench::median(sheetRowsMs), plainRows = bench::median(plainRowsMs);
        std::printf("twenty member rows built and painted: %.3f ms under the sheet, %.3f ms without it (%.2f times)\n",
                    sheetRows, plainRows, plainRows > 0 ? sheetRows / plainRows : 0.0);
        const double pinyin = bench::median(pinyinNs);
        const auto slowest = [](const std::vector<double>& ms) {
            return ms.empty() ? 1e9 : *std::max_element(ms.begin(), ms.end());
        };
        std::printf("scrolling down %d members as they load: %zu notches, %d pages asked, end reached: %s; median "
                    "notch %.3f ms, slowest %.3f ms\n",
                    kMembers, scrollMs.size(), scrollPagesAsked, scrollReachedTheEnd ? "yes" : "no",
                    bench::median(scrollMs), slowest(scrollMs));
        const double loaded = bench::median(loadedScrollMs);
        std::printf("scrolling up %d loaded members: %zu notches, median %.3f ms (budget %.0f ms), slowest %.3f ms\n",
                    kMembers, loadedScrollMs.size(), loaded, bench::kFrameBudgetMs, slowest(loadedScrollMs));
        std::printf("median cost of the pinyin of a cached name: %.1f ns (budget 1000 ns)\n", pinyin);
        return median < bench::kFrameBudgetMs && builtOnlyTheNewRows && pinyin < 1000 && scrollReachedTheEnd
                && scrollPagesAsked == kMembers / kPageSize && loaded < bench::kFrameBudgetMs
            ? 0
            : 1;
    });
}
