// The Qt gallery writing into a folder of the test's own: each file named by what its bytes are,
// numbered on a clash, and never outside the folder.

#include "core/platform/photo_picker.h"
#include "core/platform/platform_channels.h"
#include "photo_samples.h"
#include "support/await_task.h"
#include "support/language_scope.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives empty bytes, so a missing picture fails the comparison
// instead of stopping the test.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(QtGalleryStore, NamesEachPictureByItsFormatAndNumbersClashes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The gallery folder is static state, so it is reset before the test sets its own and again at
    // the end.
    PlatformChannels::reset();
    PlatformChannels::setGalleryFolder(folder.path());
    const QByteArray png = samples::encode(samples::halves(8, 8), "png");
    const QByteArray jpeg = samples::encode(samples::halves(8, 8), "jpeg");
    // The order matters, because each step meets the files left by those before it. Clashes are
    // judged on the full name: qrcode.jpg is free although qrcode.png exists, and the third PNG
    // skips to qrcode_2.png. Unrecognised bytes fall back to .jpg, and "../away" loses its folder
    // part.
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
    // Steps run in clash order and the folder lists by name, so both lists are sorted before they
    // are compared.
    written.sort();
    expected.sort();
    EXPECT_EQ(written, expected) << "nothing else written";
    EXPECT_FALSE(QFileInfo::exists(QDir(folder.path()).filePath(QStringLiteral("../away.png"))));

    PlatformChannels::reset();
    // Shows that the reset really returned to the system's pictures folder, so later tests do not
    // inherit the temporary one.
    EXPECT_EQ(PlatformChannels::galleryFolder(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
}

} // namespace

namespace {

// The Qt image picker's file dialog speaks the program's language, its filter included, and its
// first pick starts in the pictures folder rather than wherever the program was started.
struct PickerLanguage
{
    S::Kind kind;
    // Only the beginning of the filter is compared, up to the bracket, which leaves the list of
    // file patterns free to change.
    QString filterStart;
    // Both Chinese scripts expect the same language here, so the filter text is what tells them
    // apart.
    QLocale::Language locale;
};

class QtImagePickerDialog : public ::testing::TestWithParam<PickerLanguage>
{};

QFileDialog* openDialog()
{
    // Searches the top-level widgets, since the picker hands out no pointer to its dialog. The
    // visibility test passes over a dialog that was closed but not yet deleted.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->objectName() == u"PlatformFileDialog" && d->isVisible())
            return d;
    return nullptr;
}

TEST_P(QtImagePickerDialog, SpeaksTheProgramsLanguageAndStartsInThePictures)
{
    const PickerLanguage& want = GetParam();
    LanguageScope language(want.kind);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    PlatformChannels::reset();
    PlatformChannels::setGalleryFolder(folder.path());
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "first pick" : "second pick");
        QCoro::Task<std::optional<QString>> pick = PlatformChannels::imagePicker().pickImage(828, 100);
        QFileDialog* dialog = nullptr;
        // The dialog may appear only once events are processed, so it is polled for up to five
        // seconds. The pointer is set inside the condition and is valid once the wait succeeds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = openDialog()) != nullptr; }, 5000));
        ASSERT_FALSE(dialog->nameFilters().isEmpty());
        EXPECT_TRUE(dialog->nameFilters().first().startsWith(want.filterStart))
            << dialog->nameFilters().first().toStdString();
        EXPECT_EQ(dialog->locale().language(), want.locale);
        if (first)
            EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
        else
            dialog->setDirectory(QDir::tempPath());
        dialog->reject();
        // A rejected dialog yields no path. The task is moved because QCoro tasks cannot be
        // copied.
        EXPECT_EQ(awaitTask(std::move(pick)), std::nullopt);
    }
    PlatformChannels::reset();
}

INSTANTIATE_TEST_SUITE_P(Languages, QtImagePickerDialog,
                         ::testing::Values(PickerLanguage{S::Kind::Zh, QStringLiteral("图片 ("), QLocale::Chinese},
                                           PickerLanguage{S::Kind::ZhHant, QStringLiteral("圖片 ("), QLocale::Chinese},
                                           PickerLanguage{S::Kind::En, QStringLiteral("Images ("), QLocale::English}));

} // namespace
