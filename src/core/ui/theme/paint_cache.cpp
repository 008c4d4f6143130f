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

QByteArray digestOf(const QString& text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1);
}

QString& shippedFolder()
{
    static QString folder;
    return folder;
}

QString fileName(const QString& name)
{
    return QString::fromLatin1(digestOf(name).toHex()) + QStringLiteral(".img");
}

QString fileFor(const QString& name)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty())
        return {};
    return folder + QStringLiteral("/paint/") + fileName(name);
}

QString shippedFileFor(const QString& name)
{
    if (shippedFolder().isEmpty())
        return {};
    return shippedFolder() + QLatin1Char('/') + fileName(name);
}

// A file kept under a slot's name carries its key's digest after the header; others carry none.
QImage read(const QString& path, const QByteArray& digest)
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
    if (!digest.isEmpty() && file.read(digest.size()) != digest)
        return {};
    QImage image(header.width, header.height, QImage::Format(header.format));
    if (image.isNull() || file.size() != qint64(sizeof header) + digest.size() + image.sizeInBytes())
        return {};
    if (file.read(reinterpret_cast<char*>(image.bits()), image.sizeInBytes()) != image.sizeInBytes())
        return {};
    return image;
}

void write(const QString& path, const QImage& image, const QByteArray& digest)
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
    file.write(digest);
    file.write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    file.commit();
}

// Not in memory: from the file, else from the program's own, else made and written to the file.
QImage kept(const QString& key, const QString& path, const QString& shipped, const QByteArray& digest,
            const std::function<QImage()>& make)
{
    QImage image = read(path, digest);
    if (image.isNull())
        image = read(shipped, digest);
    if (image.isNull()) {
        image = make();
        write(path, image, digest);
    }
    // Sizes of a screen repeat; a window dragged through many sizes must not pile pictures up.
    if (loaded().size() >= 256)
        loaded().clear();
    loaded().insert(key, image);
    return image;
}

} // namespace

namespace PaintCache {

QImage image(const QString& key, const std::function<QImage()>& make)
{
    auto found = loaded().constFind(key);
    if (found != loaded().constEnd())
        return *found;
    return kept(key, fileFor(key), shippedFileFor(key), {}, make);
}

QImage imageInSlot(const QString& slot, const QString& key, const std::function<QImage()>& make)
{
    auto found = loaded().constFind(key);
    if (found != loaded().constEnd())
        return *found;
    // The slot's file is named apart from every key's.
    const QString slotName = QStringLiteral("slot/") + slot;
    return kept(key, fileFor(slotName), shippedFileFor(slotName), digestOf(key), make);
}

void forgetLoaded()
{
    loaded().clear();
}

void setShippedFolder(const QString& folder)
{
    shippedFolder() = folder;
}

} // namespace PaintCache
