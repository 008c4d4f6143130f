// The points-exchange pages against the loopback server: the goods page's cart (grid and pane in
// step, the empty state, the two layouts) and the checkout (its request, the salesperson and
// password checks, one request however often Confirm is pressed, a refusal, the completion page)
// and the goods page after an exchange.

#include "features/pos/vip_exchange_goods_page.h"
#include "features/pos/vip_exchange_views.h"
#include "features/pos/vip_goods_gift_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/s.h"
#include "core/session/session.h"
#include "core/ui/a11y/reduced_motion.h"
#include "core/ui/dialogs/hud.h"
#include "features/pos/pos_complete_page.h"
#include "features/vip/vip_requests.h"
#include "support/goods_fixture.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The limit in milliseconds for each wait. qWaitFor returns as soon as its condition holds, so a
// passing test does not spend this time.
constexpr int kBound = 5000;
const QString kMd5Of123456 = u"e10adc3949ba59abbe56e057f20f883e"_s;

// The two goods cost different points, 100 and 50, so a total shows which of them was counted and
// how often.
JsonList giftGoods()
{
    return {GoodsFixture::row(u"G1"_s, u"可口可乐 330ml"_s, u"6901"_s, 3, u"T1"_s, {{u"GIFTINTEGRAL"_s, 100}}),
            GoodsFixture::row(u"G2"_s, u"矿泉水 550ml"_s, u"6902"_s, 2, u"T1"_s, {{u"GIFTINTEGRAL"_s, 50}})};
}

GoodsModel cartLine(const QString& id, const QString& name, qint64 qty, qint64 points, double price)
{
    return GoodsModel(JsonMap{{u"ID"_s, id},
                              {u"NAME"_s, name},
                              {u"SALEQTY"_s, qty},
                              {u"GIFTINTEGRAL"_s, points},
                              {u"DISCOUNTPRICE"_s, price},
                              {u"GOODSMODE"_s, 0},
                              {u"STOCKQTY"_s, 9}});
}

// Logs in a member and a shop, then answers the exchange and the member reload from the fields at
// the bottom of the class. The handlers read those fields when a request arrives, so a test can
// set a refusal or change the member after SetUp has run, as long as it does so before pressing
// Confirm.
class VipExchangePagesTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        // Salespeople are not required by default, so Confirm goes through with lines that were
        // never edited. The test for that check switches it on itself.
        JsonMap config{{u"ISNEEDSALER"_s, false}, {u"AUTOSENDADDSMS"_s, false}};
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"12"_s},
                                                          {u"CompanyID"_s, u"c-1"_s},
                                                          {u"TradeType"_s, u"2"_s},
                                                          {u"CompanyConfig"_s, config}}),
                                       u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
        goods = std::make_unique<GoodsFixture>(server, giftGoods());
        // A refusal text, once set, wins over success. Otherwise every exchange gets its own bill
        // number, starting with JF-1.
        server.on(VipRequests::kExchangeCode, [this](const LoopbackRequest&) {
            if (!refusal.isEmpty())
                return LoopbackReply::fail(refusal);
            return LoopbackReply::ok(JsonMap{{u"BillId"_s, u"JF-%1"_s.arg(++bills)}});
        });
        server.on(VipRequests::kVipReloadCode, [this](const LoopbackRequest&) {
            // The copy has to be deep, because inserting the new points into shared values would
            // also change the member that the pages were opened with.
            JsonMap fresh = vip.values().deepCopy();
            fresh.insert(u"INTEGRAL"_s, reloadedPoints);
            return LoopbackReply::ok(JsonMap{{u"obj"_s, fresh}});
        });
        // Stands in for the real wait after the password: it notes the length asked for and
        // finishes at once, so the delay can be checked without spending it.
        VipGoodsGiftPage::pause = [this](std::chrono::milliseconds ms) -> QCoro::Task<void> {
            pauses.append(ms);
            co_return;
        };
        // Printing reports success without a printer, so the completion page can finish its work
        // during a test.
        PosCompletePage::printer = [](QString, int) -> QCoro::Task<bool> { co_return true; };
    }
    void TearDown() override
    {
        PosCompletePage::resetForTests();
        // The window and its pages go before the base class takes down its own part, so no page
        // outlives what it talks to.
        nav.reset();
        LoopbackTest::TearDown();
    }
    // Writes into the configuration of the session that is logged in, so it has to run after SetUp
    // and before the step that reads the setting.
    void setConfig(const QString& key, const Json& value)
    {
        Session::instance().loginModel()->CompanyConfig().set(key, value);
    }
    // Puts the page above a home page, so there is something underneath to return to. Calling it
    // again in the same test replaces the earlier window together with its pages.
    void show(AppPage* page, QSize size = QSize(1280, 800))
    {
        nav = std::make_unique<NavHarness>(size);
        nav->setRoot(u"HomePage"_s);
        AppNavigator::push(page, nav->navigator);
        NavHarness::settle();
    }
    // Searches the current window and gives null when nothing matches, which the tests use to
    // check that something is absent.
    template <class W = QWidget> W* find(const QString& name) const { return nav->window->findChild<W*>(name); }
    QList<LoopbackRequest> exchanges() const { return server.requestsFor(VipRequests::kExchangeCode); }
    // The bars of the goods page use the same object name for their button, so the search starts
    // at the given page and not at the window.
    QAbstractButton* confirmButton(QWidget* page) const
    {
        return page->findChild<QAbstractButton*>(u"vipbExchange.bar.action"_s);
    }
    // An ASSERT that fails in here leaves just this helper, not the test that called it, so the
    // test goes on and fails at its next check.
    void typePassword(const QString& digits)
    {
        // A closed dialog may linger until its deferred delete: type into the one on screen.
        QLineEdit* field = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (QLineEdit* f : nav->window->findChildren<QLineEdit*>(u"payPasswordField"_s))
                    if (f->isVisible())
                        field = f;
                return field != nullptr;
            },
            kBound));
        QTest::keyClicks(field, digits);
        NavHarness::settle();
    }
    VipExchangeGoodsPage* openGoodsPage(QSize size = QSize(1280, 800))
    {
        auto* page = new VipExchangeGoodsPage(vip);
        show(page, size);
        // G2 is the last of the two rows, so once its cell exists the grid has its answer. EXPECT
        // is used because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return find(u"goodsSale.cell:G2"_s) != nullptr; }, kBound));
        return page;
    }
    // Raises the quantity by one through the cell's own stepper, as a cashier would, so the page's
    // update of cart and badge is part of what is tested.
    void plus(const QString& id)
    {
        QWidget* cell = find(u"goodsSale.cell:"_s + id);
        ASSERT_NE(cell, nullptr);
        QTest::mouseClick(cell->findChild<QWidget*>(u"GoodsQtyStepper.plus"_s), Qt::LeftButton);
        NavHarness::settle();
    }

    // Pages are given this member when they are created, so a test that needs a password on it
    // changes it before making the page. The 1280 points differ from the reloaded ones so that the
    // two can be told apart.
    VipInfoModel vip{JsonMap{{u"ID"_s, u"V1"_s},
                             {u"NAME"_s, u"张晓明"_s},
                             {u"INTEGRAL"_s, 1280},
                             {u"MONEY"_s, 520.5},
                             {u"ISUSEPASSWD"_s, false}}};
    std::unique_ptr<GoodsFixture> goods;
    std::unique_ptr<NavHarness> nav;
    QString refusal;
    int bills = 0;
    qint64 reloadedPoints = 1030;
    QList<std::chrono::milliseconds> pauses;
};

} // namespace

TEST_F(VipExchangePagesTest, GridAndCartPaneStayInStep)
{
    LanguageScope zh(S::Kind::Zh);
    VipExchangeGoodsPage* page = openGoodsPage();
    // The first request can be taken without a check of its own, because openGoodsPage has waited
    // for goods that came with its answer.
    const LoopbackRequest list = server.requestsFor(VipRequests::kExchangeGoodsCode).first();
    EXPECT_EQ(list.param(u"ShopId"_s), u"12"_s);
    EXPECT_EQ(list.param(u"status"_s), u"-1"_s);
    EXPECT_EQ(list.param(u"Mode"_s), u"-1"_s);
    EXPECT_EQ(list.param(u"PN"_s), u"1"_s);
    EXPECT_FALSE(list.hasParam(u"FilterStr"_s));
    ASSERT_NE(find(u"vipExchange.cartEmpty"_s), nullptr);
    EXPECT_EQ(find<QLabel>(u"vipExchange.cartEmpty"_s)->text(), u"暂无商品"_s);

    // Two of G1 and one of G2 make 3 pieces on 2 lines, and 2 × 100 + 50 = 250 points. The pane
    // and its bar have to show the same figures as the page's own totals.
    plus(u"G1"_s);
    plus(u"G1"_s);
    plus(u"G2"_s);
    ASSERT_EQ(page->cart().size(), 2) << "raising one goods twice keeps one line";
    EXPECT_EQ(page->cart()[0].SALEQTY(), 2);
    EXPECT_EQ(page->cartCount(), 3);
    EXPECT_EQ(page->cartPoints(), 250);
    EXPECT_EQ(find<QLabel>(u"vipExchange.cartCount"_s)->text(), u"购物车：3 件"_s);
    EXPECT_EQ(find(u"vipExchange.paneBar"_s)->findChild<QLabel*>(u"vipbExchange.bar.points"_s)->text(), u"250"_s);
    EXPECT_EQ(find(u"vipExchange.cartEmpty"_s), nullptr);

    // Stepping the pane's line down to 0 removes it, and the grid's badge with it.
    auto* stepper = find(u"vipb-exchange-cart-qty-G2"_s);
    ASSERT_NE(stepper, nullptr);
    // This step goes the other way, from the pane to the grid: 250 − 50 leaves 200 points, and the
    // grid cell of G2 has to follow a change it did not make.
    QTest::mouseClick(stepper->findChild<QWidget*>(u"GoodsQtyStepper.minus"_s), Qt::LeftButton);
    NavHarness::settle();
    ASSERT_EQ(page->cart().size(), 1);
    EXPECT_EQ(page->cartPoints(), 200);
    // Waits for the row to go, since a removed widget can remain in the tree until its deferred
    // delete has run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return find(u"vipb-exchange-cart-qty-G2"_s) == nullptr; }, kBound));
    QWidget* badge = find(u"goodsSale.quantityBadge:G2"_s);
    // Either outcome will do: the badge may be gone altogether or still exist but be hidden.
    EXPECT_TRUE(!badge || !badge->isVisibleTo(nav->window.get()));
}

TEST_F(VipExchangePagesTest, WideShowsThePaneNarrowShowsTheBottomBar)
{
    VipExchangeGoodsPage* page = openGoodsPage(QSize(1280, 800));
    EXPECT_TRUE(page->currentLayout().wide);
    EXPECT_TRUE(find(u"vipb-exchange-cart-pane"_s)->isVisibleTo(page));
    EXPECT_FALSE(find(u"vipExchange.bottomBar"_s)->isVisibleTo(page));
    // The same page is resized instead of being opened anew, so this covers the switch between
    // layouts. Both the pane and the bottom bar exist in either layout, and just their visibility
    // changes.
    nav->resize(QSize(700, 800));
    NavHarness::settle();
    EXPECT_FALSE(page->currentLayout().wide);
    EXPECT_FALSE(find(u"vipb-exchange-cart-pane"_s)->isVisibleTo(page));
    EXPECT_TRUE(find(u"vipExchange.bottomBar"_s)->isVisibleTo(page));
}

TEST_F(VipExchangePagesTest, OnlyTheCartLinesScrollUnderTheRuledHeading)
{
    // A low window: the two lines need more than the pane leaves between its heading and its bar.
    VipExchangeGoodsPage* page = openGoodsPage(QSize(1280, 340));
    // The pane is shown in the wide layout alone, so a low window must still count as wide for the
    // rest to mean anything.
    ASSERT_TRUE(page->currentLayout().wide);
    plus(u"G1"_s);
    plus(u"G2"_s);
    auto* pane = find(u"vipb-exchange-cart-pane"_s);
    QWidget* rule = find(u"vipExchange.cartRule"_s);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->height(), 1);
    EXPECT_EQ(rule->width(), find(u"vipExchange.cartCount"_s)->width()) << "across the pane's inner width";
    auto* scroll = pane->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    QWidget* last = find(u"vipExchange.cartLine.G2"_s);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(scroll->isAncestorOf(last));
    // A screen reader hears the quantity once.
    EXPECT_EQ(last->accessibleName().count(L10n::text(u"数量"_s, u"數量"_s, u"quantity"_s), Qt::CaseInsensitive), 1)
        << last->accessibleName().toStdString();
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the lines scroll";
    // The rule, the list and the bar are compared by geometry(), which is relative to the parent.
    // Wrapping one of them in another widget would upset these checks even if the picture stayed
    // the same.
    EXPECT_GE(scroll->geometry().top(), rule->geometry().bottom()) << "under the rule";
    QWidget* bar = find(u"vipExchange.paneBar"_s);
    EXPECT_LE(bar->geometry().bottom(), pane->rect().bottom()) << "the bar stays in the pane";
    EXPECT_GE(bar->geometry().top(), scroll->geometry().bottom());
    EXPECT_EQ(scroll->focusPolicy(), Qt::NoFocus) << "no Tab stop of its own";
}

TEST_F(VipExchangePagesTest, ConfirmSendsTheExchangeOnceAndEndsOnTheCompletionPage)
{
    LanguageScope zh(S::Kind::Zh);
    // The list is shared, not copied: the page works on the same cart that the test holds, just as
    // it does on the one from the goods page.
    auto cart = std::make_shared<QList<GoodsModel>>(
        QList<GoodsModel>{cartLine(u"101"_s, u"可乐"_s, 2, 100, 12), cartLine(u"102"_s, u"水"_s, 1, 50, 2)});
    auto* page = new VipGoodsGiftPage(vip, cart);
    show(page);
    EXPECT_EQ(page->payIntegral(), 250);
    EXPECT_EQ(page->findChild<QLabel*>(u"vipbExchange.bar.points"_s)->text(), u"250"_s);
    EXPECT_TRUE(page->findChild<QLabel*>(u"vipGoodsGift.title"_s)->text().contains(u"250"_s));

    QAbstractButton* confirm = confirmButton(page);
    ASSERT_NE(confirm, nullptr);
    // Three presses follow each other before the test waits for anything, so the later two come
    // while the first exchange is under way. The requests are counted once the completion page is
    // up, when a second one would have been sent too.
    QTest::mouseClick(confirm, Qt::LeftButton);
    QTest::mouseClick(confirm, Qt::LeftButton);
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<PosCompletePage>(u"PosCompletePage"_s) != nullptr; }, kBound));
    ASSERT_EQ(exchanges().size(), 1);
    const LoopbackRequest r = exchanges().first();
    EXPECT_EQ(r.param(u"ShopId"_s), u"12"_s);
    EXPECT_EQ(r.param(u"VipId"_s), u"V1"_s);
    EXPECT_EQ(r.param(u"Remark"_s), QString());
    // The flag is a boolean in the parameters and reaches the server as "0" for false.
    EXPECT_EQ(r.param(u"IsSms"_s), u"0"_s);
    EXPECT_EQ(r.param(u"PayIntegral"_s), u"250"_s);
    EXPECT_TRUE(r.param(u"goodsdetail"_s).startsWith(uR"([{"GoodsId":"101","Qty":2,"Price":"12.00")"_s));
    // The checkout is still in the stack under the completion page, so the button pointer remains
    // valid here. Leaving it disabled keeps a finished exchange from being sent again on return.
    EXPECT_FALSE(confirm->isEnabled()) << "the checkout stays disabled under the completion page";
}

TEST_F(VipExchangePagesTest, ChecksStopBeforeAnythingIsSent)
{
    LanguageScope zh(S::Kind::Zh);
    {
        SCOPED_TRACE("empty cart");
        auto* page = new VipGoodsGiftPage(vip, std::make_shared<QList<GoodsModel>>());
        show(page);
        // Earlier messages stay in the history, so the test waits for it to grow and then reads
        // the last entry.
        const qsizetype before = Hud::history().size();
        QTest::mouseClick(confirmButton(page), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().size() > before; }, kBound));
        EXPECT_EQ(Hud::history().last(), u"请选择商品"_s);
    }
    {
        SCOPED_TRACE("a salesperson is required");
        // Neither line has a salesperson, but the message names the first one alone: the check
        // stops at the first line that lacks an entry.
        setConfig(u"ISNEEDSALER"_s, true);
        GoodsModel first = cartLine(u"1"_s, u"可乐"_s, 1, 10, 3);
        GoodsModel second = cartLine(u"2"_s, u"薯片"_s, 1, 10, 3);
        auto* page = new VipGoodsGiftPage(vip, std::make_shared<QList<GoodsModel>>(QList<GoodsModel>{first, second}));
        show(page);
        QTest::mouseClick(confirmButton(page), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return find<QLabel>(u"dialogMessage"_s) != nullptr; }, kBound));
        EXPECT_EQ(find<QLabel>(u"dialogMessage"_s)->text(), u"可乐尚未录入员工提成"_s);
        setConfig(u"ISNEEDSALER"_s, false);
    }
    // Settling first gives a request that was wrongly started the time to arrive; an immediate
    // check for none could pass too early.
    NavHarness::settle();
    EXPECT_TRUE(exchanges().isEmpty());
}

TEST_F(VipExchangePagesTest, ThePaymentPasswordGuardsTheExchange)
{
    LanguageScope zh(S::Kind::Zh);
    // Both values are set before the page is made. The record holds the MD5 of the password and
    // not its digits, so what is typed has to be hashed before it can match.
    vip.setISUSEPASSWD(true);
    vip.set(u"PASSWORD"_s, kMd5Of123456);
    auto cart = std::make_shared<QList<GoodsModel>>(QList<GoodsModel>{cartLine(u"1"_s, u"可乐"_s, 2, 100, 3)});
    auto* page = new VipGoodsGiftPage(vip, cart);
    show(page);

    // The wrong digits come first. They must leave no trace but the message: nothing sent, no
    // delay started, and Confirm ready for another try on the same page.
    const qsizetype before = Hud::history().size();
    QTest::mouseClick(confirmButton(page), Qt::LeftButton);
    typePassword(u"654321"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().size() > before; }, kBound));
    EXPECT_EQ(Hud::history().last(), u"密码不正确"_s);
    EXPECT_TRUE(exchanges().isEmpty());
    EXPECT_TRUE(confirmButton(page)->isEnabled());
    EXPECT_TRUE(pauses.isEmpty());

    QTest::mouseClick(confirmButton(page), Qt::LeftButton);
    typePassword(u"123456"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return exchanges().size() == 1; }, kBound));
    // The delay was asked for once, by the second and correct attempt. It is the recorded value
    // that is compared, since the fixture does not really wait.
    EXPECT_EQ(pauses, QList<std::chrono::milliseconds>{VipGoodsGiftPage::passwordDelay});
    EXPECT_EQ(VipGoodsGiftPage::passwordDelay, std::chrono::milliseconds(1000));
    EXPECT_EQ(exchanges().first().param(u"PayIntegral"_s), u"200"_s);
}

TEST_F(VipExchangePagesTest, ARefusalShowsTheServersWordsAndKeepsTheCart)
{
    LanguageScope zh(S::Kind::Zh);
    refusal = u"积分不足"_s;
    auto cart = std::make_shared<QList<GoodsModel>>(QList<GoodsModel>{cartLine(u"1"_s, u"可乐"_s, 2, 100, 3)});
    auto* page = new VipGoodsGiftPage(vip, cart);
    show(page);
    QTest::mouseClick(confirmButton(page), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().contains(u"积分不足"_s); }, kBound));
    // After a refusal Confirm has to come back, unlike after a success, where it stays disabled.
    // Together with the untouched cart this lets the cashier try again without picking the goods
    // anew.
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirmButton(page)->isEnabled(); }, kBound));
    EXPECT_EQ(cart->size(), 1);
    EXPECT_EQ(find<PosCompletePage>(u"PosCompletePage"_s), nullptr);
}

TEST_F(VipExchangePagesTest, AfterAnExchangeTheGoodsPageStartsAfreshWithReloadedPoints)
{
    LanguageScope zh(S::Kind::Zh);
    VipExchangeGoodsPage* page = openGoodsPage();
    plus(u"G1"_s);
    plus(u"G2"_s);
    // The search starts at the pane's bar because the hidden bottom bar has a button of the same
    // name, and a search of the whole window could press that one.
    QTest::mouseClick(find(u"vipExchange.paneBar"_s)->findChild<QAbstractButton*>(u"vipbExchange.bar.action"_s),
                      Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<VipGoodsGiftPage>(u"VipGoodsGiftPage"_s) != nullptr; }, kBound));
    NavHarness::settle();
    QTest::mouseClick(confirmButton(find<VipGoodsGiftPage>(u"VipGoodsGiftPage"_s)), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<PosCompletePage>(u"PosCompletePage"_s) != nullptr; }, kBound));
    EXPECT_EQ(exchanges().first().param(u"PayIntegral"_s), u"150"_s);

    // Takes away the completion page and the checkout in one step. The goods page coming back into
    // view is what clears the cart and asks for the member again.
    AppNavigator::popTo(u"VipExchangeGoodsPage"_s);
    NavHarness::settle();
    EXPECT_TRUE(page->cart().isEmpty()) << "a second checkout would send the same exchange again";
    EXPECT_EQ(page->cartPoints(), 0);
    // The exchange cost 100 + 50 = 150 points, so subtracting locally would give 1280 − 150 =
    // 1130. Showing 1030 proves that the figure was taken from the reload.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return find<QLabel>(u"vipbExchange.header.points"_s)->text().contains(u"1030"_s); }, kBound));
    EXPECT_EQ(server.requestsFor(VipRequests::kVipReloadCode).first().param(u"ID"_s), u"V1"_s);
}

TEST_F(VipExchangePagesTest, TheGoodsPageRecountsQuantitiesChangedInTheCheckout)
{
    VipExchangeGoodsPage* page = openGoodsPage();
    plus(u"G1"_s);
    QTest::mouseClick(find(u"vipExchange.paneBar"_s)->findChild<QAbstractButton*>(u"vipbExchange.bar.action"_s),
                      Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<VipGoodsGiftPage>(u"VipGoodsGiftPage"_s) != nullptr; }, kBound));
    // What the line editor would write into the shared line.
    GoodsModel shared = page->cart().first();
    shared.setSALEQTY(4);
    // Leaving without an exchange must keep the cart. The page counts again as it returns, so the
    // single line gives 4 pieces and 4 × 100 = 400 points.
    AppNavigator::pop(find<VipGoodsGiftPage>(u"VipGoodsGiftPage"_s));
    NavHarness::settle();
    EXPECT_EQ(page->cartCount(), 4);
    EXPECT_EQ(page->cartPoints(), 400);
}

TEST_F(VipExchangePagesTest, Screenshots)
{
    // Motion stands still, so each picture shows the cart at rest.
    struct StillMotion
    {
        // The member is initialised before the constructor's body runs, so it holds the setting
        // from before motion was switched off, and the destructor can put that back.
        bool was = ReducedMotion::enabled();
        StillMotion() { ReducedMotion::setEnabled(true); }
        ~StillMotion() { ReducedMotion::setEnabled(was); }
    } still;
    // The larger size shows the cart pane and the smaller one the bottom bar, each in every look
    // and language of the shot tables.
    for (const QSize size : {QSize(1366, 768), QSize(700, 768)})
        for (const ShotLook& look : kShotLooks)
            for (const ShotLanguage& lang : kShotLanguages) {
                SCOPED_TRACE(testing::Message() << size.width() << " " << look.look << " " << lang.lang);
                // Look and language are set before the page is made and restored at the end of
                // each pass, so no picture depends on the one before it.
                LookScope scope(look.style);
                LanguageScope language(lang.kind);
                VipExchangeGoodsPage* page = openGoodsPage(size);
                plus(u"G1"_s);
                plus(u"G1"_s);
                plus(u"G2"_s);
                ASSERT_EQ(page->cart().size(), 2);
                // Compared with the page's own layout rather than with a fixed answer, so the one
                // line serves both window sizes.
                EXPECT_EQ(find(u"vipb-exchange-cart-pane"_s)->isVisibleTo(page), page->currentLayout().wide);
                const QString count = lang.kind == S::Kind::En ? u"Cart: 3 items"_s
                    : lang.kind == S::Kind::ZhHant             ? u"購物車：3 件"_s
                                                               : u"购物车：3 件"_s;
                EXPECT_EQ(find<QLabel>(u"vipExchange.cartCount"_s)->text(), count);
                saveShot(nav->window->grab(),
                         u"vip-exchange-goods-%1-%2-%3"_s.arg(size.width())
                             .arg(QLatin1String(look.look), QLatin1String(lang.lang)));
            }
}

TEST(VipbExchangeBottomBar, TheBadgeSwellsToItsMiddleAndTheCartSwings)
{
    struct Case
    {
        double v, shift, scale;
    };
    // The shift runs in a straight line from −5 to 5, so a quarter of the way gives 10 × 0.25 − 5
    // = −2.5. The scale rises from 1 to 1.3 at the middle and falls back, which makes 1.15 at a
    // quarter. At both ends the badge has its normal size again.
    for (const Case& c : {Case{0, -5, 1}, Case{0.5, 0, 1.3}, Case{1, 5, 1}, Case{0.25, -2.5, 1.15}}) {
        SCOPED_TRACE(c.v);
        EXPECT_DOUBLE_EQ(VipbExchangeBottomBar::cartShift(c.v), c.shift);
        EXPECT_DOUBLE_EQ(VipbExchangeBottomBar::badgeScale(c.v), c.scale);
    }
}

TEST(VipbExchangeBottomBar, ACartChangeBouncesUnlessMotionIsReduced)
{
    const bool wasReduced = ReducedMotion::enabled();
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced);
        ReducedMotion::setEnabled(reduced);
        VipbExchangeBottomBar bar({.points = 0, .label = u"x"_s, .onAction = [] {}, .count = 0, .changeCounter = 0});
        // Points and count both change here while the counter stays at 0. That separates the
        // counter, which starts the bounce, from the figures, which do not.
        bar.setOptions({.points = 10, .label = u"x"_s, .onAction = [] {}, .count = 1, .changeCounter = 0});
        EXPECT_FALSE(bar.bouncing()) << "the same counter never bounces";
        bar.setOptions({.points = 20, .label = u"x"_s, .onAction = [] {}, .count = 2, .changeCounter = 1});
        // Raising the counter from 0 to 1 starts the bounce, except under reduced motion. The
        // points on the bar must be brought up to date either way, which the next check covers.
        EXPECT_EQ(bar.bouncing(), !reduced);
        EXPECT_EQ(bar.findChild<QLabel*>(u"vipbExchange.bar.points"_s)->text(), u"20"_s);
    }
    // The setting is global, so it is put back for the tests that follow. A plain call is enough
    // because no ASSERT in this test can return before it.
    ReducedMotion::setEnabled(wasReduced);
}
