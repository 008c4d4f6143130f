#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <optional>

// Small value types the theme is made of: text styles, gradients, shadows, border sides.

struct TextStyle
{
    double size = 14;
    int weight = 400;
    QColor color;
    double letterSpacing = 0;
    std::optional<QString> family;
    std::optional<double> height;
    bool italic = false;

    bool operator==(const TextStyle&) const = default;
};

// The fifteen styles of a text theme.
struct TextTheme
{
    TextStyle displayLarge, displayMedium, displaySmall;
    TextStyle headlineLarge, headlineMedium, headlineSmall;
    TextStyle titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall;
    TextStyle labelLarge, labelMedium, labelSmall;

    // The default type scale, every style in the given colour.
    static TextTheme standard(const QColor& color);
    bool operator==(const TextTheme&) const = default;
};

// A gradient whose ends are given as alignments: (-1, -1) top-left … (1, 1) bottom-right.
struct LinearGradientSpec
{
    QPointF begin{-1, -1};
    QPointF end{1, 1};
    QList<QColor> colors;
    QList<double> stops; // empty: evenly spread

    static LinearGradientSpec lerp(const LinearGradientSpec& a, const LinearGradientSpec& b, double t);
    bool operator==(const LinearGradientSpec&) const = default;
};

struct RadialGradientSpec
{
    QPointF center{1, -1};
    double radius = 1.4;
    QList<QColor> colors;
    QList<double> stops;

    static RadialGradientSpec lerp(const RadialGradientSpec& a, const RadialGradientSpec& b, double t);
    bool operator==(const RadialGradientSpec&) const = default;
};

struct ShadowSpec
{
    QColor color;
    QPointF offset;
    double blur = 0;

    static ShadowSpec lerp(const ShadowSpec& a, const ShadowSpec& b, double t);
    bool operator==(const ShadowSpec&) const = default;
};

struct BorderSide
{
    QColor color = Qt::black;
    double width = 1;
    bool none = false;

    static BorderSide noSide() { return {Qt::transparent, 0, true}; }
    bool operator==(const BorderSide&) const = default;
};

double lerpDouble(double a, double b, double t);
