#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>

// A failure reported by a platform facility, with its code ("photo_access_denied", ...).
class PlatformError : public std::runtime_error
{
public:
    PlatformError(QString code, QString message)
        : std::runtime_error((code + QStringLiteral(": ") + message).toStdString()), code_(std::move(code)),
          message_(std::move(message))
    {}
    const QString& code() const { return code_; }
    const QString& message() const { return message_; }

private:
    QString code_;
    QString message_;
};

// Opens an address in the application that handles it (the default browser for web addresses).
class UrlLauncher
{
public:
    virtual ~UrlLauncher() = default;
    virtual bool open(const QString& address) = 0;
    // This application's page of the system settings.
    virtual bool openAppSettings() = 0;
};

// Lets the user choose one picture file; the path, or none when cancelled.
class ImageFilePicker
{
public:
    virtual ~ImageFilePicker() = default;
    virtual QCoro::Task<std::optional<QString>> pickImage(int maxWidth, int quality) = 0;
};

// Lets the user choose one file of a labelled group of extensions ("consent": jpg, png, pdf);
// the path, or none when cancelled.
class FilePicker
{
public:
    struct TypeGroup
    {
        QString label;
        QStringList extensions; // without the dot
    };
    virtual ~FilePicker() = default;
    virtual QCoro::Task<std::optional<QString>> pickFile(TypeGroup group) = 0;
};

// The system picture gallery.
class GalleryStore
{
public:
    virtual ~GalleryStore() = default;
    virtual bool hasAccess() = 0;
    virtual QCoro::Task<bool> requestAccess() = 0;
    // Stores the bytes as a picture called name; throws on failure.
    virtual QCoro::Task<void> save(QByteArray bytes, QString name) = 0;
};

// The operating system's alert sound.
class AlertSound
{
public:
    virtual ~AlertSound() = default;
    virtual void play() = 0;
};

// The registry of the platform facilities. The program registers its own at start-up; until then
// the Qt ones of this platform are used. Tests put fakes in and call reset() afterwards.
class PlatformChannels
{
public:
    static UrlLauncher& urlLauncher();
    static ImageFilePicker& imagePicker();
    static FilePicker& filePicker();
    static GalleryStore& gallery();
    static AlertSound& alertSound();

    static void setUrlLauncher(std::shared_ptr<UrlLauncher> launcher);
    static void setImagePicker(std::shared_ptr<ImageFilePicker> picker);
    static void setFilePicker(std::shared_ptr<FilePicker> picker);
    static void setGallery(std::shared_ptr<GalleryStore> gallery);
    static void setAlertSound(std::shared_ptr<AlertSound> sound);
    static void reset();

    // The folder the Qt gallery writes into: the user's Pictures folder, unless one was set (tests
    // set their own; reset() goes back to Pictures).
    static QString galleryFolder();
    static void setGalleryFolder(QString folder);
};
