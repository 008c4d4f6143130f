#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// A one-bit image, one byte per pixel in row-major order: 1 black, 0 white.
struct MonoBitmap
{
    int width = 0;
    int height = 0;
    std::vector<quint8> pixels;

    bool black(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)] != 0; }

    static MonoBitmap fromPredicate(int width, int height, const std::function<bool(int x, int y)>& predicate);
    // Nearest-neighbour reduction to 250 pixels wide; narrower bitmaps come back unchanged.
    MonoBitmap scaledToMaxWidth() const;

    static constexpr int kMaxWidth = 250;
};

// The bitmap as ESC * 33 bands of 24 dots, each with line spacing 0 and a CR LF.
QByteArray escStarBands(const MonoBitmap& bitmap);

// The QR code (byte mode, level H) of the text's UTF-8 bytes, drawn 250 pixels square with a
// quiet zone of two modules; none for no text, the empty text or data that fits no version.
std::optional<MonoBitmap> qrBitmap(const std::optional<QString>& text);
// escStarBands of that QR code, drawn once per text; empty where qrBitmap gives none.
QByteArray qrBands(const std::optional<QString>& text);
