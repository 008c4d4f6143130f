// The program's library has no HTTP client of its own and loads the module `net_transport`: the
// module must load on its own and send and read every kind of request, and print to a network
// printer, as the code linked into this library does.

#include "await_task.h"
#include "core/net/net_transport.h"
#include "core/platform/data_module.h"
#include "core/print/print_exception.h"
#include "core/print/transport/tcp_print_transport.h"
#include "server/loopback_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <gtest/gtest.h>

// Declared by hand with C linkage; name and signature must match the definition, since the linker
// compares only the unmangled name.
extern "C" NetTransport* tessaroNetTransport();

namespace {

// Receives the callbacks of one exchange. send() polls `finished` from its event loop, so the
// upload and read signals need no action.
struct Events : NetExchangeEvents
{
    bool finished = false;
    int metaData = 0;
    void exchangeFinished() override { finished = true; }
    void exchangeReadyRead() override {}
    void exchangeMetaDataChanged() override { ++metaData; }
    void exchangeUploadProgress(qint64, qint64) override {}
};

// What one request did, on both sides of the wire.
struct Seen
{
    QByteArray method;
    QString path;
    QByteArray body;
    QByteArray contentType;
    QByteArray contentLength;
    QStringList parts;
    int status = 0;
    // No network error has the value -1, so a result that was never filled in cannot pass for
    // NoError, which is 0.
    int error = -1;
    QByteArray answer;
    QByteArray answerHeader;

    // The defaulted comparison takes in every member, so a field added later is compared without
    // further work.
    bool operator==(const Seen&) const = default;
};

// Gives a failed comparison one readable line; the body appears by size only.
void PrintTo(const Seen& s, std::ostream* out)
{
    *out << s.method.constData() << ' ' << s.path.toStdString() << " body=" << s.body.size()
         << " type=" << s.contentType.constData() << " length=" << s.contentLength.constData()
         << " parts=" << s.parts.join(u',').toStdString() << " status=" << s.status << " error=" << s.error
         << " answer=" << s.answer.constData() << " header=" << s.answerHeader.constData();
}

// One kind of request. For a form `bytes` stays empty, because send() puts the two parts together
// itself.
struct Shape
{
    const char* name;
    QByteArray method;
    NetBody::Kind kind;
    QByteArray bytes;
};

void PrintTo(const Shape& s, std::ostream* out)
{
    *out << s.name;
}

NetTransport* moduleTransport()
{
    // A function's static is set once, so the module is looked up a single time and every case
    // gets the same client. A failed load is remembered as null too, which the test checks before
    // use.
    static NetTransport* const transport = [] {
        QString error;
        const auto entry = reinterpret_cast<NetTransportEntry>(
            DataModule::load(QStringLiteral(TESSARO_NET_TRANSPORT_MODULE), kNetTransportEntry, &error));
        EXPECT_NE(entry, nullptr) << error.toStdString();
        return entry ? entry() : nullptr;
    }();
    return transport;
}

class NetTransportModule : public ::testing::TestWithParam<Shape>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        // One handler serves all four methods. It keeps a copy of the request for send() to read
        // and answers with the method, so the sent and the read side can both be checked.
        for (const char* method : {"GET", "POST", "PUT", "DELETE"}) {
            server.onPath(method, QStringLiteral("/echo"), [this](const LoopbackRequest& r) {
                last = r;
                // Status 202 is unlike the usual 200, so it can only come from this answer. The
                // header returns the first eight bytes of the body.
                return LoopbackReply::raw("answer:" + r.method, 202).withHeader("X-Echo", r.body.left(8));
            });
        }
    }

    // Sends the current shape through the given transport and gathers what the server received and
    // what the client read. The linked client and the module both go through here, so a difference
    // between two results comes from the transports.
    Seen send(NetTransport& transport)
    {
        const Shape& shape = GetParam();
        NetRequest request(QUrl(server.baseUrl() + QStringLiteral("/echo")));
        request.setRawHeader("client-shopId", "7");
        NetBody body;
        body.kind = shape.kind;
        body.bytes = shape.bytes;
        // The first part has no content type and is seen later as "key=2/"; the second carries 300
        // bytes and is seen as "file=300/image/jpeg".
        if (shape.kind == NetBody::Kind::form) {
            body.form = {{"form-data; name=\"key\"", QByteArray(), "k1"},
                         {"form-data; name=\"file\"; filename=\"a.jpg\"", "image/jpeg", QByteArray(300, 'j')}};
        }
        Events events;
        // `body` and `events` are declared earlier and so are destroyed after the exchange, which
        // may use them until it ends.
        std::unique_ptr<NetExchange> exchange = transport.shared().send(request, shape.method, body, &events);
        QElapsedTimer clock;
        clock.start();
        while (!events.finished && clock.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        EXPECT_TRUE(events.finished) << "no answer came";
        Seen seen;
        seen.method = last.method;
        seen.path = last.path;
        seen.body = shape.kind == NetBody::Kind::form ? QByteArray() : last.body; // boundaries differ
        // "multipart/form-data" is 19 characters long, so the cut drops the boundary that follows
        // it and differs from one request to the next.
        seen.contentType = last.header("content-type").left(19);
        // The boundary is part of a form's length, so that length is left out of the comparison
        // along with the body.
        seen.contentLength = shape.kind == NetBody::Kind::form ? QByteArray() : last.header("content-length");
        for (const LoopbackRequest::Part& part : last.parts)
            seen.parts << part.name + u'=' + QString::number(part.data.size()) + u'/'
                    + QString::fromLatin1(part.contentType);
        seen.status = exchange->attribute(NetRequest::HttpStatusCodeAttribute).toInt();
        seen.error = exchange->error();
        seen.answer = exchange->readAll();
        for (const auto& [name, value] : exchange->rawHeaderPairs()) {
            // Header names are matched without regard to case, since a client may hand them back
            // in another spelling.
            if (name.compare("x-echo", Qt::CaseInsensitive) == 0)
                seen.answerHeader = value;
        }
        // Cleared so that the next send cannot report this request as its own if nothing reaches
        // the server.
        last = LoopbackRequest();
        return seen;
    }

    LoopbackServer server;
    LoopbackRequest last;
};

} // namespace

TEST_P(NetTransportModule, TheModuleSendsAndReadsAsTheLinkedClient)
{
    NetTransport* module = moduleTransport();
    ASSERT_NE(module, nullptr);
    // If both pointers were the same, the comparison below would set the linked client against
    // itself and prove nothing.
    ASSERT_NE(module, tessaroNetTransport()) << "the module's client is its own";
    const Seen linked = send(*tessaroNetTransport());
    const Seen loaded = send(*module);
    // Equality alone would hold if both went wrong alike, so the linked result is then checked
    // against the shape.
    EXPECT_EQ(loaded, linked);
    // Both saw the request the shape asked for, and its answer.
    EXPECT_EQ(linked.method, GetParam().method);
    EXPECT_EQ(linked.status, 202);
    EXPECT_EQ(linked.answer, "answer:" + GetParam().method);
    if (GetParam().kind == NetBody::Kind::form)
        EXPECT_EQ(linked.parts, QStringList({u"key=2/"_qs, u"file=300/image/jpeg"_qs}));
    else
        EXPECT_EQ(linked.body, GetParam().bytes);
    // Module and library each keep a client of their own, so releasing one does not release the
    // other.
    module->release();
    tessaroNetTransport()->release();
}

INSTANTIATE_TEST_SUITE_P(Requests, NetTransportModule,
                         ::testing::Values(Shape{"get", "GET", NetBody::Kind::none, QByteArray()},
                                           Shape{"post", "POST", NetBody::Kind::bytes, "a=1&b=%E4%B8%AD"},
                                           Shape{"postOnce", "POST", NetBody::Kind::once, "InterfaceCode=2100132&x=1"},
                                           Shape{"putJson", "PUT", NetBody::Kind::bytes, R"({"a":1})"},
                                           Shape{"deleteEmpty", "DELETE", NetBody::Kind::bytes, QByteArray()},
                                           Shape{"form", "POST", NetBody::Kind::form, QByteArray()}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

using TcpPrintEntry = TcpPrintTransport* (*)(const QString& text, TcpPrintTransport::Connector connector);

// Looks up the module's factory for printer transports. A failed load is recorded here and comes
// back as null, which the caller must check.
TcpPrintEntry moduleTcpPrinter()
{
    QString error;
    // The cast checks nothing: TcpPrintEntry has to match the exported function exactly, or
    // calling it is undefined behaviour.
    const auto entry = reinterpret_cast<TcpPrintEntry>(
        DataModule::load(QStringLiteral(TESSARO_NET_TRANSPORT_MODULE), "tessaroTcpPrintTransport", &error));
    EXPECT_NE(entry, nullptr) << error.toStdString();
    return entry;
}

// A raw printer: keeps what each connection sent until it closed.
class RawPrinter
{
public:
    RawPrinter()
    {
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                // The entry is made when the connection comes and not when data does, so a
                // connection that sends nothing shows as an empty job.
                jobs.append(QByteArray());
                // The index is captured and not a reference, because appending a later job may
                // move the list's elements.
                const qsizetype job = jobs.size() - 1;
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, job] { jobs[job] += s->readAll(); });
                QObject::connect(s, &QTcpSocket::disconnected, s, [this, s] {
                    ++closed;
                    // Deleted later because the socket is still emitting the signal being handled.
                    s->deleteLater();
                });
            }
        });
        server_.listen(QHostAddress::LocalHost);
    }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(server_.serverPort()); }

    QList<QByteArray> jobs;
    int closed = 0;

private:
    QTcpServer server_;
};

} // namespace

// The network printers' transport is made by the module too: a job reaches the printer whole, and
// an address that is none fails with the printer's own message, as the linked transport does.
TEST(NetTransportModulePrinter, TheModulesTransportPrintsAndRefusesAsTheLinkedOne)
{
    const TcpPrintEntry entry = moduleTcpPrinter();
    ASSERT_NE(entry, nullptr);
    RawPrinter printer;
    std::unique_ptr<TcpPrintTransport> loaded(entry(printer.address(), {}));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->kind(), PrintTransportKind::tcp);
    EXPECT_NE(dynamic_cast<PrintTransport*>(loaded.get()), nullptr);
    awaitTask(loaded->prepare());
    // The length is given in full: one escape byte, '@' and the seven letters of "receipt" make 9.
    awaitTask(loaded->write(QByteArray("\x1b@receipt", 9)));
    std::unique_ptr<TcpPrintTransport> linked = TcpPrintTransport::fromAddress(printer.address());
    awaitTask(linked->prepare());
    awaitTask(linked->write(QByteArray("\x1b@receipt", 9)));
    // Each transport probes once (a connection that sends nothing), then connects for its job.
    QElapsedTimer clock;
    clock.start();
    // Two transports with a probe and a job each make four connections. The wait is for closings
    // and not for arrivals, because a job is complete only once its connection has closed.
    while (printer.closed < 4 && clock.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    ASSERT_EQ(printer.jobs.size(), 4);
    // The loaded transport ran first, so entries 0 and 1 are its probe and job, and entries 2 and
    // 3 those of the linked one.
    EXPECT_EQ(printer.jobs[0], QByteArray());
    EXPECT_EQ(printer.jobs[2], QByteArray());
    EXPECT_EQ(printer.jobs[1], QByteArray("\x1b@receipt", 9));
    EXPECT_EQ(printer.jobs[3], printer.jobs[1]);

    // One address has a space in it and no port, the other has port 0. Both must be refused when
    // the transport is made, before prepare() is called.
    for (const QString& bad : {u"bad host"_qs, u"host:0"_qs}) {
        QString loadedText;
        QString linkedText;
        try {
            // The exception leaves the module and is caught here by type, so both sides must agree
            // on the type information of PrintException. If nothing is thrown, loadedText stays
            // null.
            entry(bad, {});
        } catch (const PrintException& e) {
            loadedText = e.message();
        }
        try {
            TcpPrintTransport::fromAddress(bad);
        } catch (const PrintException& e) {
            linkedText = e.message();
        }
        // The first check ties the text to the known message, since two equal texts could
        // otherwise both be empty.
        EXPECT_EQ(loadedText, TcpPrintTransport::unreachableMessage()) << bad.toStdString();
        EXPECT_EQ(loadedText, linkedText);
    }
}
