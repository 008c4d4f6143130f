/*
 * Turns the shell's tabs into the sidebar's groups. buildNavGroups walks the tabs in the order
 * given and adds two groups for the shop, one for each other area, and none for the Me tab; the
 * system and Me groups then follow whatever the tabs were. Areas published in sections go through
 * sectionGroup, which joins the sections into one list and keeps their boundaries as a set of
 * entry ids that get a divider before them. Group titles are functions of S, so their text is
 * chosen when they are called.
 */
#include "features/shell/nav_registry.h"

#include "core/l10n/s.h"
#include "core/session/session.h"
#include "core/utils/detached_task.h"
#include "features/me/my_nav_entries.h"
#include "features/reports/report_nav_entries.h"
#include "features/shell/nav_catalog.h"
#include "features/stock/stock_nav_entries.h"

using namespace Qt::StringLiterals;

namespace {

QList<NavEntry> flatten(const QList<NavSection>& sections)
{
    QList<NavEntry> out;
    for (const NavSection& s : sections)
        out.append(s.entries);
    return out;
}

// Keeps the grouping that flatten drops: sections {a, b} and {c} stay two lists here, while
// flatten gives a, b, c. The dividers are worked out from this form.
QList<QList<NavEntry>> entryLists(const QList<NavSection>& sections)
{
    QList<QList<NavEntry>> out;
    for (const NavSection& s : sections)
        out.append(s.entries);
    return out;
}

NavGroup sectionGroup(const MainTabItem& item, ShellIcon icon, const QList<NavSection>& sections)
{
    // The tab's name serves as both the group's id and its tab. The title captures item by value
    // because the group outlives the loop that passed it in.
    return NavGroup{mainTabName(item.tab()),
                    [item](const S& set) { return item.localizedTitle(set); },
                    icon,
                    flatten(sections),
                    mainTabName(item.tab()),
                    navDividersBetween(entryLists(sections))};
}

NavGroup systemGroup()
{
    const QList<QList<NavEntry>>& lists = tradeConfigNavSections();
    QList<NavEntry> entries;
    for (const QList<NavEntry>& l : lists)
        entries.append(l);
    const NavEntry settings = appSettingsNavEntry();
    entries.append(settings);
    QSet<QString> dividers = navDividersBetween(lists);
    // The settings entry comes after the published sections and belongs to none of them, so its
    // divider is added by hand.
    dividers.insert(settings.id);
    return NavGroup{u"system"_s,         navTitle(u"系统设置"_s, u"系統設定"_s, u"System settings"_s),
                    ShellIcon::settings, entries,
                    std::nullopt,        dividers};
}

NavGroup meGroup(const S& s)
{
    QString firstMenuEntry;
    // The call also reports through the pointer which entry begins the menu part. If that id stays
    // empty, no divider is set.
    const QList<NavEntry> entries = myPageNavEntries(s, &firstMenuEntry);
    QSet<QString> dividers;
    if (!firstMenuEntry.isEmpty())
        dividers.insert(firstMenuEntry);
    return NavGroup{u"me"_s, navTitle(u"我的"_s, u"我的"_s, u"Me"_s), ShellIcon::person, entries, std::nullopt,
                    dividers};
}

} // namespace

// A tab without a case adds nothing. The groups' order is the order of items, so the caller
// decides it.
QList<NavGroup> buildNavGroups(const QList<MainTabItem>& items, const S& s)
{
    QList<NavGroup> groups;
    for (const MainTabItem& item : items) {
        switch (item.tab()) {
        case MainTab::shop: {
            QList<NavEntry> daily = shopQuickNavEntries();
            QString firstDaily;
            for (const NavEntry& e : shopDailyNavEntries()) {
                // The skip comes before firstDaily is chosen, so the divider cannot name an entry
                // that is left out. With quick entries q1, q2 and daily entries
                // shopHomeTradeSettings, d1, d2, the list becomes q1, q2, d1, d2 with the divider
                // before d1.
                if (e.id == u"shopHomeTradeSettings")
                    continue;
                if (firstDaily.isEmpty())
                    firstDaily = e.id;
                daily.append(e);
            }
            QSet<QString> dividers;
            if (!firstDaily.isEmpty())
                dividers.insert(firstDaily);
            groups.append(NavGroup{u"shop-daily"_s, navTitle(u"日常管理"_s, u"日常管理"_s, u"Daily management"_s),
                                   ShellIcon::store, daily, u"shop"_s, dividers});
            // Carries the same tab as shop-daily but comes second, so shop-daily is the shop tab's
            // first group.
            groups.append(NavGroup{u"shop-marketing"_s,
                                   navTitle(u"营销拓客"_s, u"行銷拓客"_s, u"Marketing"_s),
                                   ShellIcon::campaign,
                                   shopMarketingNavEntries(),
                                   u"shop"_s,
                                   {}});
            break;
        }
        // Has no entries, so a tap on its row selects it instead of expanding it.
        case MainTab::dashboard:
            groups.append(NavGroup{u"dashboard"_s,
                                   [item](const S& set) { return item.localizedTitle(set); },
                                   ShellIcon::dashboard,
                                   {},
                                   u"dashboard"_s,
                                   {}});
            break;
        case MainTab::service:
            groups.append(sectionGroup(item, ShellIcon::headset, serviceNavSections()));
            break;
        case MainTab::stock:
            groups.append(sectionGroup(item, ShellIcon::inventory, stockNavSections()));
            break;
        case MainTab::report:
            groups.append(sectionGroup(item, ShellIcon::barChart, reportNavSections()));
            break;
        // Adds nothing here, because meGroup is appended once after the loop even when the Me tab
        // is not among the items.
        case MainTab::me:
            break;
        }
    }
    groups.append(systemGroup());
    groups.append(meGroup(s));
    return groups;
}
