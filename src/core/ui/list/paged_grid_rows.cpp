/*
 * Presents a paged list as rows of several items while the source goes on loading and paging. The
 * source's changed signal runs sync, which copies its state here and passes the signal on; loads
 * are handed straight to the source. Row numbers are computed from the source's item count, and
 * bump_ is added to the generation so that a view can tell added rows from altered ones.
 */
#include "core/ui/list/paged_grid_rows.h"

#include <QHBoxLayout>
#include <QWidget>
#include <algorithm>

PagedGridRows::PagedGridRows(PagedListNotifier* source, QObject* parent) : PagedListNotifier(), source_(source)
{
    setParent(parent);
    // The source's indicators are the ones the view shows and a pull waits for.
    if (refresh_)
        refresh_->deleteLater();
    refresh_ = source->refreshController();
    connect(source, &PagedListNotifier::changed, this, &PagedGridRows::sync);
    sync();
}

void PagedGridRows::setColumns(int columns)
{
    columns = std::max(1, columns);
    if (columns == columns_)
        return;
    columns_ = columns;
    ++bump_;
    sync();
}

int PagedGridRows::itemCount() const
{
    const int n = source_ ? source_->itemCount() : 0;
    // Rounded up, so a part row counts: 7 items in 3 columns give 9 / 3 = 3 rows.
    return (n + columns_ - 1) / columns_;
}

int PagedGridRows::countIn(int row) const
{
    const int n = source_ ? source_->itemCount() : 0;
    return std::clamp(n - firstOf(row), 0, columns_);
}

QCoro::Task<void> PagedGridRows::loadData()
{
    if (source_)
        co_await source_->loadData();
}

QCoro::Task<void> PagedGridRows::loadMore()
{
    if (source_)
        co_await source_->loadMore();
}

void PagedGridRows::sync()
{
    if (!source_ || disposed())
        return;
    const int count = source_->itemCount();
    // A further page that starts inside a half-filled last row changes that row too.
    if (count != lastCount_ && lastCount_ % columns_ != 0)
        ++bump_;
    lastCount_ = count;
    pageData_ = source_->pageData();
    page_ = source_->page();
    loading_ = source_->loading();
    loaded_ = source_->loaded();
    isLastPage_ = source_->isLastPage();
    // Both numbers take the same bump. Going from 7 to 10 items in 3 columns raises it and forces
    // a rebuild; going from 6 to 9 does not.
    generation_ = source_->generation() + bump_;
    appliedGeneration_ = source_->appliedGeneration() + bump_;
    loadCount_ = source_->loadCount();
    notify();
}

QWidget* PagedGridRows::rowWidget(int row, const std::function<QWidget*(int index)>& cell, int spacing) const
{
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    const int first = firstOf(row);
    const int n = countIn(row);
    for (int i = 0; i < columns_; ++i) {
        // Blank widgets take the same stretch, so a lone card in 3 columns stays about a third
        // wide.
        QWidget* place = i < n ? cell(first + i) : new QWidget;
        line->addWidget(place, 1, Qt::AlignTop);
    }
    return box;
}
