#include "features/goods/add_goods_page.h"
#include "features/goods/goods_page.h"
#include "features/goods/goods_requests.h"

#include "core/session/session.h"
#include "core/ui/segmented_control.h"
#include "server/goods_query.h"
#include "support/goods_fixture.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace R = GoodsCatalogRequests;

TEST(GoodsSortState, TapsFlipTheTappedColumnAndClearTheOthers)
{
    const struct
    {
        const char* name;
        QList<int> taps;
        QString sortText;
        QList<int> directions;
    } cases[] = {
        {"nothing tapped", {}, u""_s, {1, 0, 0, 0}},
        {"price once", {2}, u"a.price desc"_s, {0, 0, 1, 0}},
        {"price twice", {2, 2}, u"a.price asc"_s, {0, 0, -1, 0}},
        {"price three times", {2, 2, 2}, u"a.price desc"_s, {0, 0, 1, 0}},
        {"name after price starts over", {2, 2, 1}, u"a.name desc"_s, {0, 1, 0, 0}},
        {"stock twice", {3, 3}, u"e.qty asc"_s, {0, 0, 0, -1}},
        {"default clears", {3, 0}, u""_s, {1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoodsSortState s;
        for (int t : c.taps)
            s = s.tap(t);
        EXPECT_EQ(s.sortText, c.sortText);
        EXPECT_EQ(s.directions, c.directions);
    }
    const GoodsSortState desc = GoodsSortState().tap(2);
    EXPECT_EQ(desc.image(2), u"g升序"_s) << "descending is drawn rising";
    EXPECT_EQ(desc.tap(2).image(2), u"g降序"_s);
    EXPECT_EQ(desc.image(1), QString());
    EXPECT_EQ(GoodsSortState().image(0), u"g默认排序"_s);
    EXPECT_EQ(desc.active(), 2);
}

namespace {

constexpr int kBound = 5000;

// The list page over the goods fixture's types, its own list answered with a stock total.
class GoodsPageTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        fixture = std::make_unique<GoodsFixture>(server);
        server.on(R::kGoodsListCode, [](const LoopbackRequest& r) {
            JsonMap page = GoodsQuery::page(GoodsFixture::defaultGoods(), r.param(u"PN"_s).toLongLong(), 20);
            page.insert(u"SumTotalInfo"_s, JsonMap{{u"STOCKQTY"_s, 12.7}});
            return LoopbackReply::ok(page);
        });
    }
    void TearDown() override
    {
        nav.reset();
        fixture.reset();
        LoopbackTest::TearDown();
    }
    void open(bool refreshOnReturn)
    {
        JsonMap config;
        config.insert(u"ISREFRESHGOODS"_s, refreshOnReturn);
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"900101"_s}, {u"CompanyConfig"_s, config}}),
                                       u"sid"_s);
        nav = std::make_unique<NavHarness>(QSize(1280, 800));
        nav->setRoot(u"HomePage"_s);
        AppNavigator::push(new GoodsPage);
        NavHarness::settle();
    }
    QList<LoopbackRequest> sent() const { return server.requestsFor(R::kGoodsListCode); }
    bool rowsShown()
    {
        return QTest::qWaitFor([&] { return nav->window->findChild<QWidget*>(u"goods-row-G1"_s) != nullptr; }, kBound);
    }

    std::unique_ptr<GoodsFixture> fixture;
    std::unique_ptr<NavHarness> nav;
};

} // namespace

TEST_F(GoodsPageTest, WithoutReloadOnReturnTheTypesReportLoadsTheListOnce)
{
    open(false);
    ASSERT_TRUE(rowsShown());
    NavHarness::settle();
    ASSERT_EQ(sent().size(), 1);
    const LoopbackRequest& r = sent().at(0);
    EXPECT_EQ(r.param(u"PN"_s), u"1"_s);
    EXPECT_EQ(r.param(u"status"_s), u"-1"_s);
    EXPECT_EQ(r.param(u"Mode"_s), u"-1"_s);
    EXPECT_EQ(r.param(u"ShopId"_s), u"900101"_s);
    EXPECT_TRUE(r.hasParam(u"TypeID"_s) && r.param(u"TypeID"_s).isEmpty());
    EXPECT_TRUE(r.hasParam(u"SortText"_s) && r.param(u"SortText"_s).isEmpty());
    EXPECT_FALSE(r.hasParam(u"FilterStr"_s));
    const auto* summary = nav->window->findChild<QLabel*>(u"goods-management-summary"_s);
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->text(), u"有7个商品，本店库存数量：12"_s) << "loaded rows, the stock truncated";

    // Back from the add page nothing reloads.
    AppNavigator::push(new AddGoodsPage);
    NavHarness::settle();
    AppNavigator::pop(nav->window->findChild<AddGoodsPage*>());
    NavHarness::settle();
    EXPECT_EQ(sent().size(), 1);
}

TEST_F(GoodsPageTest, WithReloadOnReturnEachReturnReloads)
{
    open(true);
    ASSERT_TRUE(rowsShown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent().size() == 2; }, kBound));
    EXPECT_FALSE(sent().at(0).hasParam(u"TypeID"_s)) << "the appearance asks before the types are in";
    EXPECT_EQ(sent().at(1).param(u"TypeID"_s), u""_s);
    AppNavigator::push(new AddGoodsPage);
    NavHarness::settle();
    AppNavigator::pop(nav->window->findChild<AddGoodsPage*>());
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent().size() == 3; }, kBound));
}

TEST_F(GoodsPageTest, StockTwiceSortsDescendingThenAscending)
{
    open(false);
    ASSERT_TRUE(rowsShown());
    auto* sort = nav->window->findChild<SegmentedControl*>(u"goods-management-sort"_s);
    ASSERT_NE(sort, nullptr);
    for (const QString& expected : {u"e.qty desc"_s, u"e.qty asc"_s}) {
        const qsizetype before = sent().size();
        sort->segment(3)->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sent().size() == before + 1; }, kBound));
        EXPECT_EQ(sent().last().param(u"SortText"_s), expected);
        EXPECT_EQ(sort->selected(), 3);
    }
    saveShot(nav->window->grab(), u"goods-list-1280"_s);
}
