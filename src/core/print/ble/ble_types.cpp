/*
 * Holds the BLE helpers that need no connection: status texts, UUID normalisation, the choice of
 * the characteristic to write to and the slicing of print data. BlePrintTransport uses the last
 * two, one in prepare and the other in write.
 */
#include "core/print/ble/ble_types.h"

#include "core/l10n/l10n.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

QString bleAdapterStatusMessage(BleAdapterStatus status)
{
    switch (status) {
    case BleAdapterStatus::resetting:
        return L10n::text(u"正在重置"_s, u"正在重設"_s, u"Resetting"_s);
    case BleAdapterStatus::unsupported:
        return L10n::text(u"设备不支持蓝牙"_s, u"裝置不支援藍牙"_s, u"Bluetooth is not supported by this device"_s);
    case BleAdapterStatus::unauthorized:
        return L10n::text(u"蓝牙未被授权"_s, u"藍牙未獲授權"_s, u"Bluetooth access is not authorized"_s);
    case BleAdapterStatus::poweredOff:
        return L10n::text(u"蓝牙关闭"_s, u"藍牙已關閉"_s, u"Bluetooth is turned off"_s);
    // poweredOn has no text of its own and shares the fallback with unknown.
    case BleAdapterStatus::unknown:
    case BleAdapterStatus::poweredOn:
        break;
    }
    return L10n::text(u"未知错误"_s, u"未知錯誤"_s, u"Unknown error"_s);
}

// Puts short UUIDs on the Bluetooth base UUID so that they compare equal to the full form: "1800"
// becomes "00001800-0000-1000-8000-00805f9b34fb". Other text comes back trimmed and in lower case,
// unchecked.
QString normalizeBleUuid(const QString& uuid)
{
    static const QRegularExpression hex4(QStringLiteral("^[0-9a-f]{4}\\z"));
    static const QRegularExpression hex8(QStringLiteral("^[0-9a-f]{8}\\z"));
    const QString u = uuid.trimmed().toLower();
    if (hex4.match(u).hasMatch())
        return QStringLiteral("0000") + u + QStringLiteral("-0000-1000-8000-00805f9b34fb");
    if (hex8.match(u).hasMatch())
        return u + QStringLiteral("-0000-1000-8000-00805f9b34fb");
    return u;
}

std::optional<BleWriteTarget> pickWriteCharacteristic(const QList<BleServiceInfo>& services)
{
    static const QString genericAccess = QStringLiteral("00001800-0000-1000-8000-00805f9b34fb");
    static const QString genericAttribute = QStringLiteral("00001801-0000-1000-8000-00805f9b34fb");
    std::optional<BleWriteTarget> target;
    for (const auto& service : services) {
        const QString id = normalizeBleUuid(service.uuid);
        if (id == genericAccess || id == genericAttribute)
            continue;
        for (const auto& c : service.characteristics) {
            // Each match replaces the one before, so the last writable characteristic wins.
            if (c.canWrite)
                target = BleWriteTarget{service.uuid, c.uuid, false};
        }
    }
    return target;
}

QList<QByteArray> splitIntoChunks(const QByteArray& bytes, int size)
{
    QList<QByteArray> out;
    // A step of zero would never end the loop below.
    if (size <= 0)
        return out;
    // mid shortens the last slice: 300 bytes at size 146 give 146, 146 and 8.
    for (qsizetype at = 0; at < bytes.size(); at += size)
        out.append(bytes.mid(at, size));
    return out;
}
