#include "features/reports/report_page_kit.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/report/report_rows_grid.h"
#include "core/report/report_tab.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/bill/bill_info_navigation.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "core/utils/no_figure.h"
#include "features/reports/widgets/report_panels.h"
#include "features/reports/widgets/report_summary_bar.h"
#include "features/reports/widgets/report_texts.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTableWidget>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace ReportPageKit {

namespace {

// Where a tab's wide table was scrolled to: the table is built again after every answer.
const char* const kScrollProperty = "reportWideScroll";
const char* const kSideScrollProperty = "reportWideSideScroll";

// Puts the bar back where the tab left it once the new table is wide enough, and remembers each move.
void keepSideScroll(QScrollBar* bar, ReportTab* tab)
{
    QPointer<ReportTab> guard = tab;
    const int kept = tab->property(kSideScrollProperty).toInt();
    if (kept > 0)
        QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar, kept](int, int max) {
            if (max > 0 && bar->value() == 0)
                bar->setValue(std::min(kept, max));
        });
    QObject::connect(bar, &QScrollBar::valueChanged, bar, [guard, bar](int value) {
        // A table that narrows to no scrolling at all is no move of the user's.
        if (guard && bar->maximum() > 0)
            guard->setProperty(kSideScrollProperty, value);
    });
}

} // namespace

QString money(const Json& value)
{
    return u"¥"_s + Fmt::money(value);
}

// Before the answer the sums show a dash, not a zero that would read as a sum.
QString billCountText(const std::optional<JsonMap>& data, const S& s)
{
    const QString label = s.pick(u"合计单据数:"_s, u"合計單據數:"_s, u"Bills: "_s);
    const QString count = data ? Fmt::zi(data->value(u"billcount"_s)) : kNoFigure;
    return count == kNoFigure ? label + count : label + count + s.pick(u"笔"_s, u"筆"_s, u""_s);
}

QString billTotalText(const std::optional<JsonMap>& data, const S& s)
{
    const QString label = s.pick(u"合计金额:"_s, u"合計金額:"_s, u"Total: "_s);
    const Json total = data ? data->value(u"totalmoney"_s) : Json();
    return data && J::amount(total) ? label + u"¥"_s + Fmt::money(total) : label + kNoFigure;
}

QWidget* billSummary(ReportTab* tab)
{
    const S& s = L10n::current();
    auto* bar =
        new ReportSummaryBar({.title = billCountText(tab->response(), s), .value = billTotalText(tab->response(), s)});
    bar->setObjectName(u"report-bill-summary"_s);
    return bar;
}

void openBill(QWidget* context, ReportTab* tab, const QString& billId, int entryType)
{
    QPointer<ReportTab> guard = tab;
    std::function<void()> reload = [guard] {
        if (guard)
            guard->loadData();
    };
    launchDetached([context = QPointer<QWidget>(context), billId, entryType, reload]() -> QCoro::Task<void> {
        co_await openBillInfo(context, billId, entryType, reload);
    });
}

QWidget* pair(const QString& label, const QString& value, bool bold)
{
    return new ReportsHiText({.text = label + value,
                              .highlight = value,
                              .style = ReportToneStyle::of(14, ReportTone::light, bold ? 700 : 400),
                              .tone = ReportTone::money});
}

QWidget* pageLabel(ReportTab* tab)
{
    auto* label = new QLabel(tab->pageLabelFor(L10n::current()));
    label->setObjectName(u"report-page-label"_s);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setAccessibleName(label->text());
    const AppTheme& t = AppTheme::of(label);
    UiText::apply(label, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
    label->setContentsMargins(PageLayout::inset(PageLayout::Gap::section, PageLayout::Gap::tight, label));
    return label;
}

QWidget* pageOf(ReportTab* tab)
{
    return tab ? qobject_cast<QWidget*>(tab->parent()) : nullptr;
}

bool isWide(ReportTab* tab)
{
    QWidget* page = pageOf(tab);
    return page && page->width() >= ReportChartPage::kWideWidth;
}

double segmentWidth(const QStringList& titles, double width, [[maybe_unused]] const QWidget* context)
{
    // The segments share the width equally, so each needs the widest title with the segment's own
    // font and padding: a control of the same titles, never shown, says how much that is.
    // The controls take their font from the theme in force, not from where they stand.
    const SegmentedControl probe({.labels = titles, .maxLines = 1});
    return std::max(width, double(probe.sizeHint().width()));
}

int indexOf(ReportTab* tab, const ReportRow& row)
{
    if (!tab)
        return -1;
    return int(tab->rows().indexOf(row));
}

QTableWidget* gridOf(QWidget* wide)
{
    return wide ? wide->findChild<QTableWidget*>(u"reportsBDataTableGrid"_s) : nullptr;
}

QWidget* wideTable(ReportTab* tab, const WideTable& spec)
{
    QList<ReportsBColumn> heads;
    QList<Qt::Alignment> alignments;
    for (const WideColumn& c : spec.columns) {
        heads << ReportsBColumn{c.title, c.numeric};
        alignments << ReportsBDataTable::alignmentOf(heads.last());
    }
    ReportRowsGrid::Cells cells = spec.cells;
    if (!cells)
        cells = [columns = spec.columns](const JsonMap& values) {
            QStringList line;
            for (const WideColumn& c : columns)
                line << c.cell(values);
            return line;
        };
    // The rows are the tab's own, read as they come near the view: no copy of an answer's rows.
    auto* rowsGrid = tab->rows().isEmpty() ? nullptr : new ReportRowsGrid(tab, alignments, std::move(cells));
    auto* table = new ReportsBDataTable(heads, rowsGrid, false);
    QTableWidget* grid = gridOf(table);
    if (!grid)
        return table;
    rowsGrid->syncRows();
    QPointer<ReportTab> guard = tab;
    const bool taps = spec.onRow || spec.onCell;
    if (taps)
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
    if (spec.cellWidget) {
        // Only the rows near the view carry their widgets; a column widens to the widest it has shown.
        QPointer<ReportRowsGrid> g = rowsGrid;
        rowsGrid->setCellWidgets([g, guard, make = spec.cellWidget](int r, int c) -> QWidget* {
            if (!g || !guard || r >= guard->rows().size() || !guard->rows().at(r))
                return nullptr;
            QWidget* w = make(guard->rows().at(r)->values(), c);
            if (!w)
                return nullptr;
            // The cell keeps its text for reading; the widget covers it and sets the width.
            w->setAutoFillBackground(true);
            w->setBackgroundRole(QPalette::Base);
            if (w->sizeHint().width() > g->columnWidth(c))
                g->setColumnWidth(c, w->sizeHint().width());
            return w;
        });
    }
    const auto open = [guard, spec](int r, int c) {
        if (!guard || r < 0 || r >= guard->rows().size())
            return;
        const ReportRow row = guard->rows().at(r);
        if (!row || (spec.tappable && !spec.tappable(row->values())))
            return;
        const ReportRowCtx ctx{row, r, guard};
        if (spec.onCell && spec.onCell(ctx, c))
            return;
        if (spec.onRow)
            spec.onRow(ctx);
    };
    QObject::connect(grid, &QTableWidget::cellClicked, grid, open);
    // Enter on the current row opens it as a click does: the keyboard reaches every bill.
    QObject::connect(grid, &QAbstractItemView::activated, grid, [open](const QModelIndex& at) {
        // A double click activates too; its first click has already opened the row.
        if (QGuiApplication::mouseButtons() == Qt::NoButton)
            open(at.row(), at.column());
    });
    if (spec.keepsSideScroll) {
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        keepSideScroll(grid->horizontalScrollBar(), tab);
    }
    QScrollBar* bar = grid->verticalScrollBar();
    // A first page starts at the top again.
    const int kept = tab->page() > 1 ? tab->property(kScrollProperty).toInt() : 0;
    if (kept > 0)
        QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar, kept](int, int max) {
            if (max >= kept && bar->value() == 0)
                bar->setValue(kept);
        });
    QObject::connect(bar, &QScrollBar::valueChanged, bar, [guard, bar](int value) {
        if (!guard)
            return;
        guard->setProperty(kScrollProperty, value);
        if (value < bar->maximum() || bar->maximum() == 0 || !guard->paged() || guard->isLastPage() || guard->loading()
            || guard->loadingMore())
            return;
        launchDetached([guard]() -> QCoro::Task<void> {
            if (guard)
                co_await guard->loadMore();
        });
    });
    return table;
}

} // namespace ReportPageKit
