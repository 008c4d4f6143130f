#pragma once

// The comprehensive member analysis: the members' and walk-in guests' share of the amount sold, a
// comparison of the two kinds, and each customer's spending; a customer opens their bills.

#include "core/report/report_chart_page.h"
#include "features/reports/widgets/report_charts.h"

// The donut and comparison of one answer; built whole, never changed.
struct HYZHFXHeaderData
{
    QList<ReportPieItem> slices;
    QStringList columnTitles;
    // Quantity, amount, bills and gross profit, each with the two columns' texts.
    QList<QStringList> rows;

    static HYZHFXHeaderData from(const std::optional<JsonMap>& data);
};

class HYZHFXReportPage : public ReportChartPage
{
    Q_OBJECT
public:
    HYZHFXReportPage();
    QString routeName() const override { return QStringLiteral("HYZHFXReportPage"); }

    static QStringList tableCells(const JsonMap& row);
    // The bill a customer's bill row opens: 3 and above a member recharge, below it a sale.
    static std::optional<int> drillEntry(const Json& billType);

private:
    static ReportChartOptions options();
};
