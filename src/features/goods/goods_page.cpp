/*
 * Shows the shop's goods as a searchable, sortable list with a type sidebar, a detail pane and a
 * summary bar. A search, a type choice or a sort tap changes stored state and reloads the list;
 * fetch then builds the request from that state, and its answer sets the totals and the text of
 * the empty view. Once the rows are in, the summary is redrawn and a newly added item is selected.
 * The state must therefore be set before the reload, and an answer to an older query may not touch
 * the totals.
 */
#include "features/goods/goods_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/session/session.h"
#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/themed_graphic.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"
#include "features/goods/add_goods_page.h"
#include "features/goods/goods_category_views.h"
#include "features/goods/goods_detail_page.h"
#include "features/goods/goods_requests.h"
#include "features/goods/tag_goods_page.h"
#include "shared/widgets/goods_cells.h"
#include "shared/widgets/goods_type_sidebar.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <utility>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

// ---- GoodsSortState --------------------------------------------------------------------------

namespace {

// Indexed by the segment number, in step with sortLabels; entry 0 stands for no column. The others
// go into the request's sort text as they are.
const QString kSortColumns[] = {QString(), u"a.name"_s, u"a.price"_s, u"e.qty"_s};

QStringList sortLabels()
{
    return {L10n::text(u"默认"_s, u"預設"_s, u"Default"_s), L10n::text(u"名称"_s, u"名稱"_s, u"Name"_s),
            L10n::text(u"售价"_s, u"售價"_s, u"Price"_s), L10n::text(u"库存"_s, u"庫存"_s, u"Stock"_s)};
}

QString unsortedText()
{
    return L10n::text(u"未排序"_s, u"未排序"_s, u"Unsorted"_s);
}

} // namespace

// Gives the state after a tap and leaves this one unchanged. The first tap on Price gives 1 and
// "a.price desc", the second -1 and "a.price asc", the third 1 again. Since the new state starts
// from zeros, a change of column forgets the old direction and begins with descending. Option 0 or
// below returns the default state; options above 3 must not be passed, as the column array is read
// without a test.
GoodsSortState GoodsSortState::tap(int option) const
{
    if (option <= 0)
        return {};
    GoodsSortState next;
    next.directions = {0, 0, 0, 0};
    const int now = directions.value(option) == 1 ? -1 : 1;
    next.directions[option] = now;
    next.sortText = kSortColumns[option] + (now == -1 ? u" asc"_s : u" desc"_s);
    return next;
}

int GoodsSortState::active() const
{
    for (int i = 0; i < directions.size(); ++i)
        if (directions.at(i) != 0)
            return i;
    return 0;
}

QString GoodsSortState::image(int option) const
{
    const int d = directions.value(option);
    if (option == 0)
        return d == 1 ? u"g默认排序"_s : QString();
    // Descending is drawn with the rising arrow, as the shop staff know it.
    return d == 1 ? u"g升序"_s : d == -1 ? u"g降序"_s : QString();
}

QString GoodsSortState::spoken(int option) const
{
    const int d = directions.value(option);
    if (d == 0)
        return QString();
    if (option == 0)
        return unsortedText();
    return d == 1 ? L10n::text(u"降序"_s, u"降序"_s, u"Descending"_s)
                  : L10n::text(u"升序"_s, u"升序"_s, u"Ascending"_s);
}

// All the labels must fit, for the header switches as a whole. At a width of 360 a slot is 360 / 4
// - 16 = 74, so a label may be 53 pixels wide: 53 + 20 = 73 passes, 54 + 20 does not. Widths below
// 68 leave no slot at all.
bool goodsSortOptionsFit(const QStringList& labels, const QFont& font, int width)
{
    const int slot = width / 4 - 16;
    if (slot <= 0)
        return false;
    const QFontMetrics fm(font);
    for (const QString& label : labels)
        if (fm.horizontalAdvance(label) + 20 > slot - 1)
            return false;
    return true;
}

// A width of 599 stacks and 600 does not, unless the text scale is 1.5 or more, when the bar
// stacks at every width.
bool goodsSummaryStacked(int barWidth, double textScale)
{
    return barWidth < 600 || textScale >= 1.5;
}

// ---- the sort header -------------------------------------------------------------------------

namespace {

// The colours are baked into the pixmap, so an icon must be made again when the theme changes. An
// empty name gives an empty icon, which clears the one set before.
QIcon sortIcon(const QString& name, const QWidget* context)
{
    if (name.isEmpty())
        return {};
    const AppTheme& t = AppTheme::of(context);
    return QIcon(ThemedGraphics::render(AppImages::resource(AppImages::modernPath(name)), QSize(16, 16),
                                        GraphicColors{t.scheme.onSurface, t.scheme.primary, Qt::transparent}, 2));
}

} // namespace

// Four segments while they fit; else one button whose menu lists the options.
class GoodsSortHeader : public QWidget
{
public:
    // Builds both forms at once; arrange later shows one of them. Both call the same onTap_, and
    // the header does not work out the next sort state itself: the page does that and hands it
    // back through setState. The setState at the end must stay last, since it reaches into the
    // segments, the menu and the button.
    explicit GoodsSortHeader(std::function<void(int)> onTap, QWidget* parent = nullptr)
        : QWidget(parent), onTap_(std::move(onTap))
    {
        setObjectName(u"goods-management-sort-header"_s);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(PageLayout::inset(Gap::section, Gap::tight, Gap::section, Gap::item, this));
        segments_ = new SegmentedControl({.labels = sortLabels(), .selected = 0, .onSelected = onTap_});
        segments_->setObjectName(u"goods-management-sort"_s);
        row->addWidget(segments_, 1);
        menuButton_ = new PaintedButton(
            QString(),
            PaintedButton::outlinedLook([](const QWidget* w) { return AppTheme::of(w).scheme.onSurface; },
                                        [](const QWidget* w) { return AppTheme::of(w).scheme.outline; }),
            this);
        menuButton_->setObjectName(u"goods-management-sort-menu"_s);
        menuButton_->setMinimumHeight(48);
        menuButton_->setIconSize(QSize(16, 16));
        menu_ = new QMenu(menuButton_);
        menu_->setObjectName(u"goods-management-sort-options"_s);
        for (int i = 0; i < 4; ++i) {
            QAction* a = menu_->addAction(sortLabels().at(i));
            connect(a, &QAction::triggered, this, [this, i] { onTap_(i); });
        }
        connect(menuButton_, &QPushButton::clicked, this,
                [this] { menu_->popup(menuButton_->mapToGlobal(QPoint(0, menuButton_->height()))); });
        row->addWidget(menuButton_, 0, Qt::AlignLeft);
        trailing_ = new QWidget(this);
        row->addWidget(trailing_, 1);
        setState(GoodsSortState());
    }

    // Brings both forms up to date, shown or not, so that a later switch in arrange needs no
    // refresh. The menu button speaks for the active option alone; when that has nothing to say it
    // reads as unsorted.
    void setState(const GoodsSortState& state)
    {
        state_ = state;
        const QStringList labels = sortLabels();
        const int active = state.active();
        segments_->setSelected(active);
        for (int i = 0; i < 4; ++i) {
            SegmentButton* s = segments_->segment(i);
            s->setIcon(sortIcon(state.image(i), this));
            s->setIconSize(QSize(16, 16));
            s->setAccessibleDescription(state.spoken(i));
            menu_->actions().at(i)->setIcon(sortIcon(state.image(i), this));
        }
        menuButton_->setText(labels.at(active) + u"  ▾"_s);
        menuButton_->setIcon(sortIcon(state.image(active), this));
        const QString spoken = state.spoken(active);
        menuButton_->setAccessibleDescription(spoken.isEmpty() ? unsortedText() : spoken);
        arrange();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        arrange();
    }
    // The sort icons carry the old theme's colours, so the kept state is applied again. The base
    // class still gets the event.
    bool event(QEvent* event) override
    {
        if (isThemeChange(event))
            setState(state_);
        return QWidget::event(event);
    }

private:
    // Runs after each resize and state change. A header 352 wide gives w = 320, the smallest that
    // can show segments; the labels may then be at most 80 - 16 - 1 - 20 = 43 pixels wide. The
    // text scale has to be below 1.5 as well.
    void arrange()
    {
        // The segments' own room: the row's insets are not theirs.
        const int w = width() - 32;
        const AppTheme& t = AppTheme::of(this);
        const bool segments = w >= 320 && UiText::scale() < 1.5
            && goodsSortOptionsFit(sortLabels(), UiText::font(t, t.textTheme.labelLarge), w);
        segments_->setVisible(segments);
        menuButton_->setVisible(!segments);
        trailing_->setVisible(!segments);
    }

    std::function<void(int)> onTap_;
    SegmentedControl* segments_ = nullptr;
    PaintedButton* menuButton_ = nullptr;
    // Holds the free room right of the menu button.
    QWidget* trailing_ = nullptr;
    QMenu* menu_ = nullptr;
    GoodsSortState state_;
};

// ---- the bottom bar ----------------------------------------------------------------------------

// The loaded rows and the shop's stock beside (or above) the print button: a surface with curved
// top corners in the modern look, a plain one under a rule in the classic look.
class GoodsSummaryBar : public QWidget
{
public:
    // The classic look fills text_ and the modern look count_ and stock_; the unused pointers stay
    // null, and setSummary and applyTheme choose by that. The summary starts hidden until there
    // are counts. applyTheme comes last because it needs print_.
    GoodsSummaryBar(bool classic, std::function<void()> onPrint, QWidget* parent = nullptr)
        : QWidget(parent), classic_(classic)
    {
        setObjectName(u"goods-management-bottom-surface"_s);
        box_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        box_->setContentsMargins(PageLayout::marginsOf(Inset::card, this));
        box_->setSpacing(PageLayout::spacingOf(Gap::card, this));
        summary_ = new QWidget;
        summary_->setObjectName(u"goods-management-summary"_s);
        auto* line = new QHBoxLayout(summary_);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(PageLayout::spacingOf(Gap::item, this));
        if (classic) {
            text_ = new QLabel;
            text_->setObjectName(u"goods-management-summary-text"_s);
            text_->setWordWrap(true);
            line->addWidget(text_, 1);
        } else {
            line->addWidget(AppImages::image(u"KC当前库存"_s, ImageOptions{.width = 28, .height = 28}));
            auto* lines = new QVBoxLayout;
            lines->setSpacing(PageLayout::spacingOf(Gap::hair, this));
            count_ = new QLabel;
            count_->setObjectName(u"goods-management-summary-count"_s);
            stock_ = new QLabel;
            stock_->setObjectName(u"goods-management-summary-stock"_s);
            lines->addWidget(count_);
            lines->addWidget(stock_);
            line->addLayout(lines, 1);
        }
        summary_->hide();
        spacer_ = new QWidget;
        box_->addWidget(summary_, 1);
        box_->addWidget(spacer_, 1);
        print_ = new PaintedButton(
            L10n::text(u"打印标签"_s, u"列印標籤"_s, u"Print labels"_s),
            PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; }), this);
        print_->setObjectName(u"goods-management-print"_s);
        print_->setMinimumSize(160, 48);
        print_->setIconSize(QSize(20, 20));
        connect(print_, &QPushButton::clicked, this, [onPrint] { onPrint(); });
        box_->addWidget(print_);
        applyTheme();
    }

    // N rows loaded and S in stock; none hides the summary.
    void setSummary(std::optional<std::pair<QString, QString>> counts)
    {
        // The visibility is set before arrange, which reads it to decide on the spacer. The
        // sentence built below is the accessible name in both looks; the classic label shows it
        // whole, the modern look splits it into two lines.
        summary_->setVisible(counts.has_value());
        arrange();
        if (!counts)
            return;
        const auto& [n, s] = *counts;
        const QString spoken =
            L10n::text(u"有"_s + n + u"个商品，本店库存数量："_s + s, u"有"_s + n + u"個商品，本店庫存數量："_s + s,
                       u"Loaded products: "_s + n + u"; stock at this store: "_s + s);
        summary_->setAccessibleName(spoken);
        if (text_) {
            text_->setText(spoken);
            return;
        }
        count_->setText(
            L10n::text(u"共 "_s + n + u" 个商品"_s, u"共 "_s + n + u" 個商品"_s, u"Loaded products: "_s + n));
        stock_->setText(L10n::text(u"本店库存数量："_s + s, u"本店庫存數量："_s + s, u"Stock at this store: "_s + s));
    }
    bool stacked() const { return box_->direction() == QBoxLayout::TopToBottom; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        arrange();
    }
    bool event(QEvent* event) override
    {
        if (isThemeChange(event))
            applyTheme();
        return QWidget::event(event);
    }
    // In the modern look the rounded rectangle reaches r below the widget, where it is clipped, so
    // only the top corners look round. With a cardRadius of 12, r is 24 and the lower corners lie
    // wholly outside.
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (classic_) {
            p.fillRect(rect(), t.scheme.surface);
            p.fillRect(QRectF(0, 0, width(), t.components.dividerThickness), t.components.dividerColor);
            return;
        }
        const double r = t.components.cardRadius * 2;
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, r), r, r);
        p.fillPath(path, t.scheme.surfaceContainerLow);
    }

private:
    // isHidden tells whether the summary itself was hidden; isVisible would also be false before
    // the window is shown. The spacer then keeps the print button at the far end of the row.
    // Stacked, the summary's stretch of 1 would pull at the height, so it drops to 0.
    void arrange()
    {
        const bool stack = goodsSummaryStacked(width(), UiText::scale());
        box_->setDirection(stack ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        // Side by side, an empty summary leaves its room to a spacer; stacked, nothing stands in.
        spacer_->setVisible(!stack && summary_->isHidden());
        box_->setStretchFactor(summary_, stack ? 0 : 1);
    }
    void applyTheme()
    {
        const AppTheme& t = AppTheme::of(this);
        for (QLabel* l : {text_, count_})
            if (l)
                UiText::apply(l, t, t.textTheme.bodyMedium, t.scheme.onSurface);
        if (stock_)
            UiText::apply(stock_, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
        print_->setIcon(UiGlyphs::icon(Glyph::printer, foregroundOn(t.scheme.primary), 20));
        update();
    }

    bool classic_;
    QBoxLayout* box_ = nullptr;
    QWidget* summary_ = nullptr;
    QWidget* spacer_ = nullptr;
    QLabel* text_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* stock_ = nullptr;
    PaintedButton* print_ = nullptr;
};

// ---- the round add button ----------------------------------------------------------------------

namespace {

// The modern look's add action: a filled disc with the plus, painted from the theme at each paint.
class RoundAddButton : public QAbstractButton
{
public:
    // Qt::TabFocus takes focus from the Tab key but not from a click, so clicking the button does
    // not bring up the focus ring.
    explicit RoundAddButton(QWidget* parent = nullptr) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(40, 40);
        setToolTip(L10n::text(u"添加"_s, u"新增"_s, u"Add"_s));
        setAccessibleName(toolTip());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The disc is inset by 2, giving a diameter of 36. The focus ring's 2-pixel pen runs on a
        // rectangle inset by 1, so it fills the outer 2 pixels and lies around the disc, not over
        // it. The plus starts at (40 - 22) / 2 = 9.
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        p.setPen(Qt::NoPen);
        p.setBrush(t.scheme.primary);
        p.drawEllipse(r);
        if (isDown() || underMouse()) {
            p.setBrush(withAlpha(t.scheme.onPrimary, isDown() ? 0.16 : 0.08));
            p.drawEllipse(r);
        }
        if (hasFocus()) {
            p.setPen(QPen(t.scheme.onSurface, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
        const int s = 22;
        p.drawPixmap((width() - s) / 2, (height() - s) / 2,
                     UiGlyphs::pixmap(Glyph::add, t.scheme.onPrimary, s, devicePixelRatioF()));
    }
    void enterEvent(QEnterEvent* event) override
    {
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        update();
        QAbstractButton::leaveEvent(event);
    }
};

} // namespace

// ---- GoodsPage -------------------------------------------------------------------------------

GoodsPage::GoodsPage(QWidget* parent) : ManagedListPage(parent), goods_(this, [this](int page) { return fetch(page); })
{
    setupContent();
}

GoodsPage::~GoodsPage() = default;

void GoodsPage::setupContent()
{
    setup({.route = u"GoodsPage"_s,
           .title = L10n::text(u"商品管理"_s, u"商品管理"_s, u"Products"_s),
           .keyPrefix = u"goods-management"_s,
           .row = [this](const GoodsModel& goods, int, bool chosen, std::function<void()> tap) -> QWidget* {
               return row(goods, chosen, std::move(tap));
           },
           .edit = [this](const GoodsModel& goods) -> AppPage* {
               auto* detail = new GoodsDetailPage(goods);
               // A saved edit shows in its row at once, not only after a refresh.
               connect(detail, &GoodsDetailPage::saved, this, [this] { goods_.reload(); });
               return detail;
           },
           .add = []() -> AppPage* { return new AddGoodsPage; },
           .side = [this](ManagedListSide side) { return listPane(std::move(side)); },
           .choose = Choose::inPlace,
           .addFallback = AddFallback::push,
           .addInPane = false,
           .rows = [this](PagedListController<GoodsModel>* list, std::function<QWidget*(int)> cell) -> QWidget* {
               return rows(list, std::move(cell));
           },
           // On a long list the mark moves between two rows rather than the whole list being built again.
           .markSelection =
               [this] {
                   const QVariant chosen = layout()->selectedItem();
                   // Without a selection the name is empty and matches no row, so the old mark is
                   // cleared. The names must agree with the ones row() gives.
                   const QString id = chosen.isValid() ? u"goods-row-"_s + chosen.value<GoodsModel>().ID() : QString();
                   for (GoodsCell* row : findChildren<GoodsCell*>())
                       if (row->objectName().startsWith(u"goods-row-"_s))
                           row->setSelected(row->objectName() == id);
               },
           // The detail tells of a saved edit itself.
           .editorReload = EditorReload::never,
           .appearAlwaysReloads = true,
           .controller = goods_.controller(),
           .expandedListWidth = 440,
           .largeListWidth = 500,
           .afterItems =
               [this] {
                   refreshSummary();
                   selectAdded();
               },
           // The type sidebar's first report loads the list; returns reload only when the shop asks so.
           .appearReloads = [] { return Session::instance().loginModelOrEmpty().CompanyConfig().ISREFRESHGOODS(); },
           .added =
               [this](const PageResultValue& added) {
                   if (added.typeId() == QMetaType::QString)
                       showAdded(added.toString());
               }});
    refreshSummary();
}

// The rows, with the empty view that waits hidden until a load comes back empty.
QWidget* GoodsPage::rows(PagedListController<GoodsModel>* list, std::function<QWidget*(int)> cell)
{
    // The view is kept in empty_ so that refreshEmpty can change its text and button while
    // requests run. add_ is read at the tap and not copied here, because listPane is what sets it.
    empty_ =
        goodsEmptyView(L10n::text(u"商品/服务管理"_s, u"商品/服務管理"_s, u"Product/service management"_s),
                       L10n::text(u"正在加载，请稍等..。"_s, u"正在載入，請稍候..。"_s, u"Loading, please wait..."_s),
                       u"goods-management-empty"_s, [this] {
                           if (add_)
                               add_();
                       });
    auto* view = new PagedListView(list, std::move(cell), empty_.view);
    // The view takes it into its rows when a load comes back empty; until then it waits hidden.
    empty_.view->hide();
    empty_.view->setParent(view);
    return view;
}

// The list pane: search and sort above the type sidebar and the rows, the summary bar below.
QWidget* GoodsPage::listPane(ManagedListSide side)
{
    // Look and width are read once, when the pane is built. compact decides both the sidebar's
    // axis and the body's direction, and the two must agree.
    const bool classic = UiStyleProbe::isClassic(this);
    const bool compact = WindowClass::of(this) == WindowClass::compact;
    add_ = side.onAdd;
    auto* search = goods_.searchBar(u"goods-management-search"_s, goodsCodeScanner);
    sort_ = new GoodsSortHeader([this](int i) { tapSort(i); });
    refreshEmpty();

    auto* sidebar =
        new GoodsTypeSidebar({.onChanged = [this](const QString& typeId) { goods_.setTypeId(typeId); },
                              .showManage = true,
                              .showErrors = true,
                              .width = 100,
                              .axis = compact ? GoodsTypeSidebar::Axis::horizontal : GoodsTypeSidebar::Axis::vertical});
    sidebar->setObjectName(u"goods-management-category-sidebar"_s);
    summary_ = new GoodsSummaryBar(classic, [this] { AppNavigator::push(new TagGoodsPage, this); });

    QAbstractButton* add = nullptr;
    if (classic)
        add = NavAction::add(side.onAdd);
    else
        connect(add = new RoundAddButton, &QAbstractButton::clicked, this, side.onAdd);
    add->setObjectName(u"goods-management-add"_s);
    NavScaffoldOptions s;
    s.title = side.title;
    s.subtitle = L10n::text(u"管理商品信息，提升经营效率"_s, u"管理商品資訊，提升經營效率"_s,
                            u"Manage your products and business"_s);
    s.brandHeader = true;
    s.headerHeight = 110;
    s.header = PageLayout::column({search, sort_}, Gap::snug);
    s.body = goodsSidebarBody(sidebar, side.list, compact);
    s.bottomBar = summary_;
    s.actions = {add};
    return new NavScaffold(s);
}

QWidget* GoodsPage::row(const GoodsModel& goods, bool chosen, std::function<void()> tap)
{
    auto* row = new GoodsCell(goods,
                              {.layout = GoodsCellLayout::manage,
                               .selected = chosen,
                               .showDivider = true,
                               .useCard = !UiStyleProbe::isClassic(this),
                               .onTap = std::move(tap)});
    row->setObjectName(u"goods-row-"_s + goods.ID());
    return row;
}

// Loads one page for the controller. Page 1 starts a new query number and later pages share it: if
// a search raises query_ from 4 to 5 while an answer is under way, that answer still carries 4 and
// leaves the totals and the empty view alone. Its rows are returned all the same, for the
// controller to deal with. The page may be destroyed during the wait, so after it members are
// reached only through self.
QCoro::Task<PageResult<GoodsModel>> GoodsPage::fetch(int page)
{
    QPointer<GoodsPage> self = this;
    if (page == 1)
        ++query_;
    const int query = query_;
    // Until the answer comes the empty view says it is loading and offers no add button, since it
    // is not yet known whether anything matches.
    emptyState_ = EmptyState::refreshing;
    addOffer_ = false;
    refreshEmpty();
    // Filter, type and sort are read afresh for each page of rows. They stay the same within a
    // query because this page reloads from page 1 after each change.
    const GoodsCatalogRequests::GoodsListQuery request{.page = page,
                                                       .filter = goods_.filter(),
                                                       .shopId = Session::instance().loginModelOrEmpty().ShopID(),
                                                       .typeId = goods_.typeId(),
                                                       .sortText = sortState_.sortText};
    GoodsCatalogRequests::GoodsListPage answer = co_await GoodsCatalogRequests::goodsList(request);
    if (self && query == self->query_) {
        self->totals_ = answer.totals;
        self->emptyState_ = EmptyState::empty;
        self->addOffer_ = true;
        self->refreshEmpty();
    }
    co_return answer.rows;
}

// Does nothing until rows() has built the empty view, so listPane and fetch may call it early. The
// add button exists whenever the message does.
void GoodsPage::refreshEmpty()
{
    if (!empty_.message)
        return;
    switch (emptyState_) {
    case EmptyState::initialLoading:
        empty_.message->setText(
            L10n::text(u"正在加载，请稍等..。"_s, u"正在載入，請稍候..。"_s, u"Loading, please wait..."_s));
        break;
    case EmptyState::refreshing:
        empty_.message->setText(
            L10n::text(u"正在加载，请稍等.."_s, u"正在載入，請稍候.."_s, u"Loading, please wait..."_s));
        break;
    case EmptyState::empty:
        empty_.message->setText(L10n::text(u"找不到相关信息，您可以尝试添加商品或服务"_s,
                                           u"找不到相關資訊，您可以嘗試新增商品或服務"_s,
                                           u"No matching information found. Try adding a product or service."_s));
        break;
    }
    empty_.add->setVisible(addOffer_);
}

// The first number is the rows loaded so far, the second the stock from the server's totals. With
// 20 rows loaded and a STOCKQTY of 135 the bar tells 20 and 135, and another page of rows raises
// the first.
void GoodsPage::refreshSummary()
{
    if (!summary_)
        return;
    if (!totals_) {
        summary_->setSummary(std::nullopt);
        return;
    }
    summary_->setSummary(
        std::pair{QString::number(goods_.items().size()), QString::number(J::integer(totals_->value(u"STOCKQTY"_s)))});
}

// The new state is stored before the reload, since fetch takes its sort text from it. The order
// comes from the server; loaded rows are not rearranged here.
void GoodsPage::tapSort(int option)
{
    // A tap on the selected segment flips that column.
    sortState_ = sortState_.tap(option);
    sort_->setState(sortState_);
    goods_.reload();
}

// Keeps the ID for selectAdded and sees to it that a load follows. The ID is stored before the
// reload so that it is there when the rows arrive. An empty ID still reloads but sets nothing to
// select.
void GoodsPage::showAdded(const QString& id)
{
    if (!id.isEmpty())
        addedId_ = id;
    // A shop that reloads on every return has already asked again on the way back.
    if (!Session::instance().loginModelOrEmpty().CompanyConfig().ISREFRESHGOODS())
        goods_.reload();
}

// Called from afterItems. It returns while a load is under way and keeps the ID; without that test
// the item would be sought among the old rows.
void GoodsPage::selectAdded()
{
    if (!addedId_ || goods_.controller()->loading())
        return;
    // Taken out at once, so an added item is selected one time and a later refresh does not pull
    // the user away from another row. On a narrow window it is used up too, without a selection.
    const QString id = *std::exchange(addedId_, std::nullopt);
    // Beside the list the pane takes the new item; on a narrow window the list stays in front.
    if (!layout()->isWide())
        return;
    for (const GoodsModel& goods : goods_.items())
        if (goods.ID() == id) {
            layout()->select(QVariant::fromValue(goods));
            return;
        }
    // Sorted beyond the loaded rows: the pane loads the item by its ID.
    layout()->select(QVariant::fromValue(GoodsModel(JsonMap{{u"ID"_s, id}})));
}
