#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "packages/talvo_ui/primary_action_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <benchmark/benchmark.h>

// All four themes of one palette, as a controller change rebuilds them.
static void BM_BuildFourThemes(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(AppTheme::build(ThemePalette::purple, Brightness::light));
        benchmark::DoNotOptimize(AppTheme::build(ThemePalette::purple, Brightness::dark));
        benchmark::DoNotOptimize(AppTheme::build(ThemePalette::purple, Brightness::light, 1.0));
        benchmark::DoNotOptimize(AppTheme::build(ThemePalette::purple, Brightness::dark, 1.0));
    }
}
BENCHMARK(BM_BuildFourThemes)->Unit(benchmark::kMillisecond);

// Re-theming a shown window of 500 widgets, painted once so the new look is on screen.
static void BM_ReapplyTo500Widgets(benchmark::State& state)
{
    QWidget window;
    auto* grid = new QGridLayout(&window);
    for (int i = 0; i < 500; ++i) {
        QWidget* w = nullptr;
        switch (i % 5) {
        case 0:
            w = new QLabel(QStringLiteral("标签 %1").arg(i));
            break;
        case 1:
            w = new QLineEdit(QStringLiteral("输入 %1").arg(i));
            break;
        case 2:
            w = new QPushButton(QStringLiteral("按钮"));
            break;
        case 3:
            w = new QCheckBox(QStringLiteral("开关"));
            break;
        default:
            w = new PrimaryActionButton(QStringLiteral("保存"));
            break;
        }
        grid->addWidget(w, i / 10, i % 10);
    }
    window.resize(1600, 2000);
    window.show();
    const AppTheme themes[] = {AppTheme::build(ThemePalette::blue, Brightness::light),
                               AppTheme::build(ThemePalette::blue, Brightness::dark)};
    int n = 0;
    for (auto _ : state) {
        ThemeManager::instance().setTheme(themes[n++ % 2]);
        benchmark::DoNotOptimize(window.grab());
    }
}
BENCHMARK(BM_ReapplyTo500Widgets)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
