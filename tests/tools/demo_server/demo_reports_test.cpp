/*
 * Reads the shop picker's pages through the client's own request, signed in as the retail company,
 * and checks totals, page sizes, order and names. The ids of page 1 start a set that the later
 * pages are checked against and then added to, so a shop served twice fails the test.
 */
#include "demo_fixture.h"
#include "features/pickers/pickers_requests.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class DemoReportsTest : public DemoTest
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
    }
};

} // namespace

// The shop picker lists the signed-in company's shops, and only those: its own two first, then
// the further shop records, 45 over three pages of 20.
TEST_F(DemoReportsTest, TheShopListHoldsTheRetailCompanysShopsOverThreePages)
{
    const PageResult<ShopModel> first = awaitTask(PickersRequests::shops(1));
    // The page data is dereferenced below, so a missing one has to end the test here.
    ASSERT_TRUE(first.pageData);
    EXPECT_EQ(first.pageData->PN(), 1);
    EXPECT_EQ(first.pageData->TotalNumber(), 45);
    EXPECT_EQ(first.items.size(), 20);
    QSet<QString> ids;
    for (const ShopModel& shop : first.items) {
        EXPECT_FALSE(shop.NAME().isEmpty());
        EXPECT_TRUE(shop.NAME().startsWith(u"演示便利店"_s)) << shop.NAME().toStdString();
        ids.insert(shop.ID());
    }
    const QString signedIn = Session::instance().loginModelOrEmpty().ShopID();
    EXPECT_TRUE(ids.contains(signedIn)) << signedIn.toStdString();
    EXPECT_GE(ids.size(), 2) << "a report over several shops needs more than one";

    EXPECT_EQ(first.items.at(0).ID(), u"900101"_s);
    EXPECT_EQ(first.items.at(1).ID(), u"900102"_s);
    // Page 4 lies past the end: 45 rows fill 20, 20 and 5, and asking further must give an empty
    // page, not repeated rows.
    for (int page = 2; page <= 4; ++page) {
        const PageResult<ShopModel> later = awaitTask(PickersRequests::shops(page));
        EXPECT_EQ(later.items.size(), page == 2 ? 20 : page == 3 ? 5 : 0) << page;
        for (const ShopModel& shop : later.items) {
            EXPECT_TRUE(shop.NAME().startsWith(u"演示便利店"_s)) << shop.NAME().toStdString();
            EXPECT_FALSE(ids.contains(shop.ID())) << shop.ID().toStdString();
            ids.insert(shop.ID());
        }
    }
    EXPECT_EQ(server.rejectedSignatures(), 0);
}
