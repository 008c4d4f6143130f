#include "features/settings/settings_requests.h"

#include "support/loopback_fixture.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(SettingsRequests, DiscountTypesAskWithAnEmptyNameAndReadTheWholeList)
{
    const JsonMap params = SettingsRequests::discountTypesParams();
    EXPECT_EQ(params.keys(), QStringList{u"Name"_s});
    EXPECT_EQ(params.value(u"Name"_s).type(), Json::Type::String);
    EXPECT_EQ(params.value(u"Name"_s).stringValue(), u""_s);

    struct Case
    {
        const char* name;
        const char* json;
        QStringList names;
    };
    const Case cases[] = {
        {"rows in List",
         R"({"List":[{"ID":"D1","NAME":"金卡","RATE":0.9},{"ID":"D2","NAME":"银卡"}]})",
         {u"金卡"_s, u"银卡"_s}},
        {"no List", R"({"PN":1})", {}},
        {"a List that is not a list", R"({"List":"none"})", {}},
        {"items that are not records are dropped", R"({"List":[{"NAME":"员工"},7]})", {u"员工"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageResult<DiscountModel> result =
            SettingsRequests::discountTypesFrom(*Json::parse(QByteArrayView(c.json)));
        QStringList names;
        for (const DiscountModel& d : result.items)
            names << d.NAME();
        EXPECT_EQ(names, c.names);
        EXPECT_FALSE(result.pageData) << "one unpaged answer: the list never asks for more";
    }
}

TEST(SettingsRequests, IntegralTypesAreAskedPageByPage)
{
    for (int page : {1, 2, 9}) {
        const JsonMap params = SettingsRequests::integralTypesParams(page);
        EXPECT_EQ(params.keys(), QStringList{u"PN"_s});
        EXPECT_TRUE(params.value(u"PN"_s).isInt());
        EXPECT_EQ(params.value(u"PN"_s).intValue(), page);
    }
    const PageResult<IntegralTypeModel> result = SettingsRequests::integralTypesFrom(
        *Json::parse(QByteArrayView(R"({"PageData":{"PN":1,"PageNumber":2,"DataArr":[{"ID":"I1","RATE":0.1}]}})")));
    ASSERT_EQ(result.items.size(), 1);
    EXPECT_EQ(result.items.at(0).ID(), u"I1"_s);
    ASSERT_TRUE(result.pageData);
    EXPECT_EQ(result.pageData->PageNumber(), 2);
}

TEST(SettingsRequests, RatesAreShownThroughSinglePrecision)
{
    const struct
    {
        double rate;
        const char* discount;
        const char* integral;
    } cases[] = {
        {0.95, "0.95", "0.95"}, {0.955, "0.95", "0.955"}, // the float below 0.955 rounds down
        {0.1, "0.10", "0.1"},   {1.0 / 3.0, "0.33", "0.333333"}, {2, "2.00", "2"}, {0, "0.00", "0"},
    };
    LanguageScope language(S::Kind::Zh);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(SettingsRequests::discountRateValue(c.rate), QString::fromLatin1(c.discount));
        EXPECT_EQ(SettingsRequests::integralRateText(c.rate), u"积分系数="_s + QString::fromLatin1(c.integral));
    }
}

class SettingsRequestsServerTest : public LoopbackTest
{};

TEST_F(SettingsRequestsServerTest, EachListGoesSignedToItsInterface)
{
    server.on(SettingsRequests::kDiscountTypesCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(*Json::parse(QByteArrayView(R"({"List":[{"ID":"D1","NAME":"金卡"}]})")));
    });
    server.on(SettingsRequests::kIntegralTypesCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(*Json::parse(QByteArrayView(R"({"PN":3,"DataArr":[{"ID":"I3"}]})")));
    });
    EXPECT_EQ(awaitTask(SettingsRequests::discountTypes(5)).items.at(0).ID(), u"D1"_s);
    EXPECT_EQ(awaitTask(SettingsRequests::integralTypes(3)).items.at(0).ID(), u"I3"_s);
    const QList<LoopbackRequest> discounts = server.requestsFor(u"21002060201"_s);
    ASSERT_EQ(discounts.size(), 1);
    EXPECT_TRUE(discounts.at(0).signatureValid);
    EXPECT_TRUE(discounts.at(0).hasParam(u"Name"_s));
    EXPECT_FALSE(discounts.at(0).hasParam(u"PN"_s)) << "the page number is not sent";
    const QList<LoopbackRequest> integrals = server.requestsFor(u"21002060401_v1"_s);
    ASSERT_EQ(integrals.size(), 1);
    EXPECT_EQ(integrals.at(0).param(u"PN"_s), u"3"_s);
}

namespace {

QStringList keysOf(const JsonMap& m)
{
    return m.keys();
}

} // namespace

// A save sends every field as typed, in the server's order, the position as two zeros; an edited
// record without an ID sends no ShopID rather than an empty one that would add a shop.
TEST(SettingsRequests, AShopSaveSendsItsFieldsInTheServersOrder)
{
    const JsonMap added = SettingsRequests::saveShopParams({.shopId = QString(),
                                                            .code = u" S1 "_s,
                                                            .name = u"总店"_s,
                                                            .manager = u"王"_s,
                                                            .address = u"  中山路 1 号 "_s,
                                                            .phone = u"0571"_s});
    EXPECT_EQ(keysOf(added),
              (QStringList{u"ShopID"_s, u"ShopCode"_s, u"ShopName"_s, u"Manager"_s, u"Address"_s, u"ProvinceID"_s,
                           u"CityID"_s, u"DistrictID"_s, u"PhoneNo"_s, u"Longitude"_s, u"Latitude"_s}));
    EXPECT_EQ(added.value(u"ShopID"_s).stringValue(), QString());
    EXPECT_EQ(added.value(u"ShopCode"_s).stringValue(), u" S1 "_s) << "sent as typed";
    EXPECT_EQ(added.value(u"Address"_s).stringValue(), u"  中山路 1 号 "_s);
    for (const char* region : {"ProvinceID", "CityID", "DistrictID"})
        EXPECT_EQ(added.value(QString::fromLatin1(region)).stringValue(), QString()) << region;
    for (const char* position : {"Longitude", "Latitude"}) {
        EXPECT_EQ(added.value(QString::fromLatin1(position)).type(), Json::Type::Real) << position;
        EXPECT_EQ(added.value(QString::fromLatin1(position)).realValue(), 0.0) << position;
    }
    EXPECT_FALSE(SettingsRequests::saveShopParams({.shopId = std::nullopt}).contains(u"ShopID"_s));
    EXPECT_EQ(keysOf(SettingsRequests::deleteParams(u"7"_s)), QStringList{u"ID"_s});
}

TEST(SettingsRequests, RegionsAskByLevelWithTheParentOnlyWhenThereIsOne)
{
    const struct
    {
        int level;
        const char* code;
    } levels[] = {{0, "21002060101"}, {1, "21002060102"}, {2, "21002060103"}, {3, ""}, {-1, ""}};
    for (const auto& l : levels)
        EXPECT_EQ(SettingsRequests::regionCode(l.level), QString::fromLatin1(l.code)) << l.level;

    const JsonMap top = SettingsRequests::regionParams(QString());
    EXPECT_EQ(keysOf(top), (QStringList{u"Name"_s, u"PID"_s}));
    EXPECT_EQ(top.value(u"Name"_s).stringValue(), QString());
    EXPECT_EQ(top.value(u"PID"_s).stringValue(), QString());
    EXPECT_EQ(keysOf(SettingsRequests::regionParams(std::nullopt)), QStringList{u"Name"_s});
    EXPECT_EQ(SettingsRequests::regionParams(u"33"_s).value(u"PID"_s).stringValue(), u"33"_s);

    const QList<LocationModel> entries = SettingsRequests::regionsFrom(
        *Json::parse(QByteArrayView(R"({"List":[{"ID":33,"NAME":"浙江省"},"x",{"ID":"32","NAME":"江苏省"}]})")));
    ASSERT_EQ(entries.size(), 2) << "items that are not records are dropped";
    EXPECT_EQ(entries.at(0).NAME(), u"浙江省"_s);
    EXPECT_TRUE(entries.at(0).ID().isInt()) << "the identifier as the server sent it";
    EXPECT_TRUE(SettingsRequests::regionsFrom(*Json::parse(QByteArrayView(R"({})"))).isEmpty());
}

// The birthday goes in whole seconds, rounded down also before 1970; without one there is no key.
TEST(SettingsRequests, AnEmployeeSaveSendsItsFieldsInOrderAndTheBirthdayInSeconds)
{
    const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc());
    const struct
    {
        qint64 ms;
        qint64 seconds;
    } days[] = {{-86'400'000, -86400}, {-500, -1}, {500, 0}, {0, 0}, {1'000, 1}, {-1'000, -1}};
    for (const auto& d : days)
        EXPECT_EQ(SettingsRequests::birthDateSeconds(epoch.addMSecs(d.ms)), d.seconds) << d.ms;

    SettingsRequests::EmployeeFields e{.name = u" 李 "_s,
                                       .id = QString(),
                                       .shopId = u"900101"_s,
                                       .code = u"007"_s,
                                       .sex = 2,
                                       .position = u"店员"_s,
                                       .idCard = u"33"_s,
                                       .mobile = u"138"_s,
                                       .remark = u"备注"_s};
    EXPECT_EQ(keysOf(SettingsRequests::saveEmployeeParams(e)),
              (QStringList{u"Name"_s, u"ID"_s, u"ShopID"_s, u"Code"_s, u"Sex"_s, u"Position"_s, u"IDCardNo"_s,
                           u"MobileNo"_s, u"Remark"_s}));
    EXPECT_EQ(SettingsRequests::saveEmployeeParams(e).value(u"Name"_s).stringValue(), u" 李 "_s);
    EXPECT_EQ(SettingsRequests::saveEmployeeParams(e).value(u"Sex"_s).intValue(), 2);
    e.birthDate = epoch.addMSecs(-86'400'000);
    e.id.reset();
    e.shopId.reset();
    const JsonMap withBirthday = SettingsRequests::saveEmployeeParams(e);
    EXPECT_EQ(keysOf(withBirthday),
              (QStringList{u"Name"_s, u"Code"_s, u"Sex"_s, u"Position"_s, u"IDCardNo"_s, u"MobileNo"_s, u"BirthDate"_s,
                           u"Remark"_s}));
    EXPECT_EQ(withBirthday.value(u"BirthDate"_s).intValue(), -86400);

    EXPECT_EQ(keysOf(SettingsRequests::employeesParams(3)), (QStringList{u"Condition"_s, u"PN"_s}));
    EXPECT_EQ(SettingsRequests::employeesParams(3).value(u"PN"_s).intValue(), 3);
    const struct
    {
        const char* json;
        const char* outId;
    } answers[] = {{R"({"OutId":"E9"})", "E9"}, {R"({"OutId":12})", "12"}, {R"({})", ""}, {R"(null)", ""}};
    for (const auto& a : answers)
        EXPECT_EQ(SettingsRequests::outIdOf(*Json::parse(QByteArrayView(a.json))), QString::fromLatin1(a.outId))
            << a.json;
}
