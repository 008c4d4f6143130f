#include "features/goods/tag_goods_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api.h"
#include "core/print/goods_label.h"
#include "core/print/tag_print_manager.h"
#include "core/session/session.h"
#include "core/ui/bottom_button_bar.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/search_bar.h"
#include "core/ui/switches.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/ui_style_probe.h"
#include "core/ui/ui_text.h"
#include "core/ui/window_class.h"
#include "core/utils/detached_task.h"
#include "features/goods/add_goods_page.h"
#include "features/goods/goods_b_views.h"
#include "features/goods/goods_requests.h"
#include "shared/widgets/goods_cells.h"
#include "shared/widgets/goods_type_sidebar.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

using namespace Qt::StringLiterals;
namespace R = GoodsCatalogRequests;

namespace {

const QString kChosen = u"isChoose"_s;

} // namespace

std::function<QCoro::Task<PrintDispatchResult>(QList<GoodsModel>, int, bool)> tagGoodsPrinter =
    [](QList<GoodsModel> goods, int copies, bool byStock) {
        return TagPrintManager::instance().printTagWithArrayResult(std::move(goods), copies, byStock);
    };

std::optional<int> tagGoodsCopies(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 1 || n > 999)
        return std::nullopt;
    return n;
}

QString tagGoodsSentText(int labels)
{
    const QString n = QString::number(labels);
    return L10n::text(u"已发送 "_s + n + u" 张标签"_s, u"已傳送 "_s + n + u" 張標籤"_s,
                      u"Sent "_s + n + (labels == 1 ? u" label"_s : u" labels"_s));
}

TagGoodsPage::TagGoodsPage(std::optional<qint64> mode, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), mode_(mode)
{
    setObjectName(u"TagGoodsPage"_s);
    QPointer<TagGoodsPage> self = this;
    list_ = new PagedListController<GoodsModel>([this](int page) { return fetch(page); },
                                                [self](std::exception_ptr error) {
                                                    if (self)
                                                        Hud::message(PagedListNotifier::errorText(error));
                                                });
    list_->setParent(this);
    setupContent();
}

TagGoodsPage::~TagGoodsPage()
{
    list_->dispose();
}

void TagGoodsPage::setupContent()
{
    const bool compact = WindowClass::of(this) == WindowClass::compact;
    const AppTheme& t = AppTheme::of(this);
    auto* search = new LegacySearchBar(
        {.hint = L10n::text(u"请输入商品编码或名称"_s, u"請輸入商品編碼或名稱"_s, u"Enter product code or name"_s),
         .onSearch =
             [this](const QString& text) {
                 filter_ = text;
                 reload();
             },
         .onScan =
             [this] {
                 launchDetached([self = QPointer<TagGoodsPage>(this)]() -> QCoro::Task<void> {
                     const std::optional<QString> code = co_await goodsCodeScanner(self);
                     if (!self || !code)
                         co_return;
                     self->filter_ = *code;
                     self->reload();
                 });
             }});
    search->setObjectName(u"tag-goods-search"_s);

    auto* sidebar = new GoodsTypeSidebar(
        {.onChanged =
             [this](const QString& typeId) {
                 // The bar's first report names all types, which the first load already shows.
                 const bool first = !typeId_ && typeId.isEmpty();
                 typeId_ = typeId;
                 if (!first)
                     reload();
             },
         .width = 100,
         .axis = compact ? GoodsTypeSidebar::Axis::horizontal : GoodsTypeSidebar::Axis::vertical});
    sidebar->setObjectName(u"tag-goods-category-sidebar"_s);

    header_ = new QLabel;
    header_->setObjectName(u"tag-goods-header"_s);
    header_->setAccessibleDescription(u"heading"_s);
    UiText::apply(header_, t, t.textTheme.titleSmall, t.scheme.onSurface);
    all_ = new QCheckBox(L10n::text(u"全选"_s, u"全選"_s, u"Select all"_s));
    all_->setObjectName(u"tag-goods-choose-all"_s);
    connect(all_, &QCheckBox::clicked, this, [this] { toggleAll(); });
    auto* headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(16, 8, 16, 8);
    headerRow->addWidget(header_, 1);
    headerRow->addWidget(all_);

    auto* empty = new EmptyView(
        L10n::text(u"找不到相关商品或服务信息"_s, u"找不到相關商品或服務資訊"_s, u"No matching products or services found"_s),
        L10n::text(u"您可以尝试添加商品或服务"_s, u"您可以嘗試新增商品或服務"_s, u"You can try adding a product or service"_s));
    auto* view = new PagedListView(list_, [this](int index) { return cell(index); }, empty);
    empty->hide();
    empty->setParent(view);
    view->setObjectName(u"tag-goods-list-viewport"_s);
    bindPagedListRefresh(this, list_);

    auto* column = new QWidget;
    auto* columnBox = new QVBoxLayout(column);
    columnBox->setContentsMargins(0, 0, 0, 0);
    columnBox->setSpacing(0);
    columnBox->addLayout(headerRow);
    columnBox->addWidget(view, 1);
    auto* body = new QWidget;
    body->setObjectName(u"tag-goods-selection-list"_s);
    auto* bodyRow = new QBoxLayout(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(0);
    bodyRow->addWidget(sidebar);
    bodyRow->addWidget(column, 1);

    copies_ = new AppTextField({.keyboardType = KeyboardType::number,
                                .inputFormat = InputFormat::integer,
                                .textAlign = Qt::AlignCenter,
                                .textInputAction = InputAction::done,
                                .semanticLabel = L10n::text(u"数量"_s, u"數量"_s, u"Copies"_s)});
    copies_->setObjectName(u"tag-goods-copies"_s);
    copies_->setText(u"1"_s);
    copies_->lineEdit()->setMaxLength(3);
    copies_->setFixedWidth(int(72 * UiText::scale()));
    auto* byStock = new SevenSwitch({.onChanged =
                                         [this](bool on) {
                                             byStock_ = on;
                                             // The typed copies stay but count for nothing meanwhile.
                                             copies_->setEnabledField(!on);
                                         },
                                     .semanticLabel = L10n::text(u"按库存数量打印"_s, u"按庫存數量列印"_s,
                                                                 u"Print by stock quantity"_s)});
    byStock->setObjectName(u"tag-goods-by-stock"_s);
    auto* copiesLabel = new QLabel(L10n::text(u"数量"_s, u"數量"_s, u"Copies"_s));
    auto* byStockLabel = new QLabel(L10n::text(u"按库存数量打印"_s, u"按庫存數量列印"_s, u"Print by stock quantity"_s));
    for (QLabel* l : {copiesLabel, byStockLabel})
        UiText::apply(l, t, t.textTheme.bodyMedium, t.scheme.onSurface);
    auto* options = new QHBoxLayout;
    options->setContentsMargins(16, 8, 16, 0);
    options->addWidget(copiesLabel);
    options->addWidget(copies_);
    options->addSpacing(16);
    options->addWidget(byStockLabel);
    options->addWidget(byStock);
    options->addStretch(1);
    bar_ = BottomButtonBar::single(L10n::text(u"确认打印"_s, u"確認列印"_s, u"Print labels"_s), [this] { return print(); },
                                   QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->setObjectName(u"tag-goods-confirm-print"_s);
    auto* bottom = new QWidget;
    bottom->setObjectName(u"tag-goods-print-settings"_s);
    auto* bottomBox = new QVBoxLayout(bottom);
    bottomBox->setContentsMargins(0, 0, 0, 0);
    bottomBox->setSpacing(0);
    bottomBox->addLayout(options);
    bottomBox->addWidget(bar_);

    auto* add = NavAction::add([this] { AppNavigator::push(new AddGoodsPage, this); });
    add->setObjectName(u"tag-goods-add"_s);
    NavScaffoldOptions s;
    s.title = L10n::text(u"选择商品"_s, u"選擇商品"_s, u"Select product"_s);
    s.header = search;
    s.body = body;
    s.bottomBar = bottom;
    s.actions = {add};
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(new NavScaffold(s));
    connect(list_, &PagedListNotifier::changed, this, [this] { refreshHeader(); });
    refreshHeader();
}

QWidget* TagGoodsPage::cell(int index)
{
    const GoodsModel goods = list_->items.at(index);
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 0, 0, 0);
    line->setSpacing(0);
    auto* tick = new QCheckBox;
    tick->setObjectName(u"tag-goods-row-"_s + goods.ID());
    tick->setAccessibleName(goods.NAME());
    tick->setMinimumSize(48, 48);
    tick->setChecked(J::boolean(goods.raw(kChosen)));
    QPointer<TagGoodsPage> self = this;
    connect(tick, &QCheckBox::clicked, this, [this, index] { toggle(index); });
    line->addWidget(tick);
    auto* body = new GoodsCell(goods, {.layout = GoodsCellLayout::choose,
                                       .showDivider = true,
                                       .useCard = !UiStyleProbe::isClassic(this),
                                       .onTap = [self, index] {
                                           if (self)
                                               self->toggle(index);
                                       }});
    body->setObjectName(u"tag-goods-card-"_s + goods.ID());
    line->addWidget(body, 1);
    return row;
}

QCoro::Task<PageResult<GoodsModel>> TagGoodsPage::fetch(int page)
{
    QPointer<TagGoodsPage> self = this;
    // A reload starts with nothing ticked; later pages come in as the box says.
    if (page == 1) {
        selectAll_ = false;
        all_->setChecked(false);
    }
    const JsonMap params = R::tagGoodsParams({.page = page,
                                              .filter = filter_,
                                              .mode = mode_,
                                              .shopId = Session::instance().loginModelOrEmpty().str(u"ShopID"_s),
                                              .typeId = typeId_});
    const JsonMap answer = co_await Api::callMap(R::kChooseGoodsListCode, params);
    PageResult<GoodsModel> result = PageResult<GoodsModel>::fromData(Json(answer));
    if (!self)
        co_return result;
    for (GoodsModel& g : result.items)
        g.set(kChosen, self->selectAll_);
    self->loaded_ = true;
    self->total_ = result.pageData ? result.pageData->TotalNumber() : 0;
    co_return result;
}

void TagGoodsPage::reload()
{
    launchDetached([list = QPointer<PagedListController<GoodsModel>>(list_)]() -> QCoro::Task<void> {
        if (list)
            co_await list->loadData();
    });
}

void TagGoodsPage::toggle(int index)
{
    if (index < 0 || index >= list_->items.size())
        return;
    GoodsModel g = list_->items.at(index);
    g.set(kChosen, !J::boolean(g.raw(kChosen)));
    list_->notify();
}

void TagGoodsPage::toggleAll()
{
    selectAll_ = !selectAll_;
    loaded_ = true;
    all_->setChecked(selectAll_);
    for (GoodsModel g : list_->items)
        g.set(kChosen, selectAll_);
    list_->notify();
}

QList<GoodsModel> TagGoodsPage::selected() const
{
    QList<GoodsModel> out;
    for (const GoodsModel& g : list_->items)
        if (J::boolean(g.raw(kChosen)))
            out << g;
    return out;
}

void TagGoodsPage::refreshHeader()
{
    if (!loaded_) {
        header_->clear();
        return;
    }
    const QString n = QString::number(total_);
    const QString m = QString::number(selected().size());
    header_->setText(L10n::text(u"商品总数"_s + n + u"，已选"_s + m, u"商品總數"_s + n + u"，已選"_s + m,
                                u"Total: "_s + n + u" · Selected: "_s + m));
}

QCoro::Task<void> TagGoodsPage::print()
{
    if (busy_)
        co_return;
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    const QList<GoodsModel> goods = selected();
    if (goods.isEmpty()) {
        Hud::loading(L10n::text(u"请选择一个标签"_s, u"請選擇一個標籤"_s, u"Select at least one item first"_s));
        co_return;
    }
    int copies = 1;
    if (byStock_) {
        if (totalLabelCopies(goods, true) == 0) {
            Hud::loading(L10n::text(u"所选商品库存数量均为 0，无法打印"_s, u"所選商品庫存數量均為 0，無法列印"_s,
                                    u"All selected items have zero stock, so nothing can be printed"_s));
            co_return;
        }
    } else if (const std::optional<int> typed = tagGoodsCopies(copies_->text())) {
        copies = *typed;
    } else {
        Hud::loading(L10n::text(u"请输入 1 到 999 之间的打印数量"_s, u"請輸入 1 到 999 之間的列印數量"_s,
                                u"Enter a print quantity from 1 to 999"_s));
        co_return;
    }
    const int labels = totalLabelCopies(goods, byStock_, copies);
    QPointer<TagGoodsPage> self = this;
    busy_ = true;
    bar_->setButtonEnabled(0, false);
    PrintDispatchResult result = PrintDispatchResult::failed;
    try {
        result = co_await tagGoodsPrinter(goods, copies, byStock_);
    } catch (...) {
        if (self) {
            self->busy_ = false;
            self->bar_->setButtonEnabled(0, true);
        }
        throw;
    }
    if (!self)
        co_return;
    busy_ = false;
    bar_->setButtonEnabled(0, true);
    if (result != PrintDispatchResult::sent)
        co_return;
    selectAll_ = false;
    all_->setChecked(false);
    for (GoodsModel g : goods)
        g.set(kChosen, false);
    list_->notify();
    Hud::success(tagGoodsSentText(labels));
}

void TagGoodsPage::viewWillAppear()
{
    reload();
}
