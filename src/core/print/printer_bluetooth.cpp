// The printing hub: each role's connection (BLE, network or spooler printer), silent
// reconnection, the ordered queues of sends and saved-printer writes, and BLE scanning.

#include "core/print/printer_bluetooth.h"

#include "core/l10n/l10n.h"
#include "core/print/ble/ble_print_transport.h"
#include "core/print/ble/channel_ble_plugin.h"
#include "core/print/print_exception.h"
#include "core/print/transport/tcp_print_transport.h"
#include "core/print/windows/usb_print_transport.h"
#include "core/storage/prefs.h"
#include "core/utils/error_text.h"
#include "core/utils/time_limit.h"

#include <QDebug>
#include <QElapsedTimer>
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

using std::chrono::milliseconds;

namespace {

constexpr qint64 kRepublishMicros = 1'000'000;

// Created by the first instance() call; resetForTests moves it to a list of retired hubs instead
// of deleting it.
PrinterBluetooth* g_hub = nullptr;
// Used up by the next instance() call, where fillDefaults completes the fields that were left
// empty.
std::optional<PrinterBluetooth::Services> g_nextServices;

void debugLine(const QString& line)
{
    qDebug().noquote() << line;
}

QString errorText(const std::exception_ptr& error)
{
    // The leading :: is needed: inside this namespace the plain name finds this one-argument
    // function and hides the global one.
    return ::errorText(error, QStringLiteral("unknown error"));
}

// A slot of the transport may still be running when the connection lets go of it.
struct DeleteLater
{
    // A shared_ptr built with its own deleter calls it for a null pointer too, hence the check.
    void operator()(PrintTransport* t) const
    {
        if (t)
            t->deleteLater();
    }
};

std::shared_ptr<PrintTransport> shareTransport(std::unique_ptr<PrintTransport> t)
{
    return std::shared_ptr<PrintTransport>(t.release(), DeleteLater{});
}

qint64 monotonicMicros()
{
    // Starts at the first call, so a value means something only as a difference from another one.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.nsecsElapsed() / 1000;
}

// Replaces only empty fields, so a test can supply one service and keep the platform's for the
// rest.
void fillDefaults(PrinterBluetooth::Services& s)
{
    if (!s.blePlugin)
        s.blePlugin = std::make_shared<ChannelBlePlugin>();
    if (!s.spooler)
        s.spooler = Spooler::platform();
    if (!s.clockMicros)
        s.clockMicros = &monotonicMicros;
}

// Both arguments are taken by value, so op and its captures live in this coroutine's frame until
// the task it returned has finished.
QCoro::Task<void> afterPrevious(std::optional<SharedTask<void>> previous, std::function<QCoro::Task<void>()> op)
{
    if (previous) {
        try {
            co_await previous->result();
        } catch (...) {
            // The previous operation's failure went to its own caller.
        }
    }
    co_await op();
}

// Runs `op` once the queue's last operation has finished, successfully or not; the caller gets
// op's own outcome and the queue goes on either way.
QCoro::Task<void> runInQueue(std::optional<SharedTask<void>>& tail, std::function<QCoro::Task<void>()> op)
{
    // Each job waits for the tail it found. With A running, B waits for A and becomes the tail, so
    // C waits for B. The tail is a reference to a member of the hub or connection, which must
    // therefore outlive the queued work.
    const SharedTask<void> job(afterPrevious(tail, std::move(op)));
    if (!job.isDone())
        tail = job;
    // The error is held back so that the tail is cleaned up before the caller sees it.
    std::exception_ptr error;
    try {
        co_await job.result();
    } catch (...) {
        error = std::current_exception();
    }
    // A later job may have become the tail meanwhile; clearing it then would let the next caller
    // overtake that job.
    if (tail && *tail == job)
        tail.reset();
    if (error)
        std::rethrow_exception(error);
}

// Holds `op` in `slot` while it runs, so later callers can join it.
QCoro::Task<bool> runTracked(std::optional<SharedTask<bool>>& slot, QCoro::Task<bool> op)
{
    // QCoro tasks start running when they are called, so op has already reached its first
    // suspension or its end here. A finished op is not put in the slot.
    const SharedTask<bool> shared(std::move(op));
    if (!shared.isDone())
        slot = shared;
    std::exception_ptr error;
    bool result = false;
    try {
        result = co_await shared.result();
    } catch (...) {
        error = std::current_exception();
    }
    // A newer attempt may have taken the slot while this one waited; its entry must stay.
    if (slot && *slot == shared)
        slot.reset();
    if (error)
        std::rethrow_exception(error);
    co_return result;
}

// A value for the time limit to race; the transport stays alive while it prepares.
QCoro::Task<bool> prepareUnwatched(std::shared_ptr<PrintTransport> t)
{
    co_await t->prepare();
    co_return true;
}

// seeScanHit starts this without awaiting it, so a storage error has no caller to go to and ends
// as a log line.
QCoro::Task<void> storeNameQuietly(QString key, QString name)
{
    try {
        co_await Prefs::setString(key, name);
    } catch (const std::exception& e) {
        debugLine(QStringLiteral("printer name not stored: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace

// --- PrinterConnection ---------------------------------------------------------------------

PrinterConnection::PrinterConnection(PrinterBluetooth& hub, PrinterRole role) : hub_(hub), role_(role) {}
PrinterConnection::~PrinterConnection() = default;

QString PrinterConnection::notConnectedMessage()
{
    return L10n::text(QStringLiteral("未连接蓝牙设备"), QStringLiteral("未連接藍牙裝置"),
                      QStringLiteral("No Bluetooth device connected"));
}

// Being current is not enough: a BLE printer gets its id and transport before prepareBle has run,
// and it stays current if preparation fails.
bool PrinterConnection::isReady() const
{
    return currentId_ && transport_ && transport_->isReady();
}

std::optional<PrintTransportKind> PrinterConnection::transportKind() const
{
    if (currentId_ && transport_)
        return transport_->kind();
    return std::nullopt;
}

// A saved network or spooler printer gives no value, so seeScanHit cannot match it against a BLE
// scan hit.
std::optional<QString> PrinterConnection::savedDeviceId() const
{
    const auto saved = role_.savedEndpoint();
    if (saved && saved->kind == PrintTransportKind::ble)
        return saved->deviceId;
    return std::nullopt;
}

QString PrinterConnection::savedDeviceName() const
{
    return Prefs::getString(role_.deviceNameKey()).value_or(QString());
}

// Lets seeScanHit reconnect the saved BLE printer when a scan finds it; tryAutoConnect works
// without this flag.
void PrinterConnection::enableAutoConnect()
{
    autoConnect_ = true;
}

void PrinterConnection::emitEvent(PrinterConnectionEvent event)
{
    // Listeners hear of it after the step that caused it, never inside it.
    QMetaObject::invokeMethod(
        this, [this, event] { emit events(event); }, Qt::QueuedConnection);
}

// A repeat of the id being connected returns false at once; the current BLE printer is announced
// again and prepared if needed; any other id starts a new attempt that overrides a running one.
// True means the link is up, not that the printer is ready, because prepareBle swallows its
// failure.
QCoro::Task<bool> PrinterConnection::connect(QString deviceId, QString name, std::optional<milliseconds> timeout)
{
    if (connectingId_ == deviceId)
        co_return false;
    if (currentId_ == deviceId && transportKind() == PrintTransportKind::ble) {
        emitEvent(PrinterConnected{});
        if (isReady() || pendingConnect_)
            co_return true;
        co_return co_await runTracked(pendingConnect_, prepareCurrentBle(deviceId));
    }
    co_return co_await runTracked(pendingConnect_, bleConnectSteps(deviceId, name, timeout));
}

QCoro::Task<bool> PrinterConnection::prepareCurrentBle(QString deviceId)
{
    // The generation is read, not raised: this continues the present connection, and a new attempt
    // can still override it.
    const int g = generation_;
    const std::shared_ptr<PrintTransport> t = transport_;
    // The watch is missing when bleConnectSteps ended early, for example because saving the
    // endpoint threw. Watching and saving are then made up for before preparing.
    if (!linkWatch_) {
        watch(t, deviceId);
        const PrinterEndpoint endpoint{PrintTransportKind::ble, deviceId, currentName_};
        co_await saveFor(g, endpoint);
    }
    co_await prepareBle(deviceId, g, t);
    co_return true;
}

QCoro::Task<bool> PrinterConnection::bleConnectSteps(QString deviceId, QString name,
                                                     std::optional<milliseconds> timeout)
{
    // Raising the generation makes older attempts stale. If attempt 4 is waiting for the adapter
    // when attempt 5 starts, 4 wakes up, sees 5, releases its device and returns false. That is
    // why the number is compared again after each wait that precedes a change of state.
    const int g = ++generation_;
    // The new id is in place before the old device is released, so a second connect to it is
    // already turned away. The old id is a different device, as connect() refuses a repeat.
    if (const auto old = std::exchange(connectingId_, deviceId))
        releaseLater(*old);
    // The saved printer stays until the new one has connected and replaced it, so a failed
    // attempt still leaves the last working printer for the next silent reconnect.
    if (currentId_) {
        // Releasing a BLE printer takes time, and a newer attempt can start meanwhile. That
        // attempt has then taken over connectingId_, so there is nothing to undo here.
        co_await dropCurrent();
        if (generation_ != g)
            co_return false;
    }
    emit changed();

    bool failed = false;
    QString why;
    // When the other role already prints over this BLE device, its link is shared and the adapter
    // is not asked to connect again.
    if (!hub_.inUseByOther(*this, deviceId)) {
        try {
            co_await hub_.adapter_->connect(deviceId, timeout.value_or(PrinterBluetooth::connectTimeout));
        } catch (...) {
            failed = true;
            why = errorText(std::current_exception());
        }
    }
    if (failed) {
        debugLine(QStringLiteral("BLE connect ") + deviceId + QStringLiteral(" failed: ") + why);
        releaseLater(deviceId);
        // A stale attempt must not clear the id of the newer one, nor report a failure for a
        // connect that was replaced.
        if (generation_ == g) {
            connectingId_.reset();
            emit changed();
            emitEvent(PrinterConnectFailed{PrintTransportKind::ble});
        }
        co_return false;
    }
    if (generation_ != g) {
        releaseLater(deviceId);
        co_return false;
    }

    connectingId_.reset();
    // The name comes from the caller, else from the scan list, else from the stored name.
    const PrinterEndpoint endpoint{PrintTransportKind::ble, deviceId,
                                   !name.isEmpty() ? name : hub_.knownName(deviceId).value_or(savedDeviceName())};
    const std::shared_ptr<PrintTransport> t = shareTransport(hub_.makeTransport(endpoint));
    // From here connect() treats the device as current, although isReady() still depends on the
    // transport.
    currentId_ = deviceId;
    transport_ = t;
    currentName_ = endpoint.deviceName;

    // Saving comes before preparation, so a printer that connects but fails to prepare is still
    // the one a silent reconnect tries.
    co_await saveFor(g, endpoint);
    if (abandoned(g, deviceId, t))
        co_return false;
    // Waits its turn in the scan queue, behind any start or stop already asked for, so the attempt
    // can become stale here as well.
    co_await hub_.stopScanAfterConnect();
    if (abandoned(g, deviceId, t))
        co_return false;
    QObject::disconnect(linkWatch_);
    linkWatch_ = {};
    if (abandoned(g, deviceId, t))
        co_return false;

    // The watch is set before the news goes out. PrinterConnected therefore reports the link;
    // prepareBle emits changed() once more when preparation has succeeded.
    watch(t, deviceId);
    emit changed();
    emitEvent(PrinterConnected{});
    co_await prepareBle(deviceId, g, t);
    co_return true;
}

// Tells whether attempt g was overtaken and, if needed, removes the printer it had already
// installed. A newer BLE attempt sets connectingId_ and drops the current printer itself, so
// nothing is touched then. A network or spooler attempt leaves connectingId_ empty and keeps the
// old printer while it prepares, which is the case for the teardown below.
bool PrinterConnection::abandoned(int g, const QString& deviceId, const std::shared_ptr<PrintTransport>& t)
{
    if (generation_ == g)
        return false;
    if (transport_ != t || currentId_ != deviceId || connectingId_)
        return true;
    // A newer attempt is running but has not replaced this printer yet: take it down.
    QObject::disconnect(linkWatch_);
    linkWatch_ = {};
    currentId_.reset();
    currentName_.clear();
    transport_.reset();
    emit changed();
    releaseLater(deviceId);
    return true;
}

// Does not pass a failure on: it is logged, and the printer stays current without being ready. A
// later connect() to the same id then prepares it again.
QCoro::Task<void> PrinterConnection::prepareBle(QString deviceId, int g, std::shared_ptr<PrintTransport> t)
{
    PrintTransport* const raw = t.get();
    // Comparing the raw pointer is enough, because t in this frame keeps the transport alive and
    // its address from being reused.
    const auto stillCurrent = [this, g, deviceId, raw] {
        return generation_ == g && currentId_ == deviceId && transport_.get() == raw;
    };
    bool failed = false;
    QString why;
    try {
        co_await t->prepare(stillCurrent);
    } catch (...) {
        failed = true;
        why = errorText(std::current_exception());
    }
    if (failed) {
        debugLine(QStringLiteral("BLE discover services failed: ") + why);
        co_return;
    }
    if (stillCurrent())
        emit changed();
}

// One watch at a time: the old connection goes first. The id is captured by value, so
// onDisconnected can tell a late signal of an earlier printer from one of the current printer.
void PrinterConnection::watch(const std::shared_ptr<PrintTransport>& t, const QString& deviceId)
{
    QObject::disconnect(linkWatch_);
    linkWatch_ = QObject::connect(t.get(), &PrintTransport::connectionChanged, this, [this, deviceId](bool up) {
        if (!up)
            onDisconnected(deviceId);
    });
}

void PrinterConnection::onDisconnected(const QString& deviceId)
{
    if (currentId_ != deviceId)
        return;
    QObject::disconnect(linkWatch_);
    linkWatch_ = {};
    // The name and the saved endpoint stay, so the printer can be reconnected silently.
    currentId_.reset();
    // This runs inside the transport's own signal. Dropping the last reference only schedules the
    // deletion, so the transport survives until its slot has returned.
    transport_.reset();
    emit changed();
    emitEvent(PrinterDisconnected{});
}

// What happens for the printer that is already current depends on its kind. A network printer
// joins a connect in progress and otherwise connects afresh, even if it looks ready; a spooler
// printer that is ready or being connected is just announced again.
QCoro::Task<bool> PrinterConnection::connectEndpoint(PrinterEndpoint endpoint, std::optional<milliseconds> timeout)
{
    if (endpoint.kind == PrintTransportKind::ble)
        co_return co_await connect(endpoint.deviceId, endpoint.deviceName, timeout);
    if (currentId_ == endpoint.deviceId && transportKind() == endpoint.kind) {
        if (endpoint.kind == PrintTransportKind::tcp && pendingConnect_) {
            // A copy is needed, since runTracked empties pendingConnect_ while this caller is
            // still waiting on it.
            const SharedTask<bool> inFlight = *pendingConnect_;
            co_return co_await inFlight.result();
        }
        if (endpoint.kind == PrintTransportKind::usb) {
            emitEvent(PrinterConnected{});
            if (isReady() || pendingConnect_)
                co_return true;
        }
    }
    co_return co_await runTracked(pendingConnect_, directConnectSteps(endpoint, timeout));
}

// Prepares the new transport before touching the current printer, so a failed attempt leaves a
// different printer connected. The BLE steps work the other way round and drop the current printer
// first.
QCoro::Task<bool> PrinterConnection::directConnectSteps(PrinterEndpoint endpoint, std::optional<milliseconds> timeout)
{
    const int g = ++generation_;
    // Ends a BLE attempt in progress: its generation is stale now, and its device is released
    // here.
    if (const auto old = std::exchange(connectingId_, std::nullopt)) {
        releaseLater(*old);
        emit changed();
    }

    std::shared_ptr<PrintTransport> t;
    bool failed = false;
    QString why;
    try {
        t = shareTransport(hub_.makeTransport(endpoint));
        const milliseconds limit = timeout.value_or(PrinterBluetooth::silentConnectTimeout);
        // An empty result means that the limit ran out. It is turned into an exception so that a
        // timeout takes the same path as a refused connection or an address that gives no
        // transport.
        const auto prepared = co_await withTimeLimit<bool>(prepareUnwatched(t), limit);
        if (!prepared)
            throw std::runtime_error("no answer within " + std::to_string(limit.count()) + " ms");
    } catch (...) {
        failed = true;
        why = errorText(std::current_exception());
    }
    if (failed) {
        debugLine(printTransportKindName(endpoint.kind) + QStringLiteral(" connect ") + endpoint.deviceId
                  + QStringLiteral(" failed: ") + why);
        if (generation_ != g)
            co_return false;
        // If the endpoint that failed is the current printer, it no longer answers and is dropped;
        // any other current printer stays.
        if (currentId_ == endpoint.deviceId && transportKind() == endpoint.kind) {
            currentId_.reset();
            transport_.reset();
        }
        emit changed();
        emitEvent(PrinterConnectFailed{endpoint.kind});
        co_return false;
    }
    if (generation_ != g)
        co_return false;
    if (currentId_) {
        // Only now, with the new transport prepared, does the old printer go. The wait for its
        // release is another point where a newer attempt can take over.
        co_await dropCurrent();
        if (generation_ != g)
            co_return false;
    }
    currentId_ = endpoint.deviceId;
    currentName_ = endpoint.deviceName;
    transport_ = t;
    co_await saveFor(g, endpoint);
    if (generation_ != g)
        co_return false;
    emit changed();
    emitEvent(PrinterConnected{});
    co_return true;
}

QCoro::Task<void> PrinterConnection::dropCurrent()
{
    if (!currentId_)
        co_return;
    // Id and kind are copied first because the members are cleared before the wait. Anyone who
    // looks during the release already sees no printer.
    const QString deviceId = *currentId_;
    const bool wasBle = transport_ && transport_->kind() == PrintTransportKind::ble;
    QObject::disconnect(linkWatch_);
    linkWatch_ = {};
    currentId_.reset();
    currentName_.clear();
    transport_.reset();
    // The saved endpoint is not cleared here: the attempt that drops this printer saves its own
    // on success, and on failure the old one is still the best guess for a silent reconnect.
    if (wasBle)
        co_await hub_.release(*this, deviceId);
}

// Starts the release without waiting: the task runs on after its handle is gone. release() takes
// the id by value, so the caller's string need not outlive this call.
void PrinterConnection::releaseLater(const QString& deviceId)
{
    hub_.release(*this, deviceId);
}

// Writes go through a queue so that they land in the order of the attempts. The generation is
// checked when the job's turn comes: a save of attempt 4 still waiting when attempt 5 starts is
// skipped, and one already writing finishes before that of 5.
QCoro::Task<void> PrinterConnection::saveFor(int g, PrinterEndpoint endpoint)
{
    auto job = runInQueue(persistTail_, [this, g, endpoint]() -> QCoro::Task<void> {
        if (generation_ != g)
            return []() -> QCoro::Task<void> { co_return; }();
        return role_.saveEndpoint(endpoint);
    });
    co_await std::move(job);
}

QCoro::Task<bool> PrinterConnection::tryAutoConnect()
{
    // Callers that arrive during a reconnect share its result instead of starting a second one.
    if (pendingAutoConnect_) {
        const SharedTask<bool> inFlight = *pendingAutoConnect_;
        co_return co_await inFlight.result();
    }
    co_return co_await runTracked(pendingAutoConnect_, autoConnectSteps());
}

QCoro::Task<bool> PrinterConnection::autoConnectSteps()
{
    if (isReady())
        co_return true;
    const auto saved = role_.savedEndpoint();
    // Network and spooler printers need neither Bluetooth permission nor a powered adapter, so
    // they are handled before those checks. A printer that is connecting or current is not
    // disturbed.
    if (saved && saved->kind != PrintTransportKind::ble && !connectingId_ && !currentId_) {
        const bool connected = co_await connectEndpoint(*saved);
        co_return connected&& isReady();
    }
    // Has a value for a saved BLE printer only, so a saved printer of another kind whose
    // connection was busy above ends here with false.
    const auto deviceId = savedDeviceId();
    if (!deviceId || connectingId_ || currentId_)
        co_return false;
    if (!co_await hub_.adapter_->requestPermissions())
        co_return false;
    if (co_await hub_.adapter_->adapterStatus() != BleAdapterStatus::poweredOn)
        co_return false;
    const bool connected = co_await connect(*deviceId, savedDeviceName(), PrinterBluetooth::silentConnectTimeout);
    // connect() also returns true when preparation failed, so readiness is checked separately.
    co_return connected&& isReady();
}

// Jobs of one connection print one after another in the order of the calls. A failure reaches the
// caller of that job as an exception and does not hold up the next.
QCoro::Task<void> PrinterConnection::send(QByteArray bytes)
{
    auto job = runInQueue(sendTail_, [this, bytes] { return sendNow(bytes); });
    co_await std::move(job);
}

QCoro::Task<void> PrinterConnection::sendNow(QByteArray bytes)
{
    // The printer current at the job's turn, not at the time it was queued.
    if (!currentId_ || !transport_)
        throw PrintException(notConnectedMessage());
    // Keeps the transport alive through the write even if a disconnect clears transport_, and lets
    // the check below see whether the printer was replaced meanwhile.
    const std::shared_ptr<PrintTransport> t = transport_;
    bool lost = false;
    std::exception_ptr error;
    try {
        co_await t->write(std::move(bytes));
    } catch (const PrintException&) {
        // Only a PrintException counts as a lost printer; other errors go to the caller and leave
        // the printer current.
        lost = true;
        error = std::current_exception();
    } catch (...) {
        error = std::current_exception();
    }
    // A network or spooler printer has no link to watch: a failed write is how we learn it is gone.
    if (lost && t->kind() != PrintTransportKind::ble && transport_ == t) {
        // With no current id, the next dispatch tries a silent reconnect to the saved printer
        // instead of writing to the dead transport again.
        currentId_.reset();
        transport_.reset();
        emit changed();
    }
    if (error)
        std::rethrow_exception(error);
}

// Gets every hit, including those the published list leaves out. It fills in a name that was blank
// when the printer connected, and it reconnects the saved printer once autoConnect_ is on.
void PrinterConnection::seeScanHit(const BleScanHit& hit)
{
    if (currentId_ == hit.deviceId && currentName_.isEmpty() && !hit.name.isEmpty()) {
        currentName_ = hit.name;
        storeNameQuietly(role_.deviceNameKey(), hit.name);
        emit changed();
    }
    // Not awaited. connect() runs up to its first wait at once and sets connectingId_, so the next
    // hit of the same device does not start a second attempt.
    if (autoConnect_ && !currentId_ && !connectingId_ && hit.deviceId == savedDeviceId())
        connect(hit.deviceId, hit.name);
}

// --- PrinterBluetooth ----------------------------------------------------------------------

PrinterBluetooth::PrinterBluetooth(Services services)
    : services_(std::move(services)), adapter_(std::make_shared<BleAdapter>(services_.blePlugin)),
      spooler_(std::make_shared<Win32Spooler>(services_.spooler)),
      receipt_(std::make_unique<PrinterConnection>(*this, PrinterRole::receipt)),
      label_(std::make_unique<PrinterConnection>(*this, PrinterRole::label)),
      scanHits_(std::make_shared<const QList<BleScanHit>>())
{}

// The services are fixed at creation, so resetForTests must come before the call that is meant to
// use the new ones. References taken earlier keep pointing to the old hub.
PrinterBluetooth& PrinterBluetooth::instance()
{
    if (!g_hub) {
        Services services = g_nextServices ? std::move(*g_nextServices) : Services{};
        g_nextServices.reset();
        fillDefaults(services);
        g_hub = new PrinterBluetooth(std::move(services));
    }
    return *g_hub;
}

void PrinterBluetooth::resetForTests(Services services)
{
    // The old hub is left alive: coroutines that are still pending may refer to it. Kept in a list,
    // so that it stays owned rather than lost.
    static auto* const retired = new QList<PrinterBluetooth*>;
    if (g_hub)
        *retired << std::exchange(g_hub, nullptr);
    g_nextServices = std::move(services);
}

PrinterConnection& PrinterBluetooth::connection(PrinterRole role)
{
    return role == PrinterRole::receipt ? *receipt_ : *label_;
}

PrinterConnection& PrinterBluetooth::other(const PrinterConnection& c)
{
    return &c == receipt_.get() ? *label_ : *receipt_;
}

std::unique_ptr<PrintTransport> PrinterBluetooth::makeTransport(const PrinterEndpoint& endpoint)
{
    // A supplied factory is asked first; a null answer falls back to the built-in transport for
    // that kind.
    if (services_.makeTransport) {
        if (auto made = services_.makeTransport(endpoint))
            return made;
    }
    switch (endpoint.kind) {
    case PrintTransportKind::tcp:
        return TcpPrintTransport::fromAddress(endpoint.deviceId);
    case PrintTransportKind::usb:
        return std::make_unique<UsbPrintTransport>(spooler_, endpoint.deviceId);
    case PrintTransportKind::ble:
        break;
    }
    return std::make_unique<BlePrintTransport>(adapter_, endpoint.deviceId, false);
}

// Hits without a name are skipped, so the result is either a real name or nothing.
std::optional<QString> PrinterBluetooth::knownName(const QString& deviceId) const
{
    for (const BleScanHit& hit : *scanHits_) {
        if (hit.deviceId == deviceId && !hit.name.isEmpty())
            return hit.name;
    }
    return std::nullopt;
}

// Counts only a printer the other role has as current; release() checks separately for one it is
// still connecting to.
bool PrinterBluetooth::inUseByOther(const PrinterConnection& on, const QString& deviceId)
{
    const PrinterConnection& o = other(on);
    return o.currentId_ == deviceId && o.transportKind() == PrintTransportKind::ble;
}

// Disconnects unless the other role needs the device. With receipt and label on one BLE printer,
// dropping the receipt role leaves the link up for labels.
QCoro::Task<void> PrinterBluetooth::release(const PrinterConnection& on, QString deviceId)
{
    const PrinterConnection& o = other(on);
    if (inUseByOther(on, deviceId) || o.connectingId_ == deviceId)
        co_return;
    co_await adapter_->disconnect(deviceId);
}

// The pointer turns null when the page is destroyed, so a closed page is not an owner, and a scan
// started without an owner does nothing.
bool PrinterBluetooth::isOwner(const QPointer<QObject>& page) const
{
    return page && owner_ == page;
}

void PrinterBluetooth::report(const QString& message)
{
    if (onFailure_)
        onFailure_(message);
}

void PrinterBluetooth::tellOwner(bool scanning)
{
    if (owner_ && onScanState_)
        onScanState_(scanning);
}

// Replaces the whole list instead of changing it, so whoever still holds the old one sees no
// change. Going from empty to empty is not announced.
void PrinterBluetooth::publish(std::shared_ptr<const QList<BleScanHit>> hits)
{
    if (hits == scanHits_ || (hits->isEmpty() && scanHits_->isEmpty()))
        return;
    scanHits_ = std::move(hits);
    emit scanHitsChanged();
}

QCoro::Task<void> PrinterBluetooth::startScan(FailureCallback onFailure, ScanStateCallback onScanState, QObject* owner)
{
    // Owner and callbacks change at once, ahead of the queue, so the latest page wins: an earlier
    // start still waiting finds that it is no longer the owner and ends.
    owner_ = owner;
    onFailure_ = std::move(onFailure);
    onScanState_ = std::move(onScanState);
    const QPointer<QObject> page(owner);
    auto job = runInQueue(scanTail_, [this, page] { return startScanSteps(page); });
    co_await std::move(job);
}

QCoro::Task<void> PrinterBluetooth::startScanSteps(QPointer<QObject> page)
{
    if (!isOwner(page))
        co_return;
    const bool granted = co_await adapter_->requestPermissions();
    if (!granted) {
        // Another page may have taken over during the request, and report() would then reach that
        // page's callback.
        if (isOwner(page))
            report(bleAdapterStatusMessage(BleAdapterStatus::unauthorized));
        co_return;
    }
    const BleAdapterStatus status = co_await adapter_->adapterStatus();
    if (!isOwner(page))
        co_return;
    // Set before subscribing, so that a signal repeating this status is ignored by
    // onAdapterStatus.
    lastStatus_ = status;
    // The subscription is made even when the adapter is off: onAdapterStatus then starts the scan
    // once it is switched on.
    if (!statusSubscription_) {
        statusSubscription_ = QObject::connect(adapter_.get(), &BleAdapter::adapterStatusChanged, this,
                                               &PrinterBluetooth::onAdapterStatus);
    }
    if (status == BleAdapterStatus::poweredOn) {
        co_await beginScanning();
    } else {
        publish(std::make_shared<const QList<BleScanHit>>());
        report(bleAdapterStatusMessage(status));
    }
}

// Called from the scan queue and also directly from onAdapterStatus, so the flags guard against a
// second start. A page arriving during a running scan is told at once; while the scan is still
// starting, the first call tells the owner.
QCoro::Task<void> PrinterBluetooth::beginScanning()
{
    if (scanning_) {
        if (!scanStarting_)
            tellOwner(true);
        co_return;
    }
    if (!resultSubscription_)
        resultSubscription_ =
            QObject::connect(adapter_.get(), &BleAdapter::scanHit, this, &PrinterBluetooth::onScanHit);
    scanning_ = true;
    scanStarting_ = true;
    bool failed = false;
    QString why;
    try {
        co_await adapter_->startScan();
    } catch (...) {
        failed = true;
        why = errorText(std::current_exception());
    }
    if (!failed) {
        scanStarting_ = false;
        // The adapter may have gone off while the scan was starting; onAdapterStatus has then
        // cleared scanning_, and no start is announced.
        if (scanning_)
            tellOwner(true);
        co_return;
    }
    scanning_ = false;
    scanStarting_ = false;
    tellOwner(false);
    debugLine(QStringLiteral("BLE startScan error: ") + why);
    report(bleAdapterStatusMessage(BleAdapterStatus::unauthorized));
}

void PrinterBluetooth::onAdapterStatus(BleAdapterStatus status)
{
    if (lastStatus_ == status)
        return;
    lastStatus_ = status;
    if (status == BleAdapterStatus::poweredOn) {
        // A slot cannot wait, so the task runs on by itself; beginScanning handles a failed start
        // within itself.
        beginScanning();
        return;
    }
    // The owner hears of a stop only if a scan was on.
    if (std::exchange(scanning_, false))
        tellOwner(false);
    publish(std::make_shared<const QList<BleScanHit>>());
    report(bleAdapterStatusMessage(status));
}

void PrinterBluetooth::onScanHit(const BleScanHit& hit)
{
    const QList<BleScanHit>& seen = *scanHits_;
    const auto known =
        std::find_if(seen.begin(), seen.end(), [&](const BleScanHit& h) { return h.deviceId == hit.deviceId; });
    const qint64 now = services_.clockMicros();
    // Only a new device or a new name publishes at once; signal changes alone wait their second.
    const bool due = known == seen.end() || known->name != hit.name || now - lastPublishedMicros_ >= kRepublishMicros;
    if (due) {
        // Both seen and known point into the list that publish() replaces, so the copy and the
        // index are finished before that call.
        auto copy = std::make_shared<QList<BleScanHit>>(seen);
        if (known == seen.end())
            copy->append(hit);
        else
            (*copy)[known - seen.begin()] = hit;
        lastPublishedMicros_ = now;
        publish(std::move(copy));
    }
    receipt_->seeScanHit(hit);
    label_->seeScanHit(hit);
}

QCoro::Task<void> PrinterBluetooth::stopScan(QObject* owner)
{
    // Only the present owner can stop the scan; a page closing after another has taken over leaves
    // the new page's scan alone.
    if (!owner || owner_ != owner)
        co_return;
    // The callbacks are detached at once so that the leaving page gets no further reports. The
    // copy delivers the final "stopped", since by then a new owner may have installed its own
    // callbacks.
    ScanStateCallback kept = std::move(onScanState_);
    owner_ = nullptr;
    onFailure_ = {};
    onScanState_ = {};
    lastStatus_.reset();
    auto job = runInQueue(scanTail_, [this, kept] { return stopScanSteps(kept); });
    co_await std::move(job);
}

QCoro::Task<void> PrinterBluetooth::stopScanSteps(ScanStateCallback kept)
{
    // The subscriptions go even when no scan is running, because a start with the adapter off
    // leaves one behind.
    QObject::disconnect(statusSubscription_);
    statusSubscription_ = {};
    QObject::disconnect(resultSubscription_);
    resultSubscription_ = {};
    if (!scanning_)
        co_return;
    scanning_ = false;
    co_await adapter_->stopScan();
    if (kept)
        kept(false);
}

// Unlike stopScan, this keeps the owner, its callbacks and the subscriptions: the page stays in
// charge and is told that scanning ended.
QCoro::Task<void> PrinterBluetooth::stopScanAfterConnect()
{
    auto job = runInQueue(scanTail_, [this] { return stopScanningSteps(); });
    co_await std::move(job);
}

QCoro::Task<void> PrinterBluetooth::stopScanningSteps()
{
    if (!scanning_)
        co_return;
    scanning_ = false;
    co_await adapter_->stopScan();
    tellOwner(false);
}
