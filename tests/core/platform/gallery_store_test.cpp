// The Qt gallery writing into a folder of the test's own: each file named by what its bytes are,
// numbered on a clash, and never outside the folder.

#include "core/platform/photo_picker.h"
#include "core/platform/platform_channels.h"
#include "photo_samples.h"
#include "support/await_task.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(QtGalleryStore, NamesEachPictureByItsFormatAndNumbersClashes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    PlatformChannels::reset();
    PlatformChannels::setGalleryFolder(folder.path());
    const QByteArray png = samples::encode(samples::halves(8, 8), "png");
    const QByteArray jpeg = samples::encode(samples::halves(8, 8), "jpeg");
    const struct
    {
        const char* name;
        QByteArray bytes;
        QString asked;
        QString file;
    } steps[] = {
        {"a PNG", png, QStringLiteral("qrcode"), QStringLiteral("qrcode.png")},
        {"the same name again", png, QStringLiteral("qrcode"), QStringLiteral("qrcode_1.png")},
        {"a JPEG of that name", jpeg, QStringLiteral("qrcode"), QStringLiteral("qrcode.jpg")},
        {"a JPEG clashing", jpeg, QStringLiteral("qrcode"), QStringLiteral("qrcode_1.jpg")},
        {"a third PNG", png, QStringLiteral("qrcode"), QStringLiteral("qrcode_2.png")},
        {"bytes of no picture format", QByteArray("not a picture"), QStringLiteral("notes"),
         QStringLiteral("notes.jpg")},
        {"a name leaving the folder", png, QStringLiteral("../away"), QStringLiteral("away.png")},
    };
    QStringList expected;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(awaitTask(Gallery::saveImage(s.bytes, s.asked)));
        EXPECT_EQ(fileBytes(QDir(folder.path()).filePath(s.file)), s.bytes);
        expected << s.file;
    }
    QStringList written = QDir(folder.path()).entryList(QDir::Files);
    written.sort();
    expected.sort();
    EXPECT_EQ(written, expected) << "nothing else written";
    EXPECT_FALSE(QFileInfo::exists(QDir(folder.path()).filePath(QStringLiteral("../away.png"))));

    PlatformChannels::reset();
    EXPECT_EQ(PlatformChannels::galleryFolder(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
}

} // namespace
