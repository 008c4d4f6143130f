// Draws the official account's QR code at the three packaged resolutions:
//   make_qrcode <address> <output folder>
// writes <folder>/qrcode.png (150 px), 2.0x/qrcode.png and 3.0x/qrcode.png.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <qrencode.h>

#include <memory>

namespace {

// Encodes one address as a QR code and paints that same code at 150, 300 and 450 pixels, stopping
// at the first file that fails.
constexpr int kBaseSide = 150;
constexpr int kQuietModules = 2;

bool write(const QRcode* code, int side, const QString& path)
{
    // The blank margin counts on both sides: a code 25 modules wide fills a grid of 29, about 5.17
    // pixels per module at 150.
    const int modules = code->width + 2 * kQuietModules;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const double unit = double(side) / modules;
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                p.drawRect(QRectF((x + kQuietModules) * unit, (y + kQuietModules) * unit, unit, unit));
    p.end();
    // Creates the 2.0x and 3.0x folders; a failure here surfaces when save returns false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "PNG");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: make_qrcode <address> <output folder>\n";
        return 2;
    }
    const QByteArray address = args.at(1).toUtf8();
    // Version 0 lets the library choose the smallest size that fits. The result is null on failure
    // and must be released with QRcode_free.
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeString(address.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), QRcode_free);
    if (!code) {
        QTextStream(stderr) << "make_qrcode: the address cannot be encoded\n";
        return 1;
    }
    const QDir out(args.at(2));
    const bool ok = write(code.get(), kBaseSide, out.filePath(QStringLiteral("qrcode.png")))
        && write(code.get(), kBaseSide * 2, out.filePath(QStringLiteral("2.0x/qrcode.png")))
        && write(code.get(), kBaseSide * 3, out.filePath(QStringLiteral("3.0x/qrcode.png")));
    return ok ? 0 : 1;
}
