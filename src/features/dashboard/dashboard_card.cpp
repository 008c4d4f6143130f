/*
 * Frames a dashboard block in a card and paints the share bar. The constructor settles the style
 * once, and build then lays out one of three forms: the classic card, the plain modern card, or
 * the modern card whose heading line sits in the body. The margin around the frame is kept apart
 * from that build and is worked out again when the card moves to another parent or is shown, as it
 * can depend on an ancestor. The share bar reads the theme on each paint and holds just its share
 * and sign.
 */
#include "features/dashboard/dashboard_card.h"

#include "core/ui/a11y/a11y.h"

#include "core/ui/adaptive/dashboard_card_scope.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_style_probe.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

QColor dashboardMuted(const AppTheme& t)
{
    return ColorOps::orElse(t.scheme.onSurfaceVariant, t.scheme.onSurface);
}

namespace {

constexpr double kMetricColumnWidth = 140;
constexpr double kNestedExtraWidth = 12;

} // namespace

// The style must be known before build runs, since both build and outerMargin branch on it. It is
// read from the parent when there is one and is not looked up again later.
DashboardCard::DashboardCard(Options options, QWidget* child, QWidget* parent)
    : QWidget(parent), options_(std::move(options))
{
    setObjectName(u"DashboardCard"_s);
    classic_ = UiStyleProbe::isClassic(parent ? parent : this);
    build(child);
}

// title_ stays null when there is no title, and also in the plain modern form, where the section
// card shows the title itself. Callers of titleLabel() must expect that.
void DashboardCard::build(QWidget* child)
{
    const AppTheme& t = AppTheme::of(parentWidget() ? parentWidget() : this);
    const ComponentLooks& c = t.components;
    // value_or falls back only when nothing was given, so an explicit 0 is kept.
    const int inset = options_.inset.value_or(c.sectionSpacing);
    const int headerGap = options_.headerGap.value_or(c.sectionSpacing);
    // A trailing widget alone is enough for a heading line, even without a title.
    const bool heading = !options_.title.isEmpty() || options_.trailing;
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);

    // Has to run before headingLine, which looks at title_ to choose between the label and a
    // stretch.
    const auto makeTitle = [&](const TextStyle& style, const QColor& color) {
        title_ = new QLabel(options_.title);
        title_->setObjectName(u"DashboardCard.title"_s);
        title_->setWordWrap(true);
        title_->setAccessibleName(options_.title);
        A11y::heading(title_);
        UiText::apply(title_, t, style, color);
    };
    // The host must already have a box layout, because the line is added to it. Without a title
    // the stretch takes the free width and holds the trailing widget at the right end.
    const auto headingLine = [&](QWidget* host) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(c.itemSpacing);
        if (title_)
            line->addWidget(title_, 1);
        else
            line->addStretch(1);
        if (options_.trailing)
            line->addWidget(options_.trailing, 0, Qt::AlignRight | Qt::AlignVCenter);
        auto* box = qobject_cast<QBoxLayout*>(host->layout());
        box->addLayout(line);
    };

    if (classic_) {
        // The section card gets no margin of its own in any of the three forms; the outer layout
        // carries it.
        card_ = new SectionCard({.margin = QMargins(), .transparent = options_.nested, .dividers = true}, this);
        if (heading) {
            if (!options_.title.isEmpty())
                makeTitle(UiText::withWeight(t.textTheme.titleSmall, 600), t.scheme.onSurface);
            auto* band = new QWidget;
            band->setObjectName(u"DashboardCard.band"_s);
            auto* bandLayout = new QVBoxLayout(band);
            bandLayout->setContentsMargins(c.cardPadding);
            headingLine(band);
            if (!options_.nested) {
                // A plain widget paints its palette's window colour only with this flag on. A
                // nested band skips it and lets the surrounding card show through.
                band->setAutoFillBackground(true);
                QPalette p = band->palette();
                p.setColor(QPalette::Window, t.scaffoldBackground);
                band->setPalette(p);
            }
            card_->addChild(band);
        }
        QWidget* body = PageLayout::column({child});
        body->layout()->setContentsMargins(c.cardPadding);
        card_->addChild(body);
    } else if (!options_.nested && !options_.trailing) {
        // With no trailing widget to place beside it, the title can be left to the section card.
        card_ = new SectionCard({.title = options_.title, .margin = QMargins()}, this);
        QWidget* body = PageLayout::column({child});
        // Under the card's own heading the content keeps a small gap, not the whole inset.
        body->layout()->setContentsMargins(inset, options_.title.isEmpty() ? inset : c.tightSpacing, inset, inset);
        card_->addChild(body);
    } else {
        // Left here are the nested cards and those with a trailing widget, which has to share one
        // line with the title.
        card_ = new SectionCard({.margin = QMargins(), .transparent = options_.nested}, this);
        if (!options_.title.isEmpty()) {
            if (options_.nested)
                makeTitle(t.textTheme.labelLarge, ColorOps::orElse(t.scheme.onSurfaceVariant, t.scheme.onSurface));
            else
                makeTitle(UiText::withWeight(t.textTheme.titleMedium, 600), t.scheme.onSurface);
        }
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(inset, inset, inset, inset);
        column->setSpacing(0);
        if (heading) {
            headingLine(body);
            // The gap belongs to the heading, so a card without one starts its content right at
            // the inset.
            column->addSpacing(headerGap);
        }
        column->addWidget(child);
        card_->addChild(body);
    }
    outer->addWidget(card_);
    applyMargin();
}

QMargins DashboardCard::outerMargin() const
{
    if (classic_)
        return QMargins();
    const int side = AppTheme::of(this).components.tightSpacing;
    // A scope that asks for zero margins still wins, since the theme's value steps in only when no
    // scope is found.
    return DashboardCardScope::of(this).value_or(QMargins(side, side, side, side));
}

void DashboardCard::applyMargin()
{
    layout()->setContentsMargins(outerMargin());
}

bool DashboardCard::event(QEvent* event)
{
    // The scope is an ancestor's: it is known once the card has its place.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        applyMargin();
    return QWidget::event(event);
}

DashboardShareBar::DashboardShareBar(double share, bool negative, QWidget* parent)
    : QWidget(parent), share_(share), negative_(negative)
{
    setObjectName(u"DashboardShareBar"_s);
    // The fixed height holds the bar to its hint, while the width hint of ten heights is just a
    // starting point that the layout may stretch.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize DashboardShareBar::sizeHint() const
{
    const int h = AppTheme::of(this).components.itemSpacing;
    return QSize(h * 10, h);
}

void DashboardShareBar::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    const ColorScheme& s = t.scheme;
    ShapePainter p(this);
    // Centres the track when the widget is taller than its hint: a height of 20 with a hint of 8
    // puts the top at 6.
    const QRectF track(0, (height() - sizeHint().height()) / 2.0, width(), sizeHint().height());
    const double radius = isClassicUi(t) ? 0 : track.height() / 2;
    // Clamping alone would let a NaN through, so non-finite shares become 0 first. A share of 1.4
    // is drawn as 1 and one of -0.2 as 0.
    const double share = std::isfinite(share_) ? std::clamp(share_, 0.0, 1.0) : 0.0;
    p.setBrush(ColorOps::orElse(s.surfaceContainerHighest, s.surfaceVariant));
    p.drawRoundedRect(track, radius, radius);
    // An empty share leaves just the track.
    if (share <= 0)
        return;
    p.setBrush(negative_ ? s.error : s.primary);
    // A track 200 wide with a share of 0.25 gets a fill 50 wide.
    p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * share, track.height()), radius, radius);
}

// The nested extra is added after scaling: at a text scale of 1.5 the width is 210, or 222 when
// nested.
double metricColumnWidth(const QWidget*, bool nested)
{
    return kMetricColumnWidth * UiText::scale() + (nested ? kNestedExtraWidth : 0);
}
