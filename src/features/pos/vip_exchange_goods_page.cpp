/*
 * Lets a member pick goods for points, with one cart list behind the selling grid, the cart pane,
 * two totals bars and the checkout. A quantity changed in the grid or the pane goes through block,
 * which updates the cart, then totalShop, which totals it, redraws the pane and bars and syncs the
 * grid. The checkout works on the same list, so it is totalled afresh whenever the page shows. A
 * completed exchange just raises a flag; the next show empties the cart and reloads the member.
 */
#include "features/pos/vip_exchange_goods_page.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"
#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/net/api_exception.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/two_pane.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/divider.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "features/pos/vip_exchange_views.h"
#include "features/pos/vip_goods_gift_page.h"
#include "features/vip/vip_requests.h"
#include "shared/sale/pos_retail_calc.h"
#include "shared/widgets/goods_qty_stepper.h"
#include "shared/widgets/goods_sale_view.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// The member's own pages open the exchange by name, on the member's record.
[[maybe_unused]] const bool kVipExchangeGoodsRoute = PageRoutes::add(
    u"VipExchangeGoodsPage"_s, [](const JsonMap& member) { return new VipExchangeGoodsPage(VipInfoModel(member)); });

// English returns early because it needs a plural, which leaves the lookup below with an empty
// English text. A count of 1 reads "Cart: 1 item"; 0 and 2 take "items".
QString cartCountText(qint64 count)
{
    const QString n = QString::number(count);
    if (L10n::current().kind() == S::Kind::En)
        return u"Cart: "_s + n + (count == 1 ? u" item"_s : u" items"_s);
    return L10n::text(u"购物车："_s + n + u" 件"_s, u"購物車："_s + n + u" 件"_s, QString());
}

} // namespace

VipExchangeGoodsPage::VipExchangeGoodsPage(VipInfoModel member, QWidget* parent)
    : AppPage(parent), member_(std::move(member))
{
    setObjectName(u"VipExchangeGoodsPage"_s);
    setupContent();
}

VipExchangeGoodsPage::~VipExchangeGoodsPage() = default;

void VipExchangeGoodsPage::setupContent()
{
    GoodsSaleView::Options g;
    // The grid holds a plain pointer to the list, so the list has to be edited or emptied in
    // place: a new one put in cart_ would leave the grid on the old one.
    g.cart = cart_.get();
    g.onChanged = [this](const GoodsModel& line) { block(line); };
    g.interfaceCode = VipRequests::kExchangeGoodsCode;
    g.shopId = Session::instance().loginModelOrEmpty().str(u"ShopID"_s);
    g.priceText = [](const GoodsModel& goods) -> std::optional<QString> {
        return GoodsText::localizedGiftIntegral(goods, L10n::current());
    };
    g.showErrors = true;
    g.springDamping = 0.5;
    grid_ = new GoodsSaleView(g);
    grid_->setObjectName(u"vipExchange.grid"_s);

    pane_ = buildCartPane();
    // The goods and the cart share the width by the layout's shares (relayout).
    QWidget* body = PageLayout::row({grid_, pane_});
    panes_ = static_cast<QBoxLayout*>(body->layout());

    bottomBar_ = new VipbExchangeBottomBar({});
    bottomBar_->setObjectName(u"vipExchange.bottomBar"_s);

    NavScaffoldOptions o;
    o.title = L10n::text(u"积分兑换"_s, u"積分兌換"_s, u"Redeem points"_s);
    header_ = new VipbExchangeHeader(member_);
    o.header = header_;
    o.body = body;
    o.bottomBar = bottomBar_;
    NavScaffold::mount(this, o);
    // These come last because they fill and show widgets built above; refreshCart also gives both
    // bars, made with empty options, their figures and action.
    refreshCart();
    relayout();
}

QWidget* VipExchangeGoodsPage::buildCartPane()
{
    auto* pane = new QFrame;
    pane->setObjectName(u"vipb-exchange-cart-pane"_s);
    pane->setAutoFillBackground(true);
    pane->setBackgroundRole(QPalette::Base);
    const AppTheme& t = AppTheme::of(this);
    auto* heading = new QLabel(L10n::text(u"购物车"_s, u"購物車"_s, u"Cart"_s), pane);
    UiText::apply(heading, t, UiText::withWeight(t.textTheme.titleMedium, 600), t.scheme.onSurface);
    paneCount_ = new QLabel(pane);
    paneCount_->setObjectName(u"vipExchange.cartCount"_s);
    UiText::apply(paneCount_, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
    // Ruled in the colour the sale pages rule their cart lines with.
    QFrame* rule = divider(u"vipExchange.cartRule"_s, DividerTone::style);
    auto* lines = new QWidget;
    paneLines_ = new QVBoxLayout(lines);
    paneLines_->setContentsMargins(0, 0, 0, 0);
    paneLines_->setSpacing(PageLayout::spacingOf(Gap::item));
    // Only the lines scroll; the heading and the bar stay. The pane's edges are their margins.
    QScrollArea* scroll = PageBody::scrolling(lines, QWIDGETSIZE_MAX, false);
    paneBar_ = new VipbExchangeBottomBar({}, pane);
    paneBar_->setObjectName(u"vipExchange.paneBar"_s);
    PageLayout::column({heading, paneCount_, rule, PageLayout::part(scroll, 1), paneBar_}, Gap::snug, Inset::none,
                       pane);
    // Open at the bottom: the bar brings its own.
    pane->layout()->setContentsMargins(PageLayout::inset(Gap::card, Gap::card, Gap::card, Gap::none));
    return pane;
}

void VipExchangeGoodsPage::relayout()
{
    layout_ = vipbExchangeLayout(width(), WindowClass::of(this));
    const int lead = TwoPane::leadingFlex(layout_.goodsShare);
    // The stretches add up to 100, so the pane takes what the grid leaves. When the pane is hidden
    // the box layout skips it and the grid gets the full width.
    panes_->setStretch(0, lead);
    panes_->setStretch(1, 100 - lead);
    pane_->setVisible(layout_.wide);
    bottomBar_->setVisible(!layout_.wide);
}

void VipExchangeGoodsPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    relayout();
}

void VipExchangeGoodsPage::showEvent(QShowEvent* event)
{
    AppPage::showEvent(event);
    if (spent_) {
        // The exchanged lines are gone from the member's account: sending them again would repeat it.
        spent_ = false;
        // Zeroed before the clear, since afterwards no line is left here to reach these records
        // by. The loop variable is a copy, so this relies on it writing through to the goods the
        // grid shows.
        for (GoodsModel line : *cart_)
            line.setSALEQTY(0);
        cart_->clear();
        launchDetached([this] { return reloadMember(); });
    }
    // The checkout's line editor may have changed quantities behind this page's back.
    total_ = vipbCartTotal(*cart_);
    refreshCart();
    grid_->syncFromCart();
}

QCoro::Task<void> VipExchangeGoodsPage::reloadMember()
{
    // The page can be destroyed during the await, so the code after it goes through self. The
    // catch branch touches no member and works without the page.
    QPointer<VipExchangeGoodsPage> self = this;
    try {
        QCoro::Task<std::optional<VipInfoModel>> call = VipRequests::reloadVip(member_.raw(u"ID"_s));
        const std::optional<VipInfoModel> fresh = co_await std::move(call);
        if (!self || !fresh)
            co_return;
        self->member_ = *fresh;
        self->header_->setMember(*fresh);
    } catch (const ApiException& e) {
        Hud::error(e.message());
    }
}

// Grid changes and the pane's steppers meet here. The cart is updated first, as totalShop counts
// what is in it.
void VipExchangeGoodsPage::block(const GoodsModel& line)
{
    vipbUpdateExchangeCart(*cart_, line);
    totalShop();
}

void VipExchangeGoodsPage::cartQuantityChanged(const GoodsModel& line, qint64 quantity)
{
    GoodsModel target = line;
    // Set before block, which decides by the line's own quantity: 0 takes it out of the cart.
    target.setSALEQTY(quantity);
    block(target);
}

void VipExchangeGoodsPage::totalShop()
{
    total_ = vipbCartTotal(*cart_);
    // Raised before refreshCart passes it to the bars, which bounce when it differs from the one
    // they hold.
    ++changeCounter_;
    refreshCart();
    grid_->syncFromCart();
}

void VipExchangeGoodsPage::refreshCart()
{
    const AppTheme& t = AppTheme::of(this);
    paneCount_->setText(cartCountText(total_.count));
    // Later: a stepper or cell may be the sender of this very rebuild.
    while (QLayoutItem* item = paneLines_->takeAt(0)) {
        // Hidden at once because deleteLater keeps the widget alive until the event loop runs, and
        // it would show among the new lines. takeAt hands over the layout item, not its widget, so
        // the two are disposed of separately; a stretch has no widget.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QWidget* host = paneLines_->parentWidget();
    if (cart_->isEmpty()) {
        auto* empty = new QLabel(L10n::text(u"暂无商品"_s, u"暫無商品"_s, u"No items yet"_s), host);
        empty->setObjectName(u"vipExchange.cartEmpty"_s);
        empty->setAlignment(Qt::AlignCenter);
        UiText::apply(empty, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
        paneLines_->addWidget(empty, 1);
    }
    const S& set = L10n::current();
    for (const GoodsModel& line : *cart_) {
        auto* card = new QFrame(host);
        card->setObjectName(u"vipExchange.cartLine."_s + line.ID());
        auto* name = new QLabel(line.NAME(), card);
        UiText::apply(name, t, t.textTheme.bodyMedium, t.scheme.onSurface);
        const QString pointsText = GoodsText::localizedGiftIntegral(line, set);
        auto* points = new QLabel(pointsText, card);
        UiText::apply(points, t, t.textTheme.bodySmall, t.scheme.error);
        // The callback keeps its own copy of the line, because the cart's entry can be removed
        // while this stepper still exists.
        auto* stepper = new GoodsQtyStepper(
            line.SALEQTY(), [this, line](qint64 q) { cartQuantityChanged(line, q); }, 0.25, card);
        stepper->setObjectName(u"vipb-exchange-cart-qty-"_s + line.ID());
        stepper->setItem(line.NAME());
        PageLayout::row({PageLayout::part(PageLayout::columnLayout({name, points}, Gap::snug), 1), stepper}, Gap::snug,
                        Inset::none, card);
        card->layout()->setContentsMargins(PageLayout::inset(Gap::item, Gap::snug));
        card->setAccessibleName(line.NAME() + L10n::text(u"，数量 "_s, u"，數量 "_s, u", quantity "_s)
                                + QString::number(line.SALEQTY())
                                + L10n::text(u"，单价 "_s, u"，單價 "_s, u", unit price "_s) + pointsText);
        paneLines_->addWidget(card);
    }
    if (!cart_->isEmpty())
        paneLines_->addStretch(1);
    const QString checkoutLabel = L10n::text(u"结账"_s, u"結帳"_s, u"Checkout"_s);
    // Both bars get the same figures, the hidden one too, so relayout has only to switch
    // visibility.
    VipbExchangeBottomBar::Options o{.points = total_.points,
                                     .label = checkoutLabel,
                                     .labelFontSize = 16,
                                     .onAction = [this] { checkout(); },
                                     .count = total_.count,
                                     .changeCounter = changeCounter_};
    bottomBar_->setOptions(o);
    o.background = t.scheme.surface;
    paneBar_->setOptions(o);
}

void VipExchangeGoodsPage::checkout()
{
    // The checkout shares ownership of this list, so edits made there are already in cart_ when
    // the page shows again.
    auto* page = new VipGoodsGiftPage(member_, cart_);
    // Sets the flag and leaves the emptying to showEvent. With this page as the context object,
    // the connection ends if the page is destroyed first.
    connect(page, &VipGoodsGiftPage::exchanged, this, [this] { spent_ = true; });
    AppNavigator::push(page, this);
}
