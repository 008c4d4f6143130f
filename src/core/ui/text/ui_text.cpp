/*
 * Builds fonts from the theme's text styles and puts them, with a colour, on widgets and new
 * labels. One shared factor multiplies a style's size at the moment its font is built, so a font
 * already on a widget keeps its old size until the widget is given a new one. Changing the factor
 * therefore sets the current theme again. The overloads taking a role look up its style and ink in
 * the theme, then hand over to those taking a style and a colour, where the palette is written.
 */
#include "core/ui/text/ui_text.h"

#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_colors.h"
#include "packages/talvo_ui/app_fonts.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

namespace {
double& scaleFactor()
{
    static double factor = 1.0;
    return factor;
}
} // namespace

double UiText::scale()
{
    return scaleFactor();
}
void UiText::setScale(double factor)
{
    // Zero, a negative factor and NaN all fail this comparison and become 1.0.
    const double next = factor > 0 ? factor : 1.0;
    if (next == scaleFactor())
        return;
    // Stored before the theme is set again, because a font rebuilt during that call reads scale().
    scaleFactor() = next;
    // The application sheet holds text sizes too: put the theme in force again, so the sheet is
    // remade at the new scale and every widget hears of it (and re-applies its fonts).
    if (qApp)
        ThemeManager::instance().setTheme(ThemeManager::instance().current());
}

QFont UiText::font(const AppTheme& theme, const TextStyle& style)
{
    QFont f = AppFonts::font(style.family.value_or(theme.fontFamily), style.size * scale(), style.weight);
    f.setItalic(style.italic);
    // The spacing is in pixels and is not multiplied by the scale: a 14 pixel style at scale 1.5
    // asks for size 21 with unchanged spacing.
    if (style.letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    return f;
}

QFont UiText::font(const QWidget* widget, const TextStyle& style)
{
    return font(AppTheme::of(widget), style);
}

void UiText::apply(QWidget* widget, const AppTheme& theme, const TextStyle& style, const QColor& color)
{
    widget->setFont(font(theme, style));
    const QColor c = color.isValid() ? color : style.color;
    // With neither colour valid, the font has changed but the palette stays.
    if (!c.isValid())
        return;
    QPalette pal = widget->palette();
    // A label inside a button reads ButtonText (its background role follows the button's), so the
    // colour goes to every text role.
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::Text, c);
    pal.setColor(QPalette::ButtonText, c);
    widget->setPalette(pal);
}

QLabel* UiText::label(const QString& text, const TextStyle& style, const QColor& color, const QString& name,
                      LabelOptions options)
{
    return label(text, AppTheme::of(nullptr), style, color, name, options);
}

QLabel* UiText::label(const QString& text, const AppTheme& theme, const TextStyle& style, const QColor& color,
                      const QString& name, LabelOptions options)
{
    // Made without a parent, so the caller owns the label until it gives it one.
    auto* l = new QLabel;
    if (options.plain)
        l->setTextFormat(Qt::PlainText);
    l->setText(text);
    if (!name.isEmpty())
        l->setObjectName(name);
    l->setWordWrap(options.wrap);
    if (options.selectable)
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Tested after selectable, so inert wins when both are set.
    if (options.inert)
        l->setTextInteractionFlags(Qt::NoTextInteraction);
    apply(l, theme, style, color);
    return l;
}

QColor UiText::ink(const AppTheme& theme, Ink ink)
{
    switch (ink) {
    case Ink::muted:
        return theme.scheme.onSurfaceVariant.isValid() ? theme.scheme.onSurfaceVariant : theme.scheme.onSurface;
    case Ink::error:
        return theme.scheme.error;
    case Ink::primary:
        return theme.scheme.primary;
    case Ink::tertiary:
        return theme.scheme.tertiary.isValid() ? theme.scheme.tertiary : theme.scheme.secondary;
    case Ink::normal:
        break;
    }
    return theme.scheme.onSurface;
}

QLabel* UiText::label(const QString& text, Role role, const QString& name, LabelOptions options, const QWidget* context)
{
    const AppTheme& theme = AppTheme::of(context);
    return label(text, theme, theme.textTheme.*role.style, ink(theme, role.ink), name, options);
}

void UiText::apply(QWidget* widget, Role role)
{
    const AppTheme& theme = AppTheme::of(widget);
    apply(widget, theme, theme.textTheme.*role.style, ink(theme, role.ink));
}
