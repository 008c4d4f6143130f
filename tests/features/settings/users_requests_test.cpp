/*
 * Checks, with no server involved, how user, shop and configuration values become request
 * parameters and how two replies are read back. The builders are called directly and their maps
 * compared by key order as well as by value, so reordering inserts in a builder fails here even
 * when the values stay right. Lists travel as JSON text inside a string value, and many switches
 * as the texts "true" and "false". The last tests turn a company configuration plus a banner count
 * into one map, and convert the points rate to its displayed text and back. The tests share no
 * changing state.
 */
#include "features/settings/settings_requests.h"
#include "features/settings/widgets/config_set_params.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace R = SettingsRequests;

namespace {

// The MD5 of zero bytes: a missing password still gives a full 32-digit digest, not an empty text.
const QString kEmptyMd5 = u"d41d8cd98f00b204e9800998ecf8427e"_s;

// Without an id the ID key is left out altogether rather than stored empty, which lets the list
// test tell a shop lacking an ID from one whose ID is blank.
ShopModel shop(const std::optional<QString>& id)
{
    JsonMap m{{u"NAME"_s, u"门店"_s}};
    if (id)
        m.insert(u"ID"_s, *id);
    return ShopModel(m);
}

} // namespace

TEST(UsersRequests, EveryListPageSendsTheSameFixedFilter)
{
    for (int page : {1, 2, 7}) {
        const JsonMap p = R::usersParams(page);
        EXPECT_EQ(p.keys(), (QStringList{u"PN"_s, u"isstop"_s, u"isall"_s, u"filter"_s}));
        EXPECT_EQ(p.value(u"PN"_s), Json(qint64(page)));
        EXPECT_EQ(p.value(u"isstop"_s), Json(u"fasle"_s));
        EXPECT_EQ(p.value(u"isall"_s), Json(qint64(-1)));
        EXPECT_EQ(p.value(u"filter"_s), Json(u""_s));
    }
    // A reply without a list must read as an empty page, not as a failure.
    EXPECT_TRUE(R::usersFrom(*Json::parse(QByteArrayView(R"({"PN":1})"))).items.isEmpty());
}

TEST(UsersRequests, ShopListsAreJsonOfShopIds)
{
    EXPECT_EQ(R::shopIdListJson(std::nullopt), u"[]"_s);
    EXPECT_EQ(R::shopIdListJson(QList<ShopModel>{}), u"[]"_s);
    // The shop's ID becomes ShopID and its NAME is dropped. A shop without an ID keeps its place
    // as {}, so two shops still give two objects.
    EXPECT_EQ(R::shopIdListJson(QList<ShopModel>{shop(u"7"_s), shop(std::nullopt)}), uR"([{"ShopID":"7"},{}])"_s);
}

// The add request: texts as typed, the password's MD5 (also of an empty one), empty JSON arrays
// without shops or permissions.
TEST(UsersRequests, AddingSendsTheDigestAndEmptyArrays)
{
    // The spaces in " li " must survive, as the builder does not trim. The null password takes the
    // same path as an empty one and is hashed.
    const JsonMap p = R::addUserParams(u" li "_s, u"李四"_s, QString(), std::nullopt, JsonList());
    EXPECT_EQ(p.keys(), (QStringList{u"usercode"_s, u"username"_s, u"password"_s, u"shopList"_s, u"purviewList"_s}));
    EXPECT_EQ(p.value(u"usercode"_s), Json(u" li "_s));
    EXPECT_EQ(p.value(u"password"_s), Json(kEmptyMd5));
    EXPECT_EQ(p.value(u"shopList"_s), Json(u"[]"_s));
    EXPECT_EQ(p.value(u"purviewList"_s), Json(u"[]"_s));
    EXPECT_EQ(R::addUserParams(u"a"_s, u"b"_s, u"123456"_s, std::nullopt, {}).value(u"password"_s),
              Json(u"e10adc3949ba59abbe56e057f20f883e"_s));
}

TEST(UsersRequests, TheEditorsCallsCarryTheirKeysInOrder)
{
    // IsAdmin and IsStop are built from bools but expected as texts, and the name keeps its outer
    // spaces.
    const JsonMap save = R::saveUserParams(u"acc"_s, u" 名 "_s, u"U1"_s, true, false);
    EXPECT_EQ(save.keys(), (QStringList{u"UserCode"_s, u"UserName"_s, u"UserID"_s, u"IsAdmin"_s, u"IsStop"_s}));
    EXPECT_EQ(save.value(u"UserName"_s), Json(u" 名 "_s));
    EXPECT_EQ(save.value(u"IsAdmin"_s), Json(u"true"_s));
    EXPECT_EQ(save.value(u"IsStop"_s), Json(u"false"_s));
    const JsonMap shops = R::userShopsParams(u"U1"_s, {});
    EXPECT_EQ(shops.keys(), (QStringList{u"userid"_s, u"list"_s}));
    EXPECT_EQ(shops.value(u"list"_s), Json(u"[]"_s));
    const JsonMap reset = R::resetPasswordParams(u"C9"_s, u"U1"_s, u"abc"_s);
    EXPECT_EQ(reset.keys(), (QStringList{u"Companyid"_s, u"UserID"_s, u"Password"_s}));
    EXPECT_EQ(reset.value(u"Password"_s), Json(u"9098b617171e5464c43a69093fed6963"_s));
    EXPECT_EQ(R::saveUserPurviewParams(u"U1"_s, JsonList()).value(u"List"_s), Json(u"[]"_s));
    // The list mixes one object with the bare number 3. The reader skips the number, leaving one
    // entry, and takes ISPURVIEW 1 as true.
    const QList<UserPurviewModel> entries =
        R::userPurviewFrom(*Json::parse(QByteArrayView(R"({"List":[{"MODULECODE":"21004010101","ISPURVIEW":1},3]})")));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries.at(0).ISPURVIEW());
}

TEST(UsersRequests, ClearingAlwaysSendsTheBusinessData)
{
    const JsonMap p = R::clearDataParams(u"18800000001"_s, u" 1234 "_s, {});
    EXPECT_EQ(
        p.keys(),
        (QStringList{u"mobileno"_s, u"VerifyCode"_s, u"IsVip"_s, u"IsPay"_s, u"IsOther"_s, u"IsGoods"_s, u"IsBusi"_s}));
    EXPECT_EQ(p.value(u"VerifyCode"_s), Json(u" 1234 "_s));
    for (const QString& key : {u"IsVip"_s, u"IsPay"_s, u"IsOther"_s, u"IsGoods"_s})
        EXPECT_EQ(p.value(key), Json(u"false"_s)) << key.toStdString();
    EXPECT_EQ(p.value(u"IsBusi"_s), Json(u"true"_s));
    // Each option maps to its own key: members sets IsVip and goods sets IsGoods, while IsPay
    // stays "false" because it was not asked for.
    const JsonMap some = R::clearDataParams(std::nullopt, u"1"_s, {.members = true, .goods = true});
    EXPECT_EQ(some.value(u"IsVip"_s), Json(u"true"_s));
    EXPECT_EQ(some.value(u"IsGoods"_s), Json(u"true"_s));
    EXPECT_EQ(some.value(u"IsPay"_s), Json(u"false"_s));
    // Passes when mobileno is missing or null; a real value for an absent number would fail.
    EXPECT_FALSE(some.contains(u"mobileno"_s) && !some.value(u"mobileno"_s).isNull());
    EXPECT_TRUE(R::clearDataSmsParams(std::nullopt).isEmpty());
    EXPECT_EQ(R::clearDataSmsParams(u"188"_s).value(u"MobileNo"_s), Json(u"188"_s));
}

// Absent optional keys are left out, the pass-through keys get their defaults, and the keys come in
// the server's order.
TEST(ConfigSetParams, AnEmptyConfigurationSendsDefaultsInOrder)
{
    const JsonMap p = configSetParams(CompanyConfigModel(JsonMap()), 0);
    EXPECT_EQ(p.keys(), (QStringList{u"autogengoodscode"_s, u"autogenvipcode"_s,    u"isneedsaler"_s,
                                     u"autosendaddsms"_s,   u"autosendpaysms"_s,    u"autosendchanagesms"_s,
                                     u"issaobeipay"_s,      u"IsPayIntegral"_s,     u"IntegralRate"_s,
                                     u"ExpressMoney"_s,     u"ISSHOPVIP"_s,         u"MALLCUSTOMERSERVICE"_s,
                                     u"NoExpressMoney"_s,   u"MallBannerCount"_s,   u"ISZERONOMALL"_s,
                                     u"ISPAYNOZERO"_s,      u"ISPAYINTEGRALZERO"_s, u"MALLOFFLINE"_s,
                                     u"ISCALCCOUNTPRICE"_s, u"ISSMSNOINTEGRAL"_s,   u"ISREFRESHGOODS"_s}));
    EXPECT_EQ(p.value(u"MALLCUSTOMERSERVICE"_s), Json(u""_s));
    EXPECT_EQ(p.value(u"ExpressMoney"_s), Json(0.0));
    EXPECT_EQ(p.value(u"NoExpressMoney"_s), Json(0.0));
    EXPECT_EQ(p.value(u"MallBannerCount"_s), Json(qint64(0)));
    EXPECT_EQ(p.value(u"issaobeipay"_s), Json(u"false"_s));

    // The stored values come in mixed types on purpose: a number for an id, a text for a day
    // count, "Y" and 2 for switches. The checks below show how each is brought to the form that is
    // sent.
    const CompanyConfigModel full(*Json::parse(QByteArrayView(
        R"({"PAYTYPEID":"P1","DISCOUNTTYPEID":7,"INTEGRALTYPEID":"I1","MALLNAME":"店","MALLHOURSCONFIRM":true,)"
        R"("DELETEDAY":"30","MAXINTEGRALMONEY":100,"AUTOGENVIPCODE":"Y","ISSHOPVIP":2,"MALLCUSTOMERSERVICE":5,)"
        R"("INTEGRALRATE":0.01})")));
    const JsonMap q = configSetParams(full, 3);
    // These ids are optional and absent from the empty configuration above. When present they go
    // ahead of the keys listed there.
    EXPECT_EQ(q.keys().mid(0, 3), (QStringList{u"paytypeid"_s, u"discounttypeid"_s, u"integraltypeid"_s}));
    EXPECT_EQ(q.value(u"discounttypeid"_s), Json(u"7"_s));
    EXPECT_EQ(q.value(u"autogenvipcode"_s), Json(u"true"_s)) << "a switch stored as Y";
    // A switch stored as a number other than 1 still counts as on: 2 becomes "true".
    EXPECT_EQ(q.value(u"ISSHOPVIP"_s), Json(u"true"_s));
    EXPECT_EQ(q.value(u"MALLHOURSCONFIRM"_s), Json(qint64(1))) << "a truth value goes as 1";
    EXPECT_EQ(q.value(u"DELETEDAY"_s), Json(30.0)) << "a text through the lenient reading";
    EXPECT_EQ(q.value(u"MAXINTEGRALMONEY"_s), Json(qint64(100)));
    EXPECT_EQ(q.value(u"MALLCUSTOMERSERVICE"_s), Json(u"5"_s));
    EXPECT_EQ(q.value(u"IntegralRate"_s), Json(0.01));
    // The banner count comes from the second argument, not from the configuration.
    EXPECT_EQ(q.value(u"MallBannerCount"_s), Json(qint64(3)));
}

TEST(ConfigSetParams, TheRateFieldShowsPointsPerYuan)
{
    // The text is the reciprocal with two decimals: 1 / 0.01 = 100.00 and 1 / 0.02 = 50.00. A rate
    // of 0 has no reciprocal and shows as 0.00.
    EXPECT_EQ(integralRateText(0.01), u"100.00"_s);
    EXPECT_EQ(integralRateText(0.02), u"50.00"_s);
    EXPECT_EQ(integralRateText(0), u"0.00"_s);
    // The way back is the same reciprocal: 1 / 25 = 0.04. An empty or zero text gives 0 instead of
    // dividing by zero.
    EXPECT_DOUBLE_EQ(integralRateFromText(u"25"_s), 0.04);
    EXPECT_DOUBLE_EQ(integralRateFromText(u"100"_s), 0.01);
    EXPECT_EQ(integralRateFromText(u""_s), 0);
    EXPECT_EQ(integralRateFromText(u"0.00"_s), 0);
}
