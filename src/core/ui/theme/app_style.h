#pragma once

#include "core/ui/theme/app_theme.h"

#include <QPalette>
#include <QProxyStyle>

// How the theme reaches plain Qt widgets: a palette, a style sheet generated from the theme's
// roles and looks, and a proxy style that draws what a sheet cannot (switches).
class AppStyle : public QProxyStyle
{
public:
    explicit AppStyle(const AppTheme& theme);
    void setTheme(const AppTheme& theme) { theme_ = theme; }

    void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const override;
    using QProxyStyle::polish;
    void polish(QWidget* w) override;
    int pixelMetric(PixelMetric m, const QStyleOption* opt, const QWidget* w) const override;
    int styleHint(StyleHint hint, const QStyleOption* opt, const QWidget* w, QStyleHintReturn* ret) const override;

    static QPalette paletteFor(const AppTheme& theme);
    static QString styleSheetFor(const AppTheme& theme);
    static QFont fontFor(const AppTheme& theme);

private:
    AppTheme theme_;
};

// A widget property that turns a QCheckBox into a switch.
inline constexpr const char* kSwitchProperty = "tessaroSwitch";
// A widget property that marks a QPushButton as the strong (filled) button.
inline constexpr const char* kFilledProperty = "tessaroFilled";
