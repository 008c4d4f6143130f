/*
 * Paints a centred, wrapping text on a toned bar. The raw text is stored and put through
 * stockOtherDisplayText() at each use, so painting, accessible name and announcement agree.
 */
#include "features/stock/stock_other_bottom_label.h"

#include "core/ui/announcer.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/ui_text.h"
#include "features/stock/stock_other_fmt.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

// The height is rounded up and is at least 48: 30 gives 48, and 50.2 gives 51.
StockOtherBottomLabel::StockOtherBottomLabel(const QString& text, double height, StockOtherBarTone tone, QWidget* parent)
    : QWidget(parent), text_(text), height_(int(std::ceil(std::max(48.0, height)))), tone_(tone)
{
    setObjectName(QStringLiteral("stockOtherBottomLabel"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    setAccessibleName(displayText());
}

QString StockOtherBottomLabel::displayText() const
{
    return stockOtherDisplayText(this, text_);
}

void StockOtherBottomLabel::setText(const QString& text)
{
    // An unchanged text stops here, so refreshing a page with the same total does not read it out
    // again.
    if (text == text_)
        return;
    text_ = text;
    setAccessibleName(displayText());
    // A changed total is read out, as a live region would be.
    Announcer::announce(this, displayText());
    update();
}

QSize StockOtherBottomLabel::sizeHint() const
{
    const QFont f = UiText::font(this, UiText::withWeight(AppTheme::of(this).textTheme.bodyLarge, 400));
    const int textHeight = int(std::ceil(QFontMetricsF(f).height())) + 16;
    return {200, std::max(height_, textHeight)};
}

void StockOtherBottomLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), stockOtherBarBackground(this, tone_));
    p.setPen(stockOtherBarText(this, tone_));
    p.setFont(UiText::font(this, UiText::withWeight(AppTheme::of(this).textTheme.bodyLarge, 400)));
    p.drawText(rect().adjusted(16, 8, -16, -8), Qt::AlignCenter | Qt::TextWordWrap, displayText());
}
