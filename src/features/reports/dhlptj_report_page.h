#pragma once

// The gift redemption: the gifts members took for points in a range and shops, with the number of
// bills and the total of points; a redemption opens its bill.

#include "core/report/report_chart_page.h"

class DHLPTJReportPage : public ReportChartPage
{
    Q_OBJECT
public:
    DHLPTJReportPage();
    QString routeName() const override { return QStringLiteral("DHLPTJReportPage"); }

    static QStringList columnTitles();
    static QStringList tableCells(const JsonMap& row);
    // The bill a row opens, blanks removed; empty: the row opens nothing.
    static QString billIdOf(const JsonMap& row);
    // Whether 14-point text at the scale is tall enough for the one-column card.
    static bool largeText(double textScale) { return textScale >= 1.3; }

private:
    static ReportChartOptions options();
};
