#pragma once

// Report view kit B: multi-line tone texts, chart cards and panes, wide data tables, summary
// tiles, share strips, the checkout bill card and the rows of report filters.

#include "core/model/json_model.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/list/lazy_rows_grid.h"
#include "features/reports/widgets/report_texts.h"
#include "features/reports/widgets/report_tone.h"

#include <QFrame>
#include <QPointer>
#include <QTableWidget>
#include <functional>

class ReportBarChart;
class SYJZTJReportModel;

// A table that scrolls its own rows fills the column's height with the footer (or nothing) under it; in a
// scrolling list it would keep its size hint and show two rows over an empty page. Other views scroll.
QWidget* reportsBTableColumn(QWidget* table, QWidget* footer = nullptr);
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

// An image in a square of side `side`, then 5 apart the top line (topOffset from the top), the
// optional middle line (centred, at the start) and the bottom line (bottomOffset from the bottom).
class ReportsBImageLines : public QWidget
{
    Q_OBJECT
public:
    ReportsBImageLines(QWidget* image, double side, QWidget* top, QWidget* middle, QWidget* bottom, double topOffset,
                       double bottomOffset, QWidget* parent = nullptr);
    static constexpr int kGap = 5;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int tallest() const;
    QPointer<QWidget> image_, top_, middle_, bottom_;
    int side_;
    int topOffset_, bottomOffset_;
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

// A report tab's wide body: from 840 wide the header stays over the table (beside the chart when
// there is one); narrower, one scrolling list of the header, the chart card, the compact rows and the footer.
class ReportsBAdaptiveBody : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWideWidth = 840;
    ReportsBAdaptiveBody(QWidget* header, const QString& chartTitle, ReportBarChart* chart, QList<QWidget*> compactRows,
                         QWidget* table, QWidget* footer, QWidget* parent = nullptr);
    bool isWide() const { return wide_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool wide);
    QString chartTitle_;
    QPointer<QWidget> header_, table_, footer_;
    QPointer<ReportBarChart> chart_;
    QList<QPointer<QWidget>> rows_;
    QPointer<QWidget> form_;
    bool wide_ = false;
};

struct ReportsBColumn
{
    QString title;
    bool numeric = false;
};

// A table of text cells; without rows it says "没有数据" instead.
// The data table's grid: only the rows near its view hold their items and cell widgets, made as
// they come near and dropped once far (a grid not shown yet holds its first rows). An item per
// cell of every row made a long report cost a kilobyte and more a row.
class ReportsBGrid : public LazyRowsGrid
{
public:
    ReportsBGrid(QList<QStringList> cells, QList<Qt::Alignment> alignments, QWidget* parent = nullptr);

protected:
    int rowsWithTexts() const override { return int(cells_.size()); }
    QStringList rowTexts(int row) const override { return cells_.at(row); }

private:
    QList<QStringList> cells_;
};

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
    // The same look around a grid made elsewhere (one that writes its rows itself); none: "没有数据".
    ReportsBDataTable(const QList<ReportsBColumn>& columns, QTableWidget* grid, bool fullWidth,
                      QWidget* parent = nullptr);
    static Qt::Alignment alignmentOf(const ReportsBColumn& column);

private:
    void setUp(const QList<ReportsBColumn>& columns, QTableWidget* grid, std::function<void(int)> onTap,
               bool fullWidth);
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
    // Where tiles stand, `perRow` to a row of `tileWidth`, kSpacing apart: each as high as it asks
    // plus the margins of the card scope around `context`, a row as high as its tallest tile.
    static QList<QRect> placeTiles(const QList<QWidget*>& tiles, int perRow, int tileWidth, const QWidget* context);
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
class ReportsBFilterRow : public TapArea
{
    Q_OBJECT
public:
    ReportsBFilterRow(QWidget* content, std::function<void()> onTap, bool chevron, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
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
