/*
 * Labels and filled cards that take their look from the theme. A label keeps two functions instead
 * of fixed values, one picking a text style and one a colour, and applyTheme() runs both against
 * the theme in force. The static functions return ready-made pickers to hand to the constructor.
 * The card keeps no colour and reads the theme while painting.
 */
#include "features/account/account_card.h"

#include "core/ui/adaptive/page_layout.h"
#include "core/ui/text/shown_text.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using PageLayout::Inset;

// Names and remarks are the server's: a wrapped label lays all of its text out on every question.
AccountLabel::AccountLabel(const QString& text, StyleFn style, ColorFn color, QWidget* parent)
    : ThemeFollower(ShownText::cut(text), parent), style_(std::move(style)), color_(std::move(color))
{
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    // The base constructor cannot reach this class's override, so the first styling happens here,
    // once both pickers are stored.
    applyTheme();
}

AccountLabel::StyleFn AccountLabel::titleMedium()
{
    return [](const AppTheme& t) { return t.textTheme.titleMedium; };
}

AccountLabel::StyleFn AccountLabel::titleSmall()
{
    return [](const AppTheme& t) { return t.textTheme.titleSmall; };
}

AccountLabel::StyleFn AccountLabel::bodyMedium()
{
    return [](const AppTheme& t) { return t.textTheme.bodyMedium; };
}

AccountLabel::StyleFn AccountLabel::bodySmall()
{
    return [](const AppTheme& t) { return t.textTheme.bodySmall; };
}

AccountLabel::ColorFn AccountLabel::onSurfaceVariant()
{
    return [](const QWidget* w) {
        const AppTheme& t = AppTheme::of(w);
        return ColorOps::orElse(t.scheme.onSurfaceVariant, t.scheme.onSurface);
    };
}

void AccountLabel::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    // Calling an empty std::function throws, so a label without a style picker falls back to
    // bodyMedium.
    const TextStyle style = style_ ? style_(t) : t.textTheme.bodyMedium;
    QColor c = color_ ? color_(this) : style.color;
    // Catches an invalid colour from either source, the picker or the style itself.
    if (!c.isValid())
        c = t.scheme.onSurface;
    UiText::apply(this, t, style, c);
}

AccountCard::AccountCard(QWidget* parent) : QFrame(parent)
{
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(PageLayout::marginsOf(Inset::page));
    column_->setSpacing(0);
}

void AccountCard::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), t.components.cardRadius, t.components.cardRadius);
    p.fillPath(path, ColorOps::orElse(t.scheme.surfaceContainerLow, t.scheme.surface));
}
