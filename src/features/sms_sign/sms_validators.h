#pragma once

// The local checks of the SMS features against the service's rules: file names and material
// files, sign names and usage scenes, and the policy that vets an upload host the service names
// before any byte is sent to it. None of them raises; the caller decides.

#include "features/sms_sign/sms_sign_contract.h"

#include <QString>
#include <QUrl>
#include <optional>

enum class SmsMaterialIssue { badExtension, emptyFile, tooLarge };
enum class SmsSignNameIssue { empty, length, characters, forbiddenWord };

namespace SmsValidators {

// The upload address (https, the lower-cased host, path "/") of a host text the service gave, when
// it is a bare https host under the object-storage suffix; else none.
std::optional<QUrl> ossHost(const QString& host);
// The same under a given suffix. A suffix that does not start with "." followed by a label
// refuses every host.
std::optional<QUrl> ossHost(const QString& host, const QString& suffix);
// The lower-cased text after the last "."; empty without one or when it ends the name.
QString extensionOf(const QString& fileName);
std::optional<SmsMaterialIssue> material(const SmsSignContract& contract, const QString& fileName, qint64 size);
std::optional<SmsSignNameIssue> signName(const QString& name, const SmsSignContract& contract);
bool usageSceneValid(const QString& scene, const SmsSignContract& contract);
// Unicode code points: a surrogate pair counts once.
qsizetype codePoints(const QString& text);

} // namespace SmsValidators

namespace SmsOssHostPolicy {
// SmsValidators::ossHost under the objectStorageHostSuffix setting.
std::optional<QUrl> resolve(const QString& host);
} // namespace SmsOssHostPolicy
