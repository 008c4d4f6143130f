/*
 * Drives the goods list page against a loopback server that records its requests, and checks with
 * plain tables the rules beneath it: sort taps, room for the sort labels, stacking of the summary.
 * The fixture answers the list request from fixed goods; open() logs in, builds the window and
 * pushes the page. A page test then acts on widgets found by object name and judges by the
 * requests in sent() and by what the widgets show. Tests that need other answers replace the list
 * handler before open(), because the page asks as soon as it appears.
 */
#include "features/goods/add_goods_page.h"
#include "features/goods/goods_detail_page.h"
#include "features/goods/goods_page.h"
#include "features/goods/goods_requests.h"

#include "core/net/app_network.h"
#include "core/session/session.h"
#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/utils/detached_task.h"
#include "features/goods/tag_goods_page.h"
#include "server/goods_query.h"
#include "shared/widgets/goods_cells.h"
#include "support/goods_fixture.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <numeric>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace R = GoodsCatalogRequests;

// Options are numbered 0 default, 1 name, 2 price, 3 stock. A first tap on a column sorts
// descending and a repeated one flips it. For {2, 2, 1} price goes descending, then ascending,
// then name starts at descending because its own entry was still 0.
TEST(GoodsSortState, TapsFlipTheTappedColumnAndClearTheOthers)
{
    const struct
    {
        const char* name;
        QList<int> taps;
        QString sortText;
        // Indexed by option: 1 is descending, -1 ascending, 0 not in use. The default option holds
        // 1 while no column is sorted.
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
        // tap() leaves its object alone and returns the next state, so the result has to be
        // assigned back for the taps to add up.
        for (int t : c.taps)
            s = s.tap(t);
        EXPECT_EQ(s.sortText, c.sortText);
        EXPECT_EQ(s.directions, c.directions);
    }
    const GoodsSortState desc = GoodsSortState().tap(2);
    EXPECT_EQ(desc.image(2), u"g升序"_s) << "descending is drawn rising";
    EXPECT_EQ(desc.tap(2).image(2), u"g降序"_s);
    // A column that is not sorted has no picture name at all, while the default option has one as
    // long as it is active.
    EXPECT_EQ(desc.image(1), QString());
    EXPECT_EQ(GoodsSortState().image(0), u"g默认排序"_s);
    EXPECT_EQ(desc.active(), 2);
}

// Reads the state as words, which the sort menu button also carries as its accessible description.
// They name the true direction, whereas image() names the opposite one for a column.
TEST(GoodsSortState, SpokenStateFollowsTheDirectionNotTheArrow)
{
    const GoodsSortState start;
    const GoodsSortState desc = start.tap(3);
    const GoodsSortState asc = desc.tap(3);
    const struct
    {
        const char* name;
        // Refers to the three states above, which live until the test ends.
        const GoodsSortState& state;
        int option;
        QString zh, en;
    } cases[] = {
        {"default active", start, 0, u"未排序"_s, u"Unsorted"_s},
        {"unsorted column says nothing", start, 3, u""_s, u""_s},
        {"first tap is descending", desc, 3, u"降序"_s, u"Descending"_s},
        {"second tap is ascending", asc, 3, u"升序"_s, u"Ascending"_s},
        {"default after a column tap says nothing", desc, 0, u""_s, u""_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.state.spoken(c.option), c.zh);
        // English holds only until the end of this pass, so the Chinese text must be checked
        // before it and the next case starts in Chinese again.
        LanguageScope en(S::Kind::En);
        EXPECT_EQ(c.state.spoken(c.option), c.en);
    }
}

// The options share the width in equal slots, so the longest label decides for the whole row. By
// the case names 64 pixels leave the four labels nothing, and 68 leave each a single pixel: four
// more pixels over four options.
TEST(GoodsSortHeaderRules, OptionsFitOnlyWhenEveryLabelHasItsSlot)
{
    QFont font;
    // A size in pixels keeps the measured label widths independent of the screen's resolution
    // setting.
    font.setPixelSize(14);
    const QStringList zh{u"默认"_s, u"名称"_s, u"售价"_s, u"库存"_s};
    const QStringList en{u"Default"_s, u"Name"_s, u"Price"_s, u"Stock"_s};
    const struct
    {
        const char* name;
        QStringList labels;
        int width;
        bool fits;
    } cases[] = {
        {"no slot at all", zh, 64, false},
        {"a slot of one pixel is too small", zh, 68, false},
        {"short labels in a narrow header", zh, 320, true},
        {"the longest English label needs more", en, 320, false},
        {"English in a wide header", en, 600, true},
        {"one long label spoils the row", {u"默认"_s, u"名称名称名称名称"_s, u"售价"_s, u"库存"_s}, 320, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(goodsSortOptionsFit(c.labels, font, c.width), c.fits);
    }
}

TEST(GoodsSummaryBarRules, SummaryStacksOnNarrowBarsAndLargeText)
{
    // Either reason is enough to stack: a width below 600 or a text scale of 1.5 and more. The
    // pairs 599/600 and 1.49/1.5 sit on both sides of each edge, and the last case meets both
    // conditions.
    const struct
    {
        int width;
        double scale;
        bool stacked;
    } cases[] = {{599, 1.0, true}, {600, 1.0, false}, {1280, 1.49, false}, {1280, 1.5, true}, {400, 2.0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " wide at " << c.scale);
        EXPECT_EQ(goodsSummaryStacked(c.width, c.scale), c.stacked);
    }
}

namespace {

// Milliseconds that one wait may take. qWaitFor returns as soon as its condition holds, so a
// generous bound costs time only when a test fails.
constexpr int kBound = 5000;

// The list page over the goods fixture's types, its own list answered with a stock total.
class GoodsPageTest : public LoopbackTest
{
protected:
    // The base comes first because the fixture and the handler need its server. The list handler
    // follows the fixture so that this answer is the one in force; a test can put its own over it
    // in the same way.
    void SetUp() override
    {
        LoopbackTest::SetUp();
        fixture = std::make_unique<GoodsFixture>(server);
        server.on(R::kGoodsListCode, [](const LoopbackRequest& r) {
            JsonMap page = GoodsQuery::page(GoodsFixture::defaultGoods(), r.param(u"PN"_s).toLongLong(), 20);
            // The fraction is deliberate: the summary must show 12, which tells truncating from
            // rounding to 13.
            page.insert(u"SumTotalInfo"_s, JsonMap{{u"STOCKQTY"_s, 12.7}});
            return LoopbackReply::ok(page);
        });
    }
    // Undoes the set-up in reverse: the window goes first, so no page outlives the fixture and the
    // server it talks to.
    void TearDown() override
    {
        nav.reset();
        fixture.reset();
        LoopbackTest::TearDown();
    }
    // The switch for reloading on return travels in the company settings of the login, so the
    // login has to come before the page is built.
    void open(bool refreshOnReturn, QSize size = QSize(1280, 800))
    {
        JsonMap config;
        config.insert(u"ISREFRESHGOODS"_s, refreshOnReturn);
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"900101"_s}, {u"CompanyConfig"_s, config}}),
                                       u"sid"_s);
        // The editors opened here check their permission: this user holds them all.
        grantEveryPermission();
        // make_unique builds the new window before the assignment destroys the old one. Tests that
        // call open() in a loop therefore reset nav at the end of each pass, so two windows never
        // overlap.
        nav = std::make_unique<NavHarness>(size);
        nav->setRoot(u"HomePage"_s);
        AppNavigator::push(new GoodsPage);
        NavHarness::settle();
    }
    // A snapshot of the list requests received so far, in order of arrival. Later requests do not
    // appear in a list already taken, so waits call this again on each try.
    QList<LoopbackRequest> sent() const { return server.requestsFor(R::kGoodsListCode); }
    // Waits for the row of G1, which is among the default goods. A test with its own catalogue has
    // to wait for a row of that catalogue instead.
    bool rowsShown()
    {
        return QTest::qWaitFor([&] { return nav->window->findChild<QWidget*>(u"goods-row-G1"_s) != nullptr; }, kBound);
    }

    std::unique_ptr<GoodsFixture> fixture;
    std::unique_ptr<NavHarness> nav;
    // Read by the handler of the empty-view test at each request, so changing it alters the next
    // answer without registering a new handler.
    bool failList = true;
};

} // namespace

// With the switch off, the page's appearance loads nothing and the single request comes once the
// goods types are in. The parameters checked are those of an untouched list: first page, no sort,
// no search.
TEST_F(GoodsPageTest, WithoutReloadOnReturnTheTypesReportLoadsTheListOnce)
{
    open(false);
    ASSERT_TRUE(rowsShown());
    // Gives a surplus second request time to arrive, since the count below would otherwise pass
    // too early.
    NavHarness::settle();
    ASSERT_EQ(sent().size(), 1);
    const LoopbackRequest r = sent().at(0);
    EXPECT_EQ(r.param(u"PN"_s), u"1"_s);
    EXPECT_EQ(r.param(u"status"_s), u"-1"_s);
    EXPECT_EQ(r.param(u"Mode"_s), u"-1"_s);
    EXPECT_EQ(r.param(u"ShopId"_s), u"900101"_s);
    // Present but empty is the sign of a load made after the types arrived; a load made before
    // them leaves the parameter out altogether.
    EXPECT_TRUE(r.hasParam(u"TypeID"_s) && r.param(u"TypeID"_s).isEmpty());
    EXPECT_TRUE(r.hasParam(u"SortText"_s) && r.param(u"SortText"_s).isEmpty());
    EXPECT_FALSE(r.hasParam(u"FilterStr"_s));
    const auto* summary = nav->window->findChild<QWidget*>(u"goods-management-summary"_s);
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->accessibleName(), u"有7个商品，本店库存数量：12"_s) << "loaded rows, the stock truncated";

    // Back from the add page nothing reloads.
    AppNavigator::push(new AddGoodsPage);
    NavHarness::settle();
    AppNavigator::pop(nav->window->findChild<AddGoodsPage*>());
    NavHarness::settle();
    // There is nothing to wait for when no request is expected, so the page is left to settle and
    // the total is compared with the one before.
    EXPECT_EQ(sent().size(), 1);
}

// Opening costs two loads here, one for the appearance and one for the types report, and coming
// back from another page adds the third.
TEST_F(GoodsPageTest, WithReloadOnReturnEachReturnReloads)
{
    open(true);
    ASSERT_TRUE(rowsShown());
    // Waiting for both requests also makes the two index accesses below valid.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent().size() == 2; }, kBound));
    EXPECT_FALSE(sent().at(0).hasParam(u"TypeID"_s)) << "the appearance asks before the types are in";
    EXPECT_EQ(sent().at(1).param(u"TypeID"_s), u""_s);
    AppNavigator::push(new AddGoodsPage);
    NavHarness::settle();
    // The add page closes without a result, so the third load can only come from the switch.
    AppNavigator::pop(nav->window->findChild<AddGoodsPage*>());
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent().size() == 3; }, kBound));
}

// Follows the selection through three events with the reload switch off: a new item, an add page
// left unsaved and a saved edit. Each reload seen here is thus caused by the event itself and not
// by the return to the page.
TEST_F(GoodsPageTest, AnAddedItemTakesThePaneAndASavedEditReloadsTheRows)
{
    open(false);
    ASSERT_TRUE(rowsShown());
    NavHarness::settle();
    auto* layout = nav->window->findChild<ListDetailLayout*>();
    ASSERT_NE(layout, nullptr);
    // The test needs list and detail side by side, which the default window of 1280 pixels gives.
    ASSERT_TRUE(layout->isWide());
    // Asks the layout for its selection on each call, so the waits below see it change.
    const auto shownId = [layout] { return layout->selectedItem().value<GoodsModel>().ID(); };
    QTest::mouseClick(nav->window->findChild<QWidget*>(u"goods-row-G1"_s), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->window->findChild<GoodsDetailPage*>() != nullptr; }, kBound));
    ASSERT_EQ(shownId(), u"G1"_s);

    // The add page closes with the new item's ID: the rows load again and the pane shows it.
    const QString added = u"G4"_s;
    qobject_cast<QAbstractButton*>(nav->window->findChild<QWidget*>(u"goods-management-add"_s))->click();
    AddGoodsPage* add = nullptr;
    // The condition also stores the page it finds, so the pointer is set once the wait succeeds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (add = nav->window->findChild<AddGoodsPage*>()) != nullptr; }, kBound));
    NavHarness::settle();
    // Closing with an ID as the result stands in for a save; no form is filled in and nothing is
    // sent by the add page.
    AppNavigator::pop(add, QVariant(added));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent().size() == 2; }, kBound)) << "the list loads again";
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownId() == added; }, kBound)) << "the pane shows the new item";

    // Leaving the add page without saving changes nothing.
    qobject_cast<QAbstractButton*>(nav->window->findChild<QWidget*>(u"goods-management-add"_s))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return (add = nav->window->findChild<AddGoodsPage*>()) != nullptr; }, kBound));
    NavHarness::settle();
    // No result this time, which is how the list tells a cancelled add from a saved one.
    AppNavigator::pop(add);
    NavHarness::settle();
    EXPECT_EQ(sent().size(), 2);
    EXPECT_EQ(shownId(), added);

    // A saved edit on the pane's detail page brings the rows up to date.
    GoodsDetailPage* detail = nullptr;
    // Looked up only now, because the detail page first found belonged to G1 and the pane has
    // moved on to the new item since.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (detail = nav->window->findChild<GoodsDetailPage*>()) != nullptr; }, kBound));
    // Raising the signal from outside replaces a real edit; the list reacts to the signal alone.
    emit detail->saved();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent().size() == 3; }, kBound));
    // The reload begins again at the first page.
    EXPECT_EQ(sent().at(2).param(u"PN"_s), u"1"_s);
}

TEST_F(GoodsPageTest, StockTwiceSortsDescendingThenAscending)
{
    open(false);
    ASSERT_TRUE(rowsShown());
    auto* sort = nav->window->findChild<SegmentedControl*>(u"goods-management-sort"_s);
    ASSERT_NE(sort, nullptr);
    for (const QString& expected : {u"e.qty desc"_s, u"e.qty asc"_s}) {
        // Taken anew for each tap, so the wait asks for exactly one more request than before that
        // tap.
        const qsizetype before = sent().size();
        sort->segment(3)->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sent().size() == before + 1; }, kBound));
        EXPECT_EQ(sent().last().param(u"SortText"_s), expected);
        // The second tap on the same segment turns the direction but must not clear the selection.
        EXPECT_EQ(sort->selected(), 3);
    }
    saveShot(nav->window->grab(), u"goods-list-1280"_s);
}

// Segments and menu button both exist in each layout, and only their visibility changes. A scale
// of 1.5 brings out the menu even at 1280 pixels, and a window 330 pixels wide does so at normal
// scale.
TEST_F(GoodsPageTest, NarrowHeadersAndLargeTextSortThroughTheMenu)
{
    const struct
    {
        const char* name;
        QSize size;
        double scale;
        bool menu;
    } cases[] = {
        {"wide window", {1280, 800}, 1.0, false},
        {"large text", {1280, 800}, 1.5, true},
        {"narrow window", {330, 800}, 1.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the page is built, so that its first layout already uses this scale.
        UiText::setScale(c.scale);
        server.clearRequests();
        open(false, c.size);
        ASSERT_TRUE(rowsShown());
        auto* segments = nav->window->findChild<SegmentedControl*>(u"goods-management-sort"_s);
        auto* menuButton = nav->window->findChild<QPushButton*>(u"goods-management-sort-menu"_s);
        ASSERT_TRUE(segments && menuButton);
        EXPECT_EQ(segments->isVisible(), !c.menu);
        EXPECT_EQ(menuButton->isVisible(), c.menu);
        if (c.menu) {
            EXPECT_EQ(menuButton->accessibleDescription(), u"未排序"_s);
            auto* menu = menuButton->findChild<QMenu*>(u"goods-management-sort-options"_s);
            ASSERT_NE(menu, nullptr);
            ASSERT_EQ(menu->actions().size(), 4);
            const qsizetype before = sent().size();
            // The menu lists the four options in the order of the segments, so index 2 is price. A
            // first choice sorts descending, just as a first tap does.
            menu->actions().at(2)->trigger();
            ASSERT_TRUE(QTest::qWaitFor([&] { return sent().size() == before + 1; }, kBound));
            EXPECT_EQ(sent().last().param(u"SortText"_s), u"a.price desc"_s);
            EXPECT_TRUE(menuButton->text().startsWith(u"售价"_s)) << menuButton->text().toStdString();
            EXPECT_EQ(menuButton->accessibleDescription(), u"降序"_s);
        }
        // The page goes before the scale returns to normal, so it is not laid out again on its way
        // out.
        nav.reset();
        UiText::setScale(1.0);
    }
}

// Takes the empty view from a failed load to an empty but successful one. Only the second may
// claim that nothing was found and offer to add an item; after a failure the page cannot know
// whether there are goods.
TEST_F(GoodsPageTest, EmptyViewOffersAddOnlyAfterASuccessfulLoad)
{
    server.on(R::kGoodsListCode, [this](const LoopbackRequest&) {
        return failList ? LoopbackReply::fail(u"服务器忙"_s) : LoopbackReply::ok(JsonMap{{u"DataArr"_s, JsonList{}}});
    });
    open(false);
    // The empty view is there from the start, before any answer, and its text and button change
    // with the outcome of the load.
    auto* empty = nav->window->findChild<QWidget*>(u"goods-management-empty"_s);
    ASSERT_NE(empty, nullptr);
    auto* message = empty->findChild<QLabel*>(u"emptyMessage"_s);
    auto* add = empty->findChild<QAbstractButton*>(u"goods-management-empty-add"_s);
    ASSERT_TRUE(message && add);
    // The request must have gone out before settling, or the loading text would prove nothing
    // about a failed answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent().size() == 1; }, kBound));
    NavHarness::settle();
    EXPECT_EQ(message->text(), u"正在加载，请稍等.."_s) << "a failed load keeps the loading text";
    EXPECT_TRUE(add->isHidden());

    // From here on the same handler answers with success and no rows.
    failList = false;
    auto* refresh = nav->window->findChild<QWidget*>(u"goods-management-search"_s);
    ASSERT_NE(refresh, nullptr);
    AppNavigator::push(new AddGoodsPage);
    NavHarness::settle();
    AppNavigator::pop(nav->window->findChild<AddGoodsPage*>());
    NavHarness::settle();
    // The switch is off: a sort reloads instead.
    nav->window->findChild<SegmentedControl*>(u"goods-management-sort"_s)->segment(1)->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return message->text() == u"找不到相关信息，您可以尝试添加商品或服务"_s; }, kBound));
    // The text alone is not enough: view and button must really be on screen for the click that
    // follows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return empty->isVisible() && add->isVisible(); }, kBound));
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->window->findChild<AddGoodsPage*>() != nullptr; }, kBound));
}

// The same two figures are laid out as one label in the classic look and as two in the modern one,
// while the accessible name stays the same sentence in both.
TEST_F(GoodsPageTest, SummaryReadsTheLoadedRowsInEitherLook)
{
    const struct
    {
        const char* name;
        UiStyle style;
        QString text;
        QString count;
        QString stock;
    } cases[] = {
        {"classic: one line", UiStyle::classic, u"有7个商品，本店库存数量：12"_s, {}, {}},
        {"modern: two lines", UiStyle::modern, {}, u"共 7 个商品"_s, u"本店库存数量：12"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Chosen before open(), because the page builds its widgets for the look in force.
        LookScope look(c.style);
        open(false);
        ASSERT_TRUE(rowsShown());
        auto* summary = nav->window->findChild<QWidget*>(u"goods-management-summary"_s);
        ASSERT_NE(summary, nullptr);
        EXPECT_TRUE(summary->isVisible());
        EXPECT_EQ(summary->accessibleName(), u"有7个商品，本店库存数量：12"_s);
        // A label that this look does not build reads as empty text, which equals the unset
        // strings in the table. One comparison thus checks both the labels expected and those that
        // must be absent.
        auto text = [&](const QString& name) {
            auto* l = summary->findChild<QLabel*>(name);
            return l ? l->text() : QString();
        };
        EXPECT_EQ(text(u"goods-management-summary-text"_s), c.text);
        EXPECT_EQ(text(u"goods-management-summary-count"_s), c.count);
        EXPECT_EQ(text(u"goods-management-summary-stock"_s), c.stock);
        // Classic adds in the bar; modern with the round button, both to the add page.
        auto* add = nav->window->findChild<QAbstractButton*>(u"goods-management-add"_s);
        ASSERT_NE(add, nullptr);
        add->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return nav->window->findChild<AddGoodsPage*>() != nullptr; }, kBound));
        // Closes the window while the look is still in force, and leaves no add page behind for
        // the next pass to find.
        nav.reset();
    }
}

// The count is of the rows loaded so far, not the answer's TotalNumber: it follows each further page.
TEST_F(GoodsPageTest, TheSummaryCountsTheRowsLoadedAfterEachPage)
{
    // With 20 rows to a page, 45 rows make two full pages and one of 5, so the count must read 20,
    // 40 and then 45.
    JsonList catalogue;
    for (int i = 0; i < 45; ++i)
        catalogue.append(GoodsFixture::row(u"P%1"_s.arg(i), u"商品 %1"_s.arg(i), u"C%1"_s.arg(i), 1.0 + i, u"T1"_s));
    // The handler keeps its own copy of the catalogue, since it stays registered after this
    // function's locals are gone.
    server.on(R::kGoodsListCode, [catalogue](const LoopbackRequest& r) {
        JsonMap page = GoodsQuery::page(catalogue, r.param(u"PN"_s).toLongLong(), GoodsFixture::kPageSize);
        page.insert(u"SumTotalInfo"_s, JsonMap{{u"STOCKQTY"_s, 90}});
        return LoopbackReply::ok(page);
    });
    // Only the modern look has a label for the count alone.
    LookScope look(UiStyle::modern);
    open(false);
    auto* list = nav->window->findChild<PagedListNotifier*>();
    ASSERT_NE(list, nullptr);
    auto count = [&] {
        auto* l = nav->window->findChild<QLabel*>(u"goods-management-summary-count"_s);
        return l ? l->text() : QString();
    };
    for (const int loaded : {20, 40, 45}) {
        SCOPED_TRACE(loaded);
        // The first 20 rows come from open() itself; the later totals each need one more page.
        if (loaded > GoodsFixture::kPageSize)
            launchDetached([list = QPointer<PagedListNotifier>(list)]() -> QCoro::Task<void> {
                // The task runs on its own, so the guarded pointer covers a list destroyed before
                // the task starts.
                if (list)
                    co_await list->loadMore();
            });
        const QString expected = u"共 %1 个商品"_s.arg(loaded);
        EXPECT_TRUE(QTest::qWaitFor([&] { return count() == expected; }, kBound)) << count().toStdString();
        EXPECT_EQ(list->itemCount(), loaded);
    }
}

TEST_F(GoodsPageTest, PrintOpensTheLabelPage)
{
    open(false);
    ASSERT_TRUE(rowsShown());
    auto* print = nav->window->findChild<QAbstractButton*>(u"goods-management-print"_s);
    ASSERT_NE(print, nullptr);
    print->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->window->findChild<TagGoodsPage*>() != nullptr; }, kBound));
}

// Answers come back newest first: the older ones, arriving after it, must not replace its rows
// or its stock total.
TEST_F(GoodsPageTest, OnlyTheLastOfTwentySearchesShows)
{
    // Sends twenty searches in a row and lets the last be answered first. The page has to drop
    // each older answer although it arrives later and is valid in itself.
    constexpr int kSearches = 20;
    server.on(R::kGoodsListCode, [](const LoopbackRequest& r) {
        const QString filter = r.param(u"FilterStr"_s);
        // The number is cut from the search text: "q7" gives 7, and with it row S7 and a stock of
        // 7. The load without a search text gives 0.
        const int n = filter.isEmpty() ? 0 : filter.mid(1).toInt();
        JsonMap page{{u"DataArr"_s,
                      JsonList{GoodsFixture::row(u"S"_s + QString::number(n), u"搜"_s + filter,
                                                 u"C"_s + QString::number(n), 1.0, u"T1"_s)}},
                     {u"SumTotalInfo"_s, JsonMap{{u"STOCKQTY"_s, n}}}};
        // The delay shrinks as the number grows: q1 waits 190 ms, q7 130 ms and q20 none. The
        // opening load is answered at once.
        return LoopbackReply::ok(page).after(filter.isEmpty() ? 0 : (kSearches - n) * 10);
    });
    // Every posted request answered: the late ones have been read too.
    int finished = 0;
    // Ends with the test: replies still finishing in tear-down must not count into a dead frame.
    QObject counting;
    // Connected before open(), so that the replies to the page's very first requests are counted
    // too.
    QObject::connect(&AppNetwork::manager(), &QNetworkAccessManager::finished, &counting, [&](QNetworkReply* reply) {
        // Replies of earlier tests' servers may still end meanwhile.
        finished += reply->operation() == QNetworkAccessManager::PostOperation && reply->url().port() == server.port();
    });
    // Counts the posts of every kind, not just the list's, because the finished replies are
    // counted the same way; the two totals could not meet otherwise.
    auto posted = [&] {
        int n = 0;
        for (const LoopbackRequest& r : server.requests())
            n += r.method == "POST";
        return n;
    };
    open(false);
    // The opening load has to be on screen first, so that only the searches compete with each
    // other.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return nav->window->findChild<QWidget*>(u"goods-row-S0"_s) != nullptr; }, kBound));
    auto* search = nav->window->findChild<LegacySearchBar*>(u"goods-management-search"_s);
    ASSERT_NE(search, nullptr);
    for (int i = 1; i <= kSearches; ++i) {
        search->field()->setText(u"q"_s + QString::number(i));
        QTest::keyClick(search->field(), Qt::Key_Return);
    }
    // Each Return sends a request of its own, even while earlier ones are open: twenty searches
    // and the opening load make 21.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent().size() == kSearches + 1; }, kBound));
    // Without this wait the checks could pass before the older answers had even arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == posted(); }, kBound)) << finished << " of " << posted();
    NavHarness::settle();
    EXPECT_NE(nav->window->findChild<QWidget*>(u"goods-row-S20"_s), nullptr);
    // Counts the visible rows only, so a row merely hidden does not count as shown.
    int rows = 0;
    for (QWidget* w : nav->window->findChildren<QWidget*>())
        rows += w->objectName().startsWith(u"goods-row-"_s) && w->isVisible();
    EXPECT_EQ(rows, 1);
    // Rows and stock must come from the same answer: one row, and the 20 of the last search.
    EXPECT_EQ(nav->window->findChild<QWidget*>(u"goods-management-summary"_s)->accessibleName(),
              u"有1个商品，本店库存数量：20"_s);
}

// A further page adds its own rows under the ones shown: rebuilding the loaded rows on every page
// makes a long list slower with each page.
TEST_F(GoodsPageTest, AFurtherPageKeepsTheRowsAlreadyBuilt)
{
    // Three full pages, P0 to P59: the first is loaded by open(), the other two by the loop below.
    JsonList catalogue;
    for (int i = 0; i < 3 * GoodsFixture::kPageSize; ++i)
        catalogue.append(GoodsFixture::row(u"P%1"_s.arg(i), u"商品 %1"_s.arg(i), u"C%1"_s.arg(i), 1.0 + i, u"T1"_s));
    server.on(R::kGoodsListCode, [catalogue](const LoopbackRequest& r) {
        return LoopbackReply::ok(GoodsQuery::page(catalogue, r.param(u"PN"_s).toLongLong(), GoodsFixture::kPageSize));
    });
    open(false);
    // Returns a list so that a row present twice is noticed. isHidden() is true only for a widget
    // hidden itself, so a row counts even if its parent is not on screen.
    auto rowsNamed = [&](const QString& id) {
        QList<QWidget*> found;
        for (QWidget* w : nav->window->findChildren<QWidget*>(u"goods-row-"_s + id))
            if (!w->isHidden())
                found << w;
        return found;
    };
    // P19 is the last row of the first page, so the page is complete once it is there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowsNamed(u"P19"_s).size() == 1; }, kBound));
    auto* list = nav->window->findChild<PagedListNotifier*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->itemCount(), GoodsFixture::kPageSize);
    // Guarded pointers turn null when a row is destroyed. A rebuilt row can then never pass for
    // the old one by landing at the same address.
    QList<QPointer<QWidget>> firstPage;
    for (int i = 0; i < GoodsFixture::kPageSize; ++i)
        firstPage << rowsNamed(u"P%1"_s.arg(i)).value(0);
    // The texts of the rows shown are measured once per width: the layout of a further page asks
    // every row again, and measuring them all again made each page slower than the last.
    const auto measures = [&] {
        // One number for each label or cell in a fixed order, so that comparing two lists reveals
        // a single text measured again.
        QList<int> counts;
        for (const QPointer<QWidget>& row : firstPage) {
            for (const ElidedLabel* label : row->findChildren<ElidedLabel*>())
                counts << label->measureCount();
            // A row that paints its texts measures them itself.
            if (const auto* cell = qobject_cast<const GoodsCell*>(row.data()))
                counts << cell->measureCount();
        }
        return counts;
    };
    const QList<int> measuredOnFirstPage = measures();
    ASSERT_FALSE(measuredOnFirstPage.isEmpty());
    // Counts that were zero throughout would stay equal for ever and prove nothing, so some
    // measuring must have happened first.
    ASSERT_GT(std::accumulate(measuredOnFirstPage.cbegin(), measuredOnFirstPage.cend(), 0), 0)
        << "the first page's texts were measured";

    for (int page = 2; page <= 3; ++page) {
        SCOPED_TRACE(testing::Message() << "page " << page);
        const int loaded = list->itemCount();
        launchDetached([list = QPointer<PagedListNotifier>(list)]() -> QCoro::Task<void> {
            if (list)
                co_await list->loadMore();
        });
        // The row count alone could be right while the load is still ending, so the loading flag
        // must be down as well.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return list->itemCount() == loaded + GoodsFixture::kPageSize && !list->loading(); }, kBound));
        NavHarness::settle();
        // Widgets given to deleteLater() live until this event is handled. Handling it now makes
        // sure that a replaced row is gone before the rows are compared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (int i = 0; i < GoodsFixture::kPageSize; ++i) {
            const QList<QWidget*> shown = rowsNamed(u"P%1"_s.arg(i));
            ASSERT_EQ(shown.size(), 1) << "row " << i;
            EXPECT_EQ(shown.first(), firstPage.at(i).data()) << "row " << i << " was built again";
        }
        // Page 2 begins with P20 and page 3 with P40, which is the count of rows before the load.
        EXPECT_EQ(rowsNamed(u"P%1"_s.arg(loaded)).size(), 1) << "the new page's first row";
        EXPECT_EQ(measures(), measuredOnFirstPage) << "the rows already shown were measured again";
    }

    // Choosing rows moves the mark between them; no row is built again.
    const auto marked = [&] {
        QStringList ids;
        for (GoodsCell* cell : nav->window->findChildren<GoodsCell*>())
            if (cell->objectName().startsWith(u"goods-row-"_s) && !cell->isHidden() && cell->isSelected())
                ids << cell->objectName().mid(10);
        // The ten characters of "goods-row-" are cut off above, so "goods-row-P5" is listed as P5.
        return ids;
    };
    for (const QString& id : {u"P5"_s, u"P7"_s}) {
        SCOPED_TRACE(id.toStdString());
        QWidget* row = rowsNamed(id).value(0);
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, row->height() / 2));
        // The whole list is compared, so after the click on P7 the mark on P5 must be gone as
        // well.
        EXPECT_TRUE(QTest::qWaitFor([&] { return marked() == QStringList{id}; }, kBound))
            << "marked: " << marked().join(u',').toStdString();
        NavHarness::settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The first page's rows are still the very widgets noted at the start, after two more
        // pages and a change of mark.
        for (int i = 0; i < GoodsFixture::kPageSize; ++i)
            EXPECT_EQ(rowsNamed(u"P%1"_s.arg(i)).value(0), firstPage.at(i).data()) << "row " << i << " was built again";
    }
}
