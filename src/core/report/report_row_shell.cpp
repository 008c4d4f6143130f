/*
 * Lays out and paints one report row, and turns a click or an activation key into its callback.
 * Both routes end in tap(), which does nothing without a callback. pressed_ and the keyboard focus
 * only change the fill, so the row is repainted when they change. The inset functions at the top
 * serve whoever places rows, and the row itself does not call them.
 */
#include "core/report/report_row_shell.h"

#include "core/ui/a11y/activation_keys.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/ui/theme/ui_style_probe.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

using namespace Qt::StringLiterals;

// At width 1200 half is 120, which beats each base inset, so classic and modern both give 120 and
// leave 960 for the row. At width 800 half is -80: classic gives 0, modern with windowClass 0
// gives 12. A class outside 0 to 3 is clamped to the nearest entry.
double reportRowInsetFor(bool classic, int windowClass, double width)
{
    // An infinite or NaN width would spread into the layout margins, so it counts as no spare
    // width.
    const double half = std::isfinite(width) ? (width - 960) / 2 : 0;
    if (classic)
        return std::max(0.0, half);
    static constexpr double base[] = {12, 24, 24, 32};
    const double b = base[std::clamp(windowClass, 0, 3)];
    return std::max(b, half);
}

double reportRowInset(const QWidget* context, double width)
{
    return reportRowInsetFor(UiStyleProbe::isClassic(context), int(WindowClass::of(context)), width);
}

ReportDisclosure::ReportDisclosure(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"reportDisclosure"_s);
    setFixedWidth(34);
}

void ReportDisclosure::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    const QPixmap chevron = UiGlyphs::pixmap(
        Glyph::chevronRight, ColorOps::orElse(t.scheme.onSurfaceVariant, t.scheme.onSurface), 14, devicePixelRatioF());
    // 4 before the chevron, 16 after it.
    p.drawPixmap(QRectF(4, (height() - 14) / 2.0, 14, 14), chevron, chevron.rect());
}

ReportRowShell::ReportRowShell(Options o, QWidget* parent) : QWidget(parent), onTap_(std::move(o.onTap)), card_(o.card)
{
    setObjectName(u"reportRowShell"_s);
    auto* row = new QHBoxLayout(this);
    // The bottom pixel is kept free of the child, which would otherwise cover the divider painted
    // at height() - 0.5.
    row->setContentsMargins(0, 0, 0, showsCard() ? 0 : 1);
    row->setSpacing(0);
    if (o.child)
        row->addWidget(o.child, 1);
    if (o.chevron) {
        disclosure_ = new ReportDisclosure;
        row->addWidget(disclosure_);
    }
    if (onTap_) {
        setMinimumHeight(48);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
}

bool ReportRowShell::showsCard() const
{
    if (!card_ || UiStyleProbe::isClassic(this))
        return false;
    const AppTheme& t = AppTheme::of(this);
    return ambientOf(t).artworkOpacity != 0;
}

void ReportRowShell::tap()
{
    if (onTap_)
        onTap_();
}

void ReportRowShell::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    const bool classic = UiStyleProbe::isClassic(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = classic ? t.scheme.surface : ColorOps::orElse(t.scheme.surfaceContainerLow, t.scheme.surface);
    if (pressed_ || hasFocus())
        fill = ColorOps::over(t.components.buttonOverlayPressed.isValid() ? t.components.buttonOverlayPressed
                                                                          : QColor(0, 0, 0, 20),
                              fill);
    // A card stands apart by its rounded fill, so it returns before the divider is drawn.
    if (showsCard()) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), t.components.cardRadius, t.components.cardRadius);
        return;
    }
    p.fillRect(rect(), fill);
    const QColor divider =
        ColorOps::orElse(t.scheme.outlineVariant, ColorOps::orElse(t.scheme.onBackground, t.scheme.onSurface));
    p.setPen(QPen(divider, 0.5));
    const double y = height() - 0.5;
    p.drawLine(QPointF(15, y), QPointF(width(), y));
}

void ReportRowShell::mousePressEvent(QMouseEvent* event)
{
    if (onTap_ && event->button() == Qt::LeftButton) {
        pressed_ = true;
        update();
    }
    QWidget::mousePressEvent(event);
}

void ReportRowShell::mouseReleaseEvent(QMouseEvent* event)
{
    // A release ends the press wherever it happens. It counts as a tap only when the press began
    // here with the left button and the pointer is still inside, so dragging off the row cancels.
    const bool was = pressed_;
    pressed_ = false;
    update();
    if (was && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
    QWidget::mouseReleaseEvent(event);
}

void ReportRowShell::keyPressEvent(QKeyEvent* event)
{
    if (onTap_ && isActivationKey(event)) {
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}
