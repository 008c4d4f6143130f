/*
 * Shows goods page by page, lets the user tick some and sends labels for them to the printer. A
 * tick is stored in the goods model itself under the kChosen key; the check boxes, the header
 * count and the list to print are all worked out from it. Changes therefore follow one path: write
 * the key in the models, then call syncTicks(), which updates the boxes and the header. fetch()
 * writes the key into arriving goods, so they fit the state of the select-all box. Code that
 * resumes after a wait first checks through a QPointer that the page still exists.
 */
#include "features/goods/tag_goods_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/print/goods_label.h"
#include "core/print/tag_print_manager.h"
#include "core/session/session.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/adaptive/flow_layout.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/two_pane.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/controls/switches.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/theme_follower.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"
#include "features/goods/add_goods_page.h"
#include "features/goods/goods_category_views.h"
#include "features/goods/goods_requests.h"
#include "shared/sale/pos_retail_calc.h"
#include "shared/widgets/goods_cells.h"
#include "shared/widgets/goods_tags.h"
#include "shared/widgets/goods_thumbnail.h"
#include "shared/widgets/goods_type_sidebar.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// The key that holds the tick in each goods model. Readers pass the raw value through J::boolean,
// so it counts as a flag whatever form it is stored in.
const QString kChosen = u"isChoose"_s;

} // namespace

// print() calls this variable and not the print manager directly, so assigning another function
// replaces the printing without a change to the page.
std::function<QCoro::Task<PrintDispatchResult>(QList<GoodsModel>, int, bool)> tagGoodsPrinter =
    [](QList<GoodsModel> goods, int copies, bool byStock) {
        return TagPrintManager::instance().printTagWithArrayResult(std::move(goods), copies, byStock);
    };

// Turns the typed copies into a number from 1 to 999, or into nothing. " 12 " gives 12, while "0",
// "1000", "2.5" and an empty text give nullopt.
std::optional<int> tagGoodsCopies(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // The ok flag covers texts that are no whole number or too large for an int; the range test
    // covers the rest.
    if (!ok || n < 1 || n > 999)
        return std::nullopt;
    return n;
}

QString tagGoodsSentText(int labels)
{
    const QString n = QString::number(labels);
    // Only English has a singular here: 1 gives "Sent 1 label", while 0 or 3 give "labels".
    return L10n::text(u"已发送 "_s + n + u" 张标签"_s, u"已傳送 "_s + n + u" 張標籤"_s,
                      u"Sent "_s + n + (labels == 1 ? u" label"_s : u" labels"_s));
}

namespace {

// The modern row body: thumbnail, name, price and detail, with the code and the tags in a narrow
// column at the right, or below the texts when large text or English needs the room.
class TagGoodsCard : public ThemeFollower<TapArea>
{
public:
    TagGoodsCard(const GoodsModel& goods, std::function<void()> onTap) : ThemeFollower(std::move(onTap), {.keys = true})
    {
        setObjectName(u"tag-goods-card-"_s + goods.ID());
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        // Worked out once, because both the spoken name and the first tag use it.
        const GoodsTagSpec kind = GoodsCells::kindTag(goods);
        // The card takes the focus as a single item, so its name gathers the texts that are
        // otherwise spread over several labels.
        setAccessibleName(QStringList{goods.NAME(), goods.CODE(), GoodsText::price(goods),
                                      GoodsText::localizedDetail(goods, L10n::current()), kind.text}
                              .join(u' '));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(PageLayout::marginsOf(Inset::compact, this));
        row->setSpacing(PageLayout::spacingOf(Gap::card, this));
        row->addWidget(new GoodsThumb(goods, GoodsCells::kCardThumbSize, GoodsCells::kThumbRadius, false), 0,
                       Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(PageLayout::spacingOf(Gap::tight, this));
        name_ = new QLabel(goods.NAME());
        name_->setWordWrap(true);
        price_ = new QLabel(GoodsText::price(goods));
        price_->setObjectName(u"tag-goods-card-price"_s);
        detail_ = new QLabel(GoodsText::localizedDetail(goods, L10n::current()));
        texts->addWidget(name_);
        texts->addWidget(price_);
        texts->addWidget(detail_);
        auto* side = new QWidget;
        side->setObjectName(u"tag-goods-card-side"_s);
        auto* sideBox = new QVBoxLayout(side);
        sideBox->setContentsMargins(0, 0, 0, 0);
        sideBox->setSpacing(PageLayout::spacingOf(Gap::tight, this));
        // Goods without a code get no label, and code_ stays null.
        if (!goods.CODE().isEmpty()) {
            code_ = new QLabel(goods.CODE());
            code_->setObjectName(u"tag-goods-card-code"_s);
            code_->setWordWrap(true);
            sideBox->addWidget(code_);
        }
        const int tagGap = PageLayout::spacingOf(Gap::tight, this);
        auto* tags = new FlowLayout(nullptr, tagGap, tagGap);
        // The order in this list is the order on the card: the kind first, then the disabled mark
        // if there is one, then the status tags.
        QList<GoodsTagSpec> specs{{kind.text, LegacyButtonSkin::orange, kind.minWidth}};
        if (const auto disabled = GoodsCells::chooseDisabledTag(goods, 35))
            specs << *disabled;
        specs << GoodsCells::statusTags(goods, GoodsCellLayout::choose);
        for (const GoodsTagSpec& spec : specs) {
            auto* tag = new GoodsTag(spec.text, spec.skin, spec.minWidth);
            tag->setObjectName(u"tag-goods-card-tag"_s);
            tags->addWidget(tag);
        }
        sideBox->addLayout(tags);
        // The side block goes into exactly one of the two layouts. Below the texts it may use
        // their full width; beside them it is held to a narrow column.
        if (tagGoodsCardTagsBelow(UiText::scale(), L10n::current().kind() == S::Kind::En)) {
            texts->addWidget(side);
            row->addLayout(texts, 1);
        } else {
            // The cap leaves the remaining width to the texts; a long code wraps inside the 96
            // pixels because its label has word wrap on.
            side->setMaximumWidth(96);
            row->addLayout(texts, 1);
            row->addWidget(side, 0, Qt::AlignTop);
        }
        applyTheme();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        ShapePainter p(this, t.scheme.primary);
        // A theme may leave the card colour unset, in which case the plain surface colour is used.
        p.setBrush(t.components.cardColor.isValid() ? t.components.cardColor : t.scheme.surface);
        // The shape is smaller than the widget: a card of 200 by 80 is drawn as 198 by 72. The 4
        // pixels free above and below keep neighbouring cards visibly apart.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 4, -1, -4), t.components.cardRadius, t.components.cardRadius);
    }

private:
    void applyTheme()
    {
        const AppTheme& t = AppTheme::of(this);
        UiText::apply(name_, t, UiText::withWeight(t.textTheme.titleSmall, 600), t.scheme.onSurface);
        // semanticColors can be null, so the price falls back to the scheme's error colour.
        UiText::apply(price_, t, t.textTheme.bodyMedium,
                      t.semanticColors ? t.semanticColors->negative : t.scheme.error);
        UiText::apply(detail_, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
        if (code_)
            UiText::apply(code_, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
        // The card's background is painted by hand from the theme, so restyling the labels alone
        // would leave the old colour behind.
        update();
    }

    QLabel* name_ = nullptr;
    QLabel* price_ = nullptr;
    QLabel* detail_ = nullptr;
    // Null when the goods have no code.
    QLabel* code_ = nullptr;
};

} // namespace

// The limit itself does not count: at scale 1.4 the tags stay beside the texts, at 1.5 they move
// below. English moves them at any scale.
bool tagGoodsCardTagsBelow(double textScale, bool english)
{
    return textScale > 1.4 || english;
}

namespace {

// Joins the options and the print button into one widget, so either look can place them as a unit.
QWidget* printSettings(QWidget* optionsRow, QWidget* bar)
{
    QWidget* settings = PageLayout::column({optionsRow, bar});
    settings->setObjectName(u"tag-goods-print-settings"_s);
    return settings;
}

// Carries the finished parts from setupContent() to mountSelection(), which places them according
// to the look. headerRow is a layout, the others are widgets.
struct SelectionParts
{
    QWidget* search;
    GoodsTypeSidebar* sidebar;
    QBoxLayout* headerRow;
    QWidget* view;
    QWidget* settings;
};

// The classic look sets the list beside or under the types, the search in the header and the
// settings in the bottom bar; the modern one stacks them and sets the settings beside on wide windows.
void mountSelection(AppPage* page, const SelectionParts& p, bool classic, bool compact)
{
    auto* add = NavAction::add([page] { AppNavigator::push(new AddGoodsPage, page); });
    add->setObjectName(u"tag-goods-add"_s);
    NavScaffoldOptions s;
    s.title = L10n::text(u"选择商品"_s, u"選擇商品"_s, u"Select product"_s);
    s.actions = {add};
    if (classic) {
        // The list gets the stretch, so it takes the height that the header row leaves.
        QWidget* column = PageLayout::column({p.headerRow, PageLayout::part(p.view, 1)});
        QWidget* body = goodsSidebarBody(p.sidebar, column, compact);
        body->setObjectName(u"tag-goods-selection-list"_s);
        s.header = p.search;
        s.body = body;
        s.bottomBar = p.settings;
    } else {
        // Here the types are one line of the column, which is why buildSidebar() makes them
        // horizontal outside the classic look.
        QWidget* column = PageLayout::column({p.search, p.sidebar, p.headerRow, PageLayout::part(p.view, 1)});
        column->setObjectName(u"tag-goods-selection-list"_s);
        // The settings on a card beside the column from the wide width, else a strip below it.
        s.body = new TwoPane(column, p.settings,
                             {.minWidth = TagGoodsPage::kSettingsBesideWidth,
                              .trailingWidth = TagGoodsPage::kSettingsWidth,
                              .gap = TagGoodsPage::kSettingsGap,
                              .stackedGap = PageLayout::spacingOf(Gap::card, page),
                              .stackedFills = true,
                              .trailingCard = true});
    }
    NavScaffold::mount(page, s);
}

} // namespace

// list_ loads through fetch(), which touches all_ on page 1. That box exists only after
// setupContent(), so no load may start before then.
TagGoodsPage::TagGoodsPage(std::optional<qint64> mode, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), mode_(mode), list_(this, [this](int page) { return fetch(page); })
{
    setObjectName(u"TagGoodsPage"_s);
    setupContent();
}

TagGoodsPage::~TagGoodsPage() = default;

void TagGoodsPage::setupContent()
{
    // Look and window class are read once here, so that the sidebar's axis and the way the parts
    // are mounted rest on the same values.
    const bool classic = UiStyleProbe::isClassic(this);
    const bool compact = WindowClass::of(this) == WindowClass::compact;
    auto* search = list_.searchBar(u"tag-goods-search"_s, goodsCodeScanner);
    GoodsTypeSidebar* sidebar = buildSidebar(classic, compact);
    QBoxLayout* headerRow = buildHeaderRow();
    QWidget* view = buildListView();
    QWidget* optionsRow = buildOptionsRow();
    buildPrintBar();
    // buildPrintBar() must have run by now, since it is what sets bar_.
    QWidget* settings = printSettings(optionsRow, bar_);
    mountSelection(this, {search, sidebar, headerRow, view, settings}, classic, compact);
    // The header counts the ticks of the loaded goods, so it has to be worked out again whenever
    // the list changes.
    connect(list_.controller(), &PagedListNotifier::changed, this, [this] { refreshHeader(); });
    // Nothing has loaded at this point, so this first call leaves the header empty.
    refreshHeader();
}

GoodsTypeSidebar* TagGoodsPage::buildSidebar(bool classic, bool compact)
{
    // While no type is set, an empty report is just assigned, which avoids a second load of the
    // same goods. A first report that names a type, and any report once a type is set, goes
    // through setTypeId instead.
    auto* sidebar = new GoodsTypeSidebar(
        {.onChanged =
             [this](const QString& typeId) {
                 // The bar's first report names all types, which the first load already shows.
                 if (!list_.typeId() && typeId.isEmpty())
                     list_.assignTypeId(typeId);
                 else
                     list_.setTypeId(typeId);
             },
         .width = 100,
         .axis = compact || !classic ? GoodsTypeSidebar::Axis::horizontal : GoodsTypeSidebar::Axis::vertical});
    sidebar->setObjectName(u"tag-goods-category-sidebar"_s);
    return sidebar;
}

// The count of the ticked goods and the tick for all of them.
QBoxLayout* TagGoodsPage::buildHeaderRow()
{
    const AppTheme& t = AppTheme::of(this);
    header_ = new QLabel;
    header_->setObjectName(u"tag-goods-header"_s);
    A11y::heading(header_);
    UiText::apply(header_, t, t.textTheme.titleSmall, t.scheme.onSurface);
    all_ = new QCheckBox(L10n::text(u"全选"_s, u"全選"_s, u"Select all"_s));
    all_->setObjectName(u"tag-goods-choose-all"_s);
    // clicked fires for user actions and not for setChecked(), so fetch(), toggleAll() and print()
    // can change the box without coming back into toggleAll().
    connect(all_, &QCheckBox::clicked, this, [this] { toggleAll(); });
    return PageLayout::rowLayout({PageLayout::part(header_, 1), all_}, Gap::item, Inset::row);
}

QWidget* TagGoodsPage::buildListView()
{
    const GoodsEmptyView empty =
        goodsEmptyView(L10n::text(u"找不到相关商品或服务信息"_s, u"找不到相關商品或服務資訊"_s,
                                  u"No matching products or services found"_s),
                       L10n::text(u"您可以尝试添加商品或服务"_s, u"您可以嘗試新增商品或服務"_s,
                                  u"You can try adding a product or service"_s),
                       u"tag-goods-empty"_s, [this] { AppNavigator::push(new AddGoodsPage, this); });
    auto* view = new PagedListView(
        list_.controller(), [this](int index) { return cell(index); }, empty.view);
    // An explicit hide stops Qt from showing the widget along with its parent.
    empty.view->hide();
    // With the list view as parent, the empty view lies inside it and is deleted with it.
    empty.view->setParent(view);
    view->setObjectName(u"tag-goods-list-viewport"_s);
    bindPagedListRefresh(this, list_.controller());
    return view;
}

// The copies of each label, or the stock quantity instead, each label beside its control.
QWidget* TagGoodsPage::buildOptionsRow()
{
    const AppTheme& t = AppTheme::of(this);
    copies_ = new AppTextField({.keyboardType = KeyboardType::number,
                                .inputFormat = InputFormat::integer,
                                .textAlign = Qt::AlignCenter,
                                .textInputAction = InputAction::done,
                                .semanticLabel = L10n::text(u"数量"_s, u"數量"_s, u"Copies"_s),
                                // Three digits at most: a fourth is flagged, never cut off unseen.
                                .numberRule = NumberInput::integer(3)});
    copies_->setObjectName(u"tag-goods-copies"_s);
    // One copy is the default. The field's rule limits the digits but not the value, so "0" or an
    // empty text is still possible and print() checks again with tagGoodsCopies().
    copies_->setText(u"1"_s);
    // The width grows with the text size so that the digits keep fitting: 72 at scale 1, 108 at
    // 1.5.
    copies_->setFixedWidth(int(72 * UiText::scale()));
    SevenSwitch* byStock = buildByStockSwitch();
    auto* copiesLabel = new QLabel(L10n::text(u"数量"_s, u"數量"_s, u"Copies"_s));
    auto* byStockLabel = new QLabel(L10n::text(u"按库存数量打印"_s, u"按庫存數量列印"_s, u"Print by stock quantity"_s));
    for (QLabel* l : {copiesLabel, byStockLabel})
        UiText::apply(l, t, t.textTheme.bodyMedium, t.scheme.onSurface);
    // Each label stays with its control when the line wraps.
    auto pair = [](QWidget* label, QWidget* control) { return PageLayout::row({label, control}, Gap::item); };
    auto* optionsRow = new QWidget;
    auto* options =
        new FlowLayout(optionsRow, PageLayout::spacingOf(Gap::section, this), PageLayout::spacingOf(Gap::item, this));
    // The bar below brings its own top padding.
    QMargins optionsInset = PageLayout::marginsOf(Inset::bar, this);
    optionsInset.setBottom(0);
    options->setContentsMargins(optionsInset);
    options->addWidget(pair(copiesLabel, copies_));
    options->addWidget(pair(byStockLabel, byStock));
    return optionsRow;
}

SevenSwitch* TagGoodsPage::buildByStockSwitch()
{
    // The switch reports each change into byStock_, and that flag, not the switch, is what print()
    // consults.
    auto* byStock = new SevenSwitch(
        {.onChanged =
             [this](bool on) {
                 byStock_ = on;
                 // The typed copies stay but count for nothing meanwhile.
                 copies_->setEnabledField(!on);
             },
         .semanticLabel = L10n::text(u"按库存数量打印"_s, u"按庫存數量列印"_s, u"Print by stock quantity"_s)});
    byStock->setObjectName(u"tag-goods-by-stock"_s);
    return byStock;
}

void TagGoodsPage::buildPrintBar()
{
    bar_ = BottomButtonBar::single(
        L10n::text(u"确认打印"_s, u"確認列印"_s, u"Print labels"_s), [this] { return print(); },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->setObjectName(u"tag-goods-confirm-print"_s);
}

QWidget* TagGoodsPage::cell(int index)
{
    const GoodsModel goods = list_.items().at(index);
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(PageLayout::inset(Gap::item, Gap::none, Gap::none, Gap::none, row));
    line->setSpacing(0);
    auto* tick = new QCheckBox;
    tick->setObjectName(u"tag-goods-row-"_s + goods.ID());
    tick->setAccessibleName(goods.NAME());
    tick->setMinimumSize(48, 48);
    // The box starts from the model, so a row that is built again shows the tick it had before.
    tick->setChecked(J::boolean(goods.raw(kChosen)));
    // Registers the box under its list index, which lets syncTicks() update it later without
    // building the row again.
    ticks_.insert(index, tick);
    QPointer<TagGoodsPage> self = this;
    // The click has already flipped the box by itself. toggle() flips the model, and syncTicks()
    // then sets the box from the model, so both end up equal.
    connect(tick, &QCheckBox::clicked, this, [this, index] { toggle(index); });
    line->addWidget(tick);
    // A press on the goods does the same as one on the box. This callback is stored in the row's
    // body and not tied to the page by a connection, so it checks for itself that the page is
    // still there.
    auto onTap = [self, index] {
        if (self)
            self->toggle(index);
    };
    QWidget* body = nullptr;
    if (UiStyleProbe::isClassic(this)) {
        body = new GoodsCell(goods, {.layout = GoodsCellLayout::choose, .showDivider = true, .onTap = onTap});
        body->setObjectName(u"tag-goods-cell-"_s + goods.ID());
    } else {
        body = new TagGoodsCard(goods, onTap);
    }
    line->addWidget(body, 1);
    return row;
}

// Loads one page and marks its goods before the list receives them.
QCoro::Task<PageResult<GoodsModel>> TagGoodsPage::fetch(int page)
{
    QPointer<TagGoodsPage> self = this;
    // A reload starts with nothing ticked; later pages come in as the box says.
    if (page == 1) {
        // This happens before the request goes out, so the box is already clear while the reload
        // is under way.
        selectAll_ = false;
        all_->setChecked(false);
    }
    // The filter, type and shop are taken before the wait, so a search changed in the meantime
    // does not alter this request.
    const GoodsCatalogRequests::TagGoodsQuery query{.page = page,
                                                    .filter = list_.filter(),
                                                    .mode = mode_,
                                                    .shopId = Session::instance().loginModelOrEmpty().str(u"ShopID"_s),
                                                    .typeId = list_.typeId()};
    QCoro::Task<PageResult<GoodsModel>> asking = GoodsCatalogRequests::tagGoodsList(query);
    PageResult<GoodsModel> result = co_await std::move(asking);
    // The page may have been closed during the wait. The result is still returned, because the
    // coroutine owes its caller a value, but no member is touched.
    if (!self)
        co_return result;
    // selectAll_ is read after the wait, so ticking the select-all box while a page is loading
    // also ticks the goods on that page.
    for (GoodsModel& g : result.items)
        g.set(kChosen, self->selectAll_);
    self->loaded_ = true;
    // The total comes from the page data and not from the number of items received; without page
    // data it is 0.
    self->total_ = result.pageData ? result.pageData->TotalNumber() : 0;
    co_return result;
}

void TagGoodsPage::toggle(int index)
{
    // A row keeps the index it was built with, so after the list has shrunk a late press can point
    // past its end.
    if (index < 0 || index >= list_.items().size())
        return;
    // The key is written through a local GoodsModel while syncTicks() reads the list's own items,
    // so this relies on copies of a model sharing their data. toggleAll() and print() rely on the
    // same.
    GoodsModel g = list_.items().at(index);
    g.set(kChosen, !J::boolean(g.raw(kChosen)));
    syncTicks();
}

// The flag selectAll_ leads and the box follows. Only goods already loaded are changed here; later
// pages get their tick in fetch().
void TagGoodsPage::toggleAll()
{
    selectAll_ = !selectAll_;
    loaded_ = true;
    all_->setChecked(selectAll_);
    for (GoodsModel g : list_.items())
        g.set(kChosen, selectAll_);
    syncTicks();
}

void TagGoodsPage::syncTicks()
{
    // The rows stay; only their boxes follow the models, so a tick costs no rebuild of the list.
    const QList<GoodsModel>& items = list_.items();
    // Boxes that are gone and indexes past the end are passed over. If a reload cuts the list from
    // 20 goods to 5, entries 5 to 19 may still be registered but have no model to follow.
    for (auto it = ticks_.cbegin(); it != ticks_.cend(); ++it)
        if (it.value() && it.key() < items.size())
            it.value()->setChecked(J::boolean(items.at(it.key()).raw(kChosen)));
    refreshHeader();
}

// Collects the ticked goods in list order, anew on each call, so there is no second record of the
// choice to keep in step. Goods on pages not yet loaded cannot appear in it.
QList<GoodsModel> TagGoodsPage::selected() const
{
    QList<GoodsModel> out;
    for (const GoodsModel& g : list_.items())
        if (J::boolean(g.raw(kChosen)))
            out << g;
    return out;
}

void TagGoodsPage::refreshHeader()
{
    // Until something has loaded the header stays blank, so it does not claim a total of 0 during
    // the first load.
    if (!loaded_) {
        header_->clear();
        return;
    }
    const QString n = QString::number(total_);
    // The count comes from the models and not from the boxes, so it also covers goods whose row is
    // not built at the moment.
    const QString m = QString::number(selected().size());
    header_->setText(L10n::text(u"商品总数"_s + n + u"，已选"_s + m, u"商品總數"_s + n + u"，已選"_s + m,
                                u"Total: "_s + n + u" · Selected: "_s + m));
}

// Checks the choice and the copies, sends the job and clears the ticks once it was sent. busy_ is
// set only after the checks, so the early exits have nothing to undo.
QCoro::Task<void> TagGoodsPage::print()
{
    if (busy_)
        co_return;
    // Ends any editing in the copies field before its text is read, but leaves the focus alone
    // when it lies outside this page.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // The job works on this list, so ticks changed while it prints do not affect it.
    const QList<GoodsModel> goods = selected();
    if (goods.isEmpty()) {
        Hud::loading(L10n::text(u"请选择一个标签"_s, u"請選擇一個標籤"_s, u"Select at least one item first"_s));
        co_return;
    }
    int copies = 1;
    if (byStock_) {
        // By stock, each product's quantity decides its number of labels. If they add up to 0
        // there is nothing to send, so the user is told and the job ends.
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
    // Counted before the job is sent, so the closing message reports the amounts that held at that
    // moment.
    const int labels = totalLabelCopies(goods, byStock_, copies);
    QPointer<TagGoodsPage> self = this;
    busy_ = true;
    // The flag and the button change together, and both must be set back on every way out while
    // the page still exists.
    bar_->setButtonEnabled(0, false);
    PrintDispatchResult result = PrintDispatchResult::failed;
    try {
        result = co_await tagGoodsPrinter(goods, copies, byStock_);
    } catch (...) {
        // The page may have been closed while printing, so its members are reached only through
        // self; the exception is passed on in either case.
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
    // After any other result the ticks stay, so the user can try again with the same choice.
    if (result != PrintDispatchResult::sent)
        co_return;
    selectAll_ = false;
    all_->setChecked(false);
    // Only the goods of this job are cleared; one that was ticked while the job ran keeps its
    // tick.
    for (GoodsModel g : goods)
        g.set(kChosen, false);
    // Needed because the loop changed the models only; this brings the boxes and the header into
    // line.
    syncTicks();
    Hud::success(tagGoodsSentText(labels));
}

void TagGoodsPage::viewWillAppear()
{
    // The reload begins at page 1, where fetch() resets the select-all box, so ticks do not carry
    // over from an earlier visit.
    list_.reload();
}
