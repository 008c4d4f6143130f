#pragma once

// What the benches' mains share: the platform they draw on, the run of the registered benchmarks
// and the median their budgets are held to.

#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"

#include <QApplication>
#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#define CALLGRIND_TOGGLE_COLLECT
#endif
#include <cstdio>

namespace bench {

// One frame at 60 Hz: what a step the user waits on may take.
constexpr double kFrameBudgetMs = 16;

// The offscreen platform, unless the environment names one (to watch a bench on a screen).
inline void preferOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Runs the benchmarks this program registers, with the command line's benchmark options.
inline void runAll(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

// The program's own look, installed as the program installs it: its style, font, palette and
// application style sheet. Under plain Fusion a row cost a third of what it costs the user.
inline void installAppLook()
{
    ThemeManager::instance().setTheme(AppTheme::build(ThemePalette::blue, Brightness::light));
}

// The main of a widget bench: the application on the preferred platform in the program's look, the
// benchmarks, then the exit code `verdict` makes of the samples (0 without one).
inline int runWidgetBench(int argc, char** argv, const std::function<int()>& verdict = {})
{
    preferOffscreen();
    QApplication app(argc, argv);
    installAppLook();
    runAll(argc, argv);
    return verdict ? verdict() : 0;
}

// The middle sample, in milliseconds; with none, far over every budget, so a bench that timed
// nothing fails.
inline double median(std::vector<double> samplesMs)
{
    if (samplesMs.empty())
        return 1e9;
    std::sort(samplesMs.begin(), samplesMs.end());
    return samplesMs[samplesMs.size() / 2];
}

// Brackets a timed step so that bench/instructions.sh counts its instructions: under callgrind
// started with collection off, only the bracketed steps are counted; elsewhere it does nothing.
class CountedStep
{
public:
    CountedStep() { CALLGRIND_TOGGLE_COLLECT; }
    ~CountedStep() { end(); }
    // Ends the count before the scope does: a step whose result is on screen before its cleanup.
    void end()
    {
        if (ended_)
            return;
        ended_ = true;
        CALLGRIND_TOGGLE_COLLECT;
        if (RUNNING_ON_VALGRIND)
            ++steps();
    }
    CountedStep(const CountedStep&) = delete;
    CountedStep& operator=(const CountedStep&) = delete;

    // How many steps were counted, told once the program ends (under valgrind only).
    static int& steps()
    {
        static struct Steps
        {
            int n = 0;
            ~Steps()
            {
                if (n > 0)
                    std::fprintf(stderr, "counted-steps=%d\n", n);
            }
        } counted;
        return counted.n;
    }

private:
    bool ended_ = false;
};

} // namespace bench
