#pragma once

#include "core/net/net_request.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <memory>
#include <utility>

// The seam between the network layer and the HTTP client, which lives in the module `net_transport`
// of the data folder (linked into the library for the tests): the program's start does not load
// the client's libraries. Plain interfaces with inline members only, so the module and the library
// share no symbol across it.

// What an exchange tells its reply; implemented by NetReply.
class NetExchangeEvents
{
public:
    virtual void exchangeFinished() = 0;
    virtual void exchangeReadyRead() = 0;
    virtual void exchangeMetaDataChanged() = 0;
    virtual void exchangeUploadProgress(qint64 sent, qint64 total) = 0;

protected:
    ~NetExchangeEvents() = default;
};

// One request in the client. Deleting it tells nothing more and releases the client's reply.
class NetExchange
{
public:
    virtual ~NetExchange() = default;
    virtual bool isFinished() const = 0;
    virtual bool isOpen() const = 0;
    virtual int error() const = 0;
    virtual QString errorString() const = 0;
    virtual QVariant attribute(int attribute) const = 0;
    virtual QList<std::pair<QByteArray, QByteArray>> rawHeaderPairs() const = 0;
    virtual QUrl url() const = 0;
    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray read(qint64 most) = 0;
    // Copies up to `most` bytes into `into`; how many, or -1 once the reply has nothing more.
    virtual qint64 read(char* into, qint64 most) = 0;
    virtual QByteArray readAll() = 0;
    virtual void setReadBufferSize(qint64 size) = 0;
    // Ends the request as cancelled and tells finished at once; what the reply had received
    // (status, headers) can still be asked, its body no longer.
    virtual void abort() = 0;
};

// A client with its own connections (the program's shared one, or a session of its own).
class NetChannel
{
public:
    virtual ~NetChannel() = default;
    virtual std::unique_ptr<NetExchange> send(const NetRequest& request, const QByteArray& method, const NetBody& body,
                                              NetExchangeEvents* events) = 0;
};

class NetTransport
{
public:
    virtual ~NetTransport() = default;
    // The program's one client; made again after release().
    virtual NetChannel& shared() = 0;
    // A client of its own, whose transfers each end at `transferLimitMs` without progress (0: never),
    // following redirects only by hand when `manualRedirects`.
    virtual std::unique_ptr<NetChannel> session(int transferLimitMs, bool manualRedirects) = 0;
    // Stops the shared client; its exchanges still open must have been aborted.
    virtual void release() = 0;
    // The certificates of PEM or DER bytes, each as DER.
    virtual QList<QByteArray> certificates(const QByteArray& pemOrDer) = 0;
};

// The module's entry: the transport, made once.
using NetTransportEntry = NetTransport* (*)();
inline constexpr char kNetTransportEntry[] = "tessaroNetTransport";
inline constexpr char kNetTransportModule[] = "net_transport";
