/*
 * Keeps the one remembered printer of each role in the preferences, as separate text entries whose
 * keys share a prefix for that role. Reads are synchronous and rebuild an endpoint from those
 * entries. Writes are coroutines that await one entry at a time, so the order of their steps
 * matters. BLE is the default transport and is stored as the absence of a transport entry.
 */
#include "core/print/printer_role.h"

#include "core/l10n/l10n.h"
#include "core/storage/prefs.h"

QString PrinterEndpoint::toString() const
{
    return QStringLiteral("PrinterEndpoint(") + printTransportKindName(kind) + QStringLiteral(", ") + deviceId
        + QStringLiteral(", ") + deviceName + u')';
}

const QList<PrinterRole>& PrinterRole::values()
{
    static const QList<PrinterRole> all{receipt, label};
    return all;
}

// Joins prefix, role and field: the receipt role with "deviceId" gives "printer.receipt.deviceId".
// Changing any part loses sight of choices already saved.
QString PrinterRole::key(const char* field) const
{
    return QStringLiteral("printer.") + (v_ == receipt ? QStringLiteral("receipt") : QStringLiteral("label")) + u'.'
        + QLatin1String(field);
}

QString PrinterRole::deviceIdKey() const
{
    return key("deviceId");
}
QString PrinterRole::deviceNameKey() const
{
    return key("deviceName");
}
QString PrinterRole::transportKey() const
{
    return key("transport");
}
QString PrinterRole::sourceKey() const
{
    return key("source");
}

std::optional<PrinterEndpoint> PrinterRole::savedEndpoint() const
{
    const auto id = Prefs::getString(deviceIdKey());
    // An empty id counts as nothing saved, like a missing one; a missing name only leaves the name
    // empty.
    if (!id || id->isEmpty())
        return std::nullopt;
    return PrinterEndpoint{savedKind(), *id, Prefs::getString(deviceNameKey()).value_or(QString())};
}

PrintTransportKind PrinterRole::savedKind() const
{
    const auto name = Prefs::getString(transportKey());
    if (!name)
        return PrintTransportKind::ble;
    // A stored name that matches no kind falls back to BLE, just as a missing entry does.
    return printTransportKindFromName(*name).value_or(PrintTransportKind::ble);
}

QCoro::Task<void> PrinterRole::saveEndpoint(PrinterEndpoint endpoint) const
{
    // The copy lives in the coroutine frame, so the keys can still be built after a suspension
    // even if the object this was called on is gone.
    const PrinterRole role = *this;
    if (endpoint.kind == PrintTransportKind::ble) {
        // Without this removal, an entry left by an earlier TCP or spooler printer would make
        // savedKind() pair the new id with the old kind.
        if (Prefs::containsKey(role.transportKey()))
            co_await Prefs::remove(role.transportKey());
    } else {
        co_await Prefs::setString(role.transportKey(), printTransportKindName(endpoint.kind));
    }
    co_await Prefs::setString(role.deviceIdKey(), endpoint.deviceId);
    co_await Prefs::setString(role.deviceNameKey(), endpoint.deviceName);
}

QCoro::Task<void> PrinterRole::clearSaved() const
{
    const PrinterRole role = *this;
    // Once the id is gone savedEndpoint() reports nothing, whatever entries remain. The source
    // entry is kept.
    co_await Prefs::remove(role.deviceIdKey());
    if (Prefs::containsKey(role.transportKey()))
        co_await Prefs::remove(role.transportKey());
    co_await Prefs::remove(role.deviceNameKey());
}

QCoro::Task<void> PrinterRole::rememberSource(PrintTransportKind kind) const
{
    const PrinterRole role = *this;
    co_await Prefs::setString(role.sourceKey(), printTransportKindName(kind));
}

std::optional<PrintTransportKind> PrinterRole::lastSource() const
{
    const auto name = Prefs::getString(sourceKey());
    if (!name)
        return std::nullopt;
    // Unlike savedKind(), an unknown name gives no value here instead of BLE.
    return printTransportKindFromName(*name);
}

QString PrinterRole::preparingMessage() const
{
    if (v_ == receipt)
        return L10n::text(QStringLiteral("打印机正在准备中..."), QStringLiteral("印表機正在準備中..."),
                          QStringLiteral("Printer is getting ready..."));
    return L10n::text(QStringLiteral("标签打印机正在准备中..."), QStringLiteral("標籤印表機正在準備中..."),
                      QStringLiteral("Label printer is getting ready..."));
}
