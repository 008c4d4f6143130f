#pragma once

#include "core/print/transport/print_transport.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// One named printer: for BLE the adapter's device identifier, for TCP the normalised address
// text, for the spooler the installed printer's name.
struct PrinterEndpoint
{
    PrintTransportKind kind = PrintTransportKind::ble;
    QString deviceId;
    QString deviceName;

    QString toString() const;
    friend bool operator==(const PrinterEndpoint&, const PrinterEndpoint&) = default;
};

// The receipt and label printer roles, each remembering at most one printer in the preferences.
class PrinterRole
{
public:
    enum Value { receipt, label };

    constexpr PrinterRole(Value v) : v_(v) {}
    Value value() const { return v_; }
    static const QList<PrinterRole>& values();

    QString deviceIdKey() const;
    QString deviceNameKey() const;
    QString transportKey() const;
    QString sourceKey() const;

    std::optional<PrinterEndpoint> savedEndpoint() const;
    PrintTransportKind savedKind() const;
    QCoro::Task<void> saveEndpoint(PrinterEndpoint endpoint) const;
    QCoro::Task<void> clearSaved() const;
    QCoro::Task<void> rememberSource(PrintTransportKind kind) const;
    std::optional<PrintTransportKind> lastSource() const;
    QString preparingMessage() const;

    friend bool operator==(PrinterRole a, PrinterRole b) { return a.v_ == b.v_; }

private:
    QString key(const char* field) const;

    Value v_;
};
