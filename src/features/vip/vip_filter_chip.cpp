/*
 * Draws a checkable filter button with an optional icon before its text. QAbstractButton keeps the
 * text, icon and checked state; sizeHint() and paintEvent() share the same font and measures, so a
 * chip given its hinted size has room for what is painted.
 */
#include "features/vip/vip_filter_chip.h"

#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_palette.h"
#include "core/ui/ui_text.h"

#include <QPainter>

namespace {
constexpr int kHeight = 32;
constexpr int kPadding = 12;
constexpr int kIcon = 16;
} // namespace

VipFilterChip::VipFilterChip(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void VipFilterChip::setLeadingIcon(const QIcon& icon)
{
    setIcon(icon);
    // An icon adds 22 pixels to the hinted width, so the layout has to ask for the size again.
    updateGeometry();
}

QSize VipFilterChip::sizeHint() const
{
    const AppTheme& t = AppTheme::of(this);
    const QFontMetrics fm(UiText::font(t, t.textTheme.labelLarge));
    const int iconWidth = icon().isNull() ? 0 : kIcon + 6;
    // A text 60 wide with an icon gives 60 + 24 + 22 = 106. A font 16 high keeps the height at 32,
    // while one 24 high raises it to 36.
    return QSize(fm.horizontalAdvance(text()) + 2 * kPadding + iconWidth, std::max(kHeight, fm.height() + 12));
}

void VipFilterChip::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the one-pixel outline on whole pixels and keeps it inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = 8;
    const QColor outline = t.scheme.outline.isValid() ? t.scheme.outline : t.scheme.onSurfaceVariant;
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.scheme.secondaryContainer);
    } else {
        p.setPen(QPen(withAlpha(outline, 0.6), 1));
        p.setBrush(underMouse() ? withAlpha(t.scheme.onSurface, 0.06) : QColor(Qt::transparent));
    }
    p.drawRoundedRect(box, radius, radius);
    if (hasFocus()) {
        p.setPen(QPen(t.scheme.primary, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
    }
    const QColor ink = isChecked() ? t.scheme.onSecondaryContainer : t.scheme.onSurfaceVariant;
    int x = kPadding;
    if (!icon().isNull()) {
        p.drawPixmap(QRect(x, (height() - kIcon) / 2, kIcon, kIcon), icon().pixmap(kIcon, kIcon));
        x += kIcon + 6;
    }
    p.setFont(UiText::font(t, t.textTheme.labelLarge));
    p.setPen(ink);
    // At the hinted width this leaves the text its measured advance plus 2 pixels of slack.
    p.drawText(QRect(x, 0, width() - x - kPadding + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}
