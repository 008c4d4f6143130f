#pragma once

// Pictures made in the tests: plain JPEGs, a JPEG carrying an EXIF orientation tag written here,
// a PNG with transparency and noisy pictures that do not compress well.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>

namespace samples {

inline QByteArray encode(const QImage& image, const char* format, int quality = 95)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return out;
}

// Left half red, right half blue.
inline QImage halves(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h, Qt::red);
    p.fillRect(w / 2, 0, w - w / 2, h, Qt::blue);
    return image;
}

inline QImage solid(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

inline QImage noise(int w, int h, quint32 seed = 7)
{
    QRandomGenerator random(seed);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = random.generate() | 0xFF000000u;
    }
    return image;
}

// An APP1 segment with one EXIF tag, Orientation, in the first image directory (big-endian TIFF).
inline QByteArray exifOrientationSegment(quint16 orientation)
{
    QByteArray tiff = QByteArray::fromHex("4d4d002a00000008" // "MM", 42, IFD at 8
                                          "0001" // one entry
                                          "011200030000000100"); // Orientation, SHORT, count 1
    tiff.append(char(orientation));
    tiff.append(QByteArray::fromHex("0000"
                                    "00000000")); // padding, no next IFD
    QByteArray payload = QByteArray("Exif", 4) + QByteArray(2, '\0') + tiff;
    const int length = int(payload.size()) + 2;
    QByteArray segment = QByteArray::fromHex("ffe1");
    segment.append(char((length >> 8) & 0xFF));
    segment.append(char(length & 0xFF));
    return segment + payload;
}

inline QByteArray jpegWithOrientation(const QImage& image, quint16 orientation)
{
    const QByteArray plain = encode(image, "jpeg");
    return plain.left(2) + exifOrientationSegment(orientation) + plain.mid(2);
}

inline bool isJpeg(const QByteArray& bytes)
{
    return bytes.size() > 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8;
}

inline bool near(QColor a, QColor b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace samples
