#include "core/ui/ui_colors.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <cmath>

namespace {
QPalette paletteOf(const QWidget* w)
{
    return w ? w->palette() : QApplication::palette();
}
} // namespace

QColor UiColors::surface(const QWidget* w) { return paletteOf(w).color(QPalette::Base); }
QColor UiColors::onSurface(const QWidget* w) { return paletteOf(w).color(QPalette::Text); }
QColor UiColors::onSurfaceVariant(const QWidget* w) { return paletteOf(w).color(QPalette::PlaceholderText); }
QColor UiColors::primary(const QWidget* w) { return paletteOf(w).color(QPalette::Highlight); }
QColor UiColors::onPrimary(const QWidget* w) { return paletteOf(w).color(QPalette::HighlightedText); }
QColor UiColors::outline(const QWidget* w) { return paletteOf(w).color(QPalette::Mid); }
QColor UiColors::outlineVariant(const QWidget* w) { return paletteOf(w).color(QPalette::Midlight); }
QColor UiColors::inverseSurface(const QWidget* w) { return paletteOf(w).color(QPalette::ToolTipText); }
QColor UiColors::onInverseSurface(const QWidget* w) { return paletteOf(w).color(QPalette::ToolTipBase); }
QColor UiColors::surfaceContainerHigh(const QWidget* w) { return paletteOf(w).color(QPalette::AlternateBase); }
QColor UiColors::secondary(const QWidget* w) { return paletteOf(w).color(QPalette::Link); }

QColor UiColors::error(const QWidget* w)
{
    // The palette has no error role; the semantic colours of the theme replace this one.
    const bool dark = paletteOf(w).color(QPalette::Window).lightnessF() < 0.5;
    return dark ? QColor(0xFF, 0xB4, 0xAB) : QColor(0xBA, 0x1A, 0x1A);
}

QColor UiColors::onError(const QWidget* w) { return foregroundOn(error(w)); }

QColor UiColors::success(const QWidget* w)
{
    const bool dark = paletteOf(w).color(QPalette::Window).lightnessF() < 0.5;
    return dark ? QColor(0x7D, 0xDA, 0x8F) : QColor(0x1E, 0x7D, 0x32);
}

QColor UiColors::scrim(const QWidget* w)
{
    QColor c = paletteOf(w).color(QPalette::Shadow);
    return c.isValid() ? c : QColor(Qt::black);
}

QColor UiColors::foregroundOn(const QColor& background)
{
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double l = 0.2126 * channel(background.redF()) + 0.7152 * channel(background.greenF())
                     + 0.0722 * channel(background.blueF());
    // Contrast against white (1.0) versus black (0.0), by relative luminance.
    return (1.05 / (l + 0.05)) >= ((l + 0.05) / 0.05) ? QColor(Qt::white) : QColor(Qt::black);
}

QColor UiColors::lerp(const QColor& a, const QColor& b, double t)
{
    auto mix = [t](double x, double y) { return x + (y - x) * t; };
    return QColor::fromRgbF(float(mix(a.redF(), b.redF())), float(mix(a.greenF(), b.greenF())),
                            float(mix(a.blueF(), b.blueF())), float(mix(a.alphaF(), b.alphaF())));
}

QColor UiColors::inputBorder(const QWidget* w) { return lerp(outlineVariant(w), outline(w), 0.7); }

QString UiColors::css(const QColor& c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}
