/*
 * Builds signed update data for the updater tests: a fresh Ed25519 key pair, envelopes signed with
 * it, and matching endpoints, configuration and manifest. A payload goes from manifestJson()
 * through encode() into envelope(), which wraps its Base64 text and signature in JSON. The set
 * from trust() carries the public key, key id and context that the envelope uses, so envelope and
 * trust must come from the same TestSigner to match.
 */
#include "update_test_support.h"

#include <QCryptographicHash>

#include <openssl/evp.h>

#include <stdexcept>

namespace talvo::testing {

struct TestSigner::Key
{
    EVP_PKEY* pkey = nullptr;
};

TestSigner::TestSigner() : key_(std::make_unique<Key>())
{
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    if (!ctx || EVP_PKEY_keygen_init(ctx) != 1 || EVP_PKEY_keygen(ctx, &key_->pkey) != 1) {
        throw std::runtime_error("Ed25519 key generation failed");
    }
    EVP_PKEY_CTX_free(ctx);
}

TestSigner::~TestSigner()
{
    EVP_PKEY_free(key_->pkey);
}

QByteArray TestSigner::publicKey() const
{
    QByteArray out(32, '\0');
    // In and out value: OpenSSL reads the buffer size from it, and a raw Ed25519 public key is 32
    // bytes.
    size_t len = 32;
    EVP_PKEY_get_raw_public_key(key_->pkey, reinterpret_cast<unsigned char*>(out.data()), &len);
    return out;
}

QByteArray TestSigner::sign(const QByteArray& message) const
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    QByteArray sig(64, '\0');
    size_t len = 64;
    // The digest is null because Ed25519 does its own hashing. For the same reason the message
    // goes through one EVP_DigestSign call rather than in pieces.
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_->pkey);
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
                   reinterpret_cast<const unsigned char*>(message.constData()), static_cast<size_t>(message.size()));
    EVP_MD_CTX_free(ctx);
    return sig;
}

UpdateTrust TestSigner::trust() const
{
    return UpdateTrust{publicKey(), kTestKeyId, kTestContext, kTestIdentity};
}

nlohmann::ordered_json TestSigner::envelopeJson(const QByteArray& payload) const
{
    nlohmann::ordered_json e;
    e["schemaVersion"] = 2;
    e["algorithm"] = "Ed25519";
    e["keyId"] = kTestKeyId.toStdString();
    e["payload"] = payload.toBase64().toStdString();
    // The signature covers the context followed by the raw payload, not the Base64 text stored
    // above.
    e["signature"] = sign(kTestContext + payload).toBase64().toStdString();
    return e;
}

QByteArray TestSigner::envelope(const QByteArray& payload) const
{
    return encode(envelopeJson(payload));
}

WindowsUpdateEndpoints testEndpoints(int updatePort)
{
    WindowsUpdateEndpoints e;
    e.updateHost = QStringLiteral("127.0.0.1");
    e.updatePort = updatePort;
    e.websiteHost = QStringLiteral("www.tessaro.test");
    return e;
}

WindowsUpdateConfig testConfig(const UpdateTrust& trust, const WindowsUpdateEndpoints& endpoints,
                               const QString& version, qint64 build)
{
    return WindowsUpdateConfig(build, QStringLiteral("C:\\Program Files\\Mercavo"), version, endpoints, trust);
}

nlohmann::ordered_json manifestJson(const WindowsUpdateEndpoints& endpoints)
{
    nlohmann::ordered_json m;
    m["schemaVersion"] = 1;
    m["product"] = "mercavo";
    m["platform"] = "windows";
    m["channel"] = 0;
    m["architecture"] = "x64";
    m["installerIdentity"] = kTestIdentity.toStdString();
    m["version"] = "7.3.1";
    // Version and build are both above the testConfig() defaults of 7.3.0 and 62010, so this
    // manifest counts as an update.
    m["buildNumber"] = 62100;
    m["installer"] = {{"url", endpoints.installerUris(WindowsUpdateProduct::mercavo).last().toString().toStdString()},
                      {"sha256", std::string(64, 'a')},
                      {"sizeBytes", 1024}};
    m["publishedAt"] = "2026-12-01T08:30:00Z";
    return m;
}

QByteArray encode(const nlohmann::ordered_json& value)
{
    // ordered_json keeps insertion order and dump() adds no whitespace, so equal build steps give
    // equal bytes.
    return QByteArray::fromStdString(value.dump());
}

QString sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace talvo::testing
