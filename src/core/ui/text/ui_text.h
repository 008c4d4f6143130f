#pragma once

#include "core/ui/theme/app_theme.h"

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// How a made label lays out its text; every field off is a one-line rich-or-plain label.
struct TextLabelOptions
{
    bool wrap = false; // word wrap
    bool plain = false; // the text is shown as it is, never as rich text
    bool selectable = false; // the text can be selected with the mouse
    bool inert = false; // no text interaction at all, links included
};

// The scheme colours a text is written in.
enum class TextInk { normal, muted, error, primary, tertiary };
// A style of the theme's type scale and an ink: what most labels of a page are written in.
struct TextRole
{
    TextStyle TextTheme::*style = &TextTheme::bodyMedium;
    TextInk ink = TextInk::normal;
};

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

    using LabelOptions = TextLabelOptions;
    // A label of the text in the style and colour (an invalid colour: the style's own), named for
    // tests where a name is given; the theme in force for a new widget unless one is given.
    static QLabel* label(const QString& text, const TextStyle& style, const QColor& color = {},
                         const QString& name = {}, LabelOptions options = {});
    static QLabel* label(const QString& text, const AppTheme& theme, const TextStyle& style, const QColor& color = {},
                         const QString& name = {}, LabelOptions options = {});

    using Ink = TextInk;
    using Role = TextRole;
    static constexpr Role kBody{};
    static constexpr Role kMuted{&TextTheme::bodyMedium, Ink::muted};
    static constexpr Role kError{&TextTheme::bodyMedium, Ink::error};
    static constexpr Role kTertiary{&TextTheme::bodyMedium, Ink::tertiary};
    static constexpr Role kSmall{&TextTheme::bodySmall, Ink::muted};
    static constexpr Role kTitle{&TextTheme::titleMedium, Ink::normal};
    // The ink's colour; a scheme without its own tertiary colour answers the secondary one.
    static QColor ink(const AppTheme& theme, Ink ink);
    // The role's font and colour on a widget, in the theme in force at it (a label turning red and back).
    static void apply(QWidget* widget, Role role);
    // A label in the role, in the theme in force at `context` (none: a new widget's).
    static QLabel* label(const QString& text, Role role, const QString& name = {}, LabelOptions options = {},
                         const QWidget* context = nullptr);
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
