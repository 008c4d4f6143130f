#include "demo_fixture.h"
#include "features/commission/commission_requests.h"
#include "features/pickers/pickers_requests.h"
#include "features/settings/settings_requests.h"
#include "features/settings/widgets/settings_a_widgets.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace R = SettingsRequests;

namespace {

class DemoSettingsTest : public DemoTest
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
    }
    // Every shop record of the company, page by page.
    QList<ShopModel> allShops()
    {
        QList<ShopModel> all;
        for (int page = 1; page < 10; ++page) {
            const PageResult<ShopModel> p = awaitTask(PickersRequests::shops(page));
            if (p.items.isEmpty())
                break;
            all += p.items;
        }
        return all;
    }
    static std::optional<ShopModel> byId(const QList<ShopModel>& shops, const QString& id)
    {
        for (const ShopModel& s : shops)
            if (s.ID() == id)
                return s;
        return std::nullopt;
    }
    std::optional<EmployeeModel> employee(const QString& id)
    {
        for (const EmployeeModel& e : awaitTask(R::employees(1)).items)
            if (e.ID() == id)
                return e;
        return std::nullopt;
    }
};

} // namespace

// Two provinces, each with two cities of two districts; an unknown parent has none.
TEST_F(DemoSettingsTest, RegionsAreListedLevelByLevel)
{
    const QList<LocationModel> provinces = awaitTask(R::regions(0, QString()));
    ASSERT_EQ(provinces.size(), 5);
    for (const LocationModel& province : provinces) {
        const QList<LocationModel> cities = awaitTask(R::regions(1, J::str(province.ID())));
        ASSERT_FALSE(cities.isEmpty()) << province.NAME().toStdString();
        for (const LocationModel& city : cities) {
            // A city's code begins with its province's, a district's with its city's.
            EXPECT_TRUE(J::str(city.ID()).startsWith(J::str(province.ID()))) << city.NAME().toStdString();
            const QList<LocationModel> districts = awaitTask(R::regions(2, J::str(city.ID())));
            EXPECT_GE(districts.size(), 2) << city.NAME().toStdString();
            for (const LocationModel& district : districts)
                EXPECT_TRUE(J::str(district.ID()).startsWith(J::str(city.ID()))) << district.NAME().toStdString();
        }
    }
    EXPECT_TRUE(awaitTask(R::regions(1, u"99"_s)).isEmpty());
}

// A shop added in the run is listed after the others, an edit changes it in place with its region
// names, and a delete takes it away; the company's own shops cannot be deleted.
TEST_F(DemoSettingsTest, AShopIsAddedEditedAndDeleted)
{
    const QList<ShopModel> before = allShops();
    ASSERT_EQ(before.size(), 45);
    awaitTask(R::saveShop(R::saveShopParams({.shopId = QString(), .code = u"N1"_s, .name = u"演示便利店 · 新店"_s})));
    const QList<ShopModel> added = allShops();
    ASSERT_EQ(added.size(), 46);
    const ShopModel fresh = added.last();
    EXPECT_EQ(fresh.NAME(), u"演示便利店 · 新店"_s);
    EXPECT_FALSE(byId(before, fresh.ID()).has_value());
    EXPECT_EQ(fresh.PROVINCEID(), QString());

    awaitTask(R::saveShop(R::saveShopParams({.shopId = fresh.ID(),
                                             .code = u"N1"_s,
                                             .name = u"演示便利店 · 改名店"_s,
                                             .provinceId = u"32"_s,
                                             .cityId = u"3201"_s,
                                             .districtId = u"320106"_s})));
    const std::optional<ShopModel> edited = byId(allShops(), fresh.ID());
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->NAME(), u"演示便利店 · 改名店"_s);
    EXPECT_EQ(edited->CITYNAME(), u"南京市"_s);
    EXPECT_EQ(edited->DISTRICTNAME(), u"鼓楼区"_s);
    // A second shop cannot take a code in use; the shop itself keeps its own.
    EXPECT_EQ(apiError(R::saveShop(
                  R::saveShopParams({.shopId = QString(), .code = u"N1"_s, .name = u"演示便利店 · 重号店"_s}))),
              u"店铺编码已存在"_s);
    EXPECT_EQ(allShops().size(), 46);

    awaitTask(R::deleteShop(R::deleteParams(fresh.ID())));
    EXPECT_FALSE(byId(allShops(), fresh.ID()).has_value());
    EXPECT_EQ(apiError(R::deleteShop(R::deleteParams(u"900101"_s))), u"该门店已有业务数据，不能删除"_s);
    EXPECT_EQ(allShops().size(), 45);
}

// The staff list is the quick sale's: an employee saved here is a salesperson there, the answer
// names it, and its birthday comes back as the day it was sent.
TEST_F(DemoSettingsTest, AnEmployeeSavedHereIsListedWithItsBirthdayAndBySale)
{
    const PageResult<EmployeeModel> first = awaitTask(R::employees(1));
    ASSERT_EQ(first.items.size(), 4);
    EXPECT_EQ(first.items.at(0).NAME(), u"王小明"_s);

    EmployeeFormData data;
    data.code = u"099"_s;
    data.name = u"赵新"_s;
    data.setSex(u"女"_s);
    const QDateTime birthday(QDate(1990, 3, 14), QTime(0, 0));
    data.setBirthDate(birthday);
    const QString id = awaitTask(R::saveEmployee(data.params(QString())));
    ASSERT_FALSE(id.isEmpty());

    const std::optional<EmployeeModel> saved = employee(id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->SHOPID(), u"900101"_s) << "a new employee starts in the signed-in shop";
    EXPECT_EQ(saved->SEX(), 2);
    const EmployeeFormData reread(*saved);
    ASSERT_TRUE(reread.birthDate);
    EXPECT_EQ(reread.birthDate->date(), birthday.date());
    EXPECT_EQ(reread.birthDateText, u"1990-03-14"_s);

    bool salesperson = false;
    const Json sale = awaitTask(Api::call(CommissionRequests::kSalerEmployeesCode));
    for (const JsonMap& row : J::mapList(J::map(sale).value(u"List"_s)))
        salesperson = salesperson || J::str(row.value(u"ID"_s)) == id;
    EXPECT_TRUE(salesperson);

    awaitTask(R::deleteEmployee(R::deleteParams(id)));
    EXPECT_FALSE(employee(id).has_value());
    EXPECT_EQ(apiError(R::deleteEmployee(R::deleteParams(id))), u"员工不存在"_s);
}
