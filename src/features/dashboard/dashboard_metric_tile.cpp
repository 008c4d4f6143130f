/*
 * Shows one figure with its label, either as plain labels or as a StatTile, depending on the
 * theme. The constructor creates the outer layout once and build() fills it with body_; a theme
 * change makes event() call build() again, which throws the old body away and starts over from
 * options_. Pointers to the inner widgets are therefore good only until the next theme change.
 * showsAmount() settles for both styles and for the spoken text whether the value counts as money.
 */
#include "features/dashboard/dashboard_metric_tile.h"

#include "core/l10n/s.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/stat_tile.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_style_probe.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A hidden ("***") or missing ("—") figure is no amount: it gets no currency sign and is spoken as
// shown, never as "0 yuan".
bool showsAmount(const DashboardMetricTile::Options& o)
{
    return o.isMoney && o.value != u"***"_s && o.value != u"—"_s;
}

} // namespace

DashboardMetricTile::DashboardMetricTile(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options))
{
    setObjectName(u"DashboardMetricTile"_s);
    // Out-of-range tones go to the nearest end, so 7 becomes 4 and -1 becomes 0, before build()
    // picks a theme by tone.
    options_.tone = std::clamp(options_.tone, 0, 4);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(QMargins());
    outer->setSpacing(0);
    build();
}

QString DashboardMetricTile::spokenText(const Options& o, const S& set)
{
    return StatTile::spokenText({.label = o.label, .value = o.value, .money = showsAmount(o)}, set);
}

void DashboardMetricTile::build()
{
    // The theme is cleared while the pointer is still valid. Deleting the body also takes it out
    // of the layout and destroys its labels or tile.
    if (body_) {
        ThemeManager::instance().clearWidgetTheme(body_);
        delete body_;
    }
    // Both pointed into the deleted body. The branch taken below sets one of them, and the other
    // stays null to tell callers which style is in use.
    stat_ = nullptr;
    value_ = nullptr;
    const QWidget* context = parentWidget() ? parentWidget() : this;
    const AppTheme& t = AppTheme::of(context);
    body_ = new QWidget;
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(QMargins());
    column->setSpacing(0);

    if (isClassicUi(t)) {
        auto* block = new QFrame;
        block->setObjectName(u"DashboardMetricTile.block"_s);
        if (!options_.nested) {
            block->setAutoFillBackground(true);
            QPalette p = block->palette();
            p.setColor(QPalette::Window, t.scheme.surface);
            block->setPalette(p);
        }
        auto* label = new QLabel(options_.label);
        label->setObjectName(u"DashboardMetricTile.label"_s);
        label->setWordWrap(true);
        UiText::apply(label, t, t.textTheme.labelMedium,
                      ColorOps::orElse(t.scheme.onSurfaceVariant, t.scheme.onSurface));
        value_ = new QLabel(options_.value);
        value_->setObjectName(u"DashboardMetricTile.value"_s);
        // The dark classic theme keeps money in the text colour: its primary is too dim there.
        const QColor valueColor = showsAmount(options_) && !isClassicDark(t) ? t.scheme.primary : t.scheme.onSurface;
        UiText::apply(value_, t, UiText::withWeight(t.textTheme.headlineSmall, 600), valueColor);
        PageLayout::column({label, value_}, PageLayout::Gap::tight, PageLayout::Inset::card, block);
        column->addWidget(block);
    } else {
        const AppTheme statistic = brandStatisticTheme(t, options_.tone);
        // The tile is painted and its labels take their colours from the palette.
        ThemeManager::instance().setPaintedWidgetTheme(body_, statistic);
        StatTile::Options o;
        o.label = options_.label;
        o.value = options_.value;
        o.money = showsAmount(options_);
        o.icon = options_.icon;
        if (options_.nested) {
            o.transparent = true;
        } else {
            o.gradient = gradientsOf(statistic).primarySurface;
            // The accent follows the tone alone, so a hidden figure keeps it; the classic branch
            // instead falls back to the text colour when there is no amount.
            if (options_.tone == 1)
                o.valueColor = statistic.scheme.primary;
            else if (options_.tone == 3)
                o.valueColor = semanticColorsOf(statistic).money;
            else
                o.valueColor = statistic.scheme.onSurface;
            o.leading = true;
            o.decoratedSurface = true;
        }
        stat_ = new StatTile(o, body_);
        column->addWidget(stat_);
    }
    // This is the layout made in the constructor, which is why build() may run only after it
    // exists.
    layout()->addWidget(body_);
    setAccessibleName(spokenText(options_, S::of(context)));
}

bool DashboardMetricTile::event(QEvent* event)
{
    // The tile's hue is derived from the theme in force: a new theme builds it anew.
    if (isThemeChange(event))
        build();
    // The event is passed on even after a rebuild, so QWidget still does its own handling.
    return QWidget::event(event);
}
