/*
 * Shows a paged list in a scroll area, with a header label, the rows and a footer label stacked in
 * one column. The controller's changed signal runs rebuild, which either adds a further page to
 * the last row block or empties the rows and fills them again with a block, the empty view or the
 * failure view. Indicator changes run only updateChrome and leave the rows alone. Pulls and
 * shortcuts go through beginRefresh to the handler set here, which loads page 1; the answer
 * returns as another changed signal. The built* fields remember what the last rebuild left, so
 * they must be updated with it.
 */
#include "core/ui/list/paged_list_view.h"

#include "core/l10n/l10n.h"
#include "core/ui/list/lazy_row_block.h"
#include "core/ui/list/paged_scroll.h"
#include "core/ui/list/row_box_layout.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/ui_colors.h"
#include "core/utils/detached_task.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

EmptyView::EmptyView(const QString& title, const QString& message, QWidget* parent) : QFrame(parent)
{
    setObjectName(u"EmptyView"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(30, 16, 30, 16);
    column->addStretch(1);
    auto* headingLabel = new QLabel(heading(title, message), this);
    headingLabel->setObjectName(u"emptyHeading"_s);
    headingLabel->setAlignment(Qt::AlignCenter);
    const AppTheme& t = AppTheme::of(parent);
    headingLabel->setFont(UiText::font(t, UiText::withWeight(t.textTheme.titleMedium, 600)));
    column->addWidget(headingLabel);
    // With only one of the two texts given, heading() already shows it, and a second label would
    // repeat it.
    if (!title.isEmpty() && !message.isEmpty()) {
        // A failure's text may come from the server, at any length.
        auto* text = new ElidedLabel(message, 6, this);
        text->setObjectName(u"emptyMessage"_s);
        text->setAlignment(Qt::AlignCenter);
        const AppTheme& theme = AppTheme::of(parent);
        UiText::apply(text, theme, theme.textTheme.bodyMedium, theme.scheme.onSurfaceVariant);
        column->addSpacing(8);
        column->addWidget(text);
    }
    column->addStretch(1);
}

QString EmptyView::heading(const QString& title, const QString& message)
{
    if (!title.isEmpty())
        return title;
    if (!message.isEmpty())
        return message;
    return L10n::text(u"暂无数据"_s, u"暫無資料"_s, u"No data available"_s);
}

QString RefreshTexts::header(RefreshIndicator state)
{
    switch (state) {
    case RefreshIndicator::idle:
        return L10n::text(u"下拉可以刷新"_s, u"下拉即可重新整理"_s, u"Pull down to refresh"_s);
    case RefreshIndicator::processing:
        return L10n::text(u"正在刷新数据中..."_s, u"正在重新整理資料..."_s, u"Refreshing..."_s);
    case RefreshIndicator::processed:
        return L10n::text(u"刷新完成"_s, u"重新整理完成"_s, u"Refresh complete"_s);
    case RefreshIndicator::noMore:
        return L10n::text(u"没有更多数据"_s, u"沒有更多資料"_s, u"No more data"_s);
    case RefreshIndicator::failed:
        return L10n::text(u"刷新失败"_s, u"重新整理失敗"_s, u"Refresh failed"_s);
    }
    return {};
}

QString RefreshTexts::footer(RefreshIndicator state, bool isLastPage)
{
    // The last page wins over the state: a first page that is also the last leaves the footer idle
    // after resetFooter, and it must not invite a further pull.
    if (isLastPage || state == RefreshIndicator::noMore)
        return L10n::text(u"已经全部加载完毕"_s, u"已載入全部資料"_s, u"All items loaded"_s);
    switch (state) {
    case RefreshIndicator::processing:
        return L10n::text(u"正在加载更多的数据..."_s, u"正在載入更多資料..."_s, u"Loading more..."_s);
    case RefreshIndicator::failed:
        return L10n::text(u"加载失败"_s, u"載入失敗"_s, u"Loading failed"_s);
    case RefreshIndicator::processed:
        return L10n::text(u"加载完成"_s, u"載入完成"_s, u"Load complete"_s);
    // Only idle gets here, since noMore was answered above.
    default:
        return L10n::text(u"上拉可以加载更多"_s, u"上拉即可載入更多"_s, u"Pull up to load more"_s);
    }
}

QString PagedListView::loadedAnnouncement(int count)
{
    const QString n = QString::number(count);
    const QString en = count == 0 ? u"No items loaded"_s : count == 1 ? u"1 item loaded"_s : n + u" items loaded"_s;
    return L10n::text(u"已加载 "_s + n + u" 条"_s, u"已載入 "_s + n + u" 筆"_s, en);
}

void bindPagedListRefresh(QWidget* host, PagedListNotifier* controller)
{
    // Weak, because the shortcuts belong to the host and may be pressed after the controller is
    // gone.
    const QPointer<PagedListNotifier> guarded(controller);
    // On macOS Qt reads Command as Control and the Control key as Meta: both reload there too.
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R), QKeySequence(Qt::META | Qt::Key_R)}) {
        auto* refresh = new QShortcut(key, host);
        // Works only while the host or one of its children has the focus, so two lists in one
        // window do not both claim the key.
        refresh->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(refresh, &QShortcut::activated, host, [guarded] {
            if (guarded)
                launchDetached([guarded] { return guarded->beginRefresh(); });
        });
    }
    // A refresh always reloads from the first page.
    controller->setRefreshHandler([guarded] {
        // QCoro tasks start when called, so the load runs although nobody waits for the returned
        // task.
        if (guarded)
            guarded->loadData();
    });
}

// Counts the rows the blocks stand for, whether or not their widgets exist yet. Other widgets,
// such as the empty view, add nothing.
int rowsInBlocks(const QBoxLayout* rows)
{
    int n = 0;
    for (int i = 0; i < rows->count(); ++i)
        if (auto* block = qobject_cast<LazyRowBlock*>(rows->itemAt(i)->widget()))
            n += block->count();
    return n;
}

QList<QWidget*> builtRowsInBlocks(const QBoxLayout* rows)
{
    QList<QWidget*> out;
    for (int i = 0; i < rows->count(); ++i)
        if (auto* block = qobject_cast<LazyRowBlock*>(rows->itemAt(i)->widget()))
            out += block->builtRows();
    return out;
}

namespace {

// Grown to hold the new rows first: laid out in its old height, every row above them would be
// squeezed to fit and then stretched back once the scroll area resized it.
void growToRows(QWidget* body)
{
    // A hidden body is laid out when it is shown, so there is nothing to grow yet.
    if (!body->isVisible())
        return;
    QLayout* column = body->layout();
    const int width = body->width();
    // Wrapped text makes the height depend on the width, so the column is measured at the width it
    // has now.
    const int needed =
        column->hasHeightForWidth() ? column->totalHeightForWidth(width) : column->totalSizeHint().height();
    // Only ever grows; shrinking is left to the scroll area.
    if (needed > body->height())
        body->resize(width, needed);
    column->activate();
}

} // namespace

LazyRowBlock* addRowBlock(QWidget* body, QBoxLayout* rows, int first, int count, std::function<QWidget*(int)> builder)
{
    if (count <= 0)
        return nullptr;
    auto* block = new LazyRowBlock(first, count, std::move(builder), rows->spacing(), body);
    rows->addWidget(block);
    // Shown before the measuring: a layout gives hidden widgets no room, so growToRows would miss
    // the new block.
    block->show();
    growToRows(body);
    return block;
}

LazyRowBlock* appendRows(QWidget* body, QBoxLayout* rows, int first, int count, std::function<QWidget*(int)> builder)
{
    if (count <= 0)
        return nullptr;
    // One block for the whole list: a block a page made every pass over the blocks, and every
    // scroll step, cost more with each page loaded.
    QLayoutItem* last = rows->count() > 0 ? rows->itemAt(rows->count() - 1) : nullptr;
    auto* block = last ? qobject_cast<LazyRowBlock*>(last->widget()) : nullptr;
    // Extending works only when the block ends where the new rows begin: a block of rows 0 to 19
    // takes first = 20, but any other start gets a block of its own. An extended block keeps the
    // builder it was created with, and the one passed here goes unused.
    if (!block || block->first() + block->count() != first)
        return addRowBlock(body, rows, first, count, std::move(builder));
    block->extend(count);
    growToRows(body);
    return block;
}

QSize ListColumn::sizeHint() const
{
    QLayout* column = layout();
    if (!column || !column->hasHeightForWidth() || width() <= 0)
        return QWidget::sizeHint();
    // The height from totalHeightForWidth has these margins in it already, while the layout's own
    // width hint does not.
    const QMargins m = contentsMargins();
    return {column->sizeHint().width() + m.left() + m.right(), column->totalHeightForWidth(width())};
}

QSize ListColumn::minimumSizeHint() const
{
    // The full height is also the minimum, so the scroll area scrolls the column instead of
    // squeezing its rows.
    return {QWidget::minimumSizeHint().width(), sizeHint().height()};
}

QSize PagedListView::sizeHint() const
{
    const int f = 2 * frameWidth();
    const int line = fontMetrics().height();
    // A short list asks only for its body; a long one stops at 36 by 24 line heights, which is 576
    // by 384 for a line of 16.
    return (body_->sizeHint() + QSize(f, f)).boundedTo(QSize(36 * line, 24 * line));
}

PagedListView::PagedListView(PagedListNotifier* controller, RowBuilder rowBuilder, QWidget* emptyView, QWidget* parent)
    : QScrollArea(parent), controller_(controller), rowBuilder_(std::move(rowBuilder)), empty_(emptyView)
{
    setObjectName(u"PagedListView"_s);
    // The body follows the width of the viewport, which the height-for-width measuring of
    // ListColumn relies on.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // No Tab stop of its own, with nothing to show for it: the rows take the Tab, and the keys
    // that scroll reach the list from the row that holds the focus.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(L10n::text(u"刷新"_s, u"重新整理"_s, u"Refresh"_s));
    body_ = new ListColumn;
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    header_ = new QLabel(body_);
    header_->setObjectName(u"pagedListHeader"_s);
    header_->setAlignment(Qt::AlignCenter);
    header_->hide();
    column->addWidget(header_);
    rows_ = new QVBoxLayout;
    rows_->setSpacing(0);
    column->addLayout(rows_);
    footer_ = new QLabel(body_);
    footer_->setObjectName(u"pagedListFooter"_s);
    footer_->setMinimumHeight(40);
    footer_->setContentsMargins(16, 0, 16, 0);
    column->addWidget(footer_);
    // Takes up the spare height, so a short list stays at the top.
    column->addStretch(1);
    setWidget(body_);
    // The empty view is ours from the start: a list that is never empty must still take it along.
    if (empty_ && !empty_->parentWidget()) {
        empty_->hide();
        empty_->setParent(body_);
    }
    bindPagedListRefresh(this, controller);
    connect(controller, &PagedListNotifier::changed, this, &PagedListView::rebuild);
    PagedScroll::bind(this, controller);
    if (auto* r = controller->refreshController()) {
        connect(r, &PullRefreshController::headerChanged, this, &PagedListView::updateChrome);
        connect(r, &PullRefreshController::footerChanged, this, &PagedListView::updateChrome);
    }
    // The controller may have loaded before this view existed, and no signal would come for that.
    rebuild();
}

void PagedListView::rebuild()
{
    if (!controller_)
        return;
    const int count = controller_->itemCount();
    // A load that failed is no empty list: it says why and offers to try again.
    const bool failed = LoadFailureView::failedFirstLoad(*controller_, count);
    // Until the first answer or failure loaded() is false, so neither view appears and only the
    // header tells that a load is running.
    const bool empty = controller_->loaded() && count == 0 && !failed;
    // A page loaded onto the same list only adds rows; anything else (a reload, an edit in
    // place) may have changed any row, so all are built again.
    // Only a further page counts: a notifier that reloads page 1 without a new generation replaces its rows.
    const bool appended = !empty && !builtEmpty_ && controller_->page() > 1
        && controller_->generation() == builtGeneration_ && controller_->loadCount() != builtLoadCount_
        && count > builtCount_ && rowsInBlocks(rows_) == builtCount_;
    // With 20 rows built, page 2 raises the load count and brings the count to 40 in the same
    // generation, so rows 0 to 19 stay. Had an item been edited in place, the load count would be
    // unchanged and everything would go.
    if (!appended) {
        while (QLayoutItem* item = rows_->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                // A block that goes builds no more rows of the old list.
                if (auto* block = qobject_cast<LazyRowBlock*>(w))
                    block->truncate(0);
                // Hidden at once: until their deletion runs they would still be painted.
                w->hide();
                // The empty and failure views serve later rebuilds and are only hidden. Rows are
                // deleted later, not now, because a click inside one may have led here and its
                // handler still has to return.
                if (w != empty_ && w != failure_)
                    w->deleteLater();
            }
            // takeAt hands over the layout item, which does not own its widget, so the two are
            // freed separately.
            delete item;
        }
        builtCount_ = 0;
    }
    if (failed) {
        // The cast holds because failureView() creates nothing but a LoadFailureView.
        LoadFailureView* view = static_cast<LoadFailureView*>(failureView());
        view->setFailure(controller_->loadFailure());
        rows_->addWidget(view);
        view->show();
    } else if (empty && empty_) {
        // At least 60% of the window's height, 480 of 800 for instance, so that content centred by
        // its own layout does not cling to the top.
        empty_->setMinimumHeight(int(0.6 * (window() ? window()->height() : height())));
        rows_->addWidget(empty_);
        empty_->show();
    } else {
        // Serves both cases: a further page passes 20 and 20, a full build of the same list 0 and
        // 40. With no rows to add it does nothing.
        appendRows(body_, rows_, builtCount_, count - builtCount_, rowBuilder_);
    }
    // Together these four describe what the layout now holds, for the next changed signal to
    // compare with. builtEmpty_ keeps a page from being added beneath the empty view.
    builtCount_ = empty ? 0 : count;
    builtEmpty_ = empty;
    builtGeneration_ = controller_->generation();
    builtLoadCount_ = controller_->loadCount();
    updateChrome();
    // The size hint follows the body's, so the layout around the list has to ask for it again.
    updateGeometry();
}

LoadFailureView::LoadFailureView(std::function<void()> retry, QWidget* parent) : QFrame(parent)
{
    setObjectName(u"pagedListFailure"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 24, 16, 24);
    text_ = new ElidedLabel(QString(), 3, this);
    text_->setObjectName(u"pagedListFailureText"_s);
    text_->setAlignment(Qt::AlignCenter);
    auto* button = new QPushButton(L10n::current().dashboardRetry(), this);
    button->setObjectName(u"pagedListRetry"_s);
    connect(button, &QPushButton::clicked, this, [retry = std::move(retry)] {
        if (retry)
            retry();
    });
    column->addWidget(text_);
    column->addWidget(button, 0, Qt::AlignHCenter);
}

void LoadFailureView::setFailure(const QString& text)
{
    text_->setText(text);
}

bool LoadFailureView::failedFirstLoad(const PagedListNotifier& list, int count)
{
    // All three are needed. A failed refresh over 20 rows leaves them in place, and since the
    // failure text stays until a load settles, the loading test takes the message away as soon as
    // a retry starts.
    return count == 0 && !list.loading() && !list.loadFailure().isEmpty();
}

QWidget* PagedListView::failureView()
{
    // Created at the first failure and then kept; rebuild gives it the new text each time.
    if (failure_)
        return failure_;
    failure_ = new LoadFailureView(
        [list = controller_] {
            launchDetached([list]() -> QCoro::Task<void> {
                if (list)
                    co_await list->loadData();
            });
        },
        body_);
    return failure_;
}

void PagedListView::updateChrome()
{
    if (!controller_)
        return;
    const int count = controller_->itemCount();
    auto* r = controller_->refreshController();
    // A disposed controller has no indicator left, and its list is drawn as idle.
    const RefreshIndicator head = r ? r->header() : RefreshIndicator::idle;
    header_->setVisible(head == RefreshIndicator::processing || head == RefreshIndicator::failed
                        || (controller_->loading() && count == 0));
    // loadData does not start the indicator itself, so on a first load the header state is still
    // idle. Without this override the label would ask for a pull while the rows are on their way.
    header_->setText(RefreshTexts::header(controller_->loading() && count == 0 ? RefreshIndicator::processing : head));
    footer_->setVisible(count > 0);
    footer_->setText(RefreshTexts::footer(r ? r->footer() : RefreshIndicator::idle, controller_->isLastPage()));
    // Counts answers, not attempts, so a list whose first load failed is not announced as holding
    // no items.
    if (controller_->loadCount() > 0)
        body_->setAccessibleDescription(loadedAnnouncement(count));
}
