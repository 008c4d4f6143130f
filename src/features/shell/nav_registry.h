#pragma once

// The sidebar's groups: every area's entries under its tab, then the system and Me groups.

#include "features/shell/main_tab.h"
#include "features/shop/shop_nav_entries.h"
#include "shared/nav/nav_entry.h"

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

// The sidebar's groups for the shell's visible tabs, in order, then "system" and "me".
QList<NavGroup> buildNavGroups(const QList<MainTabItem>& items, const S& s);
