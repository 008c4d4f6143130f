#pragma once

// The purchase-in and purchase-return bill lists: the tabbed report page of bills by date and
// state, a card per bill on narrow windows and a table on wide ones, an Add action and the
// custom filter of supplier, dates and shops.

#include "core/report/report_chart_page.h"
#include "core/ui/theme/theme_values.h"
#include "shared/models/goods_models.h"

#include <QStringList>
#include <functional>

struct PurStockListConfig
{
    QString title;
    QString listCode;
    QStringList states; // titles of Status 0, 1, 2
    QString payMoneyLabel;
    QString payAccountLabel;
    QString shopLabel;
    std::function<AppPage*()> addPage;
    std::function<AppPage*(const PurStockModel&)> openPage;

    static PurStockListConfig inStock(std::function<AppPage*()> addPage,
                                      std::function<AppPage*(const PurStockModel&)> openPage);
    static PurStockListConfig outStock(std::function<AppPage*()> addPage,
                                       std::function<AppPage*(const PurStockModel&)> openPage);
    bool isReturn() const;
    // The texts in the current language; codes and pages kept.
    PurStockListConfig localized() const;
};

ReportRequest purStockListRequest(const QString& listCode, const ReportQuery& query);
QCoro::Task<std::optional<ReportOtherResult>> purStockOpenOther(QWidget* context, ReportQuery query);

// Texts of a bill row shared by the card and the table.
class PurStockTexts
{
public:
    // "未录入供应商" without SUPPLIERID, else the name and the code in brackets.
    static QString supplier(const PurStockModel& bill);
    // The void note of a voided bill, else "".
    static QString voided(const PurStockModel& bill);
    static QString payType(const PurStockModel& bill);
    static QString money(const Json& value);
    // "支付金额:" without its colon and the blanks after it.
    static QString withoutColon(const QString& label);
};

class PurStockCard : public QWidget
{
    Q_OBJECT
public:
    PurStockCard(const PurStockModel& bill, const PurStockListConfig& config, QWidget* parent = nullptr);

    // The row title and the last-operation text spread to both ends, wrapping when narrow.
    static QWidget* firstLine(QWidget* title, QWidget* highlight);
    static QWidget* labelValue(const QString& label, const QString& value, const TextStyle& style,
                               const QColor& labelColor);
};

QWidget* purStockWideTable(ReportTab* tab, const PurStockListConfig& config, ReportChartOptions::RowTap onTap);
// The table's cells of one row, in column order.
QStringList purStockTableRow(const PurStockModel& bill, const PurStockListConfig& config);
QStringList purStockTableHeaders(const PurStockListConfig& config);

class PurStockListView : public ReportChartPage
{
    Q_OBJECT
public:
    explicit PurStockListView(const PurStockListConfig& config, QWidget* parent = nullptr);
    const PurStockListConfig& config() const { return config_; }

private:
    static ReportChartOptions optionsFor(const PurStockListConfig& config);
    PurStockListConfig config_;
};

class PurInStockPage : public PurStockListView
{
    Q_OBJECT
public:
    PurInStockPage();
    QString routeName() const override { return QStringLiteral("PurInStockPage"); }
};

class PurOutStockPage : public PurStockListView
{
    Q_OBJECT
public:
    PurOutStockPage();
    QString routeName() const override { return QStringLiteral("PurOutStockPage"); }
};
