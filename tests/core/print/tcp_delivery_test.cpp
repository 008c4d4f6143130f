#include "core/print/print_exception.h"
#include "core/print/transport/tcp_print_transport.h"
#include "print_test_support.h"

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

    EXPECT_EQ(failure, c.sent ? u"<no failure>"_s : TcpPrintTransport::sendFailedMessage());
    EXPECT_LE(elapsed, kLimit.count() + 1000);
    EXPECT_LE(heartbeat.longestGap(), 50);
    if (c.sent && c.mode == BadPrinter::Mode::readsAll)
        EXPECT_EQ(printer.received, c.jobBytes);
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

} // namespace
