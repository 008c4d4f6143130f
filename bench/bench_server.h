#pragma once

// What the benches that run their pages' own requests share: the app id and signing secret their
// server checks, and the settings that point the program at that server.

#include "core/app/deploy_settings.h"
#include "core/platform/device_info.h"

#include <QString>

namespace bench {

inline const QString kAppId = QStringLiteral("0123456789abcdef0123456789abcdef");
inline const QString kSecret = QStringLiteral("fedcba9876543210fedcba9876543210");

// Signed requests go to the server at baseUrl from a known device; undone by DeploySettings::clearOverrides.
inline void useServer(const QString& baseUrl)
{
    DeploySettings::override(DeploySettings::kBusinessServerBase, baseUrl);
    DeploySettings::override(DeploySettings::kApiAppId, kAppId);
    DeploySettings::override(DeploySettings::kSignSecret, kSecret);
    DeviceInfo::setForTests(QStringLiteral("7.3.0"), QStringLiteral("BENCH-PC"), QStringLiteral("DEVICE-1"));
}

} // namespace bench
