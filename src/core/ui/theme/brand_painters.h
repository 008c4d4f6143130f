#pragma once

#include "core/ui/theme/theme_values.h"

#include <QColor>
#include <QPainterPath>
#include <QSizeF>
#include <QWidget>

#include <functional>

class QPainter;

// The soft ribbon across the top of brand pages.
class AmbientRibbonPainter
{
public:
    explicit AmbientRibbonPainter(LinearGradientSpec gradient) : gradient_(std::move(gradient)) {}
    // The two ribbon shapes, closed.
    static QPainterPath path(const QSizeF& size);
    static double blurSigma(const QSizeF& size) { return 0.025 * size.height(); }
    void paint(QPainter* painter, const QSizeF& size) const;
    bool shouldRepaint(const AmbientRibbonPainter& old) const { return !(old.gradient_ == gradient_); }

private:
    LinearGradientSpec gradient_;
};

// The wave in the lower right corner of statistic tiles.
class StatisticSurfacePainter
{
public:
    explicit StatisticSurfacePainter(QColor color) : color_(color) {}
    static QPainterPath path(const QSizeF& size);
    static constexpr double kBlurSigma = 1.5;
    // Top-right to bottom-left, the colour at 0.12 fading to 0.025.
    LinearGradientSpec gradient() const;
    void paint(QPainter* painter, const QSizeF& size) const;
    bool shouldRepaint(const StatisticSurfacePainter& old) const { return old.color_ != color_; }

private:
    QColor color_;
};

// The hand-drawn stroke under the brand motto.
class BrandMottoUnderlinePainter
{
public:
    explicit BrandMottoUnderlinePainter(QColor color) : color_(color) {}
    // The open stroke's centre line.
    static QPainterPath path(const QSizeF& size);
    static constexpr double kStrokeWidth = 1.5;
    LinearGradientSpec gradient() const;
    void paint(QPainter* painter, const QSizeF& size) const;
    bool shouldRepaint(const BrandMottoUnderlinePainter& old) const { return old.color_ != color_; }

private:
    QColor color_;
};

// A decoration layer: paints with a painter over its whole rectangle, takes no input and is hidden
// from screen readers. The painting is redone only when the painter says it changed.
template <typename Painter> class PainterLayer : public QWidget
{
public:
    PainterLayer(Painter painter, QWidget* parent = nullptr) : QWidget(parent), painter_(std::move(painter))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(QString());
    }
    void setPainter(Painter painter)
    {
        const bool changed = painter.shouldRepaint(painter_);
        painter_ = std::move(painter);
        if (changed)
            update();
    }
    const Painter& painter() const { return painter_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Painter painter_;
};

void paintLayer(QWidget* widget, const std::function<void(QPainter*, const QSizeF&)>& paint);

template <typename Painter> void PainterLayer<Painter>::paintEvent(QPaintEvent*)
{
    paintLayer(this, [this](QPainter* p, const QSizeF& size) { painter_.paint(p, size); });
}
