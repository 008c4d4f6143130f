/*
 * Copies one picture per call into the Pictures folder or an album below it, without overwriting
 * what is there. The handler checks the source, makes the folder, looks for a free name and then
 * copies. Failures on the way answer false rather than an error.
 */
#include "runner/plugins/native_plugins.h"
#include "runner/plugins/plugin_channel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QStandardPaths>

// "saveImage" {"path", "albumName"}: copies the picture into the user's Pictures folder (an album
// is a sub-folder); answers true when it was saved.
namespace {

// Only the last part of a name: an album or file name must not lead out of the Pictures folder.
QString safeName(const QString& name)
{
    // "/a/b.png" gives "b.png" and "../x" gives "x"; a name ending in a slash gives nothing. The
    // caller refuses an empty file name, but takes an empty album as the Pictures folder itself.
    QString base = QFileInfo(name).fileName();
    return base == QLatin1String("..") || base == QLatin1String(".") ? QString() : base;
}

class GallerySaverPlugin
{
public:
    explicit GallerySaverPlugin(EngineHostPluginRegistrar* registrar)
        : channel_(registrar, QStringLiteral("gallery_saver"))
    {
        channel_.setHandler([](const engine::MethodCall& call, const PluginChannel::Result& result) {
            if (call.method != QLatin1String("saveImage")) {
                result.notImplemented();
                return;
            }
            const QJsonObject args = call.args.toObject();
            const QString source = args.value(QStringLiteral("path")).toString();
            const QString fileName = safeName(source);
            if (fileName.isEmpty() || !QFileInfo(source).isFile()) {
                result.success(false);
                return;
            }
            QDir target(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
            const QString album = safeName(args.value(QStringLiteral("albumName")).toString());
            if (!album.isEmpty())
                target.setPath(target.filePath(album));
            if (!target.mkpath(QStringLiteral("."))) {
                result.success(false);
                return;
            }
            QString destination = target.filePath(fileName);
            // Each try starts from the original name, so the numbers do not pile up: with
            // photo.png and photo (1).png taken, the next is photo (2).png.
            for (int n = 1; QFileInfo::exists(destination); ++n) {
                const QFileInfo info(fileName);
                destination = target.filePath(
                    QStringLiteral("%1 (%2).%3").arg(info.completeBaseName()).arg(n).arg(info.suffix()));
            }
            // QFile::copy does not overwrite, so a file that appears under this name after the
            // check makes the answer false.
            result.success(QFile::copy(source, destination));
        });
    }

private:
    PluginChannel channel_;
};

} // namespace

void GallerySaverPluginRegisterWithRegistrar(EngineHostPluginRegistrarRef registrar)
{
    if (registrar)
        registrar->keep(std::make_shared<GallerySaverPlugin>(registrar));
}
