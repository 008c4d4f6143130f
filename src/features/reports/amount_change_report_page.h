#pragma once

// The balance adjustments: the changes made by hand to members' balances, points, count cards and
// time cards in a range and shops, one kind at a time, with the number of adjustment bills.

#include "core/report/report_chart_page.h"

class AmountChangeReportPage : public ReportChartPage
{
    Q_OBJECT
public:
    AmountChangeReportPage();
    QString routeName() const override { return QStringLiteral("AmountChangeReportPage"); }

    static QStringList kindTitles();
    // Whether count adjustments show the price of one use (the company switch).
    static bool countPrice();
    // The wide table of a kind: with the count prices when `price`, with the remark when `remark`.
    static QStringList columnTitles(int kind, bool price, bool remark);
    static QStringList tableCells(const JsonMap& row, int kind, bool price, bool remark);
    static QString billCountText(const std::optional<JsonMap>& data);

private:
    static ReportChartOptions options();
};
