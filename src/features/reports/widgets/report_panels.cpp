// Report view kit B; every view is built once from its values and the theme in force.
#include "features/reports/widgets/report_panels.h"

#include "core/l10n/l10n.h"
#include "core/platform/photo_browser.h"
#include "core/platform/server_image.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/adaptive/dashboard_card_scope.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/stat_tile.h"
#include "core/ui/adaptive/two_pane.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/text/shown_text.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/report_image.h"
#include "core/ui/theme/theme_palette.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/reports/widgets/card_line.h"
#include "features/reports/widgets/progress_strip.h"
#include "features/reports/widgets/report_charts.h"
#include "features/reports/widgets/report_table_fit.h"
#include "shared/models/report_models.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <algorithm>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

QColor surfaceLow(const AppTheme& t)
{
    return ColorOps::orElse(t.scheme.surfaceContainerLow, t.scheme.surface);
}

// The outline variant is the first choice, onBackground the next and onSurface the last, for
// themes that leave the earlier ones out.
QColor hairline(const AppTheme& t)
{
    return ColorOps::orElse(t.scheme.outlineVariant, ColorOps::orElse(t.scheme.onBackground, t.scheme.onSurface));
}

// Paints a plain background through the palette: without autoFillBackground the Window colour
// would be set but not painted on a child widget.
void fill(QWidget* w, const QColor& c)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

// A vertical list of the given views (null ones left out) that scrolls when taller than its space.
QScrollArea* scrollingList(const QList<QWidget*>& children)
{
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    for (QWidget* c : children)
        if (c)
            col->addWidget(c);
    // The stretch takes the spare height, so a short list stays packed at the top instead of
    // spreading its views.
    col->addStretch(1);
    auto* scroll = new QScrollArea;
    // The inner widget follows the viewport's width, which lets wrapping texts wrap there rather
    // than keep a width of their own.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area now owns inner, and through it the listed views: deleting the area deletes
    // them too, unless they were given another parent first.
    scroll->setWidget(inner);
    return scroll;
}

// The sign is part of the returned text, so the bill card highlights it together with the amount.
QString moneyText(const Json& v)
{
    return u"¥"_s + Fmt::money(v);
}

} // namespace

QWidget* reportsBTableColumn(QWidget* table, QWidget* footer)
{
    // findChild looks below the table, not at the table itself. A ReportsBDataTable with rows is
    // found through its grid; one without rows holds just a label and so goes to the scrolling
    // list, as does a null table, which that list leaves out.
    if (!table || !table->findChild<QAbstractScrollArea*>())
        return scrollingList({table, footer});
    auto* column = new QWidget;
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    // The stretch gives the table all height the footer doesn't need.
    col->addWidget(table, 1);
    if (footer)
        col->addWidget(footer);
    return column;
}

bool reportsBHas(const JsonModel& model, const QString& key)
{
    return model.has(key);
}

ReportsBMultiline::ReportsBMultiline(const QString& text, const ReportTextStyle& style, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"reportsBMultiline"_s);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 5, 0, 0);
    col->setSpacing(0);
    if (!text.isEmpty())
        col->addWidget(new ReportsAText(text, style));
}

// The five views are placed by hand in resizeEvent, without a layout. Side and offsets are rounded
// once here, so that the size hint and the placing work with the same whole numbers: a side of
// 37.5 counts as 38 in both.
ReportsBImageLines::ReportsBImageLines(QWidget* image, double side, QWidget* top, QWidget* middle, QWidget* bottom,
                                       double topOffset, double bottomOffset, QWidget* parent)
    : QWidget(parent), image_(image), top_(top), middle_(middle), bottom_(bottom), side_(qRound(side)),
      topOffset_(qRound(topOffset)), bottomOffset_(qRound(bottomOffset))
{
    setObjectName(u"reportsBImageLines"_s);
    // The fixed vertical policy holds the row to the height from tallest(), whatever spare height
    // its list has.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // No layout adopts these views, so they are made children here; that also ties their lifetime
    // to the row. A null line is allowed and simply takes no space.
    for (QWidget* w : {image, top, middle, bottom})
        if (w)
            w->setParent(this);
}

int ReportsBImageLines::tallest() const
{
    // The row is the image's height, but grows rather than cut a line that reaches past it.
    int h = side_;
    if (top_)
        h = std::max(h, topOffset_ + top_->sizeHint().height());
    if (bottom_)
        h = std::max(h, bottomOffset_ + bottom_->sizeHint().height());
    if (middle_)
        h = std::max(h, middle_->sizeHint().height());
    return h;
}

// The width is the image, the gap and the widest line: a side of 60 and lines of 90 and 120 give
// 60 + 5 + 120 = 185.
QSize ReportsBImageLines::sizeHint() const
{
    int lines = 0;
    for (const QWidget* w : {top_.data(), middle_.data(), bottom_.data()})
        if (w)
            lines = std::max(lines, w->sizeHint().width());
    return {side_ + kGap + lines, tallest()};
}

void ReportsBImageLines::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int x = side_ + kGap;
    // A row narrower than the image and its gap leaves the lines a width of 0, not a negative one.
    const int w = std::max(0, width() - x);
    if (image_)
        image_->setGeometry(0, 0, side_, side_);
    if (top_)
        top_->setGeometry(x, topOffset_, w, top_->sizeHint().height());
    if (bottom_) {
        const int h = bottom_->sizeHint().height();
        // Measured from the real height, so the line keeps its distance from the lower edge when
        // the row has grown: height 60, bottomOffset 4 and a line of 18 give y = 38.
        bottom_->setGeometry(x, height() - bottomOffset_ - h, w, h);
    }
    if (middle_) {
        const QSize hint = middle_->sizeHint();
        // Unlike the other two lines, the middle one keeps its own width and is narrowed just when
        // the space runs out.
        middle_->setGeometry(x, (height() - hint.height()) / 2, std::min(hint.width(), w), hint.height());
    }
}

// Takes the chart as its child. ReportsBAdaptiveBody relies on being able to take it back before
// the card is deleted.
ReportsBChartCard::ReportsBChartCard(const QString& title, QWidget* chart, QWidget* parent) : QFrame(parent)
{
    setObjectName(u"reportsBChartCard"_s);
    const AppTheme& t = AppTheme::of(this);
    const bool classic = isClassicUi(t);
    fill(this, classic ? t.scheme.surface : surfaceLow(t));
    auto* col = new QVBoxLayout(this);
    const Gap padding = classic ? Gap::item : Gap::section;
    col->setContentsMargins(PageLayout::inset(padding, padding, this));
    col->setSpacing(0);
    auto* heading = new QLabel(title);
    heading->setObjectName(u"reportsBChartTitle"_s);
    A11y::heading(heading);
    if (classic)
        UiText::apply(heading, t, UiText::withWeight(t.textTheme.titleMedium, QFont::Bold), t.scheme.onSurface);
    else
        UiText::apply(heading, t, t.textTheme.titleSmall, t.scheme.primary);
    col->addWidget(heading);
    // Classic style sets a rule between title and chart with the same gap on both sides; the
    // modern card has a single larger step instead.
    if (classic) {
        auto* rule = new QFrame;
        rule->setFixedHeight(1);
        fill(rule, hairline(t));
        col->addSpacing(PageLayout::spacingOf(Gap::snug, this));
        col->addWidget(rule);
        col->addSpacing(PageLayout::spacingOf(Gap::snug, this));
    } else {
        col->addSpacing(PageLayout::spacingOf(Gap::card, this));
    }
    col->addWidget(chart);
}

ReportsBChartTablePane::ReportsBChartTablePane(const QString& chartTitle, ReportBarChart* chart, QWidget* table,
                                               QWidget* footer, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"reportsBChartTablePane"_s);
    // Each side has a scroll area of its own, so a long table moves without the chart. Both the
    // card and the table column become children of the split.
    auto* split = new TwoPane(scrollingList({new ReportsBChartCard(chartTitle, chart)}),
                              reportsBTableColumn(table, footer), 0.4, 840);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(split);
}

ReportsBAdaptiveBody::ReportsBAdaptiveBody(QWidget* header, const QString& chartTitle, ReportBarChart* chart,
                                           QList<QWidget*> compactRows, QWidget* table, QWidget* footer,
                                           QWidget* parent)
    : QWidget(parent), chartTitle_(chartTitle), header_(header), table_(table), footer_(footer), chart_(chart)
{
    setObjectName(u"reportsBAdaptiveBody"_s);
    // Null rows are dropped here, but a row may still be deleted elsewhere later; the QPointers
    // then turn null, which arrange and scrollingList skip.
    for (QWidget* r : compactRows)
        if (r)
            rows_ << r;
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // The first form has to be built here: resizeEvent calls arrange on a change of wide_ alone,
    // which starts false, so a body that is narrow from the outset would otherwise stay empty. A
    // new widget is less than 840 wide by default, so this normally builds the narrow form.
    arrange(width() >= kWideWidth);
}

void ReportsBAdaptiveBody::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= kWideWidth;
    // Rebuilding happens just when the limit is crossed: 839 to 840 swaps the form, 900 to 1000
    // leaves it to its layouts.
    if (wide != wide_)
        arrange(wide);
}

// Works in a strict order: take the given views out of the old form, delete that form, build the
// new one around them, then show those it uses. The views keep their state because they are moved,
// not made again.
void ReportsBAdaptiveBody::arrange(bool wide)
{
    // The given views move between the two forms; only the form's own frames are rebuilt.
    QList<QWidget*> given{header_, chart_, table_, footer_};
    for (const auto& r : rows_)
        given << r;
    for (QWidget* w : given)
        if (w) {
            w->hide();
            // Being children of the body again, the views survive the deletion of the form below.
            // Without this step header, chart, table and rows would be destroyed with it.
            w->setParent(this);
        }
    // Deleting the form also takes it out of the body's layout. On the first call form_ is null
    // and this does nothing.
    delete form_;

    // Collects what the new form uses. The compact rows in the wide form, and the table in the
    // narrow one, stay hidden children of the body until the next change.
    QList<QWidget*> shown{header_, footer_};
    if (wide) {
        auto* form = new QWidget;
        auto* col = new QVBoxLayout(form);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        if (header_)
            col->addWidget(header_);
        // Without a chart the table column takes the full width; the pane would leave an empty
        // card beside it.
        if (chart_)
            col->addWidget(new ReportsBChartTablePane(chartTitle_, chart_, table_, footer_), 1);
        else
            col->addWidget(reportsBTableColumn(table_, footer_), 1);
        shown << chart_ << table_;
        form_ = form;
    } else {
        QList<QWidget*> list{header_};
        if (chart_)
            list << new ReportsBChartCard(chartTitle_, chart_);
        for (const auto& r : rows_)
            list << r;
        list << footer_;
        form_ = scrollingList(list);
        shown << chart_;
        for (const auto& r : rows_)
            shown << r;
    }
    layout()->addWidget(form_);
    // The explicit hide above outlasts a move into a new layout, so each used view has to be shown
    // again by name.
    for (QWidget* w : shown)
        if (w)
            w->show();
    wide_ = wide;
}

ReportsBGrid::ReportsBGrid(QList<QStringList> cells, QList<Qt::Alignment> alignments, QWidget* parent)
    : LazyRowsGrid(std::move(alignments), parent), cells_(std::move(cells))
{
    // Rows are added after construction through setRowCount, whose rowsInserted signal starts the
    // filling of the rows near the view.
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this] { placeRows(); });
}

ReportsBDataTable::ReportsBDataTable(QList<ReportsBColumn> columns, QList<QStringList> cells,
                                     std::function<void(int)> onTap, bool fullWidth, QWidget* parent)
    : QFrame(parent)
{
    QTableWidget* grid = nullptr;
    // Without rows no grid is made at all, and the null pointer tells setUp to show the empty
    // text.
    if (!cells.isEmpty()) {
        QList<Qt::Alignment> alignments;
        for (const ReportsBColumn& c : columns)
            alignments << alignmentOf(c);
        // The count must be read before the cells are moved into the grid, as cells is not to be
        // relied on afterwards.
        const qsizetype rows = cells.size();
        grid = new ReportsBGrid(std::move(cells), alignments);
        // Columns come before rows: setting the row count makes the grid place its rows at once,
        // and by then the columns must exist.
        grid->setColumnCount(int(columns.size()));
        grid->setRowCount(int(rows));
    }
    setUp(columns, grid, std::move(onTap), fullWidth);
}

// Passes no tap function, so setUp turns selection off and connects nothing; a grid that needs
// taps has to handle them itself.
ReportsBDataTable::ReportsBDataTable(const QList<ReportsBColumn>& columns, QTableWidget* grid, bool fullWidth,
                                     QWidget* parent)
    : QFrame(parent)
{
    setUp(columns, grid, {}, fullWidth);
}

Qt::Alignment ReportsBDataTable::alignmentOf(const ReportsBColumn& column)
{
    return column.numeric ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter;
}

// Shared end of both constructors: it dresses the frame, then either shows the empty text or sets
// up the grid and takes it as a child. The grid must have its columns already, since the header
// titles and widths are set here.
void ReportsBDataTable::setUp(const QList<ReportsBColumn>& columns, QTableWidget* table, std::function<void(int)> onTap,
                              bool fullWidth)
{
    setObjectName(u"reportsBDataTable"_s);
    const AppTheme& t = AppTheme::of(this);
    const bool classic = isClassicUi(t);
    fill(this, classic ? t.scheme.surface : (fullWidth ? t.components.cardColor : surfaceLow(t)));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    // The empty form ends here, so it has neither column titles nor a scroll area;
    // reportsBTableColumn tells the two forms apart by the latter.
    if (!table) {
        auto* empty = new QLabel(L10n::text(u"没有数据"_s, u"沒有數據"_s, u"No data"_s));
        empty->setObjectName(u"reportsBDataTableEmpty"_s);
        UiText::apply(empty, t, t.textTheme.bodyMedium,
                      ColorOps::orElse(t.scheme.onSurfaceVariant, t.scheme.onSurface));
        const int pad = classic ? 8 : 16;
        empty->setContentsMargins(pad, pad, pad, pad);
        col->addWidget(empty);
        return;
    }
    table->setObjectName(u"reportsBDataTableGrid"_s);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows can be selected just when a tap does something, so that a plain table gives no sign of
    // being clickable.
    table->setSelectionMode(onTap ? QAbstractItemView::SingleSelection : QAbstractItemView::NoSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    {
        // The default first: a new minimum resizes each row below it alone, and each resize places
        // every row after it again. The table is not shown yet: nothing of it is to repaint.
        const QSignalBlocker quiet(table->verticalHeader());
        table->verticalHeader()->setDefaultSectionSize(classic ? 44 : (fullWidth ? 72 : 56));
        table->verticalHeader()->setMinimumSectionSize(classic ? 44 : (fullWidth ? 72 : 56));
    }
    if (!classic)
        table->horizontalHeader()->setFixedHeight(64);
    for (int c = 0; c < columns.size(); ++c) {
        auto* head = new QTableWidgetItem(columns[c].title);
        // The title follows its column's alignment, which keeps the heading of an amount above the
        // right-aligned figures.
        head->setTextAlignment(alignmentOf(columns[c]));
        table->setHorizontalHeaderItem(c, head);
    }
    // Sized to the texts: a shared width would cut the longer amounts and names.
    fitReportTableColumns(table);
    if (onTap) {
        // The row number is the index into the cells given to the constructor; of() turns it back
        // into its own copy of the row. The table must therefore keep the given row order.
        connect(table, &QTableWidget::cellClicked, this, [onTap](int row, int) { onTap(row); });
        // Enter or Space on the current row opens it too; a double click's first click already has.
        connect(table, &QAbstractItemView::activated, this, [onTap](const QModelIndex& at) {
            // During a double click the button is still down, while a key press comes with none,
            // so the button state tells the two apart.
            if (QGuiApplication::mouseButtons() == Qt::NoButton)
                onTap(at.row());
        });
    }
    col->addWidget(table);
}

// ---- summary grid ----------------------------------------------------------------------------

ReportsBSummaryGrid::ReportsBSummaryGrid(QList<ReportsBSummaryValue> values, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"reportsBSummaryGrid"_s);
    // This scope is read back by placeTiles, which adds its margins to each height, and by
    // resizeEvent, which takes them off again.
    DashboardCardScope::set(this, PageLayout::inset(Gap::none, Gap::tight, this));
    for (const ReportsBSummaryValue& v : values) {
        // The grid is the tiles' parent but has no layout: heightForWidth answers for their height
        // and resizeEvent places them.
        auto* tile = new StatTile({.label = v.label, .value = v.value, .onTap = v.onTap, .money = v.money}, this);
        tile->setObjectName(u"reportsBSummaryTile"_s);
        tiles_ << tile;
    }
    if (tiles_.isEmpty())
        setFixedHeight(0);
}

// perRow must be above 0, as it divides the index. For three to a row at width 840, tileWidth is
// (840 - 24) / 3 = 272 and the tiles start at x 0, 284 and 568. With heights 80, 100 and 90 in the
// first row, the fourth tile starts at x 0, y 100 + 12 = 112.
QList<QRect> ReportsBSummaryGrid::placeTiles(const QList<QWidget*>& tiles, int perRow, int tileWidth,
                                             const QWidget* context)
{
    QList<QRect> out;
    // Outside a card scope the margins are 0 and a tile's place is just its own height.
    const QMargins m = DashboardCardScope::of(context).value_or(QMargins());
    int y = 0, rowHeight = 0;
    for (int i = 0; i < tiles.size(); ++i) {
        // A new row starts below the tallest tile of the last one; the test on i keeps the first
        // tile from adding a gap above itself.
        if (i > 0 && i % perRow == 0) {
            y += rowHeight + kSpacing;
            rowHeight = 0;
        }
        const int h =
            std::max(tiles[i]->sizeHint().height(), tiles[i]->minimumSizeHint().height()) + m.top() + m.bottom();
        // Each place keeps its own height, so a low tile is not stretched to its neighbour's.
        out << QRect((i % perRow) * (tileWidth + kSpacing), y, tileWidth, h);
        rowHeight = std::max(rowHeight, h);
    }
    return out;
}

// Both the height asked for and the places given come from here, which keeps them in agreement at
// a given width.
QList<QRect> ReportsBSummaryGrid::arrange(int width) const
{
    return placeTiles(tiles_, perRow(width), tileWidth(width), this);
}

int ReportsBSummaryGrid::heightForWidth(int width) const
{
    int bottom = 0;
    // Looks at every tile, since the last one need not reach lowest in its row. QRect::bottom() is
    // the last line inside, hence the 1: y 112 and height 80 give 191 + 1 = 192. Without tiles the
    // result is 0.
    for (const QRect& r : arrange(width))
        bottom = std::max(bottom, r.bottom() + 1);
    return bottom;
}

QSize ReportsBSummaryGrid::sizeHint() const
{
    // 600 is just a width to measure at: two tiles to a row, each (600 - 12) / 2 = 294 wide.
    return QSize(600, heightForWidth(600));
}

void ReportsBSummaryGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QMargins m = DashboardCardScope::of(this).value_or(QMargins());
    const QList<QRect> rects = arrange(width());
    // There is one place per tile, in the same order. Taking the margins off leaves the tile the
    // height it asked for: a hint of 80 with margins of 4 above and below gets a place of 88 and
    // is set to 80 again.
    for (int i = 0; i < tiles_.size(); ++i)
        tiles_[i]->setGeometry(rects[i].marginsRemoved(m));
}

QWidget* reportsBShareStrip(double length)
{
    return new ProgressStrip({.value = length, .height = 10, .maxWidth = 200});
}

// ---- checkout bill card ----------------------------------------------------------------------

ReportsBBillCard::ReportsBBillCard(const SYJZTJReportModel& bill, QWidget* parent) : QFrame(parent)
{
    setObjectName(u"reportsBBillCard"_s);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(10, 10, 10, 10);
    col->setSpacing(0);
    const auto dark = ReportToneStyle::of(14, ReportTone::dark);
    const auto darkBold = ReportToneStyle::of(14, ReportTone::dark, 700);
    const auto light = ReportToneStyle::of(14, ReportTone::light);
    auto hi = [](const QString& lead, const QString& value, ReportTextStyle style) {
        return new ReportsHiText({.text = lead + value, .highlight = value, .style = style, .tone = ReportTone::money});
    };
    auto text = [](const QString& s, ReportTextStyle style) { return new ReportsAText(s, style); };
    auto line = [&](QWidget* start, QWidget* end, const QString& key) {
        // The first line sits at the top, each later one 5 below what precedes it; asking the
        // layout for its count keeps this right when optional lines are left out.
        auto* l = new CardLine({.start = start, .end = end, .top = col->count() == 0 ? 0 : 5});
        l->setObjectName(key);
        col->addWidget(l);
    };
    line(text(L10n::text(u"行号 "_s, u"行號 "_s, u"Row "_s) + Fmt::zi(bill.raw(u"RN"_s)), light),
         text(L10n::text(u"操作时间"_s, u"操作時間"_s, u"Operation time"_s) + u" "_s + bill.str(u"DATESTR"_s), light),
         u"reportsBBillCard-head"_s);
    line(text(bill.str(u"BILLTYPENAME"_s), darkBold),
         hi(L10n::text(u"获得积分 "_s, u"獲得積分 "_s, u"Points earned "_s), Fmt::zi(bill.raw(u"GETINTEGRAL"_s)), dark),
         u"reportsBBillCard-type"_s);
    line(
        hi(L10n::text(u"消费金额:"_s, u"消費金額:"_s, u"Payment amount: "_s), moneyText(bill.raw(u"PAYMONEY"_s)), dark),
        text(L10n::text(u"支付方式:"_s, u"支付方式:"_s, u"Payment method: "_s) + bill.str(u"PAYTYPENAME"_s), dark),
        u"reportsBBillCard-pay"_s);
    // Total and discount share one line, so a total of 0 hides the discount too, even if one was
    // sent.
    if (bill.dbl(u"TOTALMONEY"_s) != 0)
        line(
            hi(L10n::text(u"合计金额:"_s, u"合計金額:"_s, u"Total amount: "_s), moneyText(bill.raw(u"TOTALMONEY"_s)),
               darkBold),
            hi(L10n::text(u"优惠金额:"_s, u"優惠金額:"_s, u"Discount: "_s), moneyText(bill.raw(u"FAVORMONEY"_s)), dark),
            u"reportsBBillCard-total"_s);
    // Here the presence of the number decides, not the amount: a coupon worth 0 is still listed.
    if (reportsBHas(bill, u"COUPONNO"_s))
        line(hi(L10n::text(u"优惠卡券:"_s, u"優惠卡券:"_s, u"Coupon: "_s), bill.str(u"COUPONNO"_s), dark),
             hi(L10n::text(u"卡券金额:"_s, u"卡券金額:"_s, u"Coupon amount: "_s), moneyText(bill.raw(u"COUPONMONEY"_s)),
                dark),
             u"reportsBBillCard-coupon"_s);
    // The points decide for the whole line; an offset amount without points is not shown.
    if (bill.integer(u"PAYINTEGRAL"_s) != 0)
        line(hi(L10n::text(u"抵现积分:"_s, u"抵現積分:"_s, u"Points offset: "_s), Fmt::zi(bill.raw(u"PAYINTEGRAL"_s)),
                dark),
             hi(L10n::text(u"抵现金额:"_s, u"抵現金額:"_s, u"Offset amount: "_s),
                moneyText(bill.raw(u"INTEGRALMONEY"_s)), dark),
             u"reportsBBillCard-points"_s);
    const QString customer = L10n::text(u"客户:"_s, u"客戶:"_s, u"Customer: "_s);
    // A customer with a code reads as name[1001] with the code highlighted, one without as a
    // larger bold name. The cast is needed because the two branches make different widget types,
    // which have no common type by themselves.
    QWidget* who = reportsBHas(bill, u"VIPCODE"_s)
        ? static_cast<QWidget*>(
            new ReportsHiText({.text = customer + bill.str(u"VIPNAME"_s) + u"["_s + bill.str(u"VIPCODE"_s) + u"]"_s,
                               .highlight = bill.str(u"VIPCODE"_s),
                               .style = dark,
                               .tone = ReportTone::money}))
        : text(customer + bill.str(u"VIPNAME"_s), ReportToneStyle::of(16, ReportTone::dark, 700));
    line(who, text(L10n::text(u"操作员"_s, u"操作員"_s, u"Operator"_s) + u":"_s + bill.str(u"WRITERNAME"_s), dark),
         u"reportsBBillCard-customer"_s);
    if (reportsBHas(bill, u"SALEREMARK"_s))
        col->addWidget(new ReportsBMultiline(
            L10n::text(u"提成说明:"_s, u"提成說明:"_s, u"Commission note: "_s) + bill.str(u"SALEREMARK"_s), dark));
    // Added even without a remark: the empty block then leaves its 5 of space at this point.
    col->addWidget(new ReportsBMultiline(reportsBHas(bill, u"REMARK"_s)
                                             ? L10n::text(u"备注说明"_s, u"備註說明"_s, u"Remarks"_s) + u":"_s
                                                 + bill.str(u"REMARK"_s)
                                             : QString(),
                                         light));
    if (bill.integer(u"IMAGECOUNT"_s) > 0) {
        const QString id = bill.str(u"BILLID"_s);
        // The tap may come or continue when the card is gone, so the callback holds a guarded
        // pointer and does nothing once it is null.
        QPointer<ReportsBBillCard> self = this;
        QWidget* thumb = ReportImage::bill(id, [self, id] {
            // The photo's address is made at the tap, from the copied id, and handed over as a
            // list of one.
            if (self)
                launchDetached([self, urls = QStringList{ServerImage::url(u"billimage"_s, id)}]() -> QCoro::Task<void> {
                    co_await PhotoBrowser::show(self, urls);
                });
        });
        thumb->setObjectName(u"reportsBBillCard-photo"_s);
        col->addSpacing(5);
        col->addWidget(thumb, 0, Qt::AlignLeft);
    }
}

// ---- filter rows -----------------------------------------------------------------------------

ReportsBFilterRow::ReportsBFilterRow(QWidget* content, std::function<void()> onTap, bool chevron, QWidget* parent)
    : TapArea(std::move(onTap), parent)
{
    setObjectName(u"reportsBFilterRow"_s);
    fill(this, surfaceLow(AppTheme::of(this)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch lets the content fill the row and pushes the chevron, if there is one, to the
    // end.
    row->addWidget(content, 1);
    if (chevron)
        row->addWidget(new FormArrow);
}

void ReportsBFilterRow::paintEvent(QPaintEvent* event)
{
    // The base paints first, so that the separator lies on top of whatever it draws.
    TapArea::paintEvent(event);
    QPainter p(this);
    QPen pen(hairline(AppTheme::of(this)));
    pen.setWidthF(0.5);
    p.setPen(pen);
    // A pen 0.5 wide centred 0.25 above the edge fills exactly the last half unit: at height 48
    // the line runs at 47.75 and covers 47.5 to 48.
    const double y = height() - 0.25;
    // The inset is taken from the window's width, not the row's, and the line runs from there to
    // the right edge.
    p.drawLine(QPointF(FormStyle::labelInset(window()->width()), y), QPointF(width(), y));
}

// The leading stretch sets the text against the right side of the 80, so labels of different
// lengths end at the same place.
QWidget* ReportsBFilterValueRow::label(const QString& text)
{
    auto* box = new QWidget;
    box->setFixedWidth(80);
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->addStretch(1);
    l->addWidget(new ReportsAText(text, ReportToneStyle::of(16, ReportTone::dark, 700)));
    return box;
}

namespace {
// A free function because the content must be ready before the base class is constructed, when the
// row has no members to use yet.
QWidget* valueRowContent(const QString& label, const QString& value)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    row->addWidget(ReportsBFilterValueRow::label(label));
    row->addStretch(1);
    auto* v = new ReportsAText(value, ReportToneStyle::of(16, ReportTone::light));
    v->setObjectName(u"reportsBFilterValue"_s);
    row->addWidget(v);
    return content;
}
} // namespace

ReportsBFilterValueRow::ReportsBFilterValueRow(const QString& label, const QString& value, std::function<void()> onTap,
                                               QWidget* parent)
    : ReportsBFilterRow(valueRowContent(label, value), std::move(onTap), true, parent)
{
    // A minimum, not a fixed height: a larger text can still make the row grow.
    setMinimumHeight(48);
}
