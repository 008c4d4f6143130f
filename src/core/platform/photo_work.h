#pragma once

#include "core/utils/blocking_pool.h"

#include <QByteArray>
#include <QImage>
#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

// What the crop worker is given: the picture bytes, the crop rectangle in picture pixels and the
// largest side of the result.
struct CropRequest
{
    QByteArray bytes;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    int maxSide = 828;
};

// Picture work done off the UI thread. Every function takes its own copy of the input and returns
// new bytes; undecodable input comes back unchanged.
class PhotoWork
{
public:
    static constexpr int kOutputSide = 828;

    // The JPEG unchanged when it is already upright (orientation 1 or none), else an upright opaque JPEG.
    static QByteArray ensureUprightJpeg(const QByteArray& bytes);
    // Everything outside the centred inscribed circle black, inside composited over black.
    static QByteArray blackenOutsideCircle(const QByteArray& bytes);
    // The crop rectangle cut at the picture's edges, reduced to maxSide × maxSide when wider.
    static QByteArray cropSquareJpeg(const CropRequest& request);

    // The picture drawn over black when it has an alpha channel, as a quality-100 JPEG.
    static QByteArray opaqueJpeg(const QImage& image);
    static QByteArray encodeJpeg(const QImage& image, int quality);
    // Decoded with its EXIF orientation applied; null when the bytes are no picture.
    static QImage decodeUpright(const QByteArray& bytes);
    // Whether the bytes are a JPEG that needs no turning (EXIF orientation 1 or absent).
    static bool isUprightJpeg(const QByteArray& bytes);
    // The pixel size after orientation, read from the header without decoding the pixels.
    static std::optional<QSize> uprightSize(const QByteArray& bytes);

    // Runs fn(arg) on a worker thread and resumes on the caller's thread with the result. The
    // threads are the picture work's own, so a large picture never takes the ones Qt paints with.
    template <class R, class A> static QCoro::Task<R> run(R (*fn)(const A&), A arg)
    {
        auto call = pool().run([fn, arg = std::move(arg)] { return fn(arg); });
        co_return co_await std::move(call);
    }

private:
    static BlockingPool& pool();
};
