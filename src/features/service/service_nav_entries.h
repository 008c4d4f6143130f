#pragma once

// The service tab's sections of entries: member care, bookings and after-sales. The shell's
// sidebar lists them and the service hub shows them as tiles, so both offer the same pages under
// the same permission codes.

#include "shared/nav/nav_entry.h"

// Made anew at each call, in display order.
QList<NavSection> serviceNavSections();
