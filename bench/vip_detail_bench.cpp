// Cost of one layout pass of the member detail while its window is resized from 900 to 1600 wide
// in 100 steps: the wide bar measures its actions on every pass and moves them between the bar and
// its menu. Each step is timed over several sweeps; the slowest step's median is held to 2 ms.
#include "bench_run.h"
#include "core/l10n/l10n.h"
#include "core/l10n/s_en.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/text/ui_text.h"
#include "features/vip/vip_info_detail_page.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSteps = 100;
constexpr int kFrom = 900;
constexpr int kTo = 1600;
constexpr double kBudgetMs = 2;

std::vector<std::vector<double>> stepMs(kSteps + 1);
bool menuFollowed = true;

VipInfoModel member()
{
    return VipInfoModel(JsonMap{{u"ID"_s, u"V1"_s},
                                {u"NAME"_s, u"欧阳晓明"_s},
                                {u"MONEY"_s, 128.5},
                                {u"INTEGRAL"_s, 320},
                                {u"PAYMONEY"_s, 2680.4},
                                {u"OPENID"_s, u"o-1"_s}});
}

void BM_DetailLayoutPassWhileResizing(benchmark::State& state)
{
    // English labels at large text: the narrow end of the sweep needs the menu, the wide end not.
    L10n::setCurrent(std::make_shared<SEn>());
    UiText::setScale(1.3);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new VipInfoDetailPage(member());
    layout->addWidget(page);
    window.resize(kFrom, 900);
    window.show();
    FrameScheduler::settle();
    for (auto _ : state) {
        for (int i = 0; i <= kSteps; ++i) {
            const int w = kFrom + (kTo - kFrom) * i / kSteps;
            QElapsedTimer timer;
            timer.start();
            window.resize(w, 900);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            stepMs[size_t(i)].push_back(double(timer.nsecsElapsed()) / 1e6);
            if (i == 0 || i == kSteps) {
                auto* more = window.findChild<QToolButton*>(u"vipDetail.more"_s);
                menuFollowed = menuFollowed && more && more->isVisible() == (i == 0);
            }
        }
        state.PauseTiming();
        window.resize(kFrom, 900);
        FrameScheduler::settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DetailLayoutPassWhileResizing)->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWidgetBench(argc, argv, [] {
        double worst = 0;
        int worstStep = 0;
        for (int i = 0; i <= kSteps; ++i) {
            const double m = bench::median(stepMs[size_t(i)]);
            if (m > worst) {
                worst = m;
                worstStep = i;
            }
        }
        std::printf("slowest layout pass of the member detail (median over sweeps): %.3f ms at %d wide (budget "
                    "%.0f ms); the menu followed the width: %s\n",
                    worst, kFrom + (kTo - kFrom) * worstStep / kSteps, kBudgetMs, menuFollowed ? "yes" : "no");
        return worst < kBudgetMs && menuFollowed ? 0 : 1;
    });
}
