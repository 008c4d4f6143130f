/*
 * Looks up the theme in force at a widget and reads one colour from it. Nothing is stored between
 * calls, so a colour taken before a theme change stays the old one and the caller has to ask
 * again. Some roles also pass a second colour to ColorOps::orElse, while plain roles hand back the
 * scheme's value as it is.
 */
#include "core/ui/theme/ui_colors.h"

#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"

namespace {
const ColorScheme& schemeOf(const QWidget* w)
{
    return AppTheme::of(w).scheme;
}
} // namespace

QColor UiColors::surface(const QWidget* w)
{
    return schemeOf(w).surface;
}
QColor UiColors::onSurface(const QWidget* w)
{
    return schemeOf(w).onSurface;
}
QColor UiColors::onSurfaceVariant(const QWidget* w)
{
    return schemeOf(w).onSurfaceVariant;
}
QColor UiColors::primary(const QWidget* w)
{
    return schemeOf(w).primary;
}
QColor UiColors::onPrimary(const QWidget* w)
{
    return schemeOf(w).onPrimary;
}
QColor UiColors::outline(const QWidget* w)
{
    return ColorOps::orElse(schemeOf(w).outline, schemeOf(w).onSurface);
}
QColor UiColors::outlineVariant(const QWidget* w)
{
    return ColorOps::orElse(schemeOf(w).outlineVariant, schemeOf(w).onSurface);
}
QColor UiColors::inverseSurface(const QWidget* w)
{
    return schemeOf(w).inverseSurface;
}
QColor UiColors::onInverseSurface(const QWidget* w)
{
    return schemeOf(w).onInverseSurface;
}
QColor UiColors::surfaceContainerHigh(const QWidget* w)
{
    return ColorOps::orElse(schemeOf(w).surfaceContainerHigh, schemeOf(w).surface);
}
QColor UiColors::secondary(const QWidget* w)
{
    return schemeOf(w).secondary;
}
QColor UiColors::error(const QWidget* w)
{
    return schemeOf(w).error;
}
QColor UiColors::onError(const QWidget* w)
{
    // The second colour is worked out from the error colour, so it follows whatever background the
    // theme gives.
    return ColorOps::orElse(schemeOf(w).onError, foregroundOn(error(w)));
}
QColor UiColors::success(const QWidget* w)
{
    return semanticColorsOf(AppTheme::of(w)).success;
}
QColor UiColors::scrim(const QWidget* w)
{
    return ColorOps::orElse(schemeOf(w).scrim, QColor(Qt::black));
}

QColor UiColors::inputBorder(const QWidget* w)
{
    return AppTokens::inputBorder(schemeOf(w));
}

QString UiColors::css(const QColor& c)
{
    // Alpha comes first in the long form: red at alpha 128 gives #80ff0000, opaque red #ff0000.
    return c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}
