#pragma once

#include "core/ui/theme/color_scheme.h"
#include "core/ui/theme/theme_values.h"

#include <QList>
#include <QMargins>

// Colours derived from a scheme for inputs and overlays, and the few sizes the design gives as
// numbers that no spacing of the theme matches.
class AppTokens
{
public:
    static QColor inputBorder(const ColorScheme& s);
    static QColor hoverOverlay(const ColorScheme& s);
    static QColor focusOverlay(const ColorScheme& s);

    // The classic report filter rows: their padding on every side, the gap between a row's label
    // box and its value, and the wider gap before a list of names that wraps.
    static QMargins filterRowPadding() { return {10, 10, 10, 10}; }
    static int filterValueGap() { return 10; }
    static int filterNamesGap() { return 20; }
    // A short number field set inside a line of text, as a commission rate is.
    static int shortFieldWidth() { return 160; }
};

enum class InteractionState { hovered = 1, focused = 2, pressed = 4, disabled = 8, error = 16, selected = 32 };
using InteractionStates = int;
inline bool has(InteractionStates s, InteractionState f)
{
    return (s & int(f)) != 0;
}

// An outline whose side follows the interaction state; corner radius 10.
struct ResolvedBorder
{
    BorderSide side;
    double radius = 10;
    double gapPadding = 4;
    bool operator==(const ResolvedBorder&) const = default;
};

class AppInputBorder
{
public:
    explicit AppInputBorder(const ColorScheme& s);
    ResolvedBorder resolve(InteractionStates states) const;
    bool operator==(const AppInputBorder&) const = default;

    QColor enabledColor, hoverColor, focusColor, errorColor, disabledColor;
};

// The outline of the modern filled inputs: never broken for a floating label.
struct BrandFilledInputBorder
{
    BorderSide side;
    double radius = 14;
    double gapPadding = 4;

    BrandFilledInputBorder copyWith(std::optional<BorderSide> newSide) const
    {
        return {newSide.value_or(side), radius, 4};
    }
    bool operator==(const BrandFilledInputBorder&) const = default;
};

// White on dark colours, black on light ones.
QColor foregroundOn(const QColor& c);

class AppText
{
public:
    static TextStyle font(const QColor& color, double size);
};

struct TextSpan
{
    QString text;
    std::optional<QColor> color; // none: the base style
};
// The text with the first occurrence of the query coloured.
QList<TextSpan> highlightFirst(const QString& text, const QString& query, const QColor& color);
