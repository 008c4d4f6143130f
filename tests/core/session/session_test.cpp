/*
 * Walks the one shared Session through a clear, two logins and a final clear, counting its change
 * signals and checking what a login replaces, what it keeps and what it shares with the caller.
 */
#include "core/session/session.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(Session, BeginReplaceAndClear)
{
    Session& s = Session::instance();
    // The instance outlives a single test, so earlier contents are dropped here, before the spy
    // exists and could count the signal.
    s.clear();
    QSignalSpy changed(&s, &Session::changed);
    EXPECT_FALSE(s.loginModel().has_value());
    EXPECT_EQ(s.loginModelOrEmpty().CompanyConfig().ISPAYINTEGRAL(), false);

    s.clear();
    EXPECT_EQ(changed.count(), 1) << "clearing an empty session still notifies";

    const LoginModel first(JsonMap{{QStringLiteral("UserID"), QStringLiteral("a")}});
    s.beginLogin(first, QStringLiteral("id-1"));
    s.setChosenShops({ShopModel(JsonMap{{QStringLiteral("ID"), 3}})});
    const LoginModel second(JsonMap{{QStringLiteral("UserID"), QStringLiteral("b")}});
    s.beginLogin(second, QStringLiteral("id-2"));
    // One signal from the clear, one from each of the two logins and one from setChosenShops.
    EXPECT_EQ(changed.count(), 4);
    EXPECT_TRUE(s.loginModel()->values().isSameObject(second.values()));
    EXPECT_EQ(*s.loginSessionId(), QStringLiteral("id-2"));
    ASSERT_EQ(s.chosenShops().size(), 1) << "a new session keeps the chosen shops";

    s.loginModel()->values().insert(QStringLiteral("ShopID"), QStringLiteral("9"));
    EXPECT_EQ(second.ShopID(), QStringLiteral("9")) << "the session holds the page's model, not a copy";

    const QList<ShopModel> before = s.chosenShops();
    s.clear();
    EXPECT_EQ(changed.count(), 5);
    EXPECT_FALSE(s.loginModel().has_value());
    EXPECT_FALSE(s.loginSessionId().has_value());
    EXPECT_TRUE(s.chosenShops().isEmpty());
    EXPECT_EQ(before.size(), 1) << "the old list is not emptied under its holders";
}

} // namespace
