/*
 * Reads a widget's colours from the theme in force there, and does colour sums that need no
 * widget. Some roles fall back to another colour when the scheme leaves their own invalid; for
 * onError that fallback is computed by foregroundOn from the error colour, so it suits any error
 * background.
 */
#include "core/ui/ui_colors.h"

#include "core/ui/theme/app_theme.h"

#include <cmath>

namespace {
const ColorScheme& schemeOf(const QWidget* w) { return AppTheme::of(w).scheme; }
// A default-constructed QColor is invalid, which is how an unset role is told from black.
QColor orElse(const QColor& c, const QColor& fallback) { return c.isValid() ? c : fallback; }
} // namespace

QColor UiColors::surface(const QWidget* w) { return schemeOf(w).surface; }
QColor UiColors::onSurface(const QWidget* w) { return schemeOf(w).onSurface; }
QColor UiColors::onSurfaceVariant(const QWidget* w) { return schemeOf(w).onSurfaceVariant; }
QColor UiColors::primary(const QWidget* w) { return schemeOf(w).primary; }
QColor UiColors::onPrimary(const QWidget* w) { return schemeOf(w).onPrimary; }
QColor UiColors::outline(const QWidget* w) { return orElse(schemeOf(w).outline, schemeOf(w).onSurface); }
QColor UiColors::outlineVariant(const QWidget* w) { return orElse(schemeOf(w).outlineVariant, schemeOf(w).onSurface); }
QColor UiColors::inverseSurface(const QWidget* w) { return schemeOf(w).inverseSurface; }
QColor UiColors::onInverseSurface(const QWidget* w) { return schemeOf(w).onInverseSurface; }
QColor UiColors::surfaceContainerHigh(const QWidget* w)
{
    return orElse(schemeOf(w).surfaceContainerHigh, schemeOf(w).surface);
}
QColor UiColors::secondary(const QWidget* w) { return schemeOf(w).secondary; }
QColor UiColors::error(const QWidget* w) { return schemeOf(w).error; }
QColor UiColors::onError(const QWidget* w) { return orElse(schemeOf(w).onError, foregroundOn(error(w))); }
QColor UiColors::success(const QWidget* w) { return semanticColorsOf(AppTheme::of(w)).success; }
QColor UiColors::scrim(const QWidget* w) { return orElse(schemeOf(w).scrim, QColor(Qt::black)); }

// Picks white or black by the WCAG contrast ratio; white wins a tie and the background's alpha is
// ignored. Pure red has luminance 0.2126, so white gives 1.05 / 0.2626 = 4.0 and black 0.2626 /
// 0.05 = 5.25: black is returned.
QColor UiColors::foregroundOn(const QColor& background)
{
    // Undoes the sRGB curve, since the luminance weights below apply to linear light.
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double l = 0.2126 * channel(background.redF()) + 0.7152 * channel(background.greenF())
                     + 0.0722 * channel(background.blueF());
    // Contrast against white (1.0) versus black (0.0), by relative luminance.
    return (1.05 / (l + 0.05)) >= ((l + 0.05) / 0.05) ? QColor(Qt::white) : QColor(Qt::black);
}

QColor UiColors::lerp(const QColor& a, const QColor& b, double t)
{
    // t is not clamped, so keep it within 0 to 1, where 0 gives a and 1 gives b.
    auto mix = [t](double x, double y) { return x + (y - x) * t; };
    return QColor::fromRgbF(float(mix(a.redF(), b.redF())), float(mix(a.greenF(), b.greenF())),
                            float(mix(a.blueF(), b.blueF())), float(mix(a.alphaF(), b.alphaF())));
}

QColor UiColors::inputBorder(const QWidget* w) { return AppTokens::inputBorder(schemeOf(w)); }

QString UiColors::css(const QColor& c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}
