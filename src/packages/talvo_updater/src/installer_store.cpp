/*
 * Keeps downloaded installers in a per-product cache folder and hands out a path only after size
 * and SHA-256 match the manifest. Obtaining one reuses a matching cached file, or else streams the
 * download into a partial file, verifies it and renames it into place. Validating runs the same
 * match on a path given by the caller. The folder and file checks are repeated around the slow
 * steps, because the disk can change while a coroutine is suspended.
 */
#include "packages/talvo_updater/src/installer_store.h"

#include "packages/talvo_updater/src/update_errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <atomic>

namespace talvo {

namespace {

using Paths = LocalWindowsInstallerStore::Paths;

// Bounds the memory used for hashing and also how much is read before a cancellation is noticed.
constexpr qint64 kHashChunk = 1024 * 1024;

#ifdef _WIN32
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
// File names differ by case here: ignoring it would match a different file.
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

bool samePath(const QString& a, const QString& b)
{
    return QDir::fromNativeSeparators(a).compare(QDir::fromNativeSeparators(b), kPathCase) == 0;
}

// QFileInfo::exists() follows links and is false for a dangling one, so the link test is needed to
// see that entry at all.
bool entryExists(const QFileInfo& info)
{
    return info.exists() || info.isSymLink();
}
bool isLink(const QFileInfo& info)
{
    return info.isSymLink() || info.isJunction();
}

// Walks from the folder up to the root, where the parent equals the folder itself and the loop
// ends. Missing levels pass, so this can run before the folders are created.
void checkFolderChain(const QString& folder)
{
    QString current = folder;
    while (true) {
        const QFileInfo info(current);
        if (entryExists(info) && (isLink(info) || !info.isDir())) {
            throw UpdateFileSystemException(QStringLiteral("安装器缓存目录包含链接或非目录"), current);
        }
        const QString parent = info.absolutePath();
        if (samePath(parent, current))
            break;
        current = parent;
    }
}

void checkCacheFolders(const Paths& paths)
{
    checkFolderChain(paths.productFolder);
    for (const QString& folder : {paths.updateRoot, paths.productFolder}) {
        const QFileInfo info(folder);
        if (!entryExists(info))
            continue;
        // The canonical path has links resolved, so a difference from the expected path shows that
        // the folder really lies elsewhere.
        if (isLink(info) || !info.isDir() || !samePath(info.canonicalFilePath(), folder)) {
            throw UpdateFileSystemException(QStringLiteral("安装器缓存目录包含链接或路径不一致"), folder);
        }
    }
}

void checkCacheFile(const QString& file)
{
    const QFileInfo info(file);
    if (!entryExists(info))
        return;
    if (isLink(info) || !info.isFile()) {
        throw UpdateFileSystemException(QStringLiteral("安装器缓存文件包含链接或不是普通文件"), file);
    }
    if (!samePath(info.canonicalFilePath(), file)) {
        throw UpdateFileSystemException(QStringLiteral("安装器缓存文件路径不一致"), file);
    }
}

// Refuses any path but the two cache files of this manifest. A file that is already gone counts as
// success, so callers need not test for it first.
void deleteOwned(const QString& file, const Paths& paths)
{
    if (!samePath(file, paths.installerFile) && !samePath(file, paths.partialFile)) {
        throw UpdateFileSystemException(QStringLiteral("拒绝删除非更新缓存文件"), file);
    }
    checkCacheFolders(paths);
    checkCacheFile(file);
    if (QFileInfo::exists(file) && !QFile::remove(file)) {
        throw UpdateFileSystemException(QStringLiteral("无法删除更新缓存文件"), file);
    }
}

// SHA-256 of a file, streamed in chunks on a worker thread so a large installer never stalls the UI.
QCoro::Task<std::optional<QString>> hashFile(QString file, UpdateToken token)
{
    // Shared by the cancel callback and the worker, so the flag lives as long as either still
    // holds it.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto unregister = token->onCancel([stop] { stop->store(true); });
    QFuture<std::optional<QString>> work = QtConcurrent::run([file, stop]() -> std::optional<QString> {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        while (!f.atEnd()) {
            if (stop->load())
                return std::nullopt;
            const QByteArray chunk = f.read(kHashChunk);
            // An empty read with an error must end the loop, since atEnd() might never become true
            // after a failed read.
            if (chunk.isEmpty() && f.error() != QFile::NoError)
                return std::nullopt;
            hash.addData(chunk);
        }
        return QString::fromLatin1(hash.result().toHex());
    });
    std::optional<QString> digest = co_await work;
    // The callback is removed once the worker has finished. A stopped or failed read arrives here
    // as an empty digest, not as an exception.
    unregister();
    co_return digest;
}

QCoro::Task<bool> fileMatches(QString file, WindowsUpdateManifest manifest, UpdateToken token, Paths paths)
{
    token->throwIfCancelled();
    checkCacheFolders(paths);
    checkCacheFile(file);
    const QFileInfo info(file);
    // The size comparison is cheap and spares hashing a file that cannot match.
    if (!info.exists() || info.size() != manifest.sizeBytes())
        co_return false;
    const std::optional<QString> digest = co_await hashFile(file, token);
    token->throwIfCancelled();
    // Hashing suspended this coroutine, so cancellation, folders and file are looked at again
    // before the digest is believed.
    checkCacheFolders(paths);
    checkCacheFile(file);
    // An empty digest gives false. toHex() writes lower-case digits and the comparison is
    // case-sensitive, so the manifest's digest must be lower case too.
    co_return digest&&* digest == manifest.sha256() && QFileInfo(file).size() == manifest.sizeBytes();
}

template <typename F> void quietly(F&& step)
{
    try {
        step();
    } catch (...) {}
}

} // namespace

LocalWindowsInstallerStore::LocalWindowsInstallerStore(std::function<QString()> cacheBase)
    : cacheBase_(std::move(cacheBase))
{}

QString LocalWindowsInstallerStore::defaultCacheBase()
{
#ifdef _WIN32
    return qEnvironmentVariable("LOCALAPPDATA");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
#endif
}

// The file is named by its digest: a digest abc gives <base>/Talvo/Updates/<product>/abc.exe, with
// abc.exe.part beside it while downloading. Installers with different digests therefore never
// share a file.
Paths LocalWindowsInstallerStore::pathsFor(const WindowsUpdateConfig& config,
                                           const WindowsUpdateManifest& manifest) const
{
    const QString base = cacheBase_ ? cacheBase_() : QString();
    if (base.isEmpty())
        throw UpdateFileSystemException(QStringLiteral("找不到 Windows 本地应用缓存目录"), QString());
    Paths p;
    p.updateRoot = QDir::cleanPath(QFileInfo(base + QStringLiteral("/Talvo/Updates")).absoluteFilePath());
    p.productFolder = p.updateRoot + QLatin1Char('/') + WindowsUpdateProducts::identifier(config.product());
    p.installerFile = p.productFolder + QLatin1Char('/') + manifest.sha256() + QStringLiteral(".exe");
    p.partialFile = p.installerFile + QStringLiteral(".part");
    return p;
}

QCoro::Task<QString> LocalWindowsInstallerStore::obtain(UpdateToken token, WindowsUpdateConfig config,
                                                        WindowsUpdateManifest manifest, UpdateProgress progress,
                                                        std::shared_ptr<WindowsUpdateTransport> transport)
{
    token->throwIfCancelled();
    if (!manifest.matches(config))
        throw UpdateFormatException(QStringLiteral("安装器清单与当前产品身份不一致"));
    const Paths paths = pathsFor(config, manifest);
    const qint64 size = manifest.sizeBytes();
    auto report = [&](qint64 received) {
        if (progress)
            progress(received, size);
    };

    // Has to come before mkpath, which would follow a link in the chain and create folders at its
    // target.
    checkFolderChain(paths.productFolder);
    token->throwIfCancelled();
    if (!QDir().mkpath(paths.productFolder)) {
        throw UpdateFileSystemException(QStringLiteral("无法创建安装器缓存目录"), paths.productFolder);
    }
    token->throwIfCancelled();
    checkCacheFolders(paths);

    if (co_await fileMatches(paths.installerFile, manifest, token, paths)) {
        report(size);
        // The progress callback runs caller code that may cancel, hence another check after it.
        token->throwIfCancelled();
        co_return paths.installerFile;
    }

    // Whatever lies here failed the match. It must go before the download, because QFile::rename
    // does not overwrite an existing file.
    deleteOwned(paths.installerFile, paths);
    deleteOwned(paths.partialFile, paths);
    token->throwIfCancelled();

    std::optional<UpdateDownloadResponse> response;
    std::function<void()> unregister;
    QFile partial(paths.partialFile);
    std::exception_ptr failure;
    try {
        // Named first: g++ 12 destroys temporaries of a throwing co_await expression twice.
        const QUrl address = manifest.installerUri();
        response = co_await transport->openInstaller(address, token, config);
        // Cancelling closes the response at once instead of waiting for the next check between
        // chunks.
        unregister = token->onCancel([close = response->close] { close(); });
        // A missing length is accepted, as the loop below counts the bytes itself.
        if (response->contentLength && *response->contentLength != size) {
            throw UpdateFormatException(QStringLiteral("安装器 Content-Length 与清单不一致"));
        }
        checkCacheFolders(paths);
        checkCacheFile(paths.partialFile);
        if (!partial.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            throw UpdateFileSystemException(QStringLiteral("无法写入安装器缓存文件"), paths.partialFile);
        }
        report(0);
        qint64 count = 0;
        while (auto chunk = co_await response->body->next()) {
            // Tested before writing, so count never passes size and the subtraction cannot go
            // negative. With size 100 and count 90, a chunk of 11 exceeds the 10 left and is
            // refused.
            if (chunk->size() > size - count || count + chunk->size() > kMaxInstallerBytes) {
                throw UpdateFormatException(QStringLiteral("安装器超过清单声明的大小"));
            }
            if (partial.write(*chunk) != chunk->size()) {
                throw UpdateFileSystemException(QStringLiteral("无法写入安装器缓存文件"), paths.partialFile);
            }
            token->throwIfCancelled();
            count += chunk->size();
            report(count);
        }
        token->throwIfCancelled();
        // The data must leave QFile's buffer before fileMatches reads the file through a separate
        // handle.
        if (!partial.flush())
            throw UpdateFileSystemException(QStringLiteral("无法写入安装器缓存文件"), paths.partialFile);
        partial.close();
        // A body that ended early is rejected here without hashing.
        bool matches = count == size;
        if (matches)
            matches = co_await fileMatches(paths.partialFile, manifest, token, paths);
        if (!matches)
            throw UpdateFormatException(QStringLiteral("安装器大小或 SHA-256 校验失败"));

        checkCacheFolders(paths);
        checkCacheFile(paths.installerFile);
        token->throwIfCancelled();
        if (!QFile::rename(paths.partialFile, paths.installerFile)) {
            throw UpdateFileSystemException(QStringLiteral("无法保存安装器缓存文件"), paths.installerFile);
        }
        // Cancelling at this point fails the call but leaves the verified installer in the cache,
        // where the next call can reuse it.
        token->throwIfCancelled();
        checkCacheFolders(paths);
        checkCacheFile(paths.installerFile);
    } catch (...) {
        // Held until the clean-up below is done, which runs after success and failure alike.
        failure = std::current_exception();
    }

    // Clean-up runs in full whatever failed before; a failing step does not skip the next.
    quietly([&] {
        if (unregister)
            unregister();
    });
    quietly([&] {
        if (response && response->close)
            response->close();
    });
    quietly([&] {
        if (response && response->body)
            response->body->cancel();
    });
    quietly([&] {
        if (partial.isOpen())
            partial.close();
    });
    // Comes after the close because Windows does not normally delete an open file. After a
    // successful rename there is no partial file left and this does nothing.
    quietly([&] { deleteOwned(paths.partialFile, paths); });

    if (failure) {
        // Closing the response on cancel can surface as some other error, so a cancelled token
        // takes precedence over the stored one.
        if (token->cancelled())
            throw UpdateCancelledException();
        std::rethrow_exception(failure);
    }
    co_return paths.installerFile;
}

// A manifest for another product, a different path or changed contents give false, while
// cancellation and links in the cache throw.
QCoro::Task<bool> LocalWindowsInstallerStore::validate(UpdateToken token, WindowsUpdateConfig config,
                                                       WindowsUpdateManifest manifest, QString path)
{
    token->throwIfCancelled();
    if (!manifest.matches(config))
        co_return false;
    const Paths paths = pathsFor(config, manifest);
    const QString normalised = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The path must also equal its own cleaned absolute form, so a relative path or one with ".."
    // is refused even if it leads to the same file.
    if (!samePath(path, paths.installerFile) || !samePath(path, normalised))
        co_return false;
    co_return co_await fileMatches(paths.installerFile, manifest, token, paths);
}

} // namespace talvo
