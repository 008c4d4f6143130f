/*
 * Checks how shop, region and employee requests are built and how their replies are read, by
 * calling the SettingsRequests functions directly without sending anything. Parameter maps are
 * compared by key order as well as by value, and replies are parsed from short JSON texts. A
 * recurring distinction is between an empty string, which keeps its key, and std::nullopt, which
 * leaves the key out.
 */
#include "features/settings/settings_requests.h"

#include "support/loopback_fixture.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The result is compared as a QStringList, where order counts, so a moved key fails just like a
// missing one. The expected lists are not alphabetical, so a map that sorted its keys would fail
// too.
QStringList keysOf(const JsonMap& m)
{
    return m.keys();
}

} // namespace

// A save sends every field as typed, in the server's order, the position as two zeros; an edited
// record without an ID sends no ShopID rather than an empty one that would add a shop.
TEST(SettingsRequests, AShopSaveSendsItsFieldsInTheServersOrder)
{
    // The region IDs are left unset here, yet their keys are expected below with empty values. The
    // blanks around code and address would reveal any trimming.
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
        // The type is checked apart from the value, so an integer zero does not pass for a real
        // one.
        EXPECT_EQ(added.value(QString::fromLatin1(position)).type(), Json::Type::Real) << position;
        EXPECT_EQ(added.value(QString::fromLatin1(position)).realValue(), 0.0) << position;
    }
    EXPECT_FALSE(SettingsRequests::saveShopParams({.shopId = std::nullopt}).contains(u"ShopID"_s));
    EXPECT_EQ(keysOf(SettingsRequests::deleteParams(u"7"_s)), QStringList{u"ID"_s});
}

TEST(SettingsRequests, RegionsAskByLevelWithTheParentOnlyWhenThereIsOne)
{
    // Levels 0 to 2 each have their own code; 3 and -1 try both sides of that range and must give
    // an empty string.
    const struct
    {
        int level;
        const char* code;
    } levels[] = {{0, "21002060101"}, {1, "21002060102"}, {2, "21002060103"}, {3, ""}, {-1, ""}};
    for (const auto& l : levels)
        EXPECT_EQ(SettingsRequests::regionCode(l.level), QString::fromLatin1(l.code)) << l.level;

    // An empty parent still sends PID, as the top level does, while nullopt drops the key and "33"
    // passes through unchanged. Name is sent in both the empty and the nullopt case.
    const JsonMap top = SettingsRequests::regionParams(QString());
    EXPECT_EQ(keysOf(top), (QStringList{u"Name"_s, u"PID"_s}));
    EXPECT_EQ(top.value(u"Name"_s).stringValue(), QString());
    EXPECT_EQ(top.value(u"PID"_s).stringValue(), QString());
    EXPECT_EQ(keysOf(SettingsRequests::regionParams(std::nullopt)), QStringList{u"Name"_s});
    EXPECT_EQ(SettingsRequests::regionParams(u"33"_s).value(u"PID"_s).stringValue(), u"33"_s);

    // Of the three items the bare "x" is skipped, leaving two entries in their original order. One
    // ID is a number and the other a string, so a conversion to text would show in the isInt
    // check.
    const QList<LocationModel> entries = SettingsRequests::regionsFrom(
        *Json::parse(QByteArrayView(R"({"List":[{"ID":33,"NAME":"浙江省"},"x",{"ID":"32","NAME":"江苏省"}]})")));
    // Stops the test here on a wrong size, because at(0) below needs an entry to exist.
    ASSERT_EQ(entries.size(), 2) << "items that are not records are dropped";
    EXPECT_EQ(entries.at(0).NAME(), u"浙江省"_s);
    EXPECT_TRUE(entries.at(0).ID().isInt()) << "the identifier as the server sent it";
    // A reply without List reads as no regions.
    EXPECT_TRUE(SettingsRequests::regionsFrom(*Json::parse(QByteArrayView(R"({})"))).isEmpty());
}

// The birthday goes in whole seconds, rounded down also before 1970; without one there is no key.
TEST(SettingsRequests, AnEmployeeSaveSendsItsFieldsInOrderAndTheBirthdayInSeconds)
{
    // Starting from zero milliseconds makes each offset in the table the timestamp itself.
    const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc());
    const struct
    {
        qint64 ms;
        // The fractions tell rounding down from plain integer division: -500 ms must give -1,
        // where division would give 0, while 500 ms gives 0. An exact -1000 ms stays at -1 and is
        // not lowered further.
        qint64 seconds;
    } days[] = {{-86'400'000, -86400}, {-500, -1}, {500, 0}, {0, 0}, {1'000, 1}, {-1'000, -1}};
    for (const auto& d : days)
        EXPECT_EQ(SettingsRequests::birthDateSeconds(epoch.addMSecs(d.ms)), d.seconds) << d.ms;

    // birthDate is not set, so the first key list has no BirthDate; id is empty but present, so ID
    // stays.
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
    // The same record now gains a birthday and loses both IDs: nine keys become eight, with
    // BirthDate between MobileNo and Remark. One day before the epoch gives -86400.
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
    // A numeric OutId is turned into text, 12 becoming "12"; an object without the key and a null
    // reply both give an empty string.
    const struct
    {
        const char* json;
        const char* outId;
    } answers[] = {{R"({"OutId":"E9"})", "E9"}, {R"({"OutId":12})", "12"}, {R"({})", ""}, {R"(null)", ""}};
    for (const auto& a : answers)
        EXPECT_EQ(SettingsRequests::outIdOf(*Json::parse(QByteArrayView(a.json))), QString::fromLatin1(a.outId))
            << a.json;
}
