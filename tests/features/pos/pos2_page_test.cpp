// The retail cashier against the loopback server: tab changes and the shared cart, Enter and
// checkout, the checkout pane on wide windows, the empty-cart refusal, the cart panel, the discount
// reset and late lookups of the scan tab; the pane split and the held-sale label as tables.

#include "features/pos/pos2_page.h"

#include "features/pos/goods_sale_page.h"
#include "features/pos/widgets/checkout_line_list.h"

#include "cashier_window.h"
#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/session/session.h"
#include "core/ui/a11y/input_mode.h"
#include "core/ui/a11y/reduced_motion.h"
#include "core/ui/adaptive/adaptive_page_pane.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "features/pos/widgets/pos_retail_scan_sale_view.h"
#include "shared/widgets/goods_cells.h"
#include "shared/widgets/goods_sale_view.h"
#include "support/goods_fixture.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/shots.h"
#include <QPointer>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The page changes layout at 840 px, as the layout test below assumes. These two sizes fall on
// either side of it: kCompact gets the bottom checkout bar, kWide the cart panel and checkout as a
// side pane.
constexpr QSize kCompact(700, 800);
constexpr QSize kWide(1280, 800);

// A signed-in retail shop, and the cashier as the root page of a window whose navigator sits in
// an input-mode scope, as in the application.
class Pos2PageTest : public LoopbackTest
{
public: // the cases' lambdas take the fixture
    void SetUp() override
    {
        // The base fixture comes first because GoodsFixture is built on its server. Signing in
        // precedes any open(), so a page starts with shop 12 already in the session.
        LoopbackTest::SetUp();
        goods = std::make_unique<GoodsFixture>(server);
        signIn(u"12"_s);
    }
    void TearDown() override
    {
        // Open panes go before the window that hosts them. Settling then runs the work still
        // queued by the destroyed widgets while the loopback server is up, before the base fixture
        // takes it down.
        AppNavigator::resetAdaptivePanes();
        window.reset();
        FrameScheduler::settle();
        LoopbackTest::TearDown();
    }

    // Static and callable again in mid-case: the late-lookup test repeats it for each of its
    // cases, because one of them moves the session to shop 13.
    static void signIn(const QString& shopId)
    {
        JsonMap m{{u"UserID"_s, u"u-7"_s},      {u"CompanyID"_s, u"c-77"_s}, {u"ShopID"_s, shopId},
                  {u"ShopName"_s, u"一号店"_s}, {u"TradeType"_s, u"2"_s},    {u"IsAdmin"_s, true}};
        Session::instance().beginLogin(LoginModel(m), u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
    }

    // May be called several times in one test. Each call points page at a new cashier with an
    // empty cart, so widget pointers fetched before the call must not be used after it.
    Pos2Page* open(QSize size)
    {
        page = new Pos2Page;
        showCashierRoot(window, navigator, size, page);
        return page;
    }

    // Yields the first match below the current page, or nullptr. The checkout page also has a
    // posRetail.shopMoney label, so tests read that one through the checkout itself and not
    // through this helper.
    template <class W = QWidget> W* find(const QString& name) const { return page->findChild<W*>(name); }
    SegmentedControl* tabs() const { return find<SegmentedControl>(u"Pos2Page.tabs"_s); }
    void tapTab(int index)
    {
        QTest::mouseClick(tabs()->segment(index), Qt::LeftButton);
        FrameScheduler::settle();
    }
    // The amount the page shows: the bottom bar on narrow windows, the cart panel on wide ones.
    QString amount() const
    {
        // isVisibleTo(page) looks only at hiding between the label and the page, so the choice
        // holds even when another page covers the cashier. If neither label exists the result is
        // an empty string, which matches no expected amount.
        if (auto* l = find<QLabel>(u"posRetail.shopMoney"_s); l && l->isVisibleTo(page))
            return l->text();
        auto* l = find<QLabel>(u"Pos2Page.cartAmount"_s);
        return l ? l->text() : QString();
    }
    QString keypadExpression() const { return find<QLabel>(u"calculatorExpression"_s)->text(); }
    // Clicks the on-screen button, whose object name ends in the key's own character, such as
    // calculatorKey.7. Physical keys take a different path and are tested separately with
    // QTest::keyClick.
    void pressKey(const QString& key)
    {
        QTest::mouseClick(find<QAbstractButton>(u"calculatorKey."_s + key), Qt::LeftButton);
        FrameScheduler::settle();
    }
    // The root cashier counts as one name, so a size of 1 means nothing was opened and 2 means one
    // page lies on top of it.
    QStringList routes() const { return AppNavigator::stackObserver()->names(); }

    // Plays the goods grid: it writes the quantity into the line and reports it.
    GoodsModel gridSets(const QString& code, qint64 qty, std::optional<GoodsModel> line = std::nullopt)
    {
        // A given line takes precedence and the code is then not looked up, which is why some
        // callers pass an empty code or a dash. Copies of a GoodsModel share their values, so a
        // caller's own line sees later changes made by the page.
        GoodsModel model = line ? *line : GoodsModel(goods->byCode(code));
        model.setSALEQTY(qty);
        // Filled in only when missing, so a line that arrives with a member price keeps it.
        if (!model.has(u"DISCOUNTPRICE"_s))
            model.setDISCOUNTPRICE(model.raw(u"PRICE"_s));
        auto* grid = page->findChild<GoodsSaleView*>();
        // Calls the page's callback directly, without clicking in the grid. The grid need not be
        // on the selected tab: one test uses this with the scan tab in front.
        grid->options().onChanged(model);
        FrameScheduler::settle();
        return model;
    }

    // The scan view may hold several line edits, so the first one showing is taken. Callers must
    // expect nullptr when none shows.
    QLineEdit* scannerField() const
    {
        auto* view = page->findChild<PosRetailScanSaleView*>();
        for (QLineEdit* e : view->findChildren<QLineEdit*>())
            if (e->isVisibleTo(page))
                return e;
        return nullptr;
    }
    // Does not settle or wait for the answer, so a caller can act while the lookup is still under
    // way.
    void scan(const QString& code)
    {
        QLineEdit* field = scannerField();
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClicks(field, code);
        QTest::keyClick(field, Qt::Key_Return);
    }
    int scanRows() const
    {
        return int(page->findChild<PosRetailScanSaleView*>()->findChildren<GoodsSaleCell*>().size());
    }
    // Counts rows of the cart panel, so it is meaningful only on wide windows. scanRows() is the
    // counterpart for the scan tab.
    int cartLines() const { return int(page->findChildren<QWidget*>(u"Pos2Page.cartLine"_s).size()); }

    // Supplies goods by code and controls how the server answers lookups: a callback for each
    // request and a delay.
    std::unique_ptr<GoodsFixture> goods;
    // Owns the widget tree that navigator and page point into. After window.reset() both are stale
    // until the next open().
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
    Pos2Page* page = nullptr;
};

// Walks through the tab changes in one sequence, so each step depends on the cart the previous one
// left. Reordering the steps changes the expected amounts.
TEST_F(Pos2PageTest, LeavingQuickSaleEmptiesTheCartProductAndScanShareItAndEveryChangeClearsTheKeypad)
{
    open(kCompact);
    EXPECT_EQ(amount(), u"0.00"_s);
    pressKey(u"7"_s);
    EXPECT_EQ(amount(), u"7.00"_s);

    tapTab(1);
    EXPECT_EQ(keypadExpression(), u"0"_s) << "quick → product clears the keypad";
    EXPECT_EQ(amount(), u"0.00"_s);
    gridSets(u"6901000000035"_s, 2); // 2 × 7.50
    EXPECT_EQ(amount(), u"15.00"_s);

    tapTab(2);
    EXPECT_EQ(amount(), u"15.00"_s) << "product → scan keeps the cart";
    EXPECT_EQ(scanRows(), 1) << "the scan tab lists lines added on the product tab";
    tapTab(1);
    EXPECT_EQ(amount(), u"15.00"_s) << "scan → product keeps the cart";

    tapTab(0);
    EXPECT_EQ(amount(), u"15.00"_s) << "until a key is pressed the cart's amount stands";
    // The first key replaces the cart instead of adding to it: 15.00 becomes 5.00, not 20.00.
    pressKey(u"5"_s);
    EXPECT_EQ(amount(), u"5.00"_s);

    tapTab(2);
    EXPECT_EQ(keypadExpression(), u"0"_s) << "quick → scan clears the keypad";
    EXPECT_EQ(amount(), u"0.00"_s) << "leaving the quick-sale tab empties the cart";
    EXPECT_EQ(scanRows(), 0);
}

// An amount keeps its cents from the keypad, and from a cart line's price, to the checkout opened
// on it: single precision had 131,072.01 become 131,072.02 and 123,456,789 become 123,456,792.
TEST_F(Pos2PageTest, KeyedAndCartAmountsReachTheCheckoutToTheCent)
{
    // Values that single precision cannot hold. Near 131,072 floats are 1/64 apart, so .01 turns
    // into .015625 and prints as .02; near 123 million they are 8 apart; 9,999,999.99 would round
    // to 10,000,000. The last row covers the smallest amount.
    const struct
    {
        QString keyed, shown;
    } cases[] = {
        {u"131072.01"_s, u"131072.01"_s},
        {u"9999999.99"_s, u"9999999.99"_s},
        {u"123456789"_s, u"123456789.00"_s},
        {u"0.01"_s, u"0.01"_s},
    };
    // Opens the checkout with Return and reads its amount. On the quick-sale tab the key goes to
    // whatever the keypad click left focused; on the goods tabs it goes to the tab segment,
    // because Return in a text field does not check out.
    const auto checkoutShown = [this](int tab) {
        QWidget* target = tab == 0 ? QApplication::focusWidget() : tabs()->segment(tab);
        EXPECT_NE(target, nullptr);
        // ASSERT macros need a function returning void, so a missing target is reported by the
        // EXPECT and ends here with an empty string, which fails the comparison too.
        if (!target)
            return QString();
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        FrameScheduler::settle();
        QLabel* due = nullptr;
        // The two checkouts are different pages. The quick-sale one shows the amount with a ¥ in
        // front, the goods one without, hence the different expectations below.
        if (tab == 0)
            due = window->findChild<QLabel*>(u"fastSale.amountDue"_s);
        else if (auto* checkout = window->findChild<GoodsSalePage*>(u"GoodsSalePage"_s))
            due = checkout->findChild<QLabel*>(u"posRetail.shopMoney"_s);
        return due ? due->text() : QString();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyed.toStdString());
        open(kCompact);
        for (const QChar key : c.keyed)
            pressKey(QString(key));
        EXPECT_EQ(amount(), c.shown);
        EXPECT_EQ(checkoutShown(0), u"¥"_s + c.shown);
        // The checkout is still open over the cashier. Closing panes and window here lets the
        // cart-line half start from a fresh page and an empty cart.
        AppNavigator::resetAdaptivePanes();
        window.reset();
        FrameScheduler::settle();

        open(kCompact);
        tapTab(1);
        const double price = c.keyed.toDouble();
        // The line comes ready made, so the dash is not looked up. Its price is a double from the
        // start, which leaves the page and checkout as the only places where cents could be lost.
        gridSets(u"-"_s, 1,
                 GoodsModel(JsonMap{
                     {u"ID"_s, u"big"_s}, {u"NAME"_s, u"大单"_s}, {u"PRICE"_s, price}, {u"DISCOUNTPRICE"_s, price}}));
        EXPECT_EQ(amount(), c.shown);
        EXPECT_EQ(checkoutShown(1), c.shown);
        AppNavigator::resetAdaptivePanes();
        window.reset();
        FrameScheduler::settle();
    }
}

// A touchpad swipe drags the pages and selects the one it rests on; a short swipe springs back.
TEST_F(Pos2PageTest, ASwipeOfThePagerSelectsTheTabItRestsOn)
{
    open(kCompact);
    // A keyed amount makes a tab change visible: it survives a swipe that springs back and is
    // cleared by one that goes through.
    pressKey(u"7"_s);
    QWidget* pager = find(u"Pos2Page.pager"_s);
    ASSERT_NE(pager, nullptr);
    const QPointF at = QRectF(pager->rect()).center();
    const auto swipe = [&](double fraction) {
        // Moving to the next page means content going left, so a positive fraction gives negative
        // pixels. On a pager 700 wide, 0.6 gives -420, sent as two updates of -210. Taking dx - dx
        // / 2 for the second keeps the sum exact when dx is odd.
        const int dx = -int(std::lround(fraction * pager->width()));
        for (const auto& [phase, pixels] : {std::pair{Qt::ScrollBegin, 0}, std::pair{Qt::ScrollUpdate, dx / 2},
                                            std::pair{Qt::ScrollUpdate, dx - dx / 2}, std::pair{Qt::ScrollEnd, 0}}) {
            QWheelEvent e(at, pager->mapToGlobal(at), QPoint(pixels, 0), QPoint(pixels, 0), Qt::NoButton,
                          Qt::NoModifier, phase, false);
            QApplication::sendEvent(pager, &e);
        }
        // The page comes to rest only after ScrollEnd, so the selected tab is read after settling.
        FrameScheduler::settle();
    };
    swipe(0.4);
    EXPECT_EQ(tabs()->selected(), 0) << "less than half a page springs back";
    EXPECT_EQ(amount(), u"7.00"_s);
    swipe(0.6);
    EXPECT_EQ(tabs()->selected(), 1);
    EXPECT_EQ(keypadExpression(), u"0"_s) << "a swipe is a tab change: the keypad is cleared";
    EXPECT_EQ(amount(), u"0.00"_s);
    swipe(-0.7);
    EXPECT_EQ(tabs()->selected(), 0);
    // Vertical scrolling is the page's own.
    QWheelEvent down(at, pager->mapToGlobal(at), QPoint(0, -120), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    // An event starts out accepted, so finding it unaccepted shows that the vertical step was
    // actively declined and left for others to handle.
    QApplication::sendEvent(pager, &down);
    EXPECT_FALSE(down.isAccepted());
    EXPECT_EQ(tabs()->selected(), 0);
}

TEST_F(Pos2PageTest, EnterRunsCheckoutOnlyOutsideTextFields)
{
    // The target is given as a function because it must be found, and its cart filled, on the page
    // that open() has just created for that round.
    struct Case
    {
        const char* name;
        int tab;
        std::function<QWidget*(Pos2PageTest&)> focus;
        bool opens;
    };
    const Case cases[] = {
        {"scanner field", 2, [](Pos2PageTest& t) -> QWidget* { return t.scannerField(); }, false},
        {"grid search field", 1,
         [](Pos2PageTest& t) -> QWidget* {
             for (QLineEdit* e : t.page->findChild<GoodsSaleView*>()->findChildren<QLineEdit*>())
                 if (e->isVisibleTo(t.page))
                     return e;
             return nullptr;
         },
         false},
        {"keypad clicked", 0,
         [](Pos2PageTest& t) -> QWidget* {
             t.pressKey(u"8"_s);
             return QApplication::focusWidget();
         },
         true},
        {"cart line added, tab clicked", 1,
         [](Pos2PageTest& t) -> QWidget* {
             t.gridSets(u"6901000000011"_s, 1);
             return t.tabs()->segment(1);
         },
         true},
    };
    for (const Case& c : cases) {
        // The main Return key and the keypad's Enter are different key codes in Qt, and the latter
        // carries KeypadModifier; both must behave alike.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(std::string(c.name) + (key == Qt::Key_Enter ? " keypad Enter" : " Return"));
            open(kCompact);
            tapTab(c.tab);
            if (c.tab != 0)
                gridSets(u"6901000000028"_s, 1); // a non-empty cart: only the focus decides
            QWidget* target = c.focus(*this);
            ASSERT_NE(target, nullptr);
            target->setFocus();
            // Without this check a widget that refused focus would make the "does not open" cases
            // pass for the wrong reason.
            ASSERT_EQ(QApplication::focusWidget(), target);
            QTest::keyClick(target, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            FrameScheduler::settle();
            EXPECT_EQ(routes().size(), c.opens ? 2 : 1) << routes().join(u' ').toStdString();
        }
    }
}

// On a wide window checkout is an adaptive pane beside the cashier, so this test counts panes
// instead of routes.
TEST_F(Pos2PageTest, OnAWideWindowTwoCheckoutsOpenOnePaneAndKeysWaitForIt)
{
    open(kWide);
    tapTab(1);
    GoodsModel line = gridSets(u"6901000000011"_s, 1);
    auto* submit = find<QAbstractButton>(u"Pos2Page.cartCheckout"_s);
    ASSERT_NE(submit, nullptr);
    QTest::mouseClick(submit, Qt::LeftButton);
    FrameScheduler::settle();
    // The button is looked up again because settling may have rebuilt the panel, and the earlier
    // pointer could then be stale.
    QTest::mouseClick(find<QAbstractButton>(u"Pos2Page.cartCheckout"_s), Qt::LeftButton);
    FrameScheduler::settle();
    ASSERT_EQ(AppNavigator::adaptivePanes().size(), 1);

    // The cashier beside the pane still takes pointer input, but Enter and the keypad's keys wait.
    tabs()->segment(1)->setFocus();
    QTest::keyClick(tabs()->segment(1), Qt::Key_Return);
    FrameScheduler::settle();
    EXPECT_EQ(AppNavigator::adaptivePanes().size(), 1);
    // Also shows that the pointer still works: the tab click must select the quick-sale page
    // before its keypad can be given focus.
    tapTab(0);
    find<QWidget>(u"Calculator"_s)->setFocus();
    QTest::keyClick(find<QWidget>(u"Calculator"_s), Qt::Key_4);
    EXPECT_EQ(keypadExpression(), u"0"_s) << "the keypad ignores physical keys while the pane is open";

    AppNavigator::adaptivePanes().first()->close();
    FrameScheduler::settle();
    // close() need not remove the pane at once, so the list is polled for up to five seconds.
    EXPECT_TRUE(QTest::qWaitFor([] { return AppNavigator::adaptivePanes().isEmpty(); }, 5000));
    find<QWidget>(u"Calculator"_s)->setFocus();
    QTest::keyClick(find<QWidget>(u"Calculator"_s), Qt::Key_4);
    EXPECT_EQ(keypadExpression(), u"4"_s) << "keys work again once the pane has closed";
    // The 4 just typed is the amount being checked out here; without it the cart would be empty.
    QTest::mouseClick(find<QAbstractButton>(u"Pos2Page.cartCheckout"_s), Qt::LeftButton);
    FrameScheduler::settle();
    EXPECT_EQ(AppNavigator::adaptivePanes().size(), 1) << "a closed pane lets the next checkout open one";
}

TEST_F(Pos2PageTest, AnEmptyCartOnTheGoodsTabsIsRefused)
{
    for (QSize size : {kCompact, kWide})
        for (int tab : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "tab " << tab << " at " << size.width());
            open(size);
            tapTab(tab);
            // The HUD history carries over from one round to the next, so each round compares with
            // the count taken just before its click.
            const qsizetype shown = Hud::history().size();
            auto* button = size == kWide ? find<QAbstractButton>(u"Pos2Page.cartCheckout"_s)
                                         : find<QAbstractButton>(u"posRetail.submit"_s);
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
            FrameScheduler::settle();
            ASSERT_EQ(Hud::history().size(), shown + 1);
            EXPECT_EQ(Hud::history().last(), u"请先选择商品"_s);
            // Both ways of opening checkout are ruled out: a route on narrow windows and a pane on
            // wide ones.
            EXPECT_EQ(routes().size(), 1);
            EXPECT_TRUE(AppNavigator::adaptivePanes().isEmpty());
        }
}

TEST_F(Pos2PageTest, CartPanelMinusAtOneRemovesTheLineFromTheScanTabToo)
{
    open(kWide);
    tapTab(1);
    gridSets(u"6901000000011"_s, 1);
    gridSets(u"6901000000028"_s, 3);
    tapTab(2);
    ASSERT_EQ(scanRows(), 2);
    ASSERT_EQ(cartLines(), 2);
    // One at 3.00 and three at 2.00 make 9.00. Removing the first line leaves 6.00 with 3 pieces,
    // and one more piece gives 8.00 with 4; the header is checked for the piece count, not the
    // number of lines.
    EXPECT_EQ(amount(), u"9.00"_s);

    QTest::mouseClick(page->findChildren<QAbstractButton*>(u"Pos2Page.cartMinus"_s).first(), Qt::LeftButton);
    FrameScheduler::settle();
    EXPECT_EQ(cartLines(), 1);
    EXPECT_EQ(scanRows(), 1) << "the scan tab drops the line the panel removed";
    EXPECT_EQ(amount(), u"6.00"_s);
    EXPECT_TRUE(find<QLabel>(u"Pos2Page.cartHeader"_s)->text().contains(u"3"_s));

    // With the first line gone, first() now means the plus button of the remaining line, so the
    // buttons have to be fetched again.
    QTest::mouseClick(page->findChildren<QAbstractButton*>(u"Pos2Page.cartPlus"_s).first(), Qt::LeftButton);
    FrameScheduler::settle();
    EXPECT_EQ(amount(), u"8.00"_s);
    EXPECT_TRUE(find<QLabel>(u"Pos2Page.cartHeader"_s)->text().contains(u"4"_s));
}

TEST_F(Pos2PageTest, CheckoutPutsEveryDiscountableLineBackAtFullPrice)
{
    open(kCompact);
    tapTab(1);
    // Lines left with a member discount by a checkout that was not paid.
    GoodsModel crisps(goods->byCode(u"6901000000035"_s));
    // 7.50 at a rate of 0.8 is 6.00. Checkout must undo both values together, bringing back rate
    // 1.0 and price 7.50.
    crisps.setDISCOUNTRATE(0.8);
    crisps.setDISCOUNTPRICE(6);
    GoodsModel detergent(goods->byCode(u"6901000000059"_s)); // ISNODISCOUNT
    detergent.setDISCOUNTRATE(0.8);
    detergent.setDISCOUNTPRICE(31.92);
    gridSets({}, 1, crisps);
    gridSets({}, 2, detergent);

    QTest::mouseClick(find<QAbstractButton>(u"posRetail.submit"_s), Qt::LeftButton);
    FrameScheduler::settle();
    EXPECT_EQ(routes().size(), 2);
    // Read from the test's own model: it shares its values with the cart line, so the reset done
    // by checkout is visible here.
    EXPECT_DOUBLE_EQ(J::dbl(crisps.raw(u"DISCOUNTRATE"_s)), 1.0);
    EXPECT_DOUBLE_EQ(crisps.DISCOUNTPRICE(), 7.5);
    EXPECT_DOUBLE_EQ(J::dbl(detergent.raw(u"DISCOUNTRATE"_s)), 0.8) << "a line without discount keeps its values";
    EXPECT_DOUBLE_EQ(detergent.DISCOUNTPRICE(), 31.92);
}

TEST_F(Pos2PageTest, ALookupThatFinishesAfterATabOrShopChangeAddsNothing)
{
    // The change runs while the first lookup is unanswered. It must leave the scan tab in front,
    // since the next step scans again.
    struct Case
    {
        const char* name;
        std::function<void(Pos2PageTest&)> change;
    };
    const Case cases[] = {
        {"tab change",
         [](Pos2PageTest& t) {
             t.tapTab(1);
             t.tapTab(2);
         }},
        {"shop change",
         [](Pos2PageTest&) {
             LoginModel login = *Session::instance().loginModel(); // shares the session's values
             login.setShopID(u"13"_s);
             // Setting the ID alters the shared values only; this call is what announces the new
             // shop to listeners.
             Session::instance().notifyChanged();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signIn(u"12"_s);
        open(kWide);
        tapTab(2);
        QStringList looked;
        // The callback holds a reference to this round's list, so it must be removed before the
        // list goes out of scope, as the last line of the loop does.
        goods->onLookup([&looked](const LoopbackRequest& r) { looked << r.param(u"Code"_s); });
        // Keeps the first answer back for 300 ms, which gives the change below time to happen
        // first. The wait after the scan confirms that the request has reached the server, so the
        // lookup really is under way.
        goods->setLookupDelay(300);
        scan(u"6901000000011"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return looked.size() == 1; }, 5000));
        c.change(*this);
        // A later code is looked up after the first answer; once it is in, the first has come back.
        goods->setLookupDelay(0);
        scan(u"6901000000028"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return cartLines() == 1; }, 5000));
        FrameScheduler::settle();
        EXPECT_EQ(looked, QStringList({u"6901000000011"_s, u"6901000000028"_s}));
        EXPECT_EQ(cartLines(), 1) << "only the code scanned after the change joined the cart";
        // The amount tells which code was added: 2.00 is the second one, 3.00 would be the late
        // first one and 5.00 both.
        EXPECT_EQ(amount(), u"2.00"_s);
        goods->onLookup({});
    }
}

TEST_F(Pos2PageTest, ACoveringPageStopsTheScannerAndItsReturnStartsItAgain)
{
    open(kCompact);
    tapTab(2);
    auto* view = page->findChild<PosRetailScanSaleView*>();
    // Establishes that the scanner was on, so that finding it off later is a change caused by the
    // covering page.
    ASSERT_TRUE(view->isActive());
    // An empty cart would be refused and no page would cover the cashier.
    gridSets(u"6901000000011"_s, 1);
    QTest::mouseClick(find<QAbstractButton>(u"posRetail.submit"_s), Qt::LeftButton);
    FrameScheduler::settle();
    ASSERT_EQ(routes().size(), 2);
    EXPECT_FALSE(view->isActive()) << "no scanner input while checkout covers the cashier";

    AppNavigator::pop(navigator->top()->view());
    FrameScheduler::settle();
    ASSERT_EQ(routes().size(), 1);
    EXPECT_TRUE(view->isActive()) << "back on the scan tab, scanning resumes";
    EXPECT_EQ(amount(), u"3.00"_s) << "a checkout left unpaid keeps the cart";
}

TEST(Pos2PageSplit, PagerShareKeepsTheCartPanelBetween360And420)
{
    // The panel's share is 38 % of the width held to 360–420, and the pager gets the rest as a
    // whole percent. At 900, 342 becomes 360 and 540 / 900 is 60 %. At 1250, 830 / 1250 rounds to
    // 66 %, which leaves 425, so 67 % is used and leaves 412.5.
    const struct
    {
        double width;
        int percent;
    } cases[] = {
        {1000, 62}, // 380 = 0.38 W
        {900, 60}, // 342 → 360
        {850, 57}, // 58 % leaves 357: one step down
        {1250, 67}, // 475 → 420; 66 % leaves 425: one step up
        {1300, 68}, // 68 % leaves 416
        {1400, 70}, // 532 → 420
        {1180, 65}, // the modern look's widest content: 64 % leaves 424.8, one step up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const int p = Pos2Page::pagerPercent(c.width);
        EXPECT_EQ(p, c.percent);
    }
}

// The label must fit 92 px across, in at most two lines and 48 px of height. Four characters at
// size 14 take about 56 px, one line; at size 40 only two fit per line, and two such lines are
// taller than 48.
TEST(Pos2PageHeldSale, TextButtonOnlyWhenTheLabelFitsTwoLinesAt92)
{
    LookScope look(UiStyle::modern);
    const AppTheme& t = LookScope::theme();
    const struct
    {
        QString label;
        double size;
        bool fits;
    } cases[] = {
        {u"挂单列表"_s, 14, true},
        {u"Held transactions"_s, 14, true},
        {u"Held transactions"_s, 26, false}, // three lines
        {u"掛單列表"_s, 40, false}, // taller than 48 in two lines
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.label.toStdString() << " at " << c.size);
        // Only the size varies; the rest of the font comes from the theme's labelLarge, as set by
        // the look scope above.
        const QFont font = UiText::font(t, UiText::withSize(t.textTheme.labelLarge, c.size));
        EXPECT_EQ(Pos2Page::heldSaleLabelFits(c.label, font), c.fits);
    }
}

} // namespace

namespace {

// Each tab in both looks, the three languages and two window sizes: narrow windows carry the
// checkout bar, wide ones the cart panel within its bounds; pictures when TESSARO_SHOTS is set.
TEST_F(Pos2PageTest, EachTabLaysOutInEveryLookLanguageAndWidth)
{
    const struct
    {
        S::Kind kind;
        const char* name;
    } languages[] = {{S::Kind::Zh, "zh"}, {S::Kind::ZhHant, "zh-Hant"}, {S::Kind::En, "en"}};
    for (UiStyle style : {UiStyle::classic, UiStyle::modern})
        for (const auto& lang : languages)
            for (QSize size : {QSize(800, 600), QSize(1280, 800)}) {
                SCOPED_TRACE(testing::Message() << lookName(style) << " " << lang.name << " " << size.width());
                LookScope look(style);
                LanguageScope language(lang.kind);
                ReducedMotion::setEnabled(true); // the tab pager jumps, so each picture shows one tab
                open(size);
                tapTab(1);
                gridSets(u"6901000000011"_s, 2);
                gridSets(u"6901000000059"_s, 1);
                // The width at which the bottom bar gives way to the cart panel: 800 lies below it
                // and 1280 above.
                const bool wide = size.width() >= 840;
                for (int tab : {1, 2, 0}) { // leaving the quick-sale tab would empty the cart
                    tapTab(tab);
                    window->grab(); // lays the frame out at its size
                    EXPECT_EQ(tabs()->selected(), tab);
                    // Labels differ in length between languages, so each must wrap to two lines at
                    // most within its segment, less 12 px.
                    for (int i = 0; i < tabs()->count(); ++i)
                        EXPECT_LE(tabs()->segment(i)->labelLines(tabs()->segment(i)->width() - 12).size(), 2);
                    auto* panel = find<QWidget>(u"Pos2Page.cartPanel"_s);
                    auto* bar = find<QWidget>(u"posRetail.bottomBar"_s);
                    // The side that does not apply may be either absent or merely hidden; both
                    // count as not shown.
                    EXPECT_EQ(panel != nullptr && panel->isVisibleTo(page), wide);
                    EXPECT_EQ(bar != nullptr && bar->isVisibleTo(page), !wide);
                    if (wide && panel) {
                        // Allows 5 px on either side of the 360–420 range, since the share is a
                        // whole percent and the layout works in whole pixels.
                        EXPECT_GE(panel->width(), 355);
                        EXPECT_LE(panel->width(), 425);
                    }
                    saveShot(window->grab(),
                             u"pos2-%1-%2-%3-tab%4"_s.arg(QLatin1String(lookName(style)), QLatin1String(lang.name))
                                 .arg(size.width())
                                 .arg(tab));
                }
                // The grid in its scanner-gun mode, from its own switch.
                tapTab(1);
                // The loop ended on the quick-sale tab, and leaving that tab emptied the cart, so
                // the picture needs a line again.
                gridSets(u"6901000000011"_s, 2);
                auto* grid = page->findChild<GoodsSaleView*>();
                auto* mode = grid->findChild<QCheckBox*>();
                ASSERT_NE(mode, nullptr);
                // Clicks near the left end, where the check indicator sits; the middle of a wide
                // check box can lie outside its clickable area.
                QTest::mouseClick(mode, Qt::LeftButton, {}, QPoint(8, mode->height() / 2));
                FrameScheduler::settle();
                EXPECT_TRUE(grid->scanGunMode());
                saveShot(window->grab(),
                         u"pos2-%1-%2-%3-scangun"_s.arg(QLatin1String(lookName(style)), QLatin1String(lang.name))
                             .arg(size.width()));
                ReducedMotion::setEnabled(false);
            }
}

} // namespace

// Checkout works on the cashier's cart itself, not on a copy, so an edit made there must still
// show after going back unpaid, whether checkout was a pane or a page.
TEST_F(Pos2PageTest, CheckoutEditsTheCashiersOwnCart)
{
    for (QSize size : {kCompact, kWide}) {
        SCOPED_TRACE(size.width());
        open(size);
        tapTab(1);
        gridSets(u"6901000000011"_s, 1);
        gridSets(u"6901000000028"_s, 3);
        auto* button = size == kWide ? find<QAbstractButton>(u"Pos2Page.cartCheckout"_s)
                                     : find<QAbstractButton>(u"posRetail.submit"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        FrameScheduler::settle();
        // Searching from the navigator finds the checkout in both forms, pane and pushed page.
        auto* checkout = navigator->findChild<GoodsSalePage*>();
        ASSERT_NE(checkout, nullptr);
        EXPECT_EQ(checkout->findChild<QLabel*>(u"posRetail.shopMoney"_s)->text(), u"9.00"_s);

        // Removing a line in checkout removes it from the cashier's cart.
        auto* lines = checkout->findChild<CheckoutLineList*>();
        ASSERT_NE(lines, nullptr);
        const QRect first = lines->rowRect(0);
        // Drags the first row 140 px to the left to uncover its action. The 16 ms delays space the
        // events out like a real drag.
        QTest::mousePress(lines, Qt::LeftButton, {}, first.center());
        QTest::mouseMove(lines, first.center() - QPoint(140, 0), 16);
        QTest::mouseRelease(lines, Qt::LeftButton, {}, first.center() - QPoint(140, 0), 16);
        // The row slides open over time; a click before it is fully open could miss the action at
        // the right edge.
        ASSERT_TRUE(QTest::qWaitFor([&] { return lines->swipeValue(0) == 1.0; }, 5000));
        QTest::mouseClick(lines, Qt::LeftButton, {}, QPoint(first.right() - 20, first.center().y()));
        FrameScheduler::settle();
        EXPECT_EQ(checkout->findChild<QLabel*>(u"posRetail.shopMoney"_s)->text(), u"6.00"_s);
        if (size == kWide)
            AppNavigator::adaptivePanes().first()->close();
        else
            AppNavigator::pop(checkout);
        // Waits until the checkout is gone, so the cashier's amount is read after the return and
        // the next size starts without a leftover page.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !navigator->findChild<GoodsSalePage*>(); }, 5000));
        FrameScheduler::settle();
        EXPECT_EQ(amount(), u"6.00"_s) << "the cashier shows the cart checkout left";
        if (size == kWide) {
            EXPECT_EQ(cartLines(), 1);
        }
    }
}

TEST_F(Pos2PageTest, BackWithGoodsInTheCartAsksBeforeTheCartIsLost)
{
    open(kCompact);
    // Looks the question up afresh on each call, so it can be polled and gives nullptr when none
    // is showing.
    auto question = [this] { return shownQuestion(window.get()); };
    auto answer = [this](const QString& button) { answerQuestion(window.get(), button); };
    // A second cashier over the first, so there is somewhere to go back to.
    auto* cashier = new Pos2Page;
    AppNavigator::push(cashier, navigator);
    FrameScheduler::settle();
    // The helpers work through page, so it has to follow the cashier that is now on top.
    page = cashier;
    // A QPointer turns null when the page is deleted, which is how the test tells a cancelled
    // return from a completed one.
    QPointer<Pos2Page> alive = cashier;
    tapTab(1);
    gridSets(u"6901000000011"_s, 2);

    AppNavigator::pop(cashier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return question() != nullptr; }, 5000));
    // The text must name the quantity at stake, here 2 pieces.
    EXPECT_TRUE(question()->text().contains(u"2"_s)) << question()->text().toStdString();
    answer(u"dialogCancel"_s);
    ASSERT_TRUE(alive);
    EXPECT_EQ(routes().size(), 2);
    EXPECT_NE(amount(), u"0.00"_s) << "the cart is kept";

    AppNavigator::pop(cashier);
    answer(u"dialogConfirm"_s);
    // Once this holds, page refers to a deleted cashier, so the helpers that use it cannot be
    // called in the rest of the test.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !alive; }, 5000));
    EXPECT_EQ(routes().size(), 1);

    // With an empty cart there is nothing to lose.
    auto* empty = new Pos2Page;
    QPointer<Pos2Page> emptyAlive = empty;
    AppNavigator::push(empty, navigator);
    FrameScheduler::settle();
    AppNavigator::pop(empty);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !emptyAlive; }, 5000));
    EXPECT_EQ(question(), nullptr);
}
