/*
 * A small HTTP/1.1 server for tests, on a plain port and optionally a TLS port, that runs in the
 * Qt event loop. Bytes gather per socket in buffers_ until onReadyRead() can cut out a whole
 * request; dispatch() picks a reply from the queued ones or the handlers, and the reply is sent
 * now, after a delay, or when releaseHeld() lets it go. respond() writes it and may pause halfway,
 * which puts the rest into held_ too. The server must be started before its addresses are read, as
 * they contain the port.
 */
#include "loopback_server.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// HTTP header names do not depend on case, so "Content-Length" and "content-length" must match.
bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString formDecode(QByteArray part)
{
    // Plus signs are replaced before the percent codes are decoded, or an encoded plus would
    // become a space as well: "a+b%2B" gives "a b+".
    part.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
}

// Keeps the pairs in the order they came, duplicates included. The body is split before decoding,
// so an encoded "&" or "=" stays inside its value, and at the first "=", so "a=1=2" gives a the
// value "1=2".
QList<std::pair<QString, QString>> parseForm(const QByteArray& body)
{
    QList<std::pair<QString, QString>> out;
    // Splitting an empty body would give one empty piece and so a parameter without a name.
    if (body.isEmpty())
        return out;
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0)
            out.append({formDecode(pair), QString()});
        else
            out.append({formDecode(pair.first(eq)), formDecode(pair.sliced(eq + 1))});
    }
    return out;
}

QList<std::pair<QString, QString>> parseCookies(const QByteArray& header)
{
    QList<std::pair<QString, QString>> out;
    for (const QByteArray& item : header.split(';')) {
        const QByteArray t = item.trimmed();
        if (t.isEmpty())
            continue;
        const qsizetype eq = t.indexOf('=');
        // The max keeps first() from being asked for -1 bytes when the item has no "=".
        out.append({QString::fromUtf8(t.first(std::max<qsizetype>(eq, 0))),
                    eq < 0 ? QString() : QString::fromUtf8(t.sliced(eq + 1))});
    }
    return out;
}

QString dispositionField(const QByteArray& disposition, const char* field)
{
    // The field must follow the start or a semicolon, so that a search for name does not hit the
    // end of filename. The value must be in double quotes; otherwise the result is empty.
    const QRegularExpression re(QStringLiteral("(?:^|;)\\s*%1=\"([^\"]*)\"").arg(QLatin1String(field)));
    const auto m = re.match(QString::fromUtf8(disposition));
    return m.hasMatch() ? m.captured(1) : QString();
}

// Walks from delimiter to delimiter. At the top of the loop pos stands on the dashes of a
// delimiter, and what follows it decides: two more dashes end the body, anything else opens a
// part. A last part with no delimiter after it is dropped.
QList<LoopbackRequest::Part> parseMultipart(const QByteArray& contentType, const QByteArray& body)
{
    QList<LoopbackRequest::Part> parts;
    const qsizetype at = contentType.indexOf("boundary=");
    if (at < 0)
        return parts;
    QByteArray boundary = contentType.sliced(at + 9).trimmed();
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break;
        // The line break before a delimiter belongs to the delimiter, so it is searched for along
        // with it and stays out of the part's data.
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        if (next < 0)
            break;
        const QByteArray chunk = body.mid(pos + 2, next - pos - 2); // skip the CRLF after the boundary
        const qsizetype split = chunk.indexOf("\r\n\r\n");
        LoopbackRequest::Part part;
        // Without a blank line the whole chunk counts as headers and the part has no data.
        const QByteArray head = split < 0 ? chunk : chunk.first(split);
        part.data = split < 0 ? QByteArray() : chunk.sliced(split + 4);
        for (const QByteArray& line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.first(colon).trimmed(), value = line.sliced(colon + 1).trimmed();
            if (sameName(name, "content-disposition")) {
                part.name = dispositionField(value, "name");
                part.fileName = dispositionField(value, "filename");
            } else if (sameName(name, "content-type")) {
                part.contentType = value;
            }
        }
        parts.append(part);
        // Skips the line break just found, so pos is on the next delimiter's dashes again.
        pos = next + 2;
    }
    return parts;
}

// The server's own key order: digit runs compare as numbers, other code units as they are.
bool naturalLess(const QString& a, const QString& b)
{
    // Plain ASCII digits; QChar::isDigit would also take the digits of other scripts.
    auto isDigit = [](QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; };
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            qsizetype ie = i, je = j;
            while (ie < a.size() && isDigit(a[ie]))
                ++ie;
            while (je < b.size() && isDigit(b[je]))
                ++je;
            QString x = a.mid(i, ie - i), y = b.mid(j, je - j);
            // Leading zeros go, but the last digit stays, so "000" becomes "0" and not an empty
            // text.
            while (x.size() > 1 && x.startsWith(u'0'))
                x.remove(0, 1);
            while (y.size() > 1 && y.startsWith(u'0'))
                y.remove(0, 1);
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // order as text. No conversion is needed, so a run of any length cannot overflow: "a9"
            // comes before "a10" because 1 digit is fewer than 2.
            if (x.size() != y.size())
                return x.size() < y.size();
            if (x != y)
                return x < y;
            i = ie;
            j = je;
        } else {
            if (a[i] != b[j])
                return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // One text has run out here, and the one with nothing left comes first: "a" before "ab". "a01"
    // and "a1" both end together, so neither is less and a stable sort keeps their order.
    return a.size() - i < b.size() - j;
}

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

// The first header of that name wins. An absent one and one with an empty value both give an empty
// result; hasHeader() tells them apart.
QByteArray LoopbackRequest::header(const QByteArray& name) const
{
    for (const auto& [n, v] : headers) {
        if (sameName(n, name))
            return v;
    }
    return {};
}

bool LoopbackRequest::hasHeader(const QByteArray& name) const
{
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return sameName(h.first, name); });
}

// Unlike header names, parameter names must match in case. With duplicates the first value is
// returned; params still holds the others.
QString LoopbackRequest::param(const QString& name) const
{
    for (const auto& [n, v] : params) {
        if (n == name)
            return v;
    }
    return {};
}

bool LoopbackRequest::hasParam(const QString& name) const
{
    return std::any_of(params.begin(), params.end(), [&](const auto& p) { return p.first == name; });
}

QStringList LoopbackRequest::paramNames() const
{
    QStringList names;
    for (const auto& p : params)
        names << p.first;
    return names;
}

QString LoopbackRequest::cookie(const QString& name) const
{
    for (const auto& [n, v] : cookies) {
        if (n == name)
            return v;
    }
    return {};
}

LoopbackReply LoopbackReply::json(const Json& value, int status)
{
    return raw(value.encode(), status, "application/json;charset=UTF-8");
}

LoopbackReply LoopbackReply::ok(const Json& data)
{
    return json(JsonMap{
        {QStringLiteral("success"), true}, {QStringLiteral("message"), QString()}, {QStringLiteral("data"), data}});
}

// The refusal is in the body's success flag, and there is no data entry, unlike in ok().
LoopbackReply LoopbackReply::fail(const QString& message)
{
    return json(JsonMap{{QStringLiteral("success"), false}, {QStringLiteral("message"), message}});
}

LoopbackReply LoopbackReply::raw(QByteArray body, int status, QByteArray contentType)
{
    LoopbackReply r;
    r.status = status;
    r.body = std::move(body);
    r.headers.append({"Content-Type", std::move(contentType)});
    return r;
}

// A file that cannot be opened becomes a failure reply naming its path, so the mistake shows up in
// the message the client receives.
LoopbackReply LoopbackReply::file(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("fixture not found: ") + path);
    return raw(f.readAll(), 200, "application/json;charset=UTF-8");
}

// Adds without replacing, so the same name can be sent several times, as Set-Cookie needs.
LoopbackReply& LoopbackReply::withHeader(QByteArray name, QByteArray value)
{
    headers.append({std::move(name), std::move(value)});
    return *this;
}

LoopbackServer::LoopbackServer(QObject* parent) : QObject(parent) {}

// Sockets are aborted here while buffers_ and held_ still exist, since their disconnected handler
// reaches into buffers_.
LoopbackServer::~LoopbackServer()
{
    stop();
}

// Starting again drops the earlier connections and held replies but keeps handlers, queued replies
// and recorded requests. Port 0 lets the system choose a free one, which port() then tells.
bool LoopbackServer::start(quint16 port)
{
    stop();
    server_ = new QTcpServer(this);
    connect(server_, &QTcpServer::newConnection, this, [this] { onNewConnection(server_); });
    return server_->listen(QHostAddress::LocalHost, port);
}

// Adds a TLS port next to the plain one; both feed the same handlers and records. A null identity,
// as makeSelfSigned() returns on failure, gives false and leaves an earlier TLS server as it was.
bool LoopbackServer::startTls(const LoopbackTlsIdentity& identity, quint16 port)
{
    if (identity.isNull())
        return false;
    delete tlsServer_;
    auto* tls = new QSslServer(this);
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(identity.certificate, QSsl::Pem));
    // The key type must agree with the one makeSelfSigned() asks openssl for, an elliptic curve
    // key.
    config.setPrivateKey(QSslKey(identity.key, QSsl::Ec, QSsl::Pem));
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    tls->setSslConfiguration(config);
    tlsServer_ = tls;
    // A connection is pending only once its handshake is done, which newConnection does not wait for.
    connect(tlsServer_, &QTcpServer::pendingConnectionAvailable, this, [this] { onNewConnection(tlsServer_); });
    return tlsServer_->listen(QHostAddress::LocalHost, port);
}

quint16 LoopbackServer::tlsPort() const
{
    return tlsServer_ ? tlsServer_->serverPort() : 0;
}

LoopbackTlsIdentity LoopbackServer::makeSelfSigned(const QString& folder)
{
    QDir().mkpath(folder);
    const QString cert = QDir(folder).filePath(QStringLiteral("sms-server.crt"));
    const QString key = QDir(folder).filePath(QStringLiteral("sms-server.key"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s,
                   u"-nodes"_s, u"-keyout"_s, key, u"-out"_s, cert, u"-days"_s, u"30"_s, u"-subj"_s, u"/CN=localhost"_s,
                   u"-addext"_s, u"subjectAltName=DNS:localhost,IP:127.0.0.1"_s});
    if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0)
        return {};
    QFile c(cert), k(key);
    if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly))
        return {};
    return {c.readAll(), k.readAll(), cert};
}

// Made at the first call and kept for the whole process, so openssl runs once; an empty identity
// from a failed run is kept as well. The folder object is not deleted, because certificatePath
// points to a file in it.
const LoopbackTlsIdentity& LoopbackServer::sharedSelfSigned()
{
    static QTemporaryDir* folder = new QTemporaryDir;
    static const LoopbackTlsIdentity identity = makeSelfSigned(folder->path());
    return identity;
}

void LoopbackServer::stop()
{
    if (!server_)
        return;
    server_->close();
    if (tlsServer_)
        tlsServer_->close();
    // keys() is a copy, which matters because abort() emits disconnected and its handler removes
    // the socket from buffers_ during the loop.
    for (QTcpSocket* s : buffers_.keys())
        s->abort();
    buffers_.clear();
    held_.clear();
    delete server_; // sockets are its children
    server_ = nullptr;
    delete tlsServer_;
    tlsServer_ = nullptr;
}

quint16 LoopbackServer::port() const
{
    return server_ ? server_->serverPort() : 0;
}

QString LoopbackServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QString LoopbackServer::smsBaseUrl() const
{
    if (tlsServer_ && tlsServer_->isListening())
        return QStringLiteral("https://localhost:%1/prod-api").arg(tlsServer_->serverPort());
    return QStringLiteral("http://localhost:%1/prod-api").arg(port());
}

void LoopbackServer::on(const QString& interfaceCode, Handler handler)
{
    codeHandlers_.insert(interfaceCode, std::move(handler));
}

// The file is read anew for each request, so a missing one shows when the interface is called and
// not here.
void LoopbackServer::onFixture(const QString& interfaceCode, const QString& fixturePath)
{
    on(interfaceCode, [fixturePath](const LoopbackRequest&) { return LoopbackReply::file(fixturePath); });
}

// The key is the method, a space and the path, as in "GET /a/b", and dispatch() builds the same
// text; the method must be written as the client sends it.
void LoopbackServer::onPath(const QByteArray& method, const QString& path, Handler handler)
{
    pathHandlers_.insert(QString::fromLatin1(method) + u' ' + path, std::move(handler));
}

// Replies under one key form a queue: each is used up by one request, in order, ahead of the
// standing handler. A path is given without its method, so a request of any method takes the next
// reply.
void LoopbackServer::once(const QString& interfaceCodeOrPath, LoopbackReply reply)
{
    onceReplies_[interfaceCodeOrPath].enqueue(std::move(reply));
}

void LoopbackServer::clearHandlers()
{
    codeHandlers_.clear();
    pathHandlers_.clear();
    onceReplies_.clear();
}

QList<LoopbackRequest> LoopbackServer::requestsFor(const QString& interfaceCode) const
{
    QList<LoopbackRequest> out;
    for (const auto& r : requests_) {
        if (r.interfaceCode == interfaceCode)
            out.append(r);
    }
    return out;
}

// Sorts the decoded parameters by naturalLess, joins them as k=v with "&", appends the secret and
// compares the MD5 in lower-case hex. For b=2, a10=x, a9=y and the secret s, the hashed text is
// "a9=y&a10=x&b=2s". The signature itself is left out of that text, and a request without one
// fails.
bool LoopbackServer::verifySignature(const QList<std::pair<QString, QString>>& params, const QString& secret)
{
    QList<std::pair<QString, QString>> sorted;
    QString signature;
    bool hasSignature = false;
    for (const auto& p : params) {
        if (p.first == u"signature") {
            signature = p.second;
            hasSignature = true;
        } else {
            sorted.append(p);
        }
    }
    if (!hasSignature)
        return false;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& x, const auto& y) { return naturalLess(x.first, y.first); });
    QStringList pairs;
    for (const auto& [k, v] : sorted)
        pairs << k + u'=' + v;
    const QByteArray canonical = (pairs.join(u'&') + secret).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(canonical, QCryptographicHash::Md5).toHex()) == signature;
}

void LoopbackServer::onNewConnection(QTcpServer* from)
{
    while (QTcpSocket* socket = from->nextPendingConnection()) {
        // A reply goes out as its head and then its body: without this the body waited for the
        // client's delayed acknowledgement of the head, 40 ms on every answer.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        buffers_.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The buffer entry goes first, so that no pointer to the socket stays behind as a key;
            // the socket is deleted later because it is still emitting this signal.
            buffers_.remove(socket);
            socket->deleteLater();
        });
        // A TLS connection may bring its request together with the end of the handshake.
        if (socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(
                this,
                [this, guard = QPointer<QTcpSocket>(socket)] {
                    // The call is queued, so the socket may have been deleted before it runs.
                    if (guard)
                        onReadyRead(guard);
                },
                Qt::QueuedConnection);
    }
}

// One signal may bring part of a request, a whole one or several. What is incomplete stays in the
// buffer for the next signal, and the loop goes on until no whole request is left.
void LoopbackServer::onReadyRead(QTcpSocket* socket)
{
    QByteArray& buffer = buffers_[socket];
    // An empty buffer means the previous request was taken out completely, so these bytes begin a
    // new one.
    if (buffer.isEmpty())
        note(Step::RequestBegun, socket, {});
    buffer += socket->readAll();
    for (;;) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.first(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        LoopbackRequest request;
        // value() gives an empty text for a missing item, so a malformed request line leaves
        // method or path empty instead of reading past the list.
        request.method = requestLine.value(0);
        const QUrl target(QString::fromLatin1(requestLine.value(1)));
        request.path = target.path();
        request.query = target.query();
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = lines[i].first(colon).trimmed(), value = lines[i].sliced(colon + 1).trimmed();
            request.headers.append({name, value});
            if (sameName(name, "content-length"))
                length = value.toLongLong();
        }
        // The 4 is the blank line that ends the head: with headEnd 100 and a stated length of 20,
        // the request is whole at 124 bytes. Without a Content-Length the body counts as empty.
        if (buffer.size() < headEnd + 4 + length)
            return; // wait for the rest of the body
        request.body = buffer.mid(headEnd + 4, length);
        buffer.remove(0, headEnd + 4 + length);

        const QByteArray host = request.header("host");
        // Cuts the port off: "localhost:8080" gives "localhost", and a host without a colon stays
        // whole.
        request.host = QString::fromLatin1(host.first(host.lastIndexOf(':') > 0 ? host.lastIndexOf(':') : host.size()));
        request.cookies = parseCookies(request.header("cookie"));
        const QByteArray contentType = request.header("content-type");
        // Compares the beginning alone, as a charset or boundary may follow the type.
        if (contentType.startsWith("application/x-www-form-urlencoded"))
            request.params = parseForm(request.body);
        else if (contentType.startsWith("multipart/form-data"))
            request.parts = parseMultipart(contentType, request.body);

        // The code is read from the parameters because dispatch() has not filled in interfaceCode
        // yet.
        note(Step::RequestRead, socket, request.param(QStringLiteral("InterfaceCode")));
        LoopbackReply reply = dispatch(request);
        if (filter_)
            filter_(request, reply);
        note(Step::Answered, socket, request.interfaceCode);
        // Recorded before anything is sent, so a client that has its answer finds its request in
        // the list, and a held request can be seen while it waits.
        if (recording_)
            requests_.append(request);
        if (reply.held) {
            held_.append(Held{QPointer<QTcpSocket>(socket), reply, request});
        } else if (reply.delayMs > 0) {
            // The client may hang up during the delay; the guarded pointer and the state check
            // then drop the reply.
            QPointer<QTcpSocket> target(socket);
            QTimer::singleShot(reply.delayMs, this, [this, target, reply] {
                if (target && target->state() == QAbstractSocket::ConnectedState)
                    respond(target, reply);
            });
        } else {
            respond(socket, reply, request.interfaceCode, request);
        }
    }
}

// An empty predicate releases everything. Entries leave held_ before any is sent, because
// respond() may append to held_ when a reply also has a pause. Such a reply needs two releases:
// with a body of 10 bytes and pauseAfter 4, the first sends the head and 4 bytes, the second the
// other 6. The count includes replies whose client has gone.
int LoopbackServer::releaseHeld(const std::function<bool(const LoopbackRequest&)>& which)
{
    QList<Held> going;
    for (auto it = held_.begin(); it != held_.end();) {
        if (!which || which(it->request)) {
            going.append(*it);
            it = held_.erase(it);
        } else {
            ++it;
        }
    }
    for (const Held& h : std::as_const(going)) {
        if (!h.socket || h.socket->state() != QAbstractSocket::ConnectedState)
            continue;
        // A count of 0 or more means respond() has already written the head and that many bytes of
        // the body.
        if (h.sent >= 0)
            respondRest(h.socket, h.reply, h.sent);
        else
            respond(h.socket, h.reply, {}, h.request);
    }
    return int(going.size());
}

// Ends the connections of the chosen requests without sending what was held: the client sees no
// answer, or one that breaks off where it was paused. An empty predicate drops all, and clients
// already gone are counted too.
int LoopbackServer::dropHeld(const std::function<bool(const LoopbackRequest&)>& which)
{
    QList<QPointer<QTcpSocket>> going;
    for (auto it = held_.begin(); it != held_.end();) {
        if (!which || which(it->request)) {
            going.append(it->socket);
            it = held_.erase(it);
        } else {
            ++it;
        }
    }
    for (const QPointer<QTcpSocket>& s : std::as_const(going))
        if (s)
            s->disconnectFromHost();
    return int(going.size());
}

// Fills in interfaceCode and signatureValid on the request, which the recording and the filter use
// afterwards. For the business path the signature is checked first, so a rejected request does not
// use up a queued reply; then the queue goes before the handler.
LoopbackReply LoopbackServer::dispatch(LoopbackRequest& request)
{
    auto takeOnce = [this](const QString& key) -> std::optional<LoopbackReply> {
        auto it = onceReplies_.find(key);
        if (it == onceReplies_.end() || it->isEmpty())
            return std::nullopt;
        return it->dequeue();
    };

    if (request.path.endsWith(u"/system/systemService")) {
        request.interfaceCode = request.param(QStringLiteral("InterfaceCode"));
        request.signatureValid = verifySignature(request.params, secret_);
        if (!request.signatureValid) {
            ++rejected_;
            return LoopbackReply::fail(kBadSignature);
        }
        if (auto r = takeOnce(request.interfaceCode))
            return *r;
        if (auto it = codeHandlers_.constFind(request.interfaceCode); it != codeHandlers_.constEnd())
            return (*it)(request);
        return LoopbackReply::fail(QStringLiteral("未知接口: ") + request.interfaceCode);
    }
    // Other paths are answered without a signature check, and their interfaceCode is not set here.
    if (auto r = takeOnce(request.path))
        return *r;
    const QString key = QString::fromLatin1(request.method) + u' ' + request.path;
    if (auto it = pathHandlers_.constFind(key); it != pathHandlers_.constEnd())
        return (*it)(request);
    return LoopbackReply::raw("not found", 404);
}

namespace {

// What the reply sends of its body in all, and whether its connection closes after it: without a
// length the body ends with the connection, a cut body ends it early.
qint64 bodyEnd(const LoopbackReply& reply)
{
    // With a body of 10 bytes, cutAfter 4 gives 4, cutAfter 50 gives 10 and a negative cutAfter
    // gives the whole 10.
    return reply.cutAfter >= 0 ? std::min<qint64>(reply.cutAfter, reply.body.size()) : reply.body.size();
}

bool closesAfter(const LoopbackReply& reply)
{
    // An unset statedLength counts as 0 here because respond() then states the real size, and the
    // connection can stay open. A negative one leaves the length out, so closing is the client's
    // sign that the body has ended.
    return reply.statedLength.value_or(0) < 0 || reply.cutAfter >= 0;
}

} // namespace

// Sends the body from the given offset up to bodyEnd(): from 4 with cutAfter 6 writes 2 bytes.
// disconnectFromHost() closes after the pending bytes have been written, so they are not lost.
void LoopbackServer::respondRest(QTcpSocket* socket, const LoopbackReply& reply, qint64 from)
{
    if (bodyEnd(reply) > from)
        socket->write(reply.body.sliced(from, bodyEnd(reply) - from));
    if (closesAfter(reply))
        socket->disconnectFromHost();
}

void LoopbackServer::respond(QTcpSocket* socket, const LoopbackReply& reply, const QString& interfaceCode,
                             const LoopbackRequest& request)
{
    // A stated length is sent as given, even where it differs from the size of the body.
    const qint64 length = reply.statedLength.value_or(reply.body.size());
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    if (length >= 0)
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    head += closesAfter(reply) ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    socket->write(head);
    // A pauseAfter of 0 sends the head alone. One at or past the end of what is to be sent has no
    // effect, since nothing would remain to hold.
    if (reply.pauseAfter >= 0 && reply.pauseAfter < bodyEnd(reply)) {
        socket->write(reply.body.first(reply.pauseAfter));
        held_.append(Held{QPointer<QTcpSocket>(socket), reply, request, reply.pauseAfter});
        return;
    }
    // The body goes as it is: glued to its head, an answer of tens of megabytes was copied once
    // more on every send.
    if (bodyEnd(reply) == reply.body.size())
        socket->write(reply.body);
    else
        respondRest(socket, reply, 0);
    // respondRest() has done its own closing for a cut body, so this covers the body written
    // whole.
    if (closesAfter(reply) && bodyEnd(reply) == reply.body.size())
        socket->disconnectFromHost();
    if (!watcher_)
        return;
    note(Step::Written, socket, interfaceCode);
    // With nothing left to write, no further bytesWritten would come for this reply, so the step
    // is noted at once.
    if (socket->bytesToWrite() == 0) {
        note(Step::Sent, socket, interfaceCode);
        return;
    }
    // The handler has to end its own connection, whose handle exists only after connect() returns;
    // the shared pointer lets it read the handle later. If it stayed connected, the next reply on
    // a kept-alive socket would be noted again under this interface code.
    auto sent = std::make_shared<QMetaObject::Connection>();
    *sent = connect(socket, &QTcpSocket::bytesWritten, this, [this, socket, interfaceCode, sent] {
        // The signal comes for each portion written; Sent waits until the socket's queue is empty.
        if (socket->bytesToWrite() > 0)
            return;
        disconnect(*sent);
        note(Step::Sent, socket, interfaceCode);
    });
}
