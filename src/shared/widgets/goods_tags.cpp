/*
 * Paints a short text centred on a rounded, filled chip in colours read from the theme at each
 * paint. The fixed size policy holds the chip to sizeHint() in a layout, and both measuring and
 * painting use font(), so the text is drawn in the font it was measured with.
 */
#include "shared/widgets/goods_tags.h"

#include "core/l10n/l10n.h"
#include "core/ui/text/ui_text.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr int kPaddingH = 6;
constexpr double kRadius = 8;

} // namespace

GoodsTag::GoodsTag(const QString& text, LegacyButtonSkin skin, double minWidth, QWidget* parent)
    : QWidget(parent), text_(text), skin_(skin), minWidth_(minWidth)
{
    setObjectName(QStringLiteral("GoodsTag"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The cell speaks for its tags.
    setAccessibleName(QString());
}

std::pair<QColor, QColor> GoodsTag::colors(const AppTheme& theme, LegacyButtonSkin skin)
{
    const ColorScheme& s = theme.scheme;
    if (skin == LegacyButtonSkin::orange)
        return {s.primaryContainer, s.onPrimaryContainer};
    return {s.secondaryContainer, s.onSecondaryContainer};
}

QFont GoodsTag::font() const
{
    const AppTheme& theme = AppTheme::of(this);
    return UiText::font(theme, UiText::withSize(theme.textTheme.labelSmall, kTextSize));
}

QSize GoodsTag::sizeHint() const
{
    const QFontMetrics fm(font());
    // A text 30 wide gives 30 + 2 * 6 = 42. With a minWidth_ of 44.2 the chip becomes 45 wide, but
    // in English it stays at 42.
    int width = fm.horizontalAdvance(text_) + 2 * kPaddingH;
    // English words are long; a minimum width would only pad the short Chinese ones.
    if (L10n::current().kind() != S::Kind::En)
        width = std::max(width, int(std::ceil(minWidth_)));
    return {width, std::max(kMinHeight, fm.height() + 4)};
}

void GoodsTag::paintEvent(QPaintEvent*)
{
    const auto [background, foreground] = colors(AppTheme::of(this), skin_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath chip;
    chip.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    p.fillPath(chip, background);
    p.setPen(foreground);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text_);
}

void GoodsTag::changeEvent(QEvent* event)
{
    // sizeHint() rests on the font's metrics, so the layout has to ask for it again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
    QWidget::changeEvent(event);
}
