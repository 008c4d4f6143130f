#include "features/shell/account_actions.h"

#include "core/app/app_events.h"
#include "core/l10n/l10n.h"
#include "core/ui/dialogs.h"
#include "core/ui/theme/preference_fields.h"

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

QString AccountActions::preferencesTitle(bool appearance)
{
    return appearance
        ? L10n::text(QStringLiteral("主题设置"), QStringLiteral("主題設定"), QStringLiteral("Theme settings"))
        : L10n::text(QStringLiteral("语言设置"), QStringLiteral("語言設定"), QStringLiteral("Language settings"));
}

QCoro::Task<void> AccountActions::showPreferences(QWidget* context, bool appearance)
{
    // The same fields as the login page's popup: each applies and stores its choice at once.
    const PreferenceFields::Builder fields = [appearance](QWidget* parent) {
        if (!appearance)
            return QList<QWidget*>{PreferenceFields::language(parent)};
        return QList<QWidget*>{PreferenceFields::uiStyle(parent), PreferenceFields::themeMode(parent),
                               PreferenceFields::themePalette(parent)};
    };
    const PreferenceFields::Title title = [appearance] { return preferencesTitle(appearance); };
    co_await PreferenceFields::showPanel(context, fields, title);
}
