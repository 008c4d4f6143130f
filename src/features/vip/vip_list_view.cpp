/*
 * Shows a controller's members as a column of rows and reuses the rows whose records have not
 * changed. Each change of the list runs sync(), which compares the new records with shown_, keeps
 * the rows of the common start, drops the others and appends what is new. It ends in
 * updateChrome(), which sets the header, footer, failure and empty views. Refresh indicators go to
 * updateChrome() directly, so pulling the list does not touch the rows.
 */
#include "features/vip/vip_list_view.h"

#include "core/l10n/l10n.h"
#include "core/ui/list/lazy_row_block.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/list/paged_scroll.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "features/vip/vip_list_cell.h"

#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

VipListView::VipListView(PagedListController<VipInfoModel>* list, CellBuilder builder, QWidget* emptyView,
                         QWidget* parent)
    : QScrollArea(parent), list_(list), builder_(std::move(builder)), empty_(emptyView)
{
    setObjectName(u"vip-info-list"_s);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // The member rows take the Tab; the list itself would be a stop with nothing to show.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body_ = new ListColumn;
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new QLabel(body_);
    header_->setObjectName(u"pagedListHeader"_s);
    header_->setAlignment(Qt::AlignCenter);
    header_->setMinimumHeight(40);
    header_->hide();
    column->addWidget(header_);
    // The rows have a layout of their own, so sync() can walk and remove blocks without meeting
    // the header or footer.
    rows_ = new QVBoxLayout;
    rows_->setSpacing(0);
    column->addLayout(rows_);
    failure_ = new LoadFailureView(
        [list = QPointer<PagedListController<VipInfoModel>>(list)] {
            launchDetached([list]() -> QCoro::Task<void> {
                if (list)
                    co_await list->loadData();
            });
        },
        body_);
    failure_->hide();
    column->addWidget(failure_);
    // The empty view is optional; when given, it becomes a child of the body and is destroyed with
    // it.
    if (empty_) {
        empty_->setParent(body_);
        empty_->hide();
        column->addWidget(empty_);
    }
    footer_ = new QLabel(body_);
    footer_->setObjectName(u"pagedListFooter"_s);
    footer_->setAlignment(Qt::AlignCenter);
    footer_->setMinimumHeight(40);
    column->addWidget(footer_);
    column->addStretch(1);
    setWidget(body_);
    bindPagedListRefresh(this, list);
    connect(list, &PagedListNotifier::changed, this, &VipListView::sync);
    // A list may have no refresh controller; updateChrome() then takes both indicators as idle.
    if (auto* r = list->refreshController()) {
        connect(r, &PullRefreshController::headerChanged, this, &VipListView::updateChrome);
        connect(r, &PullRefreshController::footerChanged, this, &VipListView::updateChrome);
    }
    PagedScroll::bind(this, list);
    // The list may have loaded before this view was made, so its records are shown without waiting
    // for a change.
    sync();
}

QList<VipListCell*> VipListView::cells() const
{
    QList<VipListCell*> out;
    for (QWidget* row : builtRowsInBlocks(rows_))
        if (auto* cell = qobject_cast<VipListCell*>(row))
            out.append(cell);
    return out;
}

void VipListView::rebuildAll()
{
    // With nothing recorded as shown, sync() finds no row to keep and drops every block.
    shown_.clear();
    sync();
}

void VipListView::sync()
{
    if (!list_)
        return;
    const QList<VipInfoModel>& items = list_->items;
    // Rows made for the very records still listed stay; the rest go.
    qsizetype keep = 0;
    // The test is for the same object, not equal content. From A, B, C to A, B, C, D keep is 3 and
    // just D is added; if B was replaced by a new object, keep is 1 and B and C go too.
    while (keep < shown_.size() && keep < items.size()
           && shown_.at(keep).values().isSameObject(items.at(keep).values()))
        ++keep;
    // Runs backwards because removing a block shifts the indices of those after it.
    for (int i = rows_->count() - 1; i >= 0; --i) {
        auto* block = qobject_cast<LazyRowBlock*>(rows_->itemAt(i)->widget());
        if (!block)
            continue;
        if (block->first() >= keep) {
            // Out of the list at once (a row may be the one whose tap got here), deleted later.
            block->truncate(0);
            rows_->removeWidget(block);
            block->hide();
            block->setParent(nullptr);
            block->deleteLater();
        } else {
            // With keep at 25, a block starting at 20 is cut to 5 rows, while one starting at 30
            // was removed above.
            block->truncate(int(keep) - block->first());
        }
    }
    // Kept rows are not rebuilt, so a changed tick reaches them here.
    for (VipListCell* c : cells())
        c->refreshChoice();
    if (keep < items.size()) {
        const auto build = [this](int index) -> QWidget* {
            ++built_;
            return builder_(index);
        };
        appendRows(body_, rows_, int(keep), int(items.size() - keep), build);
    }
    // Recorded last: the comparison above needs the records the old rows were made for.
    shown_ = items;
    updateChrome();
}

void VipListView::updateChrome()
{
    if (!list_)
        return;
    const int count = int(list_->items.size());
    const bool failed = LoadFailureView::failedFirstLoad(*list_, count);
    // Empty means a finished load without members, so the empty view does not show during the
    // first load or after it failed.
    const bool empty = list_->loaded() && count == 0 && !list_->loading() && !failed;
    if (failed)
        failure_->setFailure(list_->loadFailure());
    failure_->setVisible(failed);
    if (empty_) {
        // In a window 800 high the empty view takes at least 480.
        empty_->setMinimumHeight(int(0.6 * (window() ? window()->height() : height())));
        empty_->setVisible(empty);
    }
    auto* r = list_->refreshController();
    const RefreshIndicator head = r ? r->header() : RefreshIndicator::idle;
    // The first load shows the header as processing even if nobody pulled the list.
    const bool firstLoad = list_->loading() && count == 0;
    header_->setVisible(head == RefreshIndicator::processing || head == RefreshIndicator::failed || firstLoad);
    header_->setText(RefreshTexts::header(firstLoad ? RefreshIndicator::processing : head));
    footer_->setVisible(count > 0);
    footer_->setText(RefreshTexts::footer(r ? r->footer() : RefreshIndicator::idle, list_->isLastPage()));
    if (list_->loadCount() > 0)
        body_->setAccessibleDescription(PagedListView::loadedAnnouncement(count));
}
