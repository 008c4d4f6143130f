/*
 * Turns encoded pictures into upright, opaque JPEGs. The functions that take and return bytes
 * decode with the orientation applied, work on the pixels and encode at quality 100. When decoding
 * fails they hand back their input, so a result is not guaranteed to be a JPEG. They share no
 * state between calls, which lets them run side by side on the worker threads.
 */
#include "core/platform/photo_work.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

bool looksLikeJpeg(const QByteArray& bytes)
{
    // The casts matter: where char is signed, 0xFF would read as -1 and never match.
    return bytes.size() > 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8;
}

} // namespace

bool PhotoWork::isUprightJpeg(const QByteArray& bytes)
{
    if (!looksLikeJpeg(bytes))
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    return reader.transformation() == QImageIOHandler::TransformationNone;
}

BlockingPool& PhotoWork::pool()
{
    // Built on first use; C++ runs this initialisation once even when several threads arrive
    // together.
    static BlockingPool threads(2);
    return threads;
}

QImage PhotoWork::decodeUpright(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();
}

std::optional<QSize> PhotoWork::uprightSize(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    // The Rotate90 bit is also set in the 270-degree and mirrored quarter turns, so one test
    // covers them all: 4000 × 3000 stored becomes 3000 × 4000.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        size.transpose();
    return size;
}

QByteArray PhotoWork::encodeJpeg(const QImage& image, int quality)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(image);
    return out;
}

QByteArray PhotoWork::opaqueJpeg(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return encodeJpeg(image, 100);
    QImage flat(image.size(), QImage::Format_RGB888);
    flat.fill(Qt::black);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    // Painting must end before the image is encoded.
    painter.end();
    return encodeJpeg(flat, 100);
}

QByteArray PhotoWork::ensureUprightJpeg(const QByteArray& bytes)
{
    if (isUprightJpeg(bytes))
        return bytes;
    const QImage image = decodeUpright(bytes);
    if (image.isNull())
        return bytes;
    return opaqueJpeg(image);
}

QByteArray PhotoWork::blackenOutsideCircle(const QByteArray& bytes)
{
    const QImage decoded = decodeUpright(bytes);
    if (decoded.isNull())
        return bytes;
    // ARGB32 is not premultiplied, so the loop below can apply alpha itself.
    const QImage source = decoded.convertToFormat(QImage::Format_ARGB32);
    const int w = source.width(), h = source.height();
    QImage out(w, h, QImage::Format_RGB888);
    out.fill(Qt::black);
    const double radius = std::min(w, h) / 2.0;
    const double r2 = radius * radius;
    // Distances run between pixel centres. In a 5 × 5 picture the centre is 2 and r2 is 6.25: a
    // corner (4 + 4 = 8) stays black, an edge midpoint (4) is kept.
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* line = out.scanLine(y);
        const double dy = y - cy;
        for (int x = 0; x < w; ++x) {
            const double dx = x - cx;
            if (dx * dx + dy * dy > r2)
                continue;
            const QRgb p = in[x];
            // Scaling by alpha composites over black: red 200 at alpha 128 becomes 100.
            const double a = qAlpha(p) / 255.0;
            line[3 * x] = uchar(std::lround(qRed(p) * a));
            line[3 * x + 1] = uchar(std::lround(qGreen(p) * a));
            line[3 * x + 2] = uchar(std::lround(qBlue(p) * a));
        }
    }
    return encodeJpeg(out, 100);
}

QByteArray PhotoWork::cropSquareJpeg(const CropRequest& request)
{
    const QImage image = decodeUpright(request.bytes);
    if (image.isNull())
        return request.bytes;
    // std::lround rounds halves away from zero.
    const int side = std::max<int>(int(std::lround(request.right - request.left)), 1);
    // Clamping the corner to the last pixel leaves at least one pixel to copy. With width 1000,
    // left 900 and right 1200, side is 300 but the cut is 100 wide.
    const int x = std::clamp<int>(int(std::lround(request.left)), 0, std::max(image.width() - 1, 0));
    const int y = std::clamp<int>(int(std::lround(request.top)), 0, std::max(image.height() - 1, 0));
    QImage cut = image.copy(x, y, std::min(side, image.width() - x), std::min(side, image.height() - y));
    if (cut.width() > request.maxSide)
        cut = cut.scaled(request.maxSide, request.maxSide, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return opaqueJpeg(cut);
}
