// A whole sale with the keyboard alone, on the real cashier against the loopback server: the scan
// tab, a code typed into the scan field, checkout, the pay sheet, the completion page; and Tab round
// each of those pages.

#include "features/pos/pos2_page.h"

#include "cashier_window.h"
#include "checkout_fixture.h"
#include "core/app/app_navigator.h"
#include "core/ui/adaptive/adaptive_page_pane.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/nav/frame_scheduler.h"
#include "features/pos/goods_sale_page.h"
#include "features/pos/pos_requests.h"
#include "features/pos/widgets/pos_retail_scan_sale_view.h"
#include "shared/widgets/calculator.h"
#include "shared/widgets/goods_cells.h"
#include "support/goods_fixture.h"
#include "support/tab_round.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace checkout_fixture;

namespace {

// The visible buttons whose names start with one of prefixes.
QList<QAbstractButton*> choicesOf(QWidget* root, const QStringList& prefixes)
{
    QList<QAbstractButton*> out;
    for (auto* b : root->findChildren<QAbstractButton*>())
        if (b->isVisible() && std::any_of(prefixes.begin(), prefixes.end(), [b](const QString& p) {
                return b->objectName().startsWith(p);
            }))
            out << b;
    return out;
}

// Radio buttons in a group, telling their checked state, one checked at most.
void expectRadioGroup(const QList<QAbstractButton*>& choices, const char* what)
{
    SCOPED_TRACE(what);
    ASSERT_GE(choices.size(), 2);
    int checked = 0;
    for (QAbstractButton* b : choices) {
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(b);
        ASSERT_NE(spoken, nullptr);
        EXPECT_EQ(spoken->role(), QAccessible::RadioButton) << b->objectName().toStdString();
        EXPECT_TRUE(spoken->state().checkable);
        EXPECT_EQ(spoken->state().checked, b->isChecked());
        checked += spoken->state().checked ? 1 : 0;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(b->parentWidget())->role(), QAccessible::Grouping);
    }
    EXPECT_LE(checked, 1) << "one choice";
}

class SaleKeyboardFlowTest : public CheckoutTest
{
protected:
    SaleKeyboardFlowTest() : CheckoutTest(PosRequests::kGuestGoodsSaleCode, PosRequests::kMemberGoodsSaleCode) {}
    void SetUp() override
    {
        CheckoutTest::SetUp();
        goods = std::make_unique<GoodsFixture>(server);
    }
    void TearDown() override
    {
        AppNavigator::resetAdaptivePanes();
        window.reset();
        FrameScheduler::settle();
        CheckoutTest::TearDown();
    }

    static QWidget* focused() { return QApplication::focusWidget(); }
    static std::string focusName()
    {
        return focused() ? focused()->objectName().toStdString() + " (" + focused()->metaObject()->className() + ")"
                         : std::string("nothing");
    }
    static void press(Qt::Key key)
    {
        ASSERT_NE(focused(), nullptr);
        QTest::keyClick(focused(), key);
        FrameScheduler::settle();
    }
    // Runs the event loop and its frames until the condition holds; false after a generous bound.
    static bool waitFor(const std::function<bool()>& condition)
    {
        return QTest::qWaitFor(
            [&] {
                FrameScheduler::settle();
                return condition();
            },
            5000);
    }
    // Tab until the condition holds; false when it never does within a round of the page.
    static bool tabTo(const std::function<bool(QWidget*)>& reached, int most = 60)
    {
        for (int i = 0; i < most; ++i) {
            if (focused() && reached(focused()))
                return true;
            QTest::keyClick(focused(), Qt::Key_Tab);
            FrameScheduler::settle();
        }
        return focused() && reached(focused());
    }
    QLineEdit* scannerField() const
    {
        auto* view = page->findChild<PosRetailScanSaleView*>();
        if (!view)
            return nullptr;
        for (QLineEdit* e : view->findChildren<QLineEdit*>())
            if (e->isVisibleTo(page))
                return e;
        return nullptr;
    }
    QStringList routes() const { return AppNavigator::stackObserver()->names(); }

    std::unique_ptr<GoodsFixture> goods;
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
    Pos2Page* page = nullptr;
};

TEST_F(SaleKeyboardFlowTest, FromTheScanFieldToTheCompletionPageWithKeysOnly)
{
    page = new Pos2Page;
    showCashierRoot(window, navigator, QSize(700, 800), page);
    auto* tabs = page->findChild<SegmentedControl*>(u"Pos2Page.tabs"_s);
    ASSERT_NE(tabs, nullptr);

    // Tab reaches the sale modes on the current one, the arrows the scan tab's segment; Space opens
    // it and its field takes the keys.
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == tabs->segment(tabs->selected()); })) << focusName();
    for (int i = tabs->selected(); i < 2; ++i)
        press(Qt::Key_Right);
    ASSERT_EQ(focused(), tabs->segment(2)) << focusName();
    press(Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return scannerField() && scannerField()->hasFocus(); })) << focusName();

    // The code as a scanner gun types it, ended by Enter.
    QTest::keyClicks(focused(), u"6901000000011"_s);
    press(Qt::Key_Return);
    ASSERT_TRUE(
        waitFor([&] { return !page->findChild<PosRetailScanSaleView*>()->findChildren<GoodsSaleCell*>().isEmpty(); }));
    EXPECT_EQ(routes().size(), 1) << "Enter in the scan field ends the code, it does not check out";

    // Out of the field, Enter checks out.
    press(Qt::Key_Tab);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return routes().size() == 2; }))
        << routes().join(u' ').toStdString() << " focus " << focusName();
    checkout = navigator->top()->content();

    // Tab to the checkout's confirm button, Enter: the pay sheet opens.
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == confirmButton(); })) << focusName();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return window->findChild<QAbstractButton*>(u"choosePayType.item.现金"_s) != nullptr; }))
        << focusName();

    // Tab to the cash card; Enter chooses it and confirms.
    ASSERT_TRUE(tabTo([](QWidget* w) { return w->objectName() == u"choosePayType.item.现金"; }, 20)) << focusName();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return window->findChild<PosCompletePage*>(u"PosCompletePage"_s) != nullptr; }))
        << routes().join(u' ').toStdString() << " focus " << focusName();
    const QList<LoopbackRequest> sales = server.requestsFor(PosRequests::kGuestGoodsSaleCode);
    ASSERT_EQ(sales.size(), 1);
    EXPECT_EQ(sales.first().param(u"PaytypeId"_s), u"1"_s);
    EXPECT_EQ(sales.first().param(u"Money"_s),
              QString::number(goods->byCode(u"6901000000011"_s).value(u"PRICE"_s).realValue()));
}

// On a wide window the cashier stays beside the checkout pane: once the sale is booked, its emptied
// cart no longer shows the paid amount behind the completion page.
TEST_F(SaleKeyboardFlowTest, BehindTheCompletionPageTheSoldCartShowsNoAmount)
{
    page = new Pos2Page;
    showCashierRoot(window, navigator, QSize(1366, 748), page);
    auto* tabs = page->findChild<SegmentedControl*>(u"Pos2Page.tabs"_s);
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == tabs->segment(tabs->selected()); })) << focusName();
    for (int i = tabs->selected(); i < 2; ++i)
        press(Qt::Key_Right);
    ASSERT_EQ(focused(), tabs->segment(2)) << focusName();
    press(Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return scannerField() && scannerField()->hasFocus(); })) << focusName();
    QTest::keyClicks(focused(), u"6901000000011"_s);
    press(Qt::Key_Return);
    // The cart's amount beside it, built again with the cart.
    const auto shown = [&]() -> QString {
        for (const QLabel* l : page->findChildren<QLabel*>(u"Pos2Page.cartAmount"_s))
            if (l->isVisibleTo(page))
                return l->text();
        return {};
    };
    ASSERT_TRUE(waitFor([&] { return !shown().isEmpty() && !shown().contains(u"0.00"_s); })) << shown().toStdString();
    press(Qt::Key_Tab);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return window->findChild<GoodsSalePage*>() != nullptr; })) << focusName();
    checkout = window->findChild<GoodsSalePage*>();
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == confirmButton(); })) << focusName();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return window->findChild<QAbstractButton*>(u"choosePayType.item.现金"_s) != nullptr; }));
    ASSERT_TRUE(tabTo([](QWidget* w) { return w->objectName() == u"choosePayType.item.现金"; }, 20)) << focusName();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return window->findChild<PosCompletePage*>(u"PosCompletePage"_s) != nullptr; }));
    ASSERT_EQ(server.requestsFor(PosRequests::kGuestGoodsSaleCode).size(), 1);
    FrameScheduler::settle();
    EXPECT_TRUE(shown().contains(u"0.00"_s)) << "the sold cart's amount: " << shown().toStdString();
}

} // namespace

namespace {

// Tab round the cashier's goods grid with a line in the cart, the checkout and the pay sheet: from
// any stop, every control of the page in one round and back.
TEST_F(SaleKeyboardFlowTest, TabGoesRoundEveryControlOfTheGridTheCheckoutAndThePaySheet)
{
    page = new Pos2Page;
    showCashierRoot(window, navigator, QSize(1000, 800), page);
    auto* tabs = page->findChild<SegmentedControl*>(u"Pos2Page.tabs"_s);
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs->segment(2), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return scannerField() && scannerField()->hasFocus(); })) << focusName();
    QTest::keyClicks(focused(), u"6901000000011"_s);
    press(Qt::Key_Return);
    ASSERT_TRUE(
        waitFor([&] { return !page->findChild<PosRetailScanSaleView*>()->findChildren<GoodsSaleCell*>().isEmpty(); }));

    QTest::mouseClick(tabs->segment(1), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] {
        for (auto* cell : page->findChildren<GoodsSaleCell*>())
            if (cell->isVisible() && !page->findChild<PosRetailScanSaleView*>()->isAncestorOf(cell))
                return true;
        return false;
    })) << "the goods grid shows goods";
    // The scanner's tab has slid away (its line's cell would count as a stop until then) and the
    // grid has placed its cells.
    ASSERT_TRUE(waitFor([&] {
        auto* keypad = page->findChild<Calculator*>();
        auto* scanView = page->findChild<PosRetailScanSaleView*>();
        return (!keypad || !keypad->isVisible()) && (!scanView || !scanView->isVisible());
    }));
    ASSERT_TRUE(waitFor([&, placed = QList<QRect>()]() mutable {
        QList<QRect> now;
        for (auto* cell : page->findChildren<GoodsSaleCell*>())
            if (cell->isVisible())
                now << QRect(cell->mapTo(page, QPoint()), cell->size());
        const bool still = now == placed;
        placed = now;
        return still && !now.isEmpty();
    }));
    EXPECT_EQ(tab_round::faults(navigator->top()->view()), QStringList()) << "the goods grid";

    QAbstractButton* checkoutButton = nullptr;
    for (auto* b : page->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text() == u"结账"_s)
            checkoutButton = b;
    ASSERT_NE(checkoutButton, nullptr);
    checkoutButton->click();
    ASSERT_TRUE(waitFor([&] { return routes().size() == 2; })) << routes().join(u' ').toStdString();
    checkout = navigator->top()->content();
    ASSERT_TRUE(waitFor([&] { return confirmButton() && confirmButton()->isVisible(); }));
    EXPECT_EQ(tab_round::faults(navigator->top()->view()), QStringList()) << "the checkout";

    confirmButton()->click();
    ASSERT_TRUE(waitFor([&] { return window->findChild<QAbstractButton*>(u"choosePayType.item.现金"_s) != nullptr; }));
    expectRadioGroup(choicesOf(window.get(), {u"choosePayType.item."_s}), "the pay types");
    EXPECT_EQ(tab_round::faults(navigator->top()->view()), QStringList()) << "the pay sheet";
}

// The cashier's single choices reach a screen reader as radio buttons in a group, the current one
// checked: the goods types beside the grid (and the pay-type cards, in the round below).
TEST_F(SaleKeyboardFlowTest, TheGoodsTypesAreARadioGroup)
{
    page = new Pos2Page;
    showCashierRoot(window, navigator, QSize(1000, 800), page);
    auto* tabs = page->findChild<SegmentedControl*>(u"Pos2Page.tabs"_s);
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs->segment(1), Qt::LeftButton);
    const QStringList typeRows{u"GoodsTypeSidebar.all"_s, u"GoodsTypeSidebar.row."_s};
    ASSERT_TRUE(waitFor([&] { return choicesOf(window.get(), typeRows).size() >= 2; }));
    const QList<QAbstractButton*> types = choicesOf(window.get(), typeRows);
    expectRadioGroup(types, "the goods types");
    EXPECT_TRUE(types.first()->isChecked()) << "all types to begin with";
}

} // namespace
