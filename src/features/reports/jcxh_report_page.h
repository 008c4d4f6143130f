#pragma once

// The service usage: each use of a member's count card in a range and shops, with the service's
// prices, the visits and amount used and what remains; a use opens its bill.

#include "core/report/report_chart_page.h"

class JCXHReportPage : public ReportChartPage
{
    Q_OBJECT
public:
    JCXHReportPage();
    QString routeName() const override { return QStringLiteral("JCXHReportPage"); }

    // A count with "次" after it in Chinese.
    static QString countText(const Json& value);
    static QStringList tableCells(const JsonMap& row);
    // The bill count, the visits used and the amount (or the no-answer text) of the summary bar.
    static QStringList summaryTexts(const std::optional<JsonMap>& data);

private:
    static ReportChartOptions options();
};
