/*
 * Checks Ed25519 signatures against the key built into the program and decodes that key from
 * strict Base64. Verification goes through OpenSSL functions resolved at run time, and a missing
 * library, a malformed key or an OpenSSL failure gives the same answer as a bad signature: false.
 */
#include "packages/talvo_updater/src/update_trust.h"

#include <QLibrary>

#include <openssl/evp.h>

#include <memory>

namespace talvo {

namespace {

// OpenSSL is loaded when a signature is first checked, not with the program: its thousands of
// relocations were a large part of start-up, and only the updater uses it.
struct Crypto
{
    decltype(&EVP_PKEY_new_raw_public_key) newRawPublicKey = nullptr;
    decltype(&EVP_PKEY_free) freeKey = nullptr;
    decltype(&EVP_MD_CTX_new) newContext = nullptr;
    decltype(&EVP_MD_CTX_free) freeContext = nullptr;
    decltype(&EVP_DigestVerifyInit) verifyInit = nullptr;
    decltype(&EVP_DigestVerify) verify = nullptr;

    // The library's functions, or null when it or one of them is missing.
    static const Crypto* get()
    {
        // Filled once, at the first call, and a failed load is remembered too: it is not tried
        // again while the program runs. Destroying the local QLibrary does not unload the library,
        // so the resolved pointers stay valid.
        static const Crypto api = [] {
            Crypto c;
#ifdef _WIN32
            QLibrary library(QStringLiteral("libcrypto-3-x64"));
#else
            QLibrary library(QStringLiteral("crypto"), 3);
#endif
            if (!library.load())
                return c;
            c.newRawPublicKey =
                reinterpret_cast<decltype(c.newRawPublicKey)>(library.resolve("EVP_PKEY_new_raw_public_key"));
            c.freeKey = reinterpret_cast<decltype(c.freeKey)>(library.resolve("EVP_PKEY_free"));
            c.newContext = reinterpret_cast<decltype(c.newContext)>(library.resolve("EVP_MD_CTX_new"));
            c.freeContext = reinterpret_cast<decltype(c.freeContext)>(library.resolve("EVP_MD_CTX_free"));
            c.verifyInit = reinterpret_cast<decltype(c.verifyInit)>(library.resolve("EVP_DigestVerifyInit"));
            c.verify = reinterpret_cast<decltype(c.verify)>(library.resolve("EVP_DigestVerify"));
            return c;
        }();
        const bool complete =
            api.newRawPublicKey && api.freeKey && api.newContext && api.freeContext && api.verifyInit && api.verify;
        return complete ? &api : nullptr;
    }
};

} // namespace

const UpdateTrust& UpdateTrust::builtIn()
{
    static const UpdateTrust trust = [] {
        UpdateTrust t;
        // A key that does not decode becomes an empty array, which verify() refuses by its size,
        // so no signature passes.
        t.publicKey = CanonicalBase64::decode(QStringLiteral(TALVO_UPDATE_PUBLIC_KEY)).value_or(QByteArray());
        t.keyId = QStringLiteral(TALVO_UPDATE_KEY_ID);
        // The QByteArray around the literal matters: adding a character to a bare literal would
        // move a pointer instead of appending the line feed.
        t.contextLine = QByteArray(TALVO_UPDATE_CONTEXT) + '\n';
        t.installerIdentity = QStringLiteral(TALVO_UPDATE_INSTALLER_IDENTITY);
        return t;
    }();
    return trust;
}

bool Ed25519::verify(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature)
{
    // Checked first because OpenSSL is told to read 32 key bytes whatever the array holds.
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    // Without the library nothing can be verified, so nothing is trusted.
    const Crypto* crypto = Crypto::get();
    if (!crypto)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        crypto->newRawPublicKey(EVP_PKEY_ED25519, nullptr,
                                reinterpret_cast<const unsigned char*>(publicKey.constData()), 32),
        crypto->freeKey);
    if (!key)
        return false;
    // Declared after the key, so the context is freed before the key it uses.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(crypto->newContext(), crypto->freeContext);
    // No digest is named because Ed25519 does its own hashing; OpenSSL then accepts only the
    // one-shot verify call below, not piecewise updates.
    if (!ctx || crypto->verifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means a valid signature. Errors may be negative, which a plain conversion to bool
    // would take for success.
    return crypto->verify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                          static_cast<size_t>(signature.size()),
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          static_cast<size_t>(message.size()))
        == 1;
}

std::optional<QByteArray> CanonicalBase64::decode(const QString& text)
{
    const QByteArray ascii = text.toUtf8();
    // For example, "QQ==" gives the byte 0x41 and is accepted, while "QR==" differs from it only
    // in spare bits and is refused. Empty text yields an empty array, not nullopt.
    auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // Re-encoding refuses white space, missing padding, the URL-safe alphabet and non-zero spare bits.
    if (decoded.decoded.toBase64() != ascii)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace talvo
