#pragma once

#include "core/storage/secret_store.h"

#include <QStringList>

// Seals by scrambling, so the sealed text never shows the secret; can play "no keyring"
// and "cannot be unprotected" (another user, damaged data).
class FakeSecretStore : public SecretStore
{
public:
    bool available = true;
    bool canUnprotect = true;
    QStringList protectedSecrets;
    QStringList discarded;
    // The company and account each secret was protected for, as "company/account".
    QStringList owners;

    std::optional<QString> protect(const QString& key, const QString& secret) override
    {
        if (!available)
            return std::nullopt;
        protectedSecrets << secret;
        return QStringLiteral("fake:") + key + u':' + QString::fromLatin1(scramble(secret.toUtf8()).toBase64());
    }
    std::optional<QString> protectFor(const QString& key, const QString& secret, const SecretOwner& owner) override
    {
        owners << owner.company + u'/' + owner.account;
        return protect(key, secret);
    }
    std::optional<QString> unprotect(const QString& key, const QString& sealed) override
    {
        const QString prefix = QStringLiteral("fake:") + key + u':';
        if (!canUnprotect || !sealed.startsWith(prefix))
            return std::nullopt;
        return QString::fromUtf8(scramble(QByteArray::fromBase64(sealed.mid(prefix.size()).toLatin1())));
    }
    void discard(const QString&, const QString& sealed) override { discarded << sealed; }

private:
    static QByteArray scramble(QByteArray b)
    {
        for (auto& c : b)
            c = char(c ^ 0x5A);
        return b;
    }
};
