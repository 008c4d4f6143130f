#include "features/shell/nav_catalog.h"

#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/session/session.h"
#include "features/shell/nav_pages.h"
#include "features/shell/unavailable_page.h"

using namespace Qt::StringLiterals;

std::function<AppPage*()> unwiredPage(QString target, NavTitle title)
{
    return [target = std::move(target), title = std::move(title)]() -> AppPage* {
        Q_UNUSED(target);
        return new UnavailablePage(QStringLiteral("UnavailablePage"), title, true);
    };
}

namespace {

// Every area's published rows open the pages the shell lists as built, else the notice.
[[maybe_unused]] const bool kNavPageSource = (setNavPageSource(builtNavPage, unwiredPage), true);

std::optional<NavEntry> publishedEntry(const QString& id)
{
    for (const QList<NavEntry>& section : tradeConfigNavSections())
        for (const NavEntry& entry : section)
            if (entry.id == id)
                return entry;
    for (const QList<NavEntry>* list : {&shopDailyNavEntries(), &shopMarketingNavEntries()})
        for (const NavEntry& entry : *list)
            if (entry.id == id)
                return entry;
    return std::nullopt;
}

[[maybe_unused]] const bool kNavEntryLookup = (setNavEntryLookup(publishedEntry), true);

} // namespace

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

QList<MyPageMenuRecord> myPageMenuEntries(const S& s)
{
    using D = MyPageDestination;
    return {
        {D::onlineMall, u"n在线商城"_s, s.pick(u"在线商城"_s, u"線上商城"_s, u"Online mall"_s)},
        {D::changePassword, u"n修改密码"_s, s.pick(u"修改密码"_s, u"修改密碼"_s, u"Change password"_s)},
        {D::feedback, u"n意见反馈"_s, s.pick(u"意见反馈"_s, u"意見回饋"_s, u"Feedback"_s)},
        {D::help, u"n帮助说明"_s, s.pick(u"帮助说明"_s, u"幫助說明"_s, u"Help"_s)},
        {D::about, u"n关于我们"_s, s.pick(u"关于我们"_s, u"關於我們"_s, u"About us"_s)},
        {D::unregister, u"n账号注销"_s, s.pick(u"账号注销"_s, u"帳號註銷"_s, u"Close account"_s)},
    };
}
