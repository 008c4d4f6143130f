#include "core/ui/list/lazy_rows_grid.h"

#include "core/ui/list/grid_cell.h"

#include "core/ui/text/shown_text.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

LazyRowsGrid::LazyRowsGrid(QList<Qt::Alignment> alignments, QWidget* parent)
    : QTableWidget(parent), alignments_(std::move(alignments))
{
    // The arrows walk the cells; Tab goes on past the table rather than through each of its cells.
    setTabKeyNavigation(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeRows(); });
}

void LazyRowsGrid::setCellWidgets(CellWidgets make)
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

void LazyRowsGrid::clearRows()
{
    for (int r = first_; r <= last_; ++r)
        dropRow(r);
    first_ = 0;
    last_ = -1;
    setRowCount(0);
}

void LazyRowsGrid::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    placeRows();
}

void LazyRowsGrid::showEvent(QShowEvent* event)
{
    QTableWidget::showEvent(event);
    placeRows();
}

void LazyRowsGrid::keyPressEvent(QKeyEvent* event)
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

void LazyRowsGrid::buildRow(int r)
{
    const QStringList line = rowTexts(r);
    for (int c = 0; c < columnCount(); ++c) {
        setItem(r, c, gridCell(line.value(c), alignments_.value(c, Qt::AlignLeft | Qt::AlignVCenter), !cellWidgets_));
    }
    ++written_;
}

void LazyRowsGrid::dropRow(int r)
{
    for (int c = 0; c < columnCount(); ++c) {
        if (cellWidget(r, c))
            removeCellWidget(r, c);
        delete takeItem(r, c);
    }
}

void LazyRowsGrid::placeRows()
{
    const int rows = std::min(rowCount(), rowsWithTexts());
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
