#pragma once

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QString>

// Test pictures are written only when TESSARO_SHOTS names a folder: `name` gets ".png" there.
// Returns whether a picture was written.
inline bool saveShot(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("TESSARO_SHOTS");
    if (folder.isEmpty())
        return false;
    QDir().mkpath(folder);
    return image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

inline bool saveShot(const QPixmap& pixmap, const QString& name)
{
    return saveShot(pixmap.toImage(), name);
}
