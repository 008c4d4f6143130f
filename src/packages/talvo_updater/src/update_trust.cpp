#include "packages/talvo_updater/src/update_trust.h"

#include <openssl/evp.h>

#include <memory>

namespace talvo {

const UpdateTrust& UpdateTrust::builtIn()
{
    static const UpdateTrust trust = [] {
        UpdateTrust t;
        t.publicKey = CanonicalBase64::decode(QStringLiteral(TALVO_UPDATE_PUBLIC_KEY)).value_or(QByteArray());
        t.keyId = QStringLiteral(TALVO_UPDATE_KEY_ID);
        t.contextLine = QByteArray(TALVO_UPDATE_CONTEXT) + '\n';
        t.installerIdentity = QStringLiteral(TALVO_UPDATE_INSTALLER_IDENTITY);
        return t;
    }();
    return trust;
}

bool Ed25519::verify(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature)
{
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(publicKey.constData()), 32),
        &EVP_PKEY_free);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            static_cast<size_t>(signature.size()),
                            reinterpret_cast<const unsigned char*>(message.constData()),
                            static_cast<size_t>(message.size()))
        == 1;
}

std::optional<QByteArray> CanonicalBase64::decode(const QString& text)
{
    const QByteArray ascii = text.toUtf8();
    auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // Re-encoding refuses white space, missing padding, the URL-safe alphabet and non-zero spare bits.
    if (decoded.decoded.toBase64() != ascii)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace talvo
