#pragma once

// The purchase statistics: purchased quantity and money per goods item of a date range and shops,
// narrowed by a typed or scanned code or name; a row opens the goods item's purchases.

#include "core/report/report_chart_page.h"
#include "shared/models/report_models.h"

#include <memory>
#include <optional>

struct StockStatState;

class CGTJReportPage : public ReportChartPage
{
    Q_OBJECT
public:
    CGTJReportPage();
    ~CGTJReportPage() override;
    QString routeName() const override { return QStringLiteral("CGTJReportPage"); }

    // "filter" is left out until a search or scan has set it.
    static ReportRequest request(const ReportQuery& query, const std::optional<QString>& filter);
    static ReportRequest detailRequest(const ReportQuery& query, const CGTJReportModel& row);
    // "数量:" quantity " ¥" money of the summary; 0 for each before an answer.
    static QString totalText(const std::optional<JsonMap>& data, const S& s);

private:
    explicit CGTJReportPage(std::shared_ptr<StockStatState> state);
    static ReportChartOptions optionsFor(const std::shared_ptr<StockStatState>& state);
    std::shared_ptr<StockStatState> state_;
};
