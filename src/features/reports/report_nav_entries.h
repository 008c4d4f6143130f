#pragma once

// The fourteen business reports in their four groups: the report menu and the sidebar's report
// group both read this one table.

#include "shared/nav/nav_entry.h"

// New entries on every call.
QList<NavSection> reportNavSections();
