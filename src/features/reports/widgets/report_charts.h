#pragma once

// The report charts: a daily line, labelled bars and a donut with its legend. Each speaks a
// summary for screen readers and opens its values as a table; invalid values count as 0.

#include "core/model/json.h"
#include "features/reports/widgets/report_chart_plots.h"

#include <QColor>
#include <QDateTime>
#include <QFrame>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <optional>

class QWidget;
class S;

struct ReportLinePoint
{
    QDateTime day; // local midnight
    double value = 0;

    // The rows' "DATESTR" days with their "ADDMONEY"; rows without a readable date are skipped.
    static QList<ReportLinePoint> fromSumList(const Json& rows);
};

// The chart's values as a table in a dialog: one column per header, a plain text per cell.
class ReportChartTable : public QFrame
{
    Q_OBJECT
public:
    ReportChartTable(const QStringList& headers, const QList<QStringList>& rows, QWidget* parent = nullptr);
    static void show(const QStringList& headers, const QList<QStringList>& rows);
};

class ReportLineChart : public QFrame
{
    Q_OBJECT
public:
    struct Options
    {
        std::optional<QList<ReportLinePoint>> points; // none: the report has not answered
        double height = 200;
        QString seriesLabel; // empty: "充值金额"
        QString caption; // empty: "充值走势分析"
        QString emptyText; // empty: "没有数据"
        bool zoomable = false;
        bool money = false;
        bool insideTitles = false;
        bool modern = false;
        // Off: the legend line has no caption at its end (the dashboard's charts).
        bool showCaption = true;
        // The width the chart is likely to have where it stands (0: not known): a long series is
        // sampled to it from the start rather than drawn wide first and joined once laid out.
        int widthHint = 0;
    };
    using Ranges = ReportChartRanges;
    explicit ReportLineChart(Options options, QWidget* parent = nullptr);

    // A day in days since the epoch.
    static double x(const QDateTime& day);
    static Ranges rangesOf(const QList<ReportLinePoint>& points, bool modern, const QDateTime& today);
    static QString summaryOf(const QList<ReportLinePoint>& points, bool money, const S& s);
    static QList<QStringList> rowsOf(const QList<ReportLinePoint>& points);
    // What the plot draws: a spot a day, 0 on a day without a point, days summed in runs when they
    // are more than `most`; points not in day order as they are, every n-th past `most`.
    struct Spots
    {
        QList<QPointF> points; // milliseconds since the epoch, value
        int daysPerSpot = 1;
        bool runs = false; // a spot is a run of days (else one of the server's points)
    };
    static constexpr int kSpotPixels = 3;
    static constexpr int kMostSpots = 400; // three pixels a spot across a wide window
    static constexpr int kAnimatedSpots = 100;
    static constexpr qint64 kMostFilledDays = 200'000;
    static Spots spotsOf(const QList<ReportLinePoint>& points, int most = kMostSpots);
    // `spots` cut to at most `most`: runs joined a few at a time into longer runs, else every n-th.
    static Spots fitted(const Spots& spots, int most);
    // The spots a plot of this width can draw apart.
    static int mostSpotsFor(int width) { return std::clamp(width / kSpotPixels, 1, kMostSpots); }
    QString summary() const { return accessibleName(); }
    static constexpr double kMaxZoom = ReportChartPlots::kMaxZoom;
    // What the plot shows now: the whole ranges, or the zoomed window of them.
    Ranges visibleRanges() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitToWidth();
    void sayDaysPerSpot(int days);

    Options options_;
    std::function<Ranges()> visible_;
    // The spots as built, and what the plot shows of them at its width.
    Spots built_;
    qsizetype shownSpots_ = 0;
    ReportChartPlots::Reshow reshow_;
    class QHBoxLayout* legendRow_ = nullptr;
    class QLabel* sampled_ = nullptr;
};

class ReportBarChart : public QFrame
{
    Q_OBJECT
public:
    static constexpr QRgb kDefaultColor = 0xFFFF8548;
    struct Options
    {
        QStringList labels;
        QList<double> values;
        double height = 200;
        double barWidth = 40;
        QColor color = QColor::fromRgba(kDefaultColor);
    };
    explicit ReportBarChart(Options options, QWidget* parent = nullptr);

    // The value axis title: whole numbers from a range of 4, else up to 2 decimals, never "-0".
    static QString axisLabel(double value, double range);
    // The value axis ends: 0 always inside, at least 1 at the top.
    static std::pair<double, double> boundsOf(const QList<double>& values);
    static QString summaryOf(const QStringList& labels, const QList<double>& values);
    // Below this width the chart scrolls sideways.
    static int neededWidth(int bars) { return bars * 50 + 40; }
    QString summary() const { return accessibleName(); }
    const Options& options() const { return options_; }

private:
    Options options_;
};

struct ReportPieItem
{
    static constexpr QRgb kPrimary = 0xFFFCDF65;
    static constexpr QRgb kTertiary = 0xFFF2C575;
    static inline const QString kMemberSales = QStringLiteral("__report_pie_member_sales__");
    static inline const QString kGuestSales = QStringLiteral("__report_pie_guest_sales__");

    double value = 0;
    QColor color;
    QString label;

    // The label, with the two reserved labels in the current language.
    QString description() const;
    // The colour as drawn: the two reserved colours stand for theme roles.
    QColor colorIn(const QWidget* context) const;
    // Member sales 1, guest sales 0: one full ring before the report answers.
    static QList<ReportPieItem> defaults();
};

class ReportDonutChart : public QFrame
{
    Q_OBJECT
public:
    ReportDonutChart(QList<ReportPieItem> items, double size = 100, QWidget* parent = nullptr);
    // Finite positive slices; none of them: one full ring of the first item's colour.
    static QList<ReportPieItem> visibleItems(const QList<ReportPieItem>& items);
    // value / total in whole per cent.
    static QString shareText(double value, double total);
    static QString summaryOf(const QList<ReportPieItem>& items);
    QString summary() const { return accessibleName(); }
    QStringList shares() const { return shares_; }

private:
    QStringList shares_;
};

class ReportPieLegend : public QFrame
{
    Q_OBJECT
public:
    ReportPieLegend(QList<ReportPieItem> items, double maxWidth = 200, QWidget* parent = nullptr);
};
