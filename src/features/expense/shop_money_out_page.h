#pragma once

// The signed-in shop's expenses by date range, as cards on narrow windows and a table on wide
// ones, with the server's summary; a row opens the expense and the add controls book one.

#include "core/report/report_chart_page.h"

#include <QPointer>

class ReportTopButton;

class ShopMoneyOutPage : public ReportChartPage
{
    Q_OBJECT
public:
    explicit ShopMoneyOutPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("ShopMoneyOutPage"); }

    // The column titles: the narrow row's prefixes without their trailing number, blank or colon.
    static QStringList columnTitles();
    // Opens the booking page as a dialog, not waiting for it.
    static void openAdd(QWidget* context);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    ShopMoneyOutPage(QWidget* parent, ReportTopButton* top);
    static ReportChartOptions options(ReportTopButton* top);
    void placeActions();

    QPointer<ReportTopButton> top_;
};
