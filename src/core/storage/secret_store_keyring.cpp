/*
 * Keeps secrets in the desktop keyring and hands back a sealed text made from the item's owner,
 * not from the secret. protectFor writes an item under key, company and account; unprotect and
 * discard read the owner back out of the sealed text to address the same item. Each operation
 * needs a session bus address and then the library, loaded once per process; lacking either, it
 * ends without storing, finding or clearing anything. The library calls are synchronous, so the
 * calling thread waits for the keyring.
 */
#include "core/storage/secret_store_platform.h"

#include "core/storage/keyring_item.h"

#if defined(TESSARO_HAVE_LIBSECRET) && !defined(_WIN32)

#include <QByteArray>
#include <QDebug>
#include <QLibrary>
#include <QtGlobal>

// GLib names a struct member "signals", which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace {

const SecretSchema* schema()
{
    static const SecretSchema s = [] {
        // Zeroing matters: libsecret reads the attributes up to the first one with a null name,
        // here the fourth entry.
        SecretSchema v{};
        // Lookups match the schema name as well as the attributes, because the flags do not switch
        // that off; under another name, items already stored would no longer be found.
        v.name = "com.tessaro.Prefs";
        v.flags = SECRET_SCHEMA_NONE;
        v.attributes[0].name = "key";
        v.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        // Items written before these had only the key; a lookup by the key alone still finds them.
        v.attributes[1].name = "company";
        v.attributes[1].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        v.attributes[2].name = "account";
        v.attributes[2].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return v;
    }();
    return &s;
}

// The keyring library, with GLib's services behind it, is loaded when a secret is first asked
// for: most starts never need it, and loading it costs the start several milliseconds.
struct Libsecret
{
    using Store = gboolean (*)(const SecretSchema*, const gchar*, const gchar*, const gchar*, GCancellable*, GError**,
                               ...);
    using Lookup = gchar* (*)(const SecretSchema*, GCancellable*, GError**, ...);
    using Clear = gboolean (*)(const SecretSchema*, GCancellable*, GError**, ...);
    using Free = void (*)(gchar*);
    using ErrorFree = void (*)(GError*);

    Store store = nullptr;
    Lookup lookup = nullptr;
    Clear clear = nullptr;
    Free free = nullptr;
    ErrorFree errorFree = nullptr;

    // The loaded library, or null when it or one of its functions is missing.
    static const Libsecret* available()
    {
        // A failed load is remembered too: a library installed while the program runs is picked up
        // only after a restart.
        static const Libsecret api = [] {
            Libsecret a;
            // With version 0 this loads libsecret-1.so.0. The library stays loaded when the
            // QLibrary object goes out of scope, so the pointers taken below remain valid.
            QLibrary library(QStringLiteral("secret-1"), 0);
            if (!library.load()) {
                qDebug().noquote() << "SecretStore keyring library unavailable:" << library.errorString();
                return a;
            }
            a.store = reinterpret_cast<Store>(library.resolve("secret_password_store_sync"));
            a.lookup = reinterpret_cast<Lookup>(library.resolve("secret_password_lookup_sync"));
            a.clear = reinterpret_cast<Clear>(library.resolve("secret_password_clear_sync"));
            a.free = reinterpret_cast<Free>(library.resolve("secret_password_free"));
            a.errorFree = reinterpret_cast<ErrorFree>(library.resolve("g_error_free"));
            return a;
        }();
        const bool complete = api.store && api.lookup && api.clear && api.free && api.errorFree;
        return complete ? &api : nullptr;
    }
};

// Without a session bus no keyring can answer; asking anyway would make GLib try to
// launch a bus of its own.
bool sessionBusPresent()
{
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

class KeyringSecretStore : public SecretStore
{
public:
    std::optional<QString> protect(const QString& key, const QString& secret) override
    {
        return protectFor(key, secret, {});
    }

    std::optional<QString> protectFor(const QString& key, const QString& secret, const SecretOwner& owner) override
    {
        const Libsecret* api = sessionBusPresent() ? Libsecret::available() : nullptr;
        if (!api)
            return std::nullopt;
        const QByteArray k = key.toUtf8();
        const QByteArray company = owner.company.toUtf8();
        const QByteArray account = owner.account.toUtf8();
        const QByteArray label = KeyringItem::label(key, owner).toUtf8();
        const QByteArray value = secret.toUtf8();
        GError* error = nullptr;
        // The attributes are name and value pairs closed by nullptr; without it the callee would
        // read past the arguments. An item with the same attributes is overwritten, so a changed
        // password leaves no second item behind.
        const gboolean ok =
            api->store(schema(), SECRET_COLLECTION_DEFAULT, label.constData(), value.constData(), nullptr, &error,
                       "key", k.constData(), "company", company.constData(), "account", account.constData(), nullptr);
        if (error) {
            qDebug().noquote() << "SecretStore keyring unavailable:" << QString::fromUtf8(error->message);
            api->errorFree(error);
            // From here canStore answers false without asking again, until a later protect
            // succeeds.
            answers_ = false;
            return std::nullopt;
        }
        if (!ok)
            return std::nullopt;
        answers_ = true;
        return KeyringItem::sealedFor(owner);
    }

    bool canStore() override
    {
        // This tests whether there is an answer, not what it is: a stored false counts as one, so
        // the probe runs at most once per store.
        if (!answers_)
            answers_ = probe();
        return *answers_;
    }

    std::optional<QString> unprotect(const QString& key, const QString& sealed) override
    {
        const std::optional<SecretOwner> owner = KeyringItem::ownerOf(sealed);
        const bool legacy = sealed == KeyringItem::kLegacySealed;
        // A text that is neither form is refused before the bus or the library is touched.
        const Libsecret* api = (owner || legacy) && sessionBusPresent() ? Libsecret::available() : nullptr;
        if (!api)
            return std::nullopt;
        const QByteArray k = key.toUtf8();
        const QByteArray company = owner ? owner->company.toUtf8() : QByteArray();
        const QByteArray account = owner ? owner->account.toUtf8() : QByteArray();
        GError* error = nullptr;
        // Legacy items lack company and account, so a lookup that named those attributes would not
        // match them.
        gchar* found = owner ? api->lookup(schema(), nullptr, &error, "key", k.constData(), "company",
                                           company.constData(), "account", account.constData(), nullptr)
                             : api->lookup(schema(), nullptr, &error, "key", k.constData(), nullptr);
        if (error) {
            api->errorFree(error);
            if (found)
                api->free(found);
            return std::nullopt;
        }
        if (!found)
            return std::nullopt;
        // The copy comes first, since secret_password_free wipes the buffer before releasing it.
        QString result = QString::fromUtf8(found);
        api->free(found);
        return result;
    }

    void discard(const QString& key, const QString& sealed) override
    {
        // A legacy item is left alone: clearing by the key alone would clear every account's item.
        const std::optional<SecretOwner> owner = KeyringItem::ownerOf(sealed);
        // Without an owner api stays null, so the return below also guards the uses of owner after
        // it.
        const Libsecret* api = owner && sessionBusPresent() ? Libsecret::available() : nullptr;
        if (!api)
            return;
        const QByteArray k = key.toUtf8();
        const QByteArray company = owner->company.toUtf8();
        const QByteArray account = owner->account.toUtf8();
        GError* error = nullptr;
        // The result is not looked at: an item already gone and a failed clear both end quietly.
        api->clear(schema(), nullptr, &error, "key", k.constData(), "company", company.constData(), "account",
                   account.constData(), nullptr);
        if (error)
            api->errorFree(error);
    }

private:
    // A bus without a secret service answers a lookup with an error; a missing item is no error.
    static bool probe()
    {
        const Libsecret* api = sessionBusPresent() ? Libsecret::available() : nullptr;
        if (!api)
            return false;
        GError* error = nullptr;
        gchar* found = api->lookup(schema(), nullptr, &error, "key", "Tessaro.probe", nullptr);
        if (found)
            api->free(found);
        if (!error)
            return true;
        qDebug().noquote() << "SecretStore keyring unavailable:" << QString::fromUtf8(error->message);
        api->errorFree(error);
        return false;
    }

    // Empty until the keyring has been asked; afterwards set by protectFor or the probe.
    std::optional<bool> answers_;
};

} // namespace

// Touches neither the bus nor the library; both wait for the first operation.
std::shared_ptr<SecretStore> makeKeyringSecretStore()
{
    return std::make_shared<KeyringSecretStore>();
}

#endif
