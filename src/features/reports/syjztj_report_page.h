#pragma once

// The checkout statistics: the bills the cashiers settled in a range and shops, one sale type at
// a time, with their count and total; a bill opens the bill page, its photos the photo browser.

#include "core/report/report_chart_page.h"

class SYJZTJReportPage : public ReportChartPage
{
    Q_OBJECT
public:
    SYJZTJReportPage();
    QString routeName() const override { return QStringLiteral("SYJZTJReportPage"); }

    static QStringList saleTypeTitles();
    // The wide table's cell texts of one bill, in column order.
    static QStringList tableCells(const JsonMap& bill);

private:
    static ReportChartOptions options();
};
