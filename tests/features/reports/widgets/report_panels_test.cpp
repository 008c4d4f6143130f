// Report kit B: which lines a checkout card shows, the summary tiles' rows and widths, the field
// presence test, share strips and the empty table.
#include "features/reports/widgets/report_panels.h"

#include "core/l10n/l10n.h"
#include "core/ui/adaptive/dashboard_card_scope.h"
#include "features/reports/widgets/progress_strip.h"
#include "features/reports/widgets/report_charts.h"
#include "language_scope.h"
#include "shared/models/report_models.h"
#include "support/table_fit_probe.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The starting bill for the card tests: its values switch on all eight lines, so a test can spoil
// one field and see which line goes.
JsonMap checkoutBill()
{
    return JsonMap{{u"RN"_s, 1},
                   {u"BILLID"_s, u"B1"_s},
                   {u"BILLTYPENAME"_s, u"商品消费"_s},
                   {u"DATESTR"_s, u"2026-12-16 09:00"_s},
                   {u"PAYMONEY"_s, 45},
                   {u"PAYTYPENAME"_s, u"现金"_s},
                   {u"TOTALMONEY"_s, 50},
                   {u"FAVORMONEY"_s, 5},
                   {u"COUPONNO"_s, u"Q88"_s},
                   {u"COUPONMONEY"_s, 3},
                   {u"PAYINTEGRAL"_s, 100},
                   {u"INTEGRALMONEY"_s, 1},
                   {u"VIPNAME"_s, u"王小明"_s},
                   {u"VIPCODE"_s, u"V9"_s},
                   {u"WRITERNAME"_s, u"李收银"_s},
                   {u"IMAGECOUNT"_s, 2},
                   {u"GETINTEGRAL"_s, 45}};
}

// Builds a card and returns the names of its lines in child order. The prefix "reportsBBillCard-"
// is 17 characters long, so mid(17) leaves just the part after the dash; changing the prefix means
// changing that number too.
QStringList cardLines(const JsonMap& bill)
{
    // The braces matter: with round brackets this would parse as the declaration of a function
    // taking a parameter named bill, not as a card.
    ReportsBBillCard card{SYJZTJReportModel(bill)};
    QStringList names;
    for (const QObject* child : card.children())
        if (child->objectName().startsWith(u"reportsBBillCard-"_s))
            names << child->objectName().mid(17);
    return names;
}

} // namespace

TEST(ReportsBHas, NullAndMissingAreAbsentEmptyAndZeroArePresent)
{
    // A is present with a null value and Z is not in the map at all; both count as absent. The
    // empty text and the number 0 are values and count as present.
    const JsonModel m(JsonMap{{u"A"_s, Json()}, {u"B"_s, u""_s}, {u"C"_s, 0}});
    EXPECT_FALSE(reportsBHas(m, u"A"_s));
    EXPECT_FALSE(reportsBHas(m, u"Z"_s));
    EXPECT_TRUE(reportsBHas(m, u"B"_s));
    EXPECT_TRUE(reportsBHas(m, u"C"_s));
}

TEST(ReportsBBillCard, OptionalLinesFollowTheFields)
{
    LanguageScope zh(S::Kind::Zh);
    // Compared as a list, so the order of the lines is checked along with their presence.
    const QStringList all{u"head"_s,   u"type"_s,   u"pay"_s,      u"total"_s,
                          u"coupon"_s, u"points"_s, u"customer"_s, u"photo"_s};
    EXPECT_EQ(cardLines(checkoutBill()), all);
    // Emptiness comes in several forms: the number 0, a null and the text "0". The coupon line
    // goes when COUPONNO is null although COUPONMONEY is still 3, and the points line goes
    // although INTEGRALMONEY is still 1.
    const struct
    {
        const char* key;
        Json value;
        QString gone;
    } cases[] = {{"TOTALMONEY", 0, u"total"_s},
                 {"COUPONNO", Json(), u"coupon"_s},
                 {"PAYINTEGRAL", u"0"_s, u"points"_s},
                 {"IMAGECOUNT", 0, u"photo"_s}};
    for (const auto& c : cases) {
        // A fresh copy per case keeps the spoiled fields from adding up, so exactly one line may
        // be missing each time.
        JsonMap bill = checkoutBill();
        bill.insert(QString::fromLatin1(c.key), c.value);
        QStringList expected = all;
        expected.removeAll(c.gone);
        EXPECT_EQ(cardLines(bill), expected) << c.key;
    }
}

TEST(ReportsBSummaryGrid, TwoTilesARowBelow840AndThreeFrom840)
{
    // A tile gets the width left after the 12 pixel gaps, divided by the tiles in a row and
    // rounded down: 839 gives (839 - 12) / 2 = 413, and 840 gives (840 - 24) / 3 = 272. One pixel
    // more in the grid therefore makes the tiles much narrower.
    const struct
    {
        int width, perRow, tile;
    } cases[] = {{600, 2, 294}, {900, 3, 292}, {839, 2, 413}, {840, 3, 272}};
    QList<ReportsBSummaryValue> values;
    for (int i = 0; i < 5; ++i)
        values << ReportsBSummaryValue{u"项目%1"_s.arg(i), QString::number(i * 10), i == 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(ReportsBSummaryGrid::perRow(c.width), c.perRow);
        EXPECT_EQ(ReportsBSummaryGrid::tileWidth(c.width), c.tile);
        ReportsBSummaryGrid grid(values);
        // The height is asked for the same width the grid then gets, because the number of rows
        // depends on it: five tiles take three rows at 600 and two at 900.
        grid.resize(c.width, grid.heightForWidth(c.width));
        grid.show();
        QCoreApplication::processEvents();
        const QList<QWidget*> tiles = grid.tiles();
        ASSERT_EQ(tiles.size(), 5);
        EXPECT_EQ(tiles[0]->width(), c.tile);
        // Index perRow - 1 is the last tile of the first row and index perRow the first of the
        // second. Five tiles are enough for both to exist at two and at three a row.
        EXPECT_EQ(tiles[c.perRow - 1]->y(), tiles[0]->y()) << "the first row is full";
        EXPECT_GT(tiles[c.perRow]->y(), tiles[0]->y()) << "the next tile starts a row";
        EXPECT_EQ(tiles[1]->x() - tiles[0]->x(), c.tile + 12);
        EXPECT_EQ(tiles[0]->y(), 4) << "tiles keep the scope's margin";
    }
    // A grid without values asks for no height, yet it still announces the card margin of 4 above
    // and below. A plain widget outside a scope has no margin at all, which differs from a margin
    // of zero.
    ReportsBSummaryGrid none({});
    EXPECT_EQ(none.heightForWidth(600), 0);
    EXPECT_EQ(DashboardCardScope::of(&none), QMargins(0, 4, 0, 4));
    QWidget outside;
    EXPECT_FALSE(DashboardCardScope::of(&outside).has_value());
}

TEST(ReportsBViews, ShareStripsClampAndEmptyTextsKeepTheirSpace)
{
    // The two ends of the clamp: zero still draws one pixel, and 250 stops at the limit of 200.
    // The share strip made from 250 below reports the same 200 as its width.
    EXPECT_EQ(ProgressStrip::lengthOf(0, 200), 1);
    EXPECT_EQ(ProgressStrip::lengthOf(250, 200), 200);
    std::unique_ptr<QWidget> strip(reportsBShareStrip(250));
    EXPECT_EQ(strip->sizeHint().width(), 200);
    EXPECT_EQ(strip->sizeHint().height(), 10);

    // The two text widgets treat an empty string differently: the multi-line one keeps a height of
    // 5, while the single-line one shrinks its maximum size to nothing and so takes no room in a
    // layout.
    ReportsBMultiline empty(QString(), ReportToneStyle::of(14, ReportTone::light));
    EXPECT_EQ(empty.sizeHint().height(), 5);
    ReportsBText none(QString(), ReportToneStyle::of(14, ReportTone::dark));
    EXPECT_EQ(none.maximumSize(), QSize(0, 0));
}

TEST(ReportsBDataTable, WithoutRowsItSaysNoDataInsteadOfTheHeader)
{
    // The language is fixed because the empty text is compared literally further down.
    LanguageScope zh(S::Kind::Zh);
    struct Emp
    {
        QString name;
        double money;
    };
    // A column pairs a title with a function that turns a row into its text. The trailing true
    // sets the column to the right, which the header check on column 1 confirms.
    const QList<ReportsBDataTable::Column<Emp>> columns{
        {u"员工"_s, [](const Emp& e) { return e.name; }},
        {u"业绩"_s, [](const Emp& e) { return QString::number(e.money); }, true}};
    std::unique_ptr<ReportsBDataTable> empty(ReportsBDataTable::of<Emp>(columns, {}));
    ASSERT_NE(empty->findChild<QLabel*>(u"reportsBDataTableEmpty"_s), nullptr);
    EXPECT_EQ(empty->findChild<QLabel*>(u"reportsBDataTableEmpty"_s)->text(), u"没有数据"_s);
    // Without rows the grid is not even created, so code that looks for the QTableWidget must
    // expect null.
    EXPECT_EQ(empty->findChild<QTableWidget*>(), nullptr);

    // Declared before the table because the tap handler holds it by reference and must not outlive
    // it.
    QStringList tapped;
    std::unique_ptr<ReportsBDataTable> table(ReportsBDataTable::of<Emp>(columns, {{u"张三"_s, 12.5}, {u"李四"_s, 3}},
                                                                        [&](const Emp& e) { tapped << e.name; }));
    auto* grid = table->findChild<QTableWidget*>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->item(1, 1)->text(), u"3"_s);
    EXPECT_TRUE(grid->horizontalHeaderItem(1)->textAlignment() & Qt::AlignRight);
    // Emitting the signal directly avoids working out a mouse position. Row 1 must lead back to
    // the second Emp, so the handler receives the typed row and not its cell texts.
    emit grid->cellClicked(1, 0);
    EXPECT_EQ(tapped, QStringList{u"李四"_s});
}

// A long report holds items and cell widgets only for the rows near the grid's view, and they
// follow its scrolling: an item per cell of every row cost a long report its memory and seconds.
TEST(ReportsBDataTable, OnlyTheRowsNearTheViewHoldItemsAndWidgets)
{
    constexpr int kRows = 5'000;
    QList<QStringList> cells;
    for (int i = 0; i < kRows; ++i)
        cells << QStringList{u"行 %1"_s.arg(i), QString::number(i)};
    ReportsBDataTable table({{u"名称"_s}, {u"数值"_s, true}}, cells, {}, false);
    auto* grid = dynamic_cast<ReportsBGrid*>(table.findChild<QTableWidget*>(u"reportsBDataTableGrid"_s));
    ASSERT_NE(grid, nullptr);
    int made = 0;
    // The factory answers null for columns that have no widget and counts just the labels it
    // makes. It is set before the table is shown, so the first fill is counted as well.
    grid->setCellWidgets([&made](int r, int c) -> QWidget* {
        if (c != 0)
            return nullptr;
        ++made;
        return new QLabel(u"图 %1"_s.arg(r));
    });
    table.resize(480, 400);
    table.show();
    QCoreApplication::processEvents();
    // Counts the rows whose first cell holds an item; item() gives null for a cell that has none,
    // and the comparison adds 1 or 0.
    const auto holding = [grid] {
        int n = 0;
        for (int r = 0; r < grid->rowCount(); ++r)
            n += grid->item(r, 0) != nullptr;
        return n;
    };
    ASSERT_EQ(grid->rowCount(), kRows);
    EXPECT_EQ(grid->item(0, 1)->text(), u"0"_s);
    EXPECT_GT(holding(), 0);
    // The limit is a constant plus 20 and does not depend on the row count, so filling all 5,000
    // rows would break it by far.
    EXPECT_LE(holding(), ReportsBGrid::kHiddenRows + 20);
    EXPECT_LE(made, ReportsBGrid::kHiddenRows + 20);

    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum() / 2);
    QCoreApplication::processEvents();
    // The middle row is read back from the view, not computed from the scroll value, so the test
    // holds whether the bar counts rows or pixels. rowAt() gives -1 when it hits no row, which the
    // next check also stops.
    const int middle = grid->rowAt(grid->viewport()->height() / 2);
    ASSERT_GT(middle, 1000);
    ASSERT_NE(grid->item(middle, 0), nullptr) << "the rows scrolled to have their texts";
    EXPECT_EQ(grid->item(middle, 0)->text(), u"行 %1"_s.arg(middle));
    auto* widget = qobject_cast<QLabel*>(grid->cellWidget(middle, 0));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->text(), u"图 %1"_s.arg(middle));
    EXPECT_EQ(grid->item(0, 0), nullptr) << "the rows far above let theirs go";
    EXPECT_EQ(grid->cellWidget(0, 0), nullptr);
    // Checked again after the jump: if rows were filled on arrival but not released on leaving,
    // the count would grow with scrolling.
    EXPECT_LE(holding(), ReportsBGrid::kHiddenRows + 20);
}

TEST(ReportsBDataTable, AFullWidthTableKeepsEveryTextWholeAndScrollsSideways)
{
    LanguageScope zh(S::Kind::Zh);
    QList<ReportsBColumn> columns;
    QStringList line;
    // Twelve columns alternate between a date with time and a right-aligned amount, so both
    // alignments are tested for cut texts.
    for (int c = 0; c < 12; ++c) {
        columns << ReportsBColumn{u"最后操作时间"_s, c % 2 == 1};
        line << (c % 2 == 1 ? u"¥3196000.55"_s : u"2026-12-16 17:30:45"_s);
    }
    for (const int width : {1366, 960}) {
        SCOPED_TRACE(width);
        ReportsBDataTable table(columns, {line, line}, {}, true);
        table.resize(width, 400);
        table.show();
        QCoreApplication::processEvents();
        auto* grid = table.findChild<QTableWidget*>();
        ASSERT_NE(grid, nullptr);
        // Comparing with an empty list, not just its size, prints the cut texts themselves when
        // the test fails.
        EXPECT_EQ(cutTableTexts(grid), QStringList());
    }
}

namespace {

// A plain widget without a layout has no valid size hint. This one reports a chosen hint, so the
// rectangles expected below follow from numbers and not from the font in use.
class Box : public QWidget
{
public:
    explicit Box(QSize hint) : hint_(hint) {}
    QSize sizeHint() const override { return hint_; }

private:
    QSize hint_;
};

QWidget* sized(int w, int h)
{
    return new Box(QSize(w, h));
}

} // namespace

TEST(ReportsBImageLines, LinesStandBesideTheSquareAtTheirOffsets)
{
    QWidget* image = sized(10, 10);
    QWidget* top = sized(40, 20);
    QWidget* middle = sized(30, 16);
    QWidget* bottom = sized(50, 18);
    ReportsBImageLines row(image, 80, top, middle, bottom, 4, 6);
    EXPECT_EQ(row.sizeHint().height(), 80) << "as high as the image side";
    row.resize(300, row.sizeHint().height());
    row.show();
    QCoreApplication::processEvents();
    // The image is stretched from its hint of 10 to the full side of 80. The lines start 5 pixels
    // after it, at 85, which leaves 300 - 85 = 215 for the top and bottom ones.
    EXPECT_EQ(image->geometry(), QRect(0, 0, 80, 80));
    EXPECT_EQ(top->geometry(), QRect(85, 4, 215, 20)) << "the top line spans the rest of the width";
    EXPECT_EQ(bottom->geometry(), QRect(85, 80 - 6 - 18, 215, 18));
    // Centred against the side, (80 - 16) / 2 = 32, and kept at its own width of 30, unlike its
    // neighbours.
    EXPECT_EQ(middle->geometry(), QRect(85, 32, 30, 16)) << "the middle line is centred at the start";

    // A line reaching past the image grows the row instead of being cut.
    ReportsBImageLines tall(sized(10, 10), 30, sized(40, 28), nullptr, sized(40, 10), 8, 0);
    // The top line ends at 8 + 28 = 36, below the image side of 30, so the larger number becomes
    // the height. The middle line may be null.
    EXPECT_EQ(tall.sizeHint().height(), 36);
}

TEST(ReportsBAdaptiveBody, NarrowShowsTheCompactRowsAndWideTheTable)
{
    const struct
    {
        bool withChart;
        int width;
        bool wide;
    } cases[] = {{false, 839, false}, {false, 840, true}, {true, 839, false}, {true, 840, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.withChart << " " << c.width);
        // These pointers turn null when their widget is deleted, so the check after the two width
        // changes can tell a kept view from a destroyed one without touching freed memory.
        QPointer<QWidget> header = new QLabel(u"header"_s);
        QPointer<QWidget> row = new QLabel(u"row"_s);
        QPointer<QWidget> table = new QLabel(u"table"_s);
        QPointer<QWidget> footer = new QLabel(u"footer"_s);
        QPointer<ReportBarChart> chart;
        if (c.withChart) {
            ReportBarChart::Options o;
            o.labels = {u"A"_s};
            o.values = {1};
            chart = new ReportBarChart(o);
        }
        // Without a chart the pointer is null, and the body must then build neither the chart card
        // nor the pane that sets chart and table side by side.
        ReportsBAdaptiveBody body(header, u"图表"_s, chart, {row}, table, footer);
        body.resize(c.width, 600);
        body.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(body.isWide(), c.wide);
        EXPECT_EQ(row->isVisibleTo(&body), !c.wide);
        EXPECT_EQ(table->isVisibleTo(&body), c.wide);
        EXPECT_TRUE(header->isVisibleTo(&body));
        EXPECT_TRUE(footer->isVisibleTo(&body));
        // Tests that the pane exists, not that it is visible: it belongs to the wide form with a
        // chart, and the other three combinations must not contain it.
        EXPECT_EQ(body.findChild<QWidget*>(u"reportsBChartTablePane"_s) != nullptr, c.wide && c.withChart);
        if (c.withChart) {
            EXPECT_TRUE(chart->isVisibleTo(&body));
            EXPECT_NE(body.findChild<QWidget*>(u"reportsBChartCard"_s), nullptr);
        }

        // Crossing the width and back keeps every given view alive and shown as before.
        body.resize(c.wide ? 600 : 1000, 600);
        QCoreApplication::processEvents();
        EXPECT_EQ(body.isWide(), !c.wide);
        EXPECT_EQ(table->isVisibleTo(&body), !c.wide);
        body.resize(c.width, 600);
        QCoreApplication::processEvents();
        ASSERT_TRUE(header && row && table && footer);
        EXPECT_EQ(row->isVisibleTo(&body), !c.wide);
        EXPECT_EQ(table->isVisibleTo(&body), c.wide);
        // Going to the other form and back builds the card anew around the same chart; a count of
        // two would mean an earlier card stayed behind in the body.
        EXPECT_EQ(body.findChildren<QWidget*>(u"reportsBChartCard"_s).size(), c.withChart ? 1 : 0)
            << "the old form's chart card is gone";
    }
}

// A wide table that scrolls its own rows takes the body's height with the footer under it; in a scrolling
// list it kept its size hint and showed two rows over an empty page.
TEST(ReportsBAdaptiveBody, AWideTableFillsTheHeightUnderItsHeader)
{
    QList<QStringList> cells;
    for (int i = 0; i < 12; ++i)
        cells << QStringList{QString::number(i + 1), u"2026-12-16 09:00"_s};
    for (const bool withChart : {false, true}) {
        SCOPED_TRACE(withChart);
        auto* header = new QLabel(u"header"_s);
        auto* table = new ReportsBDataTable({{u"行号"_s}, {u"操作时间"_s}}, cells, {}, false);
        auto* footer = new QLabel(u"footer"_s);
        QPointer<ReportBarChart> chart;
        if (withChart) {
            ReportBarChart::Options o;
            o.labels = {u"A"_s};
            o.values = {1};
            chart = new ReportBarChart(o);
        }
        ReportsBAdaptiveBody body(header, u"图表"_s, chart, {}, table, footer);
        body.resize(1200, 700);
        body.show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(body.isWide());
        // The table must get nearly all that header and footer leave of the 700; the 80 is an
        // allowance for margins and spacing.
        EXPECT_GT(table->height(), 700 - header->height() - footer->height() - 80);
        // With a chart the table may sit deeper in the widget tree than the footer, so both
        // positions are mapped to the body before they are compared.
        EXPECT_GE(footer->mapTo(&body, QPoint()).y(), table->mapTo(&body, QPoint()).y() + table->height());

        // No rows: the short "no data" card keeps its own height.
        auto* emptyTable = new ReportsBDataTable({{u"行号"_s}}, {}, {}, false);
        ReportsBAdaptiveBody empty(new QLabel(u"header"_s), u"图表"_s, nullptr, {}, emptyTable, new QLabel(u"f"_s));
        empty.resize(1200, 700);
        empty.show();
        QCoreApplication::processEvents();
        EXPECT_LT(emptyTable->height(), 200);
    }
}
