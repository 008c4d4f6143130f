#pragma once

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <optional>
#include <utility>

// An opaque layer that covers its widget and is painted again and again in one state: the page
// repaints whenever something passes over it (a dialog's scrim, each frame of its fade). The first
// paint in a state draws straight onto the widget (a picture made then would only hold that first
// frame back); a repaint in the same state makes a picture of it, and later paints copy the
// picture, the same pixels. `State` names everything the drawing depends on besides the widget's
// size and pixel ratio.
template <typename State> class KeptLayer
{
public:
    // Paints the layer through `draw(painter)`, leaving out `skip` (what another opaque widget
    // paints over) both when it draws and when it copies.
    template <typename Draw>
    void paint(QPainter& p, const QWidget* w, const State& state, Draw&& draw, const QRegion& skip = {})
    {
        const double dpr = w->devicePixelRatioF();
        if (state_ != state || size_ != w->size() || dpr_ != dpr || skip_ != skip) {
            state_ = state;
            size_ = w->size();
            dpr_ = dpr;
            skip_ = skip;
            image_ = QImage();
            draw(p);
            return;
        }
        if (image_.isNull()) {
            // Opaque throughout, so it is copied as it is, not blended; under `skip` it holds
            // nothing and is not copied.
            QImage image(size_ * dpr, QImage::Format_RGB32);
            image.setDevicePixelRatio(dpr);
            QPainter ip(&image);
            draw(ip);
            ip.end();
            image_ = std::move(image);
        }
        for (const QRect& part : QRegion(w->rect()).subtracted(skip))
            p.drawImage(QRectF(part), image_, QRectF(QPointF(part.topLeft()) * dpr, QSizeF(part.size()) * dpr));
    }
    // Drawn as it goes for now (translucent, or at a fractional scale): nothing is kept.
    void forget()
    {
        state_.reset();
        image_ = QImage();
    }

private:
    std::optional<State> state_;
    QSize size_;
    double dpr_ = 1;
    QRegion skip_;
    QImage image_;
};
