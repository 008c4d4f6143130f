#include "core/ui/theme/paint_cache.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

QImage sample(QImage::Format format)
{
    QImage image(37, 21, format); // an odd width: lines are padded in memory
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(x * 6, y * 12, (x + y) % 256, 40 + x));
    return image;
}

// The files kept for pictures; each test uses keys of its own.
QStringList keptFiles()
{
    QStringList files;
    QDirIterator it(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/paint"),
                    QDir::Files);
    while (it.hasNext())
        files << it.next();
    return files;
}

class PaintCacheTest : public ::testing::TestWithParam<QImage::Format>
{
protected:
    // ctest runs the cases as parallel processes: each keeps its files in a folder of its own. The
    // test mode of the test main puts every process's cache in one shared folder, so it is off here.
    static void SetUpTestSuite()
    {
        static QTemporaryDir home;
        qputenv("XDG_CACHE_HOME", home.path().toUtf8());
        QStandardPaths::setTestModeEnabled(false);
    }
    static void TearDownTestSuite() { QStandardPaths::setTestModeEnabled(true); }

    QString key_ = QStringLiteral("test/") + QUuid::createUuid().toString();
    int made_ = 0;
    QImage get()
    {
        return PaintCache::image(key_, [this] {
            ++made_;
            return sample(GetParam());
        });
    }
};

TEST_P(PaintCacheTest, APictureIsMadeOnceAndANewStartReadsItBackAsItWas)
{
    const QImage first = get();
    EXPECT_EQ(get(), first);
    EXPECT_EQ(made_, 1) << "kept in memory";
    PaintCache::forgetLoaded();
    const QImage again = get();
    EXPECT_EQ(made_, 1) << "read from the cache folder";
    EXPECT_EQ(again.format(), first.format());
    EXPECT_EQ(again, first);
}

TEST_P(PaintCacheTest, ADamagedFileIsMadeAgain)
{
    const QStringList before = keptFiles();
    const QImage first = get();
    QStringList added = keptFiles();
    for (const QString& f : before)
        added.removeAll(f);
    ASSERT_EQ(added.size(), 1);
    for (const qint64 size : {qint64(0), qint64(10), qint64(40)}) {
        QFile file(added.first());
        ASSERT_TRUE(file.resize(size)) << size;
        PaintCache::forgetLoaded();
        made_ = 0;
        EXPECT_EQ(get(), first) << size;
        EXPECT_EQ(made_, 1) << "a file cut to " << size << " bytes is not read";
    }
}

TEST_P(PaintCacheTest, ASlotKeepsOneFileAndHandsOutOnlyThePictureOfItsKey)
{
    const QString slot = QStringLiteral("test-slot/") + QUuid::createUuid().toString();
    const QImage small = sample(GetParam());
    const QImage large = sample(GetParam()).scaled(60, 30);
    int made = 0;
    const auto inSlot = [&](const QString& key, const QImage& picture) {
        return PaintCache::imageInSlot(slot, key, [&] {
            ++made;
            return picture;
        });
    };
    const QStringList before = keptFiles();
    EXPECT_EQ(inSlot(QStringLiteral("a"), small), small);
    PaintCache::forgetLoaded();
    EXPECT_EQ(inSlot(QStringLiteral("a"), small), small);
    EXPECT_EQ(made, 1) << "read back from the slot's file";
    // Another key (the window started at another size) takes the slot over.
    PaintCache::forgetLoaded();
    EXPECT_EQ(inSlot(QStringLiteral("b"), large), large);
    EXPECT_EQ(made, 2);
    QStringList added = keptFiles();
    for (const QString& f : before)
        added.removeAll(f);
    EXPECT_EQ(added.size(), 1) << "one file for the slot, whatever its keys";
    // The first key's picture is gone from the folder: it is made again, never the other one.
    PaintCache::forgetLoaded();
    EXPECT_EQ(inSlot(QStringLiteral("a"), small), small);
    EXPECT_EQ(made, 3);
    // A key that is no slot's has a file of its own.
    PaintCache::forgetLoaded();
    EXPECT_EQ(get(), sample(GetParam()));
    EXPECT_EQ(made_, 1);
}

// The pictures the build made, in a folder of their own: read when the cache folder lacks them,
// never made again nor copied, and only ever the picture of the key asked for.
TEST_P(PaintCacheTest, AShippedPictureIsReadWhenTheCacheLacksItAndOnlyForItsOwnKey)
{
    QTemporaryDir shipped;
    ASSERT_TRUE(shipped.isValid());
    // Moves what a call added to the cache folder into the shipped folder, as the build leaves it.
    const auto ship = [&](const auto& call) {
        const QStringList before = keptFiles();
        call();
        QStringList added = keptFiles();
        for (const QString& f : before)
            added.removeAll(f);
        ASSERT_EQ(added.size(), 1);
        ASSERT_TRUE(QFile::rename(added.first(), shipped.filePath(QFileInfo(added.first()).fileName())));
    };
    const QImage first = sample(GetParam());
    ship([&] { get(); });
    PaintCache::setShippedFolder(shipped.path());
    PaintCache::forgetLoaded();
    made_ = 0;
    const QStringList before = keptFiles();
    EXPECT_EQ(get(), first);
    EXPECT_EQ(made_, 0) << "read from the shipped folder";
    EXPECT_EQ(keptFiles(), before) << "nothing written to the cache folder";

    // A slot's shipped file holds one key's picture: another key is made, and kept in the cache
    // folder's slot, while the shipped picture still serves its own key.
    const QString slot = QStringLiteral("test-slot/") + QUuid::createUuid().toString();
    const QImage small = sample(GetParam());
    const QImage large = sample(GetParam()).scaled(60, 30);
    int made = 0;
    const auto inSlot = [&](const QString& key, const QImage& picture) {
        return PaintCache::imageInSlot(slot, key, [&] {
            ++made;
            return picture;
        });
    };
    PaintCache::setShippedFolder({});
    ship([&] { inSlot(QStringLiteral("a"), small); });
    PaintCache::setShippedFolder(shipped.path());
    PaintCache::forgetLoaded();
    made = 0;
    EXPECT_EQ(inSlot(QStringLiteral("b"), large), large);
    EXPECT_EQ(made, 1) << "the shipped picture of another key is not handed out";
    PaintCache::forgetLoaded();
    EXPECT_EQ(inSlot(QStringLiteral("a"), small), small);
    EXPECT_EQ(made, 1) << "the cache folder's slot holds b: a is read from the shipped folder";
    PaintCache::forgetLoaded();
    EXPECT_EQ(inSlot(QStringLiteral("b"), large), large);
    EXPECT_EQ(made, 1) << "b is still in the cache folder's slot";

    // Without the folder the picture is made as before.
    PaintCache::setShippedFolder({});
    PaintCache::forgetLoaded();
    made_ = 0;
    EXPECT_EQ(get(), first);
    EXPECT_EQ(made_, 1);
}

INSTANTIATE_TEST_SUITE_P(Formats, PaintCacheTest,
                         ::testing::Values(QImage::Format_ARGB32_Premultiplied, QImage::Format_Alpha8));

} // namespace
