#include "features/reports/widgets/report_table_fit.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPointer>
#include <QTableWidget>

#include <algorithm>

namespace {

// Keeps the widths of a fitted table and measures only the cells that changed. Qt's own sizing to
// contents measures every column again over all rows in view on each change; a table standing at
// its full height in a scrolling page has all its rows in view, so a further page of a thousand
// rows measured them all again.
class ColumnFit : public QObject
{
public:
    static constexpr QLatin1StringView kName{"reportColumnFit"};
    ColumnFit(QTableWidget* table, QList<int> bounded, int boundedWidth)
        : QObject(table), table_(table), bounded_(std::move(bounded)), boundedWidth_(boundedWidth)
    {
        setObjectName(kName);
        QAbstractItemModel* model = table->model();
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to) { changed(from, to); });
        connect(model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int first, int last) {
            if (o == Qt::Horizontal)
                measure(0, table_->rowCount() - 1, first, last, false);
        });
        measure(0, table->rowCount() - 1, 0, table->columnCount() - 1, true);
    }

private:
    void changed(const QModelIndex& from, const QModelIndex& to)
    {
        // Every row told at once is the table built again (a reload): its widths start over, so a
        // shorter list may narrow them. Anything less only widens.
        const bool all = from.row() == 0 && to.row() >= table_->rowCount() - 1;
        measure(from.row(), to.row(), from.column(), to.column(), all);
    }

    void measure(int firstRow, int lastRow, int firstColumn, int lastColumn, bool fresh)
    {
        QHeaderView* header = table_->horizontalHeader();
        const int grid = table_->showGrid() ? 1 : 0;
        lastColumn = std::min(lastColumn, table_->columnCount() - 1);
        lastRow = std::min(lastRow, table_->rowCount() - 1);
        for (int c = std::max(firstColumn, 0); c <= lastColumn; ++c) {
            if (bounded_.contains(c)) {
                table_->setColumnWidth(c, std::max(boundedWidth_, header->sectionSizeHint(c)));
                continue;
            }
            int width = fresh ? header->sectionSizeHint(c) : table_->columnWidth(c);
            for (int r = std::max(firstRow, 0); r <= lastRow; ++r) {
                // Rows far from the view hold no item: nothing there to measure.
                if (!table_->item(r, c) && !table_->cellWidget(r, c))
                    continue;
                const QModelIndex index = table_->model()->index(r, c);
                int hint = table_->sizeHintForIndex(index).width();
                if (const QWidget* w = table_->indexWidget(index))
                    hint = std::max(hint, std::clamp(w->sizeHint().width(), w->minimumWidth(), w->maximumWidth()));
                width = std::max(width, hint + grid);
            }
            width = std::clamp(width, header->minimumSectionSize(), header->maximumSectionSize());
            if (width != table_->columnWidth(c))
                table_->setColumnWidth(c, width);
        }
    }

    QPointer<QTableWidget> table_;
    QList<int> bounded_;
    int boundedWidth_;
};

} // namespace

void fitReportTableColumns(QTableWidget* table, const QList<int>& bounded, int boundedWidth)
{
    QHeaderView* header = table->horizontalHeader();
    header->setStretchLastSection(true);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (int c = 0; c < table->columnCount(); ++c)
        header->setSectionResizeMode(c, QHeaderView::Interactive);
    // Fitted again, the table keeps one measurer.
    delete table->findChild<QObject*>(ColumnFit::kName, Qt::FindDirectChildrenOnly);
    new ColumnFit(table, bounded, boundedWidth);
}
