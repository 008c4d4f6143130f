#pragma once

// The user texts of group SMS: the service's codes and states, the client's own errors and the
// content issues, in the language of the message set given.

#include "features/sms_group/sms_group_calc.h"
#include "features/sms_group/sms_group_records.h"
#include "features/sms_group/sms_group_requests.h"
#include "features/sms_sign/sms_sign_contract.h"

#include <QString>
#include <exception>

class S;

struct SmsGroupErrorContext
{
    qint64 maxCount = 10;
    QString submitStart = QStringLiteral("08:00");
    QString submitEnd = QStringLiteral("19:50");
};

namespace SmsGroupTexts {

// The contract whose file rules name the consent proofs' formats and size in the error texts.
const SmsSignContract& materialContract();

QString error(const S& s, const std::exception_ptr& error, const SmsGroupErrorContext& context = {});
QString generic(const S& s);
QString status(const S& s, const QString& status, const QString& statusText);
QString itemStatus(const S& s, const SmsGroupBatchItem& item);
QString batchStatus(const S& s, const QString& status, const QString& statusText);
QString excludeReason(const S& s, const QString& code);
QString issue(const S& s, SmsGroupContentIssue issue, const SmsGroupRules& rules);
QString confirmed(const S& s, const SmsGroupConfirmResult& result);
QString unsubSource(const S& s, const SmsGroupUnsub& entry);
QString unsubError(const S& s, const std::exception_ptr& error);
// The sending-window hint of the send, pre-check and confirm pages.
QString hint(const S& s, SmsGroupMode mode, const SmsGroupTemplateList& list);

} // namespace SmsGroupTexts
