#pragma once

// Which dashboard sections the user may see now. Every call asks Purview afresh: a permission
// list that is not loaded yet reads as nothing allowed, an administrator passes at once.

#include <QString>
#include <QStringList>

namespace DashboardCodes {
inline const QString kOverview = QStringLiteral("210020730");
} // namespace DashboardCodes

// The keys of the interface code's catalog group whose permission passes, in catalog order.
QStringList allowedDashboardSections(const QString& interfaceCode);
bool canReadDashboardSection(const QString& interfaceCode, const QString& sectionKey);
// Whether any section of any group passes; group codes themselves do not count.
bool hasAnyDashboardPermission();
// The keys of the interface code's catalog group, in catalog order.
QStringList dashboardCatalogSections(const QString& interfaceCode);
