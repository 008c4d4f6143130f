// Placeholder until device identity lands.
#include "core/platform/device_info.h"

namespace {
QString gVersion = QStringLiteral("7.3.0"), gName, gId;
}

QCoro::Task<void> DeviceInfo::init() { co_return; }
QString DeviceInfo::appVersion() { return gVersion; }
QString DeviceInfo::buildNumber() { return QStringLiteral("62010"); }
QString DeviceInfo::osName() { return QStringLiteral("Windows"); }
QString DeviceInfo::osVersion() { return QString(); }
QString DeviceInfo::computerName() { return gName; }
QString DeviceInfo::deviceId() { return gId; }
QString DeviceInfo::desktopDeviceId(const QString& raw) { return raw.trimmed(); }
void DeviceInfo::setForTests(const QString& version, const QString& computerName, const QString& deviceId)
{
    gVersion = version;
    gName = computerName;
    gId = deviceId;
}
