/*
 * Connects the navigation rows to their pages and entries through two hooks: page makers for a
 * row's target, and a search for a published entry by id. Both are registered while the constants
 * below are initialised, so no explicit call is needed.
 */
#include "features/shell/nav_catalog.h"

#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/session/session.h"
#include "features/shell/nav_pages.h"
#include "features/shell/unavailable_page.h"

using namespace Qt::StringLiterals;

std::function<AppPage*()> unwiredPage(QString target, NavTitle title)
{
    return [target = std::move(target), title = std::move(title)]() -> AppPage* {
        Q_UNUSED(target);
        return new UnavailablePage(QStringLiteral("UnavailablePage"), title, true);
    };
}

namespace {

// Every area's published rows open the pages the shell lists as built, else the notice.
[[maybe_unused]] const bool kNavPageSource = (setNavPageSource(builtNavPage, unwiredPage), true);

// Searches the trade settings, then the daily, then the marketing entries. If an id occurs twice
// the first match wins; an unknown id gives nullopt.
std::optional<NavEntry> publishedEntry(const QString& id)
{
    for (const QList<NavEntry>& section : tradeConfigNavSections())
        for (const NavEntry& entry : section)
            if (entry.id == id)
                return entry;
    for (const QList<NavEntry>* list : {&shopDailyNavEntries(), &shopMarketingNavEntries()})
        for (const NavEntry& entry : *list)
            if (entry.id == id)
                return entry;
    return std::nullopt;
}

// The comma expression runs the setter for its effect; the true only gives the constant a value.
[[maybe_unused]] const bool kNavEntryLookup = (setNavEntryLookup(publishedEntry), true);

} // namespace
