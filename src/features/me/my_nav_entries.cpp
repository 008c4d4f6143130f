/*
 * Turns the Me area into navigation entries for the shell. The Me group starts with the account
 * page and two entries that run an action, the theme and language dialogs, and goes on with the
 * menu entries the current user is offered. Page entries carry a function that creates the page,
 * so nothing is built until it is called.
 */
#include "features/me/my_nav_entries.h"

#include "core/utils/detached_task.h"
#include "features/me/company_account_page.h"
#include "features/me/my_entries.h"
#include "features/me/my_page.h"

using namespace Qt::StringLiterals;

namespace {

// The theme and language entries open the Me page's preference dialog.
NavEntry preferenceAction(QString id, NavTitle title, bool appearance, ShellIcon icon)
{
    NavEntry e = NavEntry::makeAction(
        std::move(id), title,
        [appearance](QWidget* context) {
            launchDetached([context, appearance] { return showMyPagePreferences(context, appearance); });
        },
        icon);
    // An action has no page name, so its target text describes the call it makes instead.
    e.target = appearance ? u"showPreferences(appearance)"_s : u"showPreferences(language)"_s;
    return e;
}

} // namespace

NavEntry appSettingsNavEntry()
{
    NavEntry e;
    e.id = u"app-settings"_s;
    e.title = navTitle(u"设置"_s, u"設定"_s, u"Settings"_s);
    e.target = u"AppSettingsPage"_s;
    e.page = [] { return myPageDestinationPage(MyPageDestination::settings); };
    return e;
}

// The first three titles are given in all three languages, while the menu titles are fixed in the
// language of `s`, so the list has to be made again for another language.
QList<NavEntry> myPageNavEntries(const S& s, QString* dividerBefore)
{
    QList<NavEntry> entries;
    NavEntry account;
    account.id = u"me.account"_s;
    account.title = navTitle(u"账户信息"_s, u"帳戶資訊"_s, u"Account information"_s);
    account.target = u"CompanyAccountPage"_s;
    account.page = [] { return static_cast<AppPage*>(new CompanyAccountPage); };
    account.icon = ShellIcon::business;
    entries.append(account);
    entries.append(preferenceAction(u"me.theme"_s, navTitle(u"主题设置"_s, u"主題設定"_s, u"Theme settings"_s), true,
                                    ShellIcon::palette));
    entries.append(preferenceAction(u"me.language"_s, navTitle(u"语言设置"_s, u"語言設定"_s, u"Language settings"_s),
                                    false, ShellIcon::translate));
    const QList<MyPageMenuRecord> menu = myPageShownMenuEntries(s);
    for (const MyPageMenuRecord& r : menu) {
        // The record's title is already in the set's language.
        NavEntry e;
        e.id = u"me."_s + myPageDestinationName(r.destination);
        // The closure ignores the set it is handed and returns the stored text.
        e.title = [title = r.title](const S&) { return title; };
        e.target = myPageDestinationPageName(r.destination);
        // The destination is copied into the closure, because the record it comes from is gone
        // once this function returns.
        e.page = [d = r.destination] { return myPageDestinationPage(d); };
        e.image = r.image;
        entries.append(e);
    }
    // Written only when there is a menu entry to point at; with an empty menu the caller's string
    // keeps its old value. With the full menu it becomes "me.onlineMall".
    if (dividerBefore && !menu.isEmpty())
        *dividerBefore = u"me."_s + myPageDestinationName(menu.first().destination);
    return entries;
}
