#pragma once

#include "core/ui/theme/app_theme.h"

#include <QFont>
#include <QString>

class QWidget;

// Fonts and colours of the theme's text styles, and the user's text scale factor. The one way to
// make a font: every font of the screens comes from `font`, so the text scale reaches them all.
class UiText
{
public:
    // The user's text size setting; 1 unless the accessibility settings raise it.
    static double scale();
    static void setScale(double factor);

    // The style's font at the current text scale (sizes are pixels, as the theme gives them).
    static QFont font(const AppTheme& theme, const TextStyle& style);
    // The same for the theme in force at the widget.
    static QFont font(const QWidget* widget, const TextStyle& style);
    // Font and colour on a widget. The colour goes into the widget's palette (text and window
    // text), so it holds no style sheet; call it again from the widget's applyTheme(). An invalid
    // colour keeps the palette's own.
    static void apply(QWidget* widget, const AppTheme& theme, const TextStyle& style, const QColor& color = {});
    // The style with another weight (the brand title uses 700 where the theme says 600).
    static TextStyle withWeight(TextStyle style, int weight)
    {
        style.weight = weight;
        return style;
    }
    // The style at another size in pixels, before the text scale.
    static TextStyle withSize(TextStyle style, double size)
    {
        style.size = size;
        return style;
    }
};
