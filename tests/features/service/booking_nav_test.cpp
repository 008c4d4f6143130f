/*
 * Checks that the three booking entries in the service navigation are wired and build pages with
 * the expected route names.
 */
#include "features/shell/nav_catalog.h"

#include "core/ui/nav/app_page.h"

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

TEST(BookingNavigation, TheThreeBookingEntriesOpenTheirPages)
{
    const QHash<QString, QString> expected{{u"service.book_service"_s, u"BookServicePage"_s},
                                           {u"service.book_manager"_s, u"BookManagerPage"_s},
                                           {u"service.book_customer"_s, u"BookCustomerPage"_s}};
    // Unlisted entries are skipped, so a missing booking entry shows up only in the final count of
    // this set.
    QSet<QString> found;
    for (const NavSection& section : serviceNavSections())
        for (const NavEntry& e : section.entries) {
            if (!expected.contains(e.id))
                continue;
            SCOPED_TRACE(e.id.toStdString());
            found << e.id;
            EXPECT_FALSE(e.unwired);
            // The test owns the page it creates.
            std::unique_ptr<AppPage> page(e.page());
            EXPECT_EQ(page->routeName(), expected.value(e.id));
        }
    EXPECT_EQ(found.size(), 3);
}
