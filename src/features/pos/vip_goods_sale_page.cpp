/*
 * Runs the checkout page that sells either a keyed amount or goods from a grid, to a member or a
 * walk-in customer. The keypad writes amountText_ directly; grid and cart panel edits go through
 * goodsChanged() to the shared cart_, and totalShop() then derives count_ and amountText_.
 * checkout() opens a payment page for the current tab in a pane, and the tabs stay locked under a
 * veil until that pane closes. The frame around the tabs is rebuilt for a wide or narrow layout,
 * while the pages inside it are kept.
 */
#include "features/pos/vip_goods_sale_page.h"

#include "core/ui/adaptive/page_layout.h"
#include "features/pos/fast_sale_page.h"
#include "features/pos/goods_sale_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/ui/adaptive/adaptive_page_pane.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/pos/widgets/pos_cart_host.h"
#include "features/pos/widgets/pos_retail_bottom_bar.h"
#include "features/pos/widgets/pos_retail_widgets.h"
#include "shared/sale/pos_retail_calc.h"
#include "shared/widgets/calculator.h"
#include "shared/widgets/goods_sale_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

constexpr int kWideMinWidth = 840;

QString memberCheckoutTitle()
{
    return L10n::text(u"收银结账"_s, u"收銀結帳"_s, u"Checkout"_s);
}
QString quickSaleText()
{
    return L10n::text(u"快速销售"_s, u"快速銷售"_s, u"Quick sale"_s);
}
QString productSaleText()
{
    return L10n::text(u"商品销售"_s, u"商品銷售"_s, u"Product sale"_s);
}
QString selectFirstText()
{
    return L10n::text(u"请先选择商品"_s, u"請先選擇商品"_s, u"Select at least one item first."_s);
}

// The panel's width beside the tabs, as the checkout pane takes it.
int panelWidth(int width)
{
    return int(PosCartHost::trailingWidth(width));
}

// The tab area's veil while checkout is open: the surface at 60 % and a way back to the cart.
class Veil : public QWidget
{
public:
    // The veil covers its host by geometry, as no layout places it. The button does not remove the
    // veil itself: it runs onReturn, and setCheckoutOpen(false) takes the veil away.
    Veil(QWidget* host, std::function<void()> onReturn) : QWidget(host)
    {
        setObjectName(u"VipGoodsSalePage.veil"_s);
        auto* back = new PaintedButton(
            L10n::text(u"结算中，返回修改"_s, u"結算中，返回修改"_s, u"Checkout in progress, return to edit"_s),
            PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; }));
        back->setObjectName(u"vipGoodsSaleReturnToEdit"_s);
        back->setMinimumHeight(48);
        QObject::connect(back, &QAbstractButton::clicked, this, std::move(onReturn));
        auto* box = new QVBoxLayout(this);
        box->addStretch(1);
        box->addWidget(back, 0, Qt::AlignCenter);
        box->addStretch(1);
        // Without a layout the veil gets no resize of its own, so it watches the host for size
        // changes.
        host->installEventFilter(this);
        setGeometry(host->rect());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == parent() && e->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // The event is only observed; returning true would keep the host from handling its own
        // resize.
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QColor c = AppTheme::of(this).scheme.surface;
        c.setAlphaF(0.6);
        p.fillRect(rect(), c);
    }
};

} // namespace

// Brings the cart in line with one changed product, matched by ID. Quantity 0 removes its lines,
// an ID not yet in the cart is priced and appended, and an ID already there is left alone, so one
// product never gets two lines here. The caller refreshes the totals afterwards.
void VipGoodsSaleCart::onGoodsChanged(Cart& cart, GoodsModel goods, const std::optional<VipInfoModel>& member)
{
    const QString id = goods.str(u"ID"_s);
    if (J::integer(goods.raw(u"SALEQTY"_s)) == 0) {
        cart.removeIf([&](const GoodsModel& line) { return line.str(u"ID"_s) == id; });
        return;
    }
    // A line in the cart is neither repriced nor given a quantity by this method.
    if (std::any_of(cart.cbegin(), cart.cend(), [&](const GoodsModel& line) { return line.str(u"ID"_s) == id; }))
        return;
    // A product barred from discounts keeps its list price whatever the member's rate: with PRICE
    // 20 its DISCOUNTPRICE is 20 and its rate 1. Other products take the member's rate, or 1 for a
    // walk-in customer.
    if (goods.boolean(u"ISNODISCOUNT"_s)) {
        goods.set(u"DISCOUNTRATE"_s, Json(posF32(1.0)));
        goods.set(u"DISCOUNTPRICE"_s, goods.raw(u"PRICE"_s));
    } else {
        // A member without a rate pays list prices rather than nothing.
        const Json rate = member ? GoodsSalePage::memberDiscountRate(*member) : Json(posF32(1.0));
        goods.set(u"DISCOUNTRATE"_s, rate);
        goods.set(u"DISCOUNTPRICE"_s, Json(PosRetailCalc::discountPrice(goods.raw(u"PRICE"_s), rate)));
    }
    cart.append(goods);
}

VipGoodsSaleCart::Totals VipGoodsSaleCart::total(const Cart& cart)
{
    // The retail cart's sum, exact.
    const PosRetailCalc::Totals retail = PosRetailCalc::totals(cart);
    return Totals{.count = retail.count, .amount = retail.due};
}

VipGoodsSalePage::VipGoodsSalePage(std::optional<VipInfoModel> member, QWidget* parent)
    : PosCartPage(parent), member_(std::move(member))
{
    setObjectName(u"VipGoodsSalePage"_s);
    // The controllers exist before setupContent() because the calculator and the grid are handed
    // their pointers there.
    keypad_ = new CalculatorController(this);
    goods_ = new GoodsSaleController(this);
    pulse_ = new PosCartPulse(this);
    // Keys reach the page from its focused descendants; the page itself never takes focus.
    setFocusPolicy(Qt::NoFocus);
    setupContent();
}

// Left to Qt, the page's children would be deleted in the order they were added, which puts the
// controllers before the views that point to them. Deleting pages_ first also takes it out of the
// frame, so the frame does not delete it a second time.
VipGoodsSalePage::~VipGoodsSalePage()
{
    pulse_->stop();
    // The views hold their controllers by plain pointer: they go first.
    delete pages_;
    delete frame_;
}

bool VipGoodsSalePage::isWide() const
{
    // Both tests are needed: in a wide window the page itself may still be narrow, and at 800 px,
    // below kWideMinWidth, it gets the bottom bar rather than the cart panel.
    return WindowClass::of(this).isWide() && width() >= kWideMinWidth;
}

// Creates the parts that outlive a frame, namely the calculator, the grid and the stack that holds
// them, then has rebuildFrame() put the first frame around them.
void VipGoodsSalePage::setupContent()
{
    Calculator::Options keypadOptions;
    keypadOptions.maxWidth = 480;
    keypadOptions.keyRowHeight = 72;
    keypadOptions.displayMinHeight = 100;
    calculator_ = new Calculator(
        keypad_,
        [this](const QString& result) {
            // The keyed text becomes the amount due as it is; checkout() parses it later.
            amountText_ = result;
            refreshTotals();
        },
        keypadOptions);
    calculator_->setObjectName(u"vipGoodsSaleCalculator"_s);

    GoodsSaleView::Options gridOptions;
    // The grid works on the page's own list through a plain pointer, so cart_ must keep pointing
    // to the same list for as long as the grid lives. Emptying the list in place is fine.
    gridOptions.cart = cart_.get();
    gridOptions.onChanged = [this](const GoodsModel& goods) { goodsChanged(goods); };
    gridOptions.controller = goods_;
    grid_ = new GoodsSaleView(gridOptions);

    pages_ = new QStackedWidget;
    pages_->setObjectName(u"VipGoodsSalePage.pages"_s);
    // The order fixes the indexes: 0 is the keypad and 1 the goods grid, as tab_, select() and
    // checkout() assume.
    pages_->addWidget(calculator_);
    pages_->addWidget(new PosRetailKeepAlive(grid_));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    rebuildFrame();
}

// Makes new tabs, a new cart panel or bottom bar and a new scaffold around the kept pages_, so a
// layout change loses neither the keyed amount nor the grid. It ends by applying the checkout
// state to the new widgets.
void VipGoodsSalePage::rebuildFrame()
{
    // Handed pages_ because the stack is used again below, unlike the rest of the old frame.
    clearFrame(pages_);

    tabs_ = new SegmentedControl({.labels = {quickSaleText(), productSaleText()},
                                  .selected = tab_,
                                  .maxLines = 2,
                                  .tone = SegmentTone::secondary,
                                  .onSelected = [this](int i) { select(i); }});
    tabs_->setObjectName(u"VipGoodsSalePage.tabs"_s);

    // The tabs and their pages, which a veil covers while checkout is open.
    QWidget* tabArea =
        PageLayout::column({PageLayout::row({tabs_.data()}, Gap::none, Inset::bar), PageLayout::part(pages_, 1)});
    tabArea->setObjectName(u"vipGoodsSaleSecondaryPane"_s);
    // Qt hides a widget when its parent changes, so the reused stack has to be shown again in its
    // new place.
    pages_->show();
    pages_->setCurrentIndex(tab_);
    tabArea_ = tabArea;

    QWidget* body = tabArea;
    // These point to parts of the former frame. Just one of the two layouts is built below, so the
    // pointers of the other must stay null.
    cartPanel_ = nullptr;
    split_ = nullptr;
    bottomBar_ = nullptr;
    if (frameWide_) {
        cartPanel_ = buildCartPanel();
        // The function gives the tabs what the cart panel leaves: if the panel takes 360 of 1200,
        // the tabs get 840.
        split_ = new PosCartSplit(
            tabArea, cartPanel_, [](int w) { return w - panelWidth(w); }, 1e9);
        split_->setObjectName(u"vipGoodsSalePrimaryPane"_s);
        body = split_;
    } else {
        bottomBar_ = buildBottomBar();
        body = PageLayout::column({PageLayout::part(tabArea, 1), bottomBar_.data()});
    }

    NavScaffoldOptions o;
    o.title = memberCheckoutTitle();
    o.body = body;
    auto* frame = new NavScaffold(o);
    setFrame(frame, u"VipGoodsSalePage.frame"_s);
    // The former veil covered the former tab area. With the pointer cleared, the next call puts a
    // new veil on the new area and disables it if checkout is open, so a resize during payment
    // does not unlock the tabs.
    veil_ = nullptr;
    setCheckoutOpen(checkoutOpen_);
}

QWidget* VipGoodsSalePage::buildBottomBar()
{
    PosRetailBottomBar* bar = checkoutBar(count_, u"vipGoodsSaleHub"_s);
    bar->setObjectName(u"VipGoodsSalePage.bottomBar"_s);
    return bar;
}

// Shows who is buying. Without a member it names a walk-in customer and leaves out balance, number
// and status; a member whose name is blank is shown as "Member".
QWidget* VipGoodsSalePage::buildMemberSummary()
{
    const AppTheme& t = AppTheme::of(this);
    auto* card = new QFrame;
    card->setObjectName(u"vipGoodsSaleDesktopMember"_s);
    card->setProperty("tessaroCard", true);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(PageLayout::inset(Gap::card, Gap::card));
    column->setSpacing(PageLayout::spacingOf(Gap::snug));
    column->addWidget(UiText::label(L10n::text(u"会员"_s, u"會員"_s, u"Member"_s), t, t.textTheme.titleSmall,
                                    t.scheme.onSurfaceVariant));
    auto* row = new QHBoxLayout;
    row->setSpacing(PageLayout::spacingOf(Gap::item));
    row->addWidget(AppImages::image(member_ ? u"g头像"_s : u"g会员"_s, {.width = 40.0, .height = 40.0}));
    auto* texts = new QVBoxLayout;
    const QString name = member_ && !member_->NAME().trimmed().isEmpty()
        ? member_->NAME()
        : (member_ ? L10n::text(u"会员"_s, u"會員"_s, u"Member"_s)
                   : L10n::text(u"散客"_s, u"散客"_s, u"Walk-in customer"_s));
    texts->addWidget(
        UiText::label(name, t, t.textTheme.titleMedium, t.scheme.onSurface, u"vipGoodsSaleDesktopMemberName"_s));
    if (member_) {
        const QString balance =
            L10n::text(u"余额："_s, u"餘額："_s, u"Balance: "_s) + Fmt::money(member_->raw(u"MONEY"_s));
        texts->addWidget(UiText::label(balance, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant,
                                       u"vipGoodsSaleDesktopMemberBalance"_s));
        const QString code = member_->str(u"CODEDISPLAY"_s).trimmed();
        // The number can arrive as the text "null", in any case, which is hidden just like an
        // empty one.
        if (!code.isEmpty() && code.toLower() != u"null"_s)
            texts->addWidget(UiText::label(L10n::text(u"No."_s, u"No."_s, u"No. "_s) + code, t, t.textTheme.bodySmall,
                                           t.scheme.onSurfaceVariant, u"vipGoodsSaleDesktopMemberCode"_s));
        if (J::integer(member_->raw(u"STATUS"_s)) == 2)
            texts->addWidget(UiText::label(L10n::text(u"已挂失"_s, u"已掛失"_s, u"Blocked"_s), t,
                                           t.textTheme.labelMedium, t.scheme.error,
                                           u"vipGoodsSaleDesktopMemberLost"_s));
    }
    row->addLayout(texts, 1);
    column->addLayout(row);
    return card;
}

// Builds the whole panel from the cart, count_ and amountText_ as they are now. Its rows are not
// bound to the cart, so a later change shows after the panel is filled again.
QWidget* VipGoodsSalePage::buildCartPanel()
{
    const AppTheme& t = AppTheme::of(this);
    const CartPanel panel = startCartPanel(u"vipGoodsSaleDesktopCart"_s, frameClassic_ ? 0 : 8);
    QVBoxLayout* column = panel.column;
    column->addWidget(buildMemberSummary());

    auto* header = new QHBoxLayout;
    header->addWidget(
        UiText::label(L10n::text(u"购物车"_s, u"購物車"_s, u"Cart"_s), t, t.textTheme.titleMedium, t.scheme.onSurface),
        1);
    header->addWidget(UiText::label(QString::number(count_), t, t.textTheme.titleMedium, t.scheme.onSurface,
                                    u"vipGoodsSaleDesktopCartCount"_s));
    column->addLayout(header);

    QVBoxLayout* linesColumn = panel.linesColumn;
    if (cart_->isEmpty()) {
        auto* empty = UiText::label(L10n::text(u"暂无商品"_s, u"暫無商品"_s, u"No items yet"_s), t,
                                    t.textTheme.bodyMedium, t.scheme.onSurfaceVariant, u"VipGoodsSalePage.cartEmpty"_s);
        empty->setAlignment(Qt::AlignCenter);
        linesColumn->addWidget(empty);
    }
    const QColor money = semanticColorsOf(t).money;
    for (const GoodsModel& line : *cart_) {
        const QString id = line.str(u"ID"_s);
        auto* item = new QWidget;
        item->setObjectName(u"vipGoodsSaleDesktopCartItem:"_s + id);
        auto* row = new QHBoxLayout(item);
        row->setContentsMargins(PageLayout::inset(Gap::none, Gap::tight));
        auto* texts = new QVBoxLayout;
        auto* name = new ElidedLabel(line.NAME(), 2);
        UiText::apply(name, t, t.textTheme.bodyLarge);
        texts->addWidget(name);
        const qint64 qty = J::integer(line.raw(u"SALEQTY"_s));
        texts->addWidget(UiText::label(L10n::text(u"数量："_s, u"數量："_s, u"Quantity: "_s) + Fmt::zi(Json(qty)), t,
                                       t.textTheme.bodySmall, t.scheme.onSurfaceVariant));
        row->addLayout(texts, 1);
        row->addWidget(UiText::label(Fmt::fixed(J::dbl(line.raw(u"DISCOUNTPRICE"_s))), t, t.textTheme.bodyLarge, money,
                                     u"VipGoodsSalePage.linePrice"_s));
        // Adds one quantity button to the current row. It captures the row and the ID by
        // reference, which holds because it is called only within this pass of the loop.
        auto step = [&](const QString& symbol, const QString& tip, const QString& key, int delta) {
            auto* b = new PaintedButton(
                symbol,
                PaintedButton::outlinedLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; },
                                            [](const QWidget* w) { return AppTheme::of(w).scheme.outlineVariant; }));
            b->setObjectName(key + id);
            b->setToolTip(tip);
            b->setAccessibleName(tip);
            b->setFixedSize(48, 48);
            // The handler outlives the loop, so it takes the line by value; a reference into cart_
            // could dangle after a line is removed.
            connect(b, &QAbstractButton::clicked, this,
                    [this, line, delta] { changeDesktopCartQuantity(line, delta); });
            row->addWidget(b);
        };
        step(u"−"_s, L10n::text(u"减少数量"_s, u"減少數量"_s, u"Decrease quantity"_s),
             u"vipGoodsSaleDesktopCartDecrease:"_s, -1);
        step(u"+"_s, L10n::text(u"增加数量"_s, u"增加數量"_s, u"Increase quantity"_s),
             u"vipGoodsSaleDesktopCartIncrease:"_s, 1);
        linesColumn->addWidget(item);
    }
    // Shows amountText_ as it stands rather than a sum taken here, so it follows whichever of
    // keypad and cart wrote it last.
    auto* amount = UiText::label(amountText_, t, t.textTheme.titleLarge, money, u"vipGoodsSaleMoney"_s);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const PosCartHost::CartFoot foot = finishCartPanel(
        panel,
        UiText::label(L10n::text(u"收款"_s, u"收款"_s, u"Amount due"_s), t, t.textTheme.bodyLarge, t.scheme.onSurface),
        amount);
    foot.checkout->setObjectName(u"vipGoodsSaleCheckout"_s);
    foot.checkout->setToolTip(L10n::text(u"结账（Enter）"_s, u"結帳（Enter）"_s, u"Checkout (Enter)"_s));
    return panel.card;
}

// Redraws from count_ and amountText_ and computes neither, so callers set both first.
void VipGoodsSalePage::refreshTotals()
{
    refreshCart();
}

// Switches tabs. Choosing the current tab returns at once, so it cannot clear a keyed amount or
// the cart.
void VipGoodsSalePage::select(int index)
{
    if (index == tab_)
        return;
    // Must run while tab_ still names the tab being left. The result tells whether the cart was
    // emptied, in which case the grid has to be matched to it again.
    const bool emptied = leaveTab(tab_, keypad_, *cart_, count_);
    tab_ = index;
    if (tabs_)
        tabs_->setSelected(index);
    pages_->setCurrentIndex(index);
    if (emptied)
        grid_->syncFromCart();
    // The goods are requested when their tab is opened, not when the page is built.
    if (index == 1)
        loadGoodsLater(goods_);
    refreshTotals();
}

// The common path for grid and cart panel edits: the cart is changed first, then summed, so the
// totals include the edit.
void VipGoodsSalePage::goodsChanged(const GoodsModel& goods)
{
    VipGoodsSaleCart::onGoodsChanged(*cart_, goods, member_);
    totalShop();
}

// Handles the panel's minus and plus buttons. The quantity stops at 0, and 0 removes the line:
// minus on a line with quantity 1 gives 0, which onGoodsChanged() deletes.
void VipGoodsSalePage::changeDesktopCartQuantity(const GoodsModel& line, int delta)
{
    GoodsModel target = line;
    target.setSALEQTY(std::max<qint64>(0, J::integer(target.raw(u"SALEQTY"_s)) + delta));
    goodsChanged(target);
    // The change did not come from the grid, so the grid has to be told to read the cart again.
    grid_->syncFromCart();
}

// Recomputes both figures from the cart, overwriting whatever amount was shown, then redraws
// before the pulse plays.
void VipGoodsSalePage::totalShop()
{
    const VipGoodsSaleCart::Totals totals = VipGoodsSaleCart::total(*cart_);
    count_ = totals.count;
    amountText_ = Fmt::fixed(totals.amount);
    refreshTotals();
    pulse_->play();
}

void VipGoodsSalePage::showEvent(QShowEvent* event)
{
    AppPage::showEvent(event);
    // The guard gets a function rather than a number, so it reads the cart at the time it asks. An
    // empty cart counts as 0 whatever count_ holds.
    PosCartHost::guardLeave(this, [this] { return cart_->isEmpty() ? 0 : count_; });
}

// Starts payment for the current tab: the first sells the keyed amount, the second the cart. An
// unusable amount or an empty cart gives a toast and opens nothing. While a checkout is open, a
// further call does nothing.
void VipGoodsSalePage::checkout()
{
    if (checkoutOpen_)
        return;
    if (tab_ == 0) {
        const std::optional<Decimal> amount = Decimal::parse(amountText_.trimmed());
        // The parse result goes in as an optional, so text that is not a number is judged here
        // too. The dereference of amount further down depends on this check reporting a problem
        // when there is no value.
        if (const QString problem = PosRetailCalc::quickSaleProblem(amount); !problem.isEmpty()) {
            launchDetached([problem] { return Hud::toast(problem); });
            return;
        }
        auto* page = new FastSalePage(*amount, member_);
        // A paid amount is not the start of the next customer's.
        connect(page, &PosCheckoutPage::saleCompleted, this, [this] {
            // The text is reset here as well, so the amount shown is zero whether or not clearing
            // the keypad reports a result.
            keypad_->clear();
            amountText_ = u"0.00"_s;
            refreshTotals();
        });
        openCheckoutPane(page);
        return;
    }
    if (cart_->isEmpty()) {
        launchDetached([] { return Hud::toast(selectFirstText()); });
        return;
    }
    const std::optional<Decimal> amount = Decimal::parse(amountText_.trimmed());
    // The payment page shares the cart itself, not a copy, so its edits and the emptying after a
    // sale happen in cart_. That is why the count, the amount and the grid are refreshed below and
    // again when the pane closes.
    GoodsSalePage::Args args{.cart = cart_, .cartTotal = amount, .member = member_};
    auto* page = new GoodsSalePage(std::move(args));
    // The sold cart is empty at once; its amount behind the completion page follows it.
    connect(page, &PosCheckoutPage::saleCompleted, this, [this] {
        const VipGoodsSaleCart::Totals totals = VipGoodsSaleCart::total(*cart_);
        count_ = totals.count;
        // On the keypad tab amountText_ belongs to the keyed amount, so the cart's sum must not
        // replace it.
        if (tab_ == 1)
            amountText_ = Fmt::fixed(totals.amount);
        grid_->syncFromCart();
        refreshTotals();
    });
    openCheckoutPane(page);
}

// Locks the tabs, opens the pane and leaves a detached task waiting for it to close. That task
// does the clean-up, however the pane was closed.
void VipGoodsSalePage::openCheckoutPane(AppPage* page)
{
    setCheckoutOpen(true);
    checkoutPane_ = AppNavigator::pushAdaptivePane(page, PosCartHost::checkoutPaneOptions());
    launchDetached([self = QPointer<VipGoodsSalePage>(this), handle = checkoutPane_]() -> QCoro::Task<void> {
        // Without a handle there is nothing to wait for, and the task goes straight on to unlock
        // the page instead of leaving it veiled.
        if (handle)
            co_await handle->closed();
        // The page may be gone after the wait, or may hold the handle of a newer checkout, whose
        // lock this older task must not lift.
        if (!self || self->checkoutPane_ != handle)
            co_return;
        self->checkoutPane_.reset();
        // Checkout edits the shared lines in place and empties them after a sale.
        const VipGoodsSaleCart::Totals totals = VipGoodsSaleCart::total(*self->cart_);
        self->count_ = totals.count;
        if (self->tab_ == 1)
            self->amountText_ = Fmt::fixed(totals.amount);
        self->grid_->syncFromCart();
        self->setCheckoutOpen(false);
        self->refreshTotals();
    });
}

// Asks the pane to close and does no more; the task started in openCheckoutPane() unlocks the tabs
// once it has closed. Without an open pane it does nothing.
void VipGoodsSalePage::closeCheckoutPane()
{
    if (checkoutPane_)
        checkoutPane_->close();
}

// Applies the lock or lifts it. Repeating the same state is harmless, since a veil is made only if
// there is none and removed only if there is one; rebuildFrame() uses this to carry the state over
// to a new frame.
void VipGoodsSalePage::setCheckoutOpen(bool open)
{
    checkoutOpen_ = open;
    // Stops typed digits from changing the amount behind the payment page.
    calculator_->setKeyboardEnabled(!open);
    if (!tabArea_)
        return;
    tabArea_->setEnabled(!open);
    if (open && !veil_) {
        // The veil sits beside the tab area so that its button stays enabled.
        QWidget* host = tabArea_->parentWidget();
        auto* veil = new Veil(host, [this] { closeCheckoutPane(); });
        veil->setGeometry(tabArea_->geometry());
        host->installEventFilter(veil);
        veil->show();
        // Raised above its siblings, because the tab area shares the same parent and would
        // otherwise be able to cover it.
        veil->raise();
        veil_ = veil;
    } else if (!open && veil_) {
        // Deleted later, not at once, because the click on the veil's own button may still be
        // running when this is reached.
        veil_->deleteLater();
        veil_ = nullptr;
    }
}

bool VipGoodsSalePage::handleHostKey(const QKeyEvent* event) const
{
    // Only the keyed amount checks out with Enter; on the goods tab Enter stays with the grid.
    return tab_ == 0 && !checkoutOpen_ && PosCartHost::isCheckoutKey(this, event);
}

void VipGoodsSalePage::keyPressEvent(QKeyEvent* event)
{
    // Enter is accepted here so that it does not travel on to the parent widget as well. Other
    // keys, and Enter during a checkout, go to the base class.
    if (handleHostKey(event)) {
        event->accept();
        checkout();
        return;
    }
    AppPage::keyPressEvent(event);
}
