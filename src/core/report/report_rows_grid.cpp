#include "core/report/report_rows_grid.h"

#include "core/report/report_tab.h"
#include "core/ui/shown_text.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

ReportRowsGrid::ReportRowsGrid(ReportTab* tab, QList<Qt::Alignment> alignments, Cells cells, QWidget* parent)
    : QTableWidget(parent), tab_(tab), alignments_(std::move(alignments)), cells_(std::move(cells))
{
    setColumnCount(int(alignments_.size()));
    // The arrows walk the cells; Tab goes on past the table rather than through each of its cells.
    setTabKeyNavigation(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeRows(); });
}

void ReportRowsGrid::setCellWidgets(CellWidgets make)
{
    for (int r = first_; r <= last_; ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (cellWidget(r, c))
                removeCellWidget(r, c);
    cellWidgets_ = std::move(make);
    for (int r = first_; r <= last_; ++r)
        for (int c = 0; c < columnCount() && cellWidgets_; ++c)
            if (QWidget* w = cellWidgets_(r, c))
                setCellWidget(r, c, w);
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
    const bool same = answer_ == tab_->loadCount() && firstRow_.lock() == first && rows.size() >= rowCount();
    if (same && rows.size() == rowCount())
        return;
    if (!same) {
        for (int r = first_; r <= last_; ++r)
            dropRow(r);
        first_ = 0;
        last_ = -1;
        setRowCount(0);
        answer_ = tab_->loadCount();
        firstRow_ = first;
    }
    setRowCount(int(rows.size()));
    placeRows();
}

void ReportRowsGrid::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    placeRows();
}

void ReportRowsGrid::showEvent(QShowEvent* event)
{
    QTableWidget::showEvent(event);
    placeRows();
}

void ReportRowsGrid::keyPressEvent(QKeyEvent* event)
{
    // Space opens the current row as Enter does, as it presses every other row of the program.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && currentIndex().isValid()
        && state() != EditingState) {
        emit activated(currentIndex());
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void ReportRowsGrid::buildRow(int r)
{
    const QList<ReportRow>& rows = tab_->rows();
    const ReportRow& row = rows.at(r);
    const QStringList line = row && cells_ ? cells_(row->values()) : QStringList();
    for (int c = 0; c < columnCount(); ++c) {
        // A cell is measured and painted whole: a server's megabytes are cut to what it can show.
        auto* item = new QTableWidgetItem(ShownText::cut(line.value(c)));
        item->setTextAlignment(alignments_.value(c, Qt::AlignLeft | Qt::AlignVCenter));
        setItem(r, c, item);
    }
    ++written_;
}

void ReportRowsGrid::dropRow(int r)
{
    for (int c = 0; c < columnCount(); ++c) {
        if (cellWidget(r, c))
            removeCellWidget(r, c);
        delete takeItem(r, c);
    }
}

void ReportRowsGrid::placeRows()
{
    const int rows = tab_ ? std::min(rowCount(), int(tab_->rows().size())) : 0;
    int first = 0;
    int last = std::min(rows, kHiddenRows) - 1;
    // A view of no height yet (not laid out) knows no rows in view: it holds the first ones too.
    const int height = viewport()->height();
    if (isVisible() && rows > 0 && height > 0) {
        // The rows in view and a screen of rows above and below them.
        const int screen = height / std::max(1, verticalHeader()->defaultSectionSize()) + 1;
        const int top = rowAt(0);
        const int bottom = rowAt(height - 1);
        first = std::max(0, (top < 0 ? 0 : top) - screen);
        last = std::min(rows - 1, (bottom < 0 ? rows - 1 : bottom) + screen);
    }
    for (int r = first_; r <= last_; ++r)
        if (r < first || r > last)
            dropRow(r);
    int builtFrom = -1;
    int builtTo = -1;
    {
        // Told once for the range: a table fitted to its texts measures what it is told of.
        const QSignalBlocker quiet(model());
        for (int r = first; r <= last; ++r)
            if (r < first_ || r > last_) {
                buildRow(r);
                builtFrom = builtFrom < 0 ? r : builtFrom;
                builtTo = r;
            }
    }
    const int oldFirst = first_;
    const int oldLast = last_;
    first_ = first;
    last_ = last;
    if (builtFrom >= 0)
        emit model()->dataChanged(model()->index(builtFrom, 0), model()->index(builtTo, columnCount() - 1));
    for (int r = first; r <= last && cellWidgets_; ++r)
        if (r < oldFirst || r > oldLast)
            for (int c = 0; c < columnCount(); ++c)
                if (QWidget* w = cellWidgets_(r, c))
                    setCellWidget(r, c, w);
}
