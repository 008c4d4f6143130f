#pragma once

#include "core/ui/theme/paint_cache.h"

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
// size and pixel ratio. Given a `startKey` (everything the drawing depends on, with a version of
// the code that draws it), the layer's first paint takes its picture from the paint cache instead,
// drawn into a picture and kept there when missing: the next start copies it rather than draw it.
// The cache keeps it under `startSlot`, one file a layer whatever size the window starts at.
template <typename State> class KeptLayer
{
public:
    // Paints the layer through `draw(painter)`, leaving out `skip` (what another opaque widget
    // paints over) both when it draws and when it copies.
    template <typename Draw>
    void paint(QPainter& p, const QWidget* w, const State& state, Draw&& draw, const QRegion& skip = {},
               const QString& startSlot = {}, const QString& startKey = {})
    {
        const double dpr = w->devicePixelRatioF();
        if (state_ != state || size_ != w->size() || dpr_ != dpr || skip_ != skip) {
            // Only the first paint of its life: a window resized through many sizes keeps no file of each.
            const bool fromCache = !painted_ && !startSlot.isEmpty() && !startKey.isEmpty();
            painted_ = true;
            state_ = state;
            size_ = w->size();
            dpr_ = dpr;
            skip_ = skip;
            image_ = QImage();
            if (!fromCache) {
                draw(p);
                return;
            }
            const QSize pixels = (QSizeF(size_) * dpr).toSize();
            const QString key =
                startKey + QStringLiteral("/%1x%2@%3").arg(pixels.width()).arg(pixels.height()).arg(dpr);
            image_ = PaintCache::imageInSlot(startSlot, key, [&] { return picture(pixels, dpr, draw); });
            if (image_.size() != pixels || image_.format() != QImage::Format_RGB32) {
                image_ = QImage();
                draw(p);
                return;
            }
            image_.setDevicePixelRatio(dpr);
        }
        if (image_.isNull())
            image_ = picture((QSizeF(size_) * dpr).toSize(), dpr, draw);
        for (const QRect& part : QRegion(w->rect()).subtracted(skip))
            p.drawImage(QRectF(part), image_, QRectF(QPointF(part.topLeft()) * dpr, QSizeF(part.size()) * dpr));
    }
    // Drawn as it goes for now (translucent, or at a fractional scale): nothing is kept.
    void forget()
    {
        painted_ = true;
        state_.reset();
        image_ = QImage();
    }

private:
    // Opaque throughout, so it is copied as it is, not blended; under `skip` it holds nothing and
    // is not copied.
    template <typename Draw> static QImage picture(const QSize& pixels, double dpr, Draw& draw)
    {
        QImage image(pixels, QImage::Format_RGB32);
        image.setDevicePixelRatio(dpr);
        QPainter ip(&image);
        draw(ip);
        ip.end();
        return image;
    }

    bool painted_ = false;
    std::optional<State> state_;
    QSize size_;
    double dpr_ = 1;
    QRegion skip_;
    QImage image_;
};
