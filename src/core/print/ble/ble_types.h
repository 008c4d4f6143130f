/*
 * Plain value types that pass between the BLE plugin, the adapter and the print transport, with
 * the helpers that work on them. Discovered services lead to a write target, and raw scan results
 * lead to scan hits.
 */
#pragma once

#include <QList>
#include <QString>
#include <optional>

// BlePrintTransport::prepare moves through these in order; characteristics means a writable one
// was found, not just that discovery ran.
enum class PrinterStage { connection, services, characteristics };

struct BleCharInfo
{
    QString uuid;
    bool canWrite = false;
    bool canWriteWithoutResponse = false;
};

struct BleServiceInfo
{
    QString uuid;
    QList<BleCharInfo> characteristics;
};

struct BleWriteTarget
{
    // Both UUIDs are kept as the plugin spelled them, not normalised, so they go back to it
    // unchanged.
    QString serviceUuid;
    QString characteristicUuid;
    bool withoutResponse = false;

    QString toString() const
    {
        return QStringLiteral("BleWriteTarget(") + serviceUuid + u'/' + characteristicUuid
            + QStringLiteral(", withoutResponse: ")
            + (withoutResponse ? QStringLiteral("true") : QStringLiteral("false")) + u')';
    }
    friend bool operator==(const BleWriteTarget&, const BleWriteTarget&) = default;
};

struct BleScanHit
{
    QString deviceId;
    // Trimmed and never empty when it comes from BleAdapter::hitFrom.
    QString name;
    int rssi = 0;

    QString toString() const
    {
        return QStringLiteral("BleScanHit(") + deviceId + QStringLiteral(", ") + name + QStringLiteral(", ")
            + QString::number(rssi) + u')';
    }
};

// The plugin's six availability states, in its order.
enum class BleAdapterStatus { unknown, resetting, unsupported, unauthorized, poweredOff, poweredOn };

QString bleAdapterStatusMessage(BleAdapterStatus status);

// A raw scan result as the plugin reports it.
struct BlePluginScanResult
{
    QString deviceId;
    QString advertisedName;
    // Empty when no number was reported.
    std::optional<int> rssi;
};

QString normalizeBleUuid(const QString& uuid);
std::optional<BleWriteTarget> pickWriteCharacteristic(const QList<BleServiceInfo>& services);
QList<QByteArray> splitIntoChunks(const QByteArray& bytes, int size);
