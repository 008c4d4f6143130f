#pragma once

// The sales analysis: every item sold in a range and shops with its amounts and gross profit, the
// period summed in four figures; an item opens its sale bills, a bill the bill page.

#include "core/report/report_chart_page.h"

class SPXSFXReportModel;

class SPXSFXReportPage : public ReportChartPage
{
    Q_OBJECT
public:
    SPXSFXReportPage();
    QString routeName() const override { return QStringLiteral("SPXSFXReportPage"); }

    // Quantity, sales amount, gross profit and its rate of the tab's last answer.
    static QStringList headerValues(const std::optional<JsonMap>& data);
    // The item's photos: the main one, then its extra ones (at most as many as the catalogue keeps).
    static QStringList imageUrls(const SPXSFXReportModel& row);
    // The wide table's cell texts in column order.
    static QStringList tableCells(const JsonMap& row);
    // "¥" before a profit unless it is masked.
    static QString profitText(const QString& sent);

private:
    static ReportChartOptions options();
};
