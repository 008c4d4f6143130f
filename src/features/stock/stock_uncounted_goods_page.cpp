// The goods a count bill has not counted yet: paged from the server, narrowed by a search or a
// scan, and handed back with the counted quantity the user enters.

#include "features/stock/stock_uncounted_goods_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"
#include "features/stock/stock_bill_calc.h"
#include "features/stock/stock_requests.h"
#include "shared/widgets/goods_cells.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// An answer to a first-page request that a newer one has overtaken.
struct Stale : std::exception
{
    // Does not reach the user: the list's error callback catches Stale before it builds a message.
    const char* what() const noexcept override { return "stale answer"; }
};

// Narrower than this, the count text stands above a full-width button.
constexpr int kStackBelowWidth = 600;

// Serves as the title of the quantity question in chooseAll, where one answer applies to many
// goods and no single name would fit.
QString countAllTitle()
{
    return L10n::text(u"当前页面所有商品都盘点"_s, u"當前頁面所有商品都盤點"_s, u"Count all products on this page"_s);
}

// The rounded box behind the count text, in the theme in force.
class CountBox : public QFrame
{
public:
    // Adding the label to the layout makes the box its parent, so the page's countText_ pointer is
    // valid only as long as this box lives.
    explicit CountBox(QLabel* text)
    {
        setObjectName(u"no-check-count-box"_s);
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(PageLayout::inset(Gap::card, Gap::snug, this));
        l->addWidget(text);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The theme is looked up at each paint and no colour is stored, so a repaint is enough to
        // follow a theme change.
        const AppTheme& t = AppTheme::of(this);
        ShapePainter p(this);
        p.setBrush(ColorOps::orElse(t.scheme.surfaceContainerHigh, t.scheme.surfaceVariant));
        const qreal r = t.components.buttonRadius;
        p.drawRoundedRect(QRectF(rect()), r, r);
    }
};

// The quantity question: an empty field, Confirm refuses it empty and hands any other text back.
QCoro::Task<std::optional<QString>> askQuantity(const QString& title)
{
    // There is no widget yet to take the theme from. The title reference is read only before the
    // first wait, so the caller's string need not outlive that point.
    const AppTheme& t = AppTheme::of(nullptr);
    auto* heading = new QLabel(title);
    heading->setWordWrap(true);
    UiText::apply(heading, t, t.textTheme.titleLarge, t.scheme.onSurface);

    const QString hint = L10n::text(u"请输入盘点后数量"_s, u"請輸入盤點後數量"_s, u"Enter counted quantity"_s);
    // The count is sent as a 32-bit float: the rule takes only what such a float gives back as typed.
    auto* field = new AppTextField({.hint = hint,
                                    .keyboardType = KeyboardType::decimal,
                                    .textAlign = Qt::AlignCenter,
                                    .semanticLabel = hint,
                                    .numberRule = NumberInput::single(2, true)});
    field->setObjectName(u"no_check_qty"_s);
    field->setMinimumWidth(220);

    auto button = [](const QString& label, const QString& name, bool primary) {
        auto* b = new PaintedButton(
            label, PaintedButton::textLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; }));
        b->setObjectName(name);
        b->setMinimumSize(64, 40);
        if (primary)
            b->setProperty("primaryAction", true);
        return b;
    };
    QPushButton* cancel = button(L10n::text(u"取消"_s, u"取消"_s, u"Cancel"_s), u"no-check-qty-cancel"_s, false);
    QPushButton* confirm = button(L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s), u"no-check-qty-confirm"_s, true);
    auto* dialog = new StyleAlertDialog(heading, field, {cancel, confirm});
    dialog->setObjectName(u"no-check-qty-dialog"_s);
    // The dialog is the context of both connections, so they end with it. The field is captured as
    // a raw pointer and belongs in the dialog, which is why the Confirm handler tests self before
    // reading it.
    QPointer<StyleAlertDialog> self = dialog;
    // Cancel pops without a value, which the type test at the end turns into nullopt.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [self] {
        if (self)
            AppNavigator::pop(self);
    });
    QObject::connect(confirm, &QPushButton::clicked, dialog, [self, field] {
        if (!self)
            return;
        // The field's number only decides whether the answer is accepted; the text itself is
        // handed back, and the callers convert it through StockFloat. A refused answer leaves the
        // dialog open with its text.
        const QString text = field->text();
        // A lone sign or point names no count either.
        if (!field->number()) {
            Hud::error(L10n::text(u"请输入盘点后数量"_s, u"請輸入盤點後數量"_s, u"Enter the counted quantity."_s));
            return;
        }
        AppNavigator::pop(self, QVariant(text));
    });
    const PageResultValue result = co_await Dialogs::showDialog(dialog, false, u"NoCheckQtyDialog"_s);
    // Only Confirm pops a QString, so the type tells an answer from every other way of closing the
    // dialog.
    if (result.typeId() == QMetaType::QString)
        co_return result.toString();
    co_return std::nullopt;
}

} // namespace

// Shows the page and waits for its result. The goods that come back carry the entered count in
// NEWQTY, set by chooseOne or chooseAll; a page closed without a goods list gives nullopt. The IDs
// are taken by value and moved into the page, so nothing refers to the caller's string during the
// wait.
QCoro::Task<std::optional<QList<GoodsModel>>> ChooseNoCheckGoodsPage::open(QWidget* context, QString billGoodsIds)
{
    const PageResultValue result = co_await AppNavigator::pushAdaptive(
        new ChooseNoCheckGoodsPage(std::move(billGoodsIds)), PresentKind::largeDialog, true, context);
    if (!result.canConvert<QList<GoodsModel>>())
        co_return std::nullopt;
    co_return result.value<QList<GoodsModel>>();
}

ChooseNoCheckGoodsPage::ChooseNoCheckGoodsPage(QString billGoodsIds, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), billGoodsIds_(std::move(billGoodsIds))
{
    setObjectName(u"ChooseNoCheckGoodsPage"_s);
    QPointer<ChooseNoCheckGoodsPage> self = this;
    // The error callback holds a guarded pointer because it can run after the page is gone: fetch
    // throws Stale in exactly that case.
    list_ = new PagedListController<GoodsModel>([this](int page) { return fetch(page); },
                                                [self](std::exception_ptr error) {
                                                    try {
                                                        // Rethrowing is the way to learn the type inside an
                                                        // exception_ptr. Stale ends here silently; anything
                                                        // else passes through the empty catch to the message
                                                        // below.
                                                        std::rethrow_exception(error);
                                                    } catch (const Stale&) {
                                                        return;
                                                    } catch (...) {}
                                                    if (self)
                                                        Hud::message(PagedListNotifier::errorText(error));
                                                });
    list_->setParent(this);
    setupContent();
    // Connected after setupContent because updateBottom uses the labels, the button and the list
    // view that it creates.
    connect(list_, &PagedListNotifier::changed, this, [this] { updateBottom(); });
}

ChooseNoCheckGoodsPage::~ChooseNoCheckGoodsPage()
{
    // Disposed here, while the page's own members still exist. As a child object the controller
    // itself is deleted only later, in the QObject destructor.
    list_->dispose();
}

void ChooseNoCheckGoodsPage::setupContent()
{
    // Inside this initializer the name search already means the local pointer, so the callback has
    // to reach the method through this.
    auto* search = new LegacySearchBar(
        {.hint = L10n::text(u"请输入商品编码或名称"_s, u"請輸入商品編碼或名稱"_s, u"Search by product code or name"_s),
         .onSearch = [this](const QString& text) { this->search(text); },
         .onScan = [this] { scan(); }});
    search->setObjectName(u"no-check-search"_s);

    QWidget* empty = emptyView();
    view_ = new PagedListView(
        list_, [this](int index) { return cell(index); }, empty);
    // The empty view becomes a child of view_ at once, so the findChild calls in updateBottom can
    // find its message and its refresh button.
    empty->hide();
    empty->setParent(view_);
    view_->setObjectName(u"no-check-list"_s);
    bindPagedListRefresh(this, list_);

    const AppTheme& t = AppTheme::of(this);
    countText_ = new QLabel;
    countText_->setObjectName(u"no-check-count"_s);
    countText_->setAlignment(Qt::AlignCenter);
    countText_->setWordWrap(true);
    UiText::apply(countText_, t, t.textTheme.bodyMedium, t.scheme.onSurface);
    countBox_ = new CountBox(countText_);

    auto* all =
        new PaintedButton(L10n::text(u"批量盘点"_s, u"批量盤點"_s, u"Count all shown"_s),
                          PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; }));
    all->setObjectName(u"no-check-count-all"_s);
    all->setIcon(UiGlyphs::icon(Glyph::check, t.scheme.onPrimary, 18));
    all->setMinimumSize(140, 44);
    connect(all, &QPushButton::clicked, this, [this] { chooseAll(); });
    allButton_ = all;

    // The count and the button stand side by side or stacked (updateBottom turns the row).
    bottom_ = PageLayout::row({PageLayout::part(countBox_, 1), allButton_}, Gap::card, Inset::bar);
    bottom_->setObjectName(u"no-check-bottom"_s);

    NavScaffoldOptions o;
    o.title = L10n::text(u"本单未盘商品"_s, u"本單未盤商品"_s, u"Uncounted products in this bill"_s);
    o.body = view_;
    o.header = search;
    o.bottomBar = bottom_;
    NavScaffold::mount(this, o);
    // Called by hand because the changed signal is not connected yet; it gives the bottom bar its
    // first direction and the empty view its first text.
    updateBottom();
}

// What the list shows when no goods are left uncounted: the goods picture and a refresh button.
QWidget* ChooseNoCheckGoodsPage::emptyView()
{
    auto* empty = new EmptyView(L10n::text(u"查看商品"_s, u"查看商品"_s, u"Products"_s), u" "_s);
    empty->setObjectName(u"no-check-empty"_s);
    // The cast is unchecked, so it depends on EmptyView keeping a vertical box layout.
    auto* emptyColumn = static_cast<QVBoxLayout*>(empty->layout());
    emptyColumn->insertWidget(1, AppImages::image(u"g商品"_s, ImageOptions{.width = 120, .height = 120}), 0,
                              Qt::AlignHCenter);
    auto* refresh = new PaintedButton(
        L10n::text(u"点击刷新"_s, u"點擊重新整理"_s, u"Tap to refresh"_s),
        PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.secondaryContainer; }), empty);
    refresh->setObjectName(u"no-check-empty-refresh"_s);
    refresh->setMinimumSize(64, 48);
    connect(refresh, &QPushButton::clicked, this, [this] { reload(); });
    // Both inserts go just before the last item, and the second counts the spacing added by the
    // first. With four items the spacing lands at index 3 and the button at 4, which leaves the
    // old last item at 5.
    emptyColumn->insertSpacing(emptyColumn->count() - 1, PageLayout::spacingOf(Gap::section, empty));
    emptyColumn->insertWidget(emptyColumn->count() - 1, refresh, 0, Qt::AlignHCenter);
    return empty;
}

void ChooseNoCheckGoodsPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    // The direction of the bottom bar depends on the page width, so it is checked again after each
    // resize.
    updateBottom();
}

// Brings the count text, the bar's direction and the empty view in line with the list and the
// width. It runs on each list change and each resize, so the text and layout parts act only when
// something differs.
void ChooseNoCheckGoodsPage::updateBottom()
{
    // Until the list has page data the text is empty, so no count is shown rather than a zero. The
    // number is the total from the page data, not the number of rows loaded.
    const std::optional<PageData>& data = list_->pageData();
    const QString text = data
        ? L10n::text(u"共%1个商品品种未盘点"_s, u"共%1個商品品種未盤點"_s, u"Uncounted product types: %1"_s)
              .arg(data->TotalNumber())
        : QString();
    // The comparison keeps a resize or an unchanged total from being announced again. Screen
    // readers are told only when one is active and there is a text to read.
    if (text != countText_->text()) {
        countText_->setText(text);
        countText_->setAccessibleName(text);
        if (!text.isEmpty() && QAccessible::isActive()) {
            QAccessibleEvent announce(countText_, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&announce);
        }
    }

    // A width of 599 stacks the two parts and 600 puts them side by side.
    const bool stacked = width() < kStackBelowWidth;
    // The first result may equal the initial value of stacked_, and then nothing would be laid
    // out. The placed property is unset at that point and reads as false, which forces the first
    // pass.
    if (stacked != stacked_ || !bottom_->property("placed").toBool()) {
        stacked_ = stacked;
        bottom_->setProperty("placed", true);
        static_cast<QBoxLayout*>(bottom_->layout())
            ->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        countBox_->setProperty("boxed", !stacked);
        countBox_->setAttribute(Qt::WA_NoSystemBackground, stacked);
        // Stacked, the button grows to the full width; beside the count it keeps its preferred
        // width, and its height is fixed in both cases.
        allButton_->setSizePolicy(stacked ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // The empty view tells a running load from an empty answer; refresh only while idle.
    if (auto* message = view_->findChild<QLabel*>(u"emptyMessage"_s))
        message->setText(list_->loading() ? L10n::text(u"正在加载商品，请等待..."_s, u"正在載入商品，請等待..."_s,
                                                       u"Loading products, please wait…"_s)
                                          : L10n::text(u"本单没有发现尚未盘点商品"_s, u"本單沒有發現尚未盤點商品"_s,
                                                       u"No uncounted products were found in this bill."_s));
    // The button has no member of its own and is found by object name, so renaming it in emptyView
    // without changing this line would leave it visible during a load.
    if (auto* refresh = view_->findChild<QWidget*>(u"no-check-empty-refresh"_s))
        refresh->setVisible(!list_->loading());
}

// Neither the constructor nor setupContent calls reload; it happens here, and so again each time
// the page appears.
void ChooseNoCheckGoodsPage::viewWillAppear()
{
    reload();
}

// Loads one page of goods for the list and drops answers that belong to an older filter. A
// first-page request raises generation_, later pages only remember it. If one load runs as
// generation 1 and a search then starts generation 2, the late answer of the first finds 1 against
// 2 and throws Stale, and so does a page 2 still on its way.
QCoro::Task<PageResult<GoodsModel>> ChooseNoCheckGoodsPage::fetch(int page)
{
    if (page == 1)
        ++generation_;
    const qint64 g = generation_;
    QPointer<ChooseNoCheckGoodsPage> self = this;
    // Built before the wait, so the request keeps the filter and shop in force when it started
    // even if filter_ changes meanwhile.
    const JsonMap params = StockRequests::uncountedGoodsParams(
        page, filter_, Session::instance().loginModelOrEmpty().ShopID(), billGoodsIds_);
    PageResult<GoodsModel> result = co_await StockRequests::uncountedGoods(params);
    // The self test comes first because generation_ is a member of the page. Throwing matters: an
    // empty result would look to the list like a real answer with no goods.
    if (!self || self->generation_ != g)
        throw Stale();
    co_return result;
}

void ChooseNoCheckGoodsPage::search(const QString& text)
{
    // Clearing a search that is already empty does not load again. A filter_ that was never set is
    // different: empty text then still passes, stores an empty filter and reloads. Repeating the
    // same non-empty text reloads too.
    if (text.isEmpty() && filter_ && filter_->isEmpty())
        return;
    filter_ = text;
    reload();
}

void ChooseNoCheckGoodsPage::reload()
{
    list_->reload();
}

void ChooseNoCheckGoodsPage::scan()
{
    // A lambda's captures live in the lambda object and not in the coroutine frame, so reading
    // self after a wait depends on launchDetached keeping the lambda alive until the task ends.
    launchDetached([self = QPointer<ChooseNoCheckGoodsPage>(this)]() -> QCoro::Task<void> {
        const std::optional<QString> code = co_await scanner(self);
        if (!self || !code)
            co_return;
        // The scanned code takes the place of the typed filter, so fetch sends it the same way.
        // The text in the search bar is not changed here.
        self->filter_ = *code;
        co_await self->list_->loadData();
    });
}

void ChooseNoCheckGoodsPage::chooseOne(int index)
{
    if (index < 0 || index >= list_->items.size())
        return;
    // Taken before the question is asked, because a reload while the dialog is open can put other
    // goods at this index.
    GoodsModel goods = list_->items.at(index);
    launchDetached([self = QPointer<ChooseNoCheckGoodsPage>(this), goods]() mutable -> QCoro::Task<void> {
        const std::optional<QString> text = co_await askQuantity(goods.NAME());
        if (!self || !text)
            co_return;
        // The lambda is mutable so that the count can be written into its captured goods, which
        // then go back as a list of one.
        goods.set(u"NEWQTY"_s, StockFloat::box(StockFloat::f(Json(*text))));
        AppNavigator::pop(self, QVariant::fromValue(QList<GoodsModel>{goods}));
    });
}

// Asks for one quantity and gives it to the goods the list holds, then closes the page with them.
void ChooseNoCheckGoodsPage::chooseAll()
{
    launchDetached([self = QPointer<ChooseNoCheckGoodsPage>(this)]() -> QCoro::Task<void> {
        const std::optional<QString> text = co_await askQuantity(countAllTitle());
        if (!self || !text)
            co_return;
        const Json qty = StockFloat::box(StockFloat::f(Json(*text)));
        // Read after the answer, so it covers the rows loaded by then and not the whole total:
        // with 45 goods uncounted and 20 loaded, 20 come back. With no rows the caller gets an
        // empty list, which is not the same as nullopt.
        QList<GoodsModel> chosen = self->list_->items;
        for (GoodsModel& goods : chosen)
            goods.set(u"NEWQTY"_s, qty);
        AppNavigator::pop(self, QVariant::fromValue(chosen));
    });
}

// The tap handler keeps only the index, and chooseOne looks the goods up again at the tap. The
// list may have become shorter since the row was built, which is why chooseOne checks the range.
QWidget* ChooseNoCheckGoodsPage::cell(int index)
{
    const GoodsModel goods = list_->items.at(index);
    QPointer<ChooseNoCheckGoodsPage> self = this;
    auto* row = new GoodsCell(goods,
                              {.layout = GoodsCellLayout::choose,
                               .selected = false,
                               .showDivider = true,
                               .useCard = !UiStyleProbe::isClassic(this),
                               .onTap = [self, index] {
                                   if (self)
                                       self->chooseOne(index);
                               }});
    row->setObjectName(u"no-check-row-"_s + goods.ID());
    return row;
}
