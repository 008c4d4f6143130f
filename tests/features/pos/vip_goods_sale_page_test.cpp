// The member cart: pricing of lines as they enter and the totals as tables; against the loopback
// server, Enter only on the quick-sale tab, the checkout pane on every width with its veil, the
// recount after checkout edited the cart, and the member handed to quick sale.

#include "features/pos/vip_goods_sale_page.h"

#include "features/pos/fast_sale_page.h"
#include "features/pos/goods_sale_page.h"

#include "cashier_window.h"
#include "core/app/app_navigator.h"
#include "core/model/j.h"
#include "core/platform/windows_update_adapter.h"
#include "core/session/session.h"
#include "core/ui/a11y/input_mode.h"
#include "core/ui/adaptive/adaptive_page_pane.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"
#include "core/utils/fmt.h"
#include "shared/widgets/goods_sale_view.h"
#include "support/goods_fixture.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Builds a goods line whose ID doubles as its name. The price is taken as Json so that a case can
// send it as a number or as text, and ISNODISCOUNT is absent, not false, unless it is asked for.
GoodsModel goods(const QString& id, Json price, qint64 qty = 1, bool noDiscount = false)
{
    JsonMap m{{u"ID"_s, id}, {u"NAME"_s, id}, {u"PRICE"_s, price}, {u"SALEQTY"_s, qty}};
    if (noDiscount)
        m.insert(u"ISNODISCOUNT"_s, true);
    return GoodsModel(m);
}

// Puts one line into an empty cart per case and reads back the rate and price stored on it. A
// missing member, a member with no rate, a blank rate and a goods marked as never discounted must
// come out at rate 1.0 with the list price untouched.
TEST(VipGoodsSaleCart, ALineIsPricedOnceWhenItEntersAtTheMembersRate)
{
    const VipInfoModel half(JsonMap{{u"ID"_s, u"V"_s}, {u"DISCOUNTRATE"_s, 0.5}});
    const VipInfoModel noRate(JsonMap{{u"ID"_s, u"V"_s}});
    const VipInfoModel blankRate(JsonMap{{u"ID"_s, u"V"_s}, {u"DISCOUNTRATE"_s, u""_s}});
    const struct
    {
        const char* name;
        GoodsModel line;
        std::optional<VipInfoModel> member;
        double rate;
        Json price;
    } cases[] = {
        // The exact product 0.095 is a tie, which goes away from zero.
        {"member at half", goods(u"a"_s, 0.19), half, 0.5, Json(0.10)},
        {"never discounted", goods(u"b"_s, u"0.19"_s, 1, true), half, 1.0, Json(u"0.19"_s)},
        {"walk-in", goods(u"c"_s, 3.3), std::nullopt, 1.0, Json(3.3)},
        {"member without a rate", goods(u"d"_s, 3.3), noRate, 1.0, Json(3.3)},
        {"member with a blank rate", goods(u"e"_s, 3.3), blankRate, 1.0, Json(3.3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VipGoodsSaleCart::Cart cart;
        VipGoodsSaleCart::onGoodsChanged(cart, c.line, c.member);
        ASSERT_EQ(cart.size(), 1);
        EXPECT_DOUBLE_EQ(J::dbl(cart[0].raw(u"DISCOUNTRATE"_s)), c.rate);
        // J::dbl reads the text "0.19" and the number 0.19 alike, so the kind of value is compared
        // separately; without this, a price turned from text into a number would go unnoticed.
        EXPECT_EQ(cart[0].raw(u"DISCOUNTPRICE"_s).isString(), c.price.isString()) << "the list price passes as sent";
        EXPECT_DOUBLE_EQ(J::dbl(cart[0].raw(u"DISCOUNTPRICE"_s)), J::dbl(c.price));
    }
}

// Follows one cart through entering, raising and removing, to pin down that lines are matched by
// ID and that the price set on entry outlives later changes.
TEST(VipGoodsSaleCart, RaisingKeepsThePriceAndZeroRemovesTheLine)
{
    const VipInfoModel half(JsonMap{{u"DISCOUNTRATE"_s, 0.5}});
    VipGoodsSaleCart::Cart cart;
    GoodsModel a = goods(u"a"_s, 10);
    // Enters at 10 × 0.5 = 5.0, the price the line must still have at the end of the raise.
    VipGoodsSaleCart::onGoodsChanged(cart, a, half);
    VipGoodsSaleCart::onGoodsChanged(cart, goods(u"b"_s, 4), half);
    ASSERT_EQ(cart.size(), 2);
    EXPECT_EQ(cart[1].str(u"ID"_s), u"b"_s) << "a new goods goes to the end";
    // The grid writes the quantity into the cart's own line and reports it.
    cart[0].setSALEQTY(3);
    // A list price of 99 would give 49.5 if the line were priced again, so finding 5.0 afterwards
    // proves that the raise leaves the price alone.
    cart[0].set(u"PRICE"_s, Json(99));
    VipGoodsSaleCart::onGoodsChanged(cart, cart[0], half);
    EXPECT_EQ(cart.size(), 2) << "a goods is never twice in the cart";
    EXPECT_DOUBLE_EQ(J::dbl(cart[0].raw(u"DISCOUNTPRICE"_s)), 5.0) << "priced once, when it entered";
    // Three of a and one of b: the count adds up quantities, not lines.
    EXPECT_EQ(VipGoodsSaleCart::total(cart).count, 4);

    // A separate model with the same ID and quantity 0, not the cart's own line, so the removal
    // has to find its line by ID.
    GoodsModel gone = goods(u"a"_s, 10, 0);
    VipGoodsSaleCart::onGoodsChanged(cart, gone, half);
    ASSERT_EQ(cart.size(), 1);
    EXPECT_EQ(cart[0].str(u"ID"_s), u"b"_s);
}

// Feeds total() lines that hold nothing but a discounted price and a quantity. The amount is
// compared as two-decimal text, the way it is shown: 2.5 × 3 + 1 × 2 must read "9.50", and 0.1 +
// 0.2 must read "0.30" although the double sum is not exactly 0.3.
TEST(VipGoodsSaleCart, TotalsKeepEveryCent)
{
    const struct
    {
        const char* name;
        QList<std::pair<double, qint64>> lines; // DISCOUNTPRICE, SALEQTY
        qint64 count;
        const char* amount;
    } cases[] = {
        {"200000.01, which single precision made 200000.02", {{200000.01, 1}}, 1, "200000.01"},
        {"123456789 at two", {{123456789, 2}}, 2, "246913578.00"},
        {"tenths add up without drift", {{0.1, 1}, {0.2, 1}}, 2, "0.30"},
        {"quantities multiply", {{2.5, 3}, {1, 2}}, 5, "9.50"},
        {"empty", {}, 0, "0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VipGoodsSaleCart::Cart cart;
        for (const auto& [price, qty] : c.lines)
            cart.append(GoodsModel(JsonMap{{u"DISCOUNTPRICE"_s, price}, {u"SALEQTY"_s, qty}}));
        const VipGoodsSaleCart::Totals t = VipGoodsSaleCart::total(cart);
        EXPECT_EQ(t.count, c.count);
        EXPECT_EQ(Fmt::fixed(t.amount), QString::fromUtf8(c.amount));
    }
}

// One size for each layout of the page. The helpers below treat a size other than kWide as
// compact, so a third size would need its own branch there.
constexpr QSize kCompact(700, 800);
constexpr QSize kWide(1280, 800);

// A signed-in service shop and the member cart as the root page, inside an input-mode scope.
class VipGoodsSalePageTest : public LoopbackTest
{
public:
    // The goods fixture is built on the base fixture's server, so the base set-up has to run
    // first. The login follows, before a test opens a page.
    void SetUp() override
    {
        LoopbackTest::SetUp();
        goodsData = std::make_unique<GoodsFixture>(server);
        JsonMap m{{u"UserID"_s, u"u-7"_s},      {u"CompanyID"_s, u"c-77"_s}, {u"ShopID"_s, u"12"_s},
                  {u"ShopName"_s, u"一号店"_s}, {u"TradeType"_s, u"1"_s},    {u"IsAdmin"_s, true}};
        Session::instance().beginLogin(LoginModel(m), u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
    }
    // The panes go while the window that shows them still exists, then the window, and the pending
    // frames are run off before the base fixture is torn down.
    void TearDown() override
    {
        AppNavigator::resetAdaptivePanes();
        window.reset();
        FrameScheduler::settle();
        LoopbackTest::TearDown();
    }
    // Shows a new member cart as the root and remembers it in page, which find, tapTab, gridSets
    // and amount work on. Tests that loop call it again for a new page, so pointers taken from the
    // previous one must not be kept.
    VipGoodsSalePage* open(QSize size, std::optional<VipInfoModel> member = std::nullopt)
    {
        page = new VipGoodsSalePage(std::move(member));
        showCashierRoot(window, navigator, size, page);
        return page;
    }
    // Searches below the current page only and gives null when nothing has that name. What a pane
    // holds is therefore looked up from the navigator instead.
    template <class W = QWidget> W* find(const QString& name) const { return page->findChild<W*>(name); }
    // Index 0 is quick sale and 1 the product grid. The switch is settled before returning, so
    // that the caller finds the new tab's widgets.
    void tapTab(int index)
    {
        QTest::mouseClick(find<SegmentedControl>(u"VipGoodsSalePage.tabs"_s)->segment(index), Qt::LeftButton);
        FrameScheduler::settle();
    }
    // Stands in for a tap in the grid by calling the callback the page gave its goods view. The
    // quantity is the new total for that goods, not a step: 3 means three pieces, whatever was
    // there before.
    GoodsModel gridSets(const QString& code, qint64 qty)
    {
        GoodsModel model(goodsData->byCode(code));
        model.setSALEQTY(qty);
        page->findChild<GoodsSaleView*>()->options().onChanged(model);
        FrameScheduler::settle();
        return model;
    }
    // The two layouts name their checkout button differently, so the size passed here must be the
    // one the page was opened with.
    QAbstractButton* checkoutButton(QSize size) const
    {
        return size == kWide ? find<QAbstractButton>(u"vipGoodsSaleCheckout"_s)
                             : find<QAbstractButton>(u"posRetail.submit"_s);
    }
    // A missing label reads as an empty string, not as a crash. An "is different" check alone
    // would accept that, which is why the tests also compare with the exact total.
    QString amount(QSize size) const
    {
        auto* l = size == kWide ? find<QLabel>(u"vipGoodsSaleMoney"_s) : find<QLabel>(u"posRetail.shopMoney"_s);
        return l ? l->text() : QString();
    }

    std::unique_ptr<GoodsFixture> goodsData;
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
    VipGoodsSalePage* page = nullptr;
};

// Presses Enter on the selected tab itself: on quick sale this opens one pane, on the product tab
// none, even with goods waiting in the cart.
TEST_F(VipGoodsSalePageTest, EnterChecksOutOnlyOnTheQuickSaleTab)
{
    for (int tab : {0, 1}) {
        SCOPED_TRACE(tab);
        open(kCompact);
        tapTab(tab);
        if (tab == 1)
            gridSets(u"6901000000011"_s, 1); // a cart to check out: only the tab decides
        QWidget* target = find<SegmentedControl>(u"VipGoodsSalePage.tabs"_s)->segment(tab);
        target->setFocus();
        // If the tab had not taken the focus, a missing pane would prove nothing about the key, so
        // the round stops here.
        ASSERT_EQ(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key_Return);
        FrameScheduler::settle();
        EXPECT_EQ(AppNavigator::adaptivePanes().size(), tab == 0 ? 1 : 0);
        // Closes the pane of this round; the next one counts from zero.
        AppNavigator::resetAdaptivePanes();
    }
}

// Runs the whole round trip at both widths: fill the cart, open checkout, change the cart behind
// the page's back, close the pane, and expect the page to have counted again.
TEST_F(VipGoodsSalePageTest, CheckoutOpensAPaneOnEveryWidthAndTheVeilClosesItWithTheCartRecounted)
{
    for (QSize size : {kCompact, kWide}) {
        SCOPED_TRACE(size.width());
        open(size);
        tapTab(1);
        // One piece and then three, as two lines. Dropping the first line later leaves three
        // pieces, the count expected at the end.
        gridSets(u"6901000000011"_s, 1);
        gridSets(u"6901000000028"_s, 3);
        const QString before = amount(size);
        QTest::mouseClick(checkoutButton(size), Qt::LeftButton);
        FrameScheduler::settle();
        ASSERT_EQ(AppNavigator::adaptivePanes().size(), 1);
        auto* checkout = navigator->findChild<GoodsSalePage*>();
        ASSERT_NE(checkout, nullptr);
        // QTest hands the click straight to the button, even if something lies on top of it, so it
        // is the page that has to refuse the second pane.
        QTest::mouseClick(checkoutButton(size), Qt::LeftButton);
        FrameScheduler::settle();
        EXPECT_EQ(AppNavigator::adaptivePanes().size(), 1) << "a second checkout while the pane is open is dropped";

        // Checkout works on this very cart; drop a line there as its delete would.
        auto cart = page->findChild<GoodsSaleView*>()->options().cart;
        // Changing the list directly fires no callback. The page can only learn of it by
        // recounting when the pane closes, which is what the amounts below check.
        const_cast<QList<GoodsModel>*>(cart)->removeFirst();
        auto* veil = find<QAbstractButton>(u"vipGoodsSaleReturnToEdit"_s);
        ASSERT_NE(veil, nullptr);
        if (size == kWide) {
            QTest::mouseClick(veil, Qt::LeftButton);
        } else {
            // The pane covers a narrow window: its own back closes it.
            AppNavigator::adaptivePanes().first()->close();
        }
        ASSERT_TRUE(QTest::qWaitFor([] { return AppNavigator::adaptivePanes().isEmpty(); }, 5000));
        FrameScheduler::settle();
        // The lookup finds hidden widgets too, so null means that the veil is really gone and not
        // merely out of sight.
        EXPECT_EQ(find<QAbstractButton>(u"vipGoodsSaleReturnToEdit"_s), nullptr);
        EXPECT_NE(amount(size), before) << "the amount follows the cart checkout left";
        // cart still points at the page's own list, so this total is taken from the lines that are
        // left after the removal.
        EXPECT_EQ(amount(size), Fmt::fixed(VipGoodsSaleCart::total(*cart).amount));
        if (size == kWide) {
            EXPECT_EQ(find<QLabel>(u"vipGoodsSaleDesktopCartCount"_s)->text(), u"3"_s);
        }
    }
}

// The same button behaves differently by tab: with no goods the product tab opens nothing, while
// quick sale needs no cart and opens its page with the member.
TEST_F(VipGoodsSalePageTest, AnEmptyProductCartIsRefusedAndQuickSaleTakesTheMemberLocked)
{
    const VipInfoModel member(JsonMap{{u"ID"_s, u"V1"_s}, {u"NAME"_s, u"张三"_s}, {u"DISCOUNTRATE"_s, 0.8}});
    open(kWide, member);
    tapTab(1);
    QTest::mouseClick(checkoutButton(kWide), Qt::LeftButton);
    FrameScheduler::settle();
    EXPECT_TRUE(AppNavigator::adaptivePanes().isEmpty()) << "no goods, no checkout";

    tapTab(0);
    QTest::mouseClick(checkoutButton(kWide), Qt::LeftButton);
    FrameScheduler::settle();
    ASSERT_EQ(AppNavigator::adaptivePanes().size(), 1);
    auto* fast = navigator->findChild<FastSalePage*>();
    ASSERT_NE(fast, nullptr);
    bool named = false;
    // The name may sit in any label and inside a longer text, so all labels of the page are
    // searched for it.
    for (QLabel* l : fast->findChildren<QLabel*>())
        named = named || l->text().contains(u"张三"_s);
    EXPECT_TRUE(named) << "quick sale shows the member it was handed";
}

// No goods are added: the open page alone holds the update back. Replacing the root must release
// it, which may take a moment, hence the wait.
TEST_F(VipGoodsSalePageTest, TheUpdaterWaitsWhileTheCartLives)
{
    open(kCompact);
    EXPECT_FALSE(WindowsUpdateSafety::canInstall());
    AppNavigator::setRoot(new PlainPage(u"RootPage"_s));
    FrameScheduler::settle();
    EXPECT_TRUE(QTest::qWaitFor([] { return WindowsUpdateSafety::canInstall(); }, 5000)) << "gone with the cart";
}

// Takes two pictures, before and after the checkout click, for 2 styles × 3 languages × 2 widths,
// 24 in all. Style and language are set before open, so that the page is built with them.
TEST_F(VipGoodsSalePageTest, Shots)
{
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS is set";
    const VipInfoModel member(JsonMap{{u"ID"_s, u"V1"_s},
                                      {u"NAME"_s, u"张三"_s},
                                      {u"MONEY"_s, 88.5},
                                      {u"CODEDISPLAY"_s, u"800001"_s},
                                      {u"DISCOUNTRATE"_s, 0.8}});
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        for (S::Kind lang : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
            LanguageScope language(lang);
            for (QSize size : {kCompact, kWide}) {
                open(size, member);
                tapTab(1);
                gridSets(u"6901000000011"_s, 2);
                const QString name =
                    u"vip-goods-sale-%1-%2-%3"_s.arg(style == UiStyle::classic ? u"classic"_s : u"modern"_s)
                        .arg(int(lang))
                        .arg(size.width());
                EXPECT_TRUE(saveShot(window->grab(), name));
                QTest::mouseClick(checkoutButton(size), Qt::LeftButton);
                FrameScheduler::settle();
                EXPECT_TRUE(saveShot(window->grab(), name + u"-veiled"_s));
                // Closes the pane before the next page opens, or it would still be there in the
                // following picture.
                AppNavigator::resetAdaptivePanes();
            }
        }
    }
}

} // namespace

namespace {

// Escape and the back arrow both ask the route to pop; with goods in the cart the cashier is asked
// first, and only a yes leaves (and empties the cart).
TEST_F(VipGoodsSalePageTest, LeavingWithGoodsInTheCartAsksFirst)
{
    open(kCompact);
    auto question = [this] { return shownQuestion(window.get()); };
    auto answer = [this](const QString& button) { answerQuestion(window.get(), button); };
    // A second member cart over the first, so there is somewhere to go back to.
    auto* cart = new VipGoodsSalePage;
    AppNavigator::push(cart, navigator);
    FrameScheduler::settle();
    // The helpers act on page, so it has to point at the upper cart from here on, not at the root
    // beneath it.
    page = cart;
    // Turns null when the page is deleted, which tells whether leaving really happened; page
    // itself would be left dangling.
    QPointer<VipGoodsSalePage> alive = cart;
    tapTab(1);
    // Three pieces, the number the question has to mention.
    gridSets(u"6901000000011"_s, 3);

    QWidget* tab = find<SegmentedControl>(u"VipGoodsSalePage.tabs"_s)->segment(1);
    tab->setFocus();
    QTest::keyClick(tab, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return question() != nullptr; }, 5000)) << "Escape asks";
    EXPECT_TRUE(question()->text().contains(u"3"_s)) << question()->text().toStdString();
    answer(u"dialogCancel"_s);
    ASSERT_TRUE(alive);
    // Cancelling must leave the lines and the shown amount as they were, so the label is compared
    // with a total taken afresh from the cart.
    EXPECT_EQ(amount(kCompact),
              Fmt::fixed(VipGoodsSaleCart::total(*page->findChild<GoodsSaleView*>()->options().cart).amount));
    EXPECT_NE(amount(kCompact), u"0.00"_s) << "the cart is kept";

    // This time the pop is called directly instead of through a key, and must meet the same
    // question.
    AppNavigator::pop(cart);
    answer(u"dialogConfirm"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !alive; }, 5000));
    // Only the root route is left, so the confirmed pop removed one page and no more.
    EXPECT_EQ(AppNavigator::stackObserver()->names().size(), 1);
}

} // namespace
