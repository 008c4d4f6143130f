#pragma once

// The points changes: every change of a member's points in a range and shops, one change type at a
// time, with the number of bills and the total of points.

#include "core/report/report_chart_page.h"

class HYJFBDReportPage : public ReportChartPage
{
    Q_OBJECT
public:
    HYJFBDReportPage();
    QString routeName() const override { return QStringLiteral("HYJFBDReportPage"); }

    static QStringList typeTitles();
    static QStringList tableCells(const JsonMap& row);
    // "合计单据数:…笔" and "合计积分:…" of the tab's last answer, zeros before one.
    static QStringList summaryTexts(const std::optional<JsonMap>& data);
    // Whether the summary is the two-line card: narrower than 360 or text enlarged past 1.25.
    static bool summaryAsCard(int width, double textScale);

private:
    static ReportChartOptions options();
};
