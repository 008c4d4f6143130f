#pragma once

#include "features/shell/nav_registry.h"

// The navigation lists the feature areas publish. They live here until each area is built; the
// area's hub then takes its list over and wires in its pages. Entries whose page does not exist
// yet open the "not available yet" notice.

// One row of a published list: id, code (empty: none), three titles, the page's class name. A
// page built already opens (features/shell/nav_pages.cpp); any other opens the notice.
struct NavRow
{
    const char16_t* id;
    const char16_t* code;
    const char16_t* zh;
    const char16_t* zhHant;
    const char16_t* en;
    const char16_t* page;
    bool needsLoaded = false;
};
NavEntry navEntryOf(const NavRow& row);
template <std::size_t N> QList<NavEntry> navEntriesOf(const NavRow (&rows)[N])
{
    QList<NavEntry> out;
    for (const NavRow& r : rows)
        out.append(navEntryOf(r));
    return out;
}

const QList<NavEntry>& shopDailyNavEntries();
const QList<NavEntry>& shopMarketingNavEntries();
QList<NavSection> serviceNavSections();
const QList<QList<NavEntry>>& tradeConfigNavSections();

// The Me destinations, in menu order.
enum class MyPageDestination { account, onlineMall, changePassword, feedback, help, about, unregister, settings };
QString myPageDestinationName(MyPageDestination d);
QString myPageDestinationPageName(MyPageDestination d);

struct MyPageMenuRecord
{
    MyPageDestination destination;
    QString image;
    QString title;
};
// The Me menu, titles in the language of the set.
QList<MyPageMenuRecord> myPageMenuEntries(const S& s);

// Opens group SMS for administrators; others are told they may not.
void openSmsMarketing(QWidget* context);

// The page that stands in for an unbuilt one: pushed with a back button.
std::function<AppPage*()> unwiredPage(QString target, NavTitle title);
