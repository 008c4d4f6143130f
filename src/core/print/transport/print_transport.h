#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// The order and the names are stored in the printer role preferences.
enum class PrintTransportKind { ble, usb, tcp };

QString printTransportKindName(PrintTransportKind kind);
std::optional<PrintTransportKind> printTransportKindFromName(const QString& name);

// One printer, whatever its link. Failures the user should see are PrintExceptions.
class PrintTransport : public QObject
{
    Q_OBJECT
public:
    // Asked after the slow step of prepare: false means the caller has moved on.
    using IsCurrent = std::function<bool()>;

    ~PrintTransport() override = default;

    virtual PrintTransportKind kind() const = 0;
    virtual bool isReady() const = 0;
    virtual QCoro::Task<void> prepare(IsCurrent isCurrent = {}) = 0;
    virtual QCoro::Task<void> write(QByteArray bytes) = 0;

signals:
    // True when the device connected, false when it went away.
    void connectionChanged(bool connected);
};
