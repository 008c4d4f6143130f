#include "core/ui/controls/count_pill.h"

#include "core/ui/theme/app_theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

int CountPill::width(const QFont& font, const QString& text, int height)
{
    const double w = QFontMetricsF(font).horizontalAdvance(text) + 12;
    return int(std::ceil(std::max<double>(height, w)));
}

void CountPill::paint(QPainter& p, const QWidget* widget, const QRectF& box, const QFont& font, const QString& text)
{
    const AppTheme& t = AppTheme::of(widget);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(t.scheme.primary);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setPen(t.scheme.onPrimary);
    p.setFont(font);
    p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
    p.restore();
}
