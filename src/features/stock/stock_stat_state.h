#pragma once

// What the three statistics pages keep between builds: the search text sent as "filter", the
// controller that reloads the shown tab, and the page (to know it is still shown after a scan).
// Also the parts their report pages share: the search strip, the goods detail and the goods row.

#include "core/model/json.h"
#include "core/report/report_chart_page.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class StockOtherPairText;

struct StockStatState
{
    std::optional<QString> filter;
    // Handed to the page as a child, so it outlives the report page's own destructor.
    QPointer<ReportChartController> controller = new ReportChartController;
    QPointer<QWidget> page;

    // The reader of codes; tests put their own in place of the scanner dialog.
    static inline std::function<QCoro::Task<std::optional<QString>>(QWidget*)> scanner;

    void search(const QString& text);
    QCoro::Task<void> scan();

    // The strip above the rows: the goods hint, the current filter, search and scan.
    static QWidget* searchStrip(const std::shared_ptr<StockStatState>& state);
    // Pushes the drill-down of a row with the query the row was loaded with.
    static void openDetail(QWidget* context, const ReportRowCtx& row,
                           std::function<ReportRequest(const ReportQuery&, const JsonMap&)> detail);
    // The goods row with its pair view and trailing view.
    static QWidget* goodsRow(const JsonModel& row, QWidget* pair, QWidget* trailing);
    // "label + number" with the label in one tone and the number in the other.
    static QWidget* pairText(const QString& label, const QString& number, bool labelInMoney);
    // "¥" + amount in the money colour.
    static QWidget* moneyText(const QString& amount);
};
