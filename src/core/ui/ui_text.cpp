#include "core/ui/ui_text.h"

#include "packages/talvo_ui/app_fonts.h"

#include <QWidget>

namespace {
double& scaleFactor()
{
    static double factor = 1.0;
    return factor;
}
} // namespace

double UiText::scale() { return scaleFactor(); }
void UiText::setScale(double factor) { scaleFactor() = factor > 0 ? factor : 1.0; }

QFont UiText::font(const AppTheme& theme, const TextStyle& style)
{
    QFont f = AppFonts::font(style.family.value_or(theme.fontFamily), style.size * scale(), style.weight);
    f.setItalic(style.italic);
    if (style.letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    return f;
}

void UiText::apply(QWidget* widget, const AppTheme& theme, const TextStyle& style, const QColor& color)
{
    widget->setFont(font(theme, style));
    const QColor c = color.isValid() ? color : style.color;
    if (c.isValid())
        widget->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(c)));
}

QString UiText::css(const QColor& c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}
