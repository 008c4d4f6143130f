// The per-item commission page against the loopback server: what every list request carries, when
// the list reloads, the scan, the configured rows' rules and the saves that move items between tabs.

#include "features/commission/goods_commission_set_page.h"

#include "core/app/app_navigator.h"
#include "core/session/session.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "features/commission/commission_requests.h"
#include "support/language_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The upper limit, in milliseconds, for a single wait. The waits return as soon as their condition
// holds, so only a failing one takes this long.
constexpr int kBound = 5000;
using namespace CommissionRequests;

// Builds one list row as the server sends it. The id matters most to the tests, because row
// widgets are looked up by it.
JsonMap goods(const QString& id, qint64 mode)
{
    return JsonMap{{u"ID"_s, id},
                   {u"NAME"_s, u"项目"_s + id},
                   {u"GOODSMODE"_s, mode},
                   {u"PRICE"_s, qint64(20)},
                   {u"PURPRICE"_s, qint64(10)},
                   {u"REMARK"_s, u"客户支付金额 5.00%"_s}};
}

// A server holding which items have rules: the list answers each tab from it and saves change it.
class GoodsCommissionSetPageTest : public LoopbackTest
{
protected:
    // Logs in and registers the answers before any test opens a page, since opening one sends a
    // list request at once and the scan sends the session's shop id.
    void SetUp() override
    {
        LoopbackTest::SetUp();
        JsonMap m{{u"UserID"_s, u"u-7"_s}, {u"CompanyID"_s, u"c-77"_s}, {u"ShopID"_s, u"12"_s}};
        Session::instance().beginLogin(LoginModel(m), u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
        server.on(kItemListCode, [this](const LoopbackRequest& r) {
            // Flags reach the server as the text 1 or 0, so the comparison is with a string.
            const bool configured = r.param(u"IsConfig"_s) == u"1"_s;
            JsonList rows;
            // An item is listed when its tab and its mode both match. With the starting data, mode
            // 0 gives G1 on the first tab and G2 on the second. The this-> is needed because the
            // local flag hides the member set of the same name.
            for (const auto& [id, mode] : catalogue)
                if (configured == this->configured.contains(id) && QString::number(mode) == r.param(u"GoodsMode"_s))
                    rows.append(goods(id, mode));
            return LoopbackReply::ok(
                JsonMap{{u"PagaData"_s, JsonMap{{u"PN"_s, 1}, {u"PageNumber"_s, 1}, {u"DataArr"_s, rows}}}});
        });
        server.on(kSaveItemCode, [this](const LoopbackRequest& r) {
            // Read at the time of each request, so a test can refuse one save and accept the next.
            if (refuse)
                return LoopbackReply::fail(u"保存失败"_s);
            // Only an accepted save moves the item, so the next list answer shows it under the
            // configured tab.
            configured.insert(r.param(u"GoodsID"_s));
            return LoopbackReply::ok();
        });
        // Accepts the batch without touching the configured set, so the reload after it returns
        // the same rows.
        server.on(kSaveBatchCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
        server.on(kItemRulesCode, [](const LoopbackRequest&) {
            return LoopbackReply::ok(
                JsonMap{{u"List"_s,
                         JsonList{Json(JsonMap{
                             {u"NAME"_s, u"商品消费"_s}, {u"CALCTYPE"_s, qint64(1)}, {u"CALCVALUE"_s, qint64(3)}})}}});
        });
        nav = std::make_unique<NavHarness>(QSize(1280, 800));
        // Keyboard focus needs an active window, and several tests count the reloads that focus
        // changes cause.
        nav->window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(nav->window.get()));
        Hud::dismiss();
    }
    void TearDown() override
    {
        // The scanner is static and outlives the page, so a test's replacement would otherwise
        // carry over into the tests after it.
        GoodsCommissionSetPage::scanner = &Scanner::scanBarCode;
        // Leaves every pushed page while the navigator and the server still exist; the window goes
        // next and the loopback fixture last.
        while (nav->navigator->canPop()) {
            nav->navigator->pop();
            nav->settle();
        }
        nav.reset();
        LoopbackTest::TearDown();
    }

    // Shows a new page and waits for its first list request. The count must be exactly one, so a
    // test that opens a second page has to clear the recorded requests first. The helpers below
    // then work on the newest page.
    void open(const QString& mode)
    {
        page = new GoodsCommissionSetPage(mode);
        AppNavigator::setRoot(page);
        nav->settle();
        ASSERT_TRUE(waitLists(1));
    }
    qsizetype lists() const { return server.requestsFor(kItemListCode).size(); }
    // Waits until n list requests have arrived, lets the window settle, then demands exactly n, so
    // one reload too many fails as well. The number is a total since the last clearing, not an
    // increase: 1 after opening, 2 after the next reload.
    bool waitLists(qsizetype n)
    {
        const bool reached = QTest::qWaitFor([&] { return lists() >= n; }, kBound);
        nav->settle();
        return reached && lists() == n;
    }
    QLineEdit* field() const { return page->findChild<AppSearchField*>(u"goodsCommission.search"_s)->field(); }
    QWidget* row(const QString& id) const { return page->findChild<QWidget*>(u"goodsCommission.row."_s + id); }
    // A missing row and a hidden row both count as not shown. Waiting for a row to be gone
    // therefore succeeds at once if it was never there.
    bool waitRow(const QString& id, bool shown)
    {
        return QTest::qWaitFor([&] { return (row(id) != nullptr && row(id)->isVisible()) == shown; }, kBound);
    }
    void tapRow(const QString& id)
    {
        // The request being recorded does not mean its rows are built yet, so the row is awaited
        // before its pointer is used.
        ASSERT_TRUE(waitRow(id, true)) << id.toStdString();
        QTest::mouseClick(row(id), Qt::LeftButton, {}, QPoint(10, 10));
        nav->settle();
    }
    // Index 0 is the unconfigured tab, which a new page starts on, and 1 the configured one.
    void chooseTab(int index)
    {
        page->findChild<SegmentedControl*>(u"goodsCommission.tabs"_s)->segment(index)->click();
        nav->settle();
    }
    // Searches the whole window, because a dialog need not be a child of the page.
    bool dialogOpen(const QString& name) const { return nav->window->findChild<QWidget*>(name) != nullptr; }
    void press(const QString& name)
    {
        auto* b = nav->window->findChild<QAbstractButton*>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        // Calls click() directly instead of sending a mouse event; Qt ignores it on a disabled
        // button, so the caller has to check the effect.
        b->click();
        nav->settle();
    }

    std::unique_ptr<NavHarness> nav;
    // Handed to the navigator in open(); the fixture itself never deletes it.
    GoodsCommissionSetPage* page = nullptr;
    // Each pair is an item id and its mode: 0 for goods, 1 for services.
    QList<std::pair<QString, qint64>> catalogue = {{u"G1"_s, 0}, {u"G2"_s, 0}, {u"S1"_s, 1}};
    QSet<QString> configured = {u"G2"_s};
    bool refuse = false;
};

} // namespace

TEST_F(GoodsCommissionSetPageTest, ListRequestsCarryTheModeOfThePageAndTheTab)
{
    // The capitalised Goods expects mode 1, so the page's mode is matched with case, and this
    // spelling does not count as goods.
    const struct
    {
        const char* mode;
        const char* goodsMode;
    } cases[] = {{"goods", "0"}, {"services", "1"}, {"Goods", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Each round opens its own page, and open() expects a count that starts from zero.
        server.clearRequests();
        open(QString::fromUtf8(c.mode));
        LoopbackRequest first = server.requestsFor(kItemListCode).first();
        EXPECT_EQ(first.param(u"GoodsMode"_s), QString::fromUtf8(c.goodsMode));
        EXPECT_EQ(first.param(u"IsConfig"_s), u"0"_s);
        EXPECT_EQ(first.param(u"PN"_s), u"1"_s);
        chooseTab(1);
        ASSERT_TRUE(waitLists(2));
        EXPECT_EQ(server.requestsFor(kItemListCode).last().param(u"IsConfig"_s), u"1"_s);
    }
}

TEST_F(GoodsCommissionSetPageTest, EveryKeystrokeAndFocusChangeReloadsAndTheScanButtonFollowsTheText)
{
    // The numbers below are running totals: 1 for opening, 2 with the focus, 4 after two letters,
    // 5 after Return and 6 when the focus comes back.
    open(u"goods"_s);
    auto* scan = page->findChild<QWidget*>(u"goodsCommission.scan"_s);
    field()->setFocus();
    ASSERT_TRUE(waitLists(2)) << "clicking into the empty field reloads once";
    EXPECT_TRUE(scan->isVisible());
    QTest::keyClicks(field(), u"ab"_s);
    ASSERT_TRUE(waitLists(4));
    EXPECT_EQ(server.requestsFor(kItemListCode).last().param(u"Filter"_s), u"ab"_s);
    EXPECT_FALSE(scan->isVisible()) << "no scan while the field holds text";
    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_TRUE(waitLists(5)) << "the search key takes the focus, which reloads";
    EXPECT_FALSE(scan->isVisible());

    field()->setFocus();
    ASSERT_TRUE(waitLists(6));
    // Clearing brings the scan button back along with the empty text.
    press(u"goodsCommission.search.clear"_s);
    EXPECT_TRUE(scan->isVisible());
    EXPECT_EQ(field()->text(), QString());
}

TEST_F(GoodsCommissionSetPageTest, OnlyTheLastOfManyFastAnswersShows)
{
    open(u"goods"_s);
    // Later answers come back first: each list answer waits less than the one before.
    int delay = 300;
    // The row's id is F plus the filter it answers, so the visible row tells which request won.
    server.on(kItemListCode, [&delay](const LoopbackRequest& r) {
        const JsonList rows{Json(goods(u"F"_s + r.param(u"Filter"_s), 0))};
        // The focus reload waits 290 ms, the letter a 280, b 270, and so on down to 0 for the last
        // two characters. Older answers therefore come in after newer ones and must not replace
        // them.
        delay = std::max(0, delay - 10);
        return LoopbackReply::ok(
                   JsonMap{{u"PagaData"_s, JsonMap{{u"PN"_s, 1}, {u"PageNumber"_s, 1}, {u"DataArr"_s, rows}}}})
            .after(delay);
    });
    const QString typed = u"abcdefghijklmnopqrstuvwxyz0123"_s;
    field()->setFocus();
    QTest::keyClicks(field(), typed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lists() >= 32; }, kBound)) << lists();
    EXPECT_EQ(lists(), 32) << "one for the focus, the first load, and one per character";
    ASSERT_TRUE(waitRow(u"F"_s + typed, true));
    // The answer for abc waits 260 ms, far longer than the final one, so showing it would mean a
    // stale answer was accepted.
    EXPECT_EQ(row(u"Fabc"_s), nullptr);
}

TEST_F(GoodsCommissionSetPageTest, AScanLooksUpThePageKindAndLeavesTheCodeInTheField)
{
    // The message awaited below is compared in Chinese, so the language is pinned for this test.
    LanguageScope zh(S::Kind::Zh);
    open(u"goods"_s);
    // Stands in for the camera with a coroutine that returns a code straight away; TearDown puts
    // the real scanner back.
    GoodsCommissionSetPage::scanner = [](QWidget*) -> QCoro::Task<std::optional<QString>> {
        co_return QString(u"6900001"_s);
    };
    // The scan has its own request code, and its answer here holds no rows, which leads to the
    // not-found message.
    server.on(kScanCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{{u"PagaData"_s, JsonMap{{u"PN"_s, 1}, {u"DataArr"_s, JsonList()}}}});
    });
    auto* scanButton = page->findChild<QToolButton*>(u"goodsCommission.scan"_s);
    ASSERT_NE(scanButton, nullptr);
    EXPECT_TRUE(scanButton->icon().isNull()) << "the field already leads with a magnifier";
    EXPECT_EQ(scanButton->findChildren<QWidget*>(u"appImage"_s).size(), 1) << "the scan picture";
    press(u"goodsCommission.scan"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requestsFor(kScanCode).isEmpty(); }, kBound));
    const LoopbackRequest scan = server.requestsFor(kScanCode).first();
    EXPECT_EQ(scan.param(u"GoodsMode"_s), u"0"_s) << "a goods barcode is looked up among goods";
    EXPECT_EQ(scan.param(u"Filter"_s), u"6900001"_s);
    EXPECT_EQ(scan.param(u"IsGift"_s), u"-1"_s);
    // Comes from the login made in SetUp, not from anything on the page.
    EXPECT_EQ(scan.param(u"ShopId"_s), u"12"_s);
    EXPECT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"没有此商品信息"_s); }, kBound));
    EXPECT_TRUE(waitRow(u"G1"_s, false)) << "nothing found empties the list";
    EXPECT_EQ(field()->text(), u"6900001"_s);
    // Typed text hides this button, but a scanned code in the field leaves it in place, so another
    // scan can follow.
    EXPECT_TRUE(page->findChild<QWidget*>(u"goodsCommission.scan"_s)->isVisible());
    EXPECT_EQ(lists(), 1) << "neither emptying nor filling the field reloads";
}

TEST_F(GoodsCommissionSetPageTest, AConfiguredRowLoadsItsRulesAndAFailureOpensNothing)
{
    open(u"goods"_s);
    chooseTab(1);
    // Holds for one request only; the second tap gets the regular answer from SetUp.
    server.once(kItemRulesCode, LoopbackReply::fail(u"规则读取失败"_s));
    tapRow(u"G2"_s);
    ASSERT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"规则读取失败"_s); }, kBound));
    // The dialog opens only once the rules have been read, so a failure leaves just the message.
    EXPECT_FALSE(dialogOpen(u"GoodsCommissionDialog"_s));
    const LoopbackRequest rules = server.requestsFor(kItemRulesCode).first();
    EXPECT_EQ(rules.param(u"GoodsID"_s), u"G2"_s);
    EXPECT_EQ(rules.param(u"GoodsMode"_s), u"0"_s);

    tapRow(u"G2"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogOpen(u"GoodsCommissionDialog"_s); }, kBound));
    // The rule in the answer has CALCTYPE 1 and CALCVALUE 3, which fills the fixed amount with two
    // decimals.
    EXPECT_EQ(nav->window->findChild<AppTextField*>(u"goodsCommission.fixed"_s)->text(), u"3.00"_s);
}

TEST_F(GoodsCommissionSetPageTest, ASingleSaveSendsTheRuleAndTheItemLeavesTheUnconfiguredTab)
{
    open(u"goods"_s);
    tapRow(u"G1"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogOpen(u"GoodsCommissionDialog"_s); }, kBound));
    EXPECT_TRUE(server.requestsFor(kItemRulesCode).isEmpty()) << "the unconfigured tab loads no rules";
    // The percentage is chosen before it is typed; it goes out as CalcType 0 with the 5 entered
    // here.
    nav->window->findChild<QAbstractButton*>(u"goodsCommission.percent.radio"_s)->click();
    QTest::keyClicks(nav->window->findChild<AppTextField*>(u"goodsCommission.percent"_s)->lineEdit(), u"5"_s);

    refuse = true;
    press(u"commission.confirm"_s);
    ASSERT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"保存失败"_s); }, kBound));
    // A refused save keeps the dialog and its input, so the second confirm below sends the rule
    // without typing it again.
    EXPECT_TRUE(dialogOpen(u"GoodsCommissionDialog"_s));

    refuse = false;
    press(u"commission.confirm"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogOpen(u"GoodsCommissionDialog"_s); }, kBound));
    // The refused attempt was recorded too, so the accepted save is the last one.
    const LoopbackRequest save = server.requestsFor(kSaveItemCode).last();
    EXPECT_EQ(save.param(u"GoodsID"_s), u"G1"_s);
    EXPECT_EQ(save.param(u"GoodsMode"_s), u"0"_s);
    EXPECT_EQ(save.param(u"ConfigArr"_s), uR"([{"Name":"商品消费","CalcType":0,"CalcValue":5}])"_s);
    EXPECT_EQ(save.param(u"InterfaceCode"_s), kSaveItemCode);
    // The accepted save put G1 in the configured set, so the reloaded first tab no longer lists
    // it.
    EXPECT_TRUE(waitRow(u"G1"_s, false));
}

TEST_F(GoodsCommissionSetPageTest, ServiceRowsOpenTheServiceDialogWithoutARequest)
{
    open(u"services"_s);
    tapRow(u"S1"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogOpen(u"ServiceCommissionDialog"_s); }, kBound));
    EXPECT_TRUE(server.requestsFor(kItemRulesCode).isEmpty());
    // No rules were fetched, so this first process name is the dialog's own default.
    EXPECT_EQ(nav->window->findChild<AppTextField*>(u"process.name.0"_s)->text(), u"人工提成"_s);
}

TEST_F(GoodsCommissionSetPageTest, BatchSavesSendThePageMode)
{
    const struct
    {
        const char* mode;
        const char* goodsMode;
        const char* dialog;
    } cases[] = {{"goods", "0", "BatchGoodsDialog"}, {"services", "1", "BatchServiceDialog"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        server.clearRequests();
        open(QString::fromUtf8(c.mode));
        press(u"goodsCommission.batch"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogOpen(QString::fromUtf8(c.dialog)); }, kBound));
        // The two dialogs need different input before confirming: a percentage for goods, a saved
        // process row for services.
        if (QString::fromUtf8(c.mode) == u"goods"_s) {
            nav->window->findChild<QAbstractButton*>(u"batchGoods.percent.radio"_s)->click();
            QTest::keyClicks(nav->window->findChild<AppTextField*>(u"batchGoods.percent"_s)->lineEdit(), u"6"_s);
        } else {
            press(u"process.save.0"_s);
        }
        press(u"commission.confirm"_s);
        // The save is sent asynchronously, so its arrival is awaited before first() reads from the
        // list.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requestsFor(kSaveBatchCode).isEmpty(); }, kBound));
        const LoopbackRequest save = server.requestsFor(kSaveBatchCode).first();
        EXPECT_FALSE(save.param(u"ConfigArr"_s).isEmpty());
        EXPECT_EQ(save.param(u"type"_s), u"0"_s);
        EXPECT_EQ(save.param(u"GoodsMode"_s), QString::fromUtf8(c.goodsMode));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogOpen(QString::fromUtf8(c.dialog)); }, kBound));
        // One request belongs to opening the page and the second to the save. The total is exact,
        // so a double reload would fail here.
        EXPECT_TRUE(waitLists(2)) << "a save reloads the list";
    }
}
