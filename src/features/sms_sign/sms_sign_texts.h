#pragma once

// The user texts of the signature feature's states and errors, in the language of the message
// set given: simplified Chinese, traditional Chinese, else English.

#include "features/sms_sign/sms_sign_contract.h"
#include "features/sms_sign/sms_sign_models.h"
#include "features/sms_sign/sms_validators.h"

#include <QString>
#include <exception>
#include <optional>

class S;
enum class SmsClientError;

namespace SmsSignTexts {

// Any failure: a client error by its kind, a service refusal by its message (the generic text
// when that is empty), a server failure by its message, anything else the generic text.
QString error(const S& s, const std::exception_ptr& error, const SmsSignContract& contract);
QString clientError(const S& s, SmsClientError kind, const SmsSignContract& contract);
QString generic(const S& s);
// The allowed extensions joined by " / ".
QString formats(const SmsSignContract& contract);
QString slotName(const S& s, const QString& code);
QString signNameIssue(const S& s, SmsSignNameIssue issue, const SmsSignContract& contract);
QString stage(const S& s, const QString& stage);
QString status(const S& s, const QString& status);
QString notice(const S& s, const SmsSignView& view, const std::optional<QString>& reason,
               const std::optional<QString>& hint, const QString& activeSignName);

} // namespace SmsSignTexts
