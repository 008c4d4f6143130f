// Cost of showing pages: a push and pop of a trivial page, and a dialog presentation.
#include "bench_run.h"
#include "core/app/app_navigator.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace {

class TrivialPage : public AppPage
{
public:
    TrivialPage()
    {
        auto* box = new QVBoxLayout(this);
        box->addWidget(new QLabel(QStringLiteral("Trivial")));
    }
    QString routeName() const override { return QStringLiteral("TrivialPage"); }
};

struct Window
{
    QWidget window;
    // The window member is declared first because this initialiser passes its address to the
    // navigator.
    Navigator* navigator = new Navigator(&window);
    Window()
    {
        window.resize(1300, 800);
        navigator->resize(1300, 800);
        AppNavigator::install(navigator);
        window.show();
        AppNavigator::setRoot(new TrivialPage);
        FrameScheduler::settle();
    }
};

void BM_PushPage(benchmark::State& state)
{
    Window w;
    for (auto _ : state) {
        AppNavigator::push(new TrivialPage);
        // The frame is run by hand, since no event loop turns inside the measured loop.
        FrameScheduler::instance().runFrame();
        // Popping and settling happen off the clock, so the figure covers the push and one frame,
        // and the next push again starts from the root page.
        state.PauseTiming();
        w.navigator->pop();
        FrameScheduler::settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PushPage)->Unit(benchmark::kMicrosecond);

void BM_PushAndPopPage(benchmark::State& state)
{
    Window w;
    for (auto _ : state) {
        AppNavigator::push(new TrivialPage);
        FrameScheduler::instance().runFrame();
        // Here the pop and the settling stay on the clock, so the figure is the full round trip,
        // unlike in BM_PushPage.
        w.navigator->pop();
        FrameScheduler::settle();
    }
}
BENCHMARK(BM_PushAndPopPage)->Unit(benchmark::kMicrosecond);

void BM_DialogPresentation(benchmark::State& state)
{
    Window w;
    for (auto _ : state) {
        // This object lives until the end of the iteration, so its scope spans the presentation,
        // the frame, the pop and the settling.
        bench::CountedStep counted;
        AppNavigator::pushAdaptive(new TrivialPage, PresentKind::dialog);
        FrameScheduler::instance().runFrame();
        w.navigator->pop();
        FrameScheduler::settle();
    }
}
BENCHMARK(BM_DialogPresentation)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWidgetBench(argc, argv);
}
