/*
 * Keeps a lazy grid in step with a report tab. Each change of the tab runs syncRows(), which
 * either extends the row count or clears the grid and starts over. Texts are made one row at a
 * time from the tab's current rows.
 */
#include "core/report/report_rows_grid.h"

#include "core/report/report_tab.h"

ReportRowsGrid::ReportRowsGrid(ReportTab* tab, QList<Qt::Alignment> alignments, Cells cells, QWidget* parent)
    : LazyRowsGrid(alignments, parent), tab_(tab), cells_(std::move(cells))
{
    setColumnCount(int(alignments.size()));
}

// A further page of the same answer only adds rows; anything else is another list.
void ReportRowsGrid::syncRows()
{
    if (!tab_)
        return;
    if (!following_) {
        following_ = true;
        connect(tab_, &ReportTab::changed, this, &ReportRowsGrid::syncRows);
    }
    const QList<ReportRow>& rows = tab_->rows();
    const ReportRow first = rows.isEmpty() ? nullptr : rows.first();
    // The same load count, the same first row and no fewer rows mean a further page. Going from 50
    // to 80 rows adds 30.
    const bool same = answer_ == tab_->loadCount() && firstRow_.lock() == first && rows.size() >= rowCount();
    if (same && rows.size() == rowCount())
        return;
    if (!same) {
        clearRows();
        answer_ = tab_->loadCount();
        firstRow_ = first;
    }
    setRowCount(int(rows.size()));
    placeRows();
}

int ReportRowsGrid::rowsWithTexts() const
{
    return tab_ ? int(tab_->rows().size()) : 0;
}

QStringList ReportRowsGrid::rowTexts(int row) const
{
    const ReportRow& r = tab_->rows().at(row);
    return r && cells_ ? cells_(r->values()) : QStringList();
}
