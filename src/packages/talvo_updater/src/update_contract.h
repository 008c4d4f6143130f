#pragma once

#include "packages/talvo_updater/src/update_trust.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace talvo {

enum class WindowsUpdateProduct { velisa, mercavo };

class WindowsUpdateProducts
{
public:
    static QList<WindowsUpdateProduct> all();
    static QString identifier(WindowsUpdateProduct product);
    static QString installerFileName(WindowsUpdateProduct product);
};

// Where the update server and the maker's website are reached. Deployment values: the host names
// come from the settings file; the ports default to the published ones.
struct WindowsUpdateEndpoints
{
    QString updateHost;
    int updatePort = 18080;
    QString websiteHost;
    int websitePort = -1; // the https default

    // Reads "updateServerHost", "updateServerPort", "websiteHost" and "websitePort" through lookup;
    // an empty answer keeps the default port.
    static WindowsUpdateEndpoints fromSettings(const std::function<QString(const QString&)>& lookup);

    QUrl manifestUri(WindowsUpdateProduct product) const;
    QList<QUrl> installerUris(WindowsUpdateProduct product) const;
};

class UpdateVersion
{
public:
    // Throws UpdateFormatException.
    static UpdateVersion parse(const QString& text);
    int compareTo(const UpdateVersion& other) const;
    int majorPart() const { return parts_[0]; }
    int minorPart() const { return parts_[1]; }
    int patchPart() const { return parts_[2]; }

private:
    UpdateVersion(int a, int b, int c) : parts_{a, b, c} {}
    int parts_[3];
};

// The running program as the updater sees it. The product is always mercavo.
class WindowsUpdateConfig
{
public:
    // Throws UpdateArgumentException naming the parameter.
    WindowsUpdateConfig(qint64 currentBuildNumber, const QString& currentInstallationDirectory,
                        const QString& currentVersion, WindowsUpdateEndpoints endpoints,
                        const UpdateTrust& trust = UpdateTrust::builtIn());

    WindowsUpdateProduct product() const { return WindowsUpdateProduct::mercavo; }
    QString currentVersion() const { return currentVersion_; }
    qint64 currentBuildNumber() const { return currentBuildNumber_; }
    QString installerIdentity() const { return installerIdentity_; }
    QString currentInstallationDirectory() const { return currentInstallationDirectory_; }
    const WindowsUpdateEndpoints& endpoints() const { return endpoints_; }

    QUrl manifestUri() const;
    bool allowsInstallerUri(const QUrl& uri) const;
    QStringList installerArguments() const;

    // A drive path ("C:\..." or "C:/...") or a UNC path ("\\server\share...").
    static bool isAbsoluteWindowsPath(const QString& path);
    // Whether this program's folder can be replaced by an installer here. Where it cannot, the
    // updater stays off and one debug line says why.
    static bool isUpdateTarget(const QString& installationDirectory);

private:
    qint64 currentBuildNumber_;
    QString currentInstallationDirectory_;
    QString currentVersion_;
    QString installerIdentity_;
    WindowsUpdateEndpoints endpoints_;
};

class WindowsUpdateManifest
{
public:
    // Throws UpdateFormatException (UpdateDecodeException for bytes that are not UTF-8 JSON).
    static WindowsUpdateManifest parse(const QByteArray& payload, const WindowsUpdateConfig& config);

    bool isNewerThan(const WindowsUpdateConfig& config) const;
    int compareReleaseTo(const WindowsUpdateManifest& other) const;
    bool matches(const WindowsUpdateConfig& config) const;

    WindowsUpdateProduct product() const { return product_; }
    QString version() const { return version_; }
    qint64 buildNumber() const { return buildNumber_; }
    QString installerIdentity() const { return installerIdentity_; }
    QUrl installerUri() const { return installerUri_; }
    QString sha256() const { return sha256_; }
    qint64 sizeBytes() const { return sizeBytes_; }
    QDateTime publishedAt() const { return publishedAt_; }

    bool operator==(const WindowsUpdateManifest& other) const;

private:
    WindowsUpdateManifest() = default;
    WindowsUpdateProduct product_ = WindowsUpdateProduct::mercavo;
    QString version_;
    qint64 buildNumber_ = 0;
    QString installerIdentity_;
    QUrl installerUri_;
    QString sha256_;
    qint64 sizeBytes_ = 0;
    QDateTime publishedAt_;
};

// Checks the signed envelope and returns the payload bytes. Throws UpdateFormatException.
QByteArray verifySignedWindowsManifest(const QByteArray& envelope, const UpdateTrust& trust = UpdateTrust::builtIn());

inline constexpr qint64 kMaxManifestBytes = 1048576;
inline constexpr qint64 kMaxInstallerBytes = 536870912;

// An address as the update rules compare and report it: fully encoded.
inline QString urlText(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

} // namespace talvo
