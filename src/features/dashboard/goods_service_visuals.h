#pragma once

// How one goods or services analysis is drawn: its metric tiles, a daily sales trend with every
// day of the range, a ranking whose bars grow left or right of a zero line, and what the figures
// leave out.

#include "features/dashboard/dashboard_blocks.h"
#include "features/dashboard/goods_service_data.h"
#include "features/reports/widgets/report_charts.h"

#include <QColor>
#include <QStringList>
#include <QWidget>
#include <functional>

class S;

QString goodsServiceTitle(const S& set, GoodsServiceKind kind);
// "¥12.50"; a negative amount "-¥12.50".
QString goodsServiceMoney(double amount);

class GoodsServiceVisuals : public QWidget
{
    Q_OBJECT
public:
    using Options = DashboardReportVisualsOptions;
    GoodsServiceVisuals(const GoodsServiceData& data, Options options, QWidget* parent = nullptr);

    // One point per calendar day from the report's begin to its end, 0 where the trend has none.
    static QList<ReportLinePoint> fillTrendDays(const GoodsServiceData& data);
    // The tiles' labels and texts in display order ("***" where hidden or absent).
    struct Metric
    {
        QString key, label, text;
        bool isMoney = false;
    };
    static QList<Metric> metrics(const GoodsServiceData& data, const QStringList& visibleSections, const S& set);
    // A ranking row's label: the trimmed name, else the trimmed code, else the id.
    static QString rankingLabel(const GoodsServiceRow& row);
};

// One ranking bar: a track, a bar from the zero line to the value and the zero line.
class DivergingBar : public QWidget
{
    Q_OBJECT
public:
    struct Colors
    {
        QColor track, zeroLine, positive, negative;
        bool operator==(const Colors&) const = default;
    };
    DivergingBar(double minValue, double maxValue, double value, QWidget* parent = nullptr);

    // Where the zero line and the value's end stand in a width; none when every amount is 0.
    struct Geometry
    {
        double zeroX = 0, valueX = 0;
    };
    static std::optional<Geometry> geometry(double minValue, double maxValue, double value, double width);
    // Whether a bar of these values and colours paints differently from another's.
    static bool shouldRepaint(const DivergingBar& a, double minValue, double maxValue, double value,
                              const Colors& colors);
    Colors colors() const;
    double value() const { return value_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double min_, max_, value_;
};
