/*
 * Gets a picture path from the registered image picker, optionally passes the picture through the
 * crop page, and finishes the bytes on the PhotoWork threads. Callers get the same empty optional
 * for a cancelled pick, a PlatformError from the picker and a crop that failed or gave no result.
 * Both picking coroutines watch the context widget through a QPointer, since it can be destroyed
 * while they are suspended. Saving to the gallery is a separate path that reports std::exception
 * failures as false.
 */
#include "core/platform/photo_picker.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/platform/crop_image_page.h"
#include "core/platform/device_services.h"
#include "core/platform/photo_work.h"
#include "core/platform/platform_channels.h"

#include <QDebug>
#include <QFile>
#include <QPointer>
#include <QWidget>

namespace {

// Throws when the file cannot be opened. cropStep catches that and gives no result, while on the
// uncropped path of pick it reaches whoever awaits pick.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + path + ": " + file.errorString()).toStdString());
    return file.readAll();
}

struct DeniedTexts
{
    QString cameraTitle, cameraMessage, photoTitle, photoMessage;
};

} // namespace

QCoro::Task<std::optional<QByteArray>> PhotoPicker::pick(QWidget* context, bool crop, bool circle)
{
    // The texts are taken before anything waits, so a language change meanwhile does not mix them.
    const DeniedTexts texts{L10n::text(QStringLiteral("无法使用相机"), QStringLiteral("無法使用相機"),
                                       QStringLiteral("Camera unavailable")),
                            L10n::text(QStringLiteral("请在iPhone的设置-隐私-相机中允许访问相机"),
                                       QStringLiteral("請在 iPhone 的「設定－隱私權－相機」中允許存取相機"),
                                       QStringLiteral("Allow camera access in iPhone Settings > Privacy > Camera.")),
                            L10n::text(QStringLiteral("无法访问相册"), QStringLiteral("無法存取相簿"),
                                       QStringLiteral("Photos unavailable")),
                            L10n::text(QStringLiteral("请在iPhone的设置-隐私-相册中允许访问相册"),
                                       QStringLiteral("請在 iPhone 的「設定－隱私權－照片」中允許存取照片"),
                                       QStringLiteral("Allow photo access in iPhone Settings > Privacy > Photos."))};
    QPointer<QWidget> caller = context;
    std::optional<QString> path;
    std::optional<PlatformError> failure;
    try {
        // The Qt picker ignores both arguments, so the picture behind the path can be wider than
        // kMaxWidth.
        path = co_await PlatformChannels::imagePicker().pickImage(kMaxWidth, 100);
    } catch (const PlatformError& e) {
        // C++ forbids co_await inside a catch handler, so the error is copied out and the alerts
        // are awaited after the block.
        failure = e;
    }
    if (failure) {
        if (failure->code() == QLatin1String("camera_access_denied"))
            co_await PermissionGuide::showSettingsAlert(texts.cameraMessage, texts.cameraTitle);
        else if (failure->code() == QLatin1String("photo_access_denied"))
            co_await PermissionGuide::showSettingsAlert(texts.photoMessage, texts.photoTitle);
        else
            qDebug().noquote() << "PhotoPicker pickImage error: " + QString::fromUtf8(failure->what());
        co_return std::nullopt;
    }
    if (!path)
        co_return std::nullopt;
    // Asking for a circle implies the crop step, even when crop is false.
    if (crop || circle) {
        // A context that was given but is now gone ends the pick; a null context from the start
        // carries on.
        if (context && !caller)
            co_return std::nullopt;
        const std::optional<QByteArray> cropped = co_await cropStep(caller, *path, circle);
        if (!cropped)
            co_return std::nullopt;
        if (circle)
            co_return co_await PhotoWork::run(&PhotoWork::blackenOutsideCircle, *cropped);
        // Cropped bytes that are already an upright JPEG come back untouched, without a second
        // lossy encoding.
        co_return co_await PhotoWork::run(&PhotoWork::ensureUprightJpeg, *cropped);
    }
    const QByteArray bytes = readFile(*path);
    co_return co_await PhotoWork::run(&PhotoWork::ensureUprightJpeg, bytes);
}

QCoro::Task<std::optional<QByteArray>> PhotoPicker::cropStep(QWidget* context, QString path, bool circle)
{
    QPointer<QWidget> caller = context;
    try {
        const QByteArray picked = readFile(path);
        // Turned upright before the page opens, so that the page gets pixels already stored the
        // way they are shown.
        const QByteArray upright = co_await PhotoWork::run(&PhotoWork::ensureUprightJpeg, picked);
        if (context && !caller)
            co_return std::nullopt;
        const PageResultValue r =
            co_await AppNavigator::pushAdaptive(new CropImagePage(upright, circle), PresentKind::full);
        if (!r.isValid())
            co_return std::nullopt;
        co_return r.toByteArray();
    } catch (const std::exception& e) {
        qDebug().noquote() << "PhotoPicker crop error: " + QString::fromUtf8(e.what());
        co_return std::nullopt;
    }
}

QCoro::Task<bool> Gallery::saveImage(QByteArray bytes, QString name)
{
    try {
        GalleryStore& store = PlatformChannels::gallery();
        // Access is requested only when it is not already held; a refusal returns false without a
        // log line.
        if (!store.hasAccess() && !co_await store.requestAccess())
            co_return false;
        co_await store.save(std::move(bytes), std::move(name));
        co_return true;
    } catch (const std::exception& e) {
        qDebug().noquote() << "Gallery.saveImage failed: " + QString::fromUtf8(e.what());
        co_return false;
    }
}
