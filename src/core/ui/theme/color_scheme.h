#pragma once

#include <QColor>
#include <QString>
#include <span>

enum class Brightness { light, dark };

// Every colour role of a theme. Pages read roles from the theme in force, never literals.
struct ColorScheme
{
    Brightness brightness = Brightness::light;

    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor background, onBackground, surface, onSurface, surfaceVariant, onSurfaceVariant;
    QColor outline, outlineVariant, shadow, scrim;
    QColor inverseSurface, onInverseSurface, inversePrimary, surfaceTint;
    QColor surfaceDim, surfaceBright, surfaceContainerLowest, surfaceContainerLow, surfaceContainer,
        surfaceContainerHigh, surfaceContainerHighest;
    QColor primaryFixed, primaryFixedDim, onPrimaryFixed, onPrimaryFixedVariant;
    QColor secondaryFixed, secondaryFixedDim, onSecondaryFixed, onSecondaryFixedVariant;
    QColor tertiaryFixed, tertiaryFixedDim, onTertiaryFixed, onTertiaryFixedVariant;

    bool isDark() const { return brightness == Brightness::dark; }
    bool operator==(const ColorScheme& other) const;

    struct Role
    {
        const char* name;
        QColor ColorScheme::*member;
    };
    // All roles in declaration order, named as the scheme generator names them.
    static std::span<const Role> roles();
};
