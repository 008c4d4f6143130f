#include "core/platform/platform_channels.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/ui/nav/navigator.h"

#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <qcoro/qcorosignal.h>

namespace {

class QtUrlLauncher : public UrlLauncher
{
public:
    bool open(const QString& address) override { return QDesktopServices::openUrl(QUrl(address)); }
    bool openAppSettings() override
    {
        // Desktop Linux has no settings page per application.
        throw PlatformError(QStringLiteral("unsupported"), QStringLiteral("not supported on this platform"));
    }
};

// One existing file from a window-modal file dialog opened without a nested event loop; awaited by
// its signals.
QCoro::Task<std::optional<QString>> pickOneFile(QString nameFilter, QString startFolder = {})
{
    auto* dialog = new QFileDialog(AppNavigator::state() ? AppNavigator::state()->window() : nullptr);
    dialog->setObjectName(QStringLiteral("PlatformFileDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(nameFilter);
    // Its dates and sizes in the program's language, not the system's.
    const QString language = L10n::current().localeName();
    dialog->setLocale(QLocale(language == u"zh_Hant" ? QStringLiteral("zh_TW") : language));
    if (!startFolder.isEmpty())
        dialog->setDirectory(startFolder);
    QPointer<QFileDialog> guard = dialog;
    std::optional<QString> chosen;
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [&chosen](const QString& f) { chosen = f; });
    dialog->open();
    // The await hears "finished" through a queued call to the dialog: deleted on close, the
    // dialog would be gone before that call, and the pick would never end. It goes only now.
    co_await qCoro(guard.data(), &QDialog::finished);
    if (guard)
        guard->deleteLater();
    co_return chosen;
}

class QtImageFilePicker : public ImageFilePicker
{
public:
    QCoro::Task<std::optional<QString>> pickImage(int, int) override
    {
        // The first pick starts in the user's pictures; the dialog keeps the last folder after that.
        const QString start = picked_ ? QString() : PlatformChannels::galleryFolder();
        picked_ = true;
        const QString label = L10n::text(QStringLiteral("图片"), QStringLiteral("圖片"), QStringLiteral("Images"));
        return pickOneFile(label + QStringLiteral(" (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"), start);
    }

private:
    bool picked_ = false;
};

class QtFilePicker : public FilePicker
{
public:
    QCoro::Task<std::optional<QString>> pickFile(TypeGroup group) override
    {
        QStringList patterns;
        for (const QString& ext : group.extensions)
            patterns << QStringLiteral("*.") + ext;
        return pickOneFile(group.label + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
};

// The file ending of what the bytes are: the member QR album saves PNG, and a PNG named ".jpg"
// shows as broken in some viewers. Anything not recognised keeps the gallery's usual ".jpg".
QString pictureSuffix(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader::imageFormat(&buffer) == "png" ? QStringLiteral(".png") : QStringLiteral(".jpg");
}

class QtGalleryStore : public GalleryStore
{
public:
    bool hasAccess() override { return true; }
    QCoro::Task<bool> requestAccess() override { co_return true; }
    QCoro::Task<void> save(QByteArray bytes, QString name) override
    {
        const QString folder = PlatformChannels::galleryFolder();
        if (!QDir().mkpath(folder))
            throw PlatformError(QStringLiteral("save_failed"), QStringLiteral("cannot create ") + folder);
        // Only the base name is used, so a name can never leave the gallery folder.
        QString base = QFileInfo(name).fileName();
        if (base.isEmpty())
            base = QStringLiteral("image");
        const QString suffix = pictureSuffix(bytes);
        QString path = QDir(folder).filePath(base + suffix);
        for (int i = 1; QFileInfo::exists(path); ++i)
            path = QDir(folder).filePath(QStringLiteral("%1_%2").arg(base).arg(i) + suffix);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw PlatformError(QStringLiteral("save_failed"), file.errorString());
        co_return;
    }
};

class QtAlertSound : public AlertSound
{
public:
    void play() override { QApplication::beep(); }
};

struct Channels
{
    std::shared_ptr<UrlLauncher> url;
    std::shared_ptr<ImageFilePicker> picker;
    std::shared_ptr<FilePicker> filePicker;
    std::shared_ptr<GalleryStore> gallery;
    std::shared_ptr<AlertSound> sound;
    QString galleryFolder;
};

Channels& channels()
{
    static auto* c = new Channels;
    return *c;
}

template <class T, class Q> T& orDefault(std::shared_ptr<T>& slot)
{
    if (!slot)
        slot = std::make_shared<Q>();
    return *slot;
}

} // namespace

UrlLauncher& PlatformChannels::urlLauncher()
{
    return orDefault<UrlLauncher, QtUrlLauncher>(channels().url);
}
ImageFilePicker& PlatformChannels::imagePicker()
{
    return orDefault<ImageFilePicker, QtImageFilePicker>(channels().picker);
}
FilePicker& PlatformChannels::filePicker()
{
    return orDefault<FilePicker, QtFilePicker>(channels().filePicker);
}
GalleryStore& PlatformChannels::gallery()
{
    return orDefault<GalleryStore, QtGalleryStore>(channels().gallery);
}
AlertSound& PlatformChannels::alertSound()
{
    return orDefault<AlertSound, QtAlertSound>(channels().sound);
}

void PlatformChannels::setUrlLauncher(std::shared_ptr<UrlLauncher> l)
{
    channels().url = std::move(l);
}
void PlatformChannels::setImagePicker(std::shared_ptr<ImageFilePicker> p)
{
    channels().picker = std::move(p);
}
void PlatformChannels::setFilePicker(std::shared_ptr<FilePicker> p)
{
    channels().filePicker = std::move(p);
}
void PlatformChannels::setGallery(std::shared_ptr<GalleryStore> g)
{
    channels().gallery = std::move(g);
}
void PlatformChannels::setAlertSound(std::shared_ptr<AlertSound> s)
{
    channels().sound = std::move(s);
}
void PlatformChannels::reset()
{
    channels() = Channels{};
}

void PlatformChannels::setGalleryFolder(QString folder)
{
    channels().galleryFolder = std::move(folder);
}

QString PlatformChannels::galleryFolder()
{
    if (!channels().galleryFolder.isEmpty())
        return channels().galleryFolder;
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}
