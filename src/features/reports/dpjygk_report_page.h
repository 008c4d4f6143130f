#pragma once

// The business overview: the key figures of a range and shops (recharges, sales, new members,
// commissions, stock, expenses), the member and guest share of sales, and the takings per pay type.

#include "core/report/report_chart_page.h"
#include "features/reports/widgets/report_charts.h"

struct DPJYGKHeaderData
{
    // Recharges, sales, registrations, commissions, stock, expenses, as the tiles show them.
    QStringList texts;
    QList<ReportPieItem> pie;
    static DPJYGKHeaderData from(const std::optional<JsonMap>& data);
};

class DPJYGKReportPage : public ReportChartPage
{
    Q_OBJECT
public:
    DPJYGKReportPage();
    QString routeName() const override { return QStringLiteral("DPJYGKReportPage"); }

    // "收款:¥12.00" / "收款：¥12.00" / "Received:¥12.00".
    static QString receivedText(const Json& money);

private:
    static ReportChartOptions options();
};
