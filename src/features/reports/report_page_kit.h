#pragma once

// What the report pages of this area share: money and count texts, the bill-count summary, the
// page label, and wide tables that page on at their end and open a row.

#include "core/model/json.h"
#include "core/report/report_chart_page.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QTableWidget;
class ReportTab;
class S;

namespace ReportPageKit {

// "¥" and two decimals, exact to the cent; absent reads 0.00.
QString money(const Json& value);
// "合计单据数:3笔" and "合计金额:¥12.00" of an answer's "billcount" and "totalmoney".
QString billCountText(const std::optional<JsonMap>& data, const S& s);
QString billTotalText(const std::optional<JsonMap>& data, const S& s);
// The summary bar of those two texts.
QWidget* billSummary(ReportTab* tab);
// The paging label of the tab, small, in the secondary colour.
QWidget* pageLabel(ReportTab* tab);

// Opens the bill from the context; a void there reloads the tab (when it still lives).
void openBill(QWidget* context, ReportTab* tab, const QString& billId, int entryType);
// A label and its value as one text, the label in the secondary colour and the value in the money
// colour; the label carries its own separator (":" or ": ").
QWidget* pair(const QString& label, const QString& value, bool bold = false);

// Whether the tab's page is as wide as the wide bodies need.
bool isWide(ReportTab* tab);
// The page a tab belongs to, for what its rows open.
QWidget* pageOf(ReportTab* tab);

// A segment bar's width: the given one, or what its titles need to be read whole when that is more.
double segmentWidth(const QStringList& titles, double width, const QWidget* context);

// The position of the row in its tab, by identity; -1 when it left.
int indexOf(ReportTab* tab, const ReportRow& row);

struct WideColumn
{
    QString title;
    std::function<QString(const JsonMap&)> cell;
    bool numeric = false;
};

// A table of the tab's rows. Only the rows near its view have their cells written, and it follows
// the tab: a further page adds rows to it (see ReportRowsGrid). A tap on a cell calls onCell (a
// true answer means it was handled there), else onRow with the row's context; a tab that has more
// pages loads the next one when the table is scrolled to its end, and a rebuilt table keeps where
// it was.
struct WideTable
{
    QList<WideColumn> columns;
    // All the cells of a row at once, for a report whose cells come from one function; none: each
    // column's own.
    std::function<QStringList(const JsonMap&)> cells;
    std::function<bool(const ReportRowCtx&, int column)> onCell;
    std::function<void(const ReportRowCtx&)> onRow;
    // Rows that take a tap; none: every row.
    std::function<bool(const JsonMap&)> tappable;
    // Cell widgets put over a cell's text (the bill photo thumbnails).
    std::function<QWidget*(const JsonMap&, int column)> cellWidget;
    // The brand look of a details table: each tab keeps where it was scrolled sideways, across the
    // tables built for its answers, and the sideways scroll bar stays shown.
    bool keepsSideScroll = false;
};
QWidget* wideTable(ReportTab* tab, const WideTable& spec);
// The table inside a report's wide table, for tests and cell widgets.
QTableWidget* gridOf(QWidget* wide);

} // namespace ReportPageKit
