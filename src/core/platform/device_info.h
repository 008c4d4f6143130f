#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// Installation facts gathered once at start-up, sent at sign-in and to presence.
class DeviceInfo
{
public:
    // Preference key of the identifier made up for a machine without one of its own.
    // Where the machine's own facts come from. Each read may throw.
    class Platform
    {
    public:
        virtual ~Platform() = default;
        virtual QString computerName() = 0;
        virtual QString machineId() = 0; // raw, stable for the machine; may be blank
        virtual QString osVersion() = 0; // major.minor.build
    };

    // Never fails; the device identifier is never empty afterwards.
    static QCoro::Task<void> init();

    static QString appVersion(); // "7.3.0"
    static QString buildNumber(); // "62010"
    static QString osName();
    static QString osVersion();
    static QString computerName(); // sent as "PhoneName"
    static QString deviceId(); // sent as "IMEI"; never empty after init
    // Phone builds report these; a desktop has none to give, so they stay unset.
    static std::optional<QString> manufacturer() { return std::nullopt; }
    static std::optional<QString> brand() { return std::nullopt; }
    static std::optional<QString> model() { return std::nullopt; }

    // MD5 of the trimmed raw machine identifier, upper-case hex; "" for a blank identifier.
    static QString desktopDeviceId(const QString& raw);

    // Tests: sets the values as init would have found them.
    static void setForTests(const QString& version, const QString& computerName, const QString& deviceId);
    // Tests: the facts init reads from the next call on; null restores the real machine.
    static void setPlatformForTests(std::shared_ptr<Platform> platform);
};
