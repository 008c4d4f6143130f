/*
 * Runs the checkout of a goods sale: it shows the cart lines with discounts, points and totals,
 * takes the payment, and holds a sale or deletes a held one. The cart is shared by pointer and
 * changed in place, so the cashier page that passed it in sees the same lines, while a held sale
 * gets a cart of its own. Each change to the lines ends in refreshLines() and calcRealMoney(), so
 * rows and amounts follow the cart. Confirm goes through submit() and payThrough(), and a booked
 * sale empties the cart in request(). Dialogs and requests are coroutines that may outlast the
 * page, so they hold a QPointer to it and test it after waiting.
 */
#include "features/pos/goods_sale_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/print/print_config.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/nav/route.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/goods/choose_goods_page.h"
#include "features/pos/goods_modify_page.h"
#include "features/pos/pos_complete_page.h"
#include "features/pos/pos_requests.h"
#include "features/pos/widgets/checkout_line_list.h"
#include "features/pos/widgets/pos_checkout_widgets.h"
#include "features/pos/widgets/pos_retail_widgets.h"
#include "shared/sale/pos_retail_calc.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// A guest sale starts without a discount.
const QString kNoDiscount = u"不打折"_s;

QString goodsSaleTitle()
{
    return L10n::text(u"商品销售"_s, u"商品銷售"_s, u"Product sale"_s);
}

// The count stands before the total in every wording, and refreshAmounts() relies on that order
// when it colours the first occurrence of the number.
QString countLineText(qint64 n, const QString& total)
{
    const QString count = QString::number(n);
    if (L10n::current().kind() == S::Kind::En)
        return count + (n == 1 ? u" product, total: ¥"_s : u" products, total: ¥"_s) + total;
    // The English argument stays empty because the branch above has already returned for that
    // language.
    return L10n::text(u"共有"_s + count + u"件商品,合计金额:¥"_s + total,
                      u"共"_s + count + u"件商品，合計金額：¥"_s + total, QString());
}

// The checkout's menu of further actions: a column of entries just below its button, over the
// whole window. A tap outside the entries or Escape closes it without a choice.
class ActionMenu : public QWidget
{
public:
    static constexpr int kEntryHeight = 48;
    static constexpr int kMinWidth = 180;
    static constexpr int kWindowInset = 8;

    // The position of an entry in the list is the menu's whole answer: a click returns that index,
    // so the caller has to read it against the same list it passed in. The anchor is in the menu's
    // own coordinates.
    ActionMenu(const QStringList& entries, QPoint anchor) : anchor_(anchor)
    {
        setObjectName(u"goodsSale.menu"_s);
        card_ = new MenuCard(this);
        auto* column = new QVBoxLayout(card_);
        column->setContentsMargins(PageLayout::inset(Gap::none, Gap::snug));
        column->setSpacing(0);
        for (int i = 0; i < entries.size(); ++i) {
            auto* entry = new PaintedButton(entries.at(i), PaintedButton::rowLook([](const QWidget* w) {
                                                return AppTheme::of(w).scheme.onSurface;
                                            }));
            entry->setObjectName(u"goodsSale.menu.%1"_s.arg(i));
            entry->setFixedHeight(kEntryHeight);
            connect(entry, &QAbstractButton::clicked, this, [this, i] { choose(i); });
            column->addWidget(entry);
            entries_.append(entry);
        }
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Below the button, from its left edge, kept a little inside the window.
        const QSize s = card_->sizeHint().expandedTo(QSize(kMinWidth, 0));
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // does not allow. In a window 400 wide with a card of 180, the largest x is 400 - 180 - 8
        // = 212, so an anchor at 380 moves left to 212.
        const int x = std::clamp(anchor_.x(), kWindowInset, std::max(kWindowInset, width() - s.width() - kWindowInset));
        // A card that would run past the bottom edge is moved up over its button. When the window
        // is too short for the card, y becomes 0 and the first entries stay visible.
        const int y = std::clamp(anchor_.y(), 0, std::max(0, height() - s.height() - kWindowInset));
        card_->setGeometry(QRect(QPoint(x, y), s));
    }
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        // After the navigator has placed its own focus on the new route.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!entries_.isEmpty())
                    entries_.first()->setFocus(Qt::PopupFocusReason);
            },
            Qt::QueuedConnection);
    }
    // The menu covers the window, so a press on free space arrives here. An empty result stands
    // for no choice, and accepting the event keeps the press from reaching the page below.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (!card_->geometry().contains(event->position().toPoint()))
            finish(PageResultValue());
        event->accept();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Gives -1 when the focus is on none of the entries. Enter then does nothing, and the
        // arrow keys start counting from the first entry.
        const int at = int(entries_.indexOf(qobject_cast<QPushButton*>(QApplication::focusWidget())));
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (at >= 0)
                choose(at);
            return;
        case Qt::Key_Down:
        case Qt::Key_Up:
            if (!entries_.isEmpty()) {
                const int n = int(entries_.size());
                // Up is written as n - 1 steps forward, so the modulo never sees a negative
                // number. With 3 entries and the focus on entry 0, Up gives (0 + 2) % 3 = 2, the
                // last entry, and Down from there gives (2 + 1) % 3 = 0.
                const int step = event->key() == Qt::Key_Down ? 1 : n - 1;
                entries_.at(((at < 0 ? 0 : at) + step) % n)->setFocus(Qt::TabFocusReason);
            }
            return;
        default:
            // Other keys go to the base class. Escape needs no case here because showMenu() binds
            // it on the route.
            QWidget::keyPressEvent(event);
        }
    }

private:
    // The card paints its own surface so it follows the theme in force at each paint.
    class MenuCard : public QWidget
    {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent*) override
        {
            const AppTheme& t = AppTheme::of(this);
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(t.scheme.outlineVariant, 1));
            p.setBrush(t.scheme.surfaceContainer);
            // The half-pixel inset centres the one-pixel border on the pixel grid and keeps its
            // outer half inside the widget, where it would otherwise be cut off.
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        }
    };

    void choose(int i) { finish(QVariant(i)); }
    void finish(const PageResultValue& value)
    {
        // The pop happens only in a later turn, so a second click or key press can still arrive
        // before it. Without this flag it would queue a second pop, which could take away the page
        // under the menu.
        if (closed_)
            return;
        closed_ = true;
        // The entry whose click got here is deleted with the route: pop in a later turn.
        QPointer<QWidget> self = this;
        QMetaObject::invokeMethod(
            this,
            [self, value] {
                // The menu may have left its route by the time this runs, so the route and its
                // navigator are looked up now and not when the choice was made.
                if (Route* route = self ? Route::of(self) : nullptr; route && route->navigator())
                    route->navigator()->pop(value);
            },
            Qt::QueuedConnection);
    }

    QPoint anchor_;
    QWidget* card_ = nullptr;
    QList<QPushButton*> entries_;
    bool closed_ = false;
};

} // namespace

// Only an absent, null or blank rate is replaced by 1.0. Anything else goes back in the form it
// was stored, number or text, and serves both for pricing the lines and for the hold request.
Json GoodsSalePage::memberDiscountRate(const VipInfoModel& member)
{
    const Json rate = member.DISCOUNTRATE();
    // Absent, null or blank would price every line at 0.
    if (rate.isNull() || (rate.isString() && rate.stringValue().trimmed().isEmpty()))
        return Json(1.0);
    return rate;
}

// Loads the state first, then builds the widgets, then calculates, because the widgets are filled
// from the state and calcRealMoney() works on the finished page.
GoodsSalePage::GoodsSalePage(Args args, QWidget* parent)
    : PosCheckoutPage(u"商品销售"_s, u"goodsSale"_s, PosMemberTileKind::goodsSale, parent),
      shopArr_(args.cart ? args.cart : std::make_shared<Cart>())
{
    setObjectName(u"GoodsSalePage"_s);
    discountTypeText_ = kNoDiscount;
    if (args.cartTotal)
        moneyText_ = Fmt::fixed(Json(*args.cartTotal));

    const CompanyConfigModel config = Session::instance().companyConfig();
    if (args.heldSale) {
        // Has to come before the rest of this branch: it fills heldSale_, which is dereferenced
        // next, sets lockedMember_, and replaces the cart chosen in the initialiser list.
        loadFromTemp(*args.heldSale, args.member);
        const TempSaleModel& held = *heldSale_;
        // An empty coupon number still counts as a chosen coupon; only a missing one does not.
        if (!held.raw(u"COUPONNO"_s).isNull()) {
            couponMoney_ = J::dbl(held.COUPONMONEY());
            couponCode_ = J::str(held.raw(u"COUPONNO"_s));
            couponChosen_ = true;
        }
        discountMoneyText_ = posMoneyText(held.DISCOUNTMONEY());
        // A missing key gives no label at all, which stays distinct from a label that is present
        // but blank.
        integralTypeText_ =
            held.has(u"INTEGRALRATETEXT"_s) ? std::optional<QString>(J::str(held.INTEGRALRATETEXT())) : std::nullopt;
        integralRate_ = held.INTEGRALRATE();
        remarkText_ = held.REMARK();
        print_ = held.ISPRINT();
        sms_ = held.ISSMS();
    } else {
        // A new sale takes its points rule and message setting from the company configuration and
        // its print setting from this device's print configuration. A held sale brings its own
        // values instead.
        lockedMember_ = args.member;
        integralTypeText_ = J::str(config.raw(u"INTEGRALTYPENAME"_s));
        integralRate_ = config.raw(u"INTEGRALTYPERATE"_s);
        print_ = PrintConfig::instance().getBool(u"autoPrint"_s);
        sms_ = config.AUTOSENDPAYSMS();
    }
    // The member is fixed for this checkout when one came with the cart or with the held sale.
    memberLocked_ = lockedMember_.has_value();
    // Unlike setMember(), this does not reprice the lines. They keep the prices they arrived with,
    // including prices changed by hand in the line editor.
    if (lockedMember_) {
        member_ = lockedMember_;
        discountRate_ = memberDiscountRate(*member_);
        discountTypeText_ = member_->DISCOUNTTYPENAME();
        noDiscount_ = false;
    }
    setupContent();
    calcRealMoney();
}

// Translates a held line to the keys of a cart line without calculating anything. QTY 2, PRICE
// 100, DISCOUNT 0.8 and PAYPRICE 80 become SALEQTY 2, PRICE 100, DISCOUNTRATE 0.8 and
// DISCOUNTPRICE 80, so the sale comes back at the prices it was held at.
GoodsModel GoodsSalePage::goodsFromTemp(const JsonMap& held)
{
    // The held key of the service minutes lacks its final E.
    const std::pair<QString, QString> keys[] = {
        {u"GOODSID"_s, u"ID"_s},
        {u"GOODSCODE"_s, u"CODE"_s},
        {u"GOODSNAME"_s, u"NAME"_s},
        {u"GOODSMODE"_s, u"GOODSMODE"_s},
        {u"SPECS"_s, u"SPECS"_s},
        {u"STOCKQTY"_s, u"STOCKQTY"_s},
        {u"SERVICEMINUT"_s, u"SERVICEMINUTE"_s},
        {u"UNITNAME"_s, u"UNITNAME"_s},
        {u"QTY"_s, u"SALEQTY"_s},
        {u"PRICE"_s, u"PRICE"_s},
        {u"DISCOUNT"_s, u"DISCOUNTRATE"_s},
        {u"PAYPRICE"_s, u"DISCOUNTPRICE"_s},
    };
    GoodsModel line{JsonMap()};
    // A key the held line lacks is left out of the new line and not written as null.
    for (const auto& [from, to] : keys)
        if (held.contains(from))
            line.set(to, held.value(from));
    // Written even when the held line lacks the key, so each restored line carries a plain
    // boolean.
    line.set(u"ISNODISCOUNT"_s, J::boolean(held.value(u"ISNODISCOUNT"_s)));
    return line;
}

// Builds a partial member from the fields stored with the sale; a sale without VIPID belongs to a
// guest. Fields the sale lacks stay unset, and loadFromTemp() depends on that to tell which values
// should override the reloaded record.
std::optional<VipInfoModel> GoodsSalePage::vipFromTemp(const TempSaleModel& sale)
{
    if (!sale.has(u"VIPID"_s))
        return std::nullopt;
    const std::pair<QString, QString> keys[] = {
        {u"VIPNAME"_s, u"NAME"_s},
        {u"VIPMONEY"_s, u"MONEY"_s},
        {u"VIPINTEGRAL"_s, u"INTEGRAL"_s},
        {u"DISCOUNTRATE"_s, u"DISCOUNTRATE"_s},
        {u"DISCOUNTRATETEXT"_s, u"DISCOUNTTYPENAME"_s},
    };
    VipInfoModel member{JsonMap()};
    member.set(u"ID"_s, sale.VIPID());
    for (const auto& [from, to] : keys)
        if (sale.has(from))
            member.set(to, sale.raw(from));
    return member;
}

// The rows are stored as JSON text inside the held line. Null or blank text means no commission
// was entered and gives an empty list, while text that does not parse, or parses to something
// other than a list, throws.
QList<GoodsCommissionModel> GoodsSalePage::commissionFromTemp(const Json& stored)
{
    QList<GoodsCommissionModel> rows;
    if (stored.isNull())
        return rows;
    const QString text = J::str(stored).trimmed();
    if (text.isEmpty())
        return rows;
    const std::optional<Json> decoded = Json::parse(text);
    // loadFromTemp() catches this for each line separately, so an unreadable text costs that line
    // its commission rows but neither the line itself nor the rest of the sale.
    if (!decoded || !decoded->isList())
        throw CommissionFormatError("未能读取数据，因为它的格式不正确。");
    // Elements that are not maps are skipped without an error: a list of one map and one number
    // gives one row.
    for (const Json& element : decoded->listValue())
        if (element.isMap())
            rows.append(GoodsCommissionModel(J::map(element)));
    return rows;
}

void GoodsSalePage::loadFromTemp(const TempSaleModel& sale, const std::optional<VipInfoModel>& reloaded)
{
    lockedMember_ = vipFromTemp(sale);
    // A sale held for a guest stays a guest sale even if a reloaded member is passed in.
    if (lockedMember_ && reloaded) {
        // The reloaded record brings the current balance and the payment-password setting; the
        // held lines were priced at the held discount, which stays the member's here.
        VipInfoModel member{reloaded->values().deepCopy()};
        // The copy is deep so that these writes do not reach the caller's record. If the sale was
        // held at 0.9 and the member's rate is 0.8 by now, the member on this page keeps 0.9
        // together with the label held with it.
        for (const QString& key : {u"DISCOUNTRATE"_s, u"DISCOUNTTYPENAME"_s})
            if (lockedMember_->has(key))
                member.set(key, lockedMember_->raw(key));
        lockedMember_ = member;
    }
    // A held sale never shares its lines with a cashier page.
    shopArr_ = std::make_shared<Cart>();
    int unreadable = 0;
    for (const JsonMap& held : sale.GOODSLIST()) {
        GoodsModel line = goodsFromTemp(held);
        try {
            const QList<GoodsCommissionModel> rows = commissionFromTemp(held.value(u"COMMISSION"_s));
            if (!rows.isEmpty()) {
                QList<JsonMap> maps;
                for (const GoodsCommissionModel& row : rows)
                    maps.append(row.values());
                setXgxzGoodsDataArr(line, maps);
            }
        } catch (const CommissionFormatError&) {
            ++unreadable;
        }
        // Appended whether or not the commission could be read, so the goods and their amounts
        // stay complete.
        shopArr_->append(line);
    }
    // From here on heldSale_ marks this page as working on an existing held sale: the menu offers
    // deletion, saving reuses its bill number, and payment sends that number along.
    heldSale_ = sale;
    // Told once per unreadable line, after the first frame, and only to a cashier who sees the page.
    QPointer<GoodsSalePage> self = this;
    for (int i = 0; i < unreadable; ++i)
        FrameScheduler::instance().addPostFrameCallback([self] {
            if (self && self->isVisible())
                Hud::error(L10n::text(u"未能读取数据，因为它的格式不正确。"_s, u"無法讀取資料，因為格式不正確。"_s,
                                      u"The data could not be read because it is not in a valid format."_s));
        });
}

// The line list receives this as a callback and can ask again after a theme change, while the due
// line takes the colour once when it is built.
QColor GoodsSalePage::moneyColor() const
{
    const AppTheme& t = AppTheme::of(this);
    if (t.semanticColors)
        return t.semanticColors->money;
    return t.brightness() == Brightness::dark ? QColor::fromRgba(0xFFFF8A80) : QColor::fromRgba(0xFFC62828);
}

void GoodsSalePage::setupContent()
{
    auto* columns = new PosCheckoutColumns(
        {buildProducts(), buildDiscounts()},
        {buildRemark(), buildOptionsCard(L10n::text(u"单据选项"_s, u"單據選項"_s, u"Receipt options"_s))});
    columns->setObjectName(u"goodsSale.columns"_s);

    const QString moreText = L10n::text(u"更多操作"_s, u"更多操作"_s, u"More actions"_s);
    auto* more =
        new NavAction({.icon = Glyph::more, .tooltip = moreText, .semanticLabel = moreText, .onPressed = [this] {
                           launchDetached([this] { return showMenu(); });
                       }});
    more->setObjectName(u"goodsSale.more"_s);
    moreButton_ = more;

    NavScaffoldOptions o;
    o.title = goodsSaleTitle();
    o.actions = {more};
    installScaffold(o, columns, u"goodsSale.memberHost"_s);
    // The labels and the list are created empty. These two calls fill them, so they must follow
    // the construction of the columns.
    refreshLines();
    refreshAmounts();
}
QWidget* GoodsSalePage::buildProducts()
{
    const AppTheme& t = AppTheme::of(this);
    auto* card = new SectionCard({.title = L10n::text(u"商品清单"_s, u"商品清單"_s, u"Products"_s)});
    card->setObjectName(u"goodsSale.productsSection"_s);

    auto* header = new TapArea([this] {
        productsExpanded_ = !productsExpanded_;
        // Only the rows are folded away. The header with the item count and the totals below stay
        // in view.
        if (productList_)
            productList_->setVisible(productsExpanded_);
    });
    header->setObjectName(u"goodsSale.productListHeader"_s);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(PageLayout::marginsOf(Inset::bar));
    auto* headerText = new QLabel;
    headerText->setObjectName(u"goodsSale.productCount"_s);
    UiText::apply(headerText, t, t.textTheme.titleSmall);
    headerRow->addWidget(headerText, 1);
    productsHeader_ = headerText;
    card->addChild(header);

    // Each handler receives the tapped line itself and not an index, so a row stays correct when
    // lines before it are removed. The open handler captures the line by value because the editor
    // coroutine outlives the callback.
    auto* list = new CheckoutLineList(
        {.onOpen = [this](const GoodsModel& line) { launchDetached([this, line] { return modifyGoods(line); }); },
         .onDelete = [this](const GoodsModel& line) { deleteGoods(line); },
         .moneyColor = [this] { return moneyColor(); }});
    list->setObjectName(u"goodsSale.productList"_s);
    list->setVisible(productsExpanded_);
    productList_ = list;
    card->addChild(list);

    auto* total = new QWidget;
    total->setObjectName(u"goodsSale.totalRow"_s);
    auto* col = new QVBoxLayout(total);
    col->setContentsMargins(PageLayout::inset(Gap::section, Gap::item, Gap::section, Gap::card));
    col->setSpacing(PageLayout::spacingOf(Gap::snug));
    auto* add = new PaintedButton(
        L10n::text(u"添加商品"_s, u"新增商品"_s, u"Add item"_s),
        PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.secondaryContainer; }));
    add->setObjectName(u"goodsSale.addGoods"_s);
    add->setIcon(UiGlyphs::icon(Glyph::add, t.scheme.onSecondaryContainer, 18));
    add->setMinimumHeight(48);
    connect(add, &QAbstractButton::clicked, this, [this] { launchDetached([this] { return addGoods(); }); });
    col->addWidget(add, 0, Qt::AlignRight);
    auto* count = new QLabel;
    count->setObjectName(u"goodsSale.countLine"_s);
    count->setAlignment(Qt::AlignRight);
    // Needed for the coloured count, which refreshAmounts() writes as an HTML span.
    count->setTextFormat(Qt::RichText);
    count->setWordWrap(true);
    UiText::apply(count, t, t.textTheme.bodyMedium);
    countLine_ = count;
    col->addWidget(count);
    auto* due = new QLabel;
    due->setObjectName(u"goodsSale.dueLine"_s);
    due->setAlignment(Qt::AlignRight);
    UiText::apply(due, t, UiText::withWeight(t.textTheme.titleMedium, 600), moneyColor());
    dueLine_ = due;
    col->addWidget(due);
    card->addChild(total);
    return card;
}

void GoodsSalePage::refreshLines()
{
    // The same lines in the same order only repaint the rows whose texts changed (a member or a
    // discount reprices every line without measuring any row again).
    if (productList_)
        productList_->setLines(*shopArr_);
}

QWidget* GoodsSalePage::buildDiscounts()
{
    auto* card = new SectionCard({.title = L10n::text(u"优惠与积分"_s, u"優惠與積分"_s, u"Discounts and points"_s)});
    card->setObjectName(u"goodsSale.discountSection"_s);
    addDiscountTypeCell(card, true);
    addCouponCell(card, L10n::text(u"优  惠  券"_s, u"優惠券"_s, u"Coupon"_s), moneyColor());
    addDiscountMoneyRow(card, false, moneyColor());
    addIntegralCells(card, moneyColor());
    return card;
}
QWidget* GoodsSalePage::buildRemark()
{
    auto* card = new SectionCard({});
    card->setObjectName(u"goodsSale.remarkSection"_s);
    addRemarkRow(card);
    return card;
}
// Redraws the amounts from the cart as it stands and changes no line, so it can be called at any
// time. The labels are tested first because they exist only once the page is built.
void GoodsSalePage::refreshAmounts()
{
    const PosRetailCalc::Totals totals = PosRetailCalc::totals(*shopArr_);
    const QString n = QString::number(totals.count);
    if (productsHeader_)
        static_cast<QLabel*>(productsHeader_.data())
            ->setText(L10n::text(u"商品明细（"_s, u"商品明細（"_s, u"Items ("_s) + n
                      + L10n::text(u"）"_s, u"）"_s, u")"_s));
    if (countLine_) {
        // The count can appear again inside the total: with 2 items and a total of 12.00, the text
        // holds two 2s, and indexOf() finds the one that is the count.
        const QString text = countLineText(totals.count, Fmt::fixed(Json(totals.full)));
        // The first occurrence of the count is drawn in the money colour.
        const int at = text.indexOf(n);
        // The three pieces are escaped one by one. Escaping the joined string would turn the span
        // into visible text, and not escaping would let a character of the text be read as markup.
        QString html = text.left(at).toHtmlEscaped() + u"<span style=\"color:%1\">"_s.arg(moneyColor().name())
            + n.toHtmlEscaped() + u"</span>"_s + text.mid(at + n.size()).toHtmlEscaped();
        countLine_->setText(html);
        // Assistive tools get the plain sentence without the markup.
        countLine_->setAccessibleName(text);
    }
    if (dueLine_)
        dueLine_->setText(L10n::text(u"应付金额:¥"_s, u"應付金額：¥"_s, u"Amount due: ¥"_s)
                          + Fmt::fixed(Json(totals.due)));
    refreshSharedValues();
    refreshBottomBar();
}

void GoodsSalePage::calc(bool full)
{
    // Read once, so that the calculation and takeAmounts() work from the same typed text.
    const QString typed = discountMoneyText();
    const PosRetailCalc::SaleAmounts out = PosRetailCalc::goodsSale(
        full, *shopArr_, Json(couponMoney_), typed, integralRate_, Session::instance().companyConfig().ISPAYNOZERO());
    takeAmounts(typed, out);
    refreshAmounts();
}

// Switches the sale to another member or, with no value, to a guest at rate 1.0. Label, flag and
// rate change together, and the rate must be set before the lines are repriced from it.
void GoodsSalePage::setMember(const std::optional<VipInfoModel>& member)
{
    member_ = member;
    if (member_) {
        discountTypeText_ =
            member_->has(u"DISCOUNTTYPENAME"_s) ? std::optional<QString>(member_->DISCOUNTTYPENAME()) : std::nullopt;
        noDiscount_ = false;
        discountRate_ = memberDiscountRate(*member_);
    } else {
        discountTypeText_ = kNoDiscount;
        noDiscount_ = true;
        discountRate_ = Json(1.0);
    }
    // Rewrites the prices inside the cart, so the order matters: the rows and the totals below are
    // read from the repriced lines.
    PosRetailCalc::setGoodsDiscount(*shopArr_, discountRate_);
    refreshMember();
    refreshLines();
    calcRealMoney();
}

// Expects discountRate_ to hold the chosen rate already. It then takes the same steps as
// setMember(), leaving the member alone.
void GoodsSalePage::discountTypeChosen()
{
    PosRetailCalc::setGoodsDiscount(*shopArr_, discountRate_);
    refreshLines();
    calcRealMoney();
}
QCoro::Task<void> GoodsSalePage::addGoods()
{
    QPointer<GoodsSalePage> self = this;
    // Named before the await: g++ 12 destroys temporaries of a co_await expression twice.
    auto* page = new ChooseGoodsPage(-1);
    QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(page, PresentKind::largeDialog, true, this);
    const PageResultValue picked = co_await std::move(shown);
    // The page may have been closed while the picker was open, and a picker dismissed without a
    // choice returns something other than a goods item. Both end here with the cart unchanged.
    if (!self || !picked.canConvert<GoodsModel>())
        co_return;
    GoodsModel goods = picked.value<GoodsModel>();
    if (const QString problem = GoodsText::saleProblem(goods); !problem.isEmpty()) {
        Hud::toast(problem);
        co_return;
    }
    // The loop variable is a copy of a handle whose map is the cart's own, so set() changes the
    // cart line.
    for (GoodsModel line : *shopArr_) {
        // Goods already in the cart gain one unit on their existing line: a quantity of 2 becomes
        // 3. The price and rate of that line stay, even if they were edited by hand. The search
        // stops at the first match.
        if (line.str(u"ID"_s) == goods.str(u"ID"_s)) {
            line.set(u"SALEQTY"_s, tidyNum(f32(line.raw(u"SALEQTY"_s)) + 1));
            refreshLines();
            calcRealMoney();
            co_return;
        }
    }
    // Goods marked as not discountable enter at rate 1 whatever the member's rate is. The price is
    // derived from the same rate that is stored, so the two agree on the new line.
    const Json rate = goods.ISNODISCOUNT() ? Json(1) : discountRate_;
    goods.set(u"SALEQTY"_s, 1);
    goods.set(u"DISCOUNTRATE"_s, rate);
    goods.set(u"DISCOUNTPRICE"_s, PosRetailCalc::discountPrice(goods.raw(u"PRICE"_s), rate));
    shopArr_->append(goods);
    refreshLines();
    calcRealMoney();
}

void GoodsSalePage::deleteGoods(const GoodsModel& line)
{
    for (qsizetype i = 0; i < shopArr_->size(); ++i) {
        // Compares the identity of the map and not the goods ID. A held sale can list the same
        // goods on two lines, and only the deleted one may go. A line no longer in the cart
        // matches nothing and leaves it as it was.
        if ((*shopArr_)[i].values().isSameObject(line.values())) {
            shopArr_->removeAt(i);
            break;
        }
    }
    refreshLines();
    calcRealMoney();
}

// The editor works on the map this line shares with the cart and writes to it only on Confirm, so
// nothing has to be copied back from the result.
QCoro::Task<void> GoodsSalePage::modifyGoods(GoodsModel line)
{
    QPointer<GoodsSalePage> self = this;
    // Named before the await: g++ 12 destroys temporaries of a co_await expression twice.
    auto* page = new GoodsModifyPage(line, false);
    QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(page, PresentKind::dialog, true, this);
    const PageResultValue edited = co_await std::move(shown);
    if (!self)
        co_return;
    self->refreshLines();
    // A valid result means the line was confirmed. After any other way out the amounts are still
    // right, so they are not calculated again.
    if (edited.isValid())
        self->calcRealMoney();
}

// Collects the page's inputs and the payment into one request without changing the page. The bill
// number of a held sale is added only when this checkout came from one.
JsonMap GoodsSalePage::buildParams(const PayTypeModel& payType, const Decimal& amount, qint64 payIntegral,
                                   const Decimal& integralMoney, const std::optional<QString>& clientSn) const
{
    PosRequests::GoodsSaleForm form;
    form.shopId = Session::instance().loginModelOrEmpty().ShopID();
    form.discountMoneyText = discountMoneyText();
    form.couponNo = couponCode_;
    form.remark = remarkText();
    form.sms = sms_;
    form.goodsDetail = PosRetailCalc::goodsDetail(*shopArr_);
    form.hasPhoto = photo_.has_value();
    if (heldSale_)
        form.tempBillId = posRetailRawStr(heldSale_->raw(u"BILLID"_s));
    const PosRequests::GoodsSalePayment pay{payType, amount, payIntegral, integralMoney, clientSn};
    return PosRequests::goodsSaleParams(form, pay, member_, integralRate_);
}

void GoodsSalePage::confirm()
{
    launchDetached([this] { return submit(); });
}

// Checks everything that can stop the sale before the button is disabled, so each early return
// leaves Confirm usable.
QCoro::Task<void> GoodsSalePage::submit()
{
    // One payment at a time: the button stays disabled from this press until the flow ends.
    if (paying_)
        co_return;
    if (!ensureNoPendingScanPay())
        co_return;
    if (shopArr_->isEmpty()) {
        Hud::toast(L10n::text(u"请选择商品"_s, u"請選擇商品"_s, u"Please select a product"_s));
        co_return;
    }
    // A held sale can bring back a line whose price is no amount; it would be booked at 0.00.
    for (const GoodsModel& line : *shopArr_) {
        if (const QString problem = GoodsText::saleProblem(line); !problem.isEmpty()) {
            Hud::toast(line.NAME() + u" "_s + problem);
            co_return;
        }
    }
    // When the company requires a salesperson, every line needs at least one commission row. The
    // first line without one is named and stops the payment.
    if (Session::instance().companyConfig().ISNEEDSALER()) {
        for (const GoodsModel& line : *shopArr_) {
            if (PosRetailCalc::saleArr(line).isEmpty()) {
                const QString name = line.NAME();
                const QString message = L10n::text(name + u"尚未录入员工提成"_s, name + u"尚未輸入員工提成"_s,
                                                   u"Employee commission has not been entered for "_s + name + u"."_s);
                QCoro::Task<void> alert = Dialogs::alert(message);
                co_await std::move(alert);
                co_return;
            }
        }
    }
    QPointer<GoodsSalePage> self = this;
    // Cleared before the payment starts, because request() sets it on success and the end of this
    // method reads it to decide whether Confirm works again.
    sold_ = false;
    setPaying(true);
    QCoro::Task<void> payment = payThrough(PosRequests::goodsSaleCode(member_.has_value()));
    co_await std::move(payment);
    // Given up, refused or failed: Confirm works again. After a sale it stays disabled behind the
    // completion page.
    if (self && !self->sold_)
        self->setPaying(false);
}

// The arguments are taken by value so that they live in the coroutine's frame while the request is
// under way. Success and failure are told apart by the returned bill number.
QCoro::Task<void> GoodsSalePage::request(QString interfaceCode, JsonMap params, PayChoice choice,
                                         std::optional<VipInfoModel> member)
{
    QPointer<GoodsSalePage> self = this;
    // The sale empties the cart even when the page has gone meanwhile.
    const std::shared_ptr<Cart> cart = shopArr_;
    const bool print = print_;
    setPaying(true);
    QCoro::Task<std::optional<QString>> sending = sendSale(interfaceCode, std::move(params), FailureShown::message);
    const std::optional<QString> billId = co_await std::move(sending);
    // No value means the sale was not booked: cart and inputs stay for another try. An empty text
    // is different, since the sale was booked but its number is unknown, and the code goes on.
    if (!billId) {
        if (self)
            self->setPaying(false);
        co_return;
    }
    // Comes before the test of self, so a booked sale cannot stay in a cart shared with the
    // cashier page and be sold again.
    cart->clear();
    if (!self)
        co_return;
    sold_ = true;
    clearPendingScanPay();
    emit saleCompleted();
    refreshLines();
    refreshAmounts();
    auto* complete = new PosCompletePage(PosCompletePage::goodsSale, member, *billId, choice.payType.NAME(),
                                         choice.amount.toDouble(),
                                         // Booked without its answer: there is no bill to print from.
                                         print && !billId->isEmpty());
    AppNavigator::pushAdaptive(complete, PresentKind::dialog, false, this);
}

QCoro::Task<void> GoodsSalePage::showMenu()
{
    Navigator* root = AppNavigator::state();
    QWidget* button = moreButton_;
    // The menu is placed from the button's position, which has no meaning before the button and
    // the navigator have been laid out.
    if (!button || !root || button->size().isEmpty() || root->size().isEmpty())
        co_return;
    // Saving is entry 0 and deletion, when offered, is entry 1. The choice below is read by these
    // positions, so a new entry must be matched there.
    QStringList entries = {L10n::text(u"保存挂单"_s, u"儲存掛單"_s, u"Save held transaction"_s)};
    if (heldSale_)
        entries << L10n::text(u"删除挂单"_s, u"刪除掛單"_s, u"Delete held transaction"_s);
    // The lower left corner of the button goes through global coordinates into those of the root
    // navigator, which the menu fills.
    auto* menu = new ActionMenu(entries, root->mapFromGlobal(button->mapToGlobal(QPoint(0, button->height()))));
    auto* route = new Route(RouteKind::popup, u"GoodsSaleMenu"_s, menu);
    route->setFrame(RouteFrame::fill);
    route->setBarrierAlpha(0);
    route->setBindsEscape(true);
    QPointer<GoodsSalePage> self = this;
    root->push(route);
    QCoro::Task<PageResultValue> shown = route->result();
    const PageResultValue picked = co_await std::move(shown);
    // The validity test must come first: an invalid value converts to 0, and a dismissed menu
    // would then start saving.
    if (!self || !picked.isValid())
        co_return;
    // Named before the await: g++ 12 destroys temporaries of a co_await expression twice.
    QCoro::Task<void> action = picked.toInt() == 0 ? self->saveTemp() : self->deleteTemp();
    co_await std::move(action);
}

QCoro::Task<void> GoodsSalePage::saveTemp()
{
    QPointer<GoodsSalePage> self = this;
    QCoro::Task<bool> asked = Dialogs::ask(
        L10n::text(u"您是否要进行挂单操作？"_s, u"您是否要進行掛單操作？"_s, u"Hold this transaction for later?"_s));
    const bool confirmed = co_await std::move(asked);
    if (!self || !confirmed)
        co_return;
    PosRequests::HoldForm form;
    // A sale that was held before keeps its bill number; a new one sends an empty text. The
    // member's ID below is likewise empty for a guest.
    form.billId = heldSale_ ? heldSale_->BILLID() : QString();
    form.shopId = Session::instance().loginModelOrEmpty().ShopID();
    form.vipId = member_ ? member_->str(u"ID"_s) : QString();
    form.discountRate = discountRate_;
    form.discountRateText = discountTypeText_;
    form.couponNo = couponCode_;
    form.couponMoney = couponMoney_;
    form.discountMoneyText = discountMoneyText();
    form.integralRate = integralRate_;
    form.integralRateText = integralTypeText_;
    form.remark = remarkText();
    form.print = print_;
    form.sms = sms_;
    form.goodsList = PosRetailCalc::tempGoodsList(*shopArr_);
    try {
        // Named before the await: g++ 12 destroys temporaries of a throwing co_await expression twice.
        QCoro::Task<void> held = PosRequests::holdSale(form);
        co_await std::move(held);
    } catch (const ApiException& e) {
        // The page stays open with its lines and inputs after a failure, so the cashier can try
        // again.
        Hud::error(e.message());
        co_return;
    }
    QCoro::Task<void> told = Hud::loading(L10n::text(u"挂单成功!"_s, u"掛單成功！"_s, u"Transaction held!"_s));
    co_await std::move(told);
    // Back to the cashier; the cart there keeps its lines.
    if (self)
        AppNavigator::popToRoot();
}

QCoro::Task<void> GoodsSalePage::deleteTemp()
{
    QPointer<GoodsSalePage> self = this;
    QCoro::Task<bool> asked = Dialogs::ask(L10n::text(u"您是否要进行删除挂单操作？"_s, u"您是否要進行刪除掛單操作？"_s,
                                                      u"Delete this held transaction?"_s));
    const bool confirmed = co_await std::move(asked);
    // heldSale_ is tested after the question because it is dereferenced next, and the menu's check
    // lies before a wait.
    if (!self || !confirmed || !heldSale_)
        co_return;
    // A copy of its own keeps the sale valid for the request even if the page closes before the
    // answer arrives.
    const TempSaleModel sale = *heldSale_;
    try {
        QCoro::Task<void> deleted = PosRequests::deleteHeldSale(sale);
        co_await std::move(deleted);
    } catch (const ApiException& e) {
        Hud::error(e.message());
        co_return;
    }
    QCoro::Task<void> told =
        Hud::loading(L10n::text(u"删除挂单成功!"_s, u"刪除掛單成功！"_s, u"Held transaction deleted!"_s));
    co_await std::move(told);
    // Back to the list, which reloads as it comes into view.
    if (self)
        AppNavigator::pop(self);
}
