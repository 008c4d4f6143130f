#pragma once

// The shell's navigation entries of the Me area: the Me group (the merchant account, the theme and
// language dialogs, then the Me menu) and the local settings entry of the system group.

#include "core/l10n/s.h"
#include "shared/nav/nav_entry.h"

#include <QList>
#include <QString>

// The Me group's entries in order; `dividerBefore` names the first menu entry.
QList<NavEntry> myPageNavEntries(const S& s, QString* dividerBefore = nullptr);
// "app-settings": the local preferences page.
NavEntry appSettingsNavEntry();
