#include "features/account/account_submit.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/ui/hud.h"
#include "features/account/account_requests.h"

using namespace Qt::StringLiterals;

QCoro::Task<bool> AccountSubmit::send(QWidget* context, QString code, JsonMap params, QString notice,
                                      PageResultValue result)
{
    // Runs eagerly up to the call, so the guard is taken while the page is still there.
    QPointer<QWidget> page(context);
    try {
        QCoro::Task<void> call = AccountRequests::sendAccountChange(code, params);
        co_await std::move(call);
    } catch (const ApiException& e) {
        Hud::message(e.message());
        co_return false;
    }
    if (!page)
        co_return true;
    AppNavigator::pop(page, result);
    Hud::loading(notice);
    co_return true;
}

QString AccountSubmit::adjustedNotice()
{
    return L10n::text(u"调整成功"_s, u"調整成功"_s, u"Adjustment successful"_s);
}
