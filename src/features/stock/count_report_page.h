#pragma once

// The stock-count statistics: book and counted quantity per goods item of a date range and shops,
// split into normal, surplus and shortage counts; a row opens the goods item's counts.

#include "core/report/report_chart_page.h"
#include "shared/models/report_models.h"

#include <memory>

struct StockStatState;

class PDTJReportPage : public ReportChartPage
{
    Q_OBJECT
public:
    PDTJReportPage();
    ~PDTJReportPage() override;
    QString routeName() const override { return QStringLiteral("PDTJReportPage"); }

    static ReportRequest request(const ReportQuery& query, const QString& filter);
    static ReportRequest detailRequest(const ReportQuery& query, const PDTJReportModel& row);
    static QStringList segmentTitles(const S& s);
    // "盈亏数量:" and the total profit-or-loss quantity; 0 before an answer.
    static QString totalText(const std::optional<JsonMap>& data, const S& s);

private:
    explicit PDTJReportPage(std::shared_ptr<StockStatState> state);
    static ReportChartOptions optionsFor(const std::shared_ptr<StockStatState>& state);
    std::shared_ptr<StockStatState> state_;
};
