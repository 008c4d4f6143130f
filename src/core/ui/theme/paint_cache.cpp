#include "core/ui/theme/paint_cache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>

#include <array>
#include <cstring>

namespace {

// A file: this header, then the image's bytes as they lie in memory.
struct Header
{
    std::array<char, 4> magic{'T', 'P', 'C', '1'};
    qint32 width = 0;
    qint32 height = 0;
    qint32 format = 0;
};

QHash<QString, QImage>& loaded()
{
    static QHash<QString, QImage> images;
    return images;
}

QString fileFor(const QString& key)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty())
        return {};
    const QByteArray name = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    return folder + QStringLiteral("/paint/") + QString::fromLatin1(name) + QStringLiteral(".img");
}

QImage read(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    Header header;
    const Header expected;
    if (file.read(reinterpret_cast<char*>(&header), sizeof header) != qint64(sizeof header)
        || header.magic != expected.magic || header.width <= 0 || header.height <= 0 || header.width > 4096
        || header.height > 4096 || header.format <= QImage::Format_Invalid || header.format >= QImage::NImageFormats)
        return {};
    QImage image(header.width, header.height, QImage::Format(header.format));
    if (image.isNull() || file.size() != qint64(sizeof header) + image.sizeInBytes())
        return {};
    if (file.read(reinterpret_cast<char*>(image.bits()), image.sizeInBytes()) != image.sizeInBytes())
        return {};
    return image;
}

void write(const QString& path, const QImage& image)
{
    // A cache: a folder that cannot be written only means the picture is made again next time.
    if (path.isEmpty() || image.isNull() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    Header header;
    header.width = image.width();
    header.height = image.height();
    header.format = int(image.format());
    file.write(reinterpret_cast<const char*>(&header), sizeof header);
    file.write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    file.commit();
}

} // namespace

namespace PaintCache {

QImage image(const QString& key, const std::function<QImage()>& make)
{
    auto found = loaded().constFind(key);
    if (found != loaded().constEnd())
        return *found;
    const QString path = fileFor(key);
    QImage image = read(path);
    if (image.isNull()) {
        image = make();
        write(path, image);
    }
    // Sizes of a screen repeat; a window dragged through many sizes must not pile pictures up.
    if (loaded().size() >= 256)
        loaded().clear();
    loaded().insert(key, image);
    return image;
}

void forgetLoaded()
{
    loaded().clear();
}

} // namespace PaintCache
