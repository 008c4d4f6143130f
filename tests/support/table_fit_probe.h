#pragma once

// Which texts of a table do not fit their column: what a reader would see cut off with "…".

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QStringList>
#include <QStyleOptionViewItem>
#include <QTableWidget>

// Each heading and cell wider than its column as "heading 3: 金额" or "2,3: ¥31960.55". Columns in
// `skip` hold free texts of any length and are left out.
inline QStringList cutTableTexts(const QTableWidget* table, const QList<int>& skip = {})
{
    QStringList cut;
    QStyleOptionViewItem option;
    option.initFrom(table);
    const QHeaderView* header = table->horizontalHeader();
    for (int c = 0; c < table->columnCount(); ++c) {
        if (skip.contains(c))
            continue;
        const int width = table->columnWidth(c);
        if (header->sectionSizeHint(c) > width)
            cut << QStringLiteral("heading %1: ").arg(c) + table->horizontalHeaderItem(c)->text();
        for (int r = 0; r < table->rowCount(); ++r) {
            const QModelIndex index = table->model()->index(r, c);
            if (table->itemDelegate()->sizeHint(option, index).width() > width)
                cut << QStringLiteral("%1,%2: ").arg(r).arg(c) + index.data().toString();
        }
    }
    return cut;
}
