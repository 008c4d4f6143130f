#include "features/reports/widgets/report_table_fit.h"

#include "core/ui/list/grid_cell.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHash>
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
        // Another font or style measures every text anew.
        table->installEventFilter(this);
        QAbstractItemModel* model = table->model();
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to) { changed(from, to); });
        connect(model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int first, int last) {
            if (o == Qt::Horizontal)
                measure(0, table_->rowCount() - 1, first, last, false);
        });
        measure(0, table->rowCount() - 1, 0, table->columnCount() - 1, true);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == table_
            && (type == QEvent::FontChange || type == QEvent::StyleChange || type == QEvent::PolishRequest))
            measured_.clear();
        return QObject::eventFilter(watched, event);
    }

private:
    // A cell's measure: the same text in the same font by the same delegate measures the same, so
    // it is asked once (amounts of zero, counts, labels repeat down a column). A cell that carries
    // more than its text (a picture, a box, a size of its own) is measured as it is.
    int hintOf(int r, int c)
    {
        const QTableWidgetItem* item = table_->item(r, c);
        const QModelIndex index = table_->model()->index(r, c);
        if (!item || table_->indexWidget(index) || item->data(kGridCellOwnMeasureRole).isValid()
            || item->data(Qt::DecorationRole).isValid() || item->data(Qt::CheckStateRole).isValid()
            || item->data(Qt::SizeHintRole).isValid())
            return table_->sizeHintForIndex(index).width();
        const QVariant display = item->data(Qt::DisplayRole);
        if (display.typeId() != QMetaType::QString)
            return table_->sizeHintForIndex(index).width();
        const QVariant chosen = item->data(Qt::FontRole);
        const QFont font = chosen.isValid() ? qvariant_cast<QFont>(chosen).resolve(table_->font()) : table_->font();
        QAbstractItemDelegate* delegate = table_->itemDelegateForIndex(index);
        Measures* measures = nullptr;
        for (Measures& m : measured_)
            if (m.delegate == delegate && m.font == font) {
                measures = &m;
                break;
            }
        if (!measures) {
            measured_.append(Measures{delegate, font, {}});
            measures = &measured_.last();
        }
        const QString text = display.toString();
        const auto it = measures->widths.constFind(text);
        if (it != measures->widths.cend())
            return *it;
        // A long session of reloads must not keep every text it ever measured.
        if (measures->widths.size() > 20000)
            measures->widths.clear();
        return *measures->widths.insert(text, table_->sizeHintForIndex(index).width());
    }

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
                int hint = hintOf(r, c);
                if (const QWidget* w = table_->cellWidget(r, c))
                    hint = std::max(hint, std::clamp(w->sizeHint().width(), w->minimumWidth(), w->maximumWidth()));
                width = std::max(width, hint + grid);
            }
            width = std::clamp(width, header->minimumSectionSize(), header->maximumSectionSize());
            if (width != table_->columnWidth(c))
                table_->setColumnWidth(c, width);
        }
    }

    struct Measures
    {
        QAbstractItemDelegate* delegate;
        QFont font;
        QHash<QString, int> widths;
    };

    QPointer<QTableWidget> table_;
    QList<Measures> measured_;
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
