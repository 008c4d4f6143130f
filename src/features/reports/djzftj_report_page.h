#pragma once

// The voided bill statistics: voided checkout bills or voided member recharges of a range and
// shops, who voided them and when, with their count and total; a row opens the voided bill.

#include "core/report/report_chart_page.h"

class DJZFTJReportPage : public ReportChartPage
{
    Q_OBJECT
public:
    DJZFTJReportPage();
    QString routeName() const override { return QStringLiteral("DJZFTJReportPage"); }

    static QStringList kindTitles();
    // The wide table's titles and cells of a kind: 19 for checkout bills, 13 for recharges.
    static QStringList tableTitles(int kind);
    static QStringList tableCells(int kind, const JsonMap& bill);
    // What a screen reader hears for a narrow row of the kind.
    static QString rowDescription(int kind, const JsonMap& bill);

private:
    static ReportChartOptions options();
};
