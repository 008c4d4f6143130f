#pragma once

// The SMS service's rules for a signature application (files, sign names, usage scenes, agency
// terms), as the overview and the draft answer carry them, with the defaults that hold until one
// has been loaded. The validators and the error texts apply them.

#include "core/model/json.h"

#include <QString>
#include <QStringList>
#include <optional>

struct SmsSignContract
{
    static inline const QString kDefaultSignNamePattern = QStringLiteral("^[\\u4e00-\\u9fa5A-Za-z0-9]{2,12}$");

    std::optional<QString> authorizationLetterTemplateUrl;
    QString termsVersion;
    QStringList acceptedTermsVersions;
    std::optional<QString> termsUrl;
    QStringList allowedExtensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                  QStringLiteral("gif")};
    qint64 maxBytes = 5242880;
    qint64 signNameMinLength = 2;
    qint64 signNameMaxLength = 12;
    QStringList forbiddenWords{QStringLiteral("test")};
    QString signNamePattern = kDefaultSignNamePattern;
    qint64 usageSceneMaxLength = 200;

    // Any value that is not an object gives the default contract; each rule falls back on its own.
    static SmsSignContract fromJson(const Json& value);
    static const SmsSignContract& defaults();

    bool termsVersionAccepted() const;
};

// The lenient readers of the signature answers; they never raise.
namespace SmsSignRead {
// Nothing for null, an object or a list, or a value whose text is empty; else its text.
std::optional<QString> optString(const Json& value);
QString str(const Json& value);
// A number truncated; else its text as a decimal integer; 0 when unreadable.
qint64 integer(const Json& value);
JsonMap map(const Json& value);
} // namespace SmsSignRead
