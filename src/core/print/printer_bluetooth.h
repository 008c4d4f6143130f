#pragma once

// The printing hub: one connection per printer role, the one BLE adapter and spooler they share,
// and BLE scanning on behalf of the printer list page.

#include "core/print/ble/ble_adapter.h"
#include "core/print/printer_role.h"
#include "core/print/transport/print_transport.h"
#include "core/print/windows/win32_spooler.h"
#include "core/utils/shared_task.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <variant>

class PrinterBluetooth;

struct PrinterConnected
{};
struct PrinterDisconnected
{};
struct PrinterConnectFailed
{
    PrintTransportKind kind = PrintTransportKind::ble;
};
using PrinterConnectionEvent = std::variant<PrinterConnected, PrinterDisconnected, PrinterConnectFailed>;

// One role's printer: which one is current, its transport, silent reconnection, the saved choice
// and the queue of jobs written to it.
class PrinterConnection : public QObject
{
    Q_OBJECT
public:
    PrinterConnection(PrinterBluetooth& hub, PrinterRole role);
    ~PrinterConnection() override;

    PrinterRole role() const { return role_; }

    // True when the printer became (or already was) the current one; false when the attempt
    // failed or a newer one superseded it. Only a failing preference store throws.
    QCoro::Task<bool> connect(QString deviceId, QString name,
                              std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    QCoro::Task<bool> connectEndpoint(PrinterEndpoint endpoint,
                                      std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    QCoro::Task<bool> tryAutoConnect();
    void enableAutoConnect();
    // Queued after the jobs before it; fails with the write's error.
    QCoro::Task<void> send(QByteArray bytes);

    bool isReady() const;
    std::optional<PrintTransportKind> transportKind() const;
    const std::optional<QString>& currentId() const { return currentId_; }
    const QString& currentName() const { return currentName_; }
    const std::optional<QString>& connectingId() const { return connectingId_; }
    PrintTransport* transport() const { return transport_.get(); }
    const std::optional<SharedTask<bool>>& pendingConnect() const { return pendingConnect_; }
    bool autoConnectEnabled() const { return autoConnect_; }
    std::optional<PrinterEndpoint> savedEndpoint() const { return role_.savedEndpoint(); }
    std::optional<QString> savedDeviceId() const;
    QString savedDeviceName() const;

    static QString notConnectedMessage();

signals:
    // After every change of the current printer, its name or the connecting device.
    void changed();
    // Delivered in a later turn; nothing is replayed to late listeners.
    void events(const PrinterConnectionEvent& event);

private:
    friend class PrinterBluetooth;
    void seeScanHit(const BleScanHit& hit);
    void emitEvent(PrinterConnectionEvent event);
    QCoro::Task<bool> bleConnectSteps(QString deviceId, QString name, std::optional<std::chrono::milliseconds> timeout);
    QCoro::Task<bool> prepareCurrentBle(QString deviceId);
    QCoro::Task<bool> directConnectSteps(PrinterEndpoint endpoint, std::optional<std::chrono::milliseconds> timeout);
    QCoro::Task<bool> autoConnectSteps();
    QCoro::Task<void> prepareBle(QString deviceId, int generation, std::shared_ptr<PrintTransport> transport);
    bool abandoned(int generation, const QString& deviceId, const std::shared_ptr<PrintTransport>& transport);
    void watch(const std::shared_ptr<PrintTransport>& transport, const QString& deviceId);
    void onDisconnected(const QString& deviceId);
    QCoro::Task<void> dropCurrent();
    void releaseLater(const QString& deviceId);
    QCoro::Task<void> saveFor(int generation, PrinterEndpoint endpoint);
    QCoro::Task<void> sendNow(QByteArray bytes);

    PrinterBluetooth& hub_;
    PrinterRole role_;
    std::optional<QString> currentId_;
    std::shared_ptr<PrintTransport> transport_;
    QString currentName_;
    std::optional<QString> connectingId_;
    std::optional<SharedTask<bool>> pendingConnect_;
    std::optional<SharedTask<bool>> pendingAutoConnect_;
    int generation_ = 0;
    bool autoConnect_ = false;
    QMetaObject::Connection linkWatch_;
    std::optional<SharedTask<void>> sendTail_;
    std::optional<SharedTask<void>> persistTail_;
};

class PrinterBluetooth : public QObject
{
    Q_OBJECT
public:
    // What the hub is built on; tests give fakes and a clock.
    struct Services
    {
        std::shared_ptr<BlePlugin> blePlugin;
        std::shared_ptr<Spooler> spooler;
        // Microseconds of a monotonic clock; decides how often signal changes republish.
        std::function<qint64()> clockMicros;
        // Makes the transport of an endpoint; none makes the standard one.
        std::function<std::unique_ptr<PrintTransport>(const PrinterEndpoint&)> makeTransport;
    };

    using FailureCallback = std::function<void(const QString& message)>;
    using ScanStateCallback = std::function<void(bool scanning)>;

    static PrinterBluetooth& instance();
    // Tests: the next instance() is a new hub over these services.
    static void resetForTests(Services services);

    PrinterConnection& connection(PrinterRole role);
    PrinterConnection& receipt() { return connection(PrinterRole::receipt); }
    PrinterConnection& label() { return connection(PrinterRole::label); }

    QCoro::Task<void> startScan(FailureCallback onFailure, ScanStateCallback onScanState, QObject* owner);
    QCoro::Task<void> stopScan(QObject* owner);
    // A new list on every publication, so observers may compare by identity.
    std::shared_ptr<const QList<BleScanHit>> scanHits() const { return scanHits_; }
    bool isScanning() const { return scanning_; }
    QObject* scanOwner() const { return owner_; }

    const std::shared_ptr<BleAdapter>& adapter() const { return adapter_; }
    const std::shared_ptr<Win32Spooler>& spooler() const { return spooler_; }

    static constexpr std::chrono::milliseconds connectTimeout{60000};
    static constexpr std::chrono::milliseconds silentConnectTimeout{5000};

signals:
    void scanHitsChanged();

private:
    friend class PrinterConnection;
    explicit PrinterBluetooth(Services services);

    std::unique_ptr<PrintTransport> makeTransport(const PrinterEndpoint& endpoint);
    std::optional<QString> knownName(const QString& deviceId) const;
    PrinterConnection& other(const PrinterConnection& c);
    bool inUseByOther(const PrinterConnection& on, const QString& deviceId);
    QCoro::Task<void> release(const PrinterConnection& on, QString deviceId);
    QCoro::Task<void> stopScanAfterConnect();
    QCoro::Task<void> stopScanningSteps();
    QCoro::Task<void> startScanSteps(QPointer<QObject> page);
    QCoro::Task<void> stopScanSteps(ScanStateCallback kept);
    QCoro::Task<void> beginScanning();
    void onAdapterStatus(BleAdapterStatus status);
    void onScanHit(const BleScanHit& hit);
    bool isOwner(const QPointer<QObject>& page) const;
    void report(const QString& message);
    void tellOwner(bool scanning);
    void publish(std::shared_ptr<const QList<BleScanHit>> hits);

    Services services_;
    std::shared_ptr<BleAdapter> adapter_;
    std::shared_ptr<Win32Spooler> spooler_;
    std::unique_ptr<PrinterConnection> receipt_;
    std::unique_ptr<PrinterConnection> label_;
    std::shared_ptr<const QList<BleScanHit>> scanHits_;
    QPointer<QObject> owner_;
    FailureCallback onFailure_;
    ScanStateCallback onScanState_;
    QMetaObject::Connection statusSubscription_;
    QMetaObject::Connection resultSubscription_;
    bool scanning_ = false;
    bool scanStarting_ = false;
    std::optional<BleAdapterStatus> lastStatus_;
    qint64 lastPublishedMicros_ = 0;
    std::optional<SharedTask<void>> scanTail_;
};
