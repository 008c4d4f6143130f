#include "core/ui/controls/filter_chip.h"

#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_palette.h"

#include <QPainter>

namespace {
constexpr int kHeight = 32;
constexpr int kPadding = 12;
constexpr int kIcon = 16;
} // namespace

FilterChip::FilterChip(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FilterChip::setLeadingIcon(const QIcon& icon)
{
    setIcon(icon);
    updateGeometry();
}

void FilterChip::setEmphasized(bool emphasized)
{
    emphasized_ = emphasized;
    update();
}

FilterChip::Colors FilterChip::colorsFor(const AppTheme& t, bool checked, bool emphasized)
{
    if (!checked)
        return {QColor(Qt::transparent), t.scheme.onSurfaceVariant};
    if (emphasized)
        return {t.scheme.primary, t.scheme.onPrimary};
    return {t.scheme.secondaryContainer, t.scheme.onSecondaryContainer};
}

QSize FilterChip::sizeHint() const
{
    const AppTheme& t = AppTheme::of(this);
    const QFontMetrics fm(UiText::font(t, t.textTheme.labelLarge));
    const int iconWidth = icon().isNull() ? 0 : kIcon + 6;
    return QSize(fm.horizontalAdvance(text()) + 2 * kPadding + iconWidth, std::max(kHeight, fm.height() + 12));
}

void FilterChip::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = 8;
    const QColor outline = t.scheme.outline.isValid() ? t.scheme.outline : t.scheme.onSurfaceVariant;
    const Colors colors = colorsFor(t, isChecked(), emphasized_);
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(colors.fill);
    } else {
        p.setPen(QPen(withAlpha(outline, 0.6), 1));
        p.setBrush(underMouse() ? withAlpha(t.scheme.onSurface, 0.06) : QColor(Qt::transparent));
    }
    p.drawRoundedRect(box, radius, radius);
    if (hasFocus()) {
        p.setPen(QPen(isChecked() && emphasized_ ? t.scheme.onSurface : t.scheme.primary, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
    }
    const QColor ink = colors.ink;
    int x = kPadding;
    if (!icon().isNull()) {
        p.drawPixmap(QRect(x, (height() - kIcon) / 2, kIcon, kIcon), icon().pixmap(kIcon, kIcon));
        x += kIcon + 6;
    }
    p.setFont(UiText::font(t, t.textTheme.labelLarge));
    p.setPen(ink);
    p.drawText(QRect(x, 0, width() - x - kPadding + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}
