/*
 * Derives input borders, overlays, a readable foreground and highlighted text runs from a scheme
 * or plain values. AppInputBorder copies its colours when built, so a changed scheme needs a new
 * object; resolve then works from the state bits alone.
 */
#include "core/ui/theme/app_tokens.h"

#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/theme_palette.h"

namespace {
QColor orOnSurface(const QColor& c, const ColorScheme& s)
{
    return c.isValid() ? c : s.onSurface;
}
} // namespace

QColor AppTokens::inputBorder(const ColorScheme& s)
{
    return lerpColor(orOnSurface(s.outlineVariant, s), orOnSurface(s.outline, s), 0.7);
}
QColor AppTokens::hoverOverlay(const ColorScheme& s)
{
    return withAlpha(s.onSurface, 0.06);
}
QColor AppTokens::focusOverlay(const ColorScheme& s)
{
    return withAlpha(s.onSurface, 0.1);
}

AppInputBorder::AppInputBorder(const ColorScheme& s)
    : enabledColor(AppTokens::inputBorder(s)), hoverColor(orOnSurface(s.outline, s)), focusColor(s.primary),
      errorColor(s.error), disabledColor(orOnSurface(s.outlineVariant, s))
{}

ResolvedBorder AppInputBorder::resolve(InteractionStates st) const
{
    const auto side = [](const QColor& c, double w) { return ResolvedBorder{BorderSide{c, w, false}, 10, 4}; };
    // The first match wins: disabled, error, focused, hovered. A focused error keeps its error
    // colour but takes the width of 2.
    if (has(st, InteractionState::disabled))
        return side(disabledColor, 1);
    if (has(st, InteractionState::error))
        return side(errorColor, has(st, InteractionState::focused) ? 2 : 1);
    if (has(st, InteractionState::focused))
        return side(focusColor, 2);
    if (has(st, InteractionState::hovered))
        return side(hoverColor, 1);
    return side(enabledColor, 1);
}

QColor foregroundOn(const QColor& c)
{
    const double l = ColorOps::relativeLuminance(c);
    // The cut lies near luminance 0.337: 0.3 gives 0.1225 and white, 0.4 gives 0.2025 and black.
    return (l + 0.05) * (l + 0.05) <= 0.15 ? QColor(255, 255, 255) : QColor(0, 0, 0);
}

TextStyle AppText::font(const QColor& color, double size)
{
    TextStyle t;
    t.color = color;
    t.size = size;
    return t;
}

QList<TextSpan> highlightFirst(const QString& text, const QString& query, const QColor& color)
{
    // An empty query would be found at 0, so it is ruled out first. "banana" with "an" splits into
    // "b", coloured "an" and "ana".
    const qsizetype at = query.isEmpty() ? -1 : text.indexOf(query, 0, Qt::CaseSensitive);
    if (at < 0)
        return {TextSpan{text, std::nullopt}};
    QList<TextSpan> spans;
    if (at > 0)
        spans << TextSpan{text.left(at), std::nullopt};
    spans << TextSpan{query, color};
    if (at + query.size() < text.size())
        spans << TextSpan{text.mid(at + query.size()), std::nullopt};
    return spans;
}
