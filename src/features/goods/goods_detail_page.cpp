/*
 * Shows one goods or service record as a header cell over cards of details, with edit and stock
 * actions. The page draws the record it was given at once, then loads a fresh copy each time
 * viewWillAppear runs and rebuilds the whole scaffold from it. Resizing rebuilds too, when the
 * layout switches between wide and narrow or the bar's width changes enough to matter. Actions
 * share one numbering, 0 for edit and 1 upwards for stock, whether they sit in the bar, the
 * overflow menu or the row of buttons. An edit or stock move that returns true emits saved, so
 * that listeners can refresh.
 */
#include "features/goods/goods_detail_page.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/session/permission_codes.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/retire_widget.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_follower.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"
#include "features/goods/edit_goods_page.h"
#include "features/goods/goods_requests.h"
#include "features/goods/goods_stock_move_page.h"
#include "shared/sale/pos_retail_calc.h"
#include "shared/widgets/goods_cells.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

QString intText(const GoodsModel& g, const QString& key)
{
    return QString::number(J::integer(g.raw(key)));
}

// A label and its value side by side (two parts to three), or the label above the value where
// the row is too narrow for both.
class DetailRow : public ThemeFollower<QWidget>
{
public:
    DetailRow(const QString& label, const QString& value, bool emphasized, bool classic)
        : emphasized_(emphasized), classic_(classic)
    {
        box_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        box_->setContentsMargins(PageLayout::marginsOf(Inset::row, this));
        label_ = new QLabel(label);
        label_->setWordWrap(true);
        value_ = new QLabel(value);
        value_->setWordWrap(true);
        value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box_->addWidget(label_, 2);
        box_->addWidget(value_, 3);
        // Comes after both labels exist, since applyTheme styles them without a null check.
        applyTheme();
    }
    QLabel* value() const { return value_; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const bool stacked = goodsDetailRowStacked(width(), classic_, UiText::scale());
        // Stops when the direction already fits. This also ends the cycle in which updateGeometry
        // below leads to a new layout and another resize.
        if (stacked == (box_->direction() == QBoxLayout::TopToBottom))
            return;
        box_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        // Stretch works along the box's direction. Left at 2 and 3, it would share out the height
        // once the labels are stacked, so it is cleared there and restored side by side.
        box_->setStretchFactor(label_, stacked ? 0 : 2);
        box_->setStretchFactor(value_, stacked ? 0 : 3);
        box_->setSpacing(PageLayout::spacingOf(stacked ? Gap::tight : Gap::item, this));
        // The card around takes the new height only when asked again.
        updateGeometry();
    }

private:
    void applyTheme()
    {
        const AppTheme& t = AppTheme::of(this);
        UiText::apply(label_, t, UiText::withWeight(t.textTheme.titleSmall, 600), t.scheme.onSurface);
        // A theme may come without semantic colours; the scheme's error colour then marks the
        // emphasized value.
        const QColor red = t.semanticColors ? t.semanticColors->negative : t.scheme.error;
        UiText::apply(value_, t, t.textTheme.bodyMedium, emphasized_ ? red : t.scheme.onSurfaceVariant);
    }

    bool emphasized_;
    bool classic_;
    QBoxLayout* box_ = nullptr;
    QLabel* label_ = nullptr;
    QLabel* value_ = nullptr;
};

QWidget* detailRow(const QString& label, const QString& value, bool emphasized, const QString& name, QWidget* context)
{
    auto* row = new DetailRow(label, value, emphasized, UiStyleProbe::isClassic(context));
    row->setObjectName(name);
    row->value()->setObjectName(name + u".value"_s);
    return row;
}

} // namespace

bool goodsDetailRowStacked(int width, bool classic, double textScale)
{
    // At width 400 a classic row stacks, as 400 is under 480, while another style keeps both
    // labels side by side until the text scale reaches 1.5. From that scale on, rows stack at any
    // width.
    return width < (classic ? 480 : 320) || textScale >= 1.5;
}

// A limit of zero or less counts as not set. Limits 5 and 100 give "Alert below 5 or above 100", 5
// and 0 give "Alert below 5", and with neither set the text is empty.
QString goodsStockTipsText(const GoodsModel& goods)
{
    const qint64 lo = J::integer(goods.raw(u"MINSTOCKNUMBER"_s));
    const qint64 hi = J::integer(goods.raw(u"MAXSTOCKNUMBER"_s));
    const QString L = QString::number(lo);
    const QString H = QString::number(hi);
    if (lo > 0 && hi > 0)
        return L10n::text(u" 低于"_s + L + u" 高于"_s + H + u" 进行提示"_s,
                          u" 低於"_s + L + u" 高於"_s + H + u" 進行提示"_s,
                          u"Alert below "_s + L + u" or above "_s + H);
    if (lo > 0)
        return L10n::text(u" 低于"_s + L + u" 进行提示"_s, u" 低於"_s + L + u" 進行提示"_s, u"Alert below "_s + L);
    if (hi > 0)
        return L10n::text(u" 高于"_s + H + u" 进行提示"_s, u" 高於"_s + H + u" 進行提示"_s, u"Alert above "_s + H);
    return QString();
}

// Finds how many leading actions fit, trying all of them first and dropping one from the end each
// time. Each costs its label width plus 16, at least 48, and another 48 is added for the overflow
// button once something is dropped. For widths 40, 70, 70, 90 and a bar of 532 the room is 300:
// four need 334, three need 56 + 86 + 86 + 48 = 276, so the result is 3. It can be 0, which leaves
// every action to the menu.
int goodsDetailFittingActions(const QList<int>& labelWidths, int barWidth)
{
    // The bar keeps room for its back button, its title and the edge insets.
    const int room = std::max(0, barWidth - 56 - 160 - 16);
    int shown = int(labelWidths.size());
    while (shown > 0) {
        int sum = 0;
        for (int i = 0; i < shown; ++i)
            sum += std::max(48, labelWidths.at(i) + 16);
        if (shown < labelWidths.size())
            sum += 48;
        if (sum <= room)
            break;
        --shown;
    }
    return shown;
}

GoodsDetailPage::GoodsDetailPage(GoodsModel goods, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), model_(std::move(goods))
{
    setObjectName(u"GoodsDetailPage"_s);
    box_ = new QVBoxLayout(this);
    box_->setContentsMargins(0, 0, 0, 0);
    // Draws the record passed in, so the page has content before the first load answers.
    rebuild();
}

// Outside the classic style the page's own width decides, not the window's, so a page in a narrow
// pane of a wide window gets the narrow layout. The classic style, or a page without a width yet,
// follows the window class.
bool GoodsDetailPage::wide() const
{
    if (!UiStyleProbe::isClassic(this) && width() > 0)
        return width() >= 840;
    return WindowClass::of(this).isWide();
}

// Empty for a service and for any TradeType other than "1". The order is a contract: stockAction
// takes position 0 as stock in, 1 as stock out and 2 as history.
QStringList GoodsDetailPage::stockActions() const
{
    if (!GoodsText::isGoods(model_) || Session::instance().loginModelOrEmpty().TradeType() != u"1"_s)
        return {};
    return {L10n::text(u"商品入库"_s, u"商品入庫"_s, u"Stock in"_s),
            L10n::text(u"商品出库"_s, u"商品出庫"_s, u"Stock out"_s),
            L10n::text(u"查进出存"_s, u"查進出存"_s, u"Stock history"_s)};
}

// Builds a new scaffold from model_ and the current width and swaps it for the old one. Widgets
// inside the page do not outlive a rebuild, so no pointer to them should be kept across it.
void GoodsDetailPage::rebuild()
{
    const bool goods = GoodsText::isGoods(model_);
    const bool classic = UiStyleProbe::isClassic(this);
    const QString N =
        goods ? L10n::text(u"商品"_s, u"商品"_s, u"Product"_s) : L10n::text(u"服务"_s, u"服務"_s, u"Service"_s);
    const QStringList stock = stockActions();
    // Recorded before the parts are built, because barActions and the choice of stock buttons read
    // builtWide_, and resizeEvent later compares against both values.
    builtWide_ = wide();
    builtBarWidth_ = width();

    auto* header = new SectionCard({});
    auto* cell = new GoodsCell(model_, {.layout = GoodsCellLayout::manage, .showDivider = false});
    cell->setObjectName(u"goodsDetail.cell"_s);
    header->addChild(cell);
    // Index 0 edits, and 1 to 3 become stock actions 0 to 2. The stock action runs detached, so
    // the page is held through a QPointer and checked before use.
    const Run run = [this](int index) {
        if (index == 0)
            edit();
        else
            launchDetached([self = QPointer<GoodsDetailPage>(this), index]() -> QCoro::Task<void> {
                if (self)
                    co_await self->stockAction(index - 1);
            });
    };
    QWidget* grid = detailGrid(goods, N);
    // Narrow, the stock actions stand under the grid rather than in the bar.
    QWidget* stockButtons = builtWide_ || stock.isEmpty() ? nullptr : stockButtonRow(stock, run);
    QWidget* content = PageLayout::column({header, grid, stockButtons, PageLayout::stretch()}, Gap::loose);
    content->layout()->setContentsMargins(PageLayout::inset(Gap::none, Gap::card, Gap::none, Gap::loose, content));

    NavScaffoldOptions s;
    s.title = L10n::text(N + u"信息"_s, N + u"資訊"_s, N + u" details"_s);
    s.body = PageBody::scrolling(content, classic ? AppTheme::of(this).components.bodyWidth : 960);
    s.actions = barActions(stock, run);
    auto* scaffold = new NavScaffold(s);
    // scaffold_ must still name the old scaffold here so that it can be retired; it moves to the
    // new one only afterwards.
    replaceAndRetire(box_, scaffold_, scaffold);
    scaffold_ = scaffold;
}

// The cards of details: category, unit and cost; specifications and remarks; the flags set.
QWidget* GoodsDetailPage::detailGrid(bool goods, const QString& N)
{
    auto* grid = new AdaptiveGrid({.minTileWidth = 320, .spacing = 24, .runSpacing = 24});
    auto* first = new SectionCard({});
    first->addChild(detailRow(L10n::text(u"所属分类"_s, u"所屬分類"_s, u"Category"_s), model_.str(u"TYPENAME"_s), false,
                              u"goodsDetail.type"_s, this));
    first->addChild(detailRow(goods ? L10n::text(u"商品单位"_s, u"商品單位"_s, u"Product unit"_s)
                                    : L10n::text(u"计次单位"_s, u"計次單位"_s, u"Service unit"_s),
                              model_.str(u"UNITNAME"_s), false, u"goodsDetail.unit"_s, this));
    // A service has no cost row. For goods the cost is the one emphasized value, shown in the
    // warning colour.
    if (goods)
        first->addChild(detailRow(L10n::text(u"商品进价"_s, u"商品進價"_s, u"Product cost price"_s),
                                  model_.str(u"PURPRICETEXT"_s), true, u"goodsDetail.cost"_s, this));
    grid->addTile(first);
    auto* second = new SectionCard({});
    second->addChild(detailRow(L10n::text(N + u"规格"_s, N + u"規格"_s, N + u" specifications"_s),
                               model_.str(u"SPECS"_s), false, u"goodsDetail.specs"_s, this));
    second->addChild(detailRow(L10n::text(N + u"备注"_s, N + u"備註"_s, N + u" remarks"_s), model_.str(u"REMARK"_s),
                               false, u"goodsDetail.remark"_s, this));
    grid->addTile(second);
    // Rows are collected first so that a record with no flags gets no third card instead of an
    // empty one.
    QList<QWidget*> extra;
    if (J::boolean(model_.raw(u"ISGIFT"_s))) {
        const QString G = intText(model_, u"GIFTINTEGRAL"_s);
        extra << detailRow(L10n::text(u"积分兑换"_s, u"積分兌換"_s, u"Redeem points"_s),
                           L10n::text(u"需要"_s + G + u"积分进行兑换"_s, u"需要"_s + G + u"積分進行兌換"_s,
                                      u"Points required to redeem: "_s + G),
                           false, u"goodsDetail.gift"_s, this);
    }
    if (J::boolean(model_.raw(u"ISRETURNVISIT"_s))) {
        const QString D = intText(model_, u"RETURNVISITDAY"_s);
        extra << detailRow(L10n::text(u"客户回访"_s, u"客戶回訪"_s, u"Customer follow-up"_s),
                           L10n::text(u"客户消费后"_s + D + u"天进行回访"_s, u"客戶消費後"_s + D + u"天進行回訪"_s,
                                      u"Days until follow-up: "_s + D),
                           false, u"goodsDetail.visit"_s, this);
    }
    // The row depends on the flag alone. With the flag set and no positive limit,
    // goodsStockTipsText returns an empty value and only the label has text.
    if (J::boolean(model_.raw(u"ISSTOCKTIPS"_s)))
        extra << detailRow(L10n::text(u"库存预警"_s, u"庫存預警"_s, u"Stock alert"_s), goodsStockTipsText(model_),
                           false, u"goodsDetail.stockTips"_s, this);
    if (!extra.isEmpty()) {
        auto* third = new SectionCard({});
        third->setObjectName(u"goodsDetail.flags"_s);
        for (QWidget* w : extra)
            third->addChild(w);
        grid->addTile(third);
    }
    return grid;
}

// The bar's actions: wide, edit and the stock actions with what does not fit in an overflow menu;
// narrow, edit alone.
QList<QWidget*> GoodsDetailPage::barActions(const QStringList& stock, const Run& run)
{
    const QString editLabel = L10n::text(u"编辑"_s, u"編輯"_s, u"Edit"_s);
    QList<QWidget*> actions;
    if (!builtWide_) {
        auto* a = new NavAction({.label = editLabel, .onPressed = [run] { run(0); }});
        a->setObjectName(u"goodsDetail.action.0"_s);
        actions << a;
        return actions;
    }
    // Edit goes first, so a label's position in this list is also the index that run expects.
    const QStringList labels = QStringList{editLabel} + stock;
    const AppTheme& t = AppTheme::of(this);
    const QFontMetrics fm(UiText::font(t, t.textTheme.labelLarge));
    QList<int> widths;
    // Measuring the translated labels lets a language with longer words move more actions into the
    // menu without separate limits.
    for (const QString& l : labels)
        widths << fm.horizontalAdvance(l);
    // A page without a width yet is fitted as if it were 1280 wide; a later resize corrects the
    // choice.
    const int fit = goodsDetailFittingActions(widths, width() > 0 ? width() : 1280);
    for (int i = 0; i < fit; ++i) {
        auto* a = new NavAction({.label = labels.at(i), .onPressed = [run, i] { run(i); }});
        a->setObjectName(u"goodsDetail.action."_s + QString::number(i));
        actions << a;
    }
    if (fit < labels.size()) {
        auto* more = new QToolButton;
        more->setObjectName(u"goodsDetail.more"_s);
        more->setText(u"⋯"_s);
        more->setToolTip(L10n::text(u"更多操作"_s, u"更多操作"_s, u"More actions"_s));
        more->setPopupMode(QToolButton::InstantPopup);
        // Parented to the button because setMenu does not take ownership; the menu then goes away
        // with the button on the next rebuild.
        auto* menu = new QMenu(more);
        // Counting goes on from fit, so an action keeps its index and object name whether it
        // stands in the bar or in the menu. With fit 2 of 4, the menu holds actions 2 and 3.
        for (int i = fit; i < labels.size(); ++i)
            menu->addAction(labels.at(i), this, [run, i] { run(i); })
                ->setObjectName(u"goodsDetail.action."_s + QString::number(i));
        more->setMenu(menu);
        actions << more;
    }
    return actions;
}

// The stock actions of a narrow page: a centred row of buttons under the grid.
QWidget* GoodsDetailPage::stockButtonRow(const QStringList& stock, const Run& run)
{
    auto* wrap = new QWidget;
    auto* line = new QHBoxLayout(wrap);
    line->setSpacing(PageLayout::spacingOf(Gap::item, this));
    line->addStretch(1);
    for (int i = 0; i < stock.size(); ++i) {
        auto* b = new QPushButton(stock.at(i));
        b->setObjectName(u"goodsDetail.stock."_s + QString::number(i));
        b->setMinimumSize(48, 48);
        // Shifted by one because index 0 of run is edit, which has no button in this row.
        connect(b, &QPushButton::clicked, this, [run, i] { run(i + 1); });
        line->addWidget(b);
    }
    line->addStretch(1);
    return wrap;
}

// The width is compared with that of the last rebuild, not of the last resize, so small steps add
// up. Built wide at 900, the page keeps its bar at 920 and rebuilds at 930. A narrow page ignores
// width changes until it turns wide, since its bar holds edit alone.
void GoodsDetailPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    // Only a change of layout or of the bar's fitting rebuilds.
    if (wide() != builtWide_)
        rebuild();
    else if (builtWide_ && std::abs(width() - builtBarWidth_) > 24)
        rebuild();
}

// Opens the edit page on the current record and waits for its result. Nothing is reloaded here;
// the shown record is renewed by loadData.
void GoodsDetailPage::edit()
{
    launchDetached([self = QPointer<GoodsDetailPage>(this)]() -> QCoro::Task<void> {
        QCoro::Task<PageResultValue> editing = AppNavigator::pushFrom(new EditGoodsPage(self->model_), self);
        const PageResultValue result = co_await std::move(editing);
        // The page may be destroyed while the edit page is open, so self is tested again after the
        // wait. A result that is not true emits nothing.
        if (self && result.toBool())
            emit self->saved();
    });
}

// Runs stock action 0, 1 or 2 as ordered by stockActions. One permission covers all three, history
// included, and is checked before any page is made.
QCoro::Task<void> GoodsDetailPage::stockAction(int index)
{
    if (!Purview::instance().check(PermissionCodes::kGoodsStockActions)) {
        Hud::loading(L10n::text(u"您无权进行此操作."_s, u"您無權進行此操作。"_s,
                                u"You are not authorized to perform this action."_s));
        co_return;
    }
    // History is opened without waiting for a result, so it never emits saved.
    if (index == 2) {
        PageRoutes::open(u"GoodsStockInfoPage"_s, this, model_.values(), true);
        co_return;
    }
    QPointer<GoodsDetailPage> self = this;
    // The two pages are different types, and the conditional operator needs both branches cast to
    // their common base.
    AppPage* move = index == 0 ? static_cast<AppPage*>(new GoodsInStockPage(model_))
                               : static_cast<AppPage*>(new GoodsOutStockPage(model_));
    QCoro::Task<PageResultValue> moving = AppNavigator::pushFrom(move, this);
    const PageResultValue result = co_await std::move(moving);
    // The list's row and its stock total show the new stock too, not only this page.
    if (self && result.toBool())
        emit self->saved();
}

// Fetches the record again and redraws the page. The parameters are taken from the session and
// model_ before the wait, so the request is about the record shown when it started.
QCoro::Task<void> GoodsDetailPage::loadData()
{
    QPointer<GoodsDetailPage> self = this;
    const JsonMap params =
        GoodsCatalogRequests::goodsDetailParams(Session::instance().loginModelOrEmpty().str(u"ShopID"_s), model_);
    try {
        GoodsModel fresh = co_await GoodsCatalogRequests::goodsDetail(params);
        // The page can close while the request is under way; members may be touched only after
        // this check.
        if (!self)
            co_return;
        model_ = std::move(fresh);
        // Must follow the assignment, as rebuild reads model_ for all it shows.
        rebuild();
    } catch (...) {
        // A failed load leaves model_ and the widgets as they were and only reports the error. No
        // member is used here, so this also works once the page is gone.
        Hud::message(PagedListNotifier::errorText(std::current_exception()));
    }
}

// Returns without waiting for the answer, so the record already drawn stays visible while the load
// runs.
void GoodsDetailPage::viewWillAppear()
{
    launchDetached([self = QPointer<GoodsDetailPage>(this)]() -> QCoro::Task<void> {
        if (self)
            co_await self->loadData();
    });
}
