// The stock alerts and the zero-stock goods against a loopback server: what each request carries,
// the count bar, the limit marks, deletions and failures.

#include "core/app/app_navigator.h"
#include "core/session/session.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "features/pickers/choose_shop_info_page.h"
#include "features/pickers/pickers_requests.h"
#include "features/stock/goods_stock_page.h"
#include "features/stock/no_stock_goods_page.h"
#include "features/stock/stock_bottom_label.h"
#include "features/stock/stock_requests.h"
#include "features/stock/stock_tips_page.h"
#include "shared/widgets/goods_cells.h"
#include "support/goods_fixture.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs the alerts, zero-stock and current-stock pages against a loopback server whose answers come
// from the fixture's members. A test fills those members, opens a page with open(), waits until
// the expected requests or texts appear, and then inspects the recorded requests, the rows and the
// count bar. The handlers read the members when a request arrives, so changing one later alters
// the next answer and not the rows already shown. Pages may load more than once while opening, so
// tests that count reloads first wait for the sidebar's report and take a baseline. Waits give up
// after kBound milliseconds.
constexpr int kBound = 5000;
const QString kTips = StockRequests::kGoodsStockTipsCode;
const QString kNoStock = StockRequests::kNoStockGoodsCode;
const QString kDelete = StockRequests::kDeleteGoodsCode;
const QString kDeleteAll = StockRequests::kDeleteAllNoStockCode;
const QString kStock = StockRequests::kGoodsStockCode;

// Builds one goods record. CODE is "690" followed by the id, so goods 7 gets 6907. The extra
// entries carry keys that just some rows need, such as the stock limits.
JsonMap goodsRow(const QString& id, const QString& name, double stock, std::initializer_list<JsonMap::Entry> extra = {})
{
    JsonMap m{{u"ID"_s, id}, {u"NAME"_s, name}, {u"CODE"_s, u"690"_s + id}, {u"PRICE"_s, 3.5}, {u"STOCKQTY"_s, stock}};
    for (const auto& e : extra)
        m.insert(e.first, e.second);
    return m;
}

// Wraps the rows as page 1 of a paged answer, with TotalNumber equal to the rows given. Each row
// is deep-copied, so an answer shares no map with the lists the fixture keeps for later requests.
JsonMap envelope(const QList<JsonMap>& rows)
{
    JsonList list;
    for (const JsonMap& r : rows)
        list.append(Json(r.deepCopy()));
    return JsonMap{{u"PN"_s, qint64(1)},
                   {u"PageNumber"_s, qint64(1)},
                   {u"PageSize"_s, qint64(20)},
                   {u"TotalNumber"_s, qint64(rows.size())},
                   {u"DataArr"_s, Json(list)}};
}

class StockGoodsListsTest : public LoopbackTest
{
protected:
    // Signs in before any page exists, because the pages take their shop from the session: 900101
    // is the id the request checks expect. The handlers are registered before the window is built,
    // so that a page's first load already finds its answer.
    void SetUp() override
    {
        LoopbackTest::SetUp();
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"900101"_s}}), u"sid"_s);
        goods = std::make_unique<GoodsFixture>(server);
        server.on(kTips, [this](const LoopbackRequest&) {
            // std::exchange empties the member as it is used, so one assignment fails one request
            // and the next succeeds. The alerts and zero-stock handlers share it: whichever is
            // asked first takes it.
            if (!failure.isEmpty())
                return LoopbackReply::fail(std::exchange(failure, QString()));
            return LoopbackReply::ok(Json(envelope(tipsRows)));
        });
        server.on(kNoStock, [this](const LoopbackRequest&) {
            if (!failure.isEmpty())
                return LoopbackReply::fail(std::exchange(failure, QString()));
            JsonMap data{{u"PageData"_s, Json(envelope(noStockRows))}};
            // Without a value the key is left out altogether, which differs from sending 0 and
            // lets a test check what the page makes of a missing total.
            if (totalQty)
                data.insert(u"totalQty"_s, *totalQty);
            return LoopbackReply::ok(Json(data));
        });
        server.on(kStock, [this](const LoopbackRequest&) {
            JsonMap data{{u"PageData"_s, Json(envelope(stockRows))}};
            // Left out in the same way while no sum is set.
            if (sumInfo)
                data.insert(u"SumTotalInfo"_s, Json(sumInfo->deepCopy()));
            return LoopbackReply::ok(Json(data));
        });
        // Answers with a single shop and echoes the requested GoodsID as its ID.
        server.on(StockRequests::kGoodsStockShopsCode, [](const LoopbackRequest& r) {
            JsonMap shop{{u"SHOPNAME"_s, u"一店"_s},
                         {u"STOCKQTY"_s, 3},
                         {u"COSTPRICETEXT"_s, u"9.00"_s},
                         {u"ID"_s, r.param(u"GoodsID"_s)}};
            return LoopbackReply::ok(Json(envelope({shop})));
        });
        server.on(PickersRequests::kShopsCode, [](const LoopbackRequest&) {
            JsonList shops{Json(JsonMap{{u"ID"_s, u"900101"_s}, {u"NAME"_s, u"一店"_s}}),
                           Json(JsonMap{{u"ID"_s, u"900102"_s}, {u"NAME"_s, u"二店"_s}})};
            return LoopbackReply::ok(Json(JsonMap{{u"PN"_s, qint64(1)},
                                                  {u"PageNumber"_s, qint64(1)},
                                                  {u"TotalNumber"_s, qint64(2)},
                                                  {u"DataArr"_s, Json(shops)}}));
        });
        for (const QString& code : {kDelete, kDeleteAll})
            server.on(code, [this](const LoopbackRequest&) {
                // Unlike failure, this text is not used up: deletions of either kind fail for as
                // long as it is set.
                if (!deleteFailure.isEmpty())
                    return LoopbackReply::fail(deleteFailure);
                return LoopbackReply::ok();
            });
        nav = std::make_unique<NavHarness>(QSize(1000, 760));
        nav->setRoot(u"StockPage"_s);
    }
    // The text scale is set through a static call and would carry over into the next test, so it
    // goes back to 1.0. The window and its pages are destroyed before the goods fixture and the
    // base class are torn down.
    void TearDown() override
    {
        Hud::dismiss();
        UiText::setScale(1.0);
        nav.reset();
        goods.reset();
        LoopbackTest::TearDown();
    }

    // Pushes a new page and lets the window settle. The answers may still be on their way when it
    // returns, so callers wait for a row, text or request before relying on loaded content.
    template <typename P> P* open()
    {
        auto* page = new P;
        AppNavigator::push(page);
        NavHarness::settle();
        return page;
    }
    // Picks cells by the prefix of their object name and skips hidden ones, so the size of the
    // result is the number of rows the page shows.
    QList<GoodsStockCell*> rows(QWidget* page, const QString& prefix) const
    {
        QList<GoodsStockCell*> out;
        for (GoodsStockCell* c : page->findChildren<GoodsStockCell*>())
            if (c->objectName().startsWith(prefix) && c->isVisibleTo(page))
                out << c;
        return out;
    }
    // Needs a page that contains the count bar, as the lookup result is used unchecked.
    QString countText(QWidget* page) const { return page->findChild<StockOtherBottomLabel*>()->displayText(); }
    // Searches the whole window and not the page. The result is null while no such dialog is open,
    // which is what the tests poll for.
    QAbstractButton* dialogButton(const QString& name) const { return nav->window->findChild<QPushButton*>(name); }
    // The sidebar's first report (all types) has reloaded the list and its rows are shown.
    bool waitForTypesReport(QWidget* page, const QString& code, const QString& rowPrefix)
    {
        return QTest::qWaitFor(
            [&] {
                // hasParam() is the test, not the value, since "all types" is sent as an empty
                // TypeID. The check looks at the last recorded request, so requests left from an
                // earlier page must be cleared first or they can satisfy it too soon.
                const QList<LoopbackRequest> sent = server.requestsFor(code);
                return !sent.isEmpty() && sent.last().hasParam(u"TypeID"_s) && !rows(page, rowPrefix).isEmpty();
            },
            kBound);
    }
    bool waitForRequests(const QString& code, qsizetype n)
    {
        // Counts from the last clearRequests(). At least n is enough, so a further request
        // arriving between two polls does not make the wait miss its mark.
        return QTest::qWaitFor([&] { return server.requestsFor(code).size() >= n; }, kBound);
    }

    // These lists start empty for each test, so a page opened without filling them receives an
    // answer with no rows.
    QList<JsonMap> tipsRows;
    QList<JsonMap> stockRows;
    std::optional<JsonMap> sumInfo;
    QList<JsonMap> noStockRows;
    std::optional<Json> totalQty;
    QString failure;
    QString deleteFailure;
    std::unique_ptr<GoodsFixture> goods;
    std::unique_ptr<NavHarness> nav;
};

} // namespace

TEST_F(StockGoodsListsTest, AlertsAskForAllTypesOfTheBareShopAndCountTheAnswer)
{
    // Stock 3 lies under the minimum of 5, stock 25 lies over the maximum of 20, and the third row
    // has the same stock as the first but no limits to break.
    tipsRows = {goodsRow(u"1"_s, u"可乐"_s, 3, {{u"MINSTOCKNUMBER"_s, qint64(5)}, {u"MAXSTOCKNUMBER"_s, qint64(20)}}),
                goodsRow(u"2"_s, u"薯片"_s, 25, {{u"MINSTOCKNUMBER"_s, qint64(5)}, {u"MAXSTOCKNUMBER"_s, qint64(20)}}),
                goodsRow(u"3"_s, u"纸巾"_s, 3)};
    auto* page = open<StockTipsPage>();
    // Read straight after opening, while the first answer is still outstanding.
    EXPECT_EQ(countText(page), u"加载中..."_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows(page, u"stock-tips-row-"_s).size() == 3; }, kBound));
    const LoopbackRequest first = server.requestsFor(kTips).first();
    EXPECT_EQ(first.param(u"ShopId"_s), u"900101"_s);
    // Presence and value are checked apart, because an absent parameter could also read as an
    // empty string. TypeID must be sent and be empty, while FilterStr must not be sent at all.
    EXPECT_TRUE(first.hasParam(u"TypeID"_s));
    EXPECT_EQ(first.param(u"TypeID"_s), QString());
    EXPECT_FALSE(first.hasParam(u"FilterStr"_s));
    EXPECT_EQ(first.param(u"PN"_s), u"1"_s);
    EXPECT_EQ(countText(page), u"共有3个商品库存预警"_s);

    // Which limit each row marks: the minimum, the maximum, none without limits.
    const struct
    {
        QString id;
        bool min, max;
    } marks[] = {{u"1"_s, true, false}, {u"2"_s, false, true}, {u"3"_s, false, false}};
    for (const auto& m : marks) {
        SCOPED_TRACE(m.id.toStdString());
        QWidget* row = page->findChild<GoodsStockCell*>(u"stock-tips-row-"_s + m.id);
        ASSERT_NE(row, nullptr);
        // The mark is read from the "crossed" property of the two limit widgets, so the check does
        // not depend on colours or pixels.
        EXPECT_EQ(row->findChild<QWidget*>(u"stock-tips-min"_s)->property("crossed").toBool(), m.min);
        EXPECT_EQ(row->findChild<QWidget*>(u"stock-tips-max"_s)->property("crossed").toBool(), m.max);
    }

    // A search goes out as the filter, the same text twice reloads twice.
    auto* field = page->findChild<LegacySearchBar*>()->field();
    // The opening load counts as request 1, so the first search waits for a second request and the
    // repeated one for a third.
    for (int i = 1; i <= 2; ++i) {
        field->setText(u"可乐"_s);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(waitForRequests(kTips, 1 + i));
        EXPECT_EQ(server.requestsFor(kTips).last().param(u"FilterStr"_s), u"可乐"_s);
    }
}

TEST_F(StockGoodsListsTest, EnglishCountsTakeTheSingularForOne)
{
    LanguageScope language(S::Kind::En);
    tipsRows = {goodsRow(u"1"_s, u"Cola"_s, 3)};
    auto* page = open<StockTipsPage>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return countText(page) == u"1 stock alert"_s; }, kBound))
        << countText(page).toStdString();
    noStockRows = {};
    // The list is empty while the total says 1, so the singular can come from totalQty alone and
    // not from the number of rows.
    totalQty = Json(qint64(1));
    auto* zero = open<NoStockGoodsPage>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return countText(zero) == u"1 zero-stock product"_s; }, kBound))
        << countText(zero).toStdString();
}

TEST_F(StockGoodsListsTest, AFailedLoadKeepsRowsAndCount)
{
    tipsRows = {goodsRow(u"1"_s, u"可乐"_s, 3), goodsRow(u"2"_s, u"薯片"_s, 4)};
    auto* page = open<StockTipsPage>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return countText(page) == u"共有2个商品库存预警"_s; }, kBound));
    // Set after the first load has been counted, so the search below is the request that fails.
    failure = u"库存服务不可用"_s;
    // Emptying the rows makes a mistake visible: had the page taken a normal answer here, both
    // rows would be gone.
    tipsRows = {};
    // The message history may already hold this text, so the test looks for an increase and not
    // for mere presence.
    const qsizetype told = Hud::history().count(failure);
    auto* field = page->findChild<LegacySearchBar*>()->field();
    field->setText(u"x"_s);
    QTest::keyClick(field, Qt::Key_Return);
    // The text is written out again because the handler empties failure when it answers; comparing
    // with the member would then look for an empty string.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().count(u"库存服务不可用"_s) > told; }, kBound));
    NavHarness::settle();
    EXPECT_EQ(rows(page, u"stock-tips-row-"_s).size(), 2);
    EXPECT_EQ(countText(page), u"共有2个商品库存预警"_s);
}

TEST_F(StockGoodsListsTest, ZeroStockAsksByTheQuotedShopThenByAllTypes)
{
    noStockRows = {goodsRow(u"7"_s, u"可乐"_s, 0)};
    // One row but a total of 3, which shows that the count bar reports the server's total and not
    // the rows received.
    totalQty = Json(qint64(3));
    auto* page = open<NoStockGoodsPage>();
    EXPECT_EQ(countText(page), u"加载中..."_s);
    // Two loads are expected: the page's own, without a type, and the one set off by the sidebar,
    // with an empty TypeID. Waiting for the second lets sent.first() and sent.last() tell them
    // apart.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !server.requestsFor(kNoStock).isEmpty() && server.requestsFor(kNoStock).last().hasParam(u"TypeID"_s);
        },
        kBound));
    const QList<LoopbackRequest> sent = server.requestsFor(kNoStock);
    // The shop id travels inside single quotes here, whereas the alerts send it bare.
    EXPECT_EQ(sent.first().param(u"ShopId"_s), u"'900101'"_s);
    EXPECT_FALSE(sent.first().hasParam(u"TypeID"_s));
    EXPECT_EQ(sent.last().param(u"TypeID"_s), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return countText(page) == u"共有3个商品零库存"_s; }, kBound));

    // An answer without a total counts 0.
    totalQty.reset();
    auto* field = page->findChild<LegacySearchBar*>()->field();
    // Return in a search field that was left empty also reloads, which is how the new answer is
    // fetched.
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return countText(page) == u"共有0个商品零库存"_s; }, kBound));
}

TEST_F(StockGoodsListsTest, DeletingOneAsksThenSendsItsIdAndReloads)
{
    // answer is the object name of the dialog button to press, and deletions is the number of
    // delete requests that must follow.
    const struct
    {
        const char* name;
        QString answer;
        int deletions;
    } cases[] = {{"confirmed", u"dialogConfirm"_s, 1}, {"cancelled", u"dialogCancel"_s, 0}};
    noStockRows = {goodsRow(u"7"_s, u"可乐"_s, 0), goodsRow(u"8"_s, u"薯片"_s, 0)};
    totalQty = Json(qint64(2));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from zero. Otherwise the first case's deletion would be counted in the
        // second, and its old requests would end the wait below at once.
        server.clearRequests();
        auto* page = open<NoStockGoodsPage>();
        ASSERT_TRUE(waitForTypesReport(page, kNoStock, u"no-stock-row-"_s));
        NavHarness::settle();
        // Taken after the sidebar's reload has been seen and the window has settled, so an opening
        // load is not mistaken for a reload caused by the answer.
        const qsizetype loads = server.requestsFor(kNoStock).size();
        GoodsStockCell* row = page->findChild<GoodsStockCell*>(u"no-stock-row-7"_s);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, 20));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogButton(c.answer) != nullptr; }, kBound));
        QWidget* message = nav->window->findChild<QWidget*>(u"dialogMessage"_s);
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->property("text").toString().contains(u"是否要删除[可乐]？"_s))
            << message->property("text").toString().toStdString();
        dialogButton(c.answer)->click();
        // Only the confirmed case has a request to wait for. The cancelled case relies on the
        // settling below to let an unwanted request arrive before the counts are compared.
        if (c.deletions) {
            ASSERT_TRUE(waitForRequests(kNoStock, loads + 1)) << "a deletion reloads page 1";
            EXPECT_EQ(server.requestsFor(kNoStock).last().param(u"PN"_s), u"1"_s);
        }
        NavHarness::settle();
        const QList<LoopbackRequest> deleted = server.requestsFor(kDelete);
        // Stops the test on a wrong count, so that first() is not called on an empty list.
        ASSERT_EQ(deleted.size(), c.deletions);
        if (c.deletions) {
            EXPECT_EQ(deleted.first().param(u"ID"_s), u"7"_s);
        } else {
            EXPECT_EQ(server.requestsFor(kNoStock).size(), loads) << "a cancelled question reloads nothing";
        }
        // Closes the page so that the next case opens its own over the same root.
        AppNavigator::pop(page);
        NavHarness::settle();
    }
}

TEST_F(StockGoodsListsTest, DeletingAllSendsOnlyTheCode)
{
    noStockRows = {goodsRow(u"7"_s, u"可乐"_s, 0)};
    auto* page = open<NoStockGoodsPage>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows(page, u"no-stock-row-"_s).size() == 1; }, kBound));
    auto* field = page->findChild<LegacySearchBar*>()->field();
    // A filter is set first, so the list has search state that could leak into the delete request.
    // The checks at the end show that it does not.
    field->setText(u"可"_s);
    QTest::keyClick(field, Qt::Key_Return);
    NavHarness::settle();
    page->findChild<QAbstractButton*>(u"no-stock-delete-all"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogButton(u"dialogConfirm"_s) != nullptr; }, kBound));
    dialogButton(u"dialogConfirm"_s)->click();
    ASSERT_TRUE(waitForRequests(kDeleteAll, 1));
    const LoopbackRequest sent = server.requestsFor(kDeleteAll).first();
    // Besides the list's paging, shop, filter and type, the id used by a single deletion must be
    // absent too.
    for (const QString& key : {u"PN"_s, u"ShopId"_s, u"FilterStr"_s, u"TypeID"_s, u"ID"_s})
        EXPECT_FALSE(sent.hasParam(key)) << key.toStdString();
}

TEST_F(StockGoodsListsTest, AFailedDeletionShowsItsMessageAndReloadsNothing)
{
    noStockRows = {goodsRow(u"7"_s, u"可乐"_s, 0)};
    totalQty = Json(qint64(1));
    // Set before the page opens. It has no effect on the loads, since just the two delete handlers
    // read it.
    deleteFailure = u"商品已有单据，不能删除"_s;
    auto* page = open<NoStockGoodsPage>();
    ASSERT_TRUE(waitForTypesReport(page, kNoStock, u"no-stock-row-"_s));
    NavHarness::settle();
    // Both baselines are taken before the click: the message must be new, and the number of loads
    // must stay where it is.
    const qsizetype loads = server.requestsFor(kNoStock).size();
    const qsizetype told = Hud::history().count(deleteFailure);
    QTest::mouseClick(page->findChild<GoodsStockCell*>(u"no-stock-row-7"_s), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogButton(u"dialogConfirm"_s) != nullptr; }, kBound));
    dialogButton(u"dialogConfirm"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().count(deleteFailure) > told; }, kBound));
    // The message can appear before a mistaken reload would be recorded, so the window settles
    // before the requests are counted.
    NavHarness::settle();
    EXPECT_EQ(server.requestsFor(kNoStock).size(), loads);
    EXPECT_EQ(rows(page, u"no-stock-row-"_s).size(), 1);
    EXPECT_EQ(countText(page), u"共有1个商品零库存"_s);
}

TEST_F(StockGoodsListsTest, CurrentStockAsksForTheQuotedShopThenAllTypesAndSumsTheAnswer)
{
    // The fraction is chosen to show how the sum is displayed: 12.7 reads as 12 in the count bar,
    // cut off and not rounded to 13.
    stockRows = {goodsRow(u"1"_s, u"可乐"_s, 12.7)};
    sumInfo = JsonMap{{u"STOCKQTY"_s, 12.7}, {u"STOCKCOSTAMOUNT"_s, 100.0}};
    // Built by hand instead of with open(), so the count bar can be read before the page is
    // pushed.
    auto* page = new GoodsStockPage;
    EXPECT_EQ(countText(page), u"加载中..."_s) << "before the first answer";
    AppNavigator::push(page);
    NavHarness::settle();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !server.requestsFor(kStock).isEmpty() && server.requestsFor(kStock).last().hasParam(u"TypeID"_s);
        },
        kBound));
    // The first load names the quoted shop and no type; the sidebar's later one adds the empty
    // TypeID.
    const LoopbackRequest first = server.requestsFor(kStock).first();
    EXPECT_EQ(first.param(u"ShopId"_s), u"'900101'"_s);
    EXPECT_EQ(first.param(u"status"_s), u"1"_s);
    EXPECT_EQ(first.param(u"Mode"_s), u"0"_s);
    EXPECT_FALSE(first.hasParam(u"FilterStr"_s));
    EXPECT_FALSE(first.hasParam(u"TypeID"_s));
    EXPECT_EQ(server.requestsFor(kStock).last().param(u"TypeID"_s), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return countText(page) == u"合计数量:12 库存成本¥100"_s; }, kBound))
        << countText(page).toStdString();
    {
        // Changes the language under the open page. The sum must read in English without another
        // load, and the scope ends before the rest of the test goes on.
        LanguageScope en(S::Kind::En);
        EXPECT_EQ(countText(page), u"Total quantity:12 · Stock cost ¥100"_s);
    }

    // A row opens its stock detail over the page's shops.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rows(page, u"goods-stock-row-"_s).isEmpty(); }, kBound));
    QTest::mouseClick(rows(page, u"goods-stock-row-"_s).first(), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(waitForRequests(StockRequests::kGoodsStockShopsCode, 1));
    const LoopbackRequest detail = server.requestsFor(StockRequests::kGoodsStockShopsCode).first();
    EXPECT_EQ(detail.param(u"GoodsID"_s), u"1"_s);
    // The detail receives the page's shop selection in the same quoted form as the list request.
    EXPECT_EQ(detail.param(u"Shops"_s), u"'900101'"_s);
}

// Wide windows open the stock per shop beside the list and replace it for another row; narrow
// ones push it over the list.
TEST_F(StockGoodsListsTest, TheDetailOpensBesideTheListOnWideWindowsAndOverItOnNarrowOnes)
{
    stockRows = {goodsRow(u"1"_s, u"可乐"_s, 4), goodsRow(u"2"_s, u"薯片"_s, 6)};
    // The widths lie on both sides of the switch: 1000 still places the detail beside the list,
    // 700 no longer does.
    const struct
    {
        int width;
        bool beside;
    } cases[] = {{1280, true}, {1000, true}, {700, false}, {500, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // The panes are held by the static navigator and not by the window, so one left from a
        // wide case would be counted in the next.
        AppNavigator::resetAdaptivePanes();
        // The new window is built before the assignment destroys the old one, so for a moment both
        // exist.
        nav = std::make_unique<NavHarness>(QSize(c.width, 760));
        nav->setRoot(u"StockPage"_s);
        // Drops what earlier windows sent, so the detail requests below belong to this width
        // alone.
        server.clearRequests();
        auto* page = open<GoodsStockPage>();
        ASSERT_TRUE(waitForTypesReport(page, kStock, u"goods-stock-row-"_s));
        NavHarness::settle();
        const auto tap = [&](const QString& id) {
            QTest::mouseClick(page->findChild<GoodsStockCell*>(u"goods-stock-row-"_s + id), Qt::LeftButton, {},
                              QPoint(20, 20));
            NavHarness::settle();
        };
        // Lists the goods id of each detail request in the order sent. Its size therefore tells
        // how many times a detail was loaded, and its last entry which goods it was loaded for.
        const auto openedFor = [&] {
            QStringList ids;
            for (const LoopbackRequest& r : server.requestsFor(StockRequests::kGoodsStockShopsCode))
                ids << r.param(u"GoodsID"_s);
            return ids;
        };
        tap(u"1"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return openedFor().size() == 1; }, kBound));
        EXPECT_EQ(openedFor(), QStringList{u"1"_s});
        const QStringList stack = nav->names();
        if (!c.beside) {
            EXPECT_EQ(stack.last(), u"GoodsStockInfoPage"_s) << "pushed over the list";
            // The remaining checks tap further rows, which needs the list to be in view; here the
            // pushed page covers it.
            continue;
        }
        EXPECT_EQ(AppNavigator::adaptivePanes().size(), 1u) << "a pane beside the list, not a page over it";
        EXPECT_TRUE(page->isVisible()) << "the list stays in view";
        EXPECT_TRUE(page->findChild<GoodsStockCell*>(u"goods-stock-row-1"_s)->property("selected").toBool());
        // The open row again changes nothing; another row replaces the detail.
        tap(u"1"_s);
        // tap() has already let the window settle, so a second request for the same goods would be
        // in the list by now.
        EXPECT_EQ(openedFor(), QStringList{u"1"_s});
        tap(u"2"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return openedFor().size() == 2; }, kBound));
        EXPECT_EQ(openedFor().last(), u"2"_s);
        NavHarness::settle();
        // The selection has to move along with the detail: row 1 loses it as row 2 gains it.
        EXPECT_FALSE(page->findChild<GoodsStockCell*>(u"goods-stock-row-1"_s)->property("selected").toBool());
        EXPECT_TRUE(page->findChild<GoodsStockCell*>(u"goods-stock-row-2"_s)->property("selected").toBool());
    }
}

// While a load runs, an empty list says it is loading and offers no button; once answered it
// says nothing was found.
TEST_F(StockGoodsListsTest, EmptyListsSayWhenTheyAreStillLoading)
{
    // key is the common start of a page's object names, so "no-stock" leads to "no-stock-empty".
    // It also decides which page is opened.
    const struct
    {
        const char* page;
        QString key;
        QString loading;
        QString idle;
    } cases[] = {
        {"current stock", u"goods-stock"_s, u"正在加载商品库存，请等待..."_s, u"找不到商品库存，您可以尝试添加商品"_s},
        {"alerts", u"stock-tips"_s, u"正在加载库存预警商品，请等待..."_s, u"找不到预警的商品"_s},
        {"zero stock", u"no-stock"_s, u"正在加载无库存商品，请等待..."_s, u"找不到没有库存的商品"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        // The three pages have different types, so each branch is cast to QWidget* to give the
        // conditional a common type. A key that matches neither comparison opens the zero-stock
        // page.
        QWidget* page = c.key == u"goods-stock"_s ? static_cast<QWidget*>(open<GoodsStockPage>())
            : c.key == u"stock-tips"_s            ? static_cast<QWidget*>(open<StockTipsPage>())
                                                  : static_cast<QWidget*>(open<NoStockGoodsPage>());
        auto* empty = page->findChild<QWidget*>(c.key + u"-empty"_s);
        ASSERT_NE(empty, nullptr);
        auto* message = empty->findChild<QLabel*>(u"emptyMessage"_s);
        ASSERT_NE(message, nullptr);
        // No rows are set in this test, so each load comes back empty and the idle text marks the
        // end of the opening loads.
        ASSERT_TRUE(QTest::qWaitFor([&] { return empty->isVisibleTo(page) && message->text() == c.idle; }, kBound))
            << message->text().toStdString();
        NavHarness::settle();
        auto* add = page->findChild<QWidget*>(u"goods-stock-empty-add"_s);
        // The add button belongs to the current stock page; on the other two the lookup must find
        // nothing.
        EXPECT_EQ(add != nullptr, c.key == u"goods-stock"_s);
        if (add) {
            EXPECT_TRUE(add->isVisibleTo(empty));
        }

        // A search starts the reload at once; its answer comes in a later turn.
        auto* field = page->findChild<LegacySearchBar*>()->field();
        QTest::keyClick(field, Qt::Key_Return);
        // Nothing may wait between the key press and this check: once events are processed, the
        // answer can put the idle text back.
        EXPECT_EQ(message->text(), c.loading);
        if (add) {
            EXPECT_FALSE(add->isVisibleTo(empty)) << "no button while loading";
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return message->text() == c.idle; }, kBound));
        if (add) {
            EXPECT_TRUE(add->isVisibleTo(empty));
        }
        AppNavigator::pop(page);
        NavHarness::settle();
    }
}

// The shop action gives up its words for the shop-front icon only on a narrow window with large text.
TEST_F(StockGoodsListsTest, TheShopActionIsAnIconOnlyWhenNarrowWithLargeText)
{
    // The icon needs both conditions. At 500 wide, scale 1.5 gives the icon and 1.3 does not. At
    // scale 1.5, a width of 600 keeps the words, while 599 at 2.0 is still narrow enough for the
    // icon.
    const struct
    {
        int width;
        double scale;
        bool icon;
    } cases[] = {{500, 1.5, true}, {500, 1.3, false}, {1000, 1.5, false}, {599, 2.0, true}, {600, 1.5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(u"%1 wide at %2"_s).arg(c.width).arg(c.scale).toStdString());
        // Set before the window is built, so the page is laid out at this scale from the start.
        UiText::setScale(c.scale);
        nav = std::make_unique<NavHarness>(QSize(c.width, 760));
        nav->setRoot(u"StockPage"_s);
        auto* page = open<GoodsStockPage>();
        // Both forms exist at all times and just their visibility changes, so neither lookup may
        // return null in either case.
        auto* text = page->findChild<NavAction*>(u"goods-stock-choose-shop"_s);
        auto* icon = page->findChild<NavAction*>(u"goods-stock-choose-shop-icon"_s);
        ASSERT_NE(text, nullptr);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->isVisibleTo(page), c.icon);
        EXPECT_EQ(text->isVisibleTo(page), !c.icon);
        EXPECT_TRUE(icon->isIconAction());
        EXPECT_EQ(icon->effectiveTooltip(), u"选择门店"_s);
        EXPECT_EQ(icon->accessibleName(), u"选择门店"_s);
        // The shown form takes the room; the hidden one none.
        QAbstractButton* shown = c.icon ? icon : text;
        EXPECT_GT(shown->width(), 0);
        // A hidden action that kept its width would leave a gap beside the shown one.
        EXPECT_EQ((c.icon ? text : icon)->width(), 0);
    }
    // The text scale changing under an open page swaps the forms too.
    UiText::setScale(1.0);
    // The loop ends at scale 1.5, so the scale was put back to 1.0 first: a 500 wide window then
    // opens with the words shown.
    nav = std::make_unique<NavHarness>(QSize(500, 760));
    nav->setRoot(u"StockPage"_s);
    auto* page = open<GoodsStockPage>();
    EXPECT_TRUE(page->findChild<NavAction*>(u"goods-stock-choose-shop"_s)->isVisibleTo(page));
    // The same 500 wide window now meets both conditions, and the open page has to swap without
    // being built again.
    UiText::setScale(1.5);
    NavHarness::settle();
    EXPECT_TRUE(page->findChild<NavAction*>(u"goods-stock-choose-shop-icon"_s)->isVisibleTo(page));
    EXPECT_FALSE(page->findChild<NavAction*>(u"goods-stock-choose-shop"_s)->isVisibleTo(page));
}

TEST_F(StockGoodsListsTest, AnEmptyShopChoiceFallsBackToTheSignedInShopAndThePickerHoldsReloads)
{
    auto* page = open<GoodsStockPage>();
    // The sidebar's load must be over before the picker opens, or it could be counted as a reload
    // made while the picker was up.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !server.requestsFor(kStock).isEmpty() && server.requestsFor(kStock).last().hasParam(u"TypeID"_s);
        },
        kBound));
    NavHarness::settle();
    page->findChild<QAbstractButton*>(u"goods-stock-choose-shop"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->window->findChild<ChooseShopInfoPage*>() != nullptr; }, kBound));
    NavHarness::settle();
    const qsizetype before = server.requestsFor(kStock).size();
    // Called directly to stand for the page coming back into view, which must not load anything
    // while a shop is being chosen.
    page->viewWillAppear();
    NavHarness::settle();
    EXPECT_EQ(server.requestsFor(kStock).size(), before) << "no reload while the picker is open";

    // Confirms without picking a shop. The list then reloads for 900101, the signed-in shop, which
    // also shows that the hold on reloads has ended.
    nav->window->findChild<ChooseShopInfoPage*>()->confirm();
    ASSERT_TRUE(waitForRequests(kStock, before + 1));
    EXPECT_EQ(server.requestsFor(kStock).last().param(u"ShopId"_s), u"'900101'"_s);
    // The fallback is stored in the session as the one chosen shop, not merely used for the
    // request.
    ASSERT_EQ(Session::instance().chosenShops().size(), 1);
    EXPECT_EQ(Session::instance().chosenShops().first().ID(), u"900101"_s);
}

// The three stock lists in each language and look, the current stock narrow and wide with a goods
// item's stock open; pictures when asked for.
TEST_F(StockGoodsListsTest, StockListsReadInEveryLanguageAndLook)
{
    stockRows = {goodsRow(u"1"_s, u"可口可乐 330ml"_s, 24), goodsRow(u"2"_s, u"乐事薯片 原味 70g"_s, 3)};
    // The sum matches the two rows, 24 + 3 = 27, and the cost of 81.5 keeps its decimal in the
    // count bar.
    sumInfo = JsonMap{{u"STOCKQTY"_s, 27}, {u"STOCKCOSTAMOUNT"_s, 81.5}};
    tipsRows = {goodsRow(u"2"_s, u"乐事薯片 原味 70g"_s, 3,
                         {{u"MINSTOCKNUMBER"_s, qint64(5)}, {u"MAXSTOCKNUMBER"_s, qint64(20)}})};
    noStockRows = {goodsRow(u"9"_s, u"德芙巧克力 43g"_s, 0)};
    totalQty = Json(qint64(1));
    // One row of goods and a total of 1 give the English texts their singular form.
    const struct
    {
        S::Kind kind;
        const char* tag;
        QString sum, alerts, zero;
    } languages[] = {
        {S::Kind::Zh, "zh", u"合计数量:27 库存成本¥81.5"_s, u"共有1个商品库存预警"_s, u"共有1个商品零库存"_s},
        {S::Kind::ZhHant, "hant", u"合計數量:27 庫存成本¥81.5"_s, u"共有1個商品庫存預警"_s, u"共有1個商品零庫存"_s},
        {S::Kind::En, "en", u"Total quantity:27 · Stock cost ¥81.5"_s, u"1 stock alert"_s, u"1 zero-stock product"_s},
    };
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        // Look and language are scoped around the windows, so each window is built with both in
        // place and the earlier settings return after the pass.
        LookScope look(style);
        const QString look_ = style == UiStyle::classic ? u"classic"_s : u"modern"_s;
        for (const auto& l : languages) {
            SCOPED_TRACE(std::string(l.tag) + " " + look_.toStdString());
            LanguageScope language(l.kind);
            // 700 pushes the detail over the list and 1440 shows it beside the list, so both
            // arrangements are pictured.
            for (int width : {700, 1440}) {
                nav = std::make_unique<NavHarness>(QSize(width, 860));
                nav->setRoot(u"StockPage"_s);
                auto* page = open<GoodsStockPage>();
                ASSERT_TRUE(QTest::qWaitFor([&] { return countText(page) == l.sum; }, kBound))
                    << countText(page).toStdString();
                // The sum can appear before the sidebar's reload is through; the rows must be
                // settled before one is clicked.
                ASSERT_TRUE(waitForTypesReport(page, kStock, u"goods-stock-row-"_s));
                NavHarness::settle();
                // The look and language tag fill the first two places and the width the third,
                // giving for example "stock-current-classic-zh-700".
                const QString name = u"stock-current-%1-%2-%3"_s.arg(look_, QString::fromLatin1(l.tag)).arg(width);
                saveShot(nav->window->grab(), name);
                // Without this, the detail request of the previous width would end the wait below
                // before the new detail has loaded.
                server.clearRequests();
                QTest::mouseClick(page->findChild<GoodsStockCell*>(u"goods-stock-row-1"_s), Qt::LeftButton, {},
                                  QPoint(20, 20));
                ASSERT_TRUE(waitForRequests(StockRequests::kGoodsStockShopsCode, 1));
                NavHarness::settle();
                saveShot(nav->window->grab(), name + u"-detail"_s);
            }
            nav = std::make_unique<NavHarness>(QSize(1000, 860));
            nav->setRoot(u"StockPage"_s);
            auto* tips = open<StockTipsPage>();
            ASSERT_TRUE(QTest::qWaitFor([&] { return countText(tips) == l.alerts; }, kBound))
                << countText(tips).toStdString();
            NavHarness::settle();
            saveShot(nav->window->grab(), u"stock-alerts-%1-%2"_s.arg(look_, QString::fromLatin1(l.tag)));
            // Opened on top of the alerts in the same window. The texts and rows are looked up
            // inside the page itself, so the covered alerts do not interfere.
            auto* zero = open<NoStockGoodsPage>();
            ASSERT_TRUE(QTest::qWaitFor([&] { return countText(zero) == l.zero; }, kBound))
                << countText(zero).toStdString();
            // The count text alone does not show that the sidebar's reload is done. The requests
            // were last cleared before this page opened, so the one found here is its own.
            ASSERT_TRUE(waitForTypesReport(zero, kNoStock, u"no-stock-row-"_s));
            NavHarness::settle();
            saveShot(nav->window->grab(), u"stock-zero-%1-%2"_s.arg(look_, QString::fromLatin1(l.tag)));
        }
    }
}
