/*
 * Turns the outcome of the code request into a plain bool, so callers need no handler for
 * ApiException; any other exception type still reaches whoever awaits the task.
 */
#include "features/auth/sms_code.h"

#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/ui/dialogs/hud.h"

QString SmsCode::invalidMobileText()
{
    return L10n::text(QStringLiteral("请输入有效手机号码"), QStringLiteral("請輸入有效手機號碼"),
                      QStringLiteral("Enter a valid mobile number"));
}

QCoro::Task<bool> SmsCode::request(QString mobile)
{
    try {
        co_await AuthRequests::requestSmsCode(mobile);
    } catch (const ApiException& e) {
        Hud::message(e.message());
        co_return false;
    }
    co_return true;
}
