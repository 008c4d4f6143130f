#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

// Installation facts gathered once at start-up, sent at sign-in and to presence.
class DeviceInfo
{
public:
    static QCoro::Task<void> init();

    static QString appVersion();      // "7.3.0"
    static QString buildNumber();     // "62010"
    static QString osName();
    static QString osVersion();
    static QString computerName();    // sent as "PhoneName"
    static QString deviceId();        // sent as "IMEI"; never empty after init

    // MD5 of the trimmed raw machine identifier, upper-case hex; "" for a blank identifier.
    static QString desktopDeviceId(const QString& raw);

    // Tests: sets the values as init would have found them.
    static void setForTests(const QString& version, const QString& computerName, const QString& deviceId);
};
