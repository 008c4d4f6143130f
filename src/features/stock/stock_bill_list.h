#pragma once

// The stock-count and transfer bill lists: bills by date tab and state, a card per bill on narrow
// tabs and a table from 840 wide, an Add action, and a reload only after an editor reports a change.

#include "core/report/report_chart_page.h"
#include "shared/models/goods_models.h"

#include <QStringList>
#include <functional>

class StockBillListParams
{
public:
    // filter (the custom tab's only), begindate, enddate, shopids, Status.
    static JsonMap of(const ReportQuery& query);
};

// Titles done, held, voided in; out in the order of the segments, done, voided, held.
struct PagedTableColumn;
class QVBoxLayout;
// The wide layout's bill table over a tab's rows, `rowText` giving each row's cells; a click on
// a row goes to onTap when there is one.
QWidget* stockBillTable(ReportTab* tab, const QList<PagedTableColumn>& columns,
                        std::function<QStringList(const JsonMap&)> rowText, const QString& name,
                        ReportChartOptions::RowTap onTap);

// The wide layout's segment bar over a tab, `width` wide, centred in `column`; a tap selects the
// tab's segment.
void addStockBillSegmentBar(QVBoxLayout* column, ReportTab* tab, const QStringList& titles, double width,
                            const QString& name);

ReportSegments stockBillSegments(const QString& done, const QString& held, const QString& voided);

// What differs between the two lists.
struct StockBillListKind
{
    bool transfer = false;
    std::function<AppPage*()> addPage;
    std::function<AppPage*(const JsonMap& row)> openPage;
    // Pushes a page; tests and the unbuilt editors replace it.
    std::function<QCoro::Task<PageResultValue>(AppPage* page, QWidget* context)> push;
};

// Texts of a bill row shared by the card and the table.
class StockBillTexts
{
public:
    static QString title(bool transfer);
    static QStringList segmentTitles(bool transfer); // done, voided, held
    // The shop's name, "尚未录入" when its id is null.
    static QString shop(const Json& id, const Json& name);
    static QString voided(const JsonMap& row);
    static QStringList tableHeaders(bool transfer);
    static QStringList tableRow(const JsonMap& row, bool transfer);
};

QWidget* stockBillQtyText(const QString& label, const Json& value);
QWidget* stockBillShopLine(const QString& label, const Json& shopId, const Json& shopName);
QWidget* stockBillPairLine(QWidget* first, QWidget* second);

class StockBillCard : public QWidget
{
    Q_OBJECT
public:
    StockBillCard(const JsonMap& row, QList<QWidget*> lines, QWidget* parent = nullptr);
    // The kind's lines of a row.
    static QList<QWidget*> linesOf(const JsonMap& row, bool transfer);
};

QWidget* stockBillWideTable(ReportTab* tab, bool transfer, ReportChartOptions::RowTap onTap);

class StockBillListPage : public ReportChartPage
{
    Q_OBJECT
public:
    explicit StockBillListPage(StockBillListKind kind);

private:
    StockBillListPage(const StockBillListKind& kind, ReportChartController* controller);
    static ReportChartOptions optionsFor(const StockBillListKind& kind, ReportChartController* controller);
};

class StockCheckPage : public StockBillListPage
{
    Q_OBJECT
public:
    // Opens the count editors; the default pushes the real pages.
    static StockBillListKind defaultKind();
    explicit StockCheckPage(StockBillListKind kind = defaultKind());
    QString routeName() const override { return QStringLiteral("StockCheckPage"); }
};

class StockTransferPage : public StockBillListPage
{
    Q_OBJECT
public:
    static StockBillListKind defaultKind();
    explicit StockTransferPage(StockBillListKind kind = defaultKind());
    QString routeName() const override { return QStringLiteral("StockTransferPage"); }
};
