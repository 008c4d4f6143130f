// The demo's money master data: what a run saves shows in the lists the sale, top-up and purchase
// pickers read.

#include "demo_fixture.h"
#include "features/pickers/pickers_requests.h"
#include "features/settings/settings_requests.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace R = SettingsRequests;

namespace {

class DemoMoneySettingsTest : public DemoTest
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
    }
    template <typename M> static std::optional<M> byName(const QList<M>& rows, const QString& name)
    {
        for (const M& row : rows)
            if (row.NAME() == name)
                return row;
        return std::nullopt;
    }
    // Every row a paged fetch gives, page by page until one comes back empty or last.
    template <typename M, typename F> static QList<M> allPages(F fetch)
    {
        QList<M> all;
        for (int page = 1; page < 10; ++page) {
            const PageResult<M> p = awaitTask(fetch(page));
            all += p.items;
            if (p.items.isEmpty() || (p.pageData && p.pageData->PN() >= p.pageData->PageNumber()))
                break;
        }
        return all;
    }
};

const QStringList kCashierHidden = {u"余额支付"_s, u"欠款"_s, u"扫码支付"_s};

} // namespace

// 25 pay types; the purchase accounts put the system types on a page of their own, which the
// picker passes over to reach every ordinary type, the ordinary "欠款" too.
TEST_F(DemoMoneySettingsTest, ThePickerReachesEveryPayTypeBehindThePageOfSystemTypes)
{
    EXPECT_EQ((allPages<PayTypeModel>([](int p) { return R::payTypeList(p); }).size()), 25);
    const PageResult<PayTypeModel> second = PageResult<PayTypeModel>::fromData(
        awaitTask(Api::call(PickersRequests::kPayTypesCode, PickersRequests::payTypesParams(2))));
    ASSERT_EQ(second.items.size(), 3);
    for (const PayTypeModel& t : second.items)
        EXPECT_TRUE(t.ISSYS()) << t.NAME().toStdString();

    auto skipped = std::make_shared<int>(0);
    const QList<PayTypeModel> offered = allPages<PayTypeModel>(
        [&](int p) { return PickersRequests::payTypesSkippingHidden(p, kCashierHidden, skipped); });
    EXPECT_EQ(offered.size(), 22);
    ASSERT_TRUE(byName(offered, u"欠款"_s).has_value());
    EXPECT_FALSE(byName(offered, u"欠款"_s)->ISSYS());
    EXPECT_FALSE(byName(offered, u"余额支付"_s).has_value());
}

// A pay type added in the run is listed by the cashier's sheet and the picker, renamed in place and
// deleted; a system type is not deleted.
TEST_F(DemoMoneySettingsTest, APayTypeIsAddedRenamedAndDeleted)
{
    const QString id =
        awaitTask(R::callForId(R::kSavePayTypeCode, R::savePayTypeParams(QString(), u"会员券"_s, u"纸券"_s)));
    ASSERT_FALSE(id.isEmpty());
    const auto listed = [] { return allPages<PayTypeModel>([](int p) { return R::payTypeList(p); }); };
    ASSERT_TRUE(byName(listed(), u"会员券"_s).has_value());
    EXPECT_EQ(byName(listed(), u"会员券"_s)->REMARK(), u"纸券"_s);
    awaitTask(R::callForId(R::kSavePayTypeCode, R::savePayTypeParams(id, u"会员纸券"_s, QString())));
    EXPECT_EQ(byName(listed(), u"会员纸券"_s)->ID(), id);
    EXPECT_EQ(listed().size(), 26);

    EXPECT_FALSE(apiError(R::callForId(R::kDeletePayTypeCode, R::deleteParamsOf(u"-199"_s))).isEmpty());
    awaitTask(R::callForId(R::kDeletePayTypeCode, R::deleteParamsOf(id)));
    EXPECT_FALSE(byName(listed(), u"会员纸券"_s).has_value());
    EXPECT_EQ(listed().size(), 25);
}

// A discount type saved shows in the sale's discount picker list; a rate that is no rate is refused.
TEST_F(DemoMoneySettingsTest, ADiscountTypeIsSavedIntoThePickersListAndDeleted)
{
    EXPECT_FALSE(apiError(R::callForId(R::kSaveDiscountTypeCode,
                                       R::saveDiscountTypeParams(QString(), u"空折扣"_s, QString(), QString(), false)))
                     .isEmpty());
    const QString id = awaitTask(R::callForId(
        R::kSaveDiscountTypeCode, R::saveDiscountTypeParams(QString(), u"钻石八五折"_s, u"0.85"_s, u"钻卡"_s, true)));
    ASSERT_FALSE(id.isEmpty());
    const auto saved = byName(awaitTask(PickersRequests::discountTypes(1)).items, u"钻石八五折"_s);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->ID(), id);
    EXPECT_DOUBLE_EQ(saved->RATE(), 0.85);
    awaitTask(R::callForId(R::kDeleteDiscountTypeCode, R::deleteParamsOf(id)));
    EXPECT_FALSE(byName(awaitTask(PickersRequests::discountTypes(1)).items, u"钻石八五折"_s).has_value());
}

// A points type saved as default becomes the one default of the list; money 0 is refused.
TEST_F(DemoMoneySettingsTest, APointsTypeSavedAsDefaultIsTheOnlyDefault)
{
    JsonMap params{{u"ID"_s, QString()},        {u"Money"_s, 5},        {u"Integral"_s, 1}, {u"Rate"_s, u"0.2"_s},
                   {u"Name"_s, u"5元=1积分"_s}, {u"IsDef"_s, u"true"_s}};
    const QString id = awaitTask(R::callForId(R::kSaveIntegralTypeCode, params));
    QStringList defaults;
    for (const IntegralTypeModel& t : awaitTask(PickersRequests::integralTypes(1)).items)
        if (t.ISDEF())
            defaults << t.ID();
    EXPECT_EQ(defaults, QStringList{id});
    params.insert(u"Money"_s, 0);
    EXPECT_FALSE(apiError(R::callForId(R::kSaveIntegralTypeCode, params)).isEmpty());
    awaitTask(R::callForId(R::kDeleteIntegralTypeCode, R::deleteParamsOf(id)));
    EXPECT_FALSE(byName(awaitTask(PickersRequests::integralTypes(1)).items, u"5元=1积分"_s).has_value());
}

// The service company's count-card rule is saved with its service's name and listed for the top-up.
TEST_F(DemoMoneySettingsTest, ACountCardRuleIsSavedWithItsServiceAndListed)
{
    const LoginModel model(J::map(awaitTask(Api::login(u"18800000002"_s, u"admin"_s, u"demo123"_s))));
    Session::instance().beginLogin(model, u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
    const JsonMap params = R::calcCountSetParams(u"99.5"_s, u"30"_s, QString(), u"9002S001"_s, QString(),
                                                 u"洗剪吹3次"_s, u"3"_s, u"新客"_s);
    const QString id = awaitTask(R::callForId(R::kSaveCalcCountSetCode, params));
    const auto rule = byName(awaitTask(PickersRequests::calcCountSets(1)).items, u"洗剪吹3次"_s);
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(rule->ID(), id);
    EXPECT_EQ(rule->GOODSNAME(), u"洗剪吹"_s);
    EXPECT_DOUBLE_EQ(rule->ADDMONEY(), 99.5);
    EXPECT_EQ(J::integer(rule->GETINTEGRAL()), 0);
    awaitTask(R::callForId(R::kDeleteCalcCountSetCode, R::deleteParamsOf(id)));
    EXPECT_FALSE(byName(awaitTask(PickersRequests::calcCountSets(1)).items, u"洗剪吹3次"_s).has_value());
}
