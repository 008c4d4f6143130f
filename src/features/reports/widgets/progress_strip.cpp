/*
 * Shows a value as a flat bar in a widget of fixed size. The widget's size and the painted
 * rectangle both take their length from lengthOf, so they agree.
 */
#include "features/reports/widgets/progress_strip.h"

#include "core/ui/theme/app_theme.h"

#include <QPainter>
#include <cmath>

ProgressStrip::ProgressStrip(Options o, QWidget* parent) : QWidget(parent), options_(o)
{
    setObjectName(QStringLiteral("progressStrip"));
    // Rounded up so a fractional bar fits: 42.3 gives a widget 43 wide.
    setFixedSize(int(std::ceil(lengthOf(o.value, o.maxWidth))), int(std::ceil(o.height)));
}

double ProgressStrip::lengthOf(double value, double maxWidth)
{
    const double magnitude = std::isfinite(value) ? std::max(1.0, std::abs(value)) : 1.0;
    // The cap comes last, so a maxWidth below 1 wins over the minimum of 1.
    return std::min(magnitude, maxWidth);
}

QColor ProgressStrip::barColor() const
{
    return options_.color == QColor::fromRgba(kDefaultColor) ? AppTheme::of(this).scheme.primary : options_.color;
}

QSize ProgressStrip::sizeHint() const
{
    return {int(std::ceil(lengthOf(options_.value, options_.maxWidth))), int(std::ceil(options_.height))};
}

void ProgressStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(QRectF(0, 0, lengthOf(options_.value, options_.maxWidth), options_.height), barColor());
}
