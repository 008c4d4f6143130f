#pragma once

// The report charts' plots, drawn with Qt Charts. They are built into a module of their own, which
// the application library loads when a report first shows a chart, so Qt Charts and the OpenGL
// modules it brings are no part of the program's start. A plot is given everything it shows and
// calls nothing of the application: the module holds no copy of the application's state.

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>

class QWidget;

// A day in the plots' time axis, whose points are in milliseconds and whose ranges are in days.
inline constexpr double kReportChartDayMs = 86400000.0;

// What a line plot's axes span, in days since the epoch and in values.
struct ReportChartRanges
{
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool area = false;
};

// A zoomed window onto one axis: 1 to `maxScale` times, kept inside the whole range.
struct ReportChartSpan
{
    double lo = 0, hi = 1;

    // Scaled by `factor` (above 1 zooms in) about the point at `anchor` (0 = lo, 1 = hi).
    ReportChartSpan zoomed(double factor, double anchor, ReportChartSpan whole, double maxScale) const
    {
        if (!std::isfinite(factor) || factor <= 0)
            return *this;
        const double least = whole.size() / maxScale;
        const double next = std::clamp(size() / factor, least, whole.size());
        const double a = std::clamp(std::isfinite(anchor) ? anchor : 0.5, 0.0, 1.0);
        const ReportChartSpan out{lo + (size() - next) * a, lo + (size() - next) * a + next};
        return out.panned(0, whole);
    }
    // Moved by `delta` in axis units, stopping at the whole range's ends.
    ReportChartSpan panned(double delta, ReportChartSpan whole) const
    {
        const double w = std::min(size(), whole.size());
        const double from = std::clamp(lo + (std::isfinite(delta) ? delta : 0), whole.lo, whole.hi - w);
        return {from, from + w};
    }
    double size() const { return hi - lo; }
    bool operator==(const ReportChartSpan&) const = default;
};

class ReportChartPlots
{
public:
    static constexpr double kMaxZoom = 10;

    struct LineSpec
    {
        QList<QPointF> points; // milliseconds since the epoch, value
        QColor line;
        double lineWidth = 1;
        QColor dotBorder;
        QColor areaTop, areaBottom; // the fill under the line when `whole.area`
        int dateTicks = 2;
        int valueParts = 5;
        QColor grid, labelColor;
        bool insideTitles = false;
        bool zoomable = false;
        bool animated = true;
        // A long line: the area and its edge are drawn a few pixels of width at a time (the same
        // picture; Qt's rasterizer takes a jagged path of hundreds of points at once at many times
        // the cost). Never animated.
        bool drawnInStrips = false;
        ReportChartRanges whole;
        double firstX = 0; // date titles count their interval from this day
        std::function<QString(double)> valueTitle; // the inside titles' values
    };
    // Shows other spots of the same series in the plot, spanning `whole`, zoomed out to it.
    using Reshow = std::function<void(const QList<QPointF>& points, const ReportChartRanges& whole)>;
    struct LinePlot
    {
        QWidget* view = nullptr;
        std::function<ReportChartRanges()> visible; // the window the plot shows now
        Reshow reshow;
    };
    struct BarSpec
    {
        QStringList categories;
        QList<double> values; // finite, one per category
        double minValue = 0, maxValue = 1;
        QColor bar, track, axisLine, labelColor;
        bool animated = true;
        int actionRoom = 0; // kept free at the right of the bars for the table action over the corner
    };
    struct Slice
    {
        QString label; // drawn inside the slice
        double value = 0;
        QColor fill, ink;
    };

    virtual ~ReportChartPlots() = default;
    virtual LinePlot line(const LineSpec& spec) const = 0;
    virtual QWidget* bar(const BarSpec& spec) const = 0;
    virtual QWidget* donut(const QList<Slice>& slices) const = 0;

    // The plots: linked into this library, or loaded from the module beside it on first use.
    // None when the module cannot be loaded; the charts then show their frames without a plot.
    static const ReportChartPlots* get();
    // The plots of the module at `path` (its file name with or without the suffix), or none with
    // the reason in `error`. Every symbol is resolved as it loads: a module that needs anything of
    // the application fails here, not when a chart is first drawn.
    static const ReportChartPlots* load(const QString& path, QString* error = nullptr);
    // For tests: the charts made from now on take these plots (none: as without the module).
    static void setForTesting(const ReportChartPlots* plots);
};

// The module's one entry, `const ReportChartPlots* ()`, exported by the module and by a library the
// plots are linked into.
inline constexpr char kReportChartPlotsEntry[] = "tessaroReportChartPlots";
inline constexpr char kReportChartPlotsModule[] = "report_charts";
