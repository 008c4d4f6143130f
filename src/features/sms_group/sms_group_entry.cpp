/*
 * Loads the template list and decides from it where the user goes: to the templates page when the
 * list has an active signature, otherwise to a question that can lead to the signature overview. A
 * failed load ends with an error message. The widget it was called from may vanish at every await,
 * so it is checked again before going on.
 */
#include "features/sms_group/sms_group_entry.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"
#include "core/l10n/l10n.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/utils/detached_task.h"
#include "features/sms_group/sms_group_templates_page.h"
#include "features/sms_group/sms_group_texts.h"

#include <QPointer>

using namespace Qt::StringLiterals;

QCoro::Task<void> SmsGroupEntry::open(QWidget* context)
{
    co_await open(context, std::make_shared<SmsGroupApi>());
}

QCoro::Task<void> SmsGroupEntry::open(QWidget* context, std::shared_ptr<SmsGroupGateway> gateway)
{
    QPointer<QWidget> caller = context;
    std::optional<SmsGroupTemplateList> list;
    std::exception_ptr failure;
    try {
        list = co_await gateway->listTemplates();
    } catch (...) {
        failure = std::current_exception();
    }
    // A null context is allowed; only a caller that was given and has since been deleted stops the
    // flow.
    if (context && !caller)
        co_return;
    if (failure) {
        const QString text = SmsGroupTexts::error(L10n::current(), failure);
        launchDetached([text] { return Hud::error(text); });
        co_return;
    }
    if (list->hasActiveSign()) {
        co_await AppNavigator::push(new SmsGroupTemplatesPage(*list, gateway), caller);
        co_return;
    }
    const QString message = L10n::text(u"需先开通自有签名，才能群发营销短信"_s, u"需先開通自有簽名，才能群發行銷簡訊"_s,
                                       u"You need your own approved signature before sending marketing SMS"_s);
    const QString title = L10n::text(u"去申请签名"_s, u"前往申請簽名"_s, u"Apply for a signature"_s);
    const bool confirmed = co_await Dialogs::ask(message, title, false, true);
    // The caller may also have gone while the question was open.
    if (!confirmed || (context && !caller))
        co_return;
    co_await PageRoutes::open(u"SmsSignOverviewPage"_s, caller);
}
