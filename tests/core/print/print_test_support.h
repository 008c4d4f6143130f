#pragma once

#include "support/language_scope.h"

#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/print/ble/ble_plugin.h"
#include "core/print/print_exception.h"
#include "core/print/printer_role.h"
#include "core/print/transport/print_transport.h"
#include "core/print/windows/spooler.h"
#include "core/storage/prefs.h"
#include "core/utils/latch.h"
#include "support/await_task.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>

// A message set of one language for texts picked without a screen.
inline void useLanguage(S::Kind kind)
{
    L10n::setCurrent(LanguageScope::setOf(kind));
}

// Endpoints read as their text in failure messages.
inline void PrintTo(const PrinterEndpoint& e, std::ostream* os)
{
    *os << e.toString().toStdString();
}

// A fresh, open preference store for every test.
class PrefsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Prefs::resetForTests();
        awaitTask(Prefs::init());
    }
    void TearDown() override
    {
        Prefs::resetForTests();
        useLanguage(S::Kind::Zh);
    }
};

inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The message of the PrintException the task fails with.
template <typename T> QString printFailure(QCoro::Task<T>&& task)
{
    try {
        awaitTask(std::move(task));
    } catch (const PrintException& e) {
        return e.message();
    }
    return QStringLiteral("<no failure>");
}

// A printer on the loopback that records the bytes of every connection. With stopReadingAt
// set it stops taking bytes once a connection has sent that many, as an unplugged printer
// would, until resumeReading().
class LoopbackPrinter : public QObject
{
public:
    QTcpServer server;
    QList<QByteArray> jobs;
    // Per connection: whether the sender's side has gone.
    QList<bool> closed;
    qint64 stopReadingAt = -1;

    LoopbackPrinter()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                const qsizetype index = jobs.size();
                jobs.append(QByteArray());
                closed.append(false);
                sockets_.append(s);
                if (stopReadingAt >= 0)
                    s->setReadBufferSize(qMax<qint64>(stopReadingAt, 1));
                connect(s, &QIODevice::readyRead, s, [this, index] { take(index); });
                connect(s, &QAbstractSocket::disconnected, s, [this, s, index] {
                    take(index);
                    closed[index] = true;
                    s->deleteLater();
                });
                connect(s, &QAbstractSocket::errorOccurred, s, [this, index] { closed[index] = true; });
            }
        });
    }
    // The sockets go with the server, after the lists their slots write to.
    ~LoopbackPrinter() override
    {
        for (const QPointer<QTcpSocket>& s : sockets_) {
            if (s)
                s->disconnect();
        }
    }
    int port() const { return server.serverPort(); }
    QString address() const { return QStringLiteral("127.0.0.1:") + QString::number(port()); }
    qint64 received() const
    {
        qint64 n = 0;
        for (const QByteArray& j : jobs)
            n += j.size();
        return n;
    }
    // Connections that carried any bytes (a reachability probe carries none).
    int jobsWithData() const
    {
        return int(std::count_if(jobs.begin(), jobs.end(), [](const QByteArray& j) { return !j.isEmpty(); }));
    }
    // The kernel's receive buffer of the newest connection.
    qint64 receiveBuffer() const
    {
        QTcpSocket* s = sockets_.isEmpty() ? nullptr : sockets_.last().data();
        return s ? s->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toLongLong() : 0;
    }
    void resumeReading()
    {
        stopReadingAt = -1;
        for (qsizetype i = 0; i < sockets_.size(); ++i) {
            if (QTcpSocket* s = sockets_[i]) {
                s->setReadBufferSize(0);
                take(i);
            }
        }
    }

private:
    void take(qsizetype index)
    {
        QTcpSocket* s = sockets_[index];
        if (!s)
            return;
        if (stopReadingAt < 0) {
            jobs[index] += s->readAll();
            return;
        }
        const qint64 room = stopReadingAt - jobs[index].size();
        if (room > 0)
            jobs[index] += s->read(room);
    }

    QList<QPointer<QTcpSocket>> sockets_;
};

// Runs the event loop for a while (for what has no signal to wait on).
inline void spin(std::chrono::milliseconds ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A BLE plugin that records writes and reports fixed services.
class FakeBlePlugin : public BlePlugin
{
public:
    QList<BleServiceInfo> services;
    QList<QByteArray> writes;
    std::optional<int> mtu;
    bool mtuFails = false;
    int failWriteAt = -1;

    QCoro::Task<void> startScan() override { co_return; }
    QCoro::Task<void> stopScan() override { throw std::runtime_error("radio off"); }
    QCoro::Task<void> connectDevice(QString, std::chrono::milliseconds) override { co_return; }
    QCoro::Task<void> disconnectDevice(QString) override { co_return; }
    QCoro::Task<BleAdapterStatus> adapterState() override { throw std::runtime_error("no adapter"); }
    QCoro::Task<void> requestPermissions() override { co_return; }
    // A copy: QCoro's co_return moves from an lvalue, which would empty `services`.
    QCoro::Task<QList<BleServiceInfo>> discoverServices(QString) override { co_return QList<BleServiceInfo>(services); }
    QCoro::Task<std::optional<int>> requestMtu(QString, int) override
    {
        if (mtuFails)
            throw std::runtime_error("mtu");
        co_return mtu;
    }
    QCoro::Task<void> writeCharacteristic(QString, QString, QString, QByteArray data, bool) override
    {
        if (writes.size() == failWriteAt)
            throw std::runtime_error("gatt error");
        writes << data;
        co_return;
    }
};

// A spooler that records every call; a write can be held until the test lets it go.
class FakeSpooler : public Spooler
{
public:
    std::mutex m;
    std::condition_variable cv;
    QStringList printers{QStringLiteral("POS-80"), QStringLiteral("Microsoft Print to PDF"),
                         QStringLiteral("Send To OneNote 2016"), QStringLiteral("FAX")};
    QStringList calls;
    QList<qint64> pieces;
    bool holdWrites = false;
    quint32 error = 0;

    void log(const QString& c)
    {
        std::lock_guard lock(m);
        calls << c;
    }
    void release()
    {
        std::lock_guard lock(m);
        holdWrites = false;
        cv.notify_all();
    }
    std::optional<Handle> openPrinter(const QString& name) override
    {
        log(QStringLiteral("open"));
        if (!printers.contains(name)) {
            error = kInvalidPrinterName;
            return std::nullopt;
        }
        return Handle(1);
    }
    bool closePrinter(Handle) override { return log(QStringLiteral("close")), true; }
    bool startDoc(Handle, const QString& doc, const QString& type) override
    {
        return log(QStringLiteral("startDoc ") + doc + u' ' + type), true;
    }
    bool startPage(Handle) override { return log(QStringLiteral("startPage")), true; }
    std::optional<qint64> writePrinter(Handle, const char*, qint64 size) override
    {
        std::unique_lock lock(m);
        cv.wait(lock, [this] { return !holdWrites; });
        pieces << size;
        return size;
    }
    bool endPage(Handle) override { return log(QStringLiteral("endPage")), true; }
    bool endDoc(Handle) override { return log(QStringLiteral("endDoc")), true; }
    bool abortPrinter(Handle) override { return log(QStringLiteral("abort")), true; }
    std::optional<QStringList> enumPrinters() override { return printers; }
    quint32 lastError() override { return error; }
};

// A BLE plugin the test drives: it grants or refuses permissions, reports the adapter state it
// is given, emits scan hits and disconnections, and holds or fails connects on request. Its
// services offer one writable characteristic, so its printers become ready.
class ScriptedBlePlugin : public FakeBlePlugin
{
public:
    BleAdapterStatus status = BleAdapterStatus::poweredOn;
    bool permissionsGranted = true;
    bool startScanFails = false;
    // Connects wait for releaseConnect() while set.
    bool holdConnects = false;
    // Scan starts wait for it to open while set.
    std::shared_ptr<Latch> scanGate;
    // Devices whose connect fails at once.
    QStringList unreachable;
    QStringList connects;
    QList<std::chrono::milliseconds> connectLimits;
    QStringList disconnects;
    int startScans = 0;
    int stopScans = 0;

    ScriptedBlePlugin() { services = {{QStringLiteral("ff00"), {{QStringLiteral("ff02"), true, false}}}}; }

    int heldConnects() const { return int(held_.size()); }
    // Lets the oldest held connect finish, or fail when `fail`.
    void releaseConnect(bool fail = false)
    {
        if (held_.isEmpty())
            return;
        const Held h = held_.takeFirst();
        *h.fail = fail;
        h.gate->release();
    }
    void hit(const QString& deviceId, const QString& name, int rssi = -50)
    {
        emit scanResult(BlePluginScanResult{deviceId, name, rssi});
    }
    void setStatus(BleAdapterStatus s)
    {
        status = s;
        emit adapterStateChanged(s);
    }
    void linkLost(const QString& deviceId) { emit connectionStateChanged(deviceId, false); }

    QCoro::Task<void> startScan() override
    {
        ++startScans;
        if (const std::shared_ptr<Latch> gate = scanGate)
            co_await gate->wait();
        if (startScanFails)
            throw std::runtime_error("scan refused");
        co_return;
    }
    QCoro::Task<void> stopScan() override
    {
        ++stopScans;
        co_return;
    }
    QCoro::Task<void> connectDevice(QString deviceId, std::chrono::milliseconds limit) override
    {
        connects << deviceId;
        connectLimits << limit;
        if (holdConnects) {
            const Held h{std::make_shared<Latch>(), std::make_shared<bool>(false)};
            held_.append(h);
            co_await h.gate->wait();
            if (*h.fail)
                throw std::runtime_error("connect timed out");
        }
        if (unreachable.contains(deviceId))
            throw std::runtime_error("device not found");
    }
    QCoro::Task<void> disconnectDevice(QString deviceId) override
    {
        disconnects << deviceId;
        co_return;
    }
    QCoro::Task<BleAdapterStatus> adapterState() override { co_return status; }
    QCoro::Task<void> requestPermissions() override
    {
        if (!permissionsGranted)
            throw std::runtime_error("denied");
        co_return;
    }

private:
    struct Held
    {
        std::shared_ptr<Latch> gate;
        std::shared_ptr<bool> fail;
    };
    QList<Held> held_;
};

// A 10 ms timer that remembers the longest pause between its ticks while it is measuring: a
// long pause means something blocked the event loop. Time the thread spent waiting for a CPU
// (a busy machine, not our code) is left out where the system reports it.
class Heartbeat : public QObject
{
public:
    Heartbeat()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] {
            const qint64 now = clock_.elapsed();
            const qint64 waited = runQueueMillis();
            if (measuring_ && last_ >= 0)
                longestGap_ = std::max(longestGap_, (now - last_) - (waited - lastWaited_));
            last_ = now;
            lastWaited_ = waited;
            ++ticks_;
        });
        clock_.start();
        timer_.start();
    }
    void startMeasuring()
    {
        measuring_ = true;
        last_ = clock_.elapsed();
        lastWaited_ = runQueueMillis();
    }
    void stopMeasuring() { measuring_ = false; }
    qint64 longestGap() const { return longestGap_; }
    int ticks() const { return ticks_; }

private:
    // How long this thread has waited, runnable, for a CPU; 0 where the system does not say.
    static qint64 runQueueMillis()
    {
        QFile f(QStringLiteral("/proc/thread-self/schedstat"));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> fields = f.readAll().split(' ');
        return fields.size() >= 2 ? fields[1].trimmed().toLongLong() / 1000000 : 0;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    bool measuring_ = false;
    qint64 last_ = -1;
    qint64 lastWaited_ = 0;
    qint64 longestGap_ = 0;
    int ticks_ = 0;
};

// A printer link whose writes the test holds and lets go one by one, failing them on request.
class ScriptedTransport : public PrintTransport
{
public:
    explicit ScriptedTransport(PrintTransportKind kind) : kind_(kind) {}

    QStringList log;
    bool holdWrites = false;

    PrintTransportKind kind() const override { return kind_; }
    bool isReady() const override { return ready_; }
    QCoro::Task<void> prepare(IsCurrent) override
    {
        log << QStringLiteral("prepare");
        ready_ = true;
        co_return;
    }
    QCoro::Task<void> write(QByteArray bytes) override
    {
        const QString job = QString::fromLatin1(bytes);
        log << QStringLiteral("start ") + job;
        if (holdWrites) {
            const Held h{std::make_shared<Latch>(), std::make_shared<std::exception_ptr>()};
            held_.append(h);
            co_await h.gate->wait();
            if (*h.failure)
                std::rethrow_exception(*h.failure);
        }
        log << QStringLiteral("end ") + job;
    }
    int heldWrites() const { return int(held_.size()); }
    // Lets the oldest held write finish, or fail with `failure`.
    void releaseWrite(std::exception_ptr failure = nullptr)
    {
        if (held_.isEmpty())
            return;
        const Held h = held_.takeFirst();
        *h.failure = std::move(failure);
        h.gate->release();
    }

private:
    struct Held
    {
        std::shared_ptr<Latch> gate;
        std::shared_ptr<std::exception_ptr> failure;
    };
    PrintTransportKind kind_;
    bool ready_ = false;
    QList<Held> held_;
};
