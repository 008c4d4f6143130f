/*
 * Builds menu entries from published rows and opens them. A row becomes a NavEntry through the
 * page source the shell installs; openNavEntry then runs its action, or checks its permission and
 * opens or pushes the page. The page source and the id look-up live in function statics, so both
 * setters have to run before rows are converted or ids are looked up.
 */
#include "shared/nav/nav_entry.h"

#include "core/app/app_navigator.h"
#include "core/l10n/s.h"
#include "core/session/purview.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

NavTitle navTitle(const QString& zh, const QString& zhHant, const QString& en)
{
    // The texts are captured by value and the choice is made per call, so a stored title follows
    // whichever S it is given.
    return [zh, zhHant, en](const S& s) { return s.pick(zh, zhHant, en); };
}

NavEntry NavEntry::makeAction(QString id, NavTitle title, std::function<void(QWidget*)> action,
                              std::optional<ShellIcon> icon)
{
    NavEntry e;
    e.id = std::move(id);
    e.title = std::move(title);
    e.page = navEntryNoPage;
    e.action = std::move(action);
    e.icon = icon;
    return e;
}

AppPage* navEntryNoPage()
{
    throw std::logic_error("NavEntry.action entries have no target page");
}

QSet<QString> navDividersBetween(const QList<QList<NavEntry>>& sections)
{
    // Sections of 2, 0 and 3 entries give one id, that of the third section's first entry.
    QSet<QString> out;
    for (qsizetype i = 1; i < sections.size(); ++i)
        if (!sections[i].isEmpty())
            out.insert(sections[i].first().id);
    return out;
}

bool openNavEntry(QWidget* context, const NavEntry& entry)
{
    // An action returns here, before the permission checks below.
    if (entry.action) {
        entry.action(context);
        return true;
    }
    // needsLoadedPermissions wins over code: with both set, code is not checked.
    if (entry.needsLoadedPermissions) {
        if (!Purview::guardCompleted())
            return false;
    } else if (entry.code) {
        if (!Purview::guard(*entry.code))
            return false;
    }
    if (entry.open) {
        entry.open(context);
        return true;
    }
    [[maybe_unused]] auto pushed = AppNavigator::pushFrom(entry.page(), context);
    return true;
}

namespace {

struct NavPageSource
{
    NavPageLookup built;
    NavNoticePage notice;
};

NavPageSource& pageSource()
{
    static NavPageSource source;
    return source;
}

QString q(const char16_t* s)
{
    return QString::fromUtf16(s);
}

} // namespace

void setNavPageSource(NavPageLookup built, NavNoticePage notice)
{
    pageSource() = NavPageSource{std::move(built), std::move(notice)};
}

namespace {

NavEntryLookup& entryLookup()
{
    static NavEntryLookup lookup;
    return lookup;
}

} // namespace

void setNavEntryLookup(NavEntryLookup lookup)
{
    entryLookup() = std::move(lookup);
}

bool openNavEntryById(QWidget* context, const QString& id)
{
    const NavEntryLookup& lookup = entryLookup();
    if (!lookup)
        return false;
    const std::optional<NavEntry> entry = lookup(id);
    return entry && openNavEntry(context, *entry);
}

NavEntry navEntryOf(const NavRow& r)
{
    NavEntry e;
    e.id = q(r.id);
    e.title = navTitle(q(r.zh), q(r.zhHant), q(r.en));
    const QString code = q(r.code);
    if (!code.isEmpty())
        e.code = code;
    e.needsLoadedPermissions = r.needsLoaded;
    e.target = q(r.page);
    const NavPageSource& source = pageSource();
    if (source.built) {
        if (auto built = source.built(e.target)) {
            e.page = std::move(built);
            return e;
        }
    }
    // The entry stays in the menu, but its page is now the notice, or the throwing navEntryNoPage
    // when no notice is installed.
    e.unwired = true;
    e.page = source.notice ? source.notice(e.target, e.title) : std::function<AppPage*()>(navEntryNoPage);
    return e;
}
