#pragma once

// The transfer statistics: quantity and cost moved in or out per goods item of a date range and
// shops; a row opens the goods item's transfers.

#include "core/report/report_chart_page.h"
#include "shared/models/report_models.h"

#include <memory>

struct StockStatState;

class DBTJReportPage : public ReportChartPage
{
    Q_OBJECT
public:
    DBTJReportPage();
    ~DBTJReportPage() override;
    QString routeName() const override { return QStringLiteral("DBTJReportPage"); }

    static ReportRequest request(const ReportQuery& query, const QString& filter);
    static ReportRequest detailRequest(const ReportQuery& query, const DBTJReportModel& row);
    static QStringList segmentTitles(const S& s);

private:
    explicit DBTJReportPage(std::shared_ptr<StockStatState> state);
    static ReportChartOptions optionsFor(const std::shared_ptr<StockStatState>& state);
    std::shared_ptr<StockStatState> state_;
};
