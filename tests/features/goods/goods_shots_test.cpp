/*
 * Renders the goods catalogue pages against canned loopback answers and saves a picture of each in
 * every combination of look and language. SetUp logs in, grants the permissions and registers the
 * answers. The single test then builds a fresh window for each picture, pushes the page, waits
 * until its data has arrived, and grabs the window. The checks only make sure that pages finish
 * loading and pictures get written; how they look is left to the person viewing them.
 */
#include "features/goods/add_goods_page.h"
#include "features/goods/goods_detail_page.h"
#include "features/goods/goods_page.h"
#include "features/goods/goods_requests.h"
#include "features/goods/goods_stock_move_page.h"
#include "features/goods/goods_type_page.h"
#include "features/goods/goods_unit_page.h"
#include "features/goods/tag_goods_page.h"

#include "core/session/session.h"
#include "core/ui/list/paged_list_controller.h"
#include "server/goods_query.h"
#include "support/goods_fixture.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace R = GoodsCatalogRequests;

namespace {

// Serves both as the record handed to the detail and stock-out pages and as the detail answer from
// the server, so a page shows the same goods before and after its request returns. The stock of 24
// lies between the limits 5 and 100.
GoodsModel detailRow()
{
    return GoodsModel(GoodsFixture::row(u"G1"_s, u"可乐 330ml"_s, u"6900000000011"_s, 3.5, u"T1"_s,
                                        {{u"TYPENAME"_s, u"饮料"_s},
                                         {u"UNITNAME"_s, u"瓶"_s},
                                         {u"PURPRICETEXT"_s, u"2.10"_s},
                                         {u"STOCKQTY"_s, 24},
                                         {u"ISSTOCKTIPS"_s, true},
                                         {u"MINSTOCKNUMBER"_s, 5},
                                         {u"MAXSTOCKNUMBER"_s, 100}}));
}

// Pictures of the catalogue pages for a look at them; written only when TESSARO_SHOTS is set.
class GoodsShotsTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        // GTEST_SKIP returns from SetUp at once and keeps the test body from running, so nothing
        // below, neither login nor handlers, happens on a normal run.
        if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
            GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"900101"_s}, {u"TradeType"_s, u"1"_s}}),
                                       u"sid"_s);
        // The editors opened here check their permission: this user holds them all.
        grantEveryPermission();
        fixture = std::make_unique<GoodsFixture>(server);
        // The page number comes from the request, so scrolling on gets the following rows, 20 at a
        // time. The total of 42 is a fixed figure put beside the rows, not a sum over them.
        server.on(R::kGoodsListCode, [](const LoopbackRequest& r) {
            JsonMap page = GoodsQuery::page(GoodsFixture::defaultGoods(), r.param(u"PN"_s).toLongLong(), 20);
            page.insert(u"SumTotalInfo"_s, JsonMap{{u"STOCKQTY"_s, 42}});
            return LoopbackReply::ok(page);
        });
        server.on(R::kGoodsDetailCode, [](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{{u"obj"_s, detailRow().values()}});
        });
        server.on(R::kChooseGoodsListCode, [](const LoopbackRequest& r) {
            return LoopbackReply::ok(GoodsQuery::page(GoodsFixture::defaultGoods(), r.param(u"PN"_s).toLongLong(), 20));
        });
        // One unit has a REMARK and one has none, so the picture shows both kinds of row. This
        // answer is page 1 whatever page was asked for.
        server.on(R::kUnitListCode, [](const LoopbackRequest&) {
            return LoopbackReply::ok(
                GoodsQuery::page({JsonMap{{u"ID"_s, u"U1"_s}, {u"NAME"_s, u"瓶"_s}},
                                  JsonMap{{u"ID"_s, u"U2"_s}, {u"NAME"_s, u"箱"_s}, {u"REMARK"_s, u"12 瓶"_s}}},
                                 1, 20));
        });
    }
    void TearDown() override
    {
        // The window goes first, while the server its pages talk to is still up. TearDown also
        // runs after a skip, when both pointers are still empty and reset() does nothing.
        nav.reset();
        fixture.reset();
        LoopbackTest::TearDown();
    }

    std::unique_ptr<GoodsFixture> fixture;
    std::unique_ptr<NavHarness> nav;
};

} // namespace

TEST_F(GoodsShotsTest, CataloguePagesInEveryLookAndLanguage)
{
    const struct
    {
        const char* name;
        QSize size;
        // A factory and not a page, because each entry is shown six times and every showing needs
        // a new widget in a new window.
        std::function<AppPage*()> page;
    } pages[] = {
        {"list-1280", QSize(1280, 800), [] { return static_cast<AppPage*>(new GoodsPage); }},
        {"list-500", QSize(500, 800), [] { return static_cast<AppPage*>(new GoodsPage); }},
        {"list-900", QSize(900, 800), [] { return static_cast<AppPage*>(new GoodsPage); }},
        {"list-1440", QSize(1440, 900), [] { return static_cast<AppPage*>(new GoodsPage); }},
        {"add", QSize(1280, 900), [] { return static_cast<AppPage*>(new AddGoodsPage); }},
        {"categories", QSize(1280, 800), [] { return static_cast<AppPage*>(new GoodsTypePage); }},
        {"units", QSize(1280, 800), [] { return static_cast<AppPage*>(new GoodsUnitPage); }},
        {"detail", QSize(1000, 800), [] { return static_cast<AppPage*>(new GoodsDetailPage(detailRow())); }},
        {"detail-360", QSize(360, 800), [] { return static_cast<AppPage*>(new GoodsDetailPage(detailRow())); }},
        {"stock-out", QSize(900, 800), [] { return static_cast<AppPage*>(new GoodsOutStockPage(detailRow())); }},
        {"labels", QSize(1280, 800), [] { return static_cast<AppPage*>(new TagGoodsPage); }},
        {"labels-900", QSize(900, 800), [] { return static_cast<AppPage*>(new TagGoodsPage); }},
    };
    // The index into this array ends up in the picture's file name, so a different order here
    // would change which language a number means: 0 is Zh, 1 ZhHant, 2 En.
    const S::Kind kinds[] = {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En};
    // Two looks, three languages and twelve pages make 72 pictures per run.
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        // Look and language are set before the page is constructed, so that anything a page reads
        // while it is being built already follows them.
        LookScope look(style);
        for (int k = 0; k < 3; ++k) {
            LanguageScope language(kinds[k]);
            for (const auto& p : pages) {
                // The old window must be gone before the new one is built. The assignment alone
                // would construct the new harness first and leave two alive for a moment.
                nav.reset();
                nav = std::make_unique<NavHarness>(p.size);
                nav->setRoot(u"HomePage"_s);
                AppNavigator::push(p.page());
                // The lists have answered once their first rows are in.
                EXPECT_TRUE(QTest::qWaitFor([&] { return server.requests().size() >= 2; }, 2000)) << p.name;
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] {
                        // A page without a paged list has no notifier and counts as ready at once.
                        // Otherwise the list must have loaded and must not be loading again. A
                        // timeout is reported with the page's name, and the picture is still
                        // taken.
                        const auto* list = nav->window->findChild<PagedListNotifier*>();
                        return !list || (list->loaded() && !list->loading());
                    },
                    2000))
                    << p.name;
                NavHarness::settle();
                EXPECT_TRUE(saveShot(nav->window->grab(),
                                     u"goods_"_s + QString::fromLatin1(p.name) + u"_"_s
                                         + QString::fromLatin1(lookName(style)) + u"_"_s + QString::number(k)));
                // The wait above counts requests from zero, so leftovers from this page would let
                // the next one pass before its own data is in.
                server.clearRequests();
            }
        }
    }
}
