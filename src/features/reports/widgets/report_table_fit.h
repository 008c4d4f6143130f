#pragma once

// Column widths of the wide report and bill tables.

#include <QList>

class QTableWidget;

// Every column as wide as its widest text, heading included, so amounts, bill numbers, dates and
// shops are never cut off; a table wider than its view scrolls sideways. What width is left goes
// to the last column. The `bounded` columns hold free texts (remarks, void notes) of any length:
// they keep `boundedWidth`, or their heading's width when that is more. Widths are kept as rows
// come: only the changed cells are measured and widen their column; a table built again from its
// first row measures afresh.
void fitReportTableColumns(QTableWidget* table, const QList<int>& bounded = {}, int boundedWidth = 220);
