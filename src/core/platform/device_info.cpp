/*
 * Collects what identifies this installation and serves it from one shared Facts object that the
 * static getters read. DeviceInfo::init has to run first: until then the computer name, system
 * version and device identifier are empty, while version, build and system name already hold their
 * fixed values. It reads the machine through a Platform, either the test override or the Qt one,
 * and if that yields no identifier it falls back to a stored one, then to a fresh random one that
 * it saves.
 */
#include "core/platform/device_info.h"

#include "core/app/build_info.h"
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"

#include <QCryptographicHash>
#include <QOperatingSystemVersion>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <array>

namespace {

struct Facts
{
    QString version = QString::fromLatin1(kAppVersion);
    QString build = QString::fromLatin1(kBuildNumber);
    QString osName = QStringLiteral("Windows");
    QString osVersion;
    QString computerName;
    QString deviceId;
};

Facts& facts()
{
    static Facts f;
    return f;
}

// Kept apart from Facts, so that the reset at the start of init does not drop an override set by a
// test.
std::shared_ptr<DeviceInfo::Platform>& platformOverride()
{
    static std::shared_ptr<DeviceInfo::Platform> p;
    return p;
}

class QtPlatform : public DeviceInfo::Platform
{
public:
    QString computerName() override { return QSysInfo::machineHostName(); }
    // Windows: the MachineGuid of the registry; Linux: the machine-id of systemd/D-Bus.
    QString machineId() override { return QString::fromUtf8(QSysInfo::machineUniqueId()); }
    QString osVersion() override
    {
#ifdef _WIN32
        // On Windows the micro version is the build number, which makes the result
        // major.minor.build.
        const auto v = QOperatingSystemVersion::current();
        return QStringLiteral("%1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion());
#else
        // The kernel's own numbers stand in for Windows' major.minor.build.
        static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
        // Missing parts become "0" and the suffix is dropped: "6.8.0-45-generic" gives "6.8.0" and
        // "6.1-rc2" gives "6.1.0".
        const auto m = numbers.match(QSysInfo::kernelVersion());
        if (!m.hasMatch())
            return QString();
        auto part = [&](int i) { return m.captured(i).isEmpty() ? QStringLiteral("0") : m.captured(i); };
        return part(1) + u'.' + part(2) + u'.' + part(3);
#endif
    }
};

// Sixteen random bytes as 32 upper-case hex digits, the same shape as the MD5 text from
// desktopDeviceId.
QString randomHexId()
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), qsizetype(sizeof(words)));
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// A failed read counts as no stored identifier, so init then makes a new one and saves it under
// the same key.
QString storedGeneratedId()
{
    try {
        return Prefs::string(PrefKeys::desktopDeviceId);
    } catch (const std::exception&) {
        return QString();
    }
}

} // namespace

QCoro::Task<void> DeviceInfo::init()
{
    Facts& f = facts();
    // Version and build come from the build constants, the system name is fixed.
    f = Facts();

    std::shared_ptr<Platform> platform = platformOverride();
    if (!platform)
        platform = std::make_shared<QtPlatform>();
    // In this order; a failure leaves the rest unread.
    try {
        // If machineId throws, the computer name is kept, the identifier comes from the fallbacks
        // below and the system version stays empty.
        f.computerName = platform->computerName();
        f.deviceId = desktopDeviceId(platform->machineId());
        f.osVersion = platform->osVersion();
    } catch (...) {}

    if (!f.deviceId.isEmpty())
        co_return;
    f.deviceId = storedGeneratedId();
    if (!f.deviceId.isEmpty())
        co_return;
    // Set before the save is awaited, so deviceId() already answers while the write is pending.
    f.deviceId = randomHexId();
    try {
        co_await Prefs::setString(PrefKeys::desktopDeviceId, f.deviceId);
    } catch (...) {
        // The identifier holds for this run; the next run makes another.
    }
}

QString DeviceInfo::appVersion()
{
    return facts().version;
}
QString DeviceInfo::buildNumber()
{
    return facts().build;
}
QString DeviceInfo::osName()
{
    return facts().osName;
}
QString DeviceInfo::osVersion()
{
    return facts().osVersion;
}
QString DeviceInfo::computerName()
{
    return facts().computerName;
}
QString DeviceInfo::deviceId()
{
    return facts().deviceId;
}

// Trimming comes first, so a line break around the raw identifier does not change the hash.
QString DeviceInfo::desktopDeviceId(const QString& raw)
{
    const QString trimmed = raw.trimmed();
    if (trimmed.isEmpty())
        return QString();
    return QString::fromLatin1(QCryptographicHash::hash(trimmed.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

// Leaves osVersion as it was.
void DeviceInfo::setForTests(const QString& version, const QString& computerName, const QString& deviceId)
{
    Facts& f = facts();
    f.version = version;
    f.build = QString::fromLatin1(kBuildNumber);
    f.osName = QStringLiteral("Windows");
    f.computerName = computerName;
    f.deviceId = deviceId;
}

// Changes no facts by itself; the next init picks the platform up.
void DeviceInfo::setPlatformForTests(std::shared_ptr<Platform> platform)
{
    platformOverride() = std::move(platform);
}
