#pragma once

#include "support/language_scope.h"

#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/print/ble/ble_plugin.h"
#include "core/print/print_exception.h"
#include "core/print/windows/spooler.h"
#include "core/storage/prefs.h"
#include "support/await_task.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <stdexcept>

// A message set of one language for texts picked without a screen.
inline void useLanguage(S::Kind kind)
{
    L10n::setCurrent(LanguageScope::setOf(kind));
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

// A printer on the loopback that records the bytes of every connection.
class LoopbackPrinter : public QObject
{
public:
    QTcpServer server;
    QList<QByteArray> jobs;

    LoopbackPrinter()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                const qsizetype index = jobs.size();
                jobs.append(QByteArray());
                connect(s, &QIODevice::readyRead, s, [this, s, index] { jobs[index] += s->readAll(); });
                connect(s, &QAbstractSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    int port() const { return server.serverPort(); }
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
    QCoro::Task<QList<BleServiceInfo>> discoverServices(QString) override { co_return services; }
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
