/*
 * Value types a theme carries beside its colour scheme. Apart from the style marker and the fixed
 * semantic colours, they are built from a scheme by fromScheme. Each offers lerp, which takes an
 * optional other set and a position t, so a theme animation can treat them alike, and equality,
 * which compares all fields.
 */
#pragma once

#include "core/ui/theme/color_scheme.h"
#include "core/ui/theme/theme_palette.h"
#include "core/ui/theme/theme_values.h"

#include <optional>

// Which look a theme was built for. Switches at the half-way point of a theme animation.
struct UiStyleTheme
{
    UiStyle style = UiStyle::modern;
    bool classicPalette = false;

    // Does not blend: t = 0.49 gives this one, 0.5 the other. The result is a reference to this
    // object or into `other`, so copy it if either may go away first; a plain UiStyleTheme
    // argument becomes a temporary optional.
    const UiStyleTheme& lerp(const std::optional<UiStyleTheme>& other, double t) const
    {
        return other && t >= 0.5 ? *other : *this;
    }
    bool operator==(const UiStyleTheme&) const = default;
};

// Colours for meanings a colour scheme has no role for.
struct AppSemanticColors
{
    // The order matters: both tables and lerp fill these by position, and swapped colours would
    // still compile.
    QColor money, success, warning, info, positive, negative, positiveAlt;
    QColor successContainer, onSuccessContainer, warningContainer, onWarningContainer, infoContainer, onInfoContainer;

    static const AppSemanticColors& lightSet();
    static const AppSemanticColors& darkSet();
    static const AppSemanticColors& forBrightness(Brightness b)
    {
        return b == Brightness::dark ? darkSet() : lightSet();
    }
    AppSemanticColors lerp(const std::optional<AppSemanticColors>& other, double t) const;
    bool operator==(const AppSemanticColors&) const = default;
};

// Page backgrounds of the modern look.
struct AmbientBackground
{
    RadialGradientSpec page;
    LinearGradientSpec ribbon, hero, artworkFade;
    double artworkOpacity = 0;

    static AmbientBackground fromScheme(const ColorScheme& s, bool subdued = false);
    // The reverse of artworkFade, computed on request and so not stored, blended or compared.
    LinearGradientSpec artworkMask() const;
    AmbientBackground lerp(const std::optional<AmbientBackground>& other, double t) const;
    bool operator==(const AmbientBackground&) const = default;
};

// Gradients for actions and tinted surfaces. lerp fills them by position, so it must follow this
// order.
struct BrandGradients
{
    LinearGradientSpec primaryAction, cta, accentAction, primarySurface, secondarySurface, tertiarySurface;

    static BrandGradients fromScheme(const ColorScheme& s, bool subdued = false);
    BrandGradients lerp(const std::optional<BrandGradients>& other, double t) const;
    bool operator==(const BrandGradients&) const = default;
};

// Shadows and the highlight of actions, tinted from the scheme; lerp depends on the field order
// here too.
struct BrandEffects
{
    ShadowSpec cardShadow, actionShadow;
    QColor actionHighlight;
    ShadowSpec raisedShadow;

    static BrandEffects fromScheme(const ColorScheme& s, bool subdued = false);
    BrandEffects lerp(const std::optional<BrandEffects>& other, double t) const;
    bool operator==(const BrandEffects&) const = default;
};
