#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace talvo {

// What the updater trusts: the signer's Ed25519 key, its name, the context line prepended to every
// signed payload and the identity of the installer. The built-in set is fixed at build time; tests
// construct their own set around a key they generate.
struct UpdateTrust
{
    QByteArray publicKey; // 32 raw bytes
    QString keyId;
    QByteArray contextLine; // 24 bytes ending in a line feed
    QString installerIdentity;

    // The values compiled into this program; the key is decoded once, at first use.
    static const UpdateTrust& builtIn();
};

class Ed25519
{
public:
    // Pure Ed25519 (no pre-hash, no context parameter). False for a key or signature of the wrong size.
    static bool verify(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature);
};

class CanonicalBase64
{
public:
    // The bytes of a text that is exactly what the standard padded encoder would write for them.
    static std::optional<QByteArray> decode(const QString& text);
};

} // namespace talvo
