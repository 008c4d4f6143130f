// Cost of appending one page of 20 members to a member list that already holds 980: the rows
// of the new page are built and laid out, the 980 before them stay as they are.
#include "bench_run.h"
#include "core/ui/nav/frame_scheduler.h"
#include "features/vip/vip_info_view.h"
#include "features/vip/vip_list_cell.h"
#include "features/vip/vip_list_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>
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
        rows.append(JsonMap{{u"ID"_s, u"V%1"_s.arg(n)}, {u"NAME"_s, u"会员 %1"_s.arg(n)},
                            {u"MOBILENODISPLAY"_s, u"138****%1"_s.arg(n % 10000, 4, 10, QChar(u'0'))},
                            {u"CODE"_s, u"V%1"_s.arg(n, 5, 10, QChar(u'0'))}, {u"MONEY"_s, (n % 7) * 12.5},
                            {u"INTEGRAL"_s, n % 3 ? 0 : n}, {u"OPENID"_s, n % 2 ? Json(u"o"_s) : Json()},
                            {u"STATUS"_s, n % 13 ? 1 : 2}});
    }
    return PageResult<VipInfoModel>::fromData(Json(JsonMap{{u"PN"_s, serial + 1}, {u"PageNumber"_s, 1000000},
                                                           {u"PageSize"_s, kPageSize},
                                                           {u"TotalNumber"_s, 1000000}, {u"DataArr"_s, rows}}));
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
        view = new VipListView(list, [this](int index) { return new VipListCell(list->items.at(index), {}); }, nullptr);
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
bool builtOnlyTheNewRows = true;

void BM_AppendPage50ToNineHundredEightyMembers(benchmark::State& state)
{
    MemberList m;
    if (m.list->items.size() != kLoaded) {
        state.SkipWithError("the members did not load");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        m.trim();
        const int before = m.view->builtCount();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        m.list->loadMore();
        m.view->widget()->layout()->activate();
        m.view->repaint();
        samplesMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        builtOnlyTheNewRows = builtOnlyTheNewRows && m.view->builtCount() - before == kPageSize
            && m.list->items.size() == kLoaded + kPageSize;
    }
}
BENCHMARK(BM_AppendPage50ToNineHundredEightyMembers)->Unit(benchmark::kMillisecond)->Iterations(60);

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

} // namespace

int main(int argc, char** argv)
{
    return bench::runWidgetBench(argc, argv, [] {
        const double median = bench::median(samplesMs);
        std::printf("median of appending page 50 (20 rows) to %d members: %.3f ms (budget %.0f ms); only the new "
                    "rows built: %s\n",
                    kLoaded, median, bench::kFrameBudgetMs, builtOnlyTheNewRows ? "yes" : "no");
        const double pinyin = bench::median(pinyinNs);
        std::printf("median cost of the pinyin of a cached name: %.1f ns (budget 1000 ns)\n", pinyin);
        return median < bench::kFrameBudgetMs && builtOnlyTheNewRows && pinyin < 1000 ? 0 : 1;
    });
}
