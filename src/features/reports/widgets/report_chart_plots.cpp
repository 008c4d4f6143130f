// The report charts' plots over Qt Charts, built into the module the application loads for them.
// The curved line of the area mode is drawn straight: Qt 6.4 has no smoothness control for spline
// series, and a spline overshoots below zero.
#include "features/reports/widgets/report_chart_plots.h"

#include <QDateTime>
#include <QEasingCurve>
#include <QFontMetricsF>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPointer>
#include <QStyleOptionGraphicsItem>
#include <QWheelEvent>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

using namespace Qt::StringLiterals;

namespace {

QChartView* chartView(QChart* chart, bool animated, QChartView* view = nullptr, bool takesInput = false)
{
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setAnimationOptions(animated ? QChart::SeriesAnimations : QChart::NoAnimation);
    chart->setAnimationDuration(150);
    chart->setAnimationEasingCurve(QEasingCurve::Linear);
    if (!view)
        view = new QChartView(chart);
    view->setObjectName(u"report-chart-plot"_s);
    view->setRenderHint(QPainter::Antialiasing);
    view->setRubberBand(QChartView::NoRubberBand);
    view->setInteractive(false);
    // Only a plot with input of its own (zoom and pan) takes the mouse.
    view->setAttribute(Qt::WA_TransparentForMouseEvents, !takesInput);
    // A picture, no Tab stop: its figures are read from its card's name and data table; a plot
    // with input of its own keeps the keys.
    if (!takesInput) {
        view->setFocusPolicy(Qt::NoFocus);
        view->viewport()->setFocusPolicy(Qt::NoFocus);
    }
    return view;
}

// The part of a polygon between two upright lines, x from `lo` to `hi`. Where it is cut, the cut
// runs along the line: it adds no area, so each part fills exactly the pixels of its own strip.
QPolygonF stripOf(const QPolygonF& polygon, double lo, double hi)
{
    const auto cut = [](const QPolygonF& in, double at, bool keepRight) {
        QPolygonF out;
        if (in.isEmpty())
            return out;
        const auto inside = [&](const QPointF& p) { return keepRight ? p.x() >= at : p.x() <= at; };
        QPointF prev = in.last();
        bool prevIn = inside(prev);
        for (const QPointF& cur : in) {
            const bool curIn = inside(cur);
            if (curIn != prevIn)
                out << QPointF(at, prev.y() + (at - prev.x()) / (cur.x() - prev.x()) * (cur.y() - prev.y()));
            if (curIn)
                out << cur;
            prev = cur;
            prevIn = curIn;
        }
        return out;
    };
    return cut(cut(polygon, lo, true), hi, false);
}

// An area series' fill and edge, drawn as Qt Charts draws them (the closed path under the line
// filled with the gradient, then stroked with the line's pen, within the plot) but a strip of a
// few device pixels at a time. Qt's rasterizer takes a path whole, in bands that it halves while
// their cells overflow its pool, walking the whole path again for each: the first paint of 400
// zig-zag spots was 190 ms, in strips it is a few. The strips' sides stand on whole device pixels,
// so they meet without a seam; only the parts of the plot being painted are drawn.
class StripArea : public QGraphicsItem
{
public:
    static constexpr int kStripPixels = 4;

    StripArea(QChart* chart, QXYSeries* anchor, QList<QPointF> points, const QPen& pen, const QGradientStops& fill)
        : QGraphicsItem(chart), chart_(chart), anchor_(anchor), points_(std::move(points)), pen_(pen), fill_(fill)
    {
        setFlag(ItemUsesExtendedStyleOption);
        setAcceptedMouseButtons(Qt::NoButton);
        plot_ = chart_->plotArea();
    }
    QRectF boundingRect() const override { return plot_; }
    void setPoints(QList<QPointF> points)
    {
        points_ = std::move(points);
        whole_ = QPainterPath();
        update();
    }
    // The plot moved or was resized.
    void plotChanged(const QRectF& plot)
    {
        prepareGeometryChange();
        plot_ = plot;
        update();
    }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) override
    {
        if (plot_.isEmpty() || points_.isEmpty())
            return;
        measure();
        const QTransform device = painter->deviceTransform();
        painter->save();
        painter->setClipRect(plot_);
        if (device.type() > QTransform::TxScale || device.m11() <= 0) {
            // Turned or mirrored (never by the charts' views): drawn whole.
            painter->setPen(pen_);
            painter->setBrush(brush_);
            painter->drawPath(whole_);
            painter->restore();
            return;
        }
        painter->setPen(Qt::NoPen);
        const double half = pen_.widthF();
        const QRectF wanted = option->exposedRect.intersected(plot_.adjusted(-half, -half, half, half));
        const int from = int(std::floor(device.map(wanted.topLeft()).x()));
        const int to = int(std::ceil(device.map(wanted.topRight()).x()));
        const auto logical = [&](int x) { return (x - device.dx()) / device.m11(); };
        for (int x = from; x < to; x += kStripPixels) {
            const double lo = logical(x), hi = logical(x + kStripPixels);
            // Per pixel the fill comes first and the edge over it, as in the whole path.
            fillStrip(painter, {area_}, brush_, lo, hi);
            fillStrip(painter, edge_, pen_.brush(), lo, hi);
        }
        painter->restore();
    }

private:
    static void fillStrip(QPainter* painter, const QList<QPolygonF>& polygons, const QBrush& brush, double lo,
                          double hi)
    {
        QPainterPath part;
        part.setFillRule(Qt::WindingFill);
        for (const QPolygonF& polygon : polygons) {
            const QPolygonF piece = stripOf(polygon, lo, hi);
            if (piece.size() >= 3)
                part.addPolygon(piece);
        }
        if (!part.isEmpty())
            painter->fillPath(part, brush);
    }
    // The area's outline in chart coordinates, again once the axes or the plot have moved.
    void measure()
    {
        const QPointF first = points_.first();
        const QPointF key[] = {plot_.topLeft(), plot_.bottomRight(), chart_->mapToPosition(first, anchor_),
                               chart_->mapToPosition(first + QPointF(kReportChartDayMs, 1), anchor_)};
        if (std::equal(std::begin(key), std::end(key), std::begin(key_)) && !whole_.isEmpty())
            return;
        std::copy(std::begin(key), std::end(key), std::begin(key_));
        QPolygonF line;
        line.reserve(points_.size() + 2);
        for (const QPointF& p : points_)
            line << chart_->mapToPosition(p, anchor_);
        area_ = line;
        area_ << QPointF(line.last().x(), plot_.bottom()) << QPointF(line.first().x(), plot_.bottom());
        whole_ = QPainterPath();
        whole_.addPolygon(area_);
        whole_.closeSubpath();
        // The gradient spans the area's bounds, as one of the bounding box's mode does for the whole path.
        const QRectF bounds = whole_.boundingRect();
        QLinearGradient gradient(0, 0, 0, 1);
        gradient.setStops(fill_);
        brush_ = QBrush(gradient);
        brush_.setTransform(QTransform(bounds.width(), 0, 0, bounds.height(), bounds.x(), bounds.y()));
        edge_ = QPainterPathStroker(pen_).createStroke(whole_).toSubpathPolygons();
    }

    QChart* chart_;
    QXYSeries* anchor_;
    QList<QPointF> points_;
    QPen pen_;
    QGradientStops fill_;
    QRectF plot_;
    QPointF key_[4];
    QPolygonF area_;
    QPainterPath whole_;
    QBrush brush_;
    QList<QPolygonF> edge_;
};

// The chart item a series was just given: the chart's child that came with it.
QGraphicsItem* itemAdded(QChart* chart, const QList<QGraphicsItem*>& before)
{
    for (QGraphicsItem* item : chart->childItems())
        if (!before.contains(item))
            return item;
    return nullptr;
}

// The line chart's plot: its visible window, zoomed and panned when allowed, and the axis titles
// drawn inside the plot when asked.
class LinePlotView : public QChartView
{
public:
    struct Setup
    {
        QDateTimeAxis* xAxis = nullptr;
        QValueAxis* yAxis = nullptr;
        QXYSeries* anchor = nullptr; // maps values to the plot
        ReportChartRanges whole;
        double firstX = 0; // date titles count their interval from here
        int valueParts = 5;
        bool zoomable = false;
        bool insideTitles = false;
        std::function<QString(double)> valueTitle;
    };
    LinePlotView(QChart* chart, Setup setup) : QChartView(chart), s_(setup)
    {
        wholeX_ = x_ = {s_.whole.minX, s_.whole.maxX};
        wholeY_ = y_ = {s_.whole.minY, s_.whole.maxY};
        if (s_.insideTitles) {
            s_.xAxis->setLabelsVisible(false);
            s_.yAxis->setLabelsVisible(false);
            // Grid lines at every part of the value window, where its titles read.
            s_.yAxis->setTickType(QValueAxis::TicksDynamic);
            QObject::connect(chart, &QChart::plotAreaChanged, this, [this] { apply(); });
        } else {
            // The axis cuts every label to "…" once a tick has less room than a label's line.
            QObject::connect(chart, &QChart::plotAreaChanged, this,
                             [this](const QRectF& plot) { fitValueTicks(plot); });
        }
        apply();
    }
    // Other spots spanning `whole`, shown whole.
    void setWhole(const ReportChartRanges& whole)
    {
        s_.whole = whole;
        wholeX_ = x_ = {whole.minX, whole.maxX};
        wholeY_ = y_ = {whole.minY, whole.maxY};
        apply();
    }
    // The value ticks a plot of this height can label whole: two lines of room each, at most the parts asked.
    static int valueTicksFor(double plotHeight, double lineHeight, int parts)
    {
        const int fit = lineHeight > 0 ? int(std::floor(plotHeight / (2 * lineHeight))) : parts;
        return std::clamp(fit, 1, parts) + 1;
    }
    ReportChartRanges visible() const
    {
        ReportChartRanges r = s_.whole;
        r.minX = x_.lo;
        r.maxX = x_.hi;
        r.minY = y_.lo;
        r.maxY = y_.hi;
        return r;
    }

protected:
    void wheelEvent(QWheelEvent* e) override
    {
        if (!s_.zoomable)
            return QChartView::wheelEvent(e);
        const QRectF plot = chart()->plotArea();
        const QPointF at = e->position();
        const double factor = std::pow(2.0, e->angleDelta().y() / 480.0);
        x_ = x_.zoomed(factor, (at.x() - plot.left()) / plot.width(), wholeX_, ReportChartPlots::kMaxZoom);
        y_ = y_.zoomed(factor, (plot.bottom() - at.y()) / plot.height(), wholeY_, ReportChartPlots::kMaxZoom);
        apply();
        e->accept();
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        dragFrom_ = e->position();
        e->accept();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!s_.zoomable || !(e->buttons() & Qt::LeftButton))
            return;
        const QRectF plot = chart()->plotArea();
        const QPointF d = e->position() - dragFrom_;
        dragFrom_ = e->position();
        x_ = x_.panned(-d.x() * x_.size() / plot.width(), wholeX_);
        y_ = y_.panned(d.y() * y_.size() / plot.height(), wholeY_);
        apply();
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        // Back to the whole chart.
        if (!s_.zoomable)
            return QChartView::mouseDoubleClickEvent(e);
        x_ = wholeX_;
        y_ = wholeY_;
        apply();
    }

private:
    void fitValueTicks(const QRectF& plot)
    {
        if (plot.isEmpty())
            return;
        const int ticks = valueTicksFor(plot.height(), QFontMetricsF(s_.yAxis->labelsFont()).height(), s_.valueParts);
        if (s_.yAxis->tickCount() != ticks)
            s_.yAxis->setTickCount(ticks);
    }
    // The strip the inside date titles take along the top.
    double dateStrip() const
    {
        QGraphicsSimpleTextItem probe(u"00-00"_s);
        probe.setFont(s_.xAxis->labelsFont());
        return probe.boundingRect().height() + 3;
    }
    void apply()
    {
        s_.xAxis->setRange(QDateTime::fromMSecsSinceEpoch(qint64(std::llround(x_.lo * kReportChartDayMs))),
                           QDateTime::fromMSecsSinceEpoch(qint64(std::llround(x_.hi * kReportChartDayMs))));
        double top = y_.hi;
        if (s_.insideTitles) {
            // The dates keep their strip above the window's top line: drawn over it, the top value
            // title was pushed down beside the line below.
            const double plot = chart()->plotArea().height();
            const double strip = dateStrip();
            if (plot > 2 * strip)
                top += y_.size() * strip / (plot - strip);
            s_.yAxis->setTickAnchor(y_.lo);
            s_.yAxis->setTickInterval(y_.size() / std::max(1, s_.valueParts));
        }
        s_.yAxis->setRange(y_.lo, top);
        placeTitles();
    }
    QGraphicsSimpleTextItem* title(const QString& text, const char* kind)
    {
        auto* item = new QGraphicsSimpleTextItem(text, chart());
        item->setData(0, QString::fromLatin1(kind));
        item->setFont(s_.xAxis->labelsFont());
        item->setBrush(s_.xAxis->labelsColor());
        titles_ << item;
        return item;
    }
    void placeTitles()
    {
        if (!s_.insideTitles)
            return;
        qDeleteAll(titles_);
        titles_.clear();
        const QRectF plot = chart()->plotArea();
        if (plot.isEmpty())
            return;
        const auto at = [&](double days, double value) {
            return chart()->mapToPosition(QPointF(days * kReportChartDayMs, value), s_.anchor);
        };
        // Dates along the top edge, every interval from the first day, both ends included.
        const double interval = std::max(1.0, std::ceil(x_.size() / 5));
        QList<double> days{x_.lo};
        for (double d = s_.firstX + std::ceil((x_.lo - s_.firstX) / interval) * interval; d < x_.hi; d += interval)
            if (d - x_.lo > 0.3 * interval && x_.hi - d > 0.3 * interval)
                days << d;
        days << x_.hi;
        // The ends first, so a short plot keeps them and drops the titles between that would overlap.
        std::swap(days[1], days.last());
        double datesBottom = plot.top();
        QList<QRectF> placed;
        QStringList dateTexts;
        for (double d : days) {
            const QString text =
                QDateTime::fromMSecsSinceEpoch(qint64(std::llround(d * kReportChartDayMs))).toString(u"MM-dd"_s);
            if (dateTexts.contains(text))
                continue;
            QGraphicsSimpleTextItem* item = title(text, "report-chart-title-date");
            const QRectF box = item->boundingRect();
            const double left = std::clamp(at(d, y_.lo).x() - box.width() / 2, plot.left(), plot.right() - box.width());
            const QRectF spot{QPointF(left, plot.top() + 2), box.size()};
            if (overlapsAny(spot, placed)) {
                drop(item);
                continue;
            }
            item->setPos(spot.topLeft());
            placed << spot;
            dateTexts << text;
            datesBottom = std::max(datesBottom, spot.bottom());
        }
        // Values along the left edge on their grid lines, every part of the window, both ends
        // included: the top one hangs under its line, the bottom one rests on it, the others are
        // centred on theirs. One that cannot stand by its own line is left out rather than read
        // against the next.
        QList<int> parts{s_.valueParts, 0};
        for (int i = s_.valueParts - 1; i > 0; --i)
            parts << i;
        placed.clear();
        for (int i : parts) {
            const double v = y_.lo + y_.size() * i / s_.valueParts;
            QGraphicsSimpleTextItem* item = title(s_.valueTitle(v), "report-chart-title-value");
            const QRectF box = item->boundingRect();
            const double line = at(x_.lo, v).y();
            const double top = i == s_.valueParts ? line : i == 0 ? line - box.height() : line - box.height() / 2;
            const QRectF spot{QPointF(plot.left() + 2, top), box.size()};
            if (spot.top() < datesBottom - 0.5 || spot.top() < plot.top() - 0.5 || overlapsAny(spot, placed)) {
                drop(item);
                continue;
            }
            item->setPos(spot.topLeft());
            placed << spot;
        }
    }
    static bool overlapsAny(const QRectF& box, const QList<QRectF>& placed)
    {
        return std::any_of(placed.begin(), placed.end(), [&](const QRectF& p) { return p.intersects(box); });
    }
    void drop(QGraphicsSimpleTextItem* item)
    {
        titles_.removeOne(item);
        delete item;
    }

    Setup s_;
    ReportChartSpan wholeX_, wholeY_, x_, y_;
    QPointF dragFrom_;
    QList<QGraphicsSimpleTextItem*> titles_;
};

class QtChartsPlots final : public ReportChartPlots
{
public:
    LinePlot line(const LineSpec& spec) const override
    {
        const ReportChartRanges& r = spec.whole;
        auto* chart = new QChart;
        auto* line = new QLineSeries;
        for (const QPointF& p : spec.points)
            line->append(p);
        QPen pen(spec.line);
        pen.setWidthF(spec.lineWidth);
        line->setPen(pen);
        auto* dots = new QScatterSeries;
        dots->append(line->points());
        dots->setMarkerSize(6);
        dots->setColor(spec.line);
        dots->setBorderColor(spec.dotBorder);
        StripArea* strips = nullptr;
        if (r.area) {
            auto* area = new QAreaSeries(line);
            // The area does not own its edge, and the chart never holds the line itself.
            line->setParent(area);
            QLinearGradient fill(0, 0, 0, 1);
            fill.setCoordinateMode(QGradient::ObjectBoundingMode);
            fill.setColorAt(0, spec.areaTop);
            fill.setColorAt(1, spec.areaBottom);
            const QList<QGraphicsItem*> before = chart->childItems();
            if (spec.drawnInStrips) {
                // The series stays what the chart shows; the strips draw it in its place.
                area->setBrush(Qt::NoBrush);
                area->setPen(Qt::NoPen);
            } else {
                area->setBrush(fill);
                area->setPen(pen);
            }
            chart->addSeries(area);
            if (spec.drawnInStrips) {
                QGraphicsItem* own = itemAdded(chart, before);
                strips = new StripArea(chart, dots, spec.points, pen, fill.stops());
                // Where the area's own item stands: over the grid, under the dots added next.
                if (own)
                    strips->setZValue(own->zValue());
            }
        } else {
            chart->addSeries(line);
        }
        chart->addSeries(dots);
        auto* xAxis = new QDateTimeAxis;
        xAxis->setFormat(u"MM-dd"_s);
        xAxis->setTickCount(spec.dateTicks);
        auto* yAxis = new QValueAxis;
        yAxis->setTickCount(spec.valueParts + 1);
        yAxis->setLabelFormat(u"%g"_s);
        for (QAbstractAxis* a : {static_cast<QAbstractAxis*>(xAxis), static_cast<QAbstractAxis*>(yAxis)}) {
            a->setGridLineColor(spec.grid);
            a->setLinePenColor(Qt::transparent);
            a->setLabelsColor(spec.labelColor);
            QFont f = a->labelsFont();
            f.setPixelSize(12);
            a->setLabelsFont(f);
        }
        // Inside titles read down from the top: the date axis stands there.
        chart->addAxis(xAxis, spec.insideTitles ? Qt::AlignTop : Qt::AlignBottom);
        chart->addAxis(yAxis, Qt::AlignLeft);
        for (QAbstractSeries* s : chart->series()) {
            s->attachAxis(xAxis);
            s->attachAxis(yAxis);
        }
        auto* linePlot = new LinePlotView(chart,
                                          {.xAxis = xAxis,
                                           .yAxis = yAxis,
                                           .anchor = dots,
                                           .whole = r,
                                           .firstX = spec.firstX,
                                           .valueParts = spec.valueParts,
                                           .zoomable = spec.zoomable,
                                           .insideTitles = spec.insideTitles,
                                           .valueTitle = spec.valueTitle});
        if (strips)
            QObject::connect(chart, &QChart::plotAreaChanged, chart,
                             [strips](const QRectF& plot) { strips->plotChanged(plot); });
        QChartView* view = chartView(chart, spec.animated && !spec.drawnInStrips, linePlot, spec.zoomable);
        QPointer<LinePlotView> guarded = linePlot;
        // The series belong to the chart and the strips to the plot: while the plot stands, they do.
        Reshow reshow = [guarded, line, dots, strips](const QList<QPointF>& points, const ReportChartRanges& whole) {
            if (!guarded)
                return;
            line->replace(points);
            dots->replace(points);
            if (strips)
                strips->setPoints(points);
            guarded->setWhole(whole);
        };
        return {view, [guarded, r] { return guarded ? guarded->visible() : r; }, std::move(reshow)};
    }

    QWidget* bar(const BarSpec& spec) const override
    {
        const qsizetype n = spec.values.size();
        auto* chart = new QChart;
        auto* set = new QBarSet(QString());
        set->setColor(spec.bar);
        set->setBorderColor(Qt::transparent);
        for (double v : spec.values)
            *set << v;
        auto* series = new QBarSeries;
        series->append(set);
        series->setBarWidth(0.6);
        chart->addSeries(series);
        auto* xAxis = new QBarCategoryAxis;
        xAxis->append(spec.categories.isEmpty() ? QStringList{QString()} : spec.categories);
        auto* yAxis = new QValueAxis;
        yAxis->setRange(spec.minValue, spec.maxValue);
        yAxis->setTickCount(5);
        yAxis->setGridLineVisible(false);
        // The chart's own titles stand beside it: the axis would print "-0" and too many decimals.
        yAxis->setLabelsVisible(false);
        chart->addAxis(xAxis, Qt::AlignBottom);
        chart->addAxis(yAxis, Qt::AlignLeft);
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
        // A full-height track behind each bar; a second bar series would stand beside the bars, not behind.
        QList<QGraphicsRectItem*> tracks;
        for (qsizetype i = 0; i < n; ++i) {
            auto* r = new QGraphicsRectItem(chart);
            r->setPen(Qt::NoPen);
            r->setBrush(spec.track);
            r->setZValue(-1);
            tracks << r;
        }
        QObject::connect(chart, &QChart::plotAreaChanged, chart,
                         [tracks, width = series->barWidth()](const QRectF& plot) {
                             const double slot = tracks.isEmpty() ? 0 : plot.width() / tracks.size();
                             for (qsizetype i = 0; i < tracks.size(); ++i)
                                 tracks[i]->setRect(plot.left() + slot * (i + (1 - width) / 2), plot.top(),
                                                    slot * width, plot.height());
                         });
        for (QAbstractAxis* a : {static_cast<QAbstractAxis*>(xAxis), static_cast<QAbstractAxis*>(yAxis)}) {
            a->setLinePenColor(spec.axisLine);
            a->setLabelsColor(spec.labelColor);
            a->setGridLineVisible(false);
        }
        QChartView* view = chartView(chart, spec.animated);
        chart->setMargins(QMargins(0, 0, spec.actionRoom, 0));
        return view;
    }

    QWidget* donut(const QList<Slice>& slices) const override
    {
        auto* chart = new QChart;
        auto* series = new QPieSeries;
        series->setHoleSize(1.0 / 3.0); // hole radius size / 6 of a diameter of size
        series->setPieSize(1.0);
        series->setPieStartAngle(0);
        for (const Slice& s : slices) {
            QPieSlice* slice = series->append(s.label, s.value);
            slice->setColor(s.fill);
            slice->setBorderColor(s.fill);
            slice->setBorderWidth(0);
            slice->setLabelVisible(true);
            slice->setLabelPosition(QPieSlice::LabelInsideNormal);
            slice->setLabelColor(s.ink);
            QFont f = slice->labelFont();
            f.setPixelSize(12);
            f.setWeight(QFont::DemiBold);
            slice->setLabelFont(f);
        }
        chart->addSeries(series);
        // Slices that grow in from nothing leave the first frame empty, and a picture of the page
        // taken then (a test's, or any grab) shows no donut: the ring stands at once.
        return chartView(chart, false);
    }
};

} // namespace

extern "C" Q_DECL_EXPORT const ReportChartPlots* tessaroReportChartPlots()
{
    static const QtChartsPlots plots;
    return &plots;
}
