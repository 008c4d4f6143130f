#include "core/ui/ui_text.h"

#include "core/ui/theme/theme_manager.h"
#include "core/ui/ui_colors.h"
#include "packages/talvo_ui/app_fonts.h"

#include <QApplication>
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
    const double next = factor > 0 ? factor : 1.0;
    if (next == scaleFactor())
        return;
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
