/*
 * Checks the shop home's answers against the demo server: that two stores report different figures
 * for today, and that the cashier's purviews differ from one another. The first test sends the
 * request directly and walks the same figure list as the feature code, so a figure added there is
 * checked here too.
 */
#include "demo_fixture.h"

#include "core/session/purview.h"
#include "features/shop/shop_requests.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

// The demo's shop home: each store's figures of today, and the retail cashier's masks.

TEST_F(DemoTest, EachDemoStoreHasItsOwnFiguresToday)
{
    // Begin and end carry the same instant. The shop ids travel as one string with each id in
    // single quotes, so callers must include the quotes.
    const auto today = [](const QString& shops) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        return J::map(awaitTask(Api::call(
            ShopRequests::kTodayCode, JsonMap{{u"ShipIDList"_s, shops}, {u"BeginDate"_s, now}, {u"EndDate"_s, now}})));
    };
    const JsonMap first = today(u"'900101'"_s);
    const JsonMap second = today(u"'900102'"_s);
    for (const ShopRequests::FigureSpec& f : ShopRequests::figures()) {
        SCOPED_TRACE(f.key.toStdString());
        EXPECT_TRUE(first.contains(f.key));
        EXPECT_NE(J::dbl(first.value(f.key)), J::dbl(second.value(f.key))) << "a switch shows";
    }
    const JsonMap unknown = today(u"''"_s);
    for (const ShopRequests::FigureSpec& f : ShopRequests::figures())
        EXPECT_EQ(J::dbl(unknown.value(f.key)), 0) << f.key.toStdString();
}

TEST_F(DemoTest, TheRetailCompanyBroadcastsAndItsCashierSeesSalesButNotTheBalance)
{
    const LoginModel admin(J::map(awaitTask(Api::login(u"18800000001"_s, u"admin"_s, u"demo123"_s))));
    EXPECT_FALSE(admin.Broadcast().isEmpty());
    const LoginModel cashier(J::map(awaitTask(Api::login(u"18800000001"_s, u"cashier"_s, u"demo123"_s))));
    Session::instance().beginLogin(cashier, u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
    // The purviews are loaded after the cashier's login has begun; the admin login above is only
    // parsed and never becomes the session.
    awaitTask(Purview::instance().load());
    EXPECT_TRUE(Purview::instance().check(u"21004010102"_s));
    EXPECT_FALSE(Purview::instance().check(u"21004040302"_s));
}
