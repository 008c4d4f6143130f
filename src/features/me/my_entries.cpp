/*
 * Maps each destination of the Me menu to its short name, page name, titles and page. The menu
 * comes from one constant table whose order is the order shown, and a helper turns each row into a
 * record in the language of the given string set. The list offered to the user is that full menu,
 * less the account closing entry when the session's user is not an administrator. A new
 * destination needs a case in all three switches, and a row in the table if it is to appear in the
 * menu.
 */
#include "features/me/my_entries.h"

#include "core/l10n/l10n.h"
#include "core/session/session.h"
#include "core/ui/nav/app_page.h"
#include "features/me/company_account_page.h"
#include "features/me/face_back_page.h"
#include "features/me/help_page.h"
#include "features/me/new_passwd_page.h"
#include "features/me/online_mall_page.h"
#include "features/me/un_register_page.h"
#include "features/me/us_infoing_page.h"
#include "features/settings/app_settings_page.h"

using namespace Qt::StringLiterals;

// The navigation entries build their ids from these names, as in "me." plus "onlineMall", so
// renaming one changes an id. A value outside the enumeration gives an empty string.
QString myPageDestinationName(MyPageDestination d)
{
    switch (d) {
    case MyPageDestination::account:
        return QStringLiteral("account");
    case MyPageDestination::onlineMall:
        return QStringLiteral("onlineMall");
    case MyPageDestination::changePassword:
        return QStringLiteral("changePassword");
    case MyPageDestination::feedback:
        return QStringLiteral("feedback");
    case MyPageDestination::help:
        return QStringLiteral("help");
    case MyPageDestination::about:
        return QStringLiteral("about");
    case MyPageDestination::unregister:
        return QStringLiteral("unregister");
    case MyPageDestination::settings:
        return QStringLiteral("settings");
    }
    return {};
}

// Used as the target of a navigation entry, so the text has to stay in step with the page that
// myPageDestinationPage() creates for the same destination.
QString myPageDestinationPageName(MyPageDestination d)
{
    switch (d) {
    case MyPageDestination::account:
        return QStringLiteral("CompanyAccountPage");
    case MyPageDestination::onlineMall:
        return QStringLiteral("OnlineMallPage");
    case MyPageDestination::changePassword:
        return QStringLiteral("NewPasswdPage");
    case MyPageDestination::feedback:
        return QStringLiteral("FaceBackPage");
    case MyPageDestination::help:
        return QStringLiteral("HelpPage");
    case MyPageDestination::about:
        return QStringLiteral("UsInfoingPage");
    case MyPageDestination::unregister:
        return QStringLiteral("UnRegisterPage");
    case MyPageDestination::settings:
        return QStringLiteral("AppSettingsPage");
    }
    return {};
}

namespace {

// Plain UTF-16 pointers let the table be a compile-time constant; the strings are made from them
// in recordOf().
struct MenuRow
{
    MyPageDestination destination;
    const char16_t* zh;
    const char16_t* zhHant;
    const char16_t* en;
};

// The image name of every entry is "n" and its simplified Chinese title.
constexpr MenuRow kMenu[] = {
    {MyPageDestination::onlineMall, u"在线商城", u"線上商城", u"Online mall"},
    {MyPageDestination::changePassword, u"修改密码", u"修改密碼", u"Change password"},
    {MyPageDestination::feedback, u"意见反馈", u"意見回饋", u"Feedback"},
    {MyPageDestination::help, u"帮助说明", u"幫助說明", u"Help"},
    {MyPageDestination::about, u"关于我们", u"關於我們", u"About us"},
    {MyPageDestination::unregister, u"账号注销", u"帳號註銷", u"Close account"},
};
// Kept out of the table because not every menu shows it: callers append it themselves where they
// want it.
constexpr MenuRow kSettings{MyPageDestination::settings, u"设置", u"設定", u"Settings"};

// The image name uses the simplified title whatever the language: the help row gives "n帮助说明" even
// when its title reads "Help". Rewording a simplified title therefore also changes which image is
// looked up.
MyPageMenuRecord recordOf(const MenuRow& r, const S& s)
{
    const QString zh = QString::fromUtf16(r.zh);
    return {r.destination, u"n"_s + zh, s.pick(zh, QString::fromUtf16(r.zhHant), QString::fromUtf16(r.en))};
}

} // namespace

QList<MyPageMenuRecord> myPageMenuEntries(const S& s)
{
    QList<MyPageMenuRecord> out;
    for (const MenuRow& r : kMenu)
        out.append(recordOf(r, s));
    return out;
}

QList<MyPageMenuRecord> myPageMenuEntries()
{
    return myPageMenuEntries(L10n::current());
}

bool myPageMayCloseAccount()
{
    return Session::instance().loginModelOrEmpty().IsAdmin();
}

QList<MyPageMenuRecord> myPageShownMenuEntries(const S& s)
{
    // Starts from the full list and filters by destination, so the remaining entries keep their
    // order: six for an administrator, five for anyone else. The session is read at this call, so
    // a list made earlier does not follow a change of user.
    QList<MyPageMenuRecord> out = myPageMenuEntries(s);
    if (!myPageMayCloseAccount())
        out.removeIf([](const MyPageMenuRecord& r) { return r.destination == MyPageDestination::unregister; });
    return out;
}

MyPageMenuRecord myPageSettingsEntry(const S& s)
{
    return recordOf(kSettings, s);
}

MyPageMenuRecord myPageSettingsEntry()
{
    return myPageSettingsEntry(L10n::current());
}

// Each call creates a new page without a parent, so the caller has to place it or otherwise take
// charge of it. A value outside the enumeration gives null.
AppPage* myPageDestinationPage(MyPageDestination d)
{
    switch (d) {
    case MyPageDestination::account:
        return new CompanyAccountPage;
    case MyPageDestination::onlineMall:
        return new OnlineMallPage;
    case MyPageDestination::changePassword:
        return new NewPasswdPage;
    case MyPageDestination::feedback:
        return new FaceBackPage;
    case MyPageDestination::help:
        return new HelpPage;
    case MyPageDestination::about:
        return new UsInfoingPage;
    case MyPageDestination::unregister:
        return new UnRegisterPage;
    case MyPageDestination::settings:
        return new AppSettingsPage;
    }
    return nullptr;
}
