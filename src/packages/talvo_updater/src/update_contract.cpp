/*
 * Decides whether a signed release description fits this program. verifySignedWindowsManifest
 * checks the envelope and returns the payload bytes; WindowsUpdateManifest::parse turns such bytes
 * into a manifest after comparing them with a WindowsUpdateConfig, and isNewerThan then tells
 * whether it is an upgrade. parse checks no signature, so callers must verify first. Installer
 * addresses are built by WindowsUpdateEndpoints and compared as encoded text. Refused input ends
 * in an exception, not in a partly filled manifest.
 */
#include "packages/talvo_updater/src/update_contract.h"

#include "packages/talvo_updater/src/strict_json.h"
#include "packages/talvo_updater/src/update_errors.h"

#include <QDate>
#include <QDebug>
#include <QRegularExpression>
#include <QTime>
#include <QTimeZone>

#include <set>
#include <string>

namespace talvo {

namespace {

using Json = nlohmann::ordered_json;

bool hasControl(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 32 || c.unicode() == 127)
            return true;
    }
    return false;
}

// Demands exactly these fields: with equal size and every listed key present, there is no room for
// an extra one. It has to run before callers index the object, since looking up a missing key in a
// const Json is undefined.
bool hasKeys(const Json& object, std::initializer_list<const char*> keys)
{
    if (!object.is_object() || object.size() != keys.size())
        return false;
    for (const char* key : keys) {
        if (!object.contains(key))
            return false;
    }
    return true;
}

// The bounds are inclusive. The parser stores numbers without a minus sign as unsigned and
// negative ones as signed, so each kind is compared in its own type. A negative low becomes 0 in
// the unsigned branch; cast directly, -1 would turn into a huge limit.
bool isInt(const Json& v, qint64 low, qint64 high)
{
    if (!StrictJson::isInteger(v))
        return false;
    if (v.is_number_unsigned()) {
        const auto u = v.get<Json::number_unsigned_t>();
        return high >= 0 && u >= static_cast<Json::number_unsigned_t>(std::max<qint64>(low, 0))
            && u <= static_cast<Json::number_unsigned_t>(high);
    }
    const auto i = v.get<Json::number_integer_t>();
    return i >= low && i <= high;
}

bool isText(const Json& v, const QString& expected)
{
    return v.is_string() && QString::fromStdString(v.get<std::string>()) == expected;
}

// Precondition: v is a string, otherwise get throws nlohmann's own type error instead of an update
// exception.
QString textOf(const Json& v)
{
    return QString::fromStdString(v.get<std::string>());
}

[[noreturn]] void refuse(const QString& message)
{
    throw UpdateFormatException(message);
}

QDateTime parsePublishedAt(const Json& v)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,6}))?Z$"));
    if (!v.is_string())
        refuse(QStringLiteral("发布时间必须是 UTC ISO 时间"));
    const auto m = form.match(textOf(v));
    if (!m.hasMatch())
        refuse(QStringLiteral("发布时间必须是 UTC ISO 时间"));
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    const int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    const int second = m.captured(6).toInt();
    // The pattern only fixes digit counts, so 2023-02-30 gets this far and is refused here. Second
    // 60 is refused as well; QTime has no leap second.
    if (!QDate::isValid(year, month, day) || hour > 23 || minute > 59 || second > 59) {
        refuse(QStringLiteral("发布时间包含无效的日期或时间"));
    }
    // Pads and cuts the fraction to three digits: "5" becomes "5000", then 500 ms; "123456"
    // becomes 123 ms, cut and not rounded; no fraction gives 0.
    const int millis = (m.captured(7) + QStringLiteral("000")).left(3).toInt();
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, millis), QTimeZone::utc());
}

} // namespace

QList<WindowsUpdateProduct> WindowsUpdateProducts::all()
{
    return {WindowsUpdateProduct::velisa, WindowsUpdateProduct::mercavo};
}

QString WindowsUpdateProducts::identifier(WindowsUpdateProduct product)
{
    // Anything but velisa yields mercavo, so a new product needs its own case here.
    return product == WindowsUpdateProduct::velisa ? QStringLiteral("velisa") : QStringLiteral("mercavo");
}

QString WindowsUpdateProducts::installerFileName(WindowsUpdateProduct product)
{
    return identifier(product) + QStringLiteral("_setup.exe");
}

WindowsUpdateEndpoints WindowsUpdateEndpoints::fromSettings(const std::function<QString(const QString&)>& lookup)
{
    WindowsUpdateEndpoints e;
    e.updateHost = lookup(QStringLiteral("updateServerHost"));
    e.websiteHost = lookup(QStringLiteral("websiteHost"));
    bool ok = false;
    // toInt leaves ok false for text that is not a number as well, so such a setting keeps the
    // default port.
    if (const int port = lookup(QStringLiteral("updateServerPort")).toInt(&ok); ok)
        e.updatePort = port;
    if (const int port = lookup(QStringLiteral("websitePort")).toInt(&ok); ok)
        e.websitePort = port;
    return e;
}

QUrl WindowsUpdateEndpoints::manifestUri(WindowsUpdateProduct product) const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(updateHost);
    url.setPort(updatePort);
    url.setPath(QStringLiteral("/downloads/updates/windows/") + WindowsUpdateProducts::identifier(product)
                + QStringLiteral(".signed.json"));
    return url;
}

// The website comes first, then the update server, with one path on both; for mercavo it is
// /downloads/mercavo_setup.exe.
QList<QUrl> WindowsUpdateEndpoints::installerUris(WindowsUpdateProduct product) const
{
    const QString path = QStringLiteral("/downloads/") + WindowsUpdateProducts::installerFileName(product);
    QUrl site;
    site.setScheme(QStringLiteral("https"));
    site.setHost(websiteHost);
    // A port of -1 writes no port into the address, which matters because allowsInstallerUri
    // compares whole text.
    site.setPort(websitePort);
    site.setPath(path);
    QUrl server;
    server.setScheme(QStringLiteral("http"));
    server.setHost(updateHost);
    server.setPort(updatePort);
    server.setPath(path);
    return {site, server};
}

UpdateVersion UpdateVersion::parse(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)$"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        refuse(QStringLiteral("版本必须采用 x.y.z 格式"));
    int parts[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const qlonglong value = m.captured(i + 1).toLongLong(&ok);
        // ok catches numbers beyond 64 bits, the limit those that would not fit the int below,
        // such as 2147483648.
        if (!ok || value > 2147483647LL)
            refuse(QStringLiteral("版本数值超出范围"));
        parts[i] = static_cast<int>(value);
    }
    return UpdateVersion(parts[0], parts[1], parts[2]);
}

// Compares numbers from left to right and stops at the first difference, so 1.10.0 ranks above
// 1.9.9, which text order would reverse.
int UpdateVersion::compareTo(const UpdateVersion& other) const
{
    for (int i = 0; i < 3; ++i) {
        if (parts_[i] != other.parts_[i])
            return parts_[i] < other.parts_[i] ? -1 : 1;
    }
    return 0;
}

WindowsUpdateConfig::WindowsUpdateConfig(qint64 currentBuildNumber, const QString& currentInstallationDirectory,
                                         const QString& currentVersion, WindowsUpdateEndpoints endpoints,
                                         const UpdateTrust& trust)
    : currentBuildNumber_(currentBuildNumber), currentInstallationDirectory_(currentInstallationDirectory),
      currentVersion_(currentVersion), installerIdentity_(trust.installerIdentity), endpoints_(std::move(endpoints))
{
    // The result is dropped; only the check counts. It lets isNewerThan parse currentVersion later
    // without failing, and the catch reports a bad value as an argument error.
    try {
        UpdateVersion::parse(currentVersion);
    } catch (const UpdateFormatException& e) {
        throw UpdateArgumentException(QStringLiteral("currentVersion"), currentVersion, e.message());
    }
    if (currentBuildNumber < 0) {
        throw UpdateArgumentException(QStringLiteral("currentBuildNumber"), QString::number(currentBuildNumber),
                                      QStringLiteral("currentBuildNumber"));
    }
    const QString& id = installerIdentity_;
    if (id.isEmpty() || id.trimmed() != id || hasControl(id)) {
        throw UpdateArgumentException(QStringLiteral("installerIdentity"), id, QStringLiteral("installerIdentity"));
    }
    const QString& dir = currentInstallationDirectory_;
    // The folder becomes part of the /DIR= argument, where a quote or control character could
    // break up the command line.
    if (dir.isEmpty() || hasControl(dir) || dir.contains(QLatin1Char('"')) || !isAbsoluteWindowsPath(dir)) {
        throw UpdateArgumentException(QStringLiteral("currentInstallationDirectory"), dir,
                                      QStringLiteral("currentInstallationDirectory"));
    }
}

QUrl WindowsUpdateConfig::manifestUri() const
{
    return endpoints_.manifestUri(product());
}

bool WindowsUpdateConfig::allowsInstallerUri(const QUrl& uri) const
{
    if (!uri.isValid())
        return false;
    // The whole address must be equal, so an added query, another port or another path is refused.
    const QString text = urlText(uri);
    for (const QUrl& allowed : endpoints_.installerUris(product())) {
        if (urlText(allowed) == text)
            return true;
    }
    return false;
}

QStringList WindowsUpdateConfig::installerArguments() const
{
    return {QStringLiteral("/DIR=") + currentInstallationDirectory_};
}

bool WindowsUpdateConfig::isAbsoluteWindowsPath(const QString& path)
{
    // A separator must follow the colon: C:Apps is relative to the current folder of that drive
    // and does not match.
    static const QRegularExpression drive(QStringLiteral("^[a-zA-Z]:[\\\\/]"));
    static const QRegularExpression unc(QStringLiteral("^\\\\\\\\[^\\\\/]+\\\\[^\\\\/]+"));
    return drive.match(path).hasMatch() || unc.match(path).hasMatch();
}

bool WindowsUpdateConfig::isUpdateTarget(const QString& installationDirectory)
{
#ifdef _WIN32
    if (isAbsoluteWindowsPath(installationDirectory))
        return true;
    qDebug().noquote() << "Online update off: the program folder" << installationDirectory
                       << "is not an absolute Windows path";
    return false;
#else
    qDebug().noquote() << "Online update off: the installer can only replace a Windows program folder, not"
                       << installationDirectory;
    return false;
#endif
}

WindowsUpdateManifest WindowsUpdateManifest::parse(const QByteArray& payload, const WindowsUpdateConfig& config)
{
    if (payload.isEmpty() || payload.size() > kMaxManifestBytes)
        refuse(QStringLiteral("更新清单为空或超过大小限制"));
    const Json root = StrictJson::parse(payload);
    if (!root.is_object())
        refuse(QStringLiteral("更新清单必须是 JSON 对象"));
    // Unknown fields are refused too, so adding one to a manifest makes this parser reject it.
    if (!hasKeys(root,
                 {"schemaVersion", "product", "platform", "channel", "architecture", "installerIdentity", "version",
                  "buildNumber", "installer", "publishedAt"})) {
        refuse(QStringLiteral("更新清单字段不匹配"));
    }
    // isInt with equal bounds asks for one exact value. A manifest for another product or
    // installer identity stops here, even when its signature is valid.
    const bool identityOk = isInt(root["schemaVersion"], 1, 1)
        && isText(root["product"], WindowsUpdateProducts::identifier(config.product()))
        && isText(root["platform"], QStringLiteral("windows")) && isInt(root["channel"], 0, 0)
        && isText(root["architecture"], QStringLiteral("x64"))
        && isText(root["installerIdentity"], config.installerIdentity());
    if (!identityOk)
        refuse(QStringLiteral("更新清单产品、渠道或安装身份不匹配"));

    if (!root["version"].is_string())
        refuse(QStringLiteral("缺少有效的更新版本"));
    const QString version = textOf(root["version"]);
    // Called for its exception; the text itself is stored and parsed again when versions are
    // compared.
    UpdateVersion::parse(version);

    if (!isInt(root["buildNumber"], 1, 2147483647))
        refuse(QStringLiteral("更新构建号无效"));

    const Json& installer = root["installer"];
    if (!installer.is_object())
        refuse(QStringLiteral("缺少有效的安装器信息"));
    if (!hasKeys(installer, {"url", "sha256", "sizeBytes"}))
        refuse(QStringLiteral("安装器字段不匹配"));

    const Json& urlValue = installer["url"];
    if (!urlValue.is_string())
        refuse(QStringLiteral("安装器下载地址无效"));
    const QString urlString = textOf(urlValue);
    bool hasSpace = false;
    for (QChar c : urlString)
        hasSpace = hasSpace || c.isSpace();
    if (urlString.isEmpty() || urlString.trimmed() != urlString || hasSpace || hasControl(urlString)) {
        refuse(QStringLiteral("安装器下载地址无效"));
    }
    const QUrl url(urlString, QUrl::StrictMode);
    // The text must survive the round trip through QUrl unchanged. A host in capitals, for
    // example, comes back in lower case and is refused, so the stored address is spelled just as
    // the allowed one.
    if (!url.isValid() || urlText(url) != urlString || !config.allowsInstallerUri(url)) {
        refuse(QStringLiteral("安装器不在官网渠道地址范围内"));
    }

    static const QRegularExpression hex(QStringLiteral("^[a-f0-9]{64}$"));
    const Json& sha = installer["sha256"];
    if (!sha.is_string() || !hex.match(textOf(sha)).hasMatch())
        refuse(QStringLiteral("安装器 SHA-256 无效"));

    if (!isInt(installer["sizeBytes"], 1, kMaxInstallerBytes))
        refuse(QStringLiteral("安装器大小无效"));

    WindowsUpdateManifest m;
    // May still throw, and then no manifest is returned. Product and identity below can come from
    // config because identityOk has shown them equal.
    m.publishedAt_ = parsePublishedAt(root["publishedAt"]);
    m.product_ = config.product();
    m.version_ = version;
    m.buildNumber_ = root["buildNumber"].get<qint64>();
    m.installerIdentity_ = config.installerIdentity();
    m.installerUri_ = url;
    m.sha256_ = textOf(sha);
    m.sizeBytes_ = installer["sizeBytes"].get<qint64>();
    return m;
}

bool WindowsUpdateManifest::isNewerThan(const WindowsUpdateConfig& config) const
{
    const int byVersion = UpdateVersion::parse(version_).compareTo(UpdateVersion::parse(config.currentVersion()));
    // The build number decides only between equal versions: 1.4.0 build 12 is newer than 1.4.0
    // build 11, but 1.3.9 build 99 is not.
    return byVersion > 0 || (byVersion == 0 && buildNumber_ > config.currentBuildNumber());
}

// Zero means same version and build; other fields such as sha256_ may still differ, which
// operator== would show.
int WindowsUpdateManifest::compareReleaseTo(const WindowsUpdateManifest& other) const
{
    const int byVersion = UpdateVersion::parse(version_).compareTo(UpdateVersion::parse(other.version_));
    if (byVersion != 0)
        return byVersion;
    return buildNumber_ == other.buildNumber_ ? 0 : (buildNumber_ < other.buildNumber_ ? -1 : 1);
}

// Tests the manifest against a config that need not be the one it was parsed with. Version and
// build are left out, so an older release can match too.
bool WindowsUpdateManifest::matches(const WindowsUpdateConfig& config) const
{
    return product_ == config.product() && installerIdentity_ == config.installerIdentity()
        && config.allowsInstallerUri(installerUri_);
}

bool WindowsUpdateManifest::operator==(const WindowsUpdateManifest& o) const
{
    return product_ == o.product_ && version_ == o.version_ && buildNumber_ == o.buildNumber_
        && installerIdentity_ == o.installerIdentity_ && urlText(installerUri_) == urlText(o.installerUri_)
        && sha256_ == o.sha256_ && sizeBytes_ == o.sizeBytes_ && publishedAt_ == o.publishedAt_;
}

QByteArray verifySignedWindowsManifest(const QByteArray& envelope, const UpdateTrust& trust)
{
    if (envelope.isEmpty() || envelope.size() > kMaxManifestBytes) {
        refuse(QStringLiteral("签名更新清单为空或超过大小限制"));
    }
    Json root;
    try {
        root = StrictJson::parse(envelope);
    } catch (const UpdateDecodeException&) {
        // Decode errors leave as UpdateFormatException, the type this function declares.
        refuse(QStringLiteral("签名更新清单不是有效 UTF-8 JSON"));
    }
    if (!hasKeys(root, {"schemaVersion", "algorithm", "keyId", "payload", "signature"})) {
        refuse(QStringLiteral("签名更新清单字段不匹配"));
    }
    if (!isInt(root["schemaVersion"], 2, 2))
        refuse(QStringLiteral("签名更新清单 schemaVersion 无效"));
    if (!isText(root["algorithm"], QStringLiteral("Ed25519")))
        refuse(QStringLiteral("签名更新清单算法无效"));
    if (!isText(root["keyId"], trust.keyId))
        refuse(QStringLiteral("签名更新清单密钥标识未知"));

    // Decodes one Base64 field and names it in the error. It must run after the hasKeys check:
    // root is not const here, so indexing a missing key would insert a null.
    auto canonical = [&](const char* field) {
        const Json& v = root[field];
        const QString name = QString::fromLatin1(field);
        if (!v.is_string() || v.get<std::string>().empty()) {
            refuse(QStringLiteral("签名更新清单 ") + name + QStringLiteral(" 无效"));
        }
        auto bytes = CanonicalBase64::decode(textOf(v));
        if (!bytes)
            refuse(QStringLiteral("签名更新清单 ") + name + QStringLiteral(" 不是规范 Base64"));
        return *bytes;
    };
    const QByteArray payload = canonical("payload");
    const QByteArray signature = canonical("signature");
    if (payload.isEmpty())
        refuse(QStringLiteral("签名更新清单 payload 为空"));
    if (signature.size() != 64)
        refuse(QStringLiteral("签名更新清单签名长度无效"));
    // The signed message is contextLine followed directly by the decoded payload, not its Base64
    // text, so a signer has to prepend the same bytes.
    if (!Ed25519::verify(trust.publicKey, trust.contextLine + payload, signature)) {
        refuse(QStringLiteral("签名更新清单签名校验失败"));
    }
    return payload;
}

} // namespace talvo
