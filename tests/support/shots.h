#pragma once

#include "core/l10n/s.h"
#include "core/ui/theme/theme_palette.h"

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

// The looks and languages the sets of pictures are taken in, with the names their files carry.
struct ShotLook
{
    UiStyle style;
    const char* look;
};
struct ShotLanguage
{
    S::Kind kind;
    const char* lang;
};
inline constexpr ShotLook kShotLooks[] = {{UiStyle::classic, "classic"}, {UiStyle::modern, "modern"}};
inline constexpr ShotLanguage kShotLanguages[] = {
    {S::Kind::Zh, "zh"}, {S::Kind::ZhHant, "zhHant"}, {S::Kind::En, "en"}};
