/*
 * Checks the lists behind the demo's member, goods, discount and points pickers by sending the
 * client's own requests and reading the answers through its models. Each test starts from a fresh
 * retail sign-in, and the goods test takes its shop from that session. The checks are mostly about
 * what the seeded data must offer, such as a member without a discount rate or a catalogue longer
 * than one page, so changing the seeds can break them. Paging is checked against the totals the
 * server reports.
 */
#include "demo_service.h"

#include "core/app/deploy_settings.h"
#include "core/model/j.h"
#include "core/net/api.h"
#include "core/session/session.h"
#include "demo_fixture.h"
#include "features/goods/goods_requests.h"
#include "features/pickers/pickers_requests.h"
#include "features/vip/vip_requests.h"
#include "shared/models/login_model.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The demo's picker lists, asked through the client's own requests as the retail manager.
class DemoPickersTest : public DemoTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since signing in needs the demo server to answer.
        DemoTest::SetUp();
        signInRetail();
    }
};

} // namespace

TEST_F(DemoPickersTest, TheRetailShopsMembersCoverThePaymentCases)
{
    const PageResult<VipInfoModel> page = awaitTask(VipRequests::vipList(QString(), 1));
    // Stops the test when there are too few members for the cases below; pageData is checked next
    // because it is dereferenced.
    ASSERT_GE(page.items.size(), 3);
    ASSERT_TRUE(page.pageData);
    // A first page is full or holds everything: 35 members would give 20 rows, 7 would give 7.
    EXPECT_EQ(page.items.size(), std::min<qint64>(20, page.pageData->TotalNumber())) << "pages of 20";
    // The member's password is compared as lowercase hex of its MD5, the form in which the list
    // carries it.
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash("123456", QCryptographicHash::Md5).toHex());
    int withPassword = 0, withoutOpenId = 0, withoutRate = 0;
    for (const VipInfoModel& vip : page.items) {
        // Each comparison adds 1 or 0, so one pass counts the three kinds of member. One member
        // may count for several of them.
        withPassword += vip.PASSWORD() == md5;
        withoutOpenId += !vip.has(u"OPENID"_s);
        withoutRate += !vip.has(u"DISCOUNTRATE"_s);
        EXPECT_FALSE(vip.ID().isEmpty());
        EXPECT_FALSE(vip.NAME().isEmpty());
    }
    EXPECT_GE(withPassword, 1) << "a member paying from the balance with 123456";
    EXPECT_GE(withoutOpenId, 1);
    EXPECT_GE(withoutRate, 1) << "a member without a discount rate";
    // The raw answer also carries a VipCount of its own, which must agree with the total in the
    // page data.
    EXPECT_EQ(J::integer(J::map(awaitTask(Api::call(VipRequests::kVipListCode, VipRequests::vipListParams({}, 1))))
                             .value(u"VipCount"_s)),
              page.pageData->TotalNumber());
    EXPECT_EQ(server.rejectedSignatures(), 0);
}

TEST_F(DemoPickersTest, TheMemberKeywordFindsByNamePhoneOrCard)
{
    const PageResult<VipInfoModel> all = awaitTask(VipRequests::vipList(QString(), 1));
    ASSERT_FALSE(all.items.isEmpty());
    const VipInfoModel first = all.items.first();
    // Takes the keywords from a listed member instead of fixed texts. Exactly one hit is expected
    // for each, so the first member's name, phone and card number must not occur in another
    // member's.
    for (const QString& keyword : {first.NAME(), first.MOBILENO(), first.CODE()}) {
        SCOPED_TRACE(keyword.toStdString());
        const PageResult<VipInfoModel> found = awaitTask(VipRequests::vipList(keyword, 1));
        ASSERT_EQ(found.items.size(), 1);
        EXPECT_EQ(found.items.first().ID(), first.ID());
    }
    EXPECT_TRUE(awaitTask(VipRequests::vipList(u"没有这个人"_s, 1)).items.isEmpty());
}

TEST_F(DemoPickersTest, TheGoodsPickerListsTheCompanysCatalogueByMode)
{
    const QString shop = Session::instance().loginModelOrEmpty().ShopID();
    // Walks through all pages of one mode and returns the kinds of goods seen with the number of
    // rows.
    const auto kinds = [&](int mode) {
        QSet<qint64> seen;
        int count = 0;
        for (int page = 1;; ++page) {
            const PageResult<GoodsModel> result =
                awaitTask(GoodsCatalogRequests::chooseGoodsList({.page = page, .mode = mode, .shopId = shop}));
            for (const GoodsModel& g : result.items) {
                seen.insert(J::integer(g.values().value(u"GOODSMODE"_s)));
                EXPECT_FALSE(g.values().contains(u"picture"_s)) << "the demo's drawing hint stays on the server";
            }
            count += int(result.items.size());
            // PageNumber() serves here as the number of pages. An empty page also ends the loop,
            // and it is tested first, so pageData is not touched for a page without rows.
            if (result.items.isEmpty() || page >= result.pageData->PageNumber())
                break;
        }
        return std::make_pair(seen, count);
    };
    // Mode -1 asks for both kinds, 0 for goods and 1 for services.
    const auto [all, allCount] = kinds(-1);
    const auto [goods, goodsCount] = kinds(0);
    const auto [services, servicesCount] = kinds(1);
    EXPECT_EQ(all, (QSet<qint64>{0, 1}));
    EXPECT_EQ(goods, QSet<qint64>{0});
    EXPECT_EQ(services, QSet<qint64>{1});
    // The two kinds must add up to the whole, so no row is lost or listed twice between the modes.
    EXPECT_EQ(allCount, goodsCount + servicesCount);
    EXPECT_GT(allCount, 20) << "more than one page";
}

TEST_F(DemoPickersTest, DiscountAndPointsTypesComeFromTheCompanysSettings)
{
    const PageResult<DiscountModel> discounts = awaitTask(PickersRequests::discountTypes(1));
    ASSERT_GE(discounts.items.size(), 2);
    for (const DiscountModel& d : discounts.items) {
        // The rate is a factor above 0 and at most 1, where 1 leaves the price as it is, and not a
        // percentage.
        EXPECT_GT(d.RATE(), 0);
        EXPECT_LE(d.RATE(), 1);
    }
    const PageResult<IntegralTypeModel> integrals = awaitTask(PickersRequests::integralTypes(1));
    ASSERT_GE(integrals.items.size(), 2);
    int defaults = 0;
    for (const IntegralTypeModel& t : integrals.items)
        defaults += t.ISDEF();
    // Adding up the flags catches both a missing default and a second one.
    EXPECT_EQ(defaults, 1) << "one default points type";
}
