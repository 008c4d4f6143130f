#pragma once

// The recharge statistics: the members' stored-value recharges of a range and shops, with the
// amount per day as a trend line; a recharge opens its bill, whose void reloads the list.

#include "core/report/report_chart_page.h"

class HYCZTJReportPage : public ReportChartPage
{
    Q_OBJECT
public:
    HYCZTJReportPage();
    QString routeName() const override { return QStringLiteral("HYCZTJReportPage"); }

    // The brand look: the modern style over an artwork that is not turned off.
    static bool usesBrandLayout(const QWidget* context);
    static QStringList tableCells(const JsonMap& recharge);

private:
    static ReportChartOptions options();
};
