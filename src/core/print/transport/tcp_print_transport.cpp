#include "core/print/transport/tcp_print_transport.h"

#include "core/print/print_exception.h"
#include "core/print/transport/tcp_address.h"
#include "core/utils/latch.h"
#include "core/utils/time_limit.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <cerrno>
#include <qcoro/qcorotimer.h>

#ifdef _WIN32
#include <winsock2.h>

#include <mstcpip.h>
#else
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

using namespace std::chrono;

namespace {

// The connect attempt gave no answer in time: not retried.
class ConnectAbandoned : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The printer closed or reset the connection before the job's end: some of it may have printed.
class CutShort : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A failed job must not finish printing later: closed normally, the system would still deliver
// what it had queued for the socket once the printer reads again. A zero linger time makes the
// close reset the connection and drop those bytes.
void discardUnsent(QTcpSocket& s)
{
    const qintptr fd = s.socketDescriptor();
    if (fd < 0)
        return;
#ifdef _WIN32
    const LINGER off{1, 0};
    setsockopt(SOCKET(fd), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&off), sizeof off);
#else
    const linger off{1, 0};
    setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &off, sizeof off);
#endif
}

// Waits until the socket wrote some bytes, lost its connection, or the time is up.
QCoro::Task<void> socketProgress(QTcpSocket& s, milliseconds limit, bool untilClosed)
{
    Latch progress;
    if (!untilClosed)
        progress.releaseOn(&s, &QIODevice::bytesWritten);
    progress.releaseOn(&s, &QAbstractSocket::disconnected);
    progress.releaseOn(&s, &QAbstractSocket::errorOccurred);
    co_await progress.wait(limit);
}

// What the system still holds of a connection's sent bytes: those it has not sent and those the
// printer has not acknowledged. None when the connection is gone or the system cannot tell.
// A reset keeps the count of what was lost; a close after the last acknowledgement leaves none.
struct SendQueue
{
    qint64 bytes = 0;
};

std::optional<SendQueue> sendQueue(qintptr fd)
{
    if (fd < 0)
        return std::nullopt;
#ifdef _WIN32
#if defined(SIO_TCP_INFO) && defined(NTDDI_WIN10_RS2) && NTDDI_VERSION >= NTDDI_WIN10_RS2
    // With no send buffer (see keepNoSendBuffer) nothing waits unsent; in flight is all there is.
    DWORD version = 0;
    TCP_INFO_v0 info{};
    DWORD got = 0;
    if (WSAIoctl(SOCKET(fd), SIO_TCP_INFO, &version, sizeof version, &info, sizeof info, &got, nullptr, nullptr) != 0)
        return std::nullopt;
    return SendQueue{qint64(info.BytesInFlight)};
#else
    return std::nullopt;
#endif
#else
    int pending = 0;
    if (::ioctl(int(fd), SIOCOUTQ, &pending) != 0)
        return std::nullopt;
    return SendQueue{qint64(pending)};
#endif
}

#ifdef _WIN32
// Reads a connection's send queue while Qt still holds its descriptor.
class QueueProbe
{
public:
    explicit QueueProbe(const QTcpSocket& s) : socket_(s) {}

    std::optional<SendQueue> read() const { return sendQueue(socket_.socketDescriptor()); }

private:
    const QTcpSocket& socket_;
};
#endif

// On Windows the system would take the bytes into a buffer of its own, out of sight of the
// in-flight count; without one, what it reports is everything not yet delivered.
void keepNoSendBuffer(QTcpSocket& s)
{
#ifdef _WIN32
    const qintptr fd = s.socketDescriptor();
    if (fd < 0)
        return;
    const int none = 0;
    setsockopt(SOCKET(fd), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&none), sizeof none);
#else
    Q_UNUSED(s);
#endif
}

#ifdef _WIN32
// Waits until the printer has taken every byte: the system holds none of them any more. A
// printer that stops reading leaves them queued, one that closes or resets first has lost them;
// both are failures, and so is a queue that does not empty within the time left.
QCoro::Task<void> untilDelivered(QTcpSocket& s, const std::function<milliseconds()>& left, qint64 total)
{
    constexpr milliseconds kPoll{10};
    const QueueProbe probe(s);
    std::optional<SendQueue> atLoss;
    bool lost = false;
    // Read the queue the moment the connection goes: a printer that closed after taking every
    // byte has acknowledged them all; one that closed or reset early leaves bytes counted.
    const auto noteLoss = [&] {
        if (lost)
            return;
        lost = true;
        atLoss = probe.read();
    };
    const QMetaObject::Connection onError = QObject::connect(&s, &QAbstractSocket::errorOccurred, &s, noteLoss);
    const QMetaObject::Connection onClose = QObject::connect(&s, &QAbstractSocket::disconnected, &s, noteLoss);
    const auto stopWatching = qScopeGuard([&] {
        QObject::disconnect(onError);
        QObject::disconnect(onClose);
    });
    for (;;) {
        if (!lost && s.state() != QAbstractSocket::ConnectedState)
            noteLoss();
        const std::optional<SendQueue> queue = lost ? atLoss : probe.read();
        if (lost && queue && queue->bytes > 0)
            throw CutShort("the printer closed the connection with " + std::to_string(queue->bytes)
                           + " bytes not taken: " + s.errorString().toStdString());
        // A system that cannot tell leaves only what Qt knows: its own buffer is empty.
        if (!queue || queue->bytes == 0)
            co_return;
        if (left() <= milliseconds(0))
            throw std::runtime_error("the printer took " + std::to_string(std::max<qint64>(0, total - queue->bytes))
                                     + " of " + std::to_string(total) + " bytes in time");
        Latch change;
        change.releaseOn(&s, &QAbstractSocket::disconnected);
        change.releaseOn(&s, &QAbstractSocket::errorOccurred);
        co_await change.wait(std::min(kPoll, left()));
    }
}

#endif

#ifndef _WIN32
// How the printer's side stands once what it sent is read and dropped: still open, closed after
// its last read, or reset. A printer that closes with bytes of the job unread resets.
enum class PeerEnd { open, closed, reset };

PeerEnd drainPeer(int fd)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0)
            continue;
        if (n == 0)
            return PeerEnd::closed;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return PeerEnd::open;
        return PeerEnd::reset;
    }
}

// A descriptor of our own for the end of a job: Qt reads a reset as a normal close, which would
// pass a job the printer dropped half-way as sent. Unless kept, it resets on release, so nothing
// of a failed job goes out later.
class OwnedConnection
{
public:
    explicit OwnedConnection(const QTcpSocket& s)
        : fd_(s.socketDescriptor() >= 0 ? ::dup(int(s.socketDescriptor())) : -1)
    {}
    ~OwnedConnection()
    {
        if (fd_ < 0)
            return;
        if (!kept_) {
            const linger off{1, 0};
            setsockopt(fd_, SOL_SOCKET, SO_LINGER, &off, sizeof off);
        }
        ::close(fd_);
    }
    OwnedConnection(const OwnedConnection&) = delete;
    OwnedConnection& operator=(const OwnedConnection&) = delete;

    int fd() const { return fd_; }
    void keep() { kept_ = true; }

private:
    int fd_;
    bool kept_ = false;
};

// Every byte is with the system: close our sending side, wait until the printer acknowledged
// them all, then give it closeWait to close its side. A reset at any point, or a close while
// bytes are unacknowledged, means the printer did not take the whole job.
QCoro::Task<void> finishJob(int fd, const std::function<milliseconds()>& left, milliseconds closeWait, qint64 total)
{
    constexpr milliseconds kPoll{10};
    ::shutdown(fd, SHUT_WR);
    QSocketNotifier readable(qintptr(fd), QSocketNotifier::Read);
    std::optional<milliseconds> drainUntil;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const PeerEnd end = drainPeer(fd);
        const std::optional<SendQueue> queue = sendQueue(fd);
        // Our FIN takes a place in the queue too: one left is that alone, every byte acknowledged.
        const qint64 pending = queue ? std::max<qint64>(0, queue->bytes - 1) : 0;
        if (end == PeerEnd::reset)
            throw CutShort("the printer reset the connection with " + std::to_string(pending)
                           + " bytes not acknowledged");
        if (end == PeerEnd::closed) {
            if (pending > 0)
                throw CutShort("the printer closed the connection with " + std::to_string(pending)
                               + " bytes not taken");
            co_return;
        }
        milliseconds wait = kPoll;
        if (pending > 0) {
            if (left() <= milliseconds(0))
                throw std::runtime_error("the printer took " + std::to_string(std::max<qint64>(0, total - pending))
                                         + " of " + std::to_string(total) + " bytes in time");
            wait = std::min(kPoll, left());
        } else {
            if (!drainUntil)
                drainUntil = milliseconds(clock.elapsed()) + std::max(milliseconds(0), std::min(closeWait, left()));
            wait = *drainUntil - milliseconds(clock.elapsed());
            // A printer that keeps its side open has had its chance: the job is sent.
            if (wait <= milliseconds(0))
                co_return;
        }
        Latch change;
        change.releaseOn(&readable, &QSocketNotifier::activated);
        co_await change.wait(wait);
    }
}
#endif

#ifdef _WIN32
// Sends FIN after the queued bytes while the receiving side stays open for the drain.
void shutdownSending(QTcpSocket& s)
{
    const qintptr fd = s.socketDescriptor();
    if (fd == -1)
        return;
    ::shutdown(SOCKET(fd), SD_SEND);
}
#endif

} // namespace

TcpPrintTransport::TcpPrintTransport(QString host, int port, Connector connector)
    : host_(std::move(host)), port_(port), connector_(connector ? std::move(connector) : Connector(&platformConnect))
{}

extern "C" Q_DECL_EXPORT TcpPrintTransport* tessaroTcpPrintTransport(const QString& text,
                                                                     TcpPrintTransport::Connector connector)
{
    const auto address = TcpAddress::parse(text);
    if (!address)
        throw PrintException(TcpPrintTransport::unreachableMessage());
    return new TcpPrintTransport(address->host, address->port, std::move(connector));
}

QString TcpPrintTransport::where() const
{
    return host_ + u':' + QString::number(port_);
}

QCoro::Task<TcpSocketPtr> TcpPrintTransport::platformConnect(QString host, int port, milliseconds timeout)
{
    TcpSocketPtr socket(new QTcpSocket);
    // A refused port answers with an error, not with a connection: waiting for the connection
    // alone would wait out the whole time-out.
    Latch answered;
    answered.releaseOn(socket.get(), &QAbstractSocket::connected);
    answered.releaseOn(socket.get(), &QAbstractSocket::errorOccurred);
    socket->connectToHost(host, quint16(port));
    co_await answered.wait(timeout);
    if (socket->state() != QAbstractSocket::ConnectedState) {
        const auto error = socket->error() == QAbstractSocket::UnknownSocketError ? QAbstractSocket::SocketTimeoutError
                                                                                  : socket->error();
        throw TcpConnectError(error, socket->errorString());
    }
    co_return socket;
}

QCoro::Task<TcpSocketPtr> TcpPrintTransport::connectOnce()
{
    const auto limit = connectTimeout;
    auto socket = co_await withTimeLimit<TcpSocketPtr>(connector_(host_, port_, limit), limit,
                                                       [](TcpSocketPtr&&) { /* released on arrival */ });
    if (!socket)
        throw ConnectAbandoned("connect gave no answer within " + std::to_string(limit.count()) + " ms");
    co_return std::move(*socket);
}

QCoro::Task<TcpSocketPtr> TcpPrintTransport::connectForSending()
{
    for (int attempt = 1;; ++attempt) {
        bool retry = false;
        try {
            co_return co_await connectOnce();
        } catch (const TcpConnectError&) {
            if (attempt >= connectAttempts)
                throw;
            retry = true;
        }
        if (retry)
            co_await QCoro::sleepFor(retryDelay);
    }
}

QCoro::Task<void> TcpPrintTransport::prepare(IsCurrent isCurrent)
{
    try {
        TcpSocketPtr probe = co_await connectOnce();
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("TCP print: ") + where() + QStringLiteral(" unreachable: ")
                + QString::fromUtf8(e.what());
        throw PrintException(unreachableMessage());
    }
    if (isCurrent && !isCurrent())
        co_return;
    ready_ = true;
}

QCoro::Task<void> TcpPrintTransport::send(QTcpSocket& s, QByteArray bytes)
{
    QElapsedTimer clock;
    clock.start();
    const auto left = [&] { return writeTimeout - milliseconds(clock.elapsed()); };

    s.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    keepNoSendBuffer(s);
    // The printer may answer with status bytes; read and drop them, and let errors show in state.
    QObject::connect(&s, &QAbstractSocket::errorOccurred, &s, [](QAbstractSocket::SocketError) {});
    QObject::connect(&s, &QIODevice::readyRead, &s, [&s] { s.readAll(); });
    s.readAll();

    if (!bytes.isEmpty() && s.write(bytes) != bytes.size())
        throw std::runtime_error("write: " + s.errorString().toStdString());
    while (s.bytesToWrite() > 0) {
        if (s.state() != QAbstractSocket::ConnectedState)
            throw CutShort("connection lost: " + s.errorString().toStdString());
        if (left() <= milliseconds(0))
            throw std::runtime_error("send took longer than " + std::to_string(writeTimeout.count()) + " ms");
        co_await socketProgress(s, left(), false);
    }
    s.flush();
    // "Sent" means the printer has every byte, not that the system took them into its buffers.
    const std::function<milliseconds()> remaining = left;
#ifndef _WIN32
    OwnedConnection own(s);
    if (own.fd() < 0)
        throw std::runtime_error("no descriptor for the end of the job");
    s.abort();
    auto finishing = finishJob(own.fd(), remaining, closeWait, bytes.size());
    co_await std::move(finishing);
    own.keep();
#else
    shutdownSending(s);
    auto delivered = untilDelivered(s, remaining, bytes.size());
    co_await std::move(delivered);
    // Let the printer close its side, but do not wait long for it.
    const auto drain = std::min(closeWait, left());
    if (drain > milliseconds(0) && s.state() == QAbstractSocket::ConnectedState)
        co_await socketProgress(s, drain, true);
#endif
}

QCoro::Task<void> TcpPrintTransport::write(QByteArray bytes)
{
    if (!ready_)
        throw PrintException(notSelectedMessage());
    bool failed = false;
    bool cutShort = false;
    QString failure;
    TcpSocketPtr socket;
    try {
        socket = co_await connectForSending();
        co_await send(*socket, std::move(bytes));
    } catch (const CutShort& e) {
        failed = true;
        cutShort = true;
        failure = QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        failed = true;
        failure = QString::fromUtf8(e.what());
    }
    if (failed && socket)
        discardUnsent(*socket);
    socket.reset();
    if (!failed)
        co_return;
    qDebug().noquote() << QStringLiteral("TCP print: send to ") + where() + QStringLiteral(" failed: ") + failure;
    throw PrintException(cutShort ? cutShortMessage() : sendFailedMessage());
}
