#pragma once

// The shop balance: the balance of a range and shops and the four amounts it is made of, each
// opening its bills, and the takings per pay type, each opening the payments made with it.

#include "core/report/report_chart_page.h"

class SZJYTJReportPage : public ReportChartPage
{
    Q_OBJECT
public:
    SZJYTJReportPage();
    QString routeName() const override { return QStringLiteral("SZJYTJReportPage"); }

    // Balance, daily sales, shop expenses, member sales, member recharge; a dash before an answer
    // and for a value no amount can be.
    static QStringList headerTexts(const std::optional<JsonMap>& data);
    // Each pay type's share of the tab's takings, as a bar length of 1 to 100.
    static QList<double> shareLengths(const QList<double>& amounts);
    // "3笔" / "3筆" / "3 transactions".
    static QString countText(const Json& count);

private:
    static ReportChartOptions options();
};
