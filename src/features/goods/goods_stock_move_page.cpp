/*
 * Builds the form that books a quantity of one goods item into or out of stock, and the two pages
 * that fix its direction. A direction's config lists canonical type names, and the chosen name is
 * the key for both the bill type sent to the server and the label shown, looked up in one table.
 * The type and date buttons start coroutines that change the held state and then refresh both
 * buttons through showType(). Quantity and note are read from their fields only when save() runs,
 * and a successful save pops the page with true.
 */
#include "features/goods/goods_stock_move_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/session/permission_codes.h"
#include "core/session/session.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/record_write.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/goods/goods_requests.h"
#include "shared/sale/pos_retail_calc.h"
#include "shared/widgets/goods_cells.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// The name is both the lookup key and the Simplified Chinese text; the other two strings are only
// for display.
struct TypeRow
{
    QString name;
    QString zhHant;
    QString en;
    int billType;
};

// Transfer in and out share one bill type; the move mode tells them apart.
const QList<TypeRow>& typeTable()
{
    // The names must match those in in() and out() character for character. A name missing here
    // has no bill type, and the view then falls back to 0.
    static const QList<TypeRow> rows = {
        {u"采购入库"_s, u"採購入庫"_s, u"Purchase receipt"_s, 1},
        {u"调拨入库"_s, u"調撥入庫"_s, u"Transfer in"_s, 5},
        {u"采购退货"_s, u"採購退貨"_s, u"Purchase return"_s, 2},
        {u"调拨出库"_s, u"調撥出庫"_s, u"Transfer out"_s, 5},
        {u"商品丢损"_s, u"商品丟損"_s, u"Product loss or damage"_s, 3},
    };
    return rows;
}

// A label above its control, with an optional hint under it.
QWidget* labelled(const QString& label, QWidget* control, const QString& hint, QWidget* context)
{
    const AppTheme& t = AppTheme::of(context);
    auto* tile = new QWidget;
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageLayout::spacingOf(Gap::snug, context));
    auto* title = new QLabel(label);
    UiText::apply(title, t, t.textTheme.titleSmall, t.scheme.onSurface);
    column->addWidget(title);
    column->addWidget(control);
    if (!hint.isEmpty()) {
        auto* h = new QLabel(hint);
        UiText::apply(h, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
        column->addWidget(h);
    }
    return tile;
}

} // namespace

const GoodsBStockMove& GoodsBStockMove::in()
{
    // Order matters: the first name is preselected when the page opens, so a new type belongs
    // after it unless the default is meant to change.
    static const GoodsBStockMove m{1, {u"采购入库"_s, u"调拨入库"_s}};
    return m;
}

const GoodsBStockMove& GoodsBStockMove::out()
{
    static const GoodsBStockMove m{-1, {u"采购退货"_s, u"调拨出库"_s, u"商品丢损"_s}};
    return m;
}

// Matches the whole canonical name, so a translated label finds nothing. For example 调拨出库 gives 5,
// while "Transfer out" gives nullopt.
std::optional<int> goodsBBillTypeOf(const QString& name)
{
    for (const TypeRow& r : typeTable())
        if (r.name == name)
            return r.billType;
    return std::nullopt;
}

// The table is searched on each call, so calling this again after a language change gives the new
// text for the same name.
QString goodsBTypeDisplayLabel(const QString& name)
{
    for (const TypeRow& r : typeTable())
        if (r.name == name)
            return L10n::text(r.name, r.zhHant, r.en);
    return name;
}

// Parsing stops at the first character that is not a digit: "12.5" gives 12, while "-3", " 5" and
// empty text give 0. The result is never negative. Digits too large for an int also give 0,
// because toInt() returns 0 on overflow.
int goodsBStockMoveQty(const QString& text)
{
    int digits = 0;
    while (digits < text.size() && text.at(digits).isDigit())
        ++digits;
    return text.left(digits).toInt();
}

GoodsBStockMoveView::GoodsBStockMoveView(GoodsModel goods, GoodsBStockMove config, QWidget* parent)
    : AppPage(parent), goods_(std::move(goods)), config_(std::move(config))
{
    // Both values must be set before setupContent(), which calls showType() and so reads the
    // label.
    billTypeLabel_ = config_.defaultType();
    billType_ = goodsBBillTypeOf(billTypeLabel_).value_or(0);
    setupContent();
}

void GoodsBStockMoveView::setupContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::card, Gap::none, Gap::loose, this));
    column->setSpacing(PageLayout::spacingOf(Gap::section, this));

    auto* goodsCard = new SectionCard({});
    goodsCard->addChild(new GoodsCell(goods_, {.layout = GoodsCellLayout::choose, .showDivider = false}));
    column->addWidget(goodsCard);

    // The callback reads qty_ when it runs, not when it is created, because the member is still
    // null while the field is being constructed.
    qty_ = new AppTextField({.keyboardType = KeyboardType::number,
                             .inputFormat = InputFormat::integer,
                             .onChanged = [this](const QString&) { qty_->setErrorText(QString()); },
                             .textAlign = Qt::AlignRight,
                             .required = true});
    qty_->setObjectName(u"stockMove.qty"_s);
    // Zero is refused by save(), so the user has to enter a quantity before anything can be
    // booked.
    qty_->setText(u"0"_s);
    type_ = new QPushButton;
    type_->setObjectName(u"stockMove.type"_s);
    // A clicked slot cannot await, so the coroutine is launched detached; it guards itself against
    // the page closing meanwhile.
    connect(type_, &QPushButton::clicked, this, [this] { launchDetached([this]() { return chooseType(); }); });
    dateBox_ = new QPushButton;
    dateBox_->setObjectName(u"stockMove.date"_s);
    connect(dateBox_, &QPushButton::clicked, this, [this] { launchDetached([this]() { return chooseDate(); }); });
    note_ = new AppTextField({.textAlign = Qt::AlignRight});
    note_->setObjectName(u"stockMove.note"_s);
    // Must come after both buttons are created, since showType() writes to the two of them without
    // a null check.
    showType();

    auto* grid = new AdaptiveGrid({.minTileWidth = 320, .spacing = 16, .runSpacing = 16});
    grid->addTile(labelled(L10n::text(u"数量"_s, u"數量"_s, u"Quantity"_s), qty_,
                           L10n::text(u"请输入商品数量"_s, u"請輸入商品數量"_s, u"Enter product quantity"_s), this));
    grid->addTile(labelled(L10n::text(u"类型"_s, u"類型"_s, u"Type"_s), type_, {}, this));
    grid->addTile(labelled(L10n::text(u"日期"_s, u"日期"_s, u"Date"_s), dateBox_, {}, this));
    grid->addTile(labelled(L10n::text(u"说明"_s, u"說明"_s, u"Note"_s), note_,
                           L10n::text(u"请输入备注说明"_s, u"請輸入備註說明"_s, u"Enter a note"_s), this));
    auto* fields = new SectionCard({});
    auto* inset = new QWidget;
    auto* insetBox = new QVBoxLayout(inset);
    insetBox->setContentsMargins(PageLayout::inset(Gap::section, Gap::card, Gap::section, Gap::section, this));
    insetBox->addWidget(grid);
    fields->addChild(inset);
    column->addWidget(fields);
    column->addStretch(1);

    bar_ = BottomButtonBar::single(
        L10n::text(u"保存"_s, u"儲存"_s, u"Save"_s), [this] { return save(); },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->setObjectName(u"stockMove.bar"_s);

    NavScaffoldOptions s;
    // Only a move mode of exactly 1 gets the stock-in title; any other value is titled as stock
    // out.
    s.title = config_.moveMode == 1 ? L10n::text(u"商品入库"_s, u"商品入庫"_s, u"Stock In"_s)
                                    : L10n::text(u"商品出库"_s, u"商品出庫"_s, u"Stock Out"_s);
    s.body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth);
    s.bottomBar = bar_;
    NavScaffold::mount(this, s);
}

void GoodsBStockMoveView::showType()
{
    type_->setText(goodsBTypeDisplayLabel(billTypeLabel_) + u"  ▾"_s);
    dateBox_->setText(Fmt::dateToDateStr(date_));
}

// The null check on type_ covers a language event that arrives before setupContent() has created
// the buttons. The base class gets the event in either case.
void GoodsBStockMoveView::changeEvent(QEvent* event)
{
    // The chosen type stays; only its shown name follows the language.
    if (event->type() == QEvent::LanguageChange && type_)
        showType();
    AppPage::changeEvent(event);
}

// The dialog returns the translated label, so the canonical name is recovered by position. On the
// stock-out page in English, picking "Transfer out" is index 1, which leads to 调拨出库 and bill type
// 5.
QCoro::Task<void> GoodsBStockMoveView::chooseType()
{
    // The page can be destroyed while the dialog is open, so self is checked after the await
    // before any member is touched.
    QPointer<GoodsBStockMoveView> self = this;
    QStringList shown;
    for (const QString& t : config_.types)
        shown << goodsBTypeDisplayLabel(t);
    const std::optional<QString> picked =
        co_await Dialogs::select(shown, L10n::text(u"选择类型"_s, u"選擇類型"_s, u"Select a type"_s));
    if (!self || !picked)
        co_return;
    // Works because shown and config_.types have the same order and length. Labels within one
    // direction must differ in every language, or the first match would win.
    const qsizetype at = shown.indexOf(*picked);
    if (at < 0)
        co_return;
    // Name and bill type are changed together, so the type shown and the type sent cannot drift
    // apart.
    billTypeLabel_ = config_.types.at(at);
    billType_ = goodsBBillTypeOf(billTypeLabel_).value_or(0);
    showType();
}

QCoro::Task<void> GoodsBStockMoveView::chooseDate()
{
    QPointer<GoodsBStockMoveView> self = this;
    const std::optional<QDateTime> picked = co_await showDateSheet(this, QDateTime::currentDateTime());
    if (!self || !picked)
        co_return;
    // The picked day keeps the time of day already held.
    date_ = QDateTime(picked->date(), date_.time());
    showType();
}

// Returns early while a write is marked in progress, so a second tap does not book the move twice.
QCoro::Task<void> GoodsBStockMoveView::save()
{
    if (saving_)
        co_return;
    // Empty text, text without leading digits and an overflowing number all arrive here as 0 and
    // get the same message.
    const int qty = goodsBStockMoveQty(qty_->text());
    if (qty == 0) {
        const QString text = L10n::text(u"数量不能为零"_s, u"數量不能為零"_s, u"Quantity cannot be zero"_s);
        qty_->setErrorText(text);
        Hud::toast(text);
        co_return;
    }
    // The shop is read from the session at the moment of saving, not when the page was opened.
    const LoginModel login = Session::instance().loginModelOrEmpty();
    // The one rule of raw identifiers: what the server left out stays out.
    const JsonMap params =
        GoodsCatalogRequests::stockMoveParams(billType_, posRetailRawStr(goods_.raw(u"ID"_s)), config_.moveMode, qty,
                                              note_->text(), posRetailRawStr(login.raw(u"ShopID"_s)));
    // The quantity stays positive and the direction travels as the move mode: a transfer out of 3
    // is sent with bill type 5, mode -1 and quantity 3.
    RecordWrite::Request write{
        .code = GoodsCatalogRequests::kStockMoveCode,
        .params = params,
        .purview = PermissionCodes::kGoodsStockActions,
        .busy = RecordWrite::busyOn(saving_, bar_),
        // True: the stock moved, so lists showing the item load it again.
        .done =
            [self = QPointer<GoodsBStockMoveView>(this)](const Json&) {
                // The page is popped here, with the automatic pop switched off below, so that true
                // can be handed back as the result. The guarded pointer covers a page already gone
                // when the answer comes.
                if (self)
                    AppNavigator::pop(self, QVariant(true));
            },
        .pop = false,
        .errorBar = true,
        .doneText = L10n::text(u"保存成功"_s, u"儲存成功"_s, u"Saved successfully"_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

GoodsInStockPage::GoodsInStockPage(GoodsModel goods, QWidget* parent)
    : GoodsBStockMoveView(std::move(goods), GoodsBStockMove::in(), parent)
{
    setObjectName(u"GoodsInStockPage"_s);
    // Uses the same permission code as the write in save(), so opening the page and saving from it
    // depend on one right.
    RecordWrite::guardOpen(this, PermissionCodes::kGoodsStockActions);
}

GoodsOutStockPage::GoodsOutStockPage(GoodsModel goods, QWidget* parent)
    : GoodsBStockMoveView(std::move(goods), GoodsBStockMove::out(), parent)
{
    setObjectName(u"GoodsOutStockPage"_s);
    RecordWrite::guardOpen(this, PermissionCodes::kGoodsStockActions);
}
