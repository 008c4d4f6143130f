#pragma once

// What a menu lists: entries that open a page, an action or a dialog through their permission
// gate, in titled sections, and the rows an area publishes them as. The shell's sidebar and the
// areas' own hubs read the same entries; the shell tells the rows which pages are built.

#include "shared/nav/shell_icons.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class AppPage;
class QWidget;
class S;

using NavTitle = std::function<QString(const S&)>;
// A title with its three texts.
NavTitle navTitle(const QString& zh, const QString& zhHant, const QString& en);

// One function a user can open from a menu: a page, an action or a dialog. Opened only through
// openNavEntry, which applies its permission gate.
struct NavEntry
{
    QString id;
    NavTitle title;
    std::function<AppPage*()> page;
    std::optional<QString> code; // the permission code that guards it
    bool needsLoadedPermissions = false; // guarded only by the list having loaded
    std::function<bool()> isVisible; // empty: always shown
    std::function<void(QWidget*)> action; // runs instead of any check or page
    std::function<void(QWidget*)> open; // runs after the check instead of pushing the page
    std::optional<QString> image; // Me menu image; drawn as a Me menu tile
    std::optional<ShellIcon> icon;
    QString target; // class name of what it opens, for the list of unbuilt pages
    bool unwired = false; // what it opens is not built yet: it shows the notice instead

    bool visible() const { return !isVisible || isVisible(); }

    static NavEntry makeAction(QString id, NavTitle title, std::function<void(QWidget*)> action,
                               std::optional<ShellIcon> icon = std::nullopt);
};

// A section of a feature hub: its entries and where it starts.
struct NavSection
{
    QList<NavEntry> entries;
    QString id;
    NavTitle title;
};

// The page builder of action entries; always throws std::logic_error.
AppPage* navEntryNoPage();

// Ids of the first entry of every non-empty section after the first.
QSet<QString> navDividersBetween(const QList<QList<NavEntry>>& sections);

// Opens an entry from a view: runs its action, or passes the permission gate and opens or pushes
// its page. False when the gate refused (Purview has told the user why).
bool openNavEntry(QWidget* context, const NavEntry& entry);

// One row of a published list: id, code (empty: none), three titles, the page's class name. A
// built page opens; any other opens the notice.
struct NavRow
{
    const char16_t* id;
    const char16_t* code;
    const char16_t* zh;
    const char16_t* zhHant;
    const char16_t* en;
    const char16_t* page;
    bool needsLoaded = false;
};
NavEntry navEntryOf(const NavRow& row);
template <std::size_t N> QList<NavEntry> navEntriesOf(const NavRow (&rows)[N])
{
    QList<NavEntry> out;
    for (const NavRow& r : rows)
        out.append(navEntryOf(r));
    return out;
}

// Where the rows' pages come from. The shell, which knows every built page, installs both at load:
// `built` gives the page of a class name (empty when it is not built yet), `notice` the page that
// stands in for an unbuilt one. Without them every row is unbuilt and has no page to open.
using NavPageLookup = std::function<std::function<AppPage*()>(const QString& target)>;
using NavNoticePage = std::function<std::function<AppPage*()>(QString target, NavTitle title)>;
void setNavPageSource(NavPageLookup built, NavNoticePage notice);

// The published entries by id, installed by the shell that lists them, so that one area opens
// another's entry, with its permission check, without including the shell.
using NavEntryLookup = std::function<std::optional<NavEntry>(const QString& id)>;
void setNavEntryLookup(NavEntryLookup lookup);
// Opens the published entry `id` as openNavEntry does; false when no entry has that id.
bool openNavEntryById(QWidget* context, const QString& id);
