#include "features/shell/account_actions.h"

#include "core/app/app_events.h"
#include "core/l10n/l10n.h"
#include "core/ui/dialogs.h"

QString AccountActions::logoutQuestion()
{
    return L10n::text(QStringLiteral("是否确认退出登录"), QStringLiteral("是否確認退出登入"),
                      QStringLiteral("Are you sure you want to log out?"));
}

QString AccountActions::logoutLabel()
{
    return L10n::text(QStringLiteral("退出登录"), QStringLiteral("退出登入"), QStringLiteral("Log out"));
}

QCoro::Task<void> AccountActions::logout(QWidget*)
{
    const QString question = logoutQuestion();
    const bool confirmed = co_await Dialogs::ask(question);
    if (confirmed)
        AppEvents::post(AppEvents::kLogOut);
}
