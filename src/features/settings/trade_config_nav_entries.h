#pragma once

// The business settings in their three sections: the settings hub and the sidebar's system group
// both read this one table.

#include "shared/nav/nav_entry.h"

// Built on first use and shared by every reader; the count-card rules ask the session each time.
const QList<QList<NavEntry>>& tradeConfigNavSections();
