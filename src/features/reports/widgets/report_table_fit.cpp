#include "features/reports/widgets/report_table_fit.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

void fitReportTableColumns(QTableWidget* table, const QList<int>& bounded, int boundedWidth)
{
    QHeaderView* header = table->horizontalHeader();
    header->setStretchLastSection(true);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (int c = 0; c < table->columnCount(); ++c) {
        if (bounded.contains(c)) {
            header->setSectionResizeMode(c, QHeaderView::Interactive);
            table->setColumnWidth(c, std::max(boundedWidth, header->sectionSizeHint(c)));
        } else {
            // Measured again as rows come and go, so a later page's longer amount widens its column.
            header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
        }
    }
}
