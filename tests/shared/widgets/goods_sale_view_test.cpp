/*
 * Runs the goods sale view in a window against a loopback server and checks what it asks for,
 * shows and reports. The fixture plays the cashier page: it owns the cart, lends it to the view
 * through the options, and updates it from the reported models. The first type page leads to the
 * first goods page, whose rows take their quantities from the cart; steppers and scans come back
 * through the callback. A typical test calls open(), waits for a number of items, acts, and then
 * reads the server's request log. Request building and column counting are tested without a
 * window.
 */
#include "shared/widgets/goods_sale_view.h"

#include "core/app/deploy_settings.h"
#include "core/net/api.h"
#include "core/session/session.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "shared/sale/pos_retail_calc.h"
#include "shared/widgets/goods_cells.h"
#include "shared/widgets/goods_requests.h"
#include "support/goods_fixture.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Upper limit in milliseconds for a wait. A wait ends as soon as its condition holds, so the full
// time is spent only when a check is about to fail.
constexpr int kBound = 5000;
// The view asks this interface when the options name no other. Tests put kPointsCode in its place
// to get a view without scanner-gun mode.
const QString kListCode = u"21002030101_v2"_s;
const QString kPointsCode = u"21002030105_v1"_s;
const QString kLookupCode = u"21002030110"_s;
const QString kCola = u"6901000000011"_s;

// A view in a shown window over the goods fixture, with a page that keeps the cart as the retail
// cashier does and logs every reported model.
class GoodsSaleViewTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the goods fixture below is built on its server. The shop ID
        // given to the session here is the one that lookups later carry.
        LoopbackTest::SetUp();
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"900101"_s}}), u"sid"_s);
        // The add entry opens the goods editor, which checks its permission: this user holds it.
        grantEveryPermission();
        // catalogue() is virtual and is called from SetUp(), when the derived fixture is complete,
        // so its override supplies the rows. A call from this class's constructor would get the
        // default goods.
        goods = std::make_unique<GoodsFixture>(server, catalogue());
    }
    void TearDown() override
    {
        // The view holds pointers to the cart and the controller and sits in the window of `nav`,
        // so it goes first. The goods fixture goes before the base takes down the server it was
        // built on.
        delete view;
        nav.reset();
        goods.reset();
        LoopbackTest::TearDown();
    }
    virtual JsonList catalogue() { return GoodsFixture::defaultGoods(); }

    // Gives new options at each call, all pointing at the same cart and controller of this
    // fixture. Tests change a field or two before passing them on.
    GoodsSaleView::Options options()
    {
        return GoodsSaleView::Options{.cart = &cart,
                                      .onChanged =
                                          [this](const GoodsModel& g) {
                                              reported.append(g);
                                              // Taken down before the cart is updated. The model
                                              // shares its values with the row or cart line, so
                                              // reading them later would give the latest quantity
                                              // instead of this one.
                                              reportedQuantities.append(g.SALEQTY());
                                              PosRetailCalc::cartChanged(cart, g);
                                          },
                                      .controller = &controller};
    }
    // Builds the view and waits for its first goods page (or the request named) to be asked for.
    GoodsSaleView* open(GoodsSaleView::Options o, QSize window = QSize(1300, 800), QString firstRequest = {})
    {
        // Replaces the window of an earlier open(). Tests that open again delete the old view
        // first, so that its end comes before the new window is set up.
        nav = std::make_unique<NavHarness>(window);
        root = nav->setRoot(u"CashierPage"_s);
        new QVBoxLayout(root);
        root->layout()->setContentsMargins(0, 0, 0, 0);
        view = new GoodsSaleView(std::move(o), root);
        root->layout()->addWidget(view);
        view->show();
        nav->window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(nav->window.get()));
        // Counts what is in the server's log, old entries included. A test that opens again and
        // needs a new request to be seen has to clear the log first.
        EXPECT_TRUE(waitForRequests(firstRequest.isEmpty() ? view->options().interfaceCode : firstRequest, 1));
        settle();
        return view;
    }
    // Passes on `n` or more requests, so it shows that enough have come and not that there were no
    // extra ones. Tests that need an exact number compare the size afterwards.
    bool waitForRequests(const QString& code, qsizetype n)
    {
        return QTest::qWaitFor([&] { return server.requestsFor(code).size() >= n; }, kBound);
    }
    // Lets answers on their way arrive and the grid place its rows.
    void settle()
    {
        // The order matters: answers first, then the layout of the rows they bring, then the
        // widgets given up with deleteLater(). Without the last step findChild() could still
        // return a cell that is already discarded.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !loading(); }, kBound));
        NavHarness::settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Read from the screen: loading means that the footer is visible with its processing text. No
    // view or no footer counts as not loading, so settle() does not wait then.
    bool loading() const
    {
        const auto* footer = view ? view->findChild<QLabel*>(u"goods-sale-footer"_s) : nullptr;
        return footer && footer->isVisible()
            && footer->text() == RefreshTexts::footer(RefreshIndicator::processing, false);
    }
    // Needs the exact count, and is satisfied at once if the view already has it. After a reload
    // that brings the same number of rows it proves nothing, so such tests look at the request
    // log.
    bool waitForItems(qsizetype n)
    {
        return QTest::qWaitFor([&] { return view->items().size() == n; }, kBound);
    }
    QLineEdit* searchField() const { return view->findChild<LegacySearchBar*>(u"goods-sale-search"_s)->field(); }
    // Null when the view has no scanner-gun mode, which one test relies on.
    QCheckBox* scanGunRow() const { return view->findChild<QCheckBox*>(u"goods-sale-scan-gun-mode"_s); }
    // Null also for a row that exists but is far out of view, since such rows have no widget.
    GoodsSaleCell* cell(const QString& id) const { return view->findChild<GoodsSaleCell*>(u"goodsSale.cell:"_s + id); }
    QWidget* badge(const QString& id) const { return view->findChild<QWidget*>(u"goodsSale.quantityBadge:"_s + id); }
    bool badgeShown(const QString& id) const
    {
        QWidget* b = badge(id);
        // Asks about visibility relative to the view, and a badge that was not built counts as not
        // shown.
        return b && b->isVisibleTo(view);
    }
    QAbstractScrollArea* grid() const { return view->findChild<QAbstractScrollArea*>(u"goods-sale-grid"_s); }
    void plus(const QString& id)
    {
        auto* button = cell(id)->findChild<QWidget*>(u"GoodsQtyStepper.plus"_s);
        ASSERT_NE(button, nullptr) << id.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Works as a scanner gun does: the code arrives as key presses and ends with Return. The keys
    // go in at the cursor, so text left in the field would become part of the code.
    void scanGun(const QString& typed)
    {
        QTest::keyClicks(searchField(), typed);
        QTest::keyClick(searchField(), Qt::Key_Return);
    }
    // Resizes the window until the grid's viewport is exactly this wide.
    void setGridWidth(int width)
    {
        // The window is wider than the grid by whatever stands beside it, so the difference is
        // added to the window's width: at 1100 with 1012 wanted, the window shrinks by 88. The
        // layout may shift in answer, hence up to four rounds.
        for (int i = 0; i < 4 && grid()->viewport()->width() != width; ++i) {
            nav->resize(QSize(nav->window->width() + width - grid()->viewport()->width(), nav->window->height()));
            NavHarness::settle();
        }
        ASSERT_EQ(grid()->viewport()->width(), width);
    }

    std::unique_ptr<GoodsFixture> goods;
    std::unique_ptr<NavHarness> nav;
    QWidget* root = nullptr;
    // Turns null when the window destroys the view along with itself, so a later delete has
    // nothing to do.
    QPointer<GoodsSaleView> view;
    GoodsSaleController controller;
    QList<GoodsModel> cart;
    QList<GoodsModel> reported;
    // Each report's quantity as it was then; the models themselves go on changing.
    QList<qint64> reportedQuantities;
};

// Enough goods for three pages, every row of type T1 but the last five of T2.
class GoodsSaleViewPagedTest : public GoodsSaleViewTest
{
protected:
    JsonList catalogue() override
    {
        // The view receives 20 rows to a page, so 45 goods come as 20, 20 and 5. P41 to P45 are
        // the five of type T2, all beyond the second page.
        JsonList rows;
        for (int i = 1; i <= 45; ++i)
            rows.append(GoodsFixture::row(u"P%1"_s.arg(i), u"商品 %1"_s.arg(i), u"69%1"_s.arg(i, 11, 10, QChar(u'0')),
                                          i, i > 40 ? u"T2"_s : u"T1"_s));
        return rows;
    }
};

// Rows whose price is no amount as the server may send it, and one plain row.
class GoodsSaleViewBadPriceTest : public GoodsSaleViewTest
{
protected:
    JsonList catalogue() override
    {
        // In turn a number that is finite but absurdly large, a text beyond the range of a double,
        // a text without a number, and the text NaN. Both numeric and text prices thus have a bad
        // example.
        const Json prices[] = {Json(1e308), Json(u"1e400"_s), Json(u"abc"_s), Json(u"NaN"_s)};
        JsonList rows;
        int n = 0;
        for (const Json& price : prices) {
            ++n;
            JsonMap row =
                GoodsFixture::row(u"B%1"_s.arg(n), u"坏价 %1"_s.arg(n), u"690200000000%1"_s.arg(n), 1, u"T1"_s);
            // The row is first made with a price of 1 and then overwritten, because these values
            // are Json of different kinds.
            row.insert(u"PRICE"_s, price);
            rows.append(row);
        }
        // One good row among the bad ones, to show that refusing a price does not stop the others
        // from being sold.
        rows.append(GoodsFixture::row(u"OK"_s, u"好价"_s, u"6902000000099"_s, 2.5, u"T1"_s));
        return rows;
    }
};

} // namespace

// ---- The list request -------------------------------------------------------------------------

TEST(GoodsListRequest, KeysGoInTheServersOrderAndOnlyWhenSet)
{
    using Q = GoodsRequests::GoodsListQuery;
    struct Case
    {
        const char* name;
        Q query;
        QStringList keys;
    };
    // An empty text counts as set and is sent; a key is left out only if its optional holds
    // nothing. That is why the first case has TypeID and the second does not.
    const Case cases[] = {
        {"the cashier's first page", Q{.page = 1, .typeId = u""_s}, {u"PN"_s, u"status"_s, u"Mode"_s, u"TypeID"_s}},
        {"nothing chosen yet", Q{.page = 3}, {u"PN"_s, u"status"_s, u"Mode"_s}},
        {"an empty filter is still sent",
         Q{.page = 1, .filter = u""_s},
         {u"PN"_s, u"FilterStr"_s, u"status"_s, u"Mode"_s}},
        {"a shop of its own", Q{.page = 2, .shopId = u"S9"_s}, {u"PN"_s, u"status"_s, u"Mode"_s, u"ShopId"_s}},
        {"everything",
         Q{.page = 1, .filter = u"可乐"_s, .shopId = u"S9"_s, .typeId = u"T2"_s},
         {u"PN"_s, u"FilterStr"_s, u"status"_s, u"Mode"_s, u"ShopId"_s, u"TypeID"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonMap params = GoodsRequests::goodsListParams(c.query);
        // The list is compared in order, so a key in the wrong place fails as surely as a missing
        // or an extra one.
        EXPECT_EQ(params.keys(), c.keys);
        EXPECT_TRUE(params.value(u"PN"_s).isInt());
        EXPECT_EQ(params.value(u"PN"_s).intValue(), c.query.page);
        EXPECT_TRUE(params.value(u"status"_s).isInt());
        // Page 1 or 3, filtered or not, status and Mode go out as the number -1.
        EXPECT_EQ(params.value(u"status"_s).intValue(), -1);
        EXPECT_TRUE(params.value(u"Mode"_s).isInt());
        EXPECT_EQ(params.value(u"Mode"_s).intValue(), -1);
        if (c.query.filter) {
            EXPECT_EQ(params.value(u"FilterStr"_s).stringValue(), *c.query.filter);
        }
        if (c.query.shopId) {
            EXPECT_EQ(params.value(u"ShopId"_s).stringValue(), *c.query.shopId);
        }
        if (c.query.typeId) {
            EXPECT_EQ(params.value(u"TypeID"_s).stringValue(), *c.query.typeId);
        }
    }
}

TEST(GoodsListRequest, AnswersBecomeRowsAndTheirPaging)
{
    // Mixes the types an answer may hold: the numeric ID 7 must read as the text "7", the text
    // price "2.5" as the number 2.5, and the bare "x" must be dropped, which leaves two rows out
    // of three.
    const std::optional<Json> data = Json::parse(QByteArrayView(
        R"({"PageData":{"PN":2,"PageNumber":3,"DataArr":[{"ID":"G1","NAME":"可乐"},{"ID":7,"PRICE":"2.5"},"x"]}})"));
    ASSERT_TRUE(data);
    const PageResult<GoodsModel> page = GoodsRequests::goodsListFrom(*data);
    ASSERT_EQ(page.items.size(), 2) << "entries that are not records are dropped";
    EXPECT_EQ(page.items[0].NAME(), u"可乐"_s);
    EXPECT_EQ(page.items[1].ID(), u"7"_s);
    EXPECT_EQ(page.items[1].PRICE(), 2.5);
    ASSERT_TRUE(page.pageData);
    EXPECT_EQ(page.pageData->PN(), 2);
    EXPECT_EQ(page.pageData->PageNumber(), 3);
}

TEST_F(GoodsSaleViewTest, TheListGoesToTheInterfaceItIsGiven)
{
    for (const QString& code : {kListCode, kPointsCode}) {
        // Clears the log at each turn, so the count of 1 belongs to this call.
        server.clearRequests();
        const PageResult<GoodsModel> page =
            awaitTask(GoodsRequests::goodsList(code, GoodsRequests::GoodsListQuery{.page = 1, .filter = u"可乐"_s}));
        EXPECT_EQ(server.requestsFor(code).size(), 1) << code.toStdString();
        ASSERT_EQ(page.items.size(), 1);
        EXPECT_EQ(page.items[0].ID(), u"G1"_s);
    }
}

// ---- Loading ----------------------------------------------------------------------------------

TEST_F(GoodsSaleViewTest, TheFirstGoodsPageWaitsForTheFirstTypePage)
{
    // Holds the type page back by 150 ms, which gives a goods request that did not wait for it
    // time to arrive first and be noticed.
    goods->setTypesDelay(150);
    std::optional<bool> typesShownWhenAsked;
    // Runs when the server gets a goods page request. Only the first one is recorded: whether the
    // row of type T1 was already in the sidebar at that moment.
    goods->onGoodsPage([&](const LoopbackRequest&) {
        if (!typesShownWhenAsked)
            typesShownWhenAsked = view->findChild<QAbstractButton*>(u"GoodsTypeSidebar.row.T1"_s) != nullptr;
    });
    open(options());
    ASSERT_TRUE(waitForItems(7));
    EXPECT_EQ(typesShownWhenAsked, std::optional<bool>(true)) << "the grid must not load before the type sidebar";
    const LoopbackRequest first = server.requestsFor(kListCode).first();
    // The wire carries the keys in signing order; their own order is the request table's above.
    QStringList keys = first.paramNames();
    // Takes out the keys that belong to the signed envelope, so that what remains are the
    // parameters of the list request itself.
    keys.removeIf([](const QString& k) {
        return QStringList{u"InterfaceCode"_s, u"appid"_s, u"timestamp"_s, u"signature"_s}.contains(k);
    });
    keys.sort();
    EXPECT_EQ(keys, (QStringList{u"Mode"_s, u"PN"_s, u"TypeID"_s, u"status"_s}));
    EXPECT_FALSE(first.hasParam(u"ShopId"_s)) << "the cashier gives no shop";
    EXPECT_FALSE(first.hasParam(u"FilterStr"_s));
    EXPECT_EQ(first.param(u"PN"_s), u"1"_s);
    EXPECT_EQ(first.param(u"status"_s), u"-1"_s);
    EXPECT_EQ(first.param(u"Mode"_s), u"-1"_s);
    // The key list above shows that TypeID is sent; here its value is the empty text, meaning that
    // no type is chosen.
    EXPECT_EQ(first.param(u"TypeID"_s), u""_s);
    EXPECT_EQ(server.requestsFor(kListCode).size(), 1);
}

TEST_F(GoodsSaleViewPagedTest, AChosenTypeReloadsFromPageOne)
{
    // A window this narrow gives one column, and its low height makes 20 rows overflow, so there
    // is an end to scroll to.
    open(options(), QSize(839, 500));
    ASSERT_TRUE(waitForItems(20));
    grid()->verticalScrollBar()->setValue(grid()->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitForItems(40)) << "scrolling to the end loads the next page";
    EXPECT_EQ(server.requestsFor(kListCode).last().param(u"PN"_s), u"2"_s);
    // Lets the second page finish before the type changes, so that its answer cannot mix with the
    // rows of the new type.
    settle();

    QTest::mouseClick(view->findChild<QAbstractButton*>(u"GoodsTypeSidebar.row.T2"_s), Qt::LeftButton);
    ASSERT_TRUE(waitForItems(5));
    const LoopbackRequest last = server.requestsFor(kListCode).last();
    EXPECT_EQ(last.param(u"PN"_s), u"1"_s);
    EXPECT_EQ(last.param(u"TypeID"_s), u"T2"_s);
    EXPECT_EQ(view->items().first().ID(), u"P41"_s);
    // Staying at the old scroll position would open the short new list at its end, or past it.
    EXPECT_EQ(grid()->verticalScrollBar()->value(), 0);
}

TEST_F(GoodsSaleViewTest, ControllerReloadsTheAttachedViewAndNothingOnceDetached)
{
    open(options());
    ASSERT_TRUE(waitForItems(7));
    const qsizetype before = server.requestsFor(kListCode).size();
    // awaitTask() returns once the load is done, so the request count can be compared exactly
    // without another wait.
    awaitTask(controller.loadData());
    EXPECT_EQ(server.requestsFor(kListCode).size(), before + 1);
    EXPECT_EQ(server.requestsFor(kListCode).last().param(u"PN"_s), u"1"_s);

    GoodsSaleController other;
    GoodsSaleView::Options o = options();
    o.controller = &other;
    // Handing the view another controller must detach the first one as well: its view() becomes
    // null, and its loadData() then completes without a request.
    view->setOptions(o);
    EXPECT_EQ(controller.view(), nullptr);
    EXPECT_EQ(other.view(), view.data());
    awaitTask(controller.loadData());
    EXPECT_EQ(server.requestsFor(kListCode).size(), before + 1);
    delete view;
    // Deleting the view clears the pointer its controller holds, so the call below ends quietly
    // instead of reaching a dead view.
    EXPECT_EQ(other.view(), nullptr);
    awaitTask(other.loadData());
    EXPECT_EQ(server.requestsFor(kListCode).size(), before + 1);

    // A controller deleted before its view: the view's own end must not reach it.
    auto* early = new GoodsSaleController;
    o.controller = early;
    open(o);
    ASSERT_EQ(early->view(), view.data());
    delete early;
    delete view;
    EXPECT_TRUE(view.isNull());
}

TEST_F(GoodsSaleViewPagedTest, RefreshKeysAndAPullAtTheTopReloadFromPageOne)
{
    struct Case
    {
        const char* name;
        std::function<void()> pull;
    };
    const Case cases[] = {
        {"F5", [this] { QTest::keyClick(grid(), Qt::Key_F5); }},
        {"Ctrl+R", [this] { QTest::keyClick(grid(), Qt::Key_R, Qt::ControlModifier); }},
        {"wheel up at the top",
         [this] {
             // At value 0 there is nothing left to scroll up to, so the wheel step, a positive
             // 120, can only mean a pull.
             grid()->verticalScrollBar()->setValue(0);
             const QPoint at = grid()->viewport()->rect().center();
             QWheelEvent wheel(at, grid()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(grid()->viewport(), &wheel);
         }},
    };
    open(options(), QSize(839, 500));
    ASSERT_TRUE(waitForItems(20));
    grid()->setFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loads the second page first. Falling from 40 rows back to 20 is then visible proof of a
        // reload, which 20 to 20 would not be.
        grid()->verticalScrollBar()->setValue(grid()->verticalScrollBar()->maximum());
        ASSERT_TRUE(waitForItems(40));
        settle();
        const qsizetype before = server.requestsFor(kListCode).size();
        c.pull();
        ASSERT_TRUE(waitForItems(20)) << "the rows start again at page 1";
        ASSERT_GT(server.requestsFor(kListCode).size(), before);
        // Index `before` is the first request made after the pull. The last one would not do,
        // since further requests may follow it.
        EXPECT_EQ(server.requestsFor(kListCode).at(before).param(u"PN"_s), u"1"_s);
        settle();
    }
}

TEST_F(GoodsSaleViewTest, LoadFailuresAreShownOnlyWhenAsked)
{
    for (const bool showErrors : {false, true}) {
        SCOPED_TRACE(showErrors);
        GoodsSaleView::Options o = options();
        o.showErrors = showErrors;
        delete view;
        open(o);
        ASSERT_TRUE(waitForItems(7));
        goods->failNextGoodsPage(u"商品列表暂不可用"_s);
        // The history is shared and keeps growing, so just the entries added from here on are
        // counted.
        const qsizetype before = Hud::history().size();
        awaitTask(controller.loadData());
        EXPECT_EQ(Hud::history().mid(before).count(u"商品列表暂不可用"_s), showErrors ? 1 : 0);
        // The failed reload must not empty the grid: the seven rows of the earlier load are still
        // there.
        EXPECT_EQ(view->items().size(), 7) << "rows already shown stay";
    }
}

// A first page that fails is a failure in the grid's place, with the framework's text for it and a
// retry, never the empty state that says nothing matched.
TEST_F(GoodsSaleViewTest, AFailedFirstPageSaysItFailedAndRetries)
{
    const QString unreadable = u"未能读取数据，因为它的格式不正确。"_s;
    const struct
    {
        const char* name;
        std::optional<LoopbackReply> reply; // the first goods page's answer; none: the server goes
        QString text;
    } cases[] = {
        {"an HTML page with status 200",
         LoopbackReply::raw("<html><body>502 Bad Gateway</body></html>", 200, "text/html"), unreadable},
        {"unreadable JSON", LoopbackReply::raw(R"({"success":1,"data":{"DataArr":[{"ID":)", 200, "application/json"),
         unreadable},
        {"a time-out", LoopbackReply::ok().after(20'000), u"请求超时。"_s},
        {"a reset while the page is asked", std::nullopt, u"似乎已断开与互联网的连接。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delete view;
        // Each case waits for its own first page, not for one an earlier case asked for.
        server.clearRequests();
        // Far shorter than the 20 seconds the slow answers take, so the time-out case ends
        // quickly. The setting lives in the shared Api instance and is put back before the retry.
        Api::instance().setTimeout(std::chrono::milliseconds(300));
        // The case without a reply stands for a server that goes away. Its answer is held back for
        // 20 seconds, so that the server can be stopped before it is sent.
        server.once(kListCode, c.reply.value_or(LoopbackReply::ok().after(20'000)));
        GoodsSaleView::Options o = options();
        o.showErrors = true;
        const qsizetype before = Hud::history().size();
        open(o);
        if (!c.reply) {
            server.stop();
            ASSERT_TRUE(server.start());
            // The restarted server may listen at another address, so the base is set again; the
            // retry below would otherwise go to the old one.
            DeploySettings::override(DeploySettings::kBusinessServerBase, server.baseUrl());
        }
        QWidget* failed = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Looked up again at each try, because the failure widget may not exist yet. The
                // last try leaves it in `failed` for the checks that follow.
                failed = view->findChild<QWidget*>(u"goods-sale-failed"_s);
                return failed && failed->isVisibleTo(view);
            },
            kBound));
        EXPECT_EQ(failed->findChild<QLabel*>(u"emptyHeading"_s)->text(), u"加载失败"_s);
        EXPECT_EQ(failed->findChild<QLabel*>(u"emptyMessage"_s)->text(), c.text);
        EXPECT_EQ(Hud::history().mid(before).count(c.text), 1);
        // Goes through all labels, because the empty state may exist as a hidden widget; it is an
        // error only if its text can be seen.
        for (QLabel* label : view->findChildren<QLabel*>())
            EXPECT_FALSE(label->isVisibleTo(view) && label->text() == u"找不到相关商品或服务信息"_s);

        Api::instance().setTimeout(Api::kDefaultTimeout);
        auto* retry = failed->findChild<QPushButton*>(u"goods-sale-retry"_s);
        ASSERT_NE(retry, nullptr);
        EXPECT_EQ(retry->text(), u"重新加载"_s);
        // The prepared answer was for one request, so this one gets the fixture's own seven goods.
        retry->click();
        ASSERT_TRUE(waitForItems(7));
        settle();
        EXPECT_TRUE(grid()->isVisibleTo(view));
        // Reads the same widget as before the retry: it is hidden when the rows arrive, and the
        // grid takes its place.
        EXPECT_FALSE(failed->isVisibleTo(view));
    }
}

// The grid waits for the first type page; when that fails the grid is never asked, and says so in
// its place with a retry that asks for the types again and then the goods.
TEST_F(GoodsSaleViewTest, AFailedTypePageLeavesTheGridSayingSoWithARetry)
{
    const QString typesCode = u"21002030104"_s;
    const QString unreadable = u"未能读取数据，因为它的格式不正确。"_s;
    server.once(typesCode, LoopbackReply::raw("<html><body>502 Bad Gateway</body></html>", 200, "text/html"));
    GoodsSaleView::Options o = options();
    o.showErrors = true;
    const qsizetype before = Hud::history().size();
    // Waits for the type request. The default would wait for a goods request, which must not come
    // while the types have failed.
    open(o, QSize(1300, 800), typesCode);
    QWidget* failed = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            failed = view->findChild<QWidget*>(u"goods-sale-failed"_s);
            return failed && failed->isVisibleTo(view);
        },
        kBound));
    EXPECT_EQ(failed->findChild<QLabel*>(u"emptyHeading"_s)->text(), u"加载失败"_s);
    EXPECT_EQ(failed->findChild<QLabel*>(u"emptyMessage"_s)->text(), unreadable);
    EXPECT_EQ(Hud::history().mid(before).count(unreadable), 1) << "told once, by the sidebar";
    for (QLabel* label : view->findChildren<QLabel*>())
        EXPECT_FALSE(label->isVisibleTo(view) && label->text() == u"找不到相关商品或服务信息"_s);
    EXPECT_TRUE(server.requestsFor(kListCode).isEmpty());

    auto* retry = failed->findChild<QPushButton*>(u"goods-sale-retry"_s);
    ASSERT_NE(retry, nullptr);
    retry->click();
    ASSERT_TRUE(waitForItems(7));
    settle();
    // One request that failed and one from the retry; the goods follow after the second.
    EXPECT_EQ(server.requestsFor(typesCode).size(), 2);
    EXPECT_NE(view->findChild<QAbstractButton*>(u"GoodsTypeSidebar.row.T1"_s), nullptr);
    EXPECT_TRUE(grid()->isVisibleTo(view));
    EXPECT_FALSE(failed->isVisibleTo(view));
}

TEST_F(GoodsSaleViewTest, AnEmptyAnswerShowsTheAddEntry)
{
    open(options());
    ASSERT_TRUE(waitForItems(7));
    searchField()->setText(u"没有这种商品"_s);
    QTest::keyClick(searchField(), Qt::Key_Return);
    ASSERT_TRUE(waitForItems(0));
    settle();
    EXPECT_EQ(server.requestsFor(kListCode).last().param(u"FilterStr"_s), u"没有这种商品"_s);
    auto* empty = view->findChild<EmptyView*>();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisibleTo(view));
    EXPECT_EQ(empty->findChild<QLabel*>(u"emptyHeading"_s)->text(), u"找不到相关商品或服务信息"_s);
    EXPECT_EQ(empty->findChild<QLabel*>(u"emptyMessage"_s)->text(), u"您可以尝试添加商品或服务"_s);
    auto* add = view->findChild<QPushButton*>(u"goods-sale-add"_s);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->text(), u"点击添加"_s);
    EXPECT_GE(add->width(), 64);
    EXPECT_GE(add->height(), 48);
    // The click must lead to a second page on top of the cashier. The permissions granted in
    // SetUp() are needed for it.
    add->click();
    NavHarness::settle();
    EXPECT_EQ(nav->names().size(), 2);
}

// ---- Quantities and the cart ------------------------------------------------------------------

TEST_F(GoodsSaleViewTest, RowsTakeTheirCartLinesQuantityDiscountAndPrice)
{
    // The line is in the cart before the view opens, so the quantities must come from matching IDs
    // at load time and not from a change made later.
    GoodsModel line(
        JsonMap{{u"ID"_s, u"G2"_s}, {u"SALEQTY"_s, 4}, {u"DISCOUNTRATE"_s, 0.8}, {u"DISCOUNTPRICE"_s, 1.6}});
    cart.append(line);
    open(options());
    ASSERT_TRUE(waitForItems(7));
    for (const GoodsModel& row : view->items()) {
        SCOPED_TRACE(row.ID().toStdString());
        if (row.ID() == u"G2") {
            EXPECT_EQ(row.SALEQTY(), 4);
            EXPECT_EQ(row.raw(u"DISCOUNTRATE"_s).realValue(), 0.8);
            EXPECT_EQ(row.DISCOUNTPRICE(), 1.6);
        } else if (cell(row.ID())) {
            EXPECT_EQ(row.SALEQTY(), 0);
            EXPECT_EQ(row.DISCOUNTPRICE(), row.PRICE());
            EXPECT_EQ(row.raw(u"DISCOUNTRATE"_s).intValue(), 1);
        }
    }
    EXPECT_EQ(cell(u"G2"_s)->findChild<QLineEdit*>(u"GoodsQtyStepper.field"_s)->text(), u"4"_s);
}

TEST_F(GoodsSaleViewTest, StepperChangesWriteTheCartLineOnceThereIsOne)
{
    open(options());
    ASSERT_TRUE(waitForItems(7));
    // This copy still refers to the view's own values object, so changes the view makes later can
    // be read through it.
    const GoodsModel row = view->items().first();
    plus(row.ID());
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].values().isSameObject(row.values())) << "no cart line yet: the row's own model";
    ASSERT_EQ(cart.size(), 1);

    // The page keeps a line of its own, another object than the row.
    cart[0] = GoodsModel(cart[0].values().shallowCopy());
    plus(row.ID());
    ASSERT_EQ(reported.size(), 2);
    EXPECT_TRUE(reported[1].values().isSameObject(cart[0].values()));
    EXPECT_EQ(cart[0].SALEQTY(), 2);
    EXPECT_EQ(row.SALEQTY(), 2) << "the row follows its cart line";
    EXPECT_EQ(reportedQuantities, (QList<qint64>{1, 2}));
}

TEST_F(GoodsSaleViewTest, ThreeScansOfOneCodeRaiseTheLineOneByOne)
{
    open(options());
    ASSERT_TRUE(waitForItems(7));
    QTest::mouseClick(scanGunRow(), Qt::LeftButton);
    ASSERT_TRUE(view->scanGunMode());
    // The codes are sent one after another without waiting for any lookup. Quantities 1, 2, 3 show
    // that they are worked off in turn; if they ran side by side, two could start from the same
    // quantity and report it twice.
    for (int i = 0; i < 3; ++i)
        scanGun(kCola);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reported.size() == 3; }, kBound));
    EXPECT_EQ(reportedQuantities, (QList<qint64>{1, 2, 3}));
    ASSERT_EQ(cart.size(), 1);
    EXPECT_EQ(cart[0].CODE(), kCola);
    EXPECT_EQ(cart[0].SALEQTY(), 3);
    EXPECT_TRUE(reported[2].values().isSameObject(cart[0].values())) << "later scans report the cart line";
    // The options give no shop here, so the lookup carries the shop of the logged-in session.
    EXPECT_EQ(server.requestsFor(kLookupCode).first().param(u"ShopId"_s), u"900101"_s);
}

// A price that is no amount never enters the cart: the row shows the empty value, neither its
// stepper nor a scan of its code sells it, and the cashier is told why each time.
TEST_F(GoodsSaleViewBadPriceTest, APriceThatIsNoAmountShowsTheEmptyValueAndIsNeverSold)
{
    const QString why = u"该商品价格无效，不能销售"_s;
    open(options());
    ASSERT_TRUE(waitForItems(5));
    for (const QString& id : {u"B1"_s, u"B2"_s, u"B3"_s, u"B4"_s}) {
        SCOPED_TRACE(id.toStdString());
        ASSERT_NE(cell(id), nullptr);
        EXPECT_EQ(cell(id)->findChild<QLabel*>(u"GoodsSaleCell.price"_s)->text(), u"￥\u2014"_s);
        // Counted afresh for each row, so that every refused step has to add a message of its own.
        const qsizetype told = Hud::history().count(why);
        plus(id);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Hud::history().count(why) == told + 1; }, kBound));
        EXPECT_TRUE(reported.isEmpty());
        EXPECT_TRUE(cart.isEmpty());
        auto* field = cell(id)->findChild<QLineEdit*>(u"GoodsQtyStepper.field"_s);
        EXPECT_FALSE(field->isVisibleTo(view));
        EXPECT_EQ(field->text(), u""_s) << "the refused step left no number behind";
    }

    QTest::mouseClick(scanGunRow(), Qt::LeftButton);
    const qsizetype told = Hud::history().count(why);
    // This is the code of B1, whose price is 1e308. The first wait below shows that the code was
    // really looked up, so the refusal comes after the answer.
    scanGun(u"6902000000001"_s);
    ASSERT_TRUE(waitForRequests(kLookupCode, 1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Hud::history().count(why) == told + 1; }, kBound));
    EXPECT_TRUE(reported.isEmpty()) << "a scanned code with no amount is not sold either";

    // Runs after all the refusals and still sells, so they have left nothing behind that blocks
    // the view.
    plus(u"OK"_s);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(cart.size(), 1);
    EXPECT_EQ(cell(u"OK"_s)->findChild<QLabel*>(u"GoodsSaleCell.price"_s)->text(), u"￥2.50"_s);
}

// ---- Search and scanner-gun mode --------------------------------------------------------------

TEST_F(GoodsSaleViewTest, InScannerGunModeEnterQueuesTheCodeAndKeepsTheField)
{
    open(options());
    ASSERT_TRUE(waitForItems(7));
    int checkouts = 0;
    // Stands for the page's own Enter action. Its context takes in the children of the root, so it
    // would fire if the search field let Return through.
    auto* checkout = new QShortcut(QKeySequence(Qt::Key_Return), root);
    checkout->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(checkout, &QShortcut::activated, [&] { ++checkouts; });
    const qsizetype pages = server.requestsFor(kListCode).size();
    QTest::mouseClick(scanGunRow(), Qt::LeftButton);
    ASSERT_TRUE(scanGunRow()->isChecked());
    EXPECT_TRUE(searchField()->hasFocus()) << "ticking the mode puts the focus in the field";

    struct Case
    {
        QString typed;
        bool looksUp;
    };
    // The blank entry sits between two real codes: it must clear the field and keep the focus like
    // the others, yet start no lookup.
    const Case cases[] = {{kCola, true}, {u"   "_s, false}, {u"6901000000028"_s, true}};
    qsizetype lookups = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        scanGun(c.typed);
        EXPECT_EQ(searchField()->text(), u""_s);
        EXPECT_TRUE(searchField()->hasFocus());
        if (c.looksUp) {
            ++lookups;
            ASSERT_TRUE(waitForRequests(kLookupCode, lookups));
            EXPECT_EQ(server.requestsFor(kLookupCode).last().param(u"Code"_s), c.typed);
        }
    }
    // Waiting for both sales first gives a wrongly queued blank code time to show up before the
    // lookups are counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reported.size() == 2; }, kBound));
    EXPECT_EQ(server.requestsFor(kLookupCode).size(), 2) << "blank text queues nothing";
    EXPECT_EQ(checkouts, 0) << "the page's Enter never fires from the field";
    EXPECT_EQ(server.requestsFor(kListCode).size(), pages) << "codes never filter the grid";
}

TEST_F(GoodsSaleViewTest, OutsideScannerGunModeEnterFiltersAndScanOnlySwitchesTheModeOn)
{
    open(options());
    ASSERT_TRUE(waitForItems(7));
    searchField()->setText(u"薯片"_s);
    QTest::keyClick(searchField(), Qt::Key_Return);
    ASSERT_TRUE(waitForItems(1));
    const LoopbackRequest filtered = server.requestsFor(kListCode).last();
    EXPECT_EQ(filtered.param(u"FilterStr"_s), u"薯片"_s);
    EXPECT_EQ(filtered.param(u"PN"_s), u"1"_s);
    EXPECT_TRUE(server.requestsFor(kLookupCode).isEmpty());

    auto* bar = view->findChild<LegacySearchBar*>(u"goods-sale-search"_s);
    // The icon is always there as a widget; only where the view can use a scanner gun is it a
    // button that can be clicked.
    EXPECT_NE(qobject_cast<QAbstractButton*>(bar->searchIcon()), nullptr) << "a capable view has the search button";
    ASSERT_NE(bar->scanButton(), nullptr);
    const qsizetype pages = server.requestsFor(kListCode).size();
    bar->scanButton()->click();
    NavHarness::settle();
    EXPECT_TRUE(view->scanGunMode());
    EXPECT_TRUE(scanGunRow()->isChecked());
    EXPECT_TRUE(searchField()->hasFocus());
    // Selected and not cleared: the first key of the next scan replaces the old filter text, so
    // the two cannot run together.
    EXPECT_EQ(searchField()->selectedText(), u"薯片"_s) << "the field's text is selected for the next scan";
    EXPECT_EQ(nav->names().size(), 1) << "no scanner dialog on a capable view";
    EXPECT_EQ(server.requestsFor(kListCode).size(), pages);
}

TEST_F(GoodsSaleViewTest, LookupsInFlightReportNothingAfterTheModeShopOrInterfaceChanges)
{
    struct Case
    {
        const char* name;
        std::function<void()> change;
        // Makes the view scan again, so a later code shows that the first lookup has finished.
        std::function<void()> restore;
    };
    // A click switches the mode over, so the same step turns it off as the change and on again as
    // the restoring step.
    const auto tick = [this] { QTest::mouseClick(scanGunRow(), Qt::LeftButton); };
    const Case cases[] = {
        {"mode switched off", tick, tick},
        {"shop changed",
         [] {
             // The login model is changed in place and the session then announces it. The mode
             // stays on through a change of shop, so this case has nothing to restore.
             Session::instance().loginModel()->values().insert(u"ShopID"_s, u"900102"_s);
             Session::instance().notifyChanged();
         },
         [] {}},
        {"interface changed",
         [this] {
             GoodsSaleView::Options o = options();
             // On the other interface the view has no scanner-gun mode at all, so restoring takes
             // both the old options and a new tick.
             o.interfaceCode = kPointsCode;
             view->setOptions(o);
         },
         [this, tick] {
             view->setOptions(options());
             tick();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Logs in afresh at each turn, because the shop case leaves the session with shop 900102.
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"900101"_s}}), u"sid"_s);
        delete view;
        reported.clear();
        reportedQuantities.clear();
        cart.clear();
        server.clearRequests();
        open(options());
        ASSERT_TRUE(waitForItems(7));
        tick();
        // Keeps the first lookup unanswered for 150 ms, which leaves time for the change to take
        // effect while it is in flight.
        goods->setLookupDelay(150);
        bool changed = false;
        goods->onLookup([&](const LoopbackRequest&) {
            // exchange() returns the former value, so the change runs for the first lookup and not
            // for the second. It is queued so that it happens after the server's handler has
            // returned, not in the middle of it.
            if (!std::exchange(changed, true))
                QMetaObject::invokeMethod(
                    view, [&] { c.change(); }, Qt::QueuedConnection);
        });
        scanGun(kCola);
        ASSERT_TRUE(waitForRequests(kLookupCode, 1));
        NavHarness::settle();
        c.restore();
        ASSERT_TRUE(view->scanGunMode());
        scanGun(u"6901000000028"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !reported.isEmpty(); }, kBound));
        EXPECT_EQ(reported.size(), 1);
        EXPECT_EQ(reported.first().CODE(), u"6901000000028"_s) << "the first lookup reported nothing";
        // Both codes did reach the server, so the missing report means that the first answer was
        // dropped and not that it was never asked for.
        EXPECT_EQ(server.requestsFor(kLookupCode).size(), 2);
        goods->setLookupDelay(0);
        // The handler refers to variables of this turn of the loop, so it is taken away before
        // they go out of scope.
        goods->onLookup({});
    }
}

TEST_F(GoodsSaleViewTest, AViewOnAnotherInterfaceFiltersByTheScannedCode)
{
    GoodsSaleView::Options o = options();
    o.interfaceCode = kPointsCode;
    o.shopId = u"S9"_s;
    // Replaces the displayed price alone: G1 costs 3, so its cell must read 3 * 10 = 30.
    o.priceText = [](const GoodsModel& g) { return std::optional<QString>(u"%1 积分"_s.arg(g.PRICE() * 10)); };
    open(o);
    ASSERT_TRUE(waitForItems(7));
    EXPECT_EQ(scanGunRow(), nullptr);
    EXPECT_FALSE(view->scanGunCapable());
    EXPECT_EQ(server.requestsFor(kPointsCode).first().param(u"ShopId"_s), u"S9"_s);
    EXPECT_TRUE(server.requestsFor(kListCode).isEmpty());
    auto* price = cell(u"G1"_s)->findChild<QLabel*>(u"GoodsSaleCell.price"_s);
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->text(), u"30 积分"_s) << "the page's price text replaces the price";
    auto* bar0 = view->findChild<LegacySearchBar*>(u"goods-sale-search"_s);
    EXPECT_EQ(qobject_cast<QAbstractButton*>(bar0->searchIcon()), nullptr) << "no search button";

    auto* bar = view->findChild<LegacySearchBar*>(u"goods-sale-search"_s);
    bar->scanButton()->click();
    NavHarness::settle();
    // A view without scanner-gun mode opens an input dialog from the scan button, and the code
    // entered there becomes the filter.
    ASSERT_EQ(nav->navigator->top()->name(), u"ScanInputDialog"_s);
    auto* field = nav->window->findChild<QLineEdit*>(u"scan-input-field"_s);
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, u"S001"_s);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitForItems(1));
    const LoopbackRequest last = server.requestsFor(kPointsCode).last();
    EXPECT_EQ(last.param(u"FilterStr"_s), u"S001"_s);
    EXPECT_EQ(last.param(u"PN"_s), u"1"_s);
    EXPECT_EQ(view->items().first().ID(), u"S1"_s);
}

// ---- Grid geometry ----------------------------------------------------------------------------

TEST(GoodsSaleGridColumns, FollowStyleWindowAndGridWidth)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        UiStyle style;
        double window, grid;
        int columns;
    };
    // A column needs 240, with 12 between columns and 8 at each side. Four take 4 * 240 + 3 * 12 +
    // 16 = 1012, three take 760 and two take 508, so 759 and 507 fall one short. Below a window of
    // 840, in classic style or with an unbounded width there is one column, and 2600 still gives
    // no more than four.
    const Case cases[] = {
        {UiStyle::modern, 840, 1012, 4}, {UiStyle::modern, 840, 1000, 3},   {UiStyle::modern, 839, 1012, 1},
        {UiStyle::modern, 1400, 760, 3}, {UiStyle::modern, 1400, 759, 2},   {UiStyle::modern, 1400, 508, 2},
        {UiStyle::modern, 1400, 507, 1}, {UiStyle::modern, 1400, 479, 1},   {UiStyle::modern, 3000, 2600, 4},
        {UiStyle::modern, 1400, inf, 1}, {UiStyle::classic, 1400, 1012, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GoodsSaleView::columnsFor(c.style, c.window, c.grid), c.columns)
            << lookName(c.style) << " window " << c.window << " grid " << c.grid;
}

TEST_F(GoodsSaleViewTest, ModernGridCountsColumnsAndBadgesQuantities)
{
    LookScope look(UiStyle::modern);
    cart.append(GoodsModel(JsonMap{{u"ID"_s, u"G3"_s}, {u"SALEQTY"_s, 2}}));
    open(options(), QSize(1300, 800));
    ASSERT_TRUE(waitForItems(7));
    struct Case
    {
        int grid;
        int columns;
    };
    // The cells share what the margins and gaps leave: (1012 - 16 - 36) / 4 = 240, and (1000 - 16
    // - 24) / 3 = 320.
    for (const Case& c : {Case{1012, 4}, Case{1000, 3}}) {
        SCOPED_TRACE(c.grid);
        setGridWidth(c.grid);
        EXPECT_EQ(view->columnCount(), c.columns);
        const int cellWidth = cell(u"G1"_s)->width();
        EXPECT_GE(cellWidth, 240);
        EXPECT_EQ(cell(u"G2"_s)->x() - cell(u"G1"_s)->x(), cellWidth + 12) << "12 between columns";
        EXPECT_EQ(cell(u"G1"_s)->x(), 8) << "a margin of 8";
        ASSERT_TRUE(badgeShown(u"G3"_s));
        EXPECT_EQ(
            badge(u"G3"_s)->findChild<QWidget*>(u"goodsSale.quantityBadgeLabel:G3"_s)->property("text").toString(),
            u"2"_s);
        EXPECT_FALSE(badgeShown(u"G1"_s)) << "no badge for a quantity of 0";
    }
    plus(u"G1"_s);
    EXPECT_TRUE(badgeShown(u"G1"_s)) << "a change shows its badge at once";
    saveShot(view->grab(), u"goods_sale_view_modern_grid"_s);

    // One below the limit of 840, so the view falls back to one column. The stepper there shows
    // the quantity itself, and both badges must go.
    nav->resize(QSize(839, 800));
    NavHarness::settle();
    EXPECT_EQ(view->columnCount(), 1);
    EXPECT_FALSE(badgeShown(u"G3"_s)) << "one column never shows a badge";
    EXPECT_FALSE(badgeShown(u"G1"_s));
}

TEST_F(GoodsSaleViewTest, ClassicGridIsOneColumnWithoutGaps)
{
    LookScope look(UiStyle::classic);
    cart.append(GoodsModel(JsonMap{{u"ID"_s, u"G3"_s}, {u"SALEQTY"_s, 2}}));
    open(options(), QSize(1300, 800));
    ASSERT_TRUE(waitForItems(7));
    EXPECT_EQ(view->columnCount(), 1);
    EXPECT_EQ(cell(u"G1"_s)->x(), 0);
    // QRect::bottom() is the last row of pixels inside the cell, so adding 1 gives the first one
    // below it; equality means no gap.
    EXPECT_EQ(cell(u"G2"_s)->y(), cell(u"G1"_s)->geometry().bottom() + 1);
    EXPECT_EQ(cell(u"G1"_s)->width(), grid()->viewport()->width());
    EXPECT_FALSE(badgeShown(u"G3"_s));
    saveShot(view->grab(), u"goods_sale_view_classic"_s);
}

TEST_F(GoodsSaleViewPagedTest, OnlyTheRowsInViewAreBuilt)
{
    open(options(), QSize(839, 500));
    ASSERT_TRUE(waitForItems(20));
    grid()->verticalScrollBar()->setValue(grid()->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitForItems(40));
    settle();
    // Stops 80 short of the end, because reaching it would load the last five goods and spoil the
    // count of 40.
    grid()->verticalScrollBar()->setValue(grid()->verticalScrollBar()->maximum() - 80);
    NavHarness::settle();
    EXPECT_EQ(view->items().size(), 40) << "not yet near the end";
    // Cells that scrolled away may still wait for their deletion; without this they would be
    // counted as built.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int built = int(view->findChildren<GoodsSaleCell*>().size());
    EXPECT_LT(built, 40) << "rows far out of view are not widgets";
    EXPECT_NE(cell(u"P40"_s), nullptr) << "the rows at the end are in view";
    EXPECT_EQ(cell(u"P1"_s), nullptr);
    // The way back has to work too: P1 gets a widget again and P40 loses its own.
    grid()->verticalScrollBar()->setValue(0);
    settle();
    EXPECT_NE(cell(u"P1"_s), nullptr);
    EXPECT_EQ(cell(u"P40"_s), nullptr);
}

// ---- Pictures ---------------------------------------------------------------------------------

TEST_F(GoodsSaleViewTest, ShotsInTheThreeLanguages)
{
    // GTEST_SKIP() returns from the test, so a run without the variable opens no window and writes
    // nothing.
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
    for (const S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
        for (const UiStyle style : {UiStyle::classic, UiStyle::modern}) {
            // Language and look are set before open(), so the new view is built entirely under
            // them, and both scopes end with this turn of the loop.
            LanguageScope language(kind);
            LookScope look(style);
            delete view;
            cart.clear();
            cart.append(GoodsModel(JsonMap{{u"ID"_s, u"G3"_s}, {u"SALEQTY"_s, 2}}));
            open(options(), QSize(1300, 760));
            ASSERT_TRUE(waitForItems(7));
            QTest::mouseClick(scanGunRow(), Qt::LeftButton);
            NavHarness::settle();
            // The language enters the name as its number, so the six pictures get six different
            // names.
            const QString name = u"goods_sale_view_%1_%2"_s.arg(lookName(style)).arg(int(kind));
            EXPECT_TRUE(saveShot(nav->window->grab(), name));
        }
    }
}
