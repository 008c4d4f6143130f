/*
 * Measures what theming costs at three points: building the themes, switching the theme of a
 * window already shown, and drawing a first frame of cards that take their colour in different
 * ways. The last two go through the one shared `ThemeManager`, so each sets the theme it needs and
 * does not rely on what ran before. Both draw with `grab`, which lays out and renders the window
 * into a pixmap within the timed step. The figures are only reported, as no budget is set here.
 */
#include "bench_run.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "packages/talvo_ui/primary_action_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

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
        // The five kinds get 100 widgets each. With ten to a row, each column holds a single kind:
        // number 123 is a checkbox at row 12, column 3.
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
    // Built ahead of the loop, so the timed step is applying a theme and not making one.
    const AppTheme themes[] = {AppTheme::build(ThemePalette::blue, Brightness::light),
                               AppTheme::build(ThemePalette::blue, Brightness::dark)};
    int n = 0;
    for (auto _ : state) {
        bench::CountedStep counted;
        // Alternates light and dark, so a step does not set the theme already in force. With 20
        // iterations a repetition ends on dark and the next starts on light, which keeps this true
        // across repetitions.
        ThemeManager::instance().setTheme(themes[n++ % 2]);
        benchmark::DoNotOptimize(window.grab());
    }
}
BENCHMARK(BM_ReapplyTo500Widgets)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

namespace {

// A card drawn at paint time from the theme in force.
class PaintedCard : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Nothing from the theme is stored in the widget: colour and radius are read at each paint, so
    // a repaint is enough to follow a new theme.
    void paintEvent(QPaintEvent*) override
    {
        const ComponentLooks& c = AppTheme::of(this).components;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Without this the default pen would draw an outline around the card.
        p.setPen(Qt::NoPen);
        p.setBrush(c.cardColor);
        p.drawRoundedRect(rect(), c.cardRadius, c.cardRadius);
    }
};

// The values travel as benchmark arguments and are cast back, so the results are labelled form:0,
// form:1 and form:2 in this order.
enum CardForm { kSheetProperty, kPalette, kPainted };

} // namespace

// The three ways a page's widget can take the theme, for 200 cards made, laid out and drawn
// once, as a page's first frame does: a tessaro* rule of the application sheet, the palette
// (a plain fill), or painting from AppTheme::of.
static void BM_FirstFrameOf200Cards(benchmark::State& state)
{
    ThemeManager::instance().setTheme(AppTheme::build(ThemePalette::blue, Brightness::light));
    const auto form = CardForm(state.range(0));
    for (auto _ : state) {
        // Made afresh in each iteration, so creating, styling and destroying the 200 cards are all
        // part of the time.
        QWidget window;
        auto* grid = new QGridLayout(&window);
        for (int i = 0; i < 200; ++i) {
            QWidget* card = nullptr;
            if (form == kSheetProperty) {
                auto* frame = new QFrame;
                // Set before the card is first styled, so the property selector matches then; a
                // later change would need the widget polished again.
                frame->setProperty("tessaroCard", true);
                card = frame;
            } else if (form == kPalette) {
                card = new QWidget;
                QPalette pal = card->palette();
                // The card has no parent yet, so the theme is looked up through the window.
                pal.setColor(QPalette::Window, AppTheme::of(&window).components.cardColor);
                card->setPalette(pal);
                // A plain child widget does not paint its `Window` colour unless this is on.
                card->setAutoFillBackground(true);
            } else {
                card = new PaintedCard;
            }
            // A bare `QWidget` has no size hint, so this gives the three forms the same least
            // size. The 20 rows by 10 columns need 800 by 600 before spacing, which the window
            // holds.
            card->setMinimumSize(60, 40);
            grid->addWidget(card, i / 10, i % 10);
        }
        window.resize(1000, 1000);
        benchmark::DoNotOptimize(window.grab());
    }
}
BENCHMARK(BM_FirstFrameOf200Cards)
    ->ArgName("form")
    ->Arg(kSheetProperty)
    ->Arg(kPalette)
    ->Arg(kPainted)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return bench::runWidgetBench(argc, argv);
}
