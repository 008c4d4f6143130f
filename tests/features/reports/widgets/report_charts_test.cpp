// The charts' own rules: axis titles, ranges, shares, the daily points read from the server, the
// spoken summaries with invalid values, and the data table without rows.
#include "features/reports/widgets/report_charts.h"

#include "core/l10n/l10n.h"
#include "core/ui/a11y/reduced_motion.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "language_scope.h"
#include "look_scope.h"
#include "shots.h"

#include <QVBoxLayout>

#include "core/utils/fmt.h"
#include <QFontMetricsF>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QMap>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <cmath>
#include <ctime>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Quiet NaN and infinity stand in for unusable server values. NaN compares unequal even to itself,
// so the tests look at what a chart makes of it and don't compare it with an expected NaN.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
} // namespace

TEST(ReportBarChart, AxisLabelsRoundByRange)
{
    // The second number is the range of the axis, and it decides the precision. 2.5 keeps its
    // decimal in a range of 3 but becomes "3" in a range of 4, and -2.5 in a range of 10 becomes
    // "-3", so halves round away from zero. -0.001 must read "0" and not "-0", and whole numbers
    // carry no trailing decimals.
    const struct
    {
        double value, range;
        QString text;
    } cases[] = {{2.5, 3, u"2.5"_s},   {1.0, 3, u"1"_s}, {-0.001, 2, u"0"_s}, {1234.4, 4, u"1234"_s},
                 {0.75, 3, u"0.75"_s}, {2.5, 4, u"3"_s}, {-2.5, 10, u"-3"_s}, {0, 1, u"0"_s}};
    for (const auto& c : cases)
        EXPECT_EQ(ReportBarChart::axisLabel(c.value, c.range), c.text) << c.value << " in " << c.range;
}

TEST(ReportBarChart, BoundsKeepZeroInsideAndIgnoreInvalidValues)
{
    // The largest usable value here is 0, so the top is raised to 1 while the bottom follows -3.
    // NaN takes no part in either end.
    EXPECT_EQ(ReportBarChart::boundsOf({0, -3, kNaN}), (std::pair<double, double>{-3, 1}));
    // The smallest value is 2, yet the lower bound is 0 because bars grow from zero. Infinity is
    // left out; counted, it would make the range endless and flatten the 5.
    EXPECT_EQ(ReportBarChart::boundsOf({5, 2, kInf}), (std::pair<double, double>{0, 5}));
    EXPECT_EQ(ReportBarChart::neededWidth(10), 540);
    LanguageScope zh(S::Kind::Zh);
    // Three labels meet five values, so 4 and 5 have no name and are dropped. The NaN keeps its
    // place in the list: if it were removed, 3 would slide under the wrong label.
    ReportBarChart chart({.labels = {u"张三"_s, u"李四"_s, u"王五"_s}, .values = {1, kNaN, 3, 4, 5}});
    EXPECT_EQ(chart.options().values.size(), 3) << "bars are cut to the labels";
    EXPECT_EQ(chart.summary(), u"张三: 1; 李四: 0; 王五: 3"_s) << "NaN speaks as 0";
}

TEST(ReportDonutChart, SharesAndTheFullRingOfNothing)
{
    LanguageScope zh(S::Kind::Zh);
    const QColor c1 = QColor::fromRgba(ReportPieItem::kPrimary), c2 = QColor::fromRgba(ReportPieItem::kTertiary);
    // Shares are fractions of the sum: 30 of 30 + 70 gives 30%. The summary joins label and share
    // in the order of the items, with "; " between them.
    ReportDonutChart donut({{30, c1, u"会员"_s}, {70, c2, u"散客"_s}});
    EXPECT_EQ(donut.shares(), (QStringList{u"30%"_s, u"70%"_s}));
    EXPECT_EQ(donut.summary(), u"会员: 30%; 散客: 70%"_s);

    // Neither 0 nor NaN can be drawn as a slice. A single item of value 1 takes their place, with
    // the colour and label of the first item, so the ring is full and not missing.
    const QList<ReportPieItem> none = ReportDonutChart::visibleItems({{0, c1, u"a"_s}, {kNaN, c2, u"b"_s}});
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none[0].value, 1);
    EXPECT_EQ(none[0].color, c1);
    EXPECT_EQ(none[0].label, u"a"_s);
    // The shares are taken from the visible items, not from the raw ones: two zeros become one
    // item of value 1, and 1 of 1 is 100%. Dividing by the raw sum would be 0 by 0.
    ReportDonutChart empty({{0, c1, u"a"_s}, {0, c2, u"b"_s}});
    EXPECT_EQ(empty.shares(), QStringList{u"100%"_s});
    // An empty list has no first item to lend a colour and label, so no substitute ring is made
    // and the result stays empty.
    EXPECT_TRUE(ReportDonutChart::visibleItems({}).isEmpty());

    // The default items are made once, while Chinese is in force, and used below under two
    // languages.
    const QList<ReportPieItem> defaults = ReportPieItem::defaults();
    EXPECT_EQ(defaults[0].description(), u"会员消费"_s);
    // The second scope opens after the items were made. That the description still comes out in
    // English shows it is looked up when asked for, not stored when the item is built.
    LanguageScope en(S::Kind::En);
    EXPECT_EQ(defaults[1].description(), u"Guest sales"_s);
}

TEST(ReportLineChart, OnePointSpansItsDayAndItsValuePlusMinusOne)
{
    const QDateTime day(QDate(2024, 5, 1), QTime(0, 0));
    // A single point has no spread of its own, and a range of no width would give the axes nothing
    // to divide by. The x axis counts in days, so half a day on either side makes one whole day.
    const auto r = ReportLineChart::rangesOf({{day, 42}}, true, QDateTime::currentDateTime());
    EXPECT_DOUBLE_EQ(r.minX, ReportLineChart::x(day) - 0.5);
    EXPECT_DOUBLE_EQ(r.maxX, ReportLineChart::x(day) + 0.5);
    // The value 42 gets one unit on either side, giving 41 to 43. The floor of 0 used for areas
    // doesn't apply here, even though the modern flag is on.
    EXPECT_DOUBLE_EQ(r.minY, 41);
    EXPECT_DOUBLE_EQ(r.maxY, 43);
    EXPECT_FALSE(r.area) << "one point has no area";
}

TEST(ReportLineChart, AreaModeOnlyForAscendingNonNegativeModernSeries)
{
    const QDateTime d1(QDate(2024, 5, 1), QTime(0, 0)), d2 = d1.addDays(1), d3 = d1.addDays(2);
    const QDateTime now = QDateTime::currentDateTime();
    // The values span 20, and a tenth of that is added on top: 30 + 2 = 32. The bottom would be 10
    // - 2 = 8, but an area is filled down to 0.
    const auto area = ReportLineChart::rangesOf({{d1, 10}, {d2, 20}, {d3, 30}}, true, now);
    EXPECT_TRUE(area.area);
    EXPECT_DOUBLE_EQ(area.minY, 0) << "the area starts at 0";
    EXPECT_DOUBLE_EQ(area.maxY, 32);
    // From here each call breaks one condition for the area and keeps the others: a negative
    // value, days in falling order, the classic look, and a value that is not a number.
    EXPECT_FALSE(ReportLineChart::rangesOf({{d1, 10}, {d2, -1}}, true, now).area);
    EXPECT_FALSE(ReportLineChart::rangesOf({{d2, 10}, {d1, 20}}, true, now).area);
    EXPECT_FALSE(ReportLineChart::rangesOf({{d1, 10}, {d2, 20}}, false, now).area);
    EXPECT_FALSE(ReportLineChart::rangesOf({{d1, 10}, {d2, kNaN}}, true, now).area);
    // Without points the ranges still need a width, or the axes would collapse: one day across and
    // 0 to 1 upward.
    const auto empty = ReportLineChart::rangesOf({}, true, now);
    EXPECT_DOUBLE_EQ(empty.maxX - empty.minX, 1);
    EXPECT_DOUBLE_EQ(empty.minY, 0);
    EXPECT_DOUBLE_EQ(empty.maxY, 1);
}

// A padded axis never dips below 0 for values that never do; a negative value keeps its padding.
TEST(ReportLineChart, NonNegativeValuesStandOnZero)
{
    const QDateTime d1(QDate(2024, 5, 1), QTime(0, 0)), d2 = d1.addDays(1), d3 = d1.addDays(2);
    const QDateTime now = QDateTime::currentDateTime();
    // Both looks are checked because they reach the floor differently: ascending zeros are an area
    // in the modern look and a plain line in the classic one, and neither may show negative
    // numbers.
    for (const bool modern : {false, true}) {
        const auto zeros = ReportLineChart::rangesOf({{d1, 0}, {d2, 0}, {d3, 0}}, modern, now);
        // All values are equal, so the span is 0 and a tenth of it adds nothing. The top is set to
        // 1 to keep a height to draw in.
        EXPECT_DOUBLE_EQ(zeros.minY, 0) << modern;
        EXPECT_DOUBLE_EQ(zeros.maxY, 1) << modern;
        // Unordered days: no area, still no negative axis.
        const auto mostlyZero = ReportLineChart::rangesOf({{d3, 0}, {d1, 100}, {d2, 0}}, modern, now);
        // The padding is a tenth of the span, here 10. Taken from the lowest value it would give
        // -10, which is cut to 0, while the top keeps its padding and reaches 110.
        EXPECT_DOUBLE_EQ(mostlyZero.minY, 0) << modern;
        EXPECT_DOUBLE_EQ(mostlyZero.maxY, 110) << modern;
    }
    // The span is 10 and the padding 1, so the floor is 50 - 1 = 49. That is above 0 already, so
    // nothing is cut.
    const auto high = ReportLineChart::rangesOf({{d1, 50}, {d2, 60}}, false, now);
    EXPECT_DOUBLE_EQ(high.minY, 49) << "a floor above 0 keeps its padding";
    // The span from -20 to 100 is 120 and the padding 12, which puts the floor at -32. The cut at
    // 0 must not apply once a value is negative, or the point at -20 would fall outside the plot.
    const auto negative = ReportLineChart::rangesOf({{d1, -20}, {d2, 100}}, false, now);
    EXPECT_DOUBLE_EQ(negative.minY, -32);
}

// The line an area is drawn from is never added to the chart itself: it must still go with the chart.
TEST(ReportLineChart, AnAreasEdgeLineGoesWithItsChart)
{
    const QDateTime d1(QDate(2024, 5, 1), QTime(0, 0));
    // The chart is held by a unique_ptr so that the test can destroy it in the middle and look at
    // what is left behind.
    auto chart = std::make_unique<ReportLineChart>(ReportLineChart::Options{
        .points = QList<ReportLinePoint>{{d1, 10}, {d1.addDays(1), 20}, {d1.addDays(2), 30}}, .modern = true});
    auto* plot = chart->findChild<QChartView*>(u"report-chart-plot"_s);
    ASSERT_NE(plot, nullptr);
    QAreaSeries* area = nullptr;
    // The area isn't the only series, since the dots are a series of their own. The loop keeps the
    // first area it meets.
    for (QAbstractSeries* s : plot->chart()->series())
        area = area ? area : qobject_cast<QAreaSeries*>(s);
    ASSERT_NE(area, nullptr) << "an ascending modern series is drawn as an area";
    // A QPointer turns null when its object is destroyed, so it can tell after the chart's end
    // whether the line went too. A plain pointer would only dangle.
    const QPointer<QLineSeries> edge = area->upperSeries();
    ASSERT_FALSE(edge.isNull());
    // A QChart owns the series added to it, but a QAreaSeries doesn't own its upper line. Since
    // the line is not among the chart's series, something else has to own it, or it would outlive
    // the chart.
    EXPECT_FALSE(plot->chart()->series().contains(edge.data()));
    chart.reset();
    EXPECT_TRUE(edge.isNull());
}

TEST(ReportLinePoint, FromSumListSkipsBlankAndUnreadableDates)
{
    // Five rows give two points. The first loses its time of day and lands on midnight; the blank,
    // unreadable and missing dates are skipped; the last has a good date with an amount that isn't
    // a number, so the day stays and counts as 0.
    JsonList rows;
    rows.append(JsonMap{{u"DATESTR"_s, u"2024-05-01 10:30:00"_s}, {u"ADDMONEY"_s, 12.5}});
    rows.append(JsonMap{{u"DATESTR"_s, u"   "_s}, {u"ADDMONEY"_s, 1}});
    rows.append(JsonMap{{u"DATESTR"_s, u"not a date"_s}, {u"ADDMONEY"_s, 2}});
    rows.append(JsonMap{{u"ADDMONEY"_s, 3}});
    rows.append(JsonMap{{u"DATESTR"_s, u"2024-05-02"_s}, {u"ADDMONEY"_s, u"x"_s}});
    const QList<ReportLinePoint> points = ReportLinePoint::fromSumList(rows);
    // This has to stop the test on failure, as the two points are read by index below.
    ASSERT_EQ(points.size(), 2);
    EXPECT_EQ(points[0].day, QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    EXPECT_EQ(points[0].value, 12.5);
    EXPECT_EQ(points[1].day, QDateTime(QDate(2024, 5, 2), QTime(0, 0)));
    EXPECT_EQ(points[1].value, 0);
}

// A bare day is read digit by digit: the days of the calendar only, whatever else is not a day.
TEST(ReportLinePoint, FromSumListReadsBareDaysOfTheCalendarOnly)
{
    // 29 February exists in 2024 but not in 2023, month 13 and month 0 don't exist, and a letter
    // among the digits spoils the date. A year below 1000 is still a day of the calendar, and
    // blanks around the text are ignored.
    const struct
    {
        QString text;
        QDate day; // invalid: skipped
    } cases[] = {{u"2024-02-29"_s, QDate(2024, 2, 29)},
                 {u"2023-02-29"_s, {}},
                 {u"2024-13-01"_s, {}},
                 {u"2024-00-10"_s, {}},
                 {u"2024-1a-01"_s, {}},
                 {u"0999-12-31"_s, QDate(999, 12, 31)},
                 {u" 2024-05-01 "_s, QDate(2024, 5, 1)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        JsonList rows;
        rows.append(JsonMap{{u"DATESTR"_s, c.text}, {u"ADDMONEY"_s, 1}});
        const QList<ReportLinePoint> points = ReportLinePoint::fromSumList(rows);
        // The invalid QDate marks the rows that must be skipped. The check is an assertion because
        // the first point is read right after it.
        ASSERT_EQ(points.size(), c.day.isValid() ? 1 : 0);
        if (c.day.isValid()) {
            EXPECT_EQ(points[0].day, QDateTime(c.day, QTime(0, 0)));
        }
    }
}

// A run of days is read as local midnights without asking the zone of each: across the clocks' changes
// of spring and autumn, and on going back a day, each is still the midnight of its own day.
TEST(ReportLinePoint, FromSumListKeepsLocalMidnightsAcrossTheClocksChanges)
{
    // The earlier zone is kept so it can be put back at the end. The result is null if the
    // variable was not set, which differs from being set to an empty text.
    const QByteArray zone = qgetenv("TZ");
    // Berlin is fixed here because the test needs a zone whose clocks change; under UTC each day
    // has 24 hours and a wrong step would go unseen.
    qputenv("TZ", "Europe/Berlin");
    // The C library reads TZ again here. Setting the variable alone need not change the zone its
    // local time functions use, so the call follows each change of it.
    tzset();
    JsonList rows;
    QList<QDate> days;
    // The clocks go forward on 31 March 2024, a day of 23 hours. Adding 24 hours to its midnight
    // would land on 1 April at 01:00.
    for (QDate d(2024, 3, 28); d <= QDate(2024, 4, 2); d = d.addDays(1))
        days << d;
    // The clocks go back on 27 October 2024, a day of 25 hours. Adding 24 hours to its midnight
    // would land on 23:00 of the same day.
    for (QDate d(2024, 10, 25); d <= QDate(2024, 10, 29); d = d.addDays(1))
        days << d;
    // The list ends out of order: from 29 October back to the 28th, then a jump of months to the
    // day after the next spring change. A reader that only steps forward from the previous row
    // would get these wrong.
    days << QDate(2024, 10, 28) << QDate(2025, 3, 31);
    for (const QDate& d : days)
        rows.append(JsonMap{{u"DATESTR"_s, d.toString(Qt::ISODate)}, {u"ADDMONEY"_s, 1}});
    const QList<ReportLinePoint> points = ReportLinePoint::fromSumList(rows);
    ASSERT_EQ(points.size(), days.size());
    for (qsizetype i = 0; i < days.size(); ++i) {
        SCOPED_TRACE(days[i].toString(Qt::ISODate).toStdString());
        // The point is turned to local time before its date is read, so the check holds whatever
        // time zone form the point itself carries.
        const QDateTime local = points[i].day.toLocalTime();
        EXPECT_EQ(local.date(), days[i]);
        EXPECT_EQ(local.time(), QTime(0, 0));
        // Date and time could match while the moments differ, so the milliseconds are compared
        // with those of a midnight that Qt works out by itself.
        EXPECT_EQ(points[i].day.toMSecsSinceEpoch(), QDateTime(days[i], QTime(0, 0)).toMSecsSinceEpoch());
    }
    // A variable that was not set is removed again. Writing the null array back would leave it set
    // but empty, which is not the same state for the tests that follow.
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

TEST(ReportLineChart, InvalidValuesDrawAndSpeakAsZero)
{
    LanguageScope zh(S::Kind::Zh);
    const QDateTime d1(QDate(2024, 5, 1), QTime(0, 0));
    // NaN and infinity come before the one good value, so both have to be turned to 0 without
    // losing their days.
    const QList<ReportLinePoint> points{{d1, kNaN}, {d1.addDays(1), kInf}, {d1.addDays(2), 7}};
    ReportLineChart chart({.points = points, .modern = true});
    const QString summary = chart.summary();
    EXPECT_FALSE(summary.isEmpty());
    // Three points are joined by two separators, which shows that the invalid ones are still
    // spoken.
    EXPECT_EQ(summary.count(u"; "_s), 2);
    EXPECT_TRUE(summary.endsWith(u": 7"_s)) << summary.toStdString();
    EXPECT_FALSE(summary.contains(u"nan"_s, Qt::CaseInsensitive));
    // The rows of the data table follow the same rule as the spoken text: a NaN reads "0" beside
    // its day.
    EXPECT_EQ(ReportLineChart::rowsOf(points)[0], (QStringList{u"05-01"_s, u"0"_s}));
    // Options without points mean there is no answer to show, and the chart puts a label in place
    // of the plot. A list that is present but empty is another case, which the next test covers.
    ReportLineChart none({});
    EXPECT_EQ(none.summary(), u"没有数据"_s);
    EXPECT_NE(none.findChild<QLabel*>(u"report-chart-empty"_s), nullptr);
}

// A period the server answered without a single point (a shop without recharges in it) draws an
// empty plot: the chart of a further page, whose answer has no points, took the first of none.
TEST(ReportLineChart, AnAnsweredPeriodWithoutPointsDrawsNoSpot)
{
    // Sampling is tried on its own first, since an empty list has no first day to start a run
    // from.
    EXPECT_TRUE(ReportLineChart::spotsOf({}).points.isEmpty());
    ReportLineChart chart({.points = QList<ReportLinePoint>{}, .modern = true});
    EXPECT_EQ(chart.findChild<QLabel*>(u"report-chart-sampled"_s), nullptr);
}

namespace {

// The line the plot draws: the area's edge, else the line series.
QList<QPointF> drawnSpots(const ReportLineChart& chart)
{
    // Without a plot the lookup gives null, and the loop below then runs over an empty list, so
    // the caller gets no spots and not a crash.
    auto* plot = chart.findChild<QChartView*>(u"report-chart-plot"_s);
    QList<QPointF> out;
    for (QAbstractSeries* s : plot ? plot->chart()->series() : QList<QAbstractSeries*>()) {
        // The edge of an area is not in the chart's own list of series, so it is reached through
        // the area. The series of dots matches neither branch and is passed over.
        if (auto* area = qobject_cast<QAreaSeries*>(s))
            out = area->upperSeries()->points();
        else if (auto* line = qobject_cast<QLineSeries*>(s); line && !qobject_cast<QScatterSeries*>(s))
            out = line->points();
    }
    return out;
}

} // namespace

// What the line draws: a day the answer leaves out at 0 rather than bridged, and more days than the
// plot can draw summed in runs, said under the chart, without animating them.
TEST(ReportLineChart, DaysWithoutDataDropToZeroAndLongSeriesAreSummedToTheWidth)
{
    const QDateTime d1(QDate(2024, 5, 1), QTime(0, 0));
    const auto ms = [](const QDateTime& day) { return double(day.toMSecsSinceEpoch()); };

    // Points on the 1st and the 4th leave the 2nd and 3rd without data. Both are drawn at 0, so
    // four spots come out of two points.
    ReportLineChart gaps({.points = QList<ReportLinePoint>{{d1, 5}, {d1.addDays(3), 7}}, .modern = true});
    EXPECT_EQ(drawnSpots(gaps),
              (QList<QPointF>{{ms(d1), 5}, {ms(d1.addDays(1)), 0}, {ms(d1.addDays(2)), 0}, {ms(d1.addDays(3)), 7}}));
    EXPECT_EQ(gaps.findChild<QLabel*>(u"report-chart-sampled"_s), nullptr);

    // The days follow each other without a gap, and the values 0 to 6 are whole numbers. Their sum
    // is exact in a double, so the totals can be compared closely even after adding 100,000 of
    // them in another grouping.
    constexpr int kDays = 100'000;
    QList<ReportLinePoint> many;
    many.reserve(kDays);
    double total = 0;
    for (int i = 0; i < kDays; ++i) {
        many << ReportLinePoint{d1.addDays(i), double(i % 7)};
        total += i % 7;
    }
    ReportLineChart chart({.points = many, .height = 240, .zoomable = true, .money = true, .insideTitles = true});
    const QList<QPointF> drawn = drawnSpots(chart);
    // A run is a whole number of days, so the count seldom meets the limit exactly. It must not
    // exceed it, and falling below half would mean the runs are longer than needed.
    EXPECT_LE(drawn.size(), ReportLineChart::kMostSpots);
    EXPECT_GE(drawn.size(), ReportLineChart::kMostSpots / 2);
    double drawnTotal = 0;
    for (const QPointF& p : drawn)
        drawnTotal += p.y();
    EXPECT_DOUBLE_EQ(drawnTotal, total) << "runs of days are summed, none dropped";
    auto* said = chart.findChild<QLabel*>(u"report-chart-sampled"_s);
    ASSERT_NE(said, nullptr) << "the chart says that its points are sums";
    // The label has to name the length of run that the sampling chose, so the number is taken from
    // the same function and not written out here.
    EXPECT_TRUE(said->text().contains(QString::number(ReportLineChart::spotsOf(many).daysPerSpot)));
    auto* plot = chart.findChild<QChartView*>(u"report-chart-plot"_s);
    ASSERT_NE(plot, nullptr);
    // Animating this many spots would be slow, so a sampled series appears at once.
    EXPECT_EQ(plot->chart()->animationOptions(), QChart::NoAnimation);
}

namespace {

// Spots carry their day as milliseconds since the epoch in a double, as Qt Charts wants them. This
// goes back to the local date, so that differences count in calendar days and not in blocks of 24
// hours.
QDate dayOf(double ms)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(ms)).date();
}

} // namespace

// Spots past what a width draws are joined: runs of days into longer runs with every day's value
// still counted, the server's own points every n-th; spots within it stay as they are.
TEST(ReportLineChart, SpotsPastTheWidthAreJoinedIntoLongerRuns)
{
    // The number of spots joined is spots divided by most, rounded up. 400 spots to 160 joins 3 at
    // a time: 134 spots remain, and 250 days a spot become 750. 31 to 20 joins 2 and leaves 16.
    // Without runs, 10 to 3 takes every 4th point, which leaves points 0, 4 and 8, and the days
    // per spot stay at 1.
    const struct
    {
        qsizetype spots;
        int daysPerSpot;
        bool runs;
        int most;
        qsizetype shown;
        int shownDaysPerSpot;
    } cases[] = {
        {400, 250, true, 400, 400, 250}, {400, 250, true, 160, 134, 750}, {400, 250, true, 1, 1, 100'000},
        {31, 1, true, 20, 16, 2},        {31, 1, true, 31, 31, 1},        {10, 1, false, 3, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spots << " spots to " << c.most);
        ReportLineChart::Spots spots;
        spots.daysPerSpot = c.daysPerSpot;
        spots.runs = c.runs;
        double total = 0;
        for (qsizetype i = 0; i < c.spots; ++i) {
            // The values run from 1 to 5 and are never 0, so a spot lost while joining would show
            // in the total.
            spots.points << QPointF(double(i) * c.daysPerSpot * kReportChartDayMs, double(i % 5 + 1));
            total += double(i % 5 + 1);
        }
        const ReportLineChart::Spots out = ReportLineChart::fitted(spots, c.most);
        EXPECT_EQ(out.points.size(), c.shown);
        EXPECT_LE(out.points.size(), c.most);
        EXPECT_EQ(out.daysPerSpot, c.shownDaysPerSpot);
        EXPECT_EQ(out.runs, c.runs);
        double shownTotal = 0;
        for (const QPointF& p : out.points)
            shownTotal += p.y();
        if (c.runs) {
            EXPECT_DOUBLE_EQ(shownTotal, total) << "every day is counted in its run";
        } else {
            // This is division rounded up: (10 + 3 - 1) / 3 = 4. Rounding down would take every
            // 3rd of ten points, which makes four spots where three are allowed.
            const qsizetype every = (c.spots + c.most - 1) / c.most;
            for (qsizetype i = 0; i < out.points.size(); ++i)
                EXPECT_EQ(out.points[i], spots.points[i * every]) << "the server's own points, every n-th";
        }
        EXPECT_EQ(out.points.first().x(), spots.points.first().x()) << "the first run starts on the first day";
    }
}

// A shown chart draws what its width can: past it the days are summed in longer runs, said in the
// legend and in what a screen reader is told, with the plot's range spanning the larger sums; a
// wider chart draws the finer runs again, and a series within the width stays a spot a day.
TEST(ReportLineChart, AShownChartDrawsWhatItsWidthCanAndSaysSo)
{
    LanguageScope en(S::Kind::En);
    const QDateTime d1(QDate(2001, 1, 1), QTime(0, 0));
    // One point a day with values 0 to 6, so gaps play no part and the number of days equals the
    // number of spots before any joining.
    const auto series = [&](int days) {
        QList<ReportLinePoint> points;
        points.reserve(days);
        for (int i = 0; i < days; ++i)
            points << ReportLinePoint{d1.addDays(i), double(i % 7)};
        return points;
    };
    // The pairs of widths go both ways. Going from 480 to 1300 shows that the chart samples again
    // from the full data; joining what it drew last could not bring the finer runs back.
    const struct
    {
        int days;
        QList<int> widths; // resized to each in turn; the last is checked
    } cases[] = {
        {100'000, {480}}, {100'000, {1300, 480}}, {100'000, {480, 1300}}, {400, {480}}, {400, {480, 1300}}, {31, {640}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.days << " days at " << c.widths.last());
        const QList<ReportLinePoint> points = series(c.days);
        double total = 0;
        for (const ReportLinePoint& p : points)
            total += p.value;
        ReportLineChart chart({.points = points, .height = 240, .money = true, .insideTitles = true, .modern = true});
        // The chart is shown before it is resized, so that each new width reaches it as it would
        // in a window, and the pending events are handled before anything is read.
        chart.show();
        for (int w : c.widths)
            chart.resize(w, 240);
        QCoreApplication::processEvents();
        // The limits below depend on the width. If the layout refused the requested size, the
        // checks would measure another chart, so the test stops here.
        ASSERT_EQ(chart.width(), c.widths.last());

        const QList<QPointF> drawn = drawnSpots(chart);
        // The length of a run is read further down from the distance between the first two spots,
        // so two are needed.
        ASSERT_GE(drawn.size(), 2);
        const int most = ReportLineChart::mostSpotsFor(chart.width());
        EXPECT_LE(drawn.size(), most);
        // Joining two or more spots at a time leaves more than half of what the width allows: with
        // room for 20, 21 spots join in pairs and leave 11. A series within the limit keeps all
        // its days, hence the smaller of the two numbers.
        EXPECT_GE(drawn.size(), std::min<qsizetype>(c.days, most / 2 + 1));
        double drawnTotal = 0, highest = 0;
        for (const QPointF& p : drawn) {
            drawnTotal += p.y();
            highest = std::max(highest, p.y());
        }
        EXPECT_DOUBLE_EQ(drawnTotal, total) << "runs of days are summed, none dropped";
        // A run's sum can be far larger than the highest single day. If the range came from the
        // single days, the line would leave the plot.
        EXPECT_GE(chart.visibleRanges().maxY, highest) << "the plot spans the runs' sums";

        // What the label says is checked against the drawing itself: the days between two
        // neighbouring spots are the days in a run.
        const qint64 runDays = dayOf(drawn[0].x()).daysTo(dayOf(drawn[1].x()));
        auto* said = chart.findChild<QLabel*>(u"report-chart-sampled"_s);
        if (runDays > 1) {
            ASSERT_NE(said, nullptr) << "the chart says that its points are sums";
            EXPECT_EQ(said->text(), u"Each point sums %1 days"_s.arg(runDays));
        } else {
            EXPECT_EQ(said, nullptr) << "a spot a day needs no word";
            // The series has no missing days, so one spot a day must give exactly as many spots as
            // days.
            EXPECT_EQ(drawn.size(), c.days);
        }
        // The summary joins its entries with "; ", so the separators plus one are the spoken
        // points. They must follow the sampled line, not the full series behind it.
        EXPECT_EQ(chart.summary().count(u"; "_s) + 1, drawn.size()) << "a screen reader is told what is drawn";
        auto* plot = chart.findChild<QChartView*>(u"report-chart-plot"_s);
        ASSERT_NE(plot, nullptr);
        // Nothing is checked below this limit, where an animation is allowed.
        if (c.days > ReportLineChart::kAnimatedSpots) {
            EXPECT_EQ(plot->chart()->animationOptions(), QChart::NoAnimation);
        }
    }
}

// A chart told the width it will have samples a long series to it from the start: built unshown it
// draws and says what it draws once shown at that width.
TEST(ReportLineChart, AWidthHintSamplesALongSeriesFromTheStart)
{
    LanguageScope en(S::Kind::En);
    const QDateTime d1(QDate(2001, 1, 1), QTime(0, 0));
    QList<ReportLinePoint> points;
    for (int i = 0; i < 100'000; ++i)
        points << ReportLinePoint{d1.addDays(i), double(i % 7)};
    // The hint is the same 480 that the chart is given at the end. The points are values 0 to 6,
    // so the drawn sums tell runs of different lengths apart.
    ReportLineChart chart({.points = points, .height = 240, .insideTitles = true, .modern = true, .widthHint = 480});
    // Nothing has been shown or resized yet, so the width can only come from the hint. The spots
    // are kept for the comparison at the end.
    const QList<QPointF> before = drawnSpots(chart);
    ASSERT_GE(before.size(), 2);
    EXPECT_LE(before.size(), ReportLineChart::mostSpotsFor(480));
    EXPECT_GT(before.size(), ReportLineChart::mostSpotsFor(480) / 2);
    auto* said = chart.findChild<QLabel*>(u"report-chart-sampled"_s);
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->text(), u"Each point sums %1 days"_s.arg(dayOf(before[0].x()).daysTo(dayOf(before[1].x()))));
    EXPECT_EQ(chart.summary().count(u"; "_s) + 1, before.size());

    chart.show();
    chart.resize(480, 240);
    QCoreApplication::processEvents();
    // The lists are compared spot by spot. If showing the chart sampled again with other runs,
    // both the days and the sums would differ.
    EXPECT_EQ(drawnSpots(chart), before) << "shown at the width it was told, it draws the same";
}

// Every value title of the inside axis stands by its own grid line, all parts of the window with
// none left out, the top one under the dates' strip rather than pushed beside the line below.
TEST(ReportLineChart, InsideValueTitlesStandByTheirOwnLines)
{
    LookScope look(UiStyle::modern);
    const QDateTime d1(QDate(2024, 5, 1), QTime(0, 0));
    QList<ReportLinePoint> points;
    // The values are 0, about 339.89 and 679.789, so the range ends at 747.7679 and its fifths are
    // not round numbers. Titles that were rounded or moved to neat steps would not be recognised
    // below.
    for (int i = 0; i < 8; ++i)
        points << ReportLinePoint{d1.addDays(i), 679.789 * (i % 3) / 2};
    ReportLineChart chart({.points = points, .height = 240, .money = true, .insideTitles = true, .modern = true});
    chart.resize(640, 240);
    chart.show();
    QCoreApplication::processEvents();
    auto* plot = chart.findChild<QChartView*>(u"report-chart-plot"_s);
    ASSERT_NE(plot, nullptr);
    QChart* c = plot->chart();
    // Data is turned into a position through the axes of one series, so any series attached to
    // both axes will do.
    QAbstractSeries* anchor = c->series().last();
    const ReportLineChart::Ranges r = chart.visibleRanges();
    QStringList titles;
    // The dates are measured in a pass of their own because the order of the child items is not
    // that of the layout. Without dates the limit stays at the top of the plot.
    double datesBottom = c->plotArea().top();
    for (QGraphicsItem* item : c->childItems())
        if (item->data(0).toString() == u"report-chart-title-date"_s)
            datesBottom = std::max(datesBottom, item->mapRectToParent(item->boundingRect()).bottom());
    for (QGraphicsItem* item : c->childItems()) {
        if (item->data(0).toString() != u"report-chart-title-value"_s)
            continue;
        // The cast is unchecked and rests on the mark read just above: items marked as titles are
        // simple text items.
        const QString text = static_cast<QGraphicsSimpleTextItem*>(item)->text();
        SCOPED_TRACE(text.toStdString());
        // The box is turned into the chart's coordinates, which the plot area and the mapped line
        // position use too.
        const QRectF box = item->mapRectToParent(item->boundingRect());
        // Which part of the window the title names, and where that part's line is.
        int part = -1;
        // A title says which line it belongs to only by its text, so each of the six values is
        // written out the same way and compared. For a range of 0 to 747.7679, part 5 is the top.
        for (int i = 0; i <= 5; ++i)
            if (Fmt::g(Json(r.minY + (r.maxY - r.minY) * i / 5)) == text)
                part = i;
        // A title that names none of the six values would leave the part at -1, and the line
        // computed from it would lie below the plot.
        ASSERT_GE(part, 0);
        // The visible range counts x in days, while the series holds milliseconds, so x is
        // multiplied up. The left edge is used, but the height of a line is the same at any x.
        const double line =
            c->mapToPosition(QPointF(r.minX * kReportChartDayMs, r.minY + (r.maxY - r.minY) * part / 5), anchor).y();
        // One unit of slack on either side allows for rounding of the text's position.
        EXPECT_TRUE(box.top() - 1 <= line && line <= box.bottom() + 1)
            << "the title stands by its line at " << line << ", not " << box.top() << ".." << box.bottom();
        EXPECT_GE(box.top(), datesBottom - 0.5);
        titles << text;
    }
    EXPECT_EQ(titles.size(), 6) << "five parts, both ends included, none left out: " << titles.join(u' ').toStdString();
}

TEST(ReportChartTable, WithoutRowsItSaysNoData)
{
    LanguageScope zh(S::Kind::Zh);
    ReportChartTable empty({u"日期"_s, u"数值"_s}, {});
    const auto* label = empty.findChild<QLabel*>(u"report-chart-table-empty"_s);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), u"没有数据"_s);
    // One row is enough to take the place of the label, and the cell in row 0, column 1 proves
    // that the model reads the rows by column.
    ReportChartTable full({u"日期"_s, u"数值"_s}, {{u"05-01"_s, u"3"_s}});
    EXPECT_EQ(full.findChild<QLabel*>(u"report-chart-table-empty"_s), nullptr);
    EXPECT_EQ(full.findChild<QTableView*>()->model()->index(0, 1).data().toString(), u"3"_s);
}

// A chart of a hundred thousand points opens its table as a view over the rows: every row is
// there to scroll to, and no cell is an item of its own.
TEST(ReportChartTable, ManyPointsAreAViewOverTheRowsNotAnItemPerCell)
{
    QList<QStringList> rows;
    constexpr int kPoints = 100'000;
    rows.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i)
        rows.append({u"D%1"_s.arg(i), QString::number(i)});
    ReportChartTable table({u"日期"_s, u"数值"_s}, rows);
    // A QTableWidget keeps an item object for a cell, which here would be 200,000 objects for two
    // columns.
    EXPECT_EQ(table.findChild<QTableWidget*>(), nullptr);
    const auto* grid = table.findChild<QTableView*>(u"report-chart-table-grid"_s);
    ASSERT_NE(grid, nullptr);
    const QAbstractItemModel* model = grid->model();
    ASSERT_EQ(model->rowCount(), kPoints);
    EXPECT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), u"数值"_s);
    // The last row is read without scrolling or showing the table, so the model has to hold the
    // full list from the start and not load it in steps.
    EXPECT_EQ(model->index(kPoints - 1, 0).data().toString(), u"D99999"_s);
    EXPECT_EQ(model->index(54'321, 1).data().toString(), u"54321"_s);
}

// Behind every bar stands a track as high as the plot, centred on the bar's slot.
TEST(ReportBarChart, EachBarHasAFullHeightTrackBehindIt)
{
    // The three lists cover mixed signs, nothing but zeros, and an invalid value. A track must be
    // there in each case, since it stands for the slot and not for the value.
    for (const QList<double>& values : {QList<double>{3, -2, 1}, QList<double>{0, 0}, QList<double>{kNaN, 5}}) {
        SCOPED_TRACE(values.size());
        ReportBarChart::Options o;
        // The chart cuts its values to the number of labels, so each value gets one here, or
        // tracks would be missing.
        for (qsizetype i = 0; i < values.size(); ++i)
            o.labels << QString::number(i);
        o.values = values;
        ReportBarChart chart(o);
        chart.resize(500, 220);
        chart.show();
        QCoreApplication::processEvents();
        auto* view = chart.findChild<QChartView*>(u"report-chart-plot"_s);
        ASSERT_NE(view, nullptr);
        const QRectF plot = view->chart()->plotArea();
        ASSERT_GT(plot.height(), 0);
        // The colour is worked out from the theme in force, with the surface colour as the
        // fallback, since the tracks are recognised by it below.
        const AppTheme& t = AppTheme::of(&chart);
        const QColor trackColor = ColorOps::orElse(t.scheme.surfaceContainerHighest, t.scheme.surface);
        QList<QRectF> tracks;
        // The tracks carry no name, so they are found by kind, colour and a negative z value. The
        // z value also states the rule that they lie behind the bars.
        for (QGraphicsItem* item : view->chart()->childItems())
            if (auto* r = dynamic_cast<QGraphicsRectItem*>(item);
                r && r->brush().color() == trackColor && r->zValue() < 0)
                tracks << r->rect();
        ASSERT_EQ(tracks.size(), values.size());
        // The plot is divided evenly: with three values and a plot 300 wide, a slot is 100 and the
        // centres lie at 50, 150 and 250 from its left edge. The tracks must therefore come in the
        // order of the values.
        const double slot = plot.width() / values.size();
        for (qsizetype i = 0; i < tracks.size(); ++i) {
            EXPECT_DOUBLE_EQ(tracks[i].top(), plot.top());
            EXPECT_DOUBLE_EQ(tracks[i].height(), plot.height());
            EXPECT_NEAR(tracks[i].center().x(), plot.left() + slot * (i + 0.5), 0.01);
        }
    }
}

// The modern legend carries the table action; elsewhere it stands over the plot.
TEST(ReportLineChart, TheModernLegendCarriesTheTableAction)
{
    const QDateTime d1(QDate(2024, 5, 1), QTime(0, 0));
    for (bool modern : {false, true}) {
        SCOPED_TRACE(modern);
        ReportLineChart chart({.points = QList<ReportLinePoint>{{d1, 1}, {d1.addDays(1), 2}}, .modern = modern});
        auto* legend = chart.findChild<QWidget*>(u"report-line-legend"_s);
        auto* action = chart.findChild<QWidget*>(u"report-chart-table-action"_s);
        ASSERT_NE(legend, nullptr);
        ASSERT_NE(action, nullptr);
        // Both looks have the legend and the action; the flag decides only whether one contains
        // the other.
        EXPECT_EQ(legend->isAncestorOf(action), modern);
        // In the modern look the legend has to be tall enough for the button it carries, while the
        // classic one holds text alone.
        EXPECT_EQ(legend->minimumHeight(), modern ? 48 : 20);
    }
}

// The table action shows on its own backing: over a large plot's corner, beside the small donut.
TEST(ReportCharts, TheTableActionStaysVisibleOverOrBesideThePlot)
{
    ReportBarChart::Options o;
    o.labels = {u"A"_s, u"B"_s};
    o.values = {5, 3};
    ReportBarChart bars(o);
    ReportDonutChart donut({{30, QColor::fromRgba(ReportPieItem::kPrimary), u"A"_s},
                            {70, QColor::fromRgba(ReportPieItem::kTertiary), u"B"_s}});
    const struct
    {
        QFrame* chart;
        bool over;
    } cases[] = {{&bars, true}, {&donut, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chart->objectName().toStdString());
        // The height comes from the chart's own wish, and the width is at least 400, so that both
        // charts are checked at a size they can really have.
        c.chart->resize(c.chart->sizeHint().expandedTo(QSize(400, 0)));
        c.chart->show();
        QCoreApplication::processEvents();
        auto* action = c.chart->findChild<PaintedButton*>(u"report-chart-table-action"_s);
        auto* plot = c.chart->findChild<QWidget*>(u"report-chart-plot"_s);
        ASSERT_TRUE(action && plot);
        EXPECT_TRUE(action->isVisible());
        EXPECT_TRUE(action->look().fill.isValid()) << "a bare glyph vanishes over a bar of its colour";
        // Plot and action can have different parents, so both rectangles are moved into the
        // chart's coordinates before they are compared.
        const QRect plotRect(plot->mapTo(c.chart, QPoint()), plot->size());
        const QRect actionRect(action->mapTo(c.chart, QPoint()), action->size());
        EXPECT_EQ(plotRect.intersects(actionRect), c.over);
        if (!c.over) {
            // QRect's right() is the last column inside the rectangle, so this also accepts an
            // action that begins right there; the check for an overlap above is the stricter one.
            EXPECT_GE(actionRect.left(), plotRect.right());
        }
    }
}

// The table action over the bar chart's corner keeps clear of the last bar.
TEST(ReportBarChart, TheLastBarStaysClearOfTheTableAction)
{
    ReportBarChart::Options o;
    o.labels = {u"A"_s, u"B"_s, u"C"_s};
    // The last bar is the highest, so it reaches furthest towards the corner where the action
    // stands.
    o.values = {5, 3, 9};
    ReportBarChart bars(o);
    bars.resize(400, bars.sizeHint().height());
    bars.show();
    QCoreApplication::processEvents();
    auto* action = bars.findChild<PaintedButton*>(u"report-chart-table-action"_s);
    auto* plot = bars.findChild<QChartView*>(u"report-chart-plot"_s);
    ASSERT_TRUE(action && plot);
    const QRectF area = plot->chart()->plotArea();
    // The right edge of the plot area is moved from the view into the chart's coordinates. Bars
    // stay inside that area, so if it ends before the action begins, the last bar does too.
    const QPoint right = plot->mapTo(&bars, QPoint(int(std::floor(area.right())), 0));
    EXPECT_LE(right.x(), action->mapTo(&bars, QPoint()).x());
}

// Zooming keeps the window between 1 and the most times, inside the whole range, about its anchor.
TEST(ReportChartSpan, ZoomAndPanStayInsideTheWholeRange)
{
    // A zoom divides the width by the factor and keeps the anchor, a fraction from 0 to 1, in
    // place. 0 to 100 at twice about 0.5 gives 25 to 75. A factor of 1000 is held at the most
    // zoom, so 10 remain: 45 to 55. At 0.01 the window 40 to 60 would need 2000, so it stops at
    // the whole range.
    const ReportChartSpan whole{0, 100};
    const struct
    {
        const char* name;
        ReportChartSpan from;
        double factor, anchor;
        ReportChartSpan expected;
    } zooms[] = {
        {"twice about the middle", whole, 2, 0.5, {25, 75}},
        {"twice about the start", whole, 2, 0, {0, 50}},
        {"twice about the end", whole, 2, 1, {50, 100}},
        {"past the most stops at ten times", whole, 1000, 0.5, {45, 55}},
        {"out past the whole stops at it", {40, 60}, 0.01, 0.5, whole},
        {"an unreadable factor changes nothing", {40, 60}, std::nan(""), 0.5, {40, 60}},
    };
    for (const auto& z : zooms) {
        SCOPED_TRACE(z.name);
        const ReportChartSpan got = z.from.zoomed(z.factor, z.anchor, whole, ReportLineChart::kMaxZoom);
        EXPECT_NEAR(got.lo, z.expected.lo, 1e-9);
        EXPECT_NEAR(got.hi, z.expected.hi, 1e-9);
    }
    // A pan keeps the width of 20 and stops at the edge. Moving by 100 gives 80 to 100, not 140 to
    // 160, and not a window squeezed against the end.
    const struct
    {
        double delta;
        ReportChartSpan expected;
    } pans[] = {{10, {50, 70}}, {100, {80, 100}}, {-100, {0, 20}}};
    for (const auto& p : pans) {
        SCOPED_TRACE(p.delta);
        EXPECT_EQ((ReportChartSpan{40, 60}.panned(p.delta, whole)), p.expected);
    }
}

// A zoomable chart narrows what it shows under the wheel, pans with a drag and shows all again on
// a double click; a chart that may not zoom ignores the wheel.
TEST(ReportLineChart, WheelZoomNarrowsTheVisibleRangeAndADoubleClickResetsIt)
{
    const QDateTime d1(QDate(2024, 5, 1), QTime(0, 0));
    QList<ReportLinePoint> points;
    for (int i = 0; i < 10; ++i)
        points << ReportLinePoint{d1.addDays(i), double(i * 10)};
    // The same steps run with zooming off as a counter-check: without it, a range that moved for
    // another reason could pass for a zoom.
    for (bool zoomable : {true, false}) {
        SCOPED_TRACE(zoomable);
        ReportLineChart chart({.points = points, .height = 240, .zoomable = zoomable});
        chart.resize(600, 240);
        chart.show();
        QCoreApplication::processEvents();
        const ReportLineChart::Ranges whole = chart.visibleRanges();
        ASSERT_LT(whole.minX, whole.maxX);
        auto* plot = chart.findChild<QChartView*>(u"report-chart-plot"_s);
        ASSERT_NE(plot, nullptr);
        const QPointF centre = plot->chart()->plotArea().center();
        // An angle of 480 is four notches of an ordinary wheel, at 120 each. Placed at the centre
        // of the plot, it narrows both axes to half.
        QWheelEvent wheel(centre, plot->mapToGlobal(centre), QPoint(), QPoint(0, 480), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // The event goes to the viewport, since a graphics view receives its mouse and wheel input
        // there and not on its frame.
        QCoreApplication::sendEvent(plot->viewport(), &wheel);
        const ReportLineChart::Ranges zoomed = chart.visibleRanges();
        if (!zoomable) {
            EXPECT_DOUBLE_EQ(zoomed.maxX - zoomed.minX, whole.maxX - whole.minX);
            EXPECT_DOUBLE_EQ(zoomed.maxY - zoomed.minY, whole.maxY - whole.minY);
            continue;
        }
        EXPECT_NEAR(zoomed.maxX - zoomed.minX, (whole.maxX - whole.minX) / 2, 1e-6);
        EXPECT_NEAR(zoomed.maxY - zoomed.minY, (whole.maxY - whole.minY) / 2, 1e-6);
        // The zoom is about the centre, so both ends have to move inward. A width of half could
        // also come from cutting one side only.
        EXPECT_GT(zoomed.minX, whole.minX);
        EXPECT_LT(zoomed.maxX, whole.maxX);

        // A drag to the right shows earlier days.
        QTest::mousePress(plot->viewport(), Qt::LeftButton, {}, centre.toPoint());
        // The move is built by hand so that it carries the left button as held down. A move
        // without that button would be a hover, and not a drag.
        QMouseEvent move(QEvent::MouseMove, centre + QPointF(60, 0),
                         plot->viewport()->mapToGlobal(centre + QPointF(60, 0)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(plot->viewport(), &move);
        QTest::mouseRelease(plot->viewport(), Qt::LeftButton, {}, (centre + QPointF(60, 0)).toPoint());
        const ReportLineChart::Ranges panned = chart.visibleRanges();
        EXPECT_LT(panned.minX, zoomed.minX);
        // A drag moves the window without changing its width, so the zoom survives it.
        EXPECT_NEAR(panned.maxX - panned.minX, zoomed.maxX - zoomed.minX, 1e-6);

        QTest::mouseDClick(plot->viewport(), Qt::LeftButton, {}, centre.toPoint());
        // The reset must give back the very range from the start. Undoing the zoom step by step
        // could leave small errors, which the closer comparison here would show.
        const ReportLineChart::Ranges reset = chart.visibleRanges();
        EXPECT_DOUBLE_EQ(reset.minX, whole.minX);
        EXPECT_DOUBLE_EQ(reset.maxX, whole.maxX);
        EXPECT_DOUBLE_EQ(reset.minY, whole.minY);
        EXPECT_DOUBLE_EQ(reset.maxY, whole.maxY);
    }
}

// A long jagged area drawn a few pixels of width at a time is the picture Qt draws of it whole (to
// within a few levels of 255 where the cut edges round differently): the gradient, the edge along
// the line and the plot's sides, the dots over it, and again once zoomed in.
TEST(ReportChartPlots, AnAreaDrawnInStripsIsThePictureOfItDrawnWhole)
{
    const ReportChartPlots* plots = ReportChartPlots::get();
    ASSERT_NE(plots, nullptr);
    const QDateTime d1(QDate(2024, 5, 1), QTime(0, 0));
    ReportChartPlots::LineSpec spec;
    // Even days lie between 5 and 9 and odd days between 90 and 96, so the line crosses nearly the
    // full height from one day to the next. Steep edges like these are where a wrong cut between
    // two strips would show.
    for (int i = 0; i < 150; ++i)
        spec.points << QPointF(double(d1.addDays(i).toMSecsSinceEpoch()), i % 2 ? 90.0 + i % 7 : 5.0 + i % 5);
    spec.line = QColor(30, 100, 200);
    spec.lineWidth = 2;
    spec.dotBorder = Qt::white;
    spec.areaTop = QColor(30, 100, 200, 46);
    spec.areaBottom = QColor(30, 100, 200, 5);
    spec.grid = QColor(0, 0, 0, 40);
    spec.labelColor = Qt::darkGray;
    spec.zoomable = true;
    // With an animation running, the two pictures would be taken at different moments of it and
    // differ for that reason.
    spec.animated = false;
    spec.whole = {
        .minX = ReportLineChart::x(d1), .maxX = ReportLineChart::x(d1.addDays(149)), .maxY = 110, .area = true};
    spec.valueTitle = [](double v) { return QString::number(v); };
    for (const bool zoomed : {false, true}) {
        SCOPED_TRACE(zoomed);
        // The view is built anew each time from the same spec, and only the way of drawing
        // differs. The spec is captured by reference, so the flag set here holds until the next
        // call.
        const auto picture = [&](bool strips) {
            spec.drawnInStrips = strips;
            // The new view has no parent to delete it, so the unique_ptr takes it over and ends it
            // with the picture.
            std::unique_ptr<QWidget> view(plots->line(spec).view);
            view->resize(560, 240);
            view->show();
            QCoreApplication::processEvents();
            // The zoom happens after the first layout, as the centre of the plot isn't known
            // before it. The four notches are the same in both pictures, so they show the same
            // window.
            if (zoomed) {
                auto* plot = static_cast<QChartView*>(view.get());
                const QPointF at = plot->chart()->plotArea().center();
                QWheelEvent wheel(at, plot->mapToGlobal(at), QPoint(), QPoint(0, 480), Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(plot->viewport(), &wheel);
            }
            // Both pictures are brought to one format with an alpha channel, so that the four
            // parts of a pixel can be compared number by number.
            return view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        };
        const QImage whole = picture(false), strips = picture(true);
        ASSERT_EQ(whole.size(), strips.size());
        // The worst single difference is kept and not an average, in which a thin seam between
        // strips would vanish.
        int worst = 0, lineInk = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x) {
                const QRgb a = whole.pixel(x, y), b = strips.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                // Two empty pictures would be equal as well. Counting the pixels that have exactly
                // the line's colour proves that something was drawn.
                lineInk += a == spec.line.rgba() ? 1 : 0;
            }
        EXPECT_GT(lineInk, 1000) << "the whole picture shows the line";
        EXPECT_LE(worst, 4) << "the strips draw what the whole path does";
    }
}

// Inside titles stand within the plot, dates along its top; otherwise the axes carry their own
// titles outside it.
TEST(ReportLineChart, InsideTitlesStandWithinThePlot)
{
    // The application's own font, as the program has it once themed, whatever ran before.
    LookScope look(UiStyle::modern);
    const QDateTime d1(QDate(2024, 5, 1), QTime(0, 0));
    QList<ReportLinePoint> points;
    // The values are 0, 1 and 2, so with a tenth added the range is 0 to 2.2. That is where the
    // two end titles checked below come from.
    for (int i = 0; i < 8; ++i)
        points << ReportLinePoint{d1.addDays(i), double(i % 3)};
    for (bool inside : {true, false}) {
        SCOPED_TRACE(inside);
        ReportLineChart chart({.points = points, .height = 240, .insideTitles = inside});
        chart.resize(640, 240);
        chart.show();
        QCoreApplication::processEvents();
        auto* plot = chart.findChild<QChartView*>(u"report-chart-plot"_s);
        ASSERT_NE(plot, nullptr);
        QChart* c = plot->chart();
        const QRectF area = c->plotArea();
        QStringList dates;
        QStringList valueTexts;
        int values = 0;
        // Both start at the opposite edge of the plot and are pulled in by the titles found, so
        // the comparison at the end still holds when a kind of title is missing.
        double dateBottom = area.top();
        double valueTop = area.bottom();
        for (QGraphicsItem* item : c->childItems()) {
            const QString kind = item->data(0).toString();
            if (!kind.startsWith(u"report-chart-title"_s))
                continue;
            const QRectF box = item->mapRectToParent(item->boundingRect());
            // Half a unit of slack allows for rounding; beyond that, a title may not cross the
            // edge of the plot.
            EXPECT_TRUE(area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box)) << kind.toStdString();
            if (kind == u"report-chart-title-date"_s) {
                dates << static_cast<QGraphicsSimpleTextItem*>(item)->text();
                EXPECT_LE(box.top(), area.top() + 2.5) << "dates read along the top";
                dateBottom = std::max(dateBottom, box.bottom());
            } else {
                ++values;
                valueTexts << static_cast<QGraphicsSimpleTextItem*>(item)->text();
                valueTop = std::min(valueTop, box.top());
                EXPECT_LE(box.left(), area.left() + 4) << "values read along the left";
            }
        }
        bool labelsShown = false;
        for (QAbstractAxis* axis : c->axes())
            labelsShown = labelsShown || axis->labelsVisible();
        // With the inside titles off, the axes must take over: no title items in the plot, visible
        // labels, and the days along the bottom.
        if (!inside) {
            EXPECT_TRUE(dates.isEmpty());
            EXPECT_EQ(values, 0);
            EXPECT_TRUE(labelsShown);
            EXPECT_EQ(c->axes(Qt::Horizontal).first()->alignment(), Qt::AlignBottom);
            continue;
        }
        EXPECT_FALSE(labelsShown) << "the axes' own titles would stand outside";
        // Both ends are read below, so at least two dates are required first. The order of the
        // items says nothing about the order of the days, but within a year month-day text sorts
        // by date.
        ASSERT_GE(dates.size(), 2);
        // Both ends carry a title: the first and the last day.
        dates.sort();
        EXPECT_EQ(dates.first(), u"05-01"_s);
        EXPECT_EQ(dates.last(), u"05-08"_s);
        // Five parts, both ends included; under the dates the top title may push one between out.
        EXPECT_TRUE(valueTexts.contains(u"0"_s) && valueTexts.contains(u"2.2"_s))
            << valueTexts.join(u' ').toStdString();
        EXPECT_GE(values, 5) << valueTexts.join(u' ').toStdString();
        EXPECT_LE(values, 6);
        EXPECT_GE(valueTop, dateBottom - 0.5) << "the values stand below the dates, whatever the font";
    }
}

// A short plot or a single day: no two titles overlap, no date reads twice, and both ends keep theirs.
TEST(ReportLineChart, InsideTitlesNeverOverlapAndKeepBothEnds)
{
    const QDateTime d1(QDate(2024, 5, 1), QTime(0, 0));
    QList<ReportLinePoint> week;
    for (int i = 0; i < 8; ++i)
        week << ReportLinePoint{d1.addDays(i), 100.0 * i};
    // Both cases are short of something: a height of 120 leaves little room between the values,
    // and a single day gives a range of one day, in which neighbouring date titles could show the
    // same text.
    const struct
    {
        const char* name;
        QList<ReportLinePoint> points;
        int height;
    } cases[] = {{"a short week", week, 120}, {"one day", {ReportLinePoint{d1, 600}}, 240}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReportLineChart chart({.points = c.points, .height = double(c.height), .insideTitles = true});
        chart.resize(420, c.height);
        chart.show();
        QCoreApplication::processEvents();
        auto* plot = chart.findChild<QChartView*>(u"report-chart-plot"_s);
        ASSERT_NE(plot, nullptr);
        // Boxes and texts are kept by kind, so dates are compared with dates and values with
        // values.
        QMap<QString, QList<QRectF>> boxes;
        QMap<QString, QStringList> texts;
        for (QGraphicsItem* item : plot->chart()->childItems()) {
            const QString kind = item->data(0).toString();
            if (!kind.startsWith(u"report-chart-title"_s))
                continue;
            const QRectF box = item->mapRectToParent(item->boundingRect());
            // Each box is compared with those before it, which covers each pair once.
            for (const QRectF& other : boxes.value(kind))
                EXPECT_FALSE(other.intersects(box)) << kind.toStdString();
            boxes[kind] << box;
            texts[kind] << static_cast<QGraphicsSimpleTextItem*>(item)->text();
        }
        const QStringList dates = texts.value(u"report-chart-title-date"_s);
        // A set drops repeated texts, so equal sizes mean that no date occurs twice.
        EXPECT_EQ(QSet<QString>(dates.begin(), dates.end()).size(), dates.size()) << dates.join(u' ').toStdString();
        ASSERT_GE(texts.value(u"report-chart-title-value"_s).size(), 2);
        const ReportLineChart::Ranges r = chart.visibleRanges();
        const QStringList values = texts.value(u"report-chart-title-value"_s);
        // The single value 600 gives a range of 599 to 601. When titles have to give way, it must
        // be the ones between that go, as the two ends tell the reader the scale.
        EXPECT_TRUE(values.contains(Fmt::g(Json(r.minY))));
        EXPECT_TRUE(values.contains(Fmt::g(Json(r.maxY))));
    }
}

// The axis's own value labels turn to "…" when a tick has less room than a label's line (a tall CJK
// font in a low plot): the ticks thin out until each has two lines of room, and come back when it grows.
TEST(ReportLineChart, ValueTicksKeepRoomForTheirLabels)
{
    const QDateTime d1(QDate(2024, 5, 1), QTime(0, 0));
    QList<ReportLinePoint> points;
    for (int i = 0; i < 7; ++i)
        points << ReportLinePoint{d1.addDays(i), 2520.23 * (i % 3)};
    // The inside titles are left off, so the axis draws its own labels, and it is these that need
    // room.
    ReportLineChart chart({.points = points, .height = 220, .modern = true});
    chart.resize(640, 220);
    chart.show();
    QCoreApplication::processEvents();
    auto* plot = chart.findChild<QChartView*>(u"report-chart-plot"_s);
    ASSERT_NE(plot, nullptr);
    // Taking the element by value(0) gives null for an empty list, so a plot without a vertical
    // axis fails at the check below and doesn't crash.
    auto* axis = qobject_cast<QValueAxis*>(plot->chart()->axes(Qt::Vertical).value(0));
    ASSERT_NE(axis, nullptr);
    // Setting a size of 30 pixels brings the shortage about by itself, whatever font the machine
    // running the test has.
    QFont big = axis->labelsFont();
    big.setPixelSize(30);
    axis->setLabelsFont(big);
    // The low plot comes first and the tall one second, on the same chart, so the ticks have to be
    // worked out again on growing and not just on the first layout.
    for (const int height : {220, 600}) {
        SCOPED_TRACE(height);
        plot->setFixedHeight(height);
        chart.resize(640, height + 60);
        QCoreApplication::processEvents();
        // Ticks stand at both ends, so there is one gap fewer than ticks: five ticks in a height
        // of 200 have 50 each. The maximum keeps a single tick from dividing by zero.
        const double room = plot->chart()->plotArea().height() / std::max(1, axis->tickCount() - 1);
        EXPECT_GE(room, 2 * QFontMetricsF(big).height() - 0.5) << axis->tickCount() << " ticks";
        EXPECT_GE(axis->tickCount(), 2);
    }
    EXPECT_GT(axis->tickCount(), 2) << "a tall plot has its ticks back";
}

// The donut is drawn on its first frame, in the theme's colours for the two marker colours, each
// slice as large as its share (a grab of the plot, as the offscreen platform paints it).
TEST(ReportDonutChart, ItsFirstFrameDrawsTheSlicesInTheirShares)
{
    // The differences of the three channels are added up and must stay below 24, which forgives
    // blending. The alpha test drops the faint edge pixels, whose colour says little.
    const auto near = [](QRgb a, const QColor& b) {
        return std::abs(qRed(a) - b.red()) + std::abs(qGreen(a) - b.green()) + std::abs(qBlue(a) - b.blue()) < 24
            && qAlpha(a) > 200;
    };
    for (const UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        SCOPED_TRACE(style == UiStyle::modern ? "modern" : "classic");
        LookScope look(style);
        QWidget host;
        auto* col = new QVBoxLayout(&host);
        // The two colours given here are markers, and the chart replaces them with colours of the
        // theme. The test therefore looks for the theme's colours, in both looks.
        auto* donut = new ReportDonutChart({{25, QColor::fromRgba(ReportPieItem::kPrimary), u"A"_s},
                                            {75, QColor::fromRgba(ReportPieItem::kTertiary), u"B"_s}});
        col->addWidget(donut);
        host.show();
        QCoreApplication::processEvents();
        auto* plot = donut->findChild<QWidget*>(u"report-chart-plot"_s);
        const QImage image = plot->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const AppTheme& t = AppTheme::of(donut);
        const QColor first = t.scheme.primary;
        // A theme may lack a tertiary colour. The secondary one then takes its place, and the test
        // follows the same rule.
        const QColor second = ColorOps::orElse(t.scheme.tertiary, t.scheme.secondary);
        int a = 0, b = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb px = image.pixel(x, y);
                a += near(px, first) ? 1 : 0;
                b += near(px, second) ? 1 : 0;
            }
        EXPECT_GT(a, 100) << "the first slice is drawn";
        // The true ratio is 3 to 1. Asking for more than 2 leaves room for pixels lost to labels
        // and blended edges, and still tells the two slices apart.
        EXPECT_GT(b, 2 * a) << "the second slice, three times the first, is drawn larger";
        // The first slice starts at the top and runs clockwise over a quarter, away from its label.
        const auto at = [&image](double degrees) {
            // Degrees count clockwise from the top, so x grows with the sine and y falls with the
            // cosine, as image rows run downward. In an image 200 wide the radius is 70, and 20
            // degrees is the pixel at 123, 34 if it is as high. The first slice covers 0 to 90
            // degrees, so 20 lies in it and 150 in the second.
            const double r = image.width() * 0.35, rad = degrees * M_PI / 180;
            return image.pixel(int(image.width() / 2 + r * std::sin(rad)), int(image.height() / 2 - r * std::cos(rad)));
        };
        EXPECT_TRUE(near(at(20), first));
        EXPECT_TRUE(near(at(150), second));
    }
}

// Each chart with its table in each language and look; pictures when asked for.
TEST(ReportChartShots, ChartsSpeakTheLanguageInForce)
{
    const struct
    {
        S::Kind kind;
        const char* tag;
        QString member;
    } languages[] = {{S::Kind::Zh, "zh", u"会员消费"_s},
                     {S::Kind::ZhHant, "zh_Hant", u"會員消費"_s},
                     {S::Kind::En, "en", u"Member sales"_s}};
    const QDateTime d1(QDate(2026, 12, 10), QTime(0, 0));
    ReducedMotion::setEnabled(true); // the picture shows the series, not the first frame of their animation
    for (const auto& lang : languages) {
        LanguageScope language(lang.kind);
        for (const UiStyle style : {UiStyle::modern, UiStyle::classic}) {
            // The look is set before the widgets are built, so that they are made with its colours
            // and metrics.
            LookScope look(style);
            const QString tag =
                QString::fromLatin1(lang.tag) + (style == UiStyle::classic ? u"-classic"_s : u"-modern"_s);
            QWidget host;
            auto* col = new QVBoxLayout(&host);
            auto* line = new ReportLineChart(
                {.points =
                     QList<ReportLinePoint>{{d1, 120}, {d1.addDays(1), 80}, {d1.addDays(2), 200}, {d1.addDays(3), 150}},
                 .height = 240,
                 .money = true,
                 .modern = style == UiStyle::modern});
            col->addWidget(line);
            col->addWidget(
                new ReportBarChart({.labels = {u"张三"_s, u"李四"_s, u"王五"_s}, .values = {1200, 800, 1500}}));
            auto* row = new QHBoxLayout;
            auto* donut =
                new ReportDonutChart({{30, QColor::fromRgba(ReportPieItem::kPrimary), ReportPieItem::kMemberSales},
                                      {70, QColor::fromRgba(ReportPieItem::kTertiary), ReportPieItem::kGuestSales}});
            row->addWidget(donut);
            row->addWidget(new ReportPieLegend(ReportPieItem::defaults()), 0, Qt::AlignVCenter);
            row->addStretch(1);
            col->addLayout(row);
            host.resize(600, 640);
            host.show();
            QCoreApplication::processEvents();
            EXPECT_TRUE(donut->summary().startsWith(lang.member + u": 30%"_s)) << donut->summary().toStdString();
            saveShot(host.grab(), u"charts-"_s + tag);
            // The table has no parent and is never shown; a grab lays a hidden widget out and
            // paints it anyway.
            ReportChartTable table({u"项目"_s, u"数值"_s, u"占比"_s}, {{lang.member, u"30"_s, u"30%"_s}});
            table.resize(560, 360);
            saveShot(table.grab(), u"chart-table-"_s + tag);
        }
    }
    // The setting is shared by the whole program, so it is switched back for the tests that run
    // after this one.
    ReducedMotion::setEnabled(false);
}

namespace {

// The plots the charts are made with: each test puts back the ones linked into this library.
class ReportChartPlotsSource : public ::testing::Test
{
protected:
    // TearDown also runs after a failed assertion in the test's body, so a replaced set of plots
    // doesn't reach the next test.
    void TearDown() override { ReportChartPlots::setForTesting(linked_); }

    // One of each chart, the line drawn as an area.
    struct Charts
    {
        ReportLineChart line{
            ReportLineChart::Options{.points = QList<ReportLinePoint>{{QDateTime(QDate(2024, 5, 1), QTime(0, 0)), 10},
                                                                      {QDateTime(QDate(2024, 5, 2), QTime(0, 0)), 20},
                                                                      {QDateTime(QDate(2024, 5, 3), QTime(0, 0)), 35}},
                                     .modern = true}};
        ReportBarChart bar{{.labels = {u"张三"_s, u"李四"_s}, .values = {3, 4.5}}};
        ReportDonutChart donut{{{30, QColor(Qt::red), u"会员"_s}, {70, QColor(Qt::blue), u"散客"_s}}};
        // The pointers lead to the members, so the list is good only as long as the struct it came
        // from.
        QList<QFrame*> all() { return {&line, &bar, &donut}; }
    };

    // What a chart's plot shows, in words: its series with their values, and its axes.
    static QStringList plotOf(QWidget* chart)
    {
        // The words returned for a missing plot are a marker that both tests below look for.
        auto* view = chart->findChild<QChartView*>(u"report-chart-plot"_s);
        if (!view)
            return {u"no plot"_s};
        QStringList out;
        for (QAbstractSeries* s : view->chart()->series()) {
            // The class name is read before the area is swapped for its edge line. The entry thus
            // says that an area is drawn, followed by the points of its edge.
            QString line = QString::fromLatin1(s->metaObject()->className());
            if (auto* area = qobject_cast<QAreaSeries*>(s))
                s = area->upperSeries();
            // QXYSeries is the common base of lines and dots, so this one branch writes out both.
            if (auto* xy = qobject_cast<QXYSeries*>(s))
                for (const QPointF& p : xy->points())
                    line += u" %1/%2"_s.arg(p.x(), 0, 'f', 0).arg(p.y());
            if (auto* bars = qobject_cast<QBarSeries*>(s))
                for (QBarSet* set : bars->barSets())
                    for (int i = 0; i < set->count(); ++i)
                        line += u" "_s + QString::number(set->at(i));
            if (auto* pie = qobject_cast<QPieSeries*>(s))
                for (QPieSlice* slice : pie->slices())
                    line += u" %1=%2"_s.arg(slice->label()).arg(slice->value());
            out << line;
        }
        for (QAbstractAxis* a : view->chart()->axes())
            out << QString::fromLatin1(a->metaObject()->className());
        return out;
    }

    // The value is taken when the fixture is built, before the test's body can replace the plots.
    // Read any later, it could be the replacement itself.
    const ReportChartPlots* linked_ = ReportChartPlots::get();
};

} // namespace

// The program's library has no plots of its own and loads the module: it must load on its own and
// make what the plots linked into this library make.
TEST_F(ReportChartPlotsSource, TheModuleLoadsOnItsOwnAndMakesTheSamePlots)
{
    LanguageScope zh(S::Kind::Zh);
    QString error;
    const ReportChartPlots* module = ReportChartPlots::load(QStringLiteral(TESSARO_REPORT_CHARTS_MODULE), &error);
    ASSERT_NE(module, nullptr) << error.toStdString();
    ASSERT_NE(linked_, nullptr);
    // If loading handed back the plots already linked in, the comparison below would set one thing
    // against itself and pass without testing the module.
    EXPECT_NE(module, linked_) << "the module's own plots";
    QList<QStringList> made;
    for (const ReportChartPlots* plots : {linked_, module}) {
        // The switch comes before the charts are built, as they ask for their plots while being
        // built. The charts end with each turn of the loop, before the next switch.
        ReportChartPlots::setForTesting(plots);
        Charts charts;
        QStringList all;
        for (QFrame* chart : charts.all())
            all << plotOf(chart);
        made << all;
    }
    EXPECT_EQ(made[0], made[1]);
    // Two charts without plots would describe themselves alike, so equality alone is not enough.
    EXPECT_FALSE(made[0].contains(u"no plot"_s));
    EXPECT_EQ(made[0].size(), 8) << made[0].join(u"\n"_s).toStdString(); // area, dots, 2 axes; bars, 2 axes; ring
}

TEST_F(ReportChartPlotsSource, WithoutTheModuleEveryChartKeepsItsFrameItsTableAndWhatItSays)
{
    QString error;
    // A failed load is reported by a null result and a filled error text, so the caller can carry
    // on without plots.
    EXPECT_EQ(ReportChartPlots::load(u"/nonexistent/report_charts"_s, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());

    LanguageScope zh(S::Kind::Zh);
    QStringList spoken;
    {
        // What the charts say is recorded first, while plots are there, in a block of its own so
        // that these charts are gone before the plots are taken away.
        Charts withPlots;
        for (QFrame* chart : withPlots.all())
            spoken << chart->accessibleName();
    }
    // A null set means that no plots are available, the same state the program is in when the
    // module doesn't load.
    ReportChartPlots::setForTesting(nullptr);
    Charts charts;
    for (qsizetype i = 0; i < charts.all().size(); ++i) {
        QFrame* chart = charts.all()[i];
        EXPECT_EQ(plotOf(chart), QStringList{u"no plot"_s}) << chart->objectName().toStdString();
        EXPECT_NE(chart->findChild<QWidget*>(u"report-chart-no-plot"_s), nullptr);
        EXPECT_NE(chart->findChild<QWidget*>(u"report-chart-table-action"_s), nullptr);
        // The spoken text must come from the data and not from the drawing, so it has to be the
        // same word for word with and without a plot.
        EXPECT_EQ(chart->accessibleName(), spoken[i]);
    }
    // The ranges are worked out by the chart itself, so they are there without a plot, and so is
    // the decision to draw an area.
    const ReportLineChart::Ranges whole = charts.line.visibleRanges();
    EXPECT_LT(whole.minX, whole.maxX);
    EXPECT_TRUE(whole.area);
}

// The line chart's own texts in each language: the traditional set has its own wording, not the
// simplified one written in traditional characters.
struct LineChartTexts
{
    // One row of expected texts: the name of the series, the caption, the words for no data, and
    // the wording shared by the table's title and the button that opens it.
    S::Kind kind;
    QString series, caption, empty, table;
};

// The fixture holds no state; it exists so that the test below runs once for each row of texts.
class ReportLineChartTexts : public ::testing::TestWithParam<LineChartTexts>
{};

TEST_P(ReportLineChartTexts, ChartEmptyStateAndTableSpeakTheLanguage)
{
    const LineChartTexts& want = GetParam();
    LanguageScope language(want.kind);
    // No list at all means that there is nothing to show yet, and the label for no data appears.
    // The empty list further down is an answer, and there the chart keeps its legend and caption.
    ReportLineChart empty({.points = std::nullopt});
    const auto* none = empty.findChild<QLabel*>(u"report-chart-empty"_s);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), want.empty);

    ReportLineChart chart({.points = QList<ReportLinePoint>{}});
    QStringList labels;
    // The texts are collected from all labels and searched, so the check doesn't depend on the
    // names or the order of the labels.
    for (const QLabel* l : chart.findChildren<QLabel*>())
        labels << l->text();
    EXPECT_TRUE(labels.contains(want.series)) << labels.join(u'|').toStdString();
    EXPECT_TRUE(labels.contains(want.caption)) << labels.join(u'|').toStdString();
    const auto* action = chart.findChild<QWidget*>(u"report-chart-table-action"_s);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->toolTip(), want.table);

    // One column and no rows give the shortest table that shows both its title and the words for
    // no data.
    ReportChartTable table({u"x"_s}, {});
    QStringList tableTexts;
    for (const QLabel* l : table.findChildren<QLabel*>())
        tableTexts << l->text();
    EXPECT_TRUE(tableTexts.contains(want.table)) << tableTexts.join(u'|').toStdString();
    EXPECT_TRUE(tableTexts.contains(want.empty)) << tableTexts.join(u'|').toStdString();
}

// A language added to the program needs a row here to be covered. The texts are written out and
// not looked up, because a lookup would agree with itself even if the wording were wrong.
INSTANTIATE_TEST_SUITE_P(
    Languages, ReportLineChartTexts,
    ::testing::Values(LineChartTexts{S::Kind::Zh, u"充值金额"_s, u"充值走势分析"_s, u"没有数据"_s, u"查看数据表"_s},
                      LineChartTexts{S::Kind::ZhHant, u"儲值金額"_s, u"儲值趨勢分析"_s, u"沒有資料"_s, u"檢視資料表"_s},
                      LineChartTexts{S::Kind::En, u"Recharge amount"_s, u"Recharge trend"_s, u"No data"_s,
                                     u"View data table"_s}));
