/*
 * Drives the demo server through the client's own request builders and checks what it then answers
 * about users, permissions, company parameters and the data reset. Tests start from a retail
 * sign-in, send a change with R::send, and read the outcome back with a separate request, so the
 * assertions see what the server holds rather than what was sent. The sign-in is shared state:
 * after logging in as another user, or to load changed company parameters, a test calls
 * signInRetail() again before it goes on.
 */
#include "demo_fixture.h"

#include "features/settings/settings_requests.h"
#include "features/settings/widgets/config_set_params.h"
#include "features/settings/widgets/settings_b_purview.h"

#include <QHash>
#include <QRegularExpression>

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
    // Looks through page 1 of the user list only, so nullopt means the code is not on that page.
    // The match is exact, and the first one wins.
    static std::optional<UserInfoModel> listed(const QString& code)
    {
        for (const UserInfoModel& u : awaitTask(R::users(1)).items)
            if (u.USERCODE() == code)
                return u;
        return std::nullopt;
    }
    // The answer also carries entries that are not granted, so the ISPURVIEW filter decides what
    // counts. Codes keep the order of the answer, which the exact list comparisons below depend
    // on.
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
    // An empty user id asks for the template. Its size is checked as well, because an empty answer
    // would also yield no granted codes.
    EXPECT_TRUE(granted(QString()).isEmpty());
    EXPECT_GT(awaitTask(R::userPurview(QString())).size(), 100);
    JsonList purview;
    // One entry is on and one is off: the count below must be 1, not 2, and only 21004010101 may
    // come back as granted.
    purview.append(JsonMap{{u"IsPurview"_s, 1}, {u"FunID"_s, u"21004010101"_s}});
    purview.append(JsonMap{{u"IsPurview"_s, 0}, {u"FunID"_s, u"21004010102"_s}});
    awaitTask(R::send(R::kAddUserCode,
                      R::addUserParams(u"clerk"_s, u"店员 小周"_s, u"pw1"_s,
                                       QList<ShopModel>{ShopModel(JsonMap{{u"ID"_s, u"900101"_s}})}, purview)));
    // The new user's id is not known from the add, so the user is looked up by code; the later
    // requests need its USERID().
    const std::optional<UserInfoModel> clerk = listed(u"clerk"_s);
    ASSERT_TRUE(clerk);
    EXPECT_EQ(clerk->SHOPCOUNT(), 1);
    EXPECT_EQ(clerk->PURVIEWCOUNT(), 1);
    EXPECT_EQ(granted(clerk->USERID()), QStringList{u"21004010101"_s});
    EXPECT_NO_THROW(awaitTask(Api::login(u"18800000001"_s, u"clerk"_s, u"pw1"_s)));
    signInRetail();

    // The new list names only 210040206. Since the comparison is exact, 21004010101 must be gone
    // afterwards: saving replaces the permissions and does not add to them.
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
    // The parameters are read from the login model, so a fresh sign-in is needed to show that they
    // came back from the server. The 2 passed beside the config returns as MALLBANNERCOUNT.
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

// The tree shows what each permission grants: the page it guards, the dashboard section, the action.
TEST_F(DemoUsersTest, EveryPermissionIsNamedForWhatItGrants)
{
    // Keyed by code for lookup; a code the tree lacks would read as an empty name.
    QHash<QString, QString> names;
    for (const UserPurviewModel& e : awaitTask(R::userPurview(QString())))
        names.insert(e.MODULECODE(), e.MODULENAME());
    const std::pair<const char*, const char*> cases[] = {
        {"21004010101", "会员充值"},
        {"21004010201", "添加会员"},
        {"21004010306", "短信营销"},
        {"21004030202", "预约管理"},
        {"21004050301", "采购统计"},
        {"21004040302", "收支结余"},
        {"210040208", "系统重置"},
        {"210040602", "作废单据"},
        {"21004070101", "销售金额"},
        {"21004070807", dashboardPurviewLabel(u"dashboardPermissionGoodsDetails"_s).toUtf8().constData()},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(names.value(QString::fromLatin1(code)), QString::fromUtf8(name)) << code;
    // No entry a page or section names is left with a numbered placeholder.
    static const QRegularExpression numbered(u"^\\S+ \\d+(-\\d+)?$"_s);
    // The pattern takes one unbroken word, a space and a number with an optional second part: "X
    // 12" and "X 12-3" match, "X Y 3" does not.
    QStringList placeholders;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        if (numbered.match(it.value()).hasMatch())
            placeholders << it.key();
    // QHash iterates in no fixed order, so the codes are sorted before the comparison, and the
    // expected list must be in string order too: 210040601 comes last although it is shorter, as
    // its seventh digit, 6, is above the 3 of 21004030302.
    placeholders.sort();
    // The shop's online store and these two name no page of the client.
    EXPECT_EQ(placeholders,
              (QStringList{u"21004010401"_s, u"21004010402"_s, u"21004010403"_s, u"21004010404"_s, u"21004030302"_s,
                           u"210040601"_s}));
}

// The reset clears what it names, in the company's books only.
TEST_F(DemoUsersTest, TheResetClearsTheBusinessDataItNames)
{
    // Returns the total the server reports, not the number of rows on page 1. The shop id is sent
    // inside single quotes, as '900101'.
    const auto count = [](const QString& code, const QString& shop) {
        const JsonMap data = J::map(awaitTask(Api::call(
            code, JsonMap{{u"ShipIDList"_s, u"'%1'"_s.arg(shop)}, {u"Shops"_s, u"'%1'"_s.arg(shop)}, {u"PN"_s, 1}})));
        return J::map(data.value(u"PageData"_s)).value(u"TotalNumber"_s);
    };
    const auto overview = [](const QString& shop) {
        return J::map(awaitTask(Api::call(u"21002070901_v1"_s, JsonMap{{u"ShipIDList"_s, u"'%1'"_s.arg(shop)}})));
    };
    // These must be above zero beforehand, or the zeros expected after the reset would prove
    // nothing.
    ASSERT_GT(J::dbl(overview(u"900101"_s).value(u"SaleMoney"_s)), 0);
    ASSERT_GT(J::dbl(overview(u"900101"_s).value(u"OutMoney"_s)), 0);
    // Taken before the reset as the baseline for a shop outside the company being cleared.
    const double otherSales = J::dbl(overview(u"900201"_s).value(u"SaleMoney"_s));
    ASSERT_GT(otherSales, 0);
    ASSERT_GT(J::integer(count(u"21002070101_v2"_s, u"900101"_s)), 0) << "recharges are listed";

    // With empty options neither members nor expenses are asked for, so both must survive this
    // first reset.
    awaitTask(R::send(R::kClearDataCode, R::clearDataParams(u"18800000001"_s, demo->verifyCode(), {})));
    EXPECT_EQ(J::dbl(overview(u"900101"_s).value(u"SaleMoney"_s)), 0) << "sales are business data";
    EXPECT_EQ(J::dbl(overview(u"900101"_s).value(u"AddMoney"_s)), 0);
    EXPECT_EQ(J::integer(count(u"21002070101_v2"_s, u"900101"_s)), 0);
    EXPECT_GT(J::dbl(overview(u"900101"_s).value(u"OutMoney"_s)), 0) << "expenses stay unless asked";
    EXPECT_FALSE(listedMember(u"9001V003"_s, u"王强"_s).isEmpty()) << "members stay unless asked";
    EXPECT_DOUBLE_EQ(J::dbl(overview(u"900201"_s).value(u"SaleMoney"_s)), otherSales) << "another company's stay";

    // The same request with both options set now removes what the first one left, which shows that
    // the options make the difference.
    awaitTask(R::send(R::kClearDataCode,
                      R::clearDataParams(u"18800000001"_s, demo->verifyCode(), {.members = true, .expenses = true})));
    EXPECT_EQ(J::dbl(overview(u"900101"_s).value(u"OutMoney"_s)), 0);
    EXPECT_TRUE(listedMember(u"9001V003"_s, u"王强"_s).isEmpty());
}
