#include "core/session/session_permissions.h"
#include "shell_fixture.h"

using namespace Qt::StringLiterals;

// Permission loads through the loopback server: one request per sign-in, whoever waits.

TEST_F(ShellTest, ManyWaitersShareOneLoadPerSignIn)
{
    server.onFixture(Purview::kLoadCode, fixture(u"shell/permissions_cashier.json"_s));
    signIn(u"2"_s);
    auto first = ensureSessionPermissions();
    auto second = ensureSessionPermissions();
    auto third = ensureSessionPermissions();
    awaitTask(std::move(second));
    awaitTask(std::move(first));
    awaitTask(std::move(third));
    awaitTask(ensureSessionPermissions()); // already loaded: nothing more
    EXPECT_EQ(server.requestsFor(Purview::kLoadCode).size(), 1);
    EXPECT_TRUE(Purview::instance().loaded());
    EXPECT_TRUE(Purview::instance().check(u"21004010102"_s));
}

TEST_F(ShellTest, AdministratorsLoadNothing)
{
    server.onFixture(Purview::kLoadCode, fixture(u"shell/permissions_cashier.json"_s));
    signIn(u"2"_s, true);
    awaitTask(ensureSessionPermissions());
    EXPECT_TRUE(server.requestsFor(Purview::kLoadCode).isEmpty());
}

TEST_F(ShellTest, ASecondSignInOfTheSameUserLoadsAgain)
{
    server.onFixture(Purview::kLoadCode, fixture(u"shell/permissions_cashier.json"_s));
    signIn(u"2"_s);
    awaitTask(ensureSessionPermissions());
    // Logout resets the list; the same user signs in again with a new login answer.
    Purview::instance().reset();
    Session::instance().clear();
    signIn(u"2"_s);
    awaitTask(ensureSessionPermissions());
    EXPECT_EQ(server.requestsFor(Purview::kLoadCode).size(), 2);
}

TEST_F(ShellTest, AFailedLoadCompletesAndLeavesTheRetryToPurview)
{
    server.once(Purview::kLoadCode, LoopbackReply::fail(u"服务器忙"_s));
    signIn(u"2"_s);
    EXPECT_NO_THROW(awaitTask(ensureSessionPermissions()));
    EXPECT_EQ(retries, 1);
    EXPECT_TRUE(notices.contains(u"服务器忙"_s));
    EXPECT_FALSE(Purview::instance().loaded());
    // Waiting again joins the finished load instead of sending a second request.
    awaitTask(ensureSessionPermissions());
    EXPECT_EQ(server.requestsFor(Purview::kLoadCode).size(), 1);
}
