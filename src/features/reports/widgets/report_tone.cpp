// Tone colours of report texts, read from the theme in force for the widget.

#include "features/reports/widgets/report_tone.h"

#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"

QColor ReportToneStyle::colorOf(const QWidget* context, ReportTone tone)
{
    const AppTheme& t = AppTheme::of(context);
    switch (tone) {
    case ReportTone::dark:
        return t.scheme.onSurface;
    case ReportTone::light:
        return ColorOps::orElse(t.scheme.onSurfaceVariant, t.scheme.onSurface);
    case ReportTone::money:
        // A theme without the semantic set still marks money, in its error colour.
        return t.semanticColors ? t.semanticColors->money : t.scheme.error;
    }
    return t.scheme.onSurface;
}

TextStyle ReportToneStyle::resolve(const QWidget* context, const std::variant<TextStyle, ReportToneStyle>& style)
{
    if (const auto* toned = std::get_if<ReportToneStyle>(&style)) {
        TextStyle plain = *toned;
        plain.color = colorOf(context, toned->tone);
        return plain;
    }
    return std::get<TextStyle>(style);
}
