#pragma once

// Report view kit B: multi-line tone texts, chart cards and panes, wide data tables, summary
// tiles, share strips, the checkout bill card and the rows of report filters.

#include "core/model/json_model.h"
#include "features/reports/widgets/report_tone.h"
#include "features/reports/widgets/reports_a_text.h"

#include <QFrame>
#include <functional>

class ReportBarChart;
class SYJZTJReportModel;

// Whether the server sent the field: a missing key and a null value are both absent.
bool reportsBHas(const JsonModel& model, const QString& key);

using ReportsBText = ReportsAText;

// A full-width wrapping text 5 below what precedes it; empty, only the 5 remain.
class ReportsBMultiline : public QWidget
{
    Q_OBJECT
public:
    ReportsBMultiline(const QString& text, const ReportTextStyle& style, QWidget* parent = nullptr);
};

// A titled card around a chart.
class ReportsBChartCard : public QFrame
{
    Q_OBJECT
public:
    ReportsBChartCard(const QString& title, QWidget* chart, QWidget* parent = nullptr);
};

// The chart beside its table (40 : 60) from 840 wide, stacked below.
class ReportsBChartTablePane : public QWidget
{
    Q_OBJECT
public:
    ReportsBChartTablePane(const QString& chartTitle, ReportBarChart* chart, QWidget* table, QWidget* footer,
                           QWidget* parent = nullptr);
};

struct ReportsBColumn
{
    QString title;
    bool numeric = false;
};

// A table of text cells; without rows it says "没有数据" instead.
class ReportsBDataTable : public QFrame
{
    Q_OBJECT
public:
    template <typename Row> struct Column
    {
        QString title;
        std::function<QString(const Row&)> cell;
        bool numeric = false;
    };
    // The cells of each row from the columns' cell functions; a tap hands back the row.
    template <typename Row>
    static ReportsBDataTable* of(const QList<Column<Row>>& columns, const QList<Row>& rows,
                                 std::function<void(const Row&)> onTap = {}, bool fullWidth = false)
    {
        QList<ReportsBColumn> heads;
        for (const auto& c : columns)
            heads << ReportsBColumn{c.title, c.numeric};
        QList<QStringList> cells;
        for (const Row& r : rows) {
            QStringList line;
            for (const auto& c : columns)
                line << c.cell(r);
            cells << line;
        }
        std::function<void(int)> tap;
        if (onTap)
            tap = [rows, onTap](int i) { onTap(rows.at(i)); };
        return new ReportsBDataTable(heads, cells, tap, fullWidth);
    }
    ReportsBDataTable(QList<ReportsBColumn> columns, QList<QStringList> cells, std::function<void(int)> onTap,
                      bool fullWidth, QWidget* parent = nullptr);
};

struct ReportsBSummaryValue
{
    QString label;
    QString value;
    bool money = false;
    std::function<void()> onTap;
};

// Statistic tiles three to a row from 840 wide, else two, 12 apart.
class ReportsBSummaryGrid : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kThreeColumnWidth = 840;
    static constexpr int kSpacing = 12;
    explicit ReportsBSummaryGrid(QList<ReportsBSummaryValue> values, QWidget* parent = nullptr);
    static int perRow(int width) { return width >= kThreeColumnWidth ? 3 : 2; }
    static int tileWidth(int width) { return (width - (perRow(width) - 1) * kSpacing) / perRow(width); }
    QList<QWidget*> tiles() const { return tiles_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<QRect> arrange(int width) const;
    QList<QWidget*> tiles_;
};

// A share as a primary bar 10 high, 1 to 200 long.
QWidget* reportsBShareStrip(double length);

// One bill of the checkout report.
class ReportsBBillCard : public QFrame
{
    Q_OBJECT
public:
    explicit ReportsBBillCard(const SYJZTJReportModel& bill, QWidget* parent = nullptr);
};

// A full-width filter row with an optional chevron; a tap anywhere on it calls onTap.
class ReportsBFilterRow : public QFrame
{
    Q_OBJECT
public:
    ReportsBFilterRow(QWidget* content, std::function<void()> onTap, bool chevron, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> onTap_;
};

// A filter row of a bold label in 80 and its value at the end.
class ReportsBFilterValueRow : public ReportsBFilterRow
{
    Q_OBJECT
public:
    ReportsBFilterValueRow(const QString& label, const QString& value, std::function<void()> onTap,
                           QWidget* parent = nullptr);
    static QWidget* label(const QString& text);
};
