#include "demo_fixture.h"
#include "features/settings/settings_requests.h"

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

// The shop picker lists the signed-in company's shops, and only those.
TEST_F(DemoReportsTest, TheShopListHoldsTheRetailCompanysShopsOnItsFirstPage)
{
    const PageResult<ShopModel> first = awaitTask(SettingsRequests::shops(1));
    ASSERT_TRUE(first.pageData);
    EXPECT_EQ(first.pageData->PN(), 1);
    EXPECT_EQ(first.pageData->TotalNumber(), first.items.size());
    QSet<QString> ids;
    for (const ShopModel& shop : first.items) {
        EXPECT_FALSE(shop.NAME().isEmpty());
        EXPECT_TRUE(shop.NAME().startsWith(u"演示便利店"_s)) << shop.NAME().toStdString();
        ids.insert(shop.ID());
    }
    const QString signedIn = Session::instance().loginModelOrEmpty().ShopID();
    EXPECT_TRUE(ids.contains(signedIn)) << signedIn.toStdString();
    EXPECT_GE(ids.size(), 2) << "a report over several shops needs more than one";

    const PageResult<ShopModel> second = awaitTask(SettingsRequests::shops(2));
    EXPECT_TRUE(second.items.isEmpty());
    EXPECT_EQ(server.rejectedSignatures(), 0);
}
