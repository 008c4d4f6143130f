#pragma once

// A paged list seen as rows of several items, for a PagedListView that shows cards side by side.
// Loading, paging and the refresh indicators stay the source's; only the rows are counted anew.

#include "core/ui/list/paged_list_controller.h"

#include <QPointer>
#include <functional>

class QWidget;

class PagedGridRows : public PagedListNotifier
{
    Q_OBJECT
public:
    explicit PagedGridRows(PagedListNotifier* source, QObject* parent = nullptr);

    int columns() const { return columns_; }
    // A new count builds every row again.
    void setColumns(int columns);

    int itemCount() const override;
    QCoro::Task<void> loadData() override;
    QCoro::Task<void> loadMore() override;

    // The first item of a row and how many the row holds.
    int firstOf(int row) const { return row * columns_; }
    int countIn(int row) const;
    // One row: the cells of its items side by side in equal places, a short last row leaving
    // its further places empty.
    QWidget* rowWidget(int row, const std::function<QWidget*(int index)>& cell, int spacing) const;

private:
    void sync();

    QPointer<PagedListNotifier> source_;
    int columns_ = 1;
    // Raised whenever the rows built so far cannot simply be added to: the view then builds
    // them all again.
    int bump_ = 0;
    int lastCount_ = 0;
};
