#pragma once

#include "core/ui/theme/app_theme.h"

#include <QFont>
#include <QString>

class QWidget;

// Fonts and colours of the theme's text styles, and the user's text scale factor.
class UiText
{
public:
    // The user's text size setting; 1 unless the accessibility settings raise it.
    static double scale();
    static void setScale(double factor);

    // The style's font at the current text scale.
    static QFont font(const AppTheme& theme, const TextStyle& style);
    // Font and colour on a widget (the colour through its own style sheet, which wins over the
    // application's); an invalid colour keeps the style's own.
    static void apply(QWidget* widget, const AppTheme& theme, const TextStyle& style, const QColor& color = {});
    static QString css(const QColor& c);
    // The style with another weight (the brand title uses 700 where the theme says 600).
    static TextStyle withWeight(TextStyle style, int weight)
    {
        style.weight = weight;
        return style;
    }
};
