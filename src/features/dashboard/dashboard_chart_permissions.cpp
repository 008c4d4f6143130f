/*
 * Answers which dashboard sections may be read by running the catalog's key and code pairs through
 * Purview. Nothing is cached here, so an answer holds only for the moment it is given.
 */
#include "features/dashboard/dashboard_chart_permissions.h"

#include "core/session/purview.h"

// Lists the whole group without asking Purview, so it works before permissions are loaded.
QStringList dashboardCatalogSections(const QString& interfaceCode)
{
    QStringList keys;
    for (const auto& [key, code] : dashboardSectionPermissions(interfaceCode))
        keys.append(key);
    return keys;
}

QStringList allowedDashboardSections(const QString& interfaceCode)
{
    const Purview& purview = Purview::instance();
    if (!purview.completed())
        return {};
    QStringList keys;
    for (const auto& [key, code] : dashboardSectionPermissions(interfaceCode)) {
        if (purview.check(code))
            keys.append(key);
    }
    return keys;
}

bool canReadDashboardSection(const QString& interfaceCode, const QString& sectionKey)
{
    const Purview& purview = Purview::instance();
    if (!purview.completed())
        return false;
    for (const auto& [key, code] : dashboardSectionPermissions(interfaceCode)) {
        if (key == sectionKey)
            return purview.check(code);
    }
    // A key that the group does not list counts as not readable.
    return false;
}

bool hasAnyDashboardPermission()
{
    const Purview& purview = Purview::instance();
    if (!purview.completed())
        return false;
    // The overview's sales figure is the dashboard's own permission.
    const auto overview = dashboardSectionPermissions(DashboardCodes::kOverview);
    // Relies on the catalog's order: the first overview entry has to stay the sales figure.
    if (!overview.isEmpty() && purview.check(overview.first().second))
        return true;
    // One passing section in any group settles the answer.
    for (const DashboardPermissionGroup& group : dashboardPermissionCatalog()) {
        if (!allowedDashboardSections(group.interfaceCode).isEmpty())
            return true;
    }
    return false;
}
