/*
 * Draws a short text on a rounded background coloured by its tone. The background is looked up at
 * each paint, while the text style is set by applyTheme in the constructor and again on palette or
 * style changes.
 */
#include "features/marketing/widgets/marketing_chip.h"

#include "core/ui/adaptive/page_layout.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/shape_painter.h"

#include <QMouseEvent>
#include <QPainter>

MarketingChip::MarketingChip(const QString& text, Tone tone, QWidget* parent) : QLabel(text, parent), tone_(tone)
{
    setContentsMargins(PageLayout::inset(PageLayout::Gap::item, PageLayout::Gap::hair, this));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    applyTheme();
}

void MarketingChip::mousePressEvent(QMouseEvent* event)
{
    // An accepted press ends here; an ignored one would travel on to the parent widget.
    event->accept();
}

void MarketingChip::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void MarketingChip::paintEvent(QPaintEvent* event)
{
    const ColorScheme& s = AppTheme::of(this).scheme;
    ShapePainter p(this);
    p.setBrush(tone_ == Tone::primary         ? s.primaryContainer
                   : tone_ == Tone::secondary ? s.secondaryContainer
                                              : s.surfaceContainerHighest);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    // QLabel::paintEvent opens its own painter, and Qt allows only one at a time on a widget.
    p.end();
    QLabel::paintEvent(event);
}

bool MarketingChip::event(QEvent* e)
{
    // The text colour is stored in the label, so it has to be set anew when the theme changes.
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange)
        applyTheme();
    return QLabel::event(e);
}

void MarketingChip::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    UiText::apply(this, t, t.textTheme.labelMedium,
                  tone_ == Tone::primary         ? t.scheme.onPrimaryContainer
                      : tone_ == Tone::secondary ? t.scheme.onSecondaryContainer
                                                 : t.scheme.onSurfaceVariant);
}
