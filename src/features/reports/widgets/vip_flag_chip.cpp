/*
 * Sizes and paints a fixed-size, pill-shaped label in theme colours. sizeHint and paintEvent both
 * go through font(), which reads the theme on each call, so the measured text and the drawn text
 * keep the same type.
 */
#include "features/reports/widgets/vip_flag_chip.h"

#include "core/ui/adaptive/page_layout.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/shape_painter.h"

#include <QFontMetrics>
#include <QPainter>

using namespace Qt::StringLiterals;

VipFlagChip::VipFlagChip(const QString& text, QWidget* parent) : QWidget(parent), text_(text)
{
    setObjectName(u"vipFlagChip"_s);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont VipFlagChip::font() const
{
    const AppTheme& t = AppTheme::of(this);
    return UiText::font(t, t.textTheme.labelSmall);
}

QSize VipFlagChip::sizeHint() const
{
    const QFontMetrics fm(font());
    const int pad = PageLayout::spacingOf(PageLayout::Gap::snug, this);
    const int hair = PageLayout::spacingOf(PageLayout::Gap::hair, this);
    return {fm.horizontalAdvance(text_) + 2 * pad, fm.height() + 2 * hair};
}

void VipFlagChip::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    ShapePainter p(this);
    p.setBrush(t.scheme.tertiaryContainer);
    // Half a pixel comes off each side and the radius is half the height, which makes the ends
    // half circles: a chip 21 high gives a shape 20 high with radius 10.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(t.scheme.onTertiaryContainer);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text_);
}
