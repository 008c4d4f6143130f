#pragma once

#include "core/ui/theme/app_theme.h"

#include <QByteArray>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <optional>

enum class ThemedGraphicBackground {
    surface,
    primaryContainer,
    secondaryContainer,
    tertiaryContainer,
    primary,
    secondary
};
QString toString(ThemedGraphicBackground b);

// Ink, accent and fill that replace the three reserved colours of a drawing.
struct GraphicColors
{
    QColor ink, accent, fill;
    bool operator==(const GraphicColors& o) const
    {
        return ink.rgba() == o.ink.rgba() && accent.rgba() == o.accent.rgba() && fill.rgba() == o.fill.rgba();
    }
};

class ThemedGraphics
{
public:
    static double contrastRatio(const QColor& fg, const QColor& bg);
    static std::optional<QColor> firstWithSufficientContrast(const QList<QColor>& candidates,
                                                             const QList<QColor>& backgrounds);
    static GraphicColors resolveColors(const ColorScheme& s, ThemedGraphicBackground role, bool illustration,
                                       std::optional<QColor> preferred, bool goodsOrService);
    static GraphicColors cameraDecorationColors(const ColorScheme& s);
    static QColor backgroundColor(const ColorScheme& s, ThemedGraphicBackground role);

    // The drawing with #FF0001/#FF0002/#FF0003 replaced; every other colour untouched.
    static QByteArray recolour(const QByteArray& svg, const GraphicColors& colors);
    // Renders the drawing into size (fit: contain); a null pixmap when it cannot be loaded.
    static QPixmap render(const QString& path, const QSize& size, const std::optional<GraphicColors>& colors,
                          qreal dpr = 1);
};

// Sets the default background role for the graphics inside a widget.
class ThemedGraphicTheme
{
public:
    static void set(QWidget* w, ThemedGraphicBackground role);
    static std::optional<ThemedGraphicBackground> maybeOf(const QWidget* w);
};

// A recoloured vector icon or illustration, redrawn when the theme changes.
class ThemedGraphic : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { icon, illustration, classicDark };
    ThemedGraphic(Kind kind, QString path, QSize size, QWidget* parent = nullptr);

    void setBackground(std::optional<ThemedGraphicBackground> b)
    {
        background_ = b;
        update();
    }
    void setColor(std::optional<QColor> c)
    {
        color_ = c;
        update();
    }
    void setCameraDecoration(bool on)
    {
        camera_ = on;
        update();
    }
    void setGoodsOrService(bool on)
    {
        goods_ = on;
        update();
    }
    void setFallback(std::function<QPixmap(QSize)> f) { fallback_ = std::move(f); }

    GraphicColors colors() const;
    QSize sizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Kind kind_;
    QString path_;
    QSize size_;
    std::optional<ThemedGraphicBackground> background_;
    std::optional<QColor> color_;
    bool camera_ = false, goods_ = false;
    std::function<QPixmap(QSize)> fallback_;
    std::optional<GraphicColors> cachedColors_;
    QPixmap cache_;

protected:
    bool event(QEvent* event) override;
};
