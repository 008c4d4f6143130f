#pragma once

// The shop home's two grids of entries, daily management and marketing, with the image each
// tile shows, and the two quick actions; the shell's sidebar lists the same entries.

#include "shared/nav/nav_entry.h"

// Made once, on first use, and shared; the order is the display order.
const QList<NavEntry>& shopDailyNavEntries();
const QList<NavEntry>& shopMarketingNavEntries();
// Member recharge and checkout, as the sidebar lists them.
const QList<NavEntry>& shopQuickNavEntries();

// The application image of a grid entry's tile; empty for an id of neither grid.
QString shopNavImage(const QString& entryId);

// Opens group SMS for administrators; everyone else is told they may not. The caller has passed
// the entry's permission check.
void openSmsMarketing(QWidget* context);
