#pragma once

#include "packages/talvo_updater/src/update_contract.h"
#include "packages/talvo_updater/src/update_transport.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace talvo {

using UpdateProgress = std::function<void(qint64 received, qint64 expected)>;

class WindowsInstallerStore
{
public:
    virtual ~WindowsInstallerStore() = default;
    // The path of the verified installer file of the manifest, downloaded when not already cached.
    virtual QCoro::Task<QString> obtain(UpdateToken token, WindowsUpdateConfig config, WindowsUpdateManifest manifest,
                                        UpdateProgress progress, std::shared_ptr<WindowsUpdateTransport> transport) = 0;
    // Whether path is this manifest's cached installer and still has the declared size and SHA-256.
    virtual QCoro::Task<bool> validate(UpdateToken token, WindowsUpdateConfig config, WindowsUpdateManifest manifest,
                                       QString path) = 0;
};

// Installers live in <cache base>/Talvo/Updates/<product>/<sha256>.exe; a download goes to the same
// name with ".part" appended and is renamed once verified. Folders and files that are links, or that
// resolve elsewhere, are refused; only those two files are ever deleted.
class LocalWindowsInstallerStore : public WindowsInstallerStore
{
public:
    struct Paths
    {
        QString updateRoot;
        QString productFolder;
        QString installerFile;
        QString partialFile;
    };

    // cacheBase gives the per-user cache folder; the default is the local application data folder on
    // Windows and the XDG cache folder elsewhere.
    explicit LocalWindowsInstallerStore(std::function<QString()> cacheBase = defaultCacheBase);

    static QString defaultCacheBase();
    // Throws UpdateFileSystemException when there is no cache folder.
    Paths pathsFor(const WindowsUpdateConfig& config, const WindowsUpdateManifest& manifest) const;

    QCoro::Task<QString> obtain(UpdateToken token, WindowsUpdateConfig config, WindowsUpdateManifest manifest,
                                UpdateProgress progress, std::shared_ptr<WindowsUpdateTransport> transport) override;
    QCoro::Task<bool> validate(UpdateToken token, WindowsUpdateConfig config, WindowsUpdateManifest manifest,
                               QString path) override;

private:
    std::function<QString()> cacheBase_;
};

} // namespace talvo
