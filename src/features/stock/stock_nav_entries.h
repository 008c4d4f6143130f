#pragma once

// The stock and purchasing functions in their three sections: the stock hub and the sidebar's
// stock group both read this one table.

#include "shared/nav/nav_entry.h"

// New entries on every call.
QList<NavSection> stockNavSections();
