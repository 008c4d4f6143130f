/*
 * Static helpers that turn a base theme into the classic look and derive readable text colours and
 * darker backgrounds from a given colour.
 */
#pragma once

#include "core/ui/theme/app_theme.h"

class ClassicTheme
{
public:
    static AppTheme apply(const AppTheme& base, bool highContrast, bool classicPalette);
    static ColorScheme legacyScheme(Brightness brightness, bool highContrast);
    static ColorScheme darkScheme(bool highContrast);
    static TextTheme textTheme(const TextTheme& base, const QColor& c, const QColor& v);
};

class ClassicColors
{
public:
    static QColor foregroundOn(const QColor& c);
    static QColor emphasisBackground(const QColor& c);
};
