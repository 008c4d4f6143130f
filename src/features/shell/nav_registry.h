#pragma once

#include "features/shell/main_tab.h"
#include "features/shell/shell_icons.h"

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

// A group of the sidebar.
struct NavGroup
{
    QString id;
    NavTitle title;
    ShellIcon icon = ShellIcon::settings;
    QList<NavEntry> entries;
    std::optional<QString> tab; // the MainTab name it belongs to; none for system and Me
    QSet<QString> dividersBefore;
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

// The sidebar's groups for the shell's visible tabs, in order, then "system" and "me".
QList<NavGroup> buildNavGroups(const QList<MainTabItem>& items, const S& s);

// Opens an entry from a view: runs its action, or passes the permission gate and opens or pushes
// its page. False when the gate refused (Purview has told the user why).
bool openNavEntry(QWidget* context, const NavEntry& entry);

// The registry's two quick entries of the shop group.
const QList<NavEntry>& shopQuickNavEntries();
