/*
 * Makes one-bit images and packs them into the bytes a receipt printer takes. QR text is drawn as
 * modules, scaled to a square bitmap and cut into bands of 24 rows. qrBitmap and qrBands share one
 * remembered drawing behind a mutex, so asking for both with the same text draws it once. A
 * different text replaces that drawing.
 */
#include "core/print/mono_bitmap.h"

#include "core/platform/qr_encoder.h"

#include <QMutex>
#include <algorithm>
#include <cmath>

MonoBitmap MonoBitmap::fromPredicate(int width, int height, const std::function<bool(int, int)>& predicate)
{
    MonoBitmap out;
    // Negative sizes become 0, which gives an empty image instead of a huge allocation.
    out.width = std::max(width, 0);
    out.height = std::max(height, 0);
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    size_t i = 0;
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x)
            out.pixels[i++] = predicate(x, y) ? 1 : 0;
    }
    return out;
}

MonoBitmap MonoBitmap::scaledToMaxWidth() const
{
    if (width <= kMaxWidth)
        return *this;
    const double scale = double(kMaxWidth) / double(width);
    // At least one row is kept: 1000 by 2 pixels scales by 0.25 to half a row, which becomes 1.
    const int newHeight = int(std::clamp(std::floor(height * scale), 1.0, 1048576.0));
    return fromPredicate(kMaxWidth, newHeight, [this, scale](int x, int y) {
        // Maps a target pixel back to its source: at 500 pixels wide the scale is 0.5, so target
        // column 10 reads source column 20. The bounds test below is needed because black() does
        // not check its arguments.
        const double sx = std::floor(x / scale);
        const double sy = std::floor(y / scale);
        if (sx < 0 || sy < 0 || sx >= width || sy >= height)
            return false;
        return black(int(sx), int(sy));
    });
}

QByteArray escStarBands(const MonoBitmap& bitmap)
{
    const int w = bitmap.width;
    const int h = bitmap.height;
    const char nL = char(w % 256);
    const char nH = char(w / 256);
    // Rounds up to whole bands: 250 rows become 264, or 11 bands, and the 14 missing rows are sent
    // as white.
    const int bandsEnd = (h + 23) / 24 * 24;
    QByteArray out;
    // A band is 3 bytes per column plus 10 for its commands, width and line end; at 250 columns
    // that is 760, so 11 bands take 8360 bytes.
    out.reserve((bandsEnd / 24) * (w * 3 + 10));
    for (int b = 0; b < bandsEnd; b += 24) {
        out.append("\x1B\x33\x00", 3);
        out.append("\x1B\x2A\x21", 3);
        out.append(nL);
        out.append(nH);
        for (int x = 0; x < w; ++x) {
            for (int k = 0; k < 3; ++k) {
                quint8 byte = 0;
                for (int l = 0; l < 8; ++l) {
                    const int row = b + 8 * k + l;
                    // The top row of a group of eight goes into the highest bit, and the three
                    // groups follow from top to bottom.
                    if (row < h && bitmap.black(x, row))
                        byte |= quint8(1u << (7 - l));
                }
                out.append(char(byte));
            }
        }
        out.append("\r\n", 2);
    }
    return out;
}

namespace {

std::optional<MonoBitmap> drawQr(const QString& text);

// Receipts of one shop carry the same QR text all day: keep the last drawing and its printer
// bytes, so a receipt neither redraws nor copies the bitmap.
struct QrMemo
{
    QMutex mutex;
    QString text;
    bool drawn = false;
    std::optional<MonoBitmap> bitmap;
    QByteArray bands;

    // The caller has to hold the mutex. A text that cannot be drawn is remembered too, with no
    // bitmap and empty bands, so it is not tried again for the next receipt.
    void refresh(const QString& t)
    {
        if (drawn && text == t)
            return;
        bitmap = drawQr(t);
        bands = bitmap ? escStarBands(bitmap->width <= MonoBitmap::kMaxWidth ? *bitmap : bitmap->scaledToMaxWidth())
                       : QByteArray();
        text = t;
        drawn = true;
    }
};

QrMemo& qrMemo()
{
    static QrMemo memo;
    return memo;
}

} // namespace

std::optional<MonoBitmap> qrBitmap(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    QrMemo& memo = qrMemo();
    QMutexLocker lock(&memo.mutex);
    memo.refresh(*text);
    return memo.bitmap;
}

QByteArray qrBands(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return {};
    QrMemo& memo = qrMemo();
    QMutexLocker lock(&memo.mutex);
    memo.refresh(*text);
    // The returned array shares its data by reference count and stays valid after the lock is
    // released, even if another text replaces the memo.
    return memo.bands;
}

namespace {

std::optional<MonoBitmap> drawQr(const QString& textValue)
{
    const QString* text = &textValue;
    const std::optional<QrModules> code = QrEncoder::encode(text->toUtf8(), QrEncoder::Correction::h);
    if (!code)
        return std::nullopt;
    const int n = code->width;
    const std::vector<quint8>& dark = code->dark;

    // The 4 extra modules are the quiet zone, two on either side. A code of 21 modules gets 250 /
    // 25 = 10 pixels per module.
    const double scale = double(MonoBitmap::kMaxWidth) / double(n + 4);
    // The small addend keeps a product that rounds to just under 250 from being floored to 249.
    const int size = int(std::floor((n + 4) * scale + 0.000000001));
    // Module index of every pixel column (and row: the image is square), computed once.
    std::vector<int> module(static_cast<size_t>(size));
    // With 10 pixels per module, pixels 0 to 19 map to -2 and -1, pixel 20 starts module 0, and
    // from 230 on the index is 21 or more. Indexes outside the code are drawn white below.
    for (int p = 0; p < size; ++p)
        module[size_t(p)] = int(std::floor(p / scale)) - 2;
    return MonoBitmap::fromPredicate(size, size, [&](int x, int y) {
        const int row = module[size_t(y)];
        const int col = module[size_t(x)];
        return row >= 0 && row < n && col >= 0 && col < n && dark[size_t(row) * size_t(n) + size_t(col)] != 0;
    });
}

} // namespace
