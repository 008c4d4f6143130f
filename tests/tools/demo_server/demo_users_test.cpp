#include "demo_fixture.h"

#include "features/settings/settings_requests.h"
#include "features/settings/widgets/settings_a_config.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace R = SettingsRequests;

namespace {

class DemoUsersTest : public DemoTest
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
    }
    static std::optional<UserInfoModel> listed(const QString& code)
    {
        for (const UserInfoModel& u : awaitTask(R::users(1)).items)
            if (u.USERCODE() == code)
                return u;
        return std::nullopt;
    }
    static QStringList granted(const QString& userId)
    {
        QStringList codes;
        for (const UserPurviewModel& e : awaitTask(R::userPurview(userId)))
            if (e.ISPURVIEW())
                codes << e.MODULECODE();
        return codes;
    }
};

} // namespace

// A user added with shops and permissions is listed with their counts, signs in with the password,
// and has the permissions; a changed list and a new password hold; the template grants nothing.
TEST_F(DemoUsersTest, AnAddedUserSignsInWithItsPermissions)
{
    EXPECT_TRUE(granted(QString()).isEmpty());
    EXPECT_GT(awaitTask(R::userPurview(QString())).size(), 100);
    JsonList purview;
    purview.append(JsonMap{{u"IsPurview"_s, 1}, {u"FunID"_s, u"21004010101"_s}});
    purview.append(JsonMap{{u"IsPurview"_s, 0}, {u"FunID"_s, u"21004010102"_s}});
    awaitTask(R::send(R::kAddUserCode,
                      R::addUserParams(u"clerk"_s, u"店员 小周"_s, u"pw1"_s,
                                       QList<ShopModel>{ShopModel(JsonMap{{u"ID"_s, u"900101"_s}})}, purview)));
    const std::optional<UserInfoModel> clerk = listed(u"clerk"_s);
    ASSERT_TRUE(clerk);
    EXPECT_EQ(clerk->SHOPCOUNT(), 1);
    EXPECT_EQ(clerk->PURVIEWCOUNT(), 1);
    EXPECT_EQ(granted(clerk->USERID()), QStringList{u"21004010101"_s});
    EXPECT_NO_THROW(awaitTask(Api::login(u"18800000001"_s, u"clerk"_s, u"pw1"_s)));
    signInRetail();

    JsonList changed;
    changed.append(JsonMap{{u"IsPurview"_s, 1}, {u"FunID"_s, u"210040206"_s}});
    awaitTask(R::send(R::kSaveUserPurviewCode, R::saveUserPurviewParams(clerk->USERID(), changed)));
    EXPECT_EQ(granted(clerk->USERID()), QStringList{u"210040206"_s});
    awaitTask(R::send(R::kResetPasswordCode, R::resetPasswordParams(u"9001"_s, clerk->USERID(), u"pw2"_s)));
    EXPECT_NO_THROW(awaitTask(Api::login(u"18800000001"_s, u"clerk"_s, u"pw2"_s)));
    signInRetail();
    awaitTask(R::send(R::kDeleteUserCode, R::deleteParams(clerk->USERID())));
    EXPECT_FALSE(listed(u"clerk"_s));
}

// The parameters stay on the company: the next sign-in carries them. The clear takes the demo's code.
TEST_F(DemoUsersTest, ParametersReachTheNextSignInAndTheClearWantsTheCode)
{
    CompanyConfigModel config = Session::instance().loginModel()->CompanyConfig();
    config.set(u"DELETEDAY"_s, 45);
    config.set(u"ISSHOPVIP"_s, true);
    awaitTask(R::send(R::kConfigSetCode, configSetParams(config, 2)));
    signInRetail();
    const CompanyConfigModel again = Session::instance().loginModel()->CompanyConfig();
    EXPECT_EQ(again.DELETEDAY(), 45);
    EXPECT_TRUE(again.ISSHOPVIP());
    EXPECT_EQ(again.MALLBANNERCOUNT(), 2);

    EXPECT_THROW(awaitTask(R::send(R::kClearDataCode, R::clearDataParams(u"18800000001"_s, u"000000"_s, {}))),
                 ApiException);
    EXPECT_NO_THROW(
        awaitTask(R::send(R::kClearDataCode, R::clearDataParams(u"18800000001"_s, demo->verifyCode(), {}))));
}
