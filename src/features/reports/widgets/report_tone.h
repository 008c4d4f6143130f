#pragma once

// The three text tones of report cells: a style that carries its tone and takes its colour from
// the theme in force when the text is drawn.

#include "core/ui/theme/theme_values.h"

#include <QColor>
#include <variant>

class QWidget;

enum class ReportTone { dark, light, money };

struct ReportToneStyle : TextStyle
{
    ReportTone tone = ReportTone::dark;

    static ReportToneStyle of(double size, ReportTone tone, int weight = 400)
    {
        ReportToneStyle s;
        s.size = size;
        s.weight = weight;
        s.tone = tone;
        return s;
    }
    bool operator==(const ReportToneStyle&) const = default;

    // dark: on-surface; light: on-surface-variant (on-surface when unset); money: the semantic
    // red, else the scheme's error colour.
    static QColor colorOf(const QWidget* context, ReportTone tone);
    // A tone style as a plain style in its tone's colour; any other style unchanged.
    static TextStyle resolve(const QWidget* context, const std::variant<TextStyle, ReportToneStyle>& style);
};

using ReportTextStyle = std::variant<TextStyle, ReportToneStyle>;
