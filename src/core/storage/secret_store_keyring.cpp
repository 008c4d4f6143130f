#include "core/storage/secret_store_platform.h"

#if defined(TESSARO_HAVE_LIBSECRET) && !defined(_WIN32)

#include <QByteArray>
#include <QDebug>
#include <QtGlobal>

// GLib names a struct member "signals", which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace {

const QString kSealedMarker = QStringLiteral("keyring:v1");

const SecretSchema* schema()
{
    static const SecretSchema s = [] {
        SecretSchema v{};
        v.name = "com.tessaro.Prefs";
        v.flags = SECRET_SCHEMA_NONE;
        v.attributes[0].name = "key";
        v.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return v;
    }();
    return &s;
}

// Without a session bus no keyring can answer; asking anyway would make GLib try to
// launch a bus of its own.
bool sessionBusPresent() { return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"); }

class KeyringSecretStore : public SecretStore
{
public:
    std::optional<QString> protect(const QString& key, const QString& secret) override
    {
        if (!sessionBusPresent())
            return std::nullopt;
        const QByteArray k = key.toUtf8();
        const QByteArray label = "Tessaro " + k;
        const QByteArray value = secret.toUtf8();
        GError* error = nullptr;
        const gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT,
                                                       label.constData(), value.constData(),
                                                       nullptr, &error, "key", k.constData(),
                                                       nullptr);
        if (error) {
            qDebug().noquote() << "SecretStore keyring unavailable:" << QString::fromUtf8(error->message);
            g_error_free(error);
            return std::nullopt;
        }
        if (!ok)
            return std::nullopt;
        return kSealedMarker;
    }

    std::optional<QString> unprotect(const QString& key, const QString& sealed) override
    {
        if (sealed != kSealedMarker || !sessionBusPresent())
            return std::nullopt;
        const QByteArray k = key.toUtf8();
        GError* error = nullptr;
        gchar* found = secret_password_lookup_sync(schema(), nullptr, &error, "key", k.constData(),
                                                   nullptr);
        if (error) {
            g_error_free(error);
            if (found)
                secret_password_free(found);
            return std::nullopt;
        }
        if (!found)
            return std::nullopt;
        QString result = QString::fromUtf8(found);
        secret_password_free(found);
        return result;
    }

    void discard(const QString& key, const QString& sealed) override
    {
        if (sealed != kSealedMarker || !sessionBusPresent())
            return;
        const QByteArray k = key.toUtf8();
        GError* error = nullptr;
        secret_password_clear_sync(schema(), nullptr, &error, "key", k.constData(), nullptr);
        if (error)
            g_error_free(error);
    }
};

} // namespace

std::shared_ptr<SecretStore> makeKeyringSecretStore() { return std::make_shared<KeyringSecretStore>(); }

#endif
