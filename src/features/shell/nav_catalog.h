#pragma once

#include "features/me/my_entries.h"
#include "features/service/service_nav_entries.h"
#include "features/settings/trade_config_nav_entries.h"
#include "features/shell/nav_registry.h"
#include "features/shop/shop_nav_entries.h"

// The navigation lists the feature areas publish. They live here until each area is built; the
// area's hub then takes its list over and wires in its pages. Entries whose page does not exist
// yet open the "not available yet" notice.

// The page that stands in for an unbuilt one: pushed with a back button.
std::function<AppPage*()> unwiredPage(QString target, NavTitle title);
