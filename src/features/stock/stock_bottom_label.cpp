/*
 * Paints a summary bar whose background and text colours fade together when the tone or theme
 * changes. The target colours are stored, and the painted ones are computed on demand from the
 * start colours, the targets and the animation's progress, so each animation step only has to
 * request a repaint. A new target during a fade starts from the mixed colours then on screen,
 * which avoids a jump.
 */
#include "features/stock/stock_bottom_label.h"

#include "core/ui/a11y/announcer.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/theme_palette.h"
#include "features/stock/stock_fmt.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

// The height is raised to at least 48 and rounded up: 30 gives 48, and 50.2 gives 51.
StockOtherBottomLabel::StockOtherBottomLabel(const QString& text, double height, StockOtherBarTone tone,
                                             QWidget* parent)
    : QWidget(parent), text_(text), height_(int(std::ceil(std::max(48.0, height)))), tone_(tone)
{
    setObjectName(QStringLiteral("stockOtherBottomLabel"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    setAccessibleName(displayText());
    toBackground_ = stockOtherBarBackground(this, tone_);
    toText_ = stockOtherBarText(this, tone_);
    fade_.setDuration(kFadeMs);
    fade_.setStartValue(0.0);
    fade_.setEndValue(1.0);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void StockOtherBottomLabel::setTone(StockOtherBarTone tone)
{
    if (tone == tone_)
        return;
    tone_ = tone;
    retarget();
}

void StockOtherBottomLabel::retarget()
{
    const QColor background = stockOtherBarBackground(this, tone_);
    const QColor text = stockOtherBarText(this, tone_);
    // Compares targets, not painted colours, so a repeated theme event does not restart a fade
    // already heading to the same colours.
    if (background == toBackground_ && text == toText_)
        return;
    // The start colours must be read before the targets are overwritten and the animation
    // restarted, because background() and textColor() depend on both.
    fromBackground_ = this->background();
    fromText_ = textColor();
    toBackground_ = background;
    toText_ = text;
    // start() does nothing on a running animation, so without stop() the new colours would take
    // over the old fade's progress.
    fade_.stop();
    fade_.start();
    update();
}

QColor StockOtherBottomLabel::background() const
{
    if (!fading())
        return toBackground_;
    return lerpColor(fromBackground_, toBackground_, fade_.currentValue().toDouble());
}

QColor StockOtherBottomLabel::textColor() const
{
    if (!fading())
        return toText_;
    return lerpColor(fromText_, toText_, fade_.currentValue().toDouble());
}

bool StockOtherBottomLabel::event(QEvent* event)
{
    if (isThemeChange(event)) {
        retarget();
    } else if (event->type() == QEvent::ParentChange && !fading()) {
        // A subtree may carry its own theme: take its colours without a fade.
        toBackground_ = stockOtherBarBackground(this, tone_);
        toText_ = stockOtherBarText(this, tone_);
    }
    return QWidget::event(event);
}

QString StockOtherBottomLabel::displayText() const
{
    return stockOtherDisplayText(this, text_);
}

void StockOtherBottomLabel::setText(const QString& text)
{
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
    // The 16 matches the 8 above and below the text in paintEvent(). A font 20 high needs 36, so a
    // height_ of 48 wins; one 40 high needs 56 and makes the bar taller.
    const int textHeight = int(std::ceil(QFontMetricsF(f).height())) + 16;
    return {200, std::max(height_, textHeight)};
}

void StockOtherBottomLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), background());
    p.setPen(textColor());
    p.setFont(UiText::font(this, UiText::withWeight(AppTheme::of(this).textTheme.bodyLarge, 400)));
    p.drawText(rect().adjusted(16, 8, -16, -8), Qt::AlignCenter | Qt::TextWordWrap, displayText());
}
