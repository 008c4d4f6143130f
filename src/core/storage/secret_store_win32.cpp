/*
 * Seals secrets with Windows data protection (DPAPI) for the current user and keeps nothing
 * itself: the sealed text is the encrypted blob in Base64 behind a prefix. unprotect undoes the
 * steps of protect in reverse, and both must derive the same entropy from the key.
 */
#include "core/storage/secret_store_platform.h"

#ifdef _WIN32

#include <QByteArray>

#include <windows.h>

#include <dpapi.h>

#ifdef _MSC_VER
#pragma comment(lib, "crypt32")
#endif

namespace {

// unprotect refuses a text without this prefix, so changing it makes values already saved
// unreadable.
const QString kSealedPrefix = QStringLiteral("dpapi:v1:");

// Binds a sealed value to its key, so one sealed text cannot be moved under another key.
QByteArray entropyFor(const QString& key)
{
    // For the key "Password" this gives "Tessaro.Prefs:Password".
    return QByteArrayLiteral("Tessaro.Prefs:") + key.toUtf8();
}

class DpapiSecretStore : public SecretStore
{
public:
    std::optional<QString> protect(const QString& key, const QString& secret) override
    {
        QByteArray plain = secret.toUtf8();
        QByteArray entropy = entropyFor(key);
        DATA_BLOB in{DWORD(plain.size()), reinterpret_cast<BYTE*>(plain.data())};
        DATA_BLOB extra{DWORD(entropy.size()), reinterpret_cast<BYTE*>(entropy.data())};
        DATA_BLOB out{};
        if (!CryptProtectData(&in, L"Tessaro", &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
            return std::nullopt;
        // DPAPI allocates the output, so it is copied here and then released with LocalFree.
        const QByteArray sealed(reinterpret_cast<const char*>(out.pbData), int(out.cbData));
        LocalFree(out.pbData);
        // A plain memset just before the buffer's release could be optimised away; this call is
        // not.
        SecureZeroMemory(plain.data(), plain.size());
        return kSealedPrefix + QString::fromLatin1(sealed.toBase64());
    }

    std::optional<QString> unprotect(const QString& key, const QString& sealed) override
    {
        if (!sealed.startsWith(kSealedPrefix))
            return std::nullopt;
        // The default decoding skips invalid characters; this option makes a damaged text fail
        // here instead.
        const auto decoded = QByteArray::fromBase64Encoding(sealed.mid(kSealedPrefix.size()).toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        QByteArray blob = *decoded;
        QByteArray entropy = entropyFor(key);
        DATA_BLOB in{DWORD(blob.size()), reinterpret_cast<BYTE*>(blob.data())};
        DATA_BLOB extra{DWORD(entropy.size()), reinterpret_cast<BYTE*>(entropy.data())};
        DATA_BLOB out{};
        // Fails for another user, another key or an altered blob; the flag forbids any prompt.
        if (!CryptUnprotectData(&in, nullptr, &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
            return std::nullopt;
        const QString result = QString::fromUtf8(reinterpret_cast<const char*>(out.pbData), int(out.cbData));
        // Wiping has to come after the copy into result and before LocalFree gives the memory
        // back.
        SecureZeroMemory(out.pbData, out.cbData);
        LocalFree(out.pbData);
        return result;
    }

    // The sealed text lives only in the preference file; dropping it there is enough.
    void discard(const QString&, const QString&) override {}
};

} // namespace

std::shared_ptr<SecretStore> makeDpapiSecretStore()
{
    return std::make_shared<DpapiSecretStore>();
}

#endif
