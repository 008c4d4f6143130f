#pragma once

#include <QString>
#include <memory>
#include <optional>

// Whose secret it is: a keyring names its item by them, so that the remembered passwords of two
// accounts on one computer are two items.
struct SecretOwner
{
    QString company;
    QString account;
};

// Per-user protection of a secret preference value. What the preference file keeps is the
// sealed text this returns, never the secret itself.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    // Protects the secret for the current user. Returns the sealed text to keep in the
    // preference file, or nullopt when no protection is available: then nothing was stored.
    virtual std::optional<QString> protect(const QString& key, const QString& secret) = 0;
    // The same for the given owner; a store that keeps one value per key ignores the owner.
    virtual std::optional<QString> protectFor(const QString& key, const QString& secret, const SecretOwner& owner)
    {
        Q_UNUSED(owner);
        return protect(key, secret);
    }

    // The secret back from its sealed text; nullopt when it cannot be recovered (another
    // user, another machine, damaged data, keyring gone).
    virtual std::optional<QString> unprotect(const QString& key, const QString& sealed) = 0;

    // Forgets a secret that is no longer kept.
    virtual void discard(const QString& key, const QString& sealed) = 0;

    // Whether protect can keep anything here at all, asked before offering to remember a secret.
    // False where no protection answers (no keyring on the session bus).
    virtual bool canStore() { return true; }

    // Windows: the user's data-protection service. Linux: the desktop keyring through
    // libsecret when one answers. Elsewhere a store that protects nothing.
    static std::shared_ptr<SecretStore> platformDefault();
};
