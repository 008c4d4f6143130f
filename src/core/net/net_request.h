#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <QVariant>
#include <optional>
#include <utility>

// A request as the network layer sends it. It carries what the program sets on a request, with the
// numbers of the HTTP client's own attributes and headers, so the transport hands them on as they are.
class NetRequest
{
public:
    enum KnownHeaders { ContentTypeHeader = 0, ContentLengthHeader = 1, ContentDispositionHeader = 6 };
    enum Attribute {
        HttpStatusCodeAttribute = 0,
        HttpReasonPhraseAttribute = 1,
        RedirectionTargetAttribute = 2,
        DoNotBufferUploadDataAttribute = 7,
        CookieLoadControlAttribute = 11,
        CookieSaveControlAttribute = 13,
        Http2AllowedAttribute = 19,
        RedirectPolicyAttribute = 22,
        User = 1000,
    };
    enum LoadControl { Automatic = 0, Manual = 1 };
    enum RedirectPolicy { ManualRedirectPolicy = 0, NoLessSafeRedirectPolicy = 1 };

    NetRequest() = default;
    explicit NetRequest(const QUrl& url) : url_(url) {}

    QUrl url() const { return url_; }
    void setUrl(const QUrl& url) { url_ = url; }

    void setHeader(KnownHeaders header, const QVariant& value);
    void setRawHeader(const QByteArray& name, const QByteArray& value);
    QByteArray rawHeader(const QByteArray& name) const;
    const QList<std::pair<QByteArray, QByteArray>>& rawHeaders() const { return rawHeaders_; }
    const QList<std::pair<int, QVariant>>& knownHeaders() const { return knownHeaders_; }

    void setAttribute(Attribute attribute, const QVariant& value);
    QVariant attribute(Attribute attribute, const QVariant& fallback = QVariant()) const;
    const QList<std::pair<int, QVariant>>& attributes() const { return attributes_; }

    // The certificates (PEM or DER, as a file holds them) that alone are trusted for this request;
    // bytes that hold none trust nothing.
    void setTrustedCertificates(const QByteArray& certificates) { trusted_ = certificates; }
    const std::optional<QByteArray>& trustedCertificates() const { return trusted_; }

private:
    QUrl url_;
    QList<std::pair<QByteArray, QByteArray>> rawHeaders_;
    QList<std::pair<int, QVariant>> knownHeaders_;
    QList<std::pair<int, QVariant>> attributes_;
    std::optional<QByteArray> trusted_;
};

// One part of a multipart form.
struct NetFormPart
{
    QByteArray disposition;
    QByteArray contentType; // none when empty
    QByteArray body;
};

// What a request sends: a body, a multipart form, or a body that can be read once (a write the
// server may act on: the client may not send it again by itself).
struct NetBody
{
    enum class Kind { none, bytes, once, form };
    Kind kind = Kind::none;
    QByteArray bytes;
    QList<NetFormPart> form;
};
