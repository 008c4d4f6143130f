/*
 * Shows goods for sale in a grid beside a type sidebar and below a search bar, and keeps each
 * row's quantity in step with the cart. A search, a type or a scanned code changes State and loads
 * the paged list again; its change signal ends in listChanged, which shows the grid, the empty
 * page or the failure page. The grid builds cells near the visible area and uses hooks for cells,
 * cart figures and further pages. Quantity changes go through changeQty to the owner's onChanged,
 * after which the built rows read the cart again.
 */
#include "shared/widgets/goods_sale_view.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/platform/scanner.h"
#include "core/session/session.h"
#include "core/ui/controls/count_pill.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/utils/detached_task.h"
#include "shared/sale/pos_retail_calc.h"
#include "shared/widgets/barcode_queue.h"
#include "shared/widgets/goods_cells.h"
#include "shared/widgets/goods_requests.h"
#include "shared/widgets/goods_type_sidebar.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kModernMargin = 8;
constexpr int kModernGap = 12;
// In the modern style, a window or grid narrower than these limits gets a single column.
constexpr int kMinGridWindow = 840;
constexpr int kMinGridWidth = 480;
constexpr int kSidebarWidth = 100;
// Rows built beyond the visible ones, so a short scroll shows no blank band.
constexpr int kOverscan = 200;

// The texts are functions and not constants, so that retranslate gets them in the language set at
// that moment.
QString searchHint()
{
    return L10n::text(u"请输入商品编码或名称"_s, u"請輸入商品編碼或名稱"_s, u"Enter product code or name"_s);
}
QString scanGunModeText()
{
    return L10n::text(u"扫码枪模式"_s, u"掃碼槍模式"_s, u"Barcode scanner mode"_s);
}
QString emptyTitle()
{
    return L10n::text(u"找不到相关商品或服务信息"_s, u"找不到相關商品或服務資訊"_s,
                      u"No matching products or services found"_s);
}
QString emptyMessage()
{
    return L10n::text(u"您可以尝试添加商品或服务"_s, u"您可以嘗試新增商品或服務"_s,
                      u"You can try adding a product or service"_s);
}
QString retryText()
{
    return L10n::text(u"重新加载"_s, u"重新加載"_s, u"Retry"_s);
}
QString emptyButtonText()
{
    return L10n::text(u"点击添加"_s, u"點擊新增"_s, u"Tap to add"_s);
}

// The first cart line with the goods' ID (read as text), if any.
std::optional<GoodsModel> cartItem(const QList<GoodsModel>* cart, const GoodsModel& goods)
{
    // Without a cart no goods has a line, which syncFromCart treats as quantity 0.
    if (!cart)
        return std::nullopt;
    const QString id = goods.ID();
    for (const GoodsModel& line : *cart)
        if (line.ID() == id)
            return line;
    return std::nullopt;
}

// Tests identity, not equal contents: it tells a cart line that is the list row's own object from
// a separate one with the same ID. The grid also uses it to see whether a built cell still belongs
// to its row.
bool sameObject(const GoodsModel& a, const GoodsModel& b)
{
    return a.values().isSameObject(b.values());
}

// The quantity on a cell's corner in the wide grid. The number is painted, not a label: the cell's
// spoken description already says the quantity through its stepper.
class QuantityBadge : public QWidget
{
public:
    QuantityBadge(const QString& id, QWidget* parent) : QWidget(parent)
    {
        setObjectName(u"goodsSale.quantityBadge:"_s + id);
        // Clicks go through the badge to the cell it covers.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        text_ = new QWidget(this);
        text_->setObjectName(u"goodsSale.quantityBadgeLabel:"_s + id);
        text_->setAttribute(Qt::WA_TransparentForMouseEvents);
        text_->setAttribute(Qt::WA_NoSystemBackground);
    }
    // Fits the badge to its number: the height is the bold font's height plus 4 but at least 20,
    // so a font 14 high gives 20 and one 18 high gives 22. The width depends on the text, so
    // updateBadge has to move the badge after this call.
    void setNumber(qint64 n)
    {
        const QString text = QString::number(n);
        // The child draws nothing itself; it carries the number as a property, and paintEvent
        // reads it from there.
        text_->setProperty("text", text);
        const int h = std::max(20, QFontMetrics(numberFont()).height() + 4);
        resize(CountPill::width(numberFont(), text, h), h);
        text_->setGeometry(rect());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        CountPill::paint(p, this, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), numberFont(),
                         text_->property("text").toString());
    }

private:
    QFont numberFont() const
    {
        QFont f = font();
        f.setBold(true);
        return f;
    }

    QWidget* text_ = nullptr;
};

// ---- The grid ---------------------------------------------------------------------------------

// Only the rows in view (and a band around them) exist as widgets: a cart page loads hundreds of
// goods, and a quantity change must not rebuild them all.
class GoodsSaleGrid : public QAbstractScrollArea
{
public:
    // What the grid needs from the view. The grid itself knows neither the cart nor the paging.
    struct Hooks
    {
        // Must return a cell: place uses the result without a null test.
        std::function<GoodsSaleCell*(const GoodsModel&, QWidget* parent)> makeCell;
        // Syncs the row's model from the cart before it is shown again.
        std::function<void(const GoodsModel&)> sync;
        // Can be called again and again while the end is near, so the receiver has to ignore calls
        // during a load or after the last page.
        std::function<void()> nearEnd;
        std::function<void()> pulledAtTop;
    };

    // The list behind items is borrowed, not copied. It is read again in itemsChanged, so it has
    // to be alive whenever that or reset runs.
    GoodsSaleGrid(const QList<GoodsModel>* items, Hooks hooks, QWidget* parent)
        : QAbstractScrollArea(parent), items_(items), hooks_(std::move(hooks))
    {
        setObjectName(u"goods-sale-grid"_s);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        footer_ = new QLabel(viewport());
        footer_->setObjectName(u"goods-sale-footer"_s);
        footer_->setAlignment(Qt::AlignCenter);
        footer_->hide();
        // Each scroll step moves the built rows, builds those that come into range, and checks
        // whether the next page is due.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
            place();
            maybeNearEnd();
        });
    }

    int columns() const { return columns_; }

    // The list was replaced: every row is built anew.
    void reset()
    {
        for (Entry& e : entries_)
            drop(e);
        // Emptied before the bar moves, because setValue can run place through valueChanged, and
        // place would build the old rows again.
        entries_.clear();
        rowHeights_.clear();
        verticalScrollBar()->setValue(0);
        itemsChanged();
    }

    // Rows were appended or the loading state changed: rows already built stay.
    void itemsChanged()
    {
        const qsizetype n = items_->size();
        // A cell stays if its row still holds the same object; otherwise it is dropped here and
        // place builds a new one for the row's new model.
        for (size_t i = 0; i < entries_.size() && i < size_t(n); ++i)
            if (entries_[i].cell && !sameObject(entries_[i].model, items_->at(qsizetype(i))))
                drop(entries_[i]);
        // Surplus cells are dropped before resize discards their entries. The viewport owns the
        // widgets, so without this they would stay on screen with nothing left to remove them.
        for (size_t i = size_t(n); i < entries_.size(); ++i)
            drop(entries_[i]);
        entries_.resize(size_t(n));
        for (qsizetype i = 0; i < n; ++i)
            entries_[size_t(i)].model = items_->at(i);
        relayout();
    }

    // An empty text hides the footer and takes its 40 pixels out of the scroll range, hence the
    // call to place.
    void setFooterText(const QString& text)
    {
        footer_->setText(text);
        place();
    }

    // The rows already built read the cart again; the others do when they are built.
    void refreshRows()
    {
        for (size_t i = 0; i < entries_.size(); ++i) {
            Entry& e = entries_[i];
            if (!e.cell)
                continue;
            // The hook takes a const model yet changes its figures, so the quantity is read after
            // it.
            hooks_.sync(e.model);
            e.cell->setQuantity(e.model.SALEQTY());
            updateBadge(e);
        }
    }

    GoodsSaleCell* cellAt(int index) const
    {
        return index >= 0 && size_t(index) < entries_.size() ? entries_[size_t(index)].cell.data() : nullptr;
    }

    // Works out columns, gaps and cell width from the style, the window and the viewport, then
    // places the rows. It has to run whenever one of these or the number of entries changes.
    void relayout()
    {
        const bool classic = uiStyleOf(AppTheme::of(this)) == UiStyle::classic;
        const int cols = GoodsSaleView::columnsFor(classic ? UiStyle::classic : UiStyle::modern,
                                                   window() ? window()->width() : width(), viewport()->width());
        const int margin = classic ? 0 : kModernMargin;
        const int rowGap = classic ? 0 : kModernGap;
        const int colGap = classic ? 0 : kModernGap;
        // A modern viewport 1000 wide gets 3 columns if the window is wide enough: 1000 less 16
        // for the margins and 24 for two gaps leaves 960, so each cell is 320 wide. The lower
        // limit of 1 covers a viewport that has no width yet.
        const int cellWidth = std::max(1, (viewport()->width() - 2 * margin - (cols - 1) * colGap) / cols);
        // Measured heights hold for one cell width, so a change clears them. colGap_ needs no
        // test, since it has the same value as rowGap_ in both styles.
        if (cols != columns_ || cellWidth != cellWidth_ || margin != margin_ || rowGap != rowGap_) {
            columns_ = cols;
            cellWidth_ = cellWidth;
            margin_ = margin;
            rowGap_ = rowGap;
            colGap_ = colGap;
            rowHeights_.clear();
        }
        // Rounded up so that a part-filled last row counts: 10 entries in 3 columns make 4 rows.
        // Rows added by the resize start at height 0, which means not measured yet.
        const size_t rows = (entries_.size() + size_t(columns_) - 1) / size_t(columns_);
        rowHeights_.resize(rows, 0);
        place();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        relayout();
    }
    void showEvent(QShowEvent* event) override
    {
        QAbstractScrollArea::showEvent(event);
        // The column count follows the window's width as well as the grid's own.
        if (window() != watched_) {
            // The grid can be shown in a different window than before; the former one must no
            // longer trigger a layout here.
            if (watched_)
                watched_->removeEventFilter(this);
            watched_ = window();
            watched_->installEventFilter(this);
        }
        relayout();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == watched_ && event->type() == QEvent::Resize)
            relayout();
        return QAbstractScrollArea::eventFilter(watched, event);
    }
    bool viewportEvent(QEvent* event) override
    {
        // The viewport has no layout, so Qt posts this event to it when a visible cell's size hint
        // changes. Placing the rows again measures that cell anew.
        if (event->type() == QEvent::LayoutRequest)
            place();
        return QAbstractScrollArea::viewportEvent(event);
    }
    // The hook is called for each upward wheel event at the top, so it has to ignore those that
    // arrive during a load.
    void wheelEvent(QWheelEvent* event) override
    {
        // Scrolling up past the top stands for the pull of the refresh header on the desktop.
        if (event->angleDelta().y() > 0 && verticalScrollBar()->value() == 0 && hooks_.pulledAtTop)
            hooks_.pulledAtTop();
        QAbstractScrollArea::wheelEvent(event);
    }
    // Nothing to do here: place, run by the bar's valueChanged, sets the geometry of the cells
    // itself.
    void scrollContentsBy(int, int) override {}

private:
    // One item of the list, at the same index as in items_, with its widgets. A null cell means
    // the row is not built at present.
    struct Entry
    {
        GoodsModel model;
        QPointer<GoodsSaleCell> cell;
        QPointer<QuantityBadge> badge;
    };

    void drop(Entry& e)
    {
        // Later, not now: the row's own stepper may be the one reporting.
        if (e.cell) {
            // Hidden at once, because the widget lives on until the event loop deletes it and
            // would otherwise cover its replacement.
            e.cell->hide();
            e.cell->deleteLater();
        }
        if (e.badge) {
            e.badge->hide();
            e.badge->deleteLater();
        }
        // Cleared now rather than when the deletion happens, so that place can build a new cell
        // for the row straight away.
        e.cell = nullptr;
        e.badge = nullptr;
    }

    // The height assumed for a row that was never measured: that of the first measured row or,
    // before there is one, a fixed value for the cell's look. A wrong guess affects only positions
    // and the scroll range until the row is built.
    int estimate() const
    {
        for (int h : rowHeights_)
            if (h > 0)
                return h;
        return GoodsSaleCell::lookFor(cellWidth_) == GoodsSaleCell::Look::fixed ? 70 : 118;
    }

    // A badge needs at least two columns and a quantity of 1 or more. It is created when first
    // needed, and hidden, not deleted, when the quantity falls to 0.
    void updateBadge(Entry& e)
    {
        const qint64 q = e.model.SALEQTY();
        if (columns_ < 2 || q < 1) {
            if (e.badge)
                e.badge->hide();
            return;
        }
        if (!e.badge)
            e.badge = new QuantityBadge(e.model.ID(), viewport());
        e.badge->setNumber(q);
        if (e.cell) {
            const QRect g = e.cell->geometry();
            // The badge sticks out of the cell's top right corner by half the margin. For a cell
            // at x 8 and 320 wide, with a margin of 8, a badge 20 wide goes to 328 - 20 + 4 = 312
            // and ends 4 pixels beyond the cell.
            e.badge->move(g.right() + 1 - e.badge->width() + margin_ / 2, g.top() - margin_ / 2);
        }
        // Asked relative to the viewport, so the answer is right even while the stack shows
        // another page and the grid itself is hidden.
        e.badge->setVisible(e.cell && e.cell->isVisibleTo(viewport()));
        // A cell built later is stacked above older siblings, so the badge is brought to the front
        // each time.
        e.badge->raise();
    }

    // Builds the rows in view, measures them, drops the ones far out of view and sets the range.
    void place()
    {
        // setRange below can change the bar's value, and valueChanged then calls place again. That
        // inner call stops here; the new value is picked up after the range is set.
        if (placing_)
            return;
        placing_ = true;
        const int top = verticalScrollBar()->value();
        const int vh = viewport()->height();
        const int cols = columns_;
        const size_t rows = rowHeights_.size();
        const int fallback = estimate();
        // Heights of rows built so far are measured; the others are estimated.
        int y = margin_;
        for (size_t r = 0; r < rows; ++r) {
            const int h0 = rowHeights_[r] > 0 ? rowHeights_[r] : fallback;
            // With top at 500 and a viewport 600 high, a row 118 high is built when its y lies
            // between 182 and 1300. Both ends include the overscan of 200.
            const bool wanted = y + h0 >= top - kOverscan && y <= top + vh + kOverscan;
            int h = h0;
            if (wanted) {
                h = 0;
                // Two passes over the row: its height is that of its tallest cell, so all its
                // cells are measured before one gets its geometry.
                for (int c = 0; c < cols; ++c) {
                    const size_t i = r * size_t(cols) + size_t(c);
                    if (i >= entries_.size())
                        break;
                    Entry& e = entries_[i];
                    if (!e.cell) {
                        // The cart's figures go into the model first, so that the new cell starts
                        // with the right quantity.
                        hooks_.sync(e.model);
                        e.cell = hooks_.makeCell(e.model, viewport());
                    }
                    h = std::max(h, e.cell->heightForWidth(cellWidth_));
                }
                rowHeights_[r] = h;
                for (int c = 0; c < cols; ++c) {
                    const size_t i = r * size_t(cols) + size_t(c);
                    if (i >= entries_.size())
                        break;
                    Entry& e = entries_[i];
                    // y counts from the start of the content; taking off top turns it into a
                    // position in the viewport.
                    e.cell->setGeometry(margin_ + c * (cellWidth_ + colGap_), y - top, cellWidth_, h);
                    e.cell->show();
                    // Comes after setGeometry and show, because the badge reads the cell's
                    // position and visibility.
                    updateBadge(e);
                }
            } else {
                // The cells go but the measured height stays in rowHeights_, so the rows below
                // keep their positions and scrolling does not jump.
                for (int c = 0; c < cols; ++c) {
                    const size_t i = r * size_t(cols) + size_t(c);
                    if (i < entries_.size() && (entries_[i].cell || entries_[i].badge))
                        drop(entries_[i]);
                }
            }
            y += h + (r + 1 < rows ? rowGap_ : 0);
        }
        y += margin_;
        if (!footer_->text().isEmpty()) {
            footer_->setGeometry(0, y - top, viewport()->width(), 40);
            footer_->show();
            y += 40;
        } else {
            footer_->hide();
        }
        content_ = y;
        QScrollBar* bar = verticalScrollBar();
        bar->setPageStep(vh);
        bar->setSingleStep(40);
        // Content 2000 high in a viewport of 600 gives a range of 0 to 1400. A bar that stood at
        // 1500 is moved to 1400 here.
        bar->setRange(0, std::max(0, content_ - vh));
        // Cleared before the value is compared, or the repeated call to place would return at
        // once.
        placing_ = false;
        // A clamp of the range moved the rows: place them again at the new offset.
        if (bar->value() != top)
            place();
        // Rows that do not fill the grid leave nothing to scroll: the next page comes unasked.
        else if (bar->maximum() - bar->value() <= 70 && !nearEndPending_) {
            // The request is queued so that no load starts in the middle of a layout pass, and the
            // flag keeps a single request waiting however often place runs.
            nearEndPending_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Reset first: the hook can lead to another place, which must be able to queue
                    // the next request.
                    nearEndPending_ = false;
                    maybeNearEnd();
                },
                Qt::QueuedConnection);
        }
    }

    // Within 70 pixels of the end counts as near: with a maximum of 1400, an offset of 1340 asks
    // for more. Content that fits the viewport has a maximum of 0 and qualifies as well.
    void maybeNearEnd()
    {
        QScrollBar* bar = verticalScrollBar();
        if (hooks_.nearEnd && bar->maximum() - bar->value() <= 70)
            hooks_.nearEnd();
    }

    const QList<GoodsModel>* items_;
    Hooks hooks_;
    std::vector<Entry> entries_;
    // One height per row, 0 until the row has been measured at the current cell width.
    std::vector<int> rowHeights_;
    int columns_ = 1;
    int cellWidth_ = 1;
    int margin_ = 0;
    int rowGap_ = 0;
    int colGap_ = 0;
    int content_ = 0;
    bool placing_ = false;
    bool nearEndPending_ = false;
    QLabel* footer_ = nullptr;
    // The window whose resizes are followed; the pointer turns null if that window is destroyed
    // first.
    QPointer<QWidget> watched_;
};

} // namespace

// ---- The view's state -------------------------------------------------------------------------

struct GoodsSaleView::State
{
    // Unset until the first search or scan. From then on it is sent with each page request, even
    // when the text is empty.
    std::optional<QString> filter;
    std::optional<QString> typeId;
    bool scanGunMode = false;
    // The shop that applied when the barcode queue was last valid; shopChanged compares against
    // it.
    QString barcodeShopId;
    std::unique_ptr<DesktopGoodsBarcodeQueue> barcodeQueue;
    PagedListController<GoodsModel>* list = nullptr;

    QVBoxLayout* column = nullptr;
    LegacySearchBar* search = nullptr;
    // Kept apart from the bar: the filter still hears the field while the bar is being destroyed,
    // when the bar can no longer be asked for it.
    QLineEdit* searchField = nullptr;
    QWidget* scanRow = nullptr;
    QCheckBox* scanCheck = nullptr;
    GoodsTypeSidebar* sidebar = nullptr;
    QStackedLayout* stack = nullptr;
    GoodsSaleGrid* grid = nullptr;
    EmptyView* empty = nullptr;
    PaintedButton* addButton = nullptr;
    // The load count the grid last took its rows from; -1 stands for none yet.
    int shownLoadCount = -1;
    // The failure of the last first-page load, while no later load has landed: an empty grid
    // then says it failed rather than that nothing matched.
    QString failure;
    int failedLoadCount = -1;
    // Set when the type sidebar fails and cleared by the next type choice. Meanwhile retry asks
    // the sidebar, not the list.
    bool typesFailed = false;
    QWidget* failed = nullptr;
};

// A controller that goes before its view leaves the view nothing to write to when it goes.
GoodsSaleController::~GoodsSaleController()
{
    // A view that has since been given another controller keeps that one.
    if (view_ && view_->options_.controller == this)
        view_->options_.controller = nullptr;
}

// With no view attached the task simply finishes.
QCoro::Task<void> GoodsSaleController::loadData()
{
    if (view_)
        co_await view_->loadData();
}

GoodsSaleView::GoodsSaleView(Options options, QWidget* parent)
    : QWidget(parent), d_(std::make_unique<State>()), options_(std::move(options))
{
    setObjectName(u"GoodsSaleView"_s);
    if (options_.controller)
        options_.controller->view_ = this;
    // Recorded before the signal is connected, so that a session change which leaves the shop as
    // it was does not disturb the queue.
    d_->barcodeShopId = currentShopId();
    connect(&Session::instance(), &Session::changed, this, [this] { shopChanged(); });
    setupContent();
}

GoodsSaleView::~GoodsSaleView()
{
    // The search bar follows focus changes; its field must not hand the focus on while it goes.
    releaseSearchFocus();
    if (options_.controller && options_.controller->view_ == this)
        options_.controller->view_ = nullptr;
    // The queue and the list are disposed of while State still exists, since their callbacks read
    // it.
    if (d_->barcodeQueue)
        d_->barcodeQueue->dispose();
    if (d_->list)
        d_->list->dispose();
}

void GoodsSaleView::setupContent()
{
    d_->column = new QVBoxLayout(this);
    d_->column->setContentsMargins(0, 0, 0, 0);
    d_->column->setSpacing(0);
    buildHeader();

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    d_->sidebar =
        new GoodsTypeSidebar(GoodsTypeSidebar::Options{.onChanged = [this](const QString& id) { typeChanged(id); },
                                                       .showManage = true,
                                                       .showErrors = options_.showErrors,
                                                       .onFailed = [this](std::exception_ptr e) { typesFailed(e); },
                                                       .width = kSidebarWidth,
                                                       .axis = GoodsTypeSidebar::Axis::vertical},
                             this);
    body->addWidget(d_->sidebar);

    auto* pane = new QWidget(this);
    d_->stack = new QStackedLayout(pane);
    // list() creates the controller at this point, so the hooks below can use d_->list without a
    // null test.
    d_->grid = new GoodsSaleGrid(
        &list()->items,
        GoodsSaleGrid::Hooks{.makeCell = [this](const GoodsModel& m, QWidget* parent) { return makeCell(m, parent); },
                             .sync = [this](const GoodsModel& m) { syncFromCart(m); },
                             .nearEnd =
                                 [this] {
                                     PagedListController<GoodsModel>* l = d_->list;
                                     // Asks for a page only after a load has brought rows, while
                                     // more pages remain and none is on its way. The grid calls
                                     // this hook freely and relies on these tests.
                                     if (l->loaded() && l->itemCount() > 0 && !l->isLastPage() && !l->loading())
                                         l->loadMore();
                                 },
                             .pulledAtTop =
                                 [this] {
                                     if (!d_->list->loading())
                                         d_->list->beginRefresh();
                                 }},
        pane);
    d_->stack->addWidget(d_->grid);

    d_->empty = new EmptyView(emptyTitle(), emptyMessage(), pane);
    auto* emptyColumn = static_cast<QVBoxLayout*>(d_->empty->layout());
    emptyColumn->insertWidget(1, AppImages::image(u"g商品"_s, ImageOptions{.width = 120, .height = 120}), 0,
                              Qt::AlignHCenter);
    d_->addButton = new PaintedButton(emptyButtonText(), PaintedButton::filledLook([](const QWidget* w) {
                                          return AppTheme::of(w).scheme.secondaryContainer;
                                      }),
                                      d_->empty);
    d_->addButton->setObjectName(u"goods-sale-add"_s);
    d_->addButton->setMinimumSize(64, 48);
    connect(d_->addButton, &QPushButton::clicked, this, [this] { PageRoutes::open(u"AddGoodsPage"_s, this); });
    // The spacing and the button both go before the layout's last item. count() is read anew for
    // the button, because the spacing has added an item.
    emptyColumn->insertSpacing(emptyColumn->count() - 1, 16);
    emptyColumn->insertWidget(emptyColumn->count() - 1, d_->addButton, 0, Qt::AlignHCenter);
    d_->stack->addWidget(d_->empty);
    body->addWidget(pane, 1);
    d_->column->addLayout(body, 1);

    bindPagedListRefresh(this, d_->list);
    connect(d_->list, &PagedListNotifier::changed, this, [this] { listChanged(); });
    // The footer state has a signal of its own, and listChanged is also where its text is set.
    if (auto* r = d_->list->refreshController())
        connect(r, &PullRefreshController::footerChanged, this, [this] { listChanged(); });
}

void GoodsSaleView::releaseSearchFocus()
{
    // Without a focus widget isAncestorOf gets null and returns false, so clearFocus is called on
    // a real widget.
    if (d_->search && d_->search->isAncestorOf(QApplication::focusWidget()))
        QApplication::focusWidget()->clearFocus();
}

// Runs at setup and again when the interface code changes, because the search button and the scan
// row depend on scanGunCapable.
void GoodsSaleView::buildHeader()
{
    releaseSearchFocus();
    // Deleted at once rather than later: a deleted widget leaves the column layout, so the new
    // ones can take positions 0 and 1.
    delete d_->search;
    delete d_->scanRow;
    // An interface without scan gun support returns early below, and setScanGunMode and
    // retranslate then rely on a null scanCheck.
    d_->scanRow = nullptr;
    d_->scanCheck = nullptr;
    const bool capable = scanGunCapable();
    d_->search = new LegacySearchBar(LegacySearchBar::Options{.hint = searchHint(),
                                                              .onSearch = [this](const QString& text) { search(text); },
                                                              .onScan = [this] { scan(); },
                                                              .searchButton = capable},
                                     this);
    d_->search->setObjectName(u"goods-sale-search"_s);
    d_->searchField = d_->search->field();
    d_->searchField->installEventFilter(this);
    d_->column->insertWidget(0, d_->search);
    if (!capable)
        return;
    d_->scanRow = new QWidget(this);
    auto* row = new QHBoxLayout(d_->scanRow);
    row->setContentsMargins(12, 0, 12, 4);
    d_->scanCheck = new QCheckBox(scanGunModeText(), d_->scanRow);
    d_->scanCheck->setObjectName(u"goods-sale-scan-gun-mode"_s);
    // Set before the signal is connected, so restoring the mode does not call setScanGunMode.
    d_->scanCheck->setChecked(d_->scanGunMode);
    d_->scanCheck->setMinimumHeight(40);
    connect(d_->scanCheck, &QCheckBox::toggled, this, [this](bool on) { setScanGunMode(on); });
    row->addWidget(d_->scanCheck);
    row->addStretch(1);
    d_->column->insertWidget(1, d_->scanRow);
}

void GoodsSaleView::setOptions(Options options)
{
    // Compared before options_ is overwritten by the move below.
    const bool interfaceChanged = options.interfaceCode != options_.interfaceCode;
    if (options.controller != options_.controller) {
        // A view detaches itself only from a controller that still points to it; another view may
        // have taken that controller over.
        if (options_.controller && options_.controller->view_ == this)
            options_.controller->view_ = nullptr;
        if (options.controller)
            options.controller->view_ = this;
    }
    options_ = std::move(options);
    // Comes after the assignment, because currentShopId reads the shop from options_.
    shopChanged();
    if (interfaceChanged) {
        // Reset before buildHeader, which sets the new check box from this flag.
        d_->scanGunMode = false;
        if (d_->barcodeQueue)
            d_->barcodeQueue->invalidate();
        buildHeader();
    }
    // Built cells take their quantity from the new cart. No page is requested here: a changed
    // interface code or shop is used by the next load.
    d_->grid->refreshRows();
}

PagedListController<GoodsModel>* GoodsSaleView::list()
{
    if (d_->list)
        return d_->list;
    QPointer<GoodsSaleView> self = this;
    d_->list = new PagedListController<GoodsModel>(
        [this](int page) {
            // The query is put together anew for each page from the current state, so a new filter
            // or type needs no more than a reload.
            return GoodsRequests::goodsList(
                options_.interfaceCode,
                GoodsRequests::GoodsListQuery{
                    .page = page, .filter = d_->filter, .shopId = options_.shopId, .typeId = d_->typeId});
        },
        [self](std::exception_ptr error) {
            // The controller can report an error after the view has gone, hence the guarded
            // pointer.
            if (!self)
                return;
            self->d_->failure = PagedListNotifier::errorText(error);
            // Ties the failure to the present load count; listChanged shows it only while that
            // count is unchanged.
            self->d_->failedLoadCount = self->d_->list->loadCount();
            if (self->options_.showErrors)
                Hud::message(self->d_->failure);
        });
    d_->list->setParent(this);
    return d_->list;
}

DesktopGoodsBarcodeQueue& GoodsSaleView::barcodeQueue()
{
    // Created by the first scanned code, which is why other methods test for a queue before they
    // invalidate it.
    if (!d_->barcodeQueue) {
        QPointer<GoodsSaleView> self = this;
        d_->barcodeQueue = std::make_unique<DesktopGoodsBarcodeQueue>(DesktopGoodsBarcodeQueue::withHudReports(
            [self] { return self ? self->currentShopId() : QString(); },
            [self] { return self && self->scanGunCapable() && self->d_->scanGunMode; },
            [self](const GoodsModel& goods) {
                if (!self)
                    return;
                // Brings the goods in line with the cart before one is added: if its cart line
                // holds 2, the scan asks for 3.
                self->syncFromCart(goods);
                self->changeQty(goods, goods.SALEQTY() + 1);
            }));
    }
    return *d_->barcodeQueue;
}

QString GoodsSaleView::currentShopId() const
{
    // A shop given in the options wins over the session's, even if its text is empty.
    if (options_.shopId)
        return *options_.shopId;
    return Session::instance().loginModelOrEmpty().ShopID();
}

void GoodsSaleView::shopChanged()
{
    const QString now = currentShopId();
    // This runs on each session change and each setOptions, so an unchanged shop must leave the
    // queue alone.
    if (now == d_->barcodeShopId)
        return;
    d_->barcodeShopId = now;
    if (d_->barcodeQueue)
        d_->barcodeQueue->invalidate();
}

QCoro::Task<void> GoodsSaleView::loadData()
{
    return list()->loadData();
}

void GoodsSaleView::reload()
{
    list()->reload();
}

void GoodsSaleView::typesFailed(std::exception_ptr error)
{
    // The sidebar has said it failed; the grid shows the failure in its place, as for its own page.
    d_->typesFailed = true;
    d_->failure = PagedListNotifier::errorText(error);
    // No list load has run, yet the failure takes the current count so that it passes the same
    // test in listChanged as a failed page. The list sends no signal here, so listChanged is
    // called directly.
    d_->failedLoadCount = list()->loadCount();
    listChanged();
}

void GoodsSaleView::retry()
{
    if (!d_->typesFailed) {
        reload();
        return;
    }
    // The grid got no type to load for, so the sidebar is refreshed; a type it then reports goes
    // through typeChanged, which loads the list.
    launchDetached([sidebar = QPointer<GoodsTypeSidebar>(d_->sidebar)]() -> QCoro::Task<void> {
        if (sidebar)
            co_await sidebar->refresh();
    });
}

void GoodsSaleView::typeChanged(const QString& typeId)
{
    // Cleared before the reload, so that a failure of the list itself makes retry load the list.
    d_->typesFailed = false;
    d_->typeId = typeId;
    reload();
}

void GoodsSaleView::search(const QString& text)
{
    if (scanGunCapable() && d_->scanGunMode) {
        // In scan gun mode the text is a barcode and leaves the filter alone. The field is emptied
        // and focused again, ready for the next code.
        barcodeQueue().add(text);
        QLineEdit* field = d_->search->field();
        field->clear();
        field->setFocus(Qt::OtherFocusReason);
        return;
    }
    d_->filter = text;
    reload();
}

// Where scan gun mode is supported the scan button turns it on. Elsewhere a code is scanned
// through Scanner and becomes the filter.
void GoodsSaleView::scan()
{
    if (scanGunCapable()) {
        setScanGunMode(true);
        return;
    }
    launchDetached([self = QPointer<GoodsSaleView>(this)]() -> QCoro::Task<void> {
        const std::optional<QString> code = co_await Scanner::scanBarCode(self);
        // The view may be gone by the time the scan ends, and a scan without a code leaves filter
        // and list as they were.
        if (!self || !code)
            co_return;
        self->d_->filter = *code;
        co_await self->list()->loadData();
    });
}

void GoodsSaleView::setScanGunMode(bool on)
{
    if (on != d_->scanGunMode) {
        // Entries queued before the switch must not carry over, whichever way the mode changes.
        if (d_->barcodeQueue)
            d_->barcodeQueue->invalidate();
        d_->scanGunMode = on;
        if (d_->scanCheck && d_->scanCheck->isChecked() != on) {
            // Without the blocker, toggled would call this method again from within and set the
            // focus twice.
            const QSignalBlocker block(d_->scanCheck);
            d_->scanCheck->setChecked(on);
        }
    }
    // Also runs if the mode was already on, so pressing the scan button again brings the focus
    // back. The selection lets the next code replace the text.
    if (on) {
        QLineEdit* field = d_->search->field();
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
    }
}

void GoodsSaleView::syncFromCart(const GoodsModel& model) const
{
    // Copies of a model have to share their values for this to work: writing to m is how the const
    // model gets its figures, and refreshRows reads them from its own entry afterwards.
    GoodsModel m = model;
    const std::optional<GoodsModel> line = cartItem(options_.cart, model);
    if (!line) {
        m.setSALEQTY(0);
    } else if (!sameObject(*line, model)) {
        m.setSALEQTY(line->raw(u"SALEQTY"_s));
        m.setDISCOUNTRATE(line->raw(u"DISCOUNTRATE"_s));
        m.setDISCOUNTPRICE(line->raw(u"DISCOUNTPRICE"_s));
    }
    // Runs for all three cases: no line, a separate line, and a line that is this very object and
    // needs no copying. It comes last so that it sees the cart's figures.
    PosRetailCalc::fillSaleDefaults(m);
}

void GoodsSaleView::syncFromCart()
{
    d_->grid->refreshRows();
}

// Each quantity change, from a stepper or a scan, passes through here. The new value is written to
// the cart line, or to the row's model if there is none, and then reported to the owner.
void GoodsSaleView::changeQty(const GoodsModel& model, qint64 n)
{
    // onChanged is the owner's code and may destroy the view, so self is tested before the grid is
    // touched again.
    QPointer<GoodsSaleView> self = this;
    GoodsModel target = cartItem(options_.cart, model).value_or(model);
    const qint64 q = std::max<qint64>(0, n);
    // A price that is no amount would be sold as 0.00; taking a line out stays possible.
    if (const QString problem = GoodsText::saleProblem(target); !problem.isEmpty() && q > target.SALEQTY()) {
        // If goods with a price problem stand at 2, a request for 3 ends here while 1 or 0 goes
        // on. The refresh puts the stepper back to 2.
        launchDetached([problem] { return Hud::message(problem); });
        d_->grid->refreshRows();
        return;
    }
    target.setSALEQTY(q);
    // If the cart line is a separate object, the row's model gets the quantity as well, so the two
    // agree before the owner is told.
    if (!sameObject(target, model)) {
        GoodsModel m = model;
        m.setSALEQTY(q);
    }
    if (options_.onChanged)
        options_.onChanged(target);
    if (self)
        d_->grid->refreshRows();
}

GoodsSaleCell* GoodsSaleView::makeCell(const GoodsModel& model, QWidget* parent)
{
    // Worked out once, when the cell is built. refreshRows updates quantities only.
    std::optional<QString> price;
    if (options_.priceText)
        price = options_.priceText(model);
    // The callback holds the row's model, not its cart line. changeQty looks the line up by ID at
    // each report, so lines may come and go while the cell exists.
    auto* cell = new GoodsSaleCell(model,
                                   GoodsSaleCell::Options{.onChanged = [this, model](qint64 q) { changeQty(model, q); },
                                                          .priceText = price,
                                                          .springDamping = options_.springDamping},
                                   parent);
    cell->setObjectName(u"goodsSale.cell:"_s + model.ID());
    return cell;
}

void GoodsSaleView::listChanged()
{
    PagedListController<GoodsModel>* l = d_->list;
    // The signal also comes for changes that bring no rows, such as the loading state. Rows are
    // taken over only when the load count has moved.
    if (l->loadCount() != d_->shownLoadCount) {
        // A first page replaces the rows; a next page only adds to them.
        const bool replaced = l->page() == 1;
        d_->shownLoadCount = l->loadCount();
        if (replaced)
            d_->grid->reset();
        else
            d_->grid->itemsChanged();
    }
    const PullRefreshController* r = l->refreshController();
    const RefreshIndicator footer = r ? r->footer() : RefreshIndicator::idle;
    // The footer is shown only below existing rows; without rows the empty or failure page does
    // the talking.
    d_->grid->setFooterText(l->itemCount() > 0 && footer != RefreshIndicator::idle
                                ? RefreshTexts::footer(footer, l->isLastPage())
                                : QString());
    const bool nothing = !l->loading() && l->itemCount() == 0;
    // Before the first answer this is false, so the grid stays up, blank, instead of claiming that
    // nothing was found.
    const bool empty = l->loaded() && nothing;
    // A type page that failed leaves the grid unasked: that is a failure too, never "nothing matched".
    const bool failed =
        nothing && (l->loaded() || d_->typesFailed) && !d_->failure.isEmpty() && d_->failedLoadCount == l->loadCount();
    // Must come before the stack is switched, because it creates d_->failed.
    if (failed)
        showFailure();
    // Failure is tested first, since a failed load can also count as empty. The cast gives the two
    // unrelated widget types a common pointer type.
    d_->stack->setCurrentWidget(failed ? d_->failed : empty ? static_cast<QWidget*>(d_->empty) : d_->grid);
}

void GoodsSaleView::showFailure()
{
    // The same failure text keeps the existing page, so repeated change signals do not replace the
    // retry button under the user's hand.
    if (d_->failed && d_->failed->property("failure").toString() == d_->failure)
        return;
    auto* view = new EmptyView(RefreshTexts::footer(RefreshIndicator::failed, false), d_->failure);
    view->setObjectName(u"goods-sale-failed"_s);
    view->setProperty("failure", d_->failure);
    auto* column = static_cast<QVBoxLayout*>(view->layout());
    auto* retry = new PaintedButton(
        retryText(),
        PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.secondaryContainer; }), view);
    retry->setObjectName(u"goods-sale-retry"_s);
    retry->setMinimumSize(64, 48);
    // The local button hides the method of the same name, hence the explicit this.
    connect(retry, &QPushButton::clicked, this, [this] { this->retry(); });
    column->insertSpacing(column->count() - 1, 16);
    column->insertWidget(column->count() - 1, retry, 0, Qt::AlignHCenter);
    if (d_->failed) {
        d_->stack->removeWidget(d_->failed);
        // Deleted later, as a click on this page's own retry button may still be in progress.
        d_->failed->deleteLater();
    }
    d_->failed = view;
    d_->stack->addWidget(view);
}

// Decides whether scan gun mode exists at all: the header, the scan button, the search and the
// barcode queue go by it.
bool GoodsSaleView::scanGunCapable() const
{
    return options_.interfaceCode == kDefaultInterfaceCode;
}

bool GoodsSaleView::scanGunMode() const
{
    return d_->scanGunMode;
}

int GoodsSaleView::columnCount() const
{
    return d_->grid->columns();
}

QList<GoodsModel> GoodsSaleView::items() const
{
    return d_->list ? d_->list->items : QList<GoodsModel>();
}

int GoodsSaleView::columnsFor(UiStyle style, double windowWidth, double gridWidth)
{
    if (style == UiStyle::classic || windowWidth < kMinGridWindow || !std::isfinite(gridWidth)
        || gridWidth < kMinGridWidth)
        return 1;
    // Gives the most columns whose cells are at least 240 wide: each takes 240 plus a gap of 12,
    // hence 252. A grid 507 wide has one column, 508 has two of 240, and from 1012 on it stays at
    // four. The finite test above keeps infinity and NaN out of the conversion to int.
    return std::clamp(int(std::floor((gridWidth - 2 * kModernMargin + kModernGap) / 252)), 1, 4);
}

void GoodsSaleView::retranslate()
{
    d_->search->field()->setPlaceholderText(searchHint());
    // The check box exists only for an interface that supports scan gun mode.
    if (d_->scanCheck)
        d_->scanCheck->setText(scanGunModeText());
    d_->addButton->setText(emptyButtonText());
    if (auto* heading = d_->empty->findChild<QLabel*>(u"emptyHeading"_s))
        heading->setText(emptyTitle());
    if (auto* message = d_->empty->findChild<QLabel*>(u"emptyMessage"_s))
        message->setText(emptyMessage());
}

bool GoodsSaleView::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the search field ends a search or a scanned code; the page's own Enter shortcut
    // (checkout) must not take it.
    if (event->type() == QEvent::ShortcutOverride && watched == d_->searchField) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Accepting the override makes Qt deliver the key to the field as a normal key press
            // instead of triggering the shortcut.
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A theme change can switch the style, and with it the margins, gaps and column count, so the grid
// is laid out again.
bool GoodsSaleView::event(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (isThemeChange(event))
        d_->grid->relayout();
    return QWidget::event(event);
}

// The grid and its viewport do not fill their own background, so this colour shows between and
// around the cells.
void GoodsSaleView::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    p.fillRect(rect(), uiStyleOf(t) == UiStyle::classic ? t.scaffoldBackground : t.scheme.surfaceContainerLow);
}
