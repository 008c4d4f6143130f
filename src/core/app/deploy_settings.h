#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

// Raised at the place of use when a deployment setting is missing. What it says (message(),
// what()) is for the user, in the current language, and names the key for whoever sets the
// program up; detail() tells a developer where the key is read.
class SettingsException : public std::runtime_error
{
public:
    SettingsException(const QString& message, const QString& detail)
        : std::runtime_error(message.toStdString()), message_(message), detail_(detail)
    {}
    QString message() const { return message_; }
    QString detail() const { return detail_; }

private:
    QString message_;
    QString detail_;
};

// Deployment settings: server addresses, the API application id and the request signing
// secret. Read from "tessaro.json" beside the program, then from the per-user config folder
// (which wins), then from the file named by TESSARO_CONFIG; each key can be overridden by
// an environment variable (businessServerBase -> TESSARO_BUSINESS_SERVER_BASE).
class DeploySettings
{
public:
    static inline const QString kBusinessServerBase = QStringLiteral("businessServerBase");
    static inline const QString kSmsServerBase = QStringLiteral("smsServerBase");
    static inline const QString kApiAppId = QStringLiteral("apiAppId");
    static inline const QString kSignSecret = QStringLiteral("signSecret");
    // The member-binding endpoint of the completion page (https).
    static inline const QString kWechatQrCallbackBase = QStringLiteral("wechatQrCallbackBase");
    // The object-storage provider's domain suffix, with its leading dot, that every SMS material
    // upload host must end with.
    static inline const QString kObjectStorageHostSuffix = QStringLiteral("objectStorageHostSuffix");
    // A file (PEM or DER) holding the SMS server's certificate; when set, the only one trusted for
    // the SMS host.
    static inline const QString kSmsServerCertificate = QStringLiteral("smsServerCertificate");

    // The value, or an empty text when no source has it.
    static QString value(const QString& key);
    // The value; a missing one raises SettingsException naming the key and where it is read.
    static QString require(const QString& key);
    // Sets a value for this process, above every other source (tests, the demo launcher).
    static void override(const QString& key, const QString& value);
    static void clearOverrides();
    // Drops what was read, so the next read looks at the files and environment again.
    static void reload();

    static QString environmentName(const QString& key);
    static QStringList searchedFiles();
};
