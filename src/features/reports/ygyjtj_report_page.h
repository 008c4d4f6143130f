#pragma once

// The employee performance: each employee's amount, commission count and business note in a range
// and shops, the period's turnover and commission, and a revenue bar chart; an employee opens the
// commission details, a detail its bill.

#include "core/report/report_chart_page.h"

class YGYJTJReportPage : public ReportChartPage
{
    Q_OBJECT
public:
    YGYJTJReportPage();
    QString routeName() const override { return QStringLiteral("YGYJTJReportPage"); }

    // Total turnover, total commission and the commission rate of the tab's last answer.
    static QStringList headerValues(const std::optional<JsonMap>& data);
    // The share base of a row: the period's total commission, 0 without an answer.
    static double totalOf(const std::optional<JsonMap>& data);
    // The strip length of an amount against the base: twice the share, kept to 1..200.
    static double stripLength(double amount, double total);
    static QStringList tableCells(const JsonMap& row);
    // The bill a commission detail opens: 0 is a member recharge, any other whole number a sale.
    static std::optional<int> detailEntry(const Json& billType);
    // Modern key figures per row at an available width and text scale: three from 840, else two, one
    // when the text is scaled beyond 1.4.
    static int figuresPerRow(int width, double textScale);

private:
    static ReportChartOptions options();
};
