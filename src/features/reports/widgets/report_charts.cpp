// The report charts: their frames, legends, tables and summaries here; their plots come from the
// Qt Charts module (report_chart_plots.cpp), loaded when the first chart is made.
#include "features/reports/widgets/report_charts.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/model/j.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/a11y/reduced_motion.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/text/shown_text.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/app_tokens.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/theme_palette.h"
#include "core/utils/a11y_format.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"

#include <QAbstractTableModel>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLibrary>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTableView>
#include <QTimeZone>

#if defined(Q_OS_UNIX)
#include <dlfcn.h>
#endif
#include <algorithm>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

double finiteOr0(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

QString noData()
{
    return L10n::current().reportChartNoData();
}

// The chart table's rows as a model: a year of days or a hundred thousand points cost what the
// dialog shows, not an item per cell.
class ChartRowsModel : public QAbstractTableModel
{
public:
    ChartRowsModel(QStringList headers, QList<QStringList> rows, QObject* parent)
        : QAbstractTableModel(parent), headers_(std::move(headers)), rows_(std::move(rows))
    {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(headers_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return ShownText::cut(rows_[index.row()].value(index.column()));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
            return QAbstractTableModel::headerData(section, orientation, role);
        return headers_.value(section);
    }

private:
    QStringList headers_;
    QList<QStringList> rows_;
};

QString decimalText(double v)
{
    return QString::number(finiteOr0(v), 'g', 15);
}

QColor outlineVariant(const AppTheme& t)
{
    return ColorOps::orElse(t.scheme.outlineVariant, ColorOps::orElse(t.scheme.onBackground, t.scheme.onSurface));
}

QColor onSurfaceVariant(const AppTheme& t)
{
    return ColorOps::orElse(t.scheme.onSurfaceVariant, t.scheme.onSurface);
}

// Where a plot stands when the plots' module cannot be had: the chart keeps its frame, its table
// and what it says to a screen reader.
QWidget* missingPlot()
{
    auto* none = new QWidget;
    none->setObjectName(u"report-chart-no-plot"_s);
    return none;
}

// A 48 square whatever the sheet's push-button widths say.
constexpr int kActionSide = 48;

class TableActionButton : public PaintedButton
{
public:
    using PaintedButton::PaintedButton;
    QSize sizeHint() const override { return {kActionSide, kActionSide}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// The table button over the chart's top right corner.
// The table's rows are made when it is opened: a long series formatted with every chart cost more
// than the chart.
using TableRows = std::function<QList<QStringList>()>;

QPushButton* tableAction(const QStringList& headers, TableRows rows)
{
    // On a backing of the surface: a bare primary glyph vanishes over a primary bar or slice.
    auto* b = new TableActionButton(u"▦"_s, [](const QWidget* w) {
        const AppTheme& t = AppTheme::of(w);
        return ButtonLook{withAlpha(t.scheme.surface, 0.92), t.scheme.primary, outlineVariant(t),
                          t.components.buttonRadius,         Qt::AlignCenter,  0};
    });
    b->setObjectName(u"report-chart-table-action"_s);
    b->setProperty("tessaroBare", true); // a square icon button, not the sheet's wide text button
    b->setToolTip(L10n::text(u"查看数据表"_s, u"檢視資料表"_s, u"View data table"_s));
    b->setAccessibleName(b->toolTip());
    // One on every chart: it says which, by the card's title.
    A11y::nameByHeading(b);
    QObject::connect(b, &QPushButton::clicked, b, [headers, rows] { ReportChartTable::show(headers, rows()); });
    return b;
}

// The chart under its table action, spoken as one summary.
constexpr int kBesidePlot = 3 * 48;

// With a legend row given, the action ends that row instead of standing over the plot.
void wrap(QFrame* host, QWidget* chart, const QStringList& headers, TableRows rows, bool noRows, QString summary,
          QBoxLayout* legendRow = nullptr)
{
    if (summary.isEmpty() && noRows)
        summary = noData();
    host->setAccessibleName(summary);
    auto* grid = new QGridLayout(host);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(chart, 0, 0);
    QPushButton* action = tableAction(headers, std::move(rows));
    if (legendRow) {
        legendRow->addWidget(action, 0, Qt::AlignVCenter);
        return;
    }
    // A plot too small to give up a corner (the 100 × 100 donut) has the action beside it.
    const QSize fixed = chart->maximumSize();
    if (fixed.width() < kBesidePlot || fixed.height() < kBesidePlot) {
        grid->addWidget(action, 0, 1, Qt::AlignTop);
        return;
    }
    grid->addWidget(action, 0, 0, Qt::AlignTop | Qt::AlignRight);
    action->raise(); // over the plot, which the grid stacked first
}

void wrap(QFrame* host, QWidget* chart, const QStringList& headers, const QList<QStringList>& rows, QString summary,
          QBoxLayout* legendRow = nullptr)
{
    wrap(
        host, chart, headers, [rows] { return rows; }, rows.isEmpty(), std::move(summary), legendRow);
}

// Local midnight of each day of a series. A local time asks the C library, which reads the zone
// file again every time: a long series took seconds. Between two changes of the clocks, midnights
// are whole days of milliseconds apart at one offset from UTC; at a change the day is reckoned anew.
class Midnights
{
public:
    QDateTime of(const QDate& day)
    {
        if (last_.isValid() && last_ < day) {
            const qint64 ms = lastMs_ + last_.daysTo(day) * kDayMs;
            if (ms < nextChange_) {
                last_ = day;
                lastMs_ = ms;
                return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, offset_);
            }
        }
        const QDateTime exact(day, QTime(0, 0));
        last_ = day;
        lastMs_ = exact.toMSecsSinceEpoch();
        offset_ = exact.offsetFromUtc();
        nextChange_ = std::numeric_limits<qint64>::max();
        if (zone_.hasTransitions()) {
            const QTimeZone::OffsetData next = zone_.nextTransition(exact);
            if (next.atUtc.isValid())
                nextChange_ = next.atUtc.toMSecsSinceEpoch();
        }
        return QDateTime::fromMSecsSinceEpoch(lastMs_, Qt::OffsetFromUTC, offset_);
    }

private:
    static constexpr qint64 kDayMs = 86'400'000;
    const QTimeZone zone_ = QTimeZone::systemTimeZone();
    QDate last_;
    qint64 lastMs_ = 0;
    int offset_ = 0;
    qint64 nextChange_ = 0;
};

// A bare "yyyy-MM-dd" read digit by digit, as Qt's ISO reader reads it: that reader was half the
// time a long series took to read. Anything else is left to it.
QDate isoDay(const QString& text)
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return QDate::fromString(text, Qt::ISODate);
    const auto number = [&](qsizetype from, qsizetype count) {
        int n = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            n = n * 10 + (c - u'0');
        }
        return n;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    if (year < 0 || month < 0 || day < 0)
        return QDate::fromString(text, Qt::ISODate);
    return QDate(year, month, day);
}

} // namespace

// ---- the plots' module -----------------------------------------------------------------------

// Defined where the plots are linked into this library (the tests' and benches' build); the
// program's library leaves them out and loads them from the module beside it.
extern "C" [[gnu::weak]] const ReportChartPlots* tessaroReportChartPlots();

namespace {

struct PlotsSource
{
    bool chosen = false;
    const ReportChartPlots* plots = nullptr;
};

PlotsSource& plotsSource()
{
    static PlotsSource source;
    return source;
}

// The folder this library was loaded from.
QString libraryFolder()
{
#if defined(Q_OS_UNIX)
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ReportChartPlots::get), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
#endif
    return QCoreApplication::applicationDirPath();
}

} // namespace

const ReportChartPlots* ReportChartPlots::load(const QString& path, QString* error)
{
    QLibrary module(path);
    // Its plots live as long as the program: it is never unloaded under them.
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint | QLibrary::PreventUnloadHint);
    using Entry = const ReportChartPlots* (*)();
    const auto entry = reinterpret_cast<Entry>(module.resolve(kReportChartPlotsEntry));
    if (!entry) {
        if (error)
            *error = module.errorString();
        return nullptr;
    }
    return entry();
}

const ReportChartPlots* ReportChartPlots::get()
{
    PlotsSource& source = plotsSource();
    if (!source.chosen) {
        source.chosen = true;
        if (tessaroReportChartPlots) {
            source.plots = tessaroReportChartPlots();
        } else {
            QString error;
            source.plots = load(libraryFolder() + u"/"_s + QLatin1StringView(kReportChartPlotsModule), &error);
            if (!source.plots)
                qWarning().noquote() << "The report charts are shown without their plots:" << error;
        }
    }
    return source.plots;
}

void ReportChartPlots::setForTesting(const ReportChartPlots* plots)
{
    plotsSource() = {true, plots};
}

// ---- line points and the table dialog --------------------------------------------------------

QList<ReportLinePoint> ReportLinePoint::fromSumList(const Json& rows)
{
    QList<ReportLinePoint> out;
    Midnights midnights;
    const QList<JsonMap> maps = J::mapList(rows);
    out.reserve(maps.size());
    // Looked up in place: a copy of each value was a good part of reading a long series.
    static const QString kDate = u"DATESTR"_s, kMoney = u"ADDMONEY"_s;
    static const Json kNone;
    for (const JsonMap& row : maps) {
        const Json* date = row.find(kDate);
        QString text = date ? J::str(*date).trimmed() : QString();
        if (text.isEmpty())
            continue;
        // An amount no figure stands for ("Infinity", "NaN") is no amount, not a lenient 0.
        const Json* found = row.find(kMoney);
        const Json& money = found ? *found : kNone;
        const double amount = Fmt::isNoFigure(money) ? std::numeric_limits<double>::quiet_NaN() : J::dbl(money);
        // A bare day, as the sums come: read as a day, not as a time of it.
        if (text.size() == 10) {
            const QDate day = isoDay(text);
            if (day.isValid()) {
                out.append({midnights.of(day), amount});
                continue;
            }
        }
        const qsizetype blank = text.indexOf(u' ');
        if (blank >= 0)
            text[blank] = u'T';
        QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!parsed.isValid())
            parsed = QDateTime::fromString(text, Qt::ISODate);
        if (!parsed.isValid()) {
            const QDate d = QDate::fromString(text, Qt::ISODate);
            if (d.isValid())
                parsed = QDateTime(d, QTime(0, 0));
        }
        if (!parsed.isValid())
            continue;
        out.append({midnights.of(parsed.date()), amount});
    }
    return out;
}

ReportChartTable::ReportChartTable(const QStringList& headers, const QList<QStringList>& rows, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(u"report-chart-table"_s);
    setMaximumWidth(560);
    const AppTheme& t = AppTheme::of(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(PageLayout::marginsOf(Inset::dialog, this));
    col->setSpacing(0);
    auto* title = new QLabel(L10n::text(u"查看数据表"_s, u"檢視資料表"_s, u"View data table"_s));
    UiText::apply(title, t, t.textTheme.titleLarge, t.scheme.onSurface);
    col->addWidget(title);
    col->addSpacing(PageLayout::spacingOf(Gap::section, this));
    if (rows.isEmpty()) {
        auto* empty = new QLabel(noData());
        empty->setObjectName(u"report-chart-table-empty"_s);
        UiText::apply(empty, t, t.textTheme.bodyMedium, onSurfaceVariant(t));
        col->addWidget(empty);
        col->addSpacing(PageLayout::spacingOf(Gap::card, this));
    }
    auto* table = new QTableView;
    table->setObjectName(u"report-chart-table-grid"_s);
    table->setModel(new ChartRowsModel(headers, rows, table));
    table->verticalHeader()->hide();
    // Rows of one height: the view places them without asking each for its size.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Columns fit the first rows' texts; measuring every row would cost a read of each.
    table->horizontalHeader()->setResizeContentsPrecision(200);
    table->resizeColumnsToContents();
    col->addWidget(table, 1);
    col->addSpacing(PageLayout::spacingOf(Gap::loose, this));
    auto* close =
        new PaintedButton(L10n::text(u"关闭"_s, u"關閉"_s, u"Close"_s),
                          PaintedButton::textLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; }));
    close->setObjectName(u"report-chart-table-close"_s);
    connect(close, &QPushButton::clicked, this, [this] { AppNavigator::pop(this); });
    col->addWidget(close, 0, Qt::AlignRight);
}

void ReportChartTable::show(const QStringList& headers, const QList<QStringList>& rows)
{
    auto* content = new ReportChartTable(headers, rows);
    launchDetached(
        [content]() -> QCoro::Task<void> { co_await Dialogs::showDialog(content, true, u"ReportChartTableDialog"_s); });
}

// ---- line chart ------------------------------------------------------------------------------

double ReportLineChart::x(const QDateTime& day)
{
    return double(day.toMSecsSinceEpoch()) / kReportChartDayMs;
}

ReportLineChart::Ranges ReportLineChart::rangesOf(const QList<ReportLinePoint>& points, bool modern,
                                                  const QDateTime& today)
{
    Ranges r;
    if (points.isEmpty()) {
        r.maxX = x(QDateTime(today.date(), QTime(0, 0)));
        r.minX = r.maxX - 1;
        r.minY = 0;
        r.maxY = 1;
        return r;
    }
    bool increasing = true, nonNegative = true;
    r.minX = r.maxX = x(points[0].day);
    r.minY = r.maxY = finiteOr0(points[0].value);
    for (qsizetype i = 0; i < points.size(); ++i) {
        const double px = x(points[i].day), py = finiteOr0(points[i].value);
        r.minX = std::min(r.minX, px);
        r.maxX = std::max(r.maxX, px);
        r.minY = std::min(r.minY, py);
        r.maxY = std::max(r.maxY, py);
        if (!std::isfinite(points[i].value) || points[i].value < 0)
            nonNegative = false;
        if (i > 0 && !(px > x(points[i - 1].day)))
            increasing = false;
    }
    r.area = modern && points.size() >= 2 && nonNegative && increasing;
    if (r.maxX - r.minX < 1e-9) {
        r.maxX += 0.5;
        r.minX -= 0.5;
    }
    const double spread = r.maxY - r.minY;
    const double pad = spread != 0 ? spread * 0.1 : 1;
    r.minY -= pad;
    r.maxY += pad;
    // Amounts and counts that are never negative stand on 0, not on a padded negative axis.
    if (r.area || (nonNegative && r.minY < 0))
        r.minY = 0;
    return r;
}

QString ReportLineChart::summaryOf(const QList<ReportLinePoint>& points, bool money, const S& s)
{
    QStringList parts;
    for (const ReportLinePoint& p : points) {
        // A point that is no figure is said as the dash, not as 0.
        const Json v(p.value);
        parts << A11yFormat::date(p.day, s) + u": "_s + (money ? A11yFormat::money(v, s) : Fmt::zi(v));
    }
    return parts.join(u"; "_s);
}

QList<QStringList> ReportLineChart::rowsOf(const QList<ReportLinePoint>& points)
{
    QList<QStringList> rows;
    for (const ReportLinePoint& p : points)
        rows << QStringList{p.day.toString(u"MM-dd"_s), decimalText(p.value)};
    return rows;
}

ReportLineChart::Spots ReportLineChart::spotsOf(const QList<ReportLinePoint>& points, int most)
{
    Spots out;
    // An answered period without a point (no recharge in it) draws no line.
    if (points.isEmpty())
        return out;
    // Each point's day once: a long series asked a time for its date three times a point.
    std::vector<qint64> days(std::size_t(points.size()));
    for (std::size_t i = 0; i < days.size(); ++i)
        days[i] = points[qsizetype(i)].day.date().toJulianDay();
    const bool increasing = std::adjacent_find(days.begin(), days.end(), std::greater_equal<>()) == days.end();
    const qint64 span = days.back() - days.front() + 1;
    if (!increasing || span > kMostFilledDays) {
        // Not one spot a day: the server's points as they are, every n-th when too many.
        const qsizetype every = std::max<qsizetype>(1, (points.size() + most - 1) / std::max(1, most));
        for (qsizetype i = 0; i < points.size(); i += every)
            out.points << QPointF(double(points[i].day.toMSecsSinceEpoch()), finiteOr0(points[i].value));
        return out;
    }
    // A day the answer leaves out had nothing: the line drops to 0 there instead of bridging it.
    // Runs of days are summed into one spot when the days are more than the plot can draw.
    out.runs = true;
    out.daysPerSpot = int(std::max<qint64>(1, (span + most - 1) / std::max(1, most)));
    const QDate first = points.first().day.date();
    const qsizetype spots = (span + out.daysPerSpot - 1) / out.daysPerSpot;
    std::vector<double> sums(std::size_t(spots), 0.0);
    for (std::size_t i = 0; i < days.size(); ++i)
        sums[std::size_t((days[i] - days.front()) / out.daysPerSpot)] += finiteOr0(points[qsizetype(i)].value);
    for (qsizetype i = 0; i < spots; ++i) {
        const QDateTime day(first.addDays(i * out.daysPerSpot), QTime(0, 0));
        out.points << QPointF(double(day.toMSecsSinceEpoch()), sums[std::size_t(i)]);
    }
    return out;
}

ReportLineChart::Spots ReportLineChart::fitted(const Spots& spots, int most)
{
    const qsizetype n = spots.points.size();
    const qsizetype join = (n + std::max(1, most) - 1) / std::max(1, most);
    if (join <= 1)
        return spots;
    Spots out;
    out.runs = spots.runs;
    out.daysPerSpot = spots.runs ? spots.daysPerSpot * int(join) : spots.daysPerSpot;
    out.points.reserve(n / join + 1);
    for (qsizetype i = 0; i < n; i += join) {
        QPointF spot = spots.points[i];
        for (qsizetype j = i + 1; spots.runs && j < std::min(n, i + join); ++j)
            spot.ry() += spots.points[j].y();
        out.points << spot;
    }
    return out;
}

namespace {

using LineOptions = ReportLineChart::Options;
using LineSpots = ReportLineChart::Spots;

// The axes span what is drawn: the days without data at 0 and the summed runs.
QList<ReportLinePoint> drawnPoints(const LineSpots& spots)
{
    QList<ReportLinePoint> drawn;
    drawn.reserve(spots.points.size());
    for (const QPointF& p : spots.points)
        drawn << ReportLinePoint{QDateTime::fromMSecsSinceEpoch(qint64(p.x())), p.y()};
    return drawn;
}

ReportChartPlots::LineSpec lineSpecOf(const LineOptions& o, const AppTheme& t, const LineSpots& spots,
                                      const ReportLineChart::Ranges& r, const QColor& lineColor, double firstX)
{
    ReportChartPlots::LineSpec spec;
    spec.points = spots.points;
    spec.line = lineColor;
    spec.lineWidth = o.modern ? 2 : 1;
    spec.dotBorder = o.modern ? t.scheme.surface : lineColor;
    spec.areaTop = withAlpha(lineColor, t.scheme.isDark() ? 0.24 : 0.18);
    spec.areaBottom = withAlpha(lineColor, 0.02);
    const double interval = std::max(1.0, std::ceil((r.maxX - r.minX) / 5));
    spec.dateTicks = std::clamp(int(std::floor((r.maxX - r.minX) / interval)) + 1, 2, 7);
    spec.valueParts = o.modern && o.height <= 160 ? 3 : 5;
    spec.grid = withAlpha(outlineVariant(t), 0.6);
    spec.labelColor = onSurfaceVariant(t);
    spec.insideTitles = o.insideTitles;
    spec.zoomable = o.zoomable;
    // A few dozen spots move as one; thousands would each be animated on every frame.
    spec.animated = !ReducedMotion::enabled() && spec.points.size() <= ReportLineChart::kAnimatedSpots;
    // A long jagged area drawn whole cost more than the rest of its report.
    spec.drawnInStrips = spec.points.size() > ReportLineChart::kAnimatedSpots;
    spec.whole = r;
    spec.firstX = firstX;
    spec.valueTitle = [](double v) { return Fmt::shownG(Json(v)); };
    return spec;
}

// The plot, and what it shows after zooming: the whole span when the plots are missing.
QWidget* linePlot(const ReportChartPlots::LineSpec& spec, std::function<ReportLineChart::Ranges()>* visible,
                  ReportChartPlots::Reshow* reshow)
{
    if (const ReportChartPlots* plots = ReportChartPlots::get()) {
        ReportChartPlots::LinePlot made = plots->line(spec);
        *visible = std::move(made.visible);
        *reshow = std::move(made.reshow);
        return made.view;
    }
    *visible = [r = spec.whole] { return r; };
    return missingPlot();
}

// Where the legend says that a spot sums days: after the stretch that follows the series' name.
constexpr int kSampledAt = 4;

QString sampledText(int days)
{
    const QString n = QString::number(days);
    return L10n::text(u"每点合计 "_s + n + u" 天"_s, u"每點合計 "_s + n + u" 天"_s,
                      u"Each point sums "_s + n + u" days"_s);
}

QLabel* sampledLabel(QWidget* chart, int days)
{
    const AppTheme& t = AppTheme::of(chart);
    return UiText::label(sampledText(days), t, UiText::withSize(t.textTheme.bodySmall, 12), onSurfaceVariant(t),
                         u"report-chart-sampled"_s);
}

QFrame* legendSwatch(const QColor& lineColor)
{
    auto* swatch = new QFrame;
    swatch->setFixedSize(14, 1);
    swatch->setAutoFillBackground(true);
    QPalette sp = swatch->palette();
    sp.setColor(QPalette::Window, lineColor);
    swatch->setPalette(sp);
    return swatch;
}

// Said in the chart: a spot is the sum of several days.
// The series under the plot, the summing of days when there is one, and the caption.
QWidget* lineLegend(QWidget* chart, const LineOptions& o, const LineSpots& spots, const QColor& lineColor,
                    const QString& seriesLabel, const QString& caption, QHBoxLayout** rowOut, QLabel** sampledOut)
{
    const AppTheme& t = AppTheme::of(chart);
    auto* legend = new QWidget;
    legend->setObjectName(u"report-line-legend"_s);
    // The modern legend is tall enough to carry the table action.
    legend->setFixedHeight(o.modern ? 48 : 20);
    auto* row = new QHBoxLayout(legend);
    row->setContentsMargins(5, 0, 5, 0);
    row->setSpacing(0);
    row->addWidget(legendSwatch(lineColor));
    row->addSpacing(3);
    auto* name = new QLabel(seriesLabel);
    UiText::apply(name, t, UiText::withSize(t.textTheme.bodySmall, 12), t.scheme.onSurface);
    row->addWidget(name);
    row->addStretch(1);
    if (spots.daysPerSpot > 1) {
        *sampledOut = sampledLabel(chart, spots.daysPerSpot);
        row->insertWidget(kSampledAt, *sampledOut);
        row->insertSpacing(kSampledAt + 1, PageLayout::spacingOf(Gap::item, chart));
    }
    if (!caption.isEmpty()) {
        row->addWidget(UiText::label(caption, t, UiText::withSize(t.textTheme.bodySmall, 12), onSurfaceVariant(t)));
    }
    *rowOut = row;
    return legend;
}

} // namespace

ReportLineChart::ReportLineChart(Options options, QWidget* parent) : QFrame(parent), options_(std::move(options))
{
    setObjectName(u"report-line-chart"_s);
    setFixedHeight(int(options_.height));
    const AppTheme& t = AppTheme::of(this);
    const QString seriesLabel = options_.seriesLabel.isEmpty()
        ? L10n::text(u"充值金额"_s, u"儲值金額"_s, u"Recharge amount"_s)
        : options_.seriesLabel;
    const QString caption = !options_.showCaption ? QString()
        : options_.caption.isEmpty() ? L10n::text(u"充值走势分析"_s, u"儲值趨勢分析"_s, u"Recharge trend"_s)
                                     : options_.caption;
    const QString emptyText = options_.emptyText.isEmpty() ? noData() : options_.emptyText;
    const QStringList headers{L10n::text(u"日期"_s, u"日期"_s, u"Date"_s),
                              L10n::text(u"数值"_s, u"數值"_s, u"Value"_s)};

    if (!options_.points) {
        QLabel* empty = UiText::label(emptyText, t, UiText::withSize(t.textTheme.bodySmall, 12), onSurfaceVariant(t),
                                      u"report-chart-empty"_s);
        empty->setAlignment(Qt::AlignCenter);
        wrap(this, empty, headers, {}, emptyText);
        return;
    }
    const QList<ReportLinePoint>& points = *options_.points;
    built_ = spotsOf(points);
    const Spots spots = fitted(built_, options_.widthHint > 0 ? mostSpotsFor(options_.widthHint) : kMostSpots);
    shownSpots_ = spots.points.size();
    const QList<ReportLinePoint> drawn = drawnPoints(spots);
    const Ranges r = rangesOf(drawn, options_.modern, QDateTime::currentDateTime());
    const QColor lineColor =
        options_.money && !options_.modern && t.semanticColors ? t.semanticColors->money : t.scheme.primary;
    const double firstX = points.isEmpty() ? r.minX : x(points.first().day);
    QWidget* plot = linePlot(lineSpecOf(options_, t, spots, r, lineColor, firstX), &visible_, &reshow_);

    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(plot, 1);
    QHBoxLayout* row = nullptr;
    col->addWidget(lineLegend(this, options_, spots, lineColor, seriesLabel, caption, &row, &sampled_));
    legendRow_ = row;
    // Spoken as drawn once the days are summed: a hundred thousand dates read out are no summary.
    const bool sampled = spots.daysPerSpot > 1 || spots.points.size() < points.size();
    wrap(
        this, box, headers, [points] { return rowsOf(points); }, points.isEmpty(),
        summaryOf(sampled ? drawn : points, options_.money, S::of(this)), options_.modern ? row : nullptr);
}

ReportLineChart::Ranges ReportLineChart::visibleRanges() const
{
    return visible_ ? visible_() : Ranges{};
}

void ReportLineChart::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    fitToWidth();
}

// Spots closer than a few pixels are joined into longer runs: the days of a long answer sampled for
// a wide window and drawn in the narrower chart beside the table cost most of the page's first paint.
void ReportLineChart::fitToWidth()
{
    if (!reshow_ || !options_.points || width() <= 0)
        return;
    const Spots spots = fitted(built_, mostSpotsFor(width()));
    if (spots.points.size() == shownSpots_)
        return;
    shownSpots_ = spots.points.size();
    const QList<ReportLinePoint> drawn = drawnPoints(spots);
    reshow_(spots.points, rangesOf(drawn, options_.modern, QDateTime::currentDateTime()));
    sayDaysPerSpot(spots.daysPerSpot);
    const bool sampled = spots.daysPerSpot > 1 || spots.points.size() < options_.points->size();
    setAccessibleName(summaryOf(sampled ? drawn : *options_.points, options_.money, S::of(this)));
}

void ReportLineChart::sayDaysPerSpot(int days)
{
    if (!legendRow_)
        return;
    if (sampled_ && days > 1) {
        sampled_->setText(sampledText(days));
        return;
    }
    if (sampled_) {
        // The label and the spacing after it.
        for (int i = 0; i < 2; ++i)
            delete legendRow_->takeAt(kSampledAt);
        delete sampled_;
        sampled_ = nullptr;
    } else if (days > 1) {
        sampled_ = sampledLabel(this, days);
        legendRow_->insertWidget(kSampledAt, sampled_);
        legendRow_->insertSpacing(kSampledAt + 1, PageLayout::spacingOf(Gap::item, this));
    }
}

// ---- bar chart -------------------------------------------------------------------------------

QString ReportBarChart::axisLabel(double value, double range)
{
    if (range >= 4)
        return QString::number(qint64(std::round(value)));
    QString text = Fmt::fixed(value, 2);
    if (text.contains(u'.'))
        text.remove(QRegularExpression(u"\\.?0+$"_s));
    return text == u"-0"_s ? u"0"_s : text;
}

std::pair<double, double> ReportBarChart::boundsOf(const QList<double>& values)
{
    double maxV = 0, minV = 0;
    for (double v : values) {
        if (!std::isfinite(v))
            continue;
        maxV = std::max(maxV, v);
        minV = std::min(minV, v);
    }
    if (maxV <= 0)
        maxV = 1;
    return {minV, maxV};
}

QString ReportBarChart::summaryOf(const QStringList& labels, const QList<double>& values)
{
    QStringList parts;
    const qsizetype n = std::min(labels.size(), values.size());
    for (qsizetype i = 0; i < n; ++i)
        parts << labels[i] + u": "_s + Fmt::shownG(Json(finiteOr0(values[i])));
    return parts.join(u"; "_s);
}

ReportBarChart::ReportBarChart(Options options, QWidget* parent) : QFrame(parent), options_(std::move(options))
{
    setObjectName(u"report-bar-chart"_s);
    const qsizetype n = std::min(options_.labels.size(), options_.values.size());
    options_.labels = options_.labels.mid(0, n);
    options_.values = options_.values.mid(0, n);
    const AppTheme& t = AppTheme::of(this);
    const auto [minV, maxV] = boundsOf(options_.values);
    const QColor barColor = options_.color.rgba() == kDefaultColor ? t.scheme.primary : options_.color;

    ReportChartPlots::BarSpec spec;
    spec.categories = options_.labels;
    for (double v : options_.values)
        spec.values << finiteOr0(v);
    spec.minValue = minV;
    spec.maxValue = maxV;
    spec.bar = barColor;
    spec.track = ColorOps::orElse(t.scheme.surfaceContainerHighest, t.scheme.surface);
    spec.axisLine = outlineVariant(t);
    spec.labelColor = onSurfaceVariant(t);
    spec.animated = !ReducedMotion::enabled();
    // The table action stands over the top right corner: the last bar keeps clear of it.
    spec.actionRoom = kActionSide;
    const ReportChartPlots* plots = ReportChartPlots::get();
    QWidget* plot = plots ? plots->bar(spec) : missingPlot();
    const double range = maxV - minV;
    auto* titles = new QWidget;
    titles->setFixedWidth(30);
    auto* tcol = new QVBoxLayout(titles);
    tcol->setContentsMargins(0, 5, PageLayout::spacingOf(Gap::tight, this), 28);
    for (int i = 4; i >= 0; --i) {
        auto* l = new QLabel(axisLabel(minV + range * i / 4, range));
        l->setObjectName(u"report-bar-axis-title"_s);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        UiText::apply(l, t, UiText::withSize(t.textTheme.bodySmall, 12), onSurfaceVariant(t));
        tcol->addWidget(l);
        if (i > 0)
            tcol->addStretch(1);
    }
    auto* inner = new QWidget;
    auto* h = new QHBoxLayout(inner);
    h->setContentsMargins(0, 0, 10, 10);
    h->setSpacing(0);
    h->addWidget(titles);
    h->addWidget(plot, 1);
    inner->setMinimumWidth(neededWidth(int(n)));
    inner->setFixedHeight(int(options_.height));
    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"report-bar-scroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inner);
    setFixedHeight(int(options_.height) + 4);
    QList<QStringList> rows;
    for (qsizetype i = 0; i < n; ++i)
        rows << QStringList{options_.labels[i], decimalText(options_.values[i])};
    wrap(this, scroll, {L10n::text(u"项目"_s, u"項目"_s, u"Category"_s), L10n::text(u"数值"_s, u"數值"_s, u"Value"_s)},
         rows, summaryOf(options_.labels, options_.values));
}

// ---- donut and legend ------------------------------------------------------------------------

QString ReportPieItem::description() const
{
    if (label == kMemberSales)
        return L10n::text(u"会员消费"_s, u"會員消費"_s, u"Member sales"_s);
    if (label == kGuestSales)
        return L10n::text(u"散客消费"_s, u"散客消費"_s, u"Guest sales"_s);
    return label;
}

QColor ReportPieItem::colorIn(const QWidget* context) const
{
    const AppTheme& t = AppTheme::of(context);
    if (color.rgba() == kPrimary)
        return t.scheme.primary;
    if (color.rgba() == kTertiary)
        return ColorOps::orElse(t.scheme.tertiary, t.scheme.secondary);
    return color;
}

QList<ReportPieItem> ReportPieItem::defaults()
{
    return {{1, QColor::fromRgba(kPrimary), kMemberSales}, {0, QColor::fromRgba(kTertiary), kGuestSales}};
}

QList<ReportPieItem> ReportDonutChart::visibleItems(const QList<ReportPieItem>& items)
{
    QList<ReportPieItem> out;
    for (const ReportPieItem& i : items)
        if (std::isfinite(i.value) && i.value > 0)
            out << i;
    if (out.isEmpty() && !items.isEmpty())
        out << ReportPieItem{1, items.first().color, items.first().description()};
    return out;
}

QString ReportDonutChart::shareText(double value, double total)
{
    const double share = value / total * 100;
    if (std::isnan(share))
        return u"NaN%"_s;
    return QString::number(qint64(std::round(share))) + u"%"_s;
}

QString ReportDonutChart::summaryOf(const QList<ReportPieItem>& items)
{
    const QList<ReportPieItem> visible = visibleItems(items);
    double total = 0;
    for (const ReportPieItem& i : visible)
        total += i.value;
    QStringList parts;
    for (const ReportPieItem& i : visible)
        parts << i.description() + u": "_s + shareText(i.value, total);
    return parts.join(u"; "_s);
}

ReportDonutChart::ReportDonutChart(QList<ReportPieItem> items, double size, QWidget* parent) : QFrame(parent)
{
    setObjectName(u"report-donut-chart"_s);
    const AppTheme& t = AppTheme::of(this);
    const QList<ReportPieItem> visible = visibleItems(items);
    double total = 0;
    for (const ReportPieItem& i : visible)
        total += i.value;
    QList<ReportChartPlots::Slice> slices;
    QList<QStringList> rows;
    for (const ReportPieItem& i : visible) {
        const QString share = shareText(i.value, total);
        shares_ << share;
        rows << QStringList{i.description(), decimalText(i.value), share};
        const QColor fill = i.colorIn(this);
        QColor ink = foregroundOn(fill);
        if (i.color.rgba() == ReportPieItem::kPrimary)
            ink = t.scheme.onPrimary;
        else if (i.color.rgba() == ReportPieItem::kTertiary)
            ink = t.scheme.tertiary.isValid() ? t.scheme.onTertiary : t.scheme.onSecondary;
        slices << ReportChartPlots::Slice{share, i.value, fill, ink};
    }
    const ReportChartPlots* plots = ReportChartPlots::get();
    QWidget* plot = plots ? plots->donut(slices) : missingPlot();
    plot->setFixedSize(int(size), int(size));
    wrap(this, plot,
         {L10n::text(u"项目"_s, u"項目"_s, u"Category"_s), L10n::text(u"数值"_s, u"數值"_s, u"Value"_s),
          L10n::text(u"占比"_s, u"佔比"_s, u"Share"_s)},
         rows, summaryOf(items));
}

ReportPieLegend::ReportPieLegend(QList<ReportPieItem> items, double maxWidth, QWidget* parent) : QFrame(parent)
{
    setObjectName(u"report-pie-legend"_s);
    setMaximumWidth(int(maxWidth));
    const AppTheme& t = AppTheme::of(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(PageLayout::spacingOf(Gap::hair, this));
    for (const ReportPieItem& i : items) {
        auto* row = new QHBoxLayout;
        row->setSpacing(PageLayout::spacingOf(Gap::tight, this));
        auto* dot = new QLabel;
        QPixmap pm(24, 24);
        pm.setDevicePixelRatio(2);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(i.colorIn(this));
        p.drawEllipse(QRectF(0, 0, 12, 12));
        p.end();
        dot->setPixmap(pm);
        auto* text = new QLabel(i.description());
        text->setObjectName(u"report-pie-legend-label"_s);
        UiText::apply(text, t, UiText::withWeight(UiText::withSize(t.textTheme.bodySmall, 12), QFont::DemiBold),
                      t.scheme.onSurface);
        row->addWidget(dot);
        row->addWidget(text);
        row->addStretch(1);
        col->addLayout(row);
    }
    col->addStretch(1);
}
