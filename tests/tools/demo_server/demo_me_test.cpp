#include "demo_fixture.h"

#include "core/net/api_exception.h"
#include "features/me/me_requests.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The demo's password change judges the current password by its digest and keeps the account's
// password, so the next visitor still signs in with the published one.
TEST_F(DemoTest, ThePasswordChangeChecksTheCurrentPassword)
{
    signInRetail();
    const auto refusal = [](const QString& current) {
        try {
            awaitTask(MeRequests::changePassword(current, u"new-one"_s));
        } catch (const ApiException& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(refusal(u"wrong"_s), u"原密码错误"_s);
    EXPECT_EQ(refusal(u"demo123"_s), QString());
    EXPECT_EQ(refusal(u"demo123"_s), QString()) << "the password stays";
}
