#include "features/account/account_submit.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/record_write.h"

using namespace Qt::StringLiterals;

QCoro::Task<bool> AccountSubmit::send(QWidget* context, QString code, JsonMap params, QString notice,
                                      PageResultValue result)
{
    // Runs eagerly up to the call, so the guard is taken while the page is still there.
    QPointer<QWidget> page(context);
    // The record editors' path: a lost answer is told as possibly done, and the same change goes
    // again only once the user was asked.
    RecordWrite::Request write{
        .code = std::move(code),
        .params = std::move(params),
        .done =
            [page, notice = std::move(notice), result = std::move(result)](const Json&) {
                if (!page)
                    return;
                AppNavigator::pop(page, result);
                Hud::loading(notice);
            },
        .pop = false,
    };
    QCoro::Task<std::optional<Json>> sending = RecordWrite::submit(context, std::move(write));
    const std::optional<Json> taken = co_await std::move(sending);
    co_return taken.has_value();
}

QString AccountSubmit::adjustedNotice()
{
    return L10n::text(u"调整成功"_s, u"調整成功"_s, u"Adjustment successful"_s);
}
