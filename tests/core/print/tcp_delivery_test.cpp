#include "core/print/print_exception.h"
#include "core/print/transport/tcp_print_transport.h"
#include "print_test_support.h"

#include <QSocketNotifier>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono;

namespace {

// A printer on the loopback with a small receive buffer, so that what it does not read stays
// in the sender's system: one that never reads, one that reads a little and then closes, or one
// that takes everything.
class BadPrinter : public QTcpServer
{
public:
    enum class Mode { readsAll, neverReads, closesAfter2K };
    static constexpr qint64 kClosesAfter = 2048;

    explicit BadPrinter(Mode mode) : mode_(mode)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
        ::listen(fd, 4);
        setSocketDescriptor(fd);
    }
    ~BadPrinter() override
    {
        for (const int fd : silent_)
            ::close(fd);
    }

    qint64 received = 0;

protected:
    void incomingConnection(qintptr fd) override
    {
        if (mode_ == Mode::neverReads) {
            silent_ << int(fd); // accepted and never read
            return;
        }
        auto* s = new QTcpSocket(this);
        s->setSocketDescriptor(fd);
        connect(s, &QIODevice::readyRead, s, [this, s] {
            if (mode_ == Mode::closesAfter2K) {
                received += s->read(kClosesAfter - received).size();
                if (received >= kClosesAfter)
                    s->abort(); // what is still unread goes with a reset
                return;
            }
            received += s->readAll().size();
        });
        connect(s, &QAbstractSocket::disconnected, s, &QObject::deleteLater);
    }

private:
    Mode mode_;
    QList<int> silent_;
};

struct DeliveryCase
{
    const char* name;
    BadPrinter::Mode mode;
    qint64 jobBytes;
    bool sent;
};

void PrintTo(const DeliveryCase& c, std::ostream* os)
{
    *os << c.name;
}

class TcpDelivery : public ::testing::TestWithParam<DeliveryCase>
{};

// "Sent" only when the printer has every byte within the job's limit; a printer that stops
// reading or closes early is a failure with the printer's message, and the event loop turns.
TEST_P(TcpDelivery, AJobIsSentOnlyWhenThePrinterTookEveryByte)
{
    const DeliveryCase& c = GetParam();
    useLanguage(S::Kind::En);
    BadPrinter printer(c.mode);
    TcpPrintTransport t(u"127.0.0.1"_s, printer.serverPort());
    constexpr milliseconds kLimit{600};
    t.writeTimeout = kLimit;
    awaitTask(t.prepare());
    ASSERT_TRUE(t.isReady());

    Heartbeat heartbeat;
    heartbeat.startMeasuring();
    QElapsedTimer clock;
    clock.start();
    const QString failure = printFailure(t.write(QByteArray(c.jobBytes, 'x')));
    const qint64 elapsed = clock.elapsed();
    heartbeat.stopMeasuring();

    const QString expected = c.sent                 ? u"<no failure>"_s
        : c.mode == BadPrinter::Mode::closesAfter2K ? TcpPrintTransport::cutShortMessage()
                                                    : TcpPrintTransport::sendFailedMessage();
    EXPECT_EQ(failure, expected);
    EXPECT_LE(elapsed, kLimit.count() + 1000);
    EXPECT_LE(heartbeat.longestGap(), 50);
    if (c.sent && c.mode == BadPrinter::Mode::readsAll) {
        EXPECT_EQ(printer.received, c.jobBytes);
    }
    useLanguage(S::Kind::Zh);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TcpDelivery,
    ::testing::Values(
        DeliveryCase{"a printer that reads everything", BadPrinter::Mode::readsAll, 64 * 1024, true},
        DeliveryCase{"a receipt to a printer that never reads", BadPrinter::Mode::neverReads, 12 * 1024, false},
        DeliveryCase{"a large job to a printer that never reads", BadPrinter::Mode::neverReads, 4 * 1024 * 1024, false},
        DeliveryCase{"a receipt to a printer that closes after 2 KB", BadPrinter::Mode::closesAfter2K, 12 * 1024,
                     false},
        DeliveryCase{"a job smaller than what that printer takes", BadPrinter::Mode::closesAfter2K, 1024, true}));

// A printer with the system's usual buffers that reads N bytes and then closes: the system on
// its side has acknowledged the whole job long before, so only how the connection ends tells a
// printer that dropped the rest from one that took it all.
class ClosingPrinter : public QTcpServer
{
public:
    explicit ClosingPrinter(qint64 closeAfter) : closeAfter_(closeAfter) { listen(QHostAddress::LocalHost); }
    ~ClosingPrinter() override
    {
        for (const int fd : open_)
            ::close(fd);
    }

    qint64 received = 0;

protected:
    // Read with the system's calls: a Qt socket would take everything into its own buffer, and
    // the close would then look clean to the sender. The probe of prepare comes and goes first.
    void incomingConnection(qintptr descriptor) override
    {
        const int fd = int(descriptor);
        open_.insert(fd);
        auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, fd, notifier] {
            char buffer[512];
            const qint64 want = std::min<qint64>(qint64(sizeof buffer), closeAfter_ - received);
            const ssize_t n = want > 0 ? ::recv(fd, buffer, size_t(want), 0) : 0;
            if (n > 0)
                received += n;
            if (received >= closeAfter_ || n <= 0) {
                notifier->setEnabled(false);
                notifier->deleteLater();
                open_.remove(fd);
                ::close(fd); // with bytes still unread, the system resets the connection
            }
        });
    }

private:
    qint64 closeAfter_;
    QSet<int> open_;
};

struct ClosingCase
{
    const char* name;
    qint64 closeAfter;
    bool sent;
};

void PrintTo(const ClosingCase& c, std::ostream* os)
{
    *os << c.name;
}

class TcpPrinterCloses : public ::testing::TestWithParam<ClosingCase>
{};

constexpr qint64 kReceiptBytes = 12 * 1024;

// A job is sent only when the printer did not close before its end; one cut short says that the
// start may print twice on a reprint, and says so at once rather than after the job's limit.
TEST_P(TcpPrinterCloses, AJobCutShortIsReportedAsSuch)
{
    const ClosingCase& c = GetParam();
    for (const S::Kind language : {S::Kind::En, S::Kind::Zh, S::Kind::ZhHant}) {
        useLanguage(language);
        ClosingPrinter printer(c.closeAfter);
        TcpPrintTransport t(u"127.0.0.1"_s, printer.serverPort());
        t.writeTimeout = 5s;
        awaitTask(t.prepare());
        ASSERT_TRUE(t.isReady());

        QElapsedTimer clock;
        clock.start();
        const QString failure = printFailure(t.write(QByteArray(kReceiptBytes, 'x')));

        EXPECT_EQ(failure, c.sent ? u"<no failure>"_s : TcpPrintTransport::cutShortMessage());
        EXPECT_LE(clock.elapsed(), t.closeWait.count() + 1000);
        EXPECT_EQ(printer.received, std::min(c.closeAfter, kReceiptBytes));
    }
    useLanguage(S::Kind::Zh);
}

INSTANTIATE_TEST_SUITE_P(Cases, TcpPrinterCloses,
                         ::testing::Values(ClosingCase{"closes at the first byte", 0, false},
                                           ClosingCase{"closes after 2 KB", 2048, false},
                                           ClosingCase{"closes after the whole job", kReceiptBytes, true}));

} // namespace
