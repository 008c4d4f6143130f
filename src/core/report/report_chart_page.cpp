/*
 * Shows a report as five tabs, four with preset periods and one with a custom period, each pairing
 * a ReportTab for the data with a TabView for the widgets. Choosing a preset tab loads it at once,
 * while the custom tab first opens a filter and loads only when that gives a usable result. A
 * tab's changed signal makes its view update and, if it is the current tab, rebuilds the summary.
 * The page supplies queries, requests and row parsing from its options. current_ is the tab on
 * show and dataTab_ the one that reloads act on; they differ while the filter is unanswered.
 */
#include "core/report/report_chart_page.h"

#include "core/report/report_refreshing_header.h"
#include "core/report/report_tab_strip.h"
#include "core/report/report_top_bar.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/answer_parse.h"
#include "core/report/report_row_shell.h"
#include "core/report/report_segment_bar.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRowGapModern = 8;

// Takes everything out of a layout, nested layouts and their widgets too.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // deleteLater leaves the widget alive until the event loop runs again, so it is hidden
            // now to keep it from showing among its successors.
            w->hide();
            w->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            // Deleting a layout does not delete the widgets it manages, so the inner one is
            // emptied first.
            clearLayout(inner);
        }
        // takeAt hands over ownership of the item. For a nested layout the item is the layout
        // itself, so this frees it as well.
        delete item;
    }
}

} // namespace

// One tab's view: the wide builder's view at 840 and wider, else the header and the rows, which
// are built only as they come into view.
class ReportChartPage::TabView : public QWidget
{
public:
    TabView(ReportChartPage* page, ReportTab* tab) : page_(page), tab_(tab)
    {
        setObjectName(u"report-tab-view-"_s + QString::number(tab->index()));
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        if (tab->index() == 4) {
            // The custom tab's period is the user's own choice: it is shown, the presets' are named by their tab.
            period_ = new QLabel;
            period_->setObjectName(u"report-period"_s);
            period_->setAlignment(Qt::AlignCenter);
            period_->setWordWrap(true);
            period_->setContentsMargins(16, 8, 16, 4);
            period_->hide();
            outer->addWidget(period_);
        }
        // Kept apart from the outer layout so that clear() can empty it without losing the period
        // label.
        layout_ = new QVBoxLayout;
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(0);
        outer->addLayout(layout_, 1);
        connect(tab, &ReportTab::changed, this, [this] { onTab(); });
        // F5 and Ctrl+R reload the tab as a pull does.
        bindPagedListRefresh(this, tab->list());
        if (PullRefreshController* r = tab->list()->refreshController())
            connect(r, &PullRefreshController::footerChanged, this, [this] { syncFooter(); });
    }

    bool wide() const { return wide_; }
    int builtRows() const { return built_; }
    // The answer the wide view and the header were built for, when they are kept for one.
    bool keptFor(const QPointer<QWidget>& view, int answer) const
    {
        // loadCount serves as the version of the answer: a view built at count 3 is kept while the
        // count is 3 and rebuilt at 4. A view deleted meanwhile turns the pointer null, which also
        // forces a rebuild.
        return page_->options_.viewsPerAnswer && view && answer == tab_->loadCount();
    }
    QScrollArea* scroll() const { return scroll_; }

    void setActive(bool active) { active_ = active; }

    void onTab()
    {
        if (!tab_)
            return;
        syncPeriod();
        // The first change, or a width that now calls for the other mode, needs a full layout;
        // otherwise only the parts that depend on data are refreshed.
        if (!laidOut_ || wideFor(width()) != wide_) {
            relayout();
            return;
        }
        if (wide_) {
            rebuildWide();
            syncFailure();
            return;
        }
        rebuildHeader();
        syncRows();
        syncFailure();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Crossing the width limit replaces all the widgets. Within the narrow mode a taller view
        // may merely need more rows.
        if (!laidOut_ || wideFor(event->size().width()) != wide_)
            relayout();
        else if (!wide_)
            fillViewport();
    }

private:
    bool wideFor(int w) const { return page_->options_.wideBuilder && w >= kWideWidth; }

    // The plain pointers must be reset together with the layout, since their widgets are now
    // waiting for deletion. Null views also make keptFor fail, so the next rebuild starts afresh.
    void clear()
    {
        clearLayout(layout_);
        scroll_ = nullptr;
        rowsBox_ = nullptr;
        headerBox_ = nullptr;
        wideBox_ = nullptr;
        refreshing_ = nullptr;
        footer_ = nullptr;
        failure_ = nullptr;
        firstRow_.reset();
        built_ = 0;
        builtHeight_ = 0;
        wideView_ = nullptr;
        wideRefreshing_ = nullptr;
        header_ = nullptr;
        wideAnswer_ = -1;
        headerAnswer_ = -1;
    }

    void relayout()
    {
        relayoutViews();
        // The scaffold must be given the scroll bar of the new scroll area, as the old one is
        // about to be deleted.
        page_->syncCollapse();
    }

    void relayoutViews()
    {
        clear();
        laidOut_ = true;
        wide_ = wideFor(width());
        const ReportChartOptions& o = page_->options_;
        if (wide_) {
            wideBox_ = new QWidget;
            auto* box = new QVBoxLayout(wideBox_);
            box->setContentsMargins(0, 0, 0, 0);
            layout_->addWidget(wideBox_, 1);
            rebuildWide();
            syncFailure();
            return;
        }
        // With headerInList the gap and the header go inside the scrolled column and move with the
        // rows; otherwise they stand above the scroll area and stay put.
        if (o.topGap > 0 && !o.headerInList)
            layout_->addSpacing(int(o.topGap));
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 16);
        column->setSpacing(0);
        headerBox_ = new QVBoxLayout;
        headerBox_->setContentsMargins(0, 0, 0, 0);
        rowsBox_ = new QVBoxLayout;
        rowsBox_->setContentsMargins(0, UiStyleProbe::isClassic(this) ? 0 : 8, 0, 0);
        rowsBox_->setSpacing(UiStyleProbe::isClassic(this) ? 0 : kRowGapModern);
        if (o.headerInList) {
            if (o.topGap > 0)
                column->addSpacing(int(o.topGap));
            column->addLayout(headerBox_);
        } else {
            layout_->addLayout(headerBox_);
        }
        refreshing_ = new ReportRefreshingHeader;
        column->addWidget(refreshing_);
        column->addLayout(rowsBox_);
        footer_ = new QLabel;
        footer_->setObjectName(u"report-tab-footer"_s);
        footer_->setAlignment(Qt::AlignCenter);
        footer_->setContentsMargins(0, 12, 0, 0);
        column->addWidget(footer_);
        // Takes up spare height so that a few rows stay at the top instead of spreading out.
        column->addStretch(1);
        scroll_ = new QScrollArea;
        scroll_->setObjectName(u"report-tab-rows"_s);
        scroll_->setWidgetResizable(true);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setWidget(content);
        connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { onScrolled(); });
        layout_->addWidget(scroll_, 1);
        // The scroll area has to exist by now: syncRows fills the viewport from its scroll
        // position and height.
        rebuildHeader();
        syncRows();
        syncFailure();
    }

    // A first load that failed is no empty report: the body gives way to why, and a retry.
    void syncFailure()
    {
        // All four conditions matter: a reload that fails while rows are present leaves those rows
        // on show, and a retry in progress hides the failure again.
        const bool failed = tab_ && tab_->rows().isEmpty() && !tab_->loading() && !tab_->loadFailure().isEmpty();
        QWidget* body = wide_ ? wideBox_ : scroll_;
        if (body)
            body->setVisible(!failed);
        if (!failed) {
            if (failure_)
                failure_->hide();
            return;
        }
        if (!failure_) {
            // Made on the first failure and then only hidden and shown until clear() drops it. The
            // retry holds a weak pointer, since the tab may go first.
            failure_ = new LoadFailureView([tab = tab_] {
                if (tab)
                    tab->loadData();
            });
            layout_->addWidget(failure_, 1);
        }
        failure_->setFailure(tab_->loadFailure());
        failure_->show();
    }

    void rebuildWide()
    {
        auto* box = static_cast<QVBoxLayout*>(wideBox_->layout());
        // For an unchanged answer only the refreshing header can differ, which spares rebuilding a
        // large table.
        if (keptFor(wideView_, wideAnswer_)) {
            syncWideRefreshing(box);
            return;
        }
        // Left empty when the page has no onRowTap, so the builder can tell that rows do not
        // react.
        ReportChartOptions::RowTap tap;
        if (page_->options_.onRowTap) {
            QPointer<ReportChartPage> page = page_;
            tap = [page](const ReportRowCtx& ctx) {
                if (page)
                    page->options_.onRowTap(page, ctx);
            };
        }
        QWidget* view = page_->options_.wideBuilder(tab_, tap);
        // A builder may hand back the view it built before: it stays where it stands, since moving a
        // large table to a new parent would lay all its cells out again.
        const bool kept = view && view->parentWidget() == wideBox_ && box->indexOf(view) >= 0;
        if (kept) {
            // Runs backwards because taking an item out shifts the ones behind it.
            for (int i = box->count() - 1; i >= 0; --i) {
                if (box->itemAt(i)->widget() == view)
                    continue;
                QLayoutItem* item = box->takeAt(i);
                if (QWidget* w = item->widget()) {
                    w->hide();
                    w->deleteLater();
                }
                delete item;
            }
        } else {
            clearLayout(box);
        }
        // The old header may only be waiting for deletion, and a QPointer stays set until the
        // object is really gone. Without this reset syncWideRefreshing would take it as present
        // and add no new one.
        wideRefreshing_ = nullptr;
        syncWideRefreshing(box);
        if (view && !kept)
            box->addWidget(view, 1);
        wideView_ = view;
        wideAnswer_ = tab_->loadCount();
    }

    void syncWideRefreshing(QVBoxLayout* box)
    {
        // Only loads marked programmatic show this header; other loads change nothing here.
        const bool shown = tab_->loading() && tab_->programmatic();
        if (shown && !wideRefreshing_) {
            wideRefreshing_ = new ReportRefreshingHeader;
            // Goes in at the top, so it stands above the view whether that is already in the box
            // or is added afterwards.
            box->insertWidget(0, wideRefreshing_);
        } else if (!shown && wideRefreshing_) {
            wideRefreshing_->hide();
            wideRefreshing_->deleteLater();
            wideRefreshing_ = nullptr;
        }
    }

    void rebuildHeader()
    {
        // The wide layout has no header box, so there is nothing to build.
        if (!headerBox_)
            return;
        if (keptFor(header_, headerAnswer_)) {
            if (refreshing_)
                refreshing_->setVisible(tab_->loading() && tab_->programmatic());
            return;
        }
        clearLayout(headerBox_);
        const ReportChartOptions& o = page_->options_;
        QWidget* header = nullptr;
        if (o.headerBuilder) {
            header = o.headerBuilder(tab_);
            if (header && o.headerHeight)
                header->setFixedHeight(int(*o.headerHeight));
        } else if (o.segments) {
            QPointer<ReportTab> tab = tab_;
            const double windowWidth = window() ? window()->width() : width();
            // An explicit width wins; otherwise it is a share of the window's width. A window of
            // 400 with a factor of 0.9 gives 360, and a missing factor counts as 1.
            const double barWidth =
                o.segments->width ? *o.segments->width : windowWidth * o.segments->widthFactor.value_or(1.0);
            header = new ReportSegmentBar({.titles = o.segments->titles,
                                           .index = tab_->segment(),
                                           .onChanged =
                                               [tab](int i) {
                                                   if (tab)
                                                       tab->selectSegment(i);
                                               },
                                           .width = barWidth});
            header->setObjectName(u"report-segment-bar"_s);
        }
        if (header)
            headerBox_->addWidget(header);
        header_ = header;
        headerAnswer_ = tab_->loadCount();
        if (refreshing_)
            refreshing_->setVisible(tab_->loading() && tab_->programmatic());
    }

    // A new page-1 answer starts the rows again; a further page only adds to them.
    void syncRows()
    {
        if (!rowsBox_)
            return;
        const QList<ReportRow>& rows = tab_->rows();
        // Compares the first row by identity, not content. If 20 rows are built and the list grows
        // to 40 with the same first object, the 20 stay; a different first object, or fewer rows
        // than were built, clears them.
        const bool restart = built_ > rows.size() || (built_ > 0 && rows.first() != firstRow_.lock());
        if (restart) {
            clearLayout(rowsBox_);
            built_ = 0;
            builtHeight_ = 0;
        }
        if (refreshing_)
            refreshing_->setVisible(tab_->loading() && tab_->programmatic());
        fillViewport();
        syncFooter();
    }

    void syncPeriod()
    {
        if (!period_)
            return;
        const std::optional<ReportQuery>& query = tab_->customQuery();
        // The custom query is missing until a filter has been confirmed, and the label stays
        // hidden until then.
        period_->setVisible(query.has_value());
        if (!query)
            return;
        const AppTheme& t = AppTheme::of(this);
        UiText::apply(period_, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
        period_->setText(reportPeriodText(L10n::current(), *query));
    }

    // The load-more footer of a paged report, once it has rows.
    void syncFooter()
    {
        if (!footer_ || !tab_)
            return;
        PullRefreshController* r = tab_->list()->refreshController();
        // Hidden while there are no rows, so an empty or failed first load shows no load-more
        // text.
        footer_->setVisible(page_->options_.paged && !tab_->rows().isEmpty());
        footer_->setText(RefreshTexts::footer(r ? r->footer() : RefreshIndicator::idle, tab_->isLastPage()));
    }

    // Builds rows until they reach a screen below what is shown. Heights are summed row by row:
    // asking the whole column for its size would lay it out again for every row.
    void fillViewport()
    {
        if (!rowsBox_ || !scroll_)
            return;
        const QList<ReportRow>& rows = tab_->rows();
        // The height counts as at least 200, so a view not yet laid out still gets some rows. At
        // scroll position 300 with a viewport of 600, rows are built until their sum passes 1500.
        const int reach = scroll_->verticalScrollBar()->value() + 2 * qMax(scroll_->viewport()->height(), 200);
        // With a reach of 400 and rows of 50 plus a gap of 8, six rows come to 348 and a seventh
        // to 406, which ends the loop.
        while (built_ < rows.size() && (built_ == 0 || builtHeight_ <= reach)) {
            builtHeight_ += buildRow(built_) + rowsBox_->spacing();
            ++built_;
        }
        if (built_ > 0)
            firstRow_ = rows.first();
    }

    // The row's height as laid out at the view's width.
    int buildRow(int index)
    {
        const ReportChartOptions& o = page_->options_;
        ReportRowCtx ctx{tab_->rows().at(index), index, tab_};
        // Without a row builder the shell still gets a child, an empty widget.
        QWidget* child = o.rowBuilder ? o.rowBuilder(ctx) : new QWidget;
        std::function<void()> onTap;
        if (o.onRowTap) {
            QPointer<ReportChartPage> page = page_;
            // The context is copied into the handler because it is used long after this method
            // returns, and the page is held weakly because it may be gone by then.
            onTap = [page, ctx] {
                if (page)
                    page->options_.onRowTap(page, ctx);
            };
        }
        const bool disclosure = o.showDisclosure && o.showDisclosure(ctx);
        auto* shell =
            new ReportRowShell({.child = child, .chevron = disclosure, .onTap = std::move(onTap), .card = o.cardRows});
        shell->setObjectName(u"report-row"_s);
        const int inset = int(reportRowInset(this, width()));
        auto* holder = new QWidget;
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(inset, 0, inset, 0);
        h->addWidget(shell);
        rowsBox_->addWidget(holder);
        // The width can still be 0 before the first layout. Content that wraps is measured at this
        // width, anything else by its size hint.
        const int w = qMax(1, width());
        return holder->hasHeightForWidth() ? holder->heightForWidth(w) : holder->sizeHint().height();
    }

    void onScrolled()
    {
        // Rows already loaded are built before more are asked for.
        fillViewport();
        QScrollBar* bar = scroll_->verticalScrollBar();
        if (!active_ || !page_->options_.paged || bar->value() < bar->maximum())
            return;
        // The bar can reach its end merely because the remaining rows have no widgets yet, and
        // that is no reason to fetch another page.
        if (built_ < tab_->rows().size())
            return;
        launchDetached([tab = QPointer<ReportTab>(tab_)]() -> QCoro::Task<void> {
            if (tab)
                co_await tab->list()->loadMore();
        });
    }

    QPointer<ReportChartPage> page_;
    QPointer<ReportTab> tab_;
    QVBoxLayout* layout_ = nullptr;
    QVBoxLayout* headerBox_ = nullptr;
    QVBoxLayout* rowsBox_ = nullptr;
    QWidget* wideBox_ = nullptr;
    QWidget* refreshing_ = nullptr;
    QLabel* footer_ = nullptr;
    QLabel* period_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    LoadFailureView* failure_ = nullptr;
    QPointer<QWidget> wideView_;
    QPointer<QWidget> wideRefreshing_;
    QPointer<QWidget> header_;
    int wideAnswer_ = -1;
    int headerAnswer_ = -1;
    // Weak, so the old answer can be freed. A freed row locks to null and differs from any live
    // one, whereas a plain address might be reused by a new row.
    std::weak_ptr<JsonModel> firstRow_;
    // Rows 0 to built_ - 1 have widgets, so this is also the index of the next row to build;
    // builtHeight_ sums their heights and gaps and must be reset with it.
    int built_ = 0;
    int builtHeight_ = 0;
    bool wide_ = false;
    bool laidOut_ = false;
    bool active_ = true;
};

// Prefers the query the shown rows were loaded with, since a newer one may already be under way.
// Next comes the requested query, then the preset of the tab, with index 0 when there is no tab.
ReportQuery ReportRowCtx::query() const
{
    if (tab && tab->loadedQuery())
        return *tab->loadedQuery();
    if (tab && tab->requestedQuery())
        return *tab->requestedQuery();
    return ReportQuery::preset(tab ? tab->index() : 0);
}

void ReportChartController::reload()
{
    // The page sets this to null in its destructor, so a controller that outlives the page does
    // nothing.
    if (!state_)
        return;
    if (ReportTab* tab = state_->tab(state_->dataTab_))
        tab->loadData();
}

ReportChartPage::ReportChartPage(ReportChartOptions options, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), options_(std::move(options))
{
    setObjectName(u"ReportChartPage"_s);
    // Indexes 0 to 3 are the presets and 4 is the custom tab; the literal 4 elsewhere in the code
    // relies on this order.
    for (int i = 0; i < 5; ++i)
        tabs_ << new ReportTab(i, this, this);
    controller_ = options_.controller;
    if (controller_)
        controller_->state_ = this;
    setupContent();
    QPointer<ReportChartPage> self = this;
    // The first load waits until a frame has been handled, and the page may be closed before then,
    // hence the weak pointer.
    FrameScheduler::instance().addPostFrameCallback([self] {
        if (self)
            self->tabs_.at(0)->loadData();
    });
}

ReportChartPage::~ReportChartPage()
{
    // Another page may have taken over the same controller, and its link must not be cut.
    if (controller_ && controller_->state_ == this)
        controller_->state_ = nullptr;
    // Done here, while the page's options and other members still exist.
    for (ReportTab* tab : tabs_)
        tab->dispose();
}

ReportTab* ReportChartPage::tab(int index) const
{
    // An index out of range gives null, which callers have to test for.
    return index >= 0 && index < tabs_.size() ? tabs_.at(index) : nullptr;
}

void ReportChartPage::setupContent()
{
    // Titles equal to the defaults are translated; any others are shown as given.
    const QStringList titles =
        options_.tabTitles == defaultReportTabTitles ? localizedReportTabTitles(L10n::current()) : options_.tabTitles;
    auto onTap = [this](int index) {
        // Choosing the custom tab again opens its filter again.
        if (index == current_) {
            // While a filter is open, another tap on its tab must not open a second one.
            if (index == 4 && !filterBusy_)
                launchDetached([self = QPointer<ReportChartPage>(this)]() -> QCoro::Task<void> {
                    if (self)
                        co_await self->openOther();
                });
            return;
        }
        onTabIndex(index);
    };
    const bool brand = options_.brandHeader && !UiStyleProbe::isClassic(this);
    // Without the brand header the page has its own bar, which holds the tabs.
    ReportTopBar* topBar = nullptr;
    if (brand) {
        tabBar_ = new ReportTabStrip(titles, onTap, this);
    } else {
        topBar = new ReportTopBar(
            {.title = options_.title, .tabTitles = titles, .onTap = onTap, .topButton = options_.topButton}, this);
        // The tab strip belongs to the top bar here and is only borrowed, so it is not added to
        // the header below.
        tabBar_ = topBar->tabs();
    }

    auto* header = new QWidget;
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(0);
    if (brand)
        headerColumn->addWidget(tabBar_);
    if (options_.searchStrip)
        headerColumn->addWidget(options_.searchStrip);

    stack_ = new QStackedWidget;
    stack_->setObjectName(u"report-tab-stack"_s);
    for (ReportTab* tab : tabs_) {
        auto* view = new TabView(this, tab);
        views_ << view;
        stack_->addWidget(view);
    }

    auto* bottom = new QWidget;
    summaryBox_ = new QVBoxLayout(bottom);
    summaryBox_->setContentsMargins(0, 0, 0, 0);
    // Tabs in the background may change too, but the summary shows only the current one.
    for (ReportTab* tab : tabs_)
        connect(tab, &ReportTab::changed, this, [this, tab] {
            if (tab->index() == current_)
                rebuildSummary();
        });

    NavScaffoldOptions o;
    o.title = options_.title;
    o.header = header;
    o.body = stack_;
    o.motto = options_.motto.value_or(QString());
    o.brandHeader = brand;
    if (brand) {
        // The page is not in its window yet: the navigator's window decides.
        const QWidget* host = AppNavigator::state();
        const bool wide = host && host->window()->width() >= kWideWidth;
        // A height from the options wins; otherwise it is 112 in a wide window and 160 in a narrow
        // one or when no navigator is known.
        o.headerHeight = options_.brandHeaderHeight.value_or(wide ? 112 : 160);
    }
    o.bottomBar = bottom;
    // The button goes either to the page's own bar or to the scaffold's actions, never to both.
    if (topBar)
        o.topBar = topBar;
    else if (options_.topButton)
        o.actions = {options_.topButton};
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scaffold_ = new NavScaffold(o);
    layout->addWidget(scaffold_);
    rebuildSummary();
    syncCollapse();
}

// The brand header folds away as the shown tab's rows scroll; a wide view scrolls on its own.
void ReportChartPage::syncCollapse()
{
    // Also covers calls from views that are laid out before the scaffold exists; setupContent
    // calls this again at its end.
    if (!scaffold_ || !scaffold_->brandHeaderView())
        return;
    // value() gives null for a missing view, and a wide view has no scroll area; in both cases the
    // scaffold is left without a scroller.
    QScrollArea* scroll = views_.value(current_) ? views_.at(current_)->scroll() : nullptr;
    scaffold_->setCollapseScroller(scroll ? scroll->verticalScrollBar() : nullptr);
}

void ReportChartPage::rebuildSummary()
{
    if (!options_.summaryBuilder || !summaryBox_)
        return;
    if (summary_) {
        summary_->hide();
        summary_->deleteLater();
    }
    summary_ = options_.summaryBuilder(tabs_.at(current_));
    if (summary_)
        summaryBox_->addWidget(summary_);
}

void ReportChartPage::selectTab(int index)
{
    tabBar_->setCurrent(index);
    // Has no effect for the tab already shown, because onTabIndex ignores it.
    onTabIndex(index);
}

QString ReportChartPage::presetShops() const
{
    if (options_.presetShops) {
        // Only a missing value falls back to the login shops; an empty string that is present is
        // used as it is.
        if (std::optional<QString> shops = options_.presetShops())
            return *shops;
    }
    return ReportQuery::loginShopIds();
}

// Starts from the tab's own confirmed query, else from the last query of any tab, so the filter
// opens on the period last looked at, and failing both from the first preset.
ReportQuery ReportChartPage::customBase(ReportTab& tab)
{
    if (tab.customQuery())
        return *tab.customQuery();
    if (lastQuery_)
        return *lastQuery_;
    return ReportQuery::preset(0, 0, presetShops());
}

ReportQuery ReportChartPage::queryFor(ReportTab& tab)
{
    const ReportQuery query = tab.index() < 4 ? ReportQuery::preset(tab.index(), tab.segment(), presetShops())
                                              : customBase(tab).copyWith(tab.segment());
    // Remembered for customBase; moving from the third preset to the custom tab thus offers the
    // third preset's period.
    lastQuery_ = query;
    return query;
}

ReportRequest ReportChartPage::requestFor(ReportTab&, const ReportQuery& query)
{
    return options_.request ? options_.request(query) : ReportRequest();
}

namespace {

// Where an answer's rows are.
Json rowsJsonOf(const ReportChartOptions& o, const JsonMap& data)
{
    // A reader given by the report takes precedence. Otherwise paged answers hold their rows in
    // DataArr inside PageData, and plain ones directly in List.
    if (o.rowsOf)
        return o.rowsOf(data);
    if (o.paged)
        return J::map(data.value(u"PageData"_s)).value(u"DataArr"_s);
    return data.value(u"List"_s);
}

QList<ReportRow> rowsFrom(const Json& raw, const std::function<ReportRow(const JsonMap&)>& parseRow)
{
    QList<ReportRow> rows;
    const QList<JsonMap> maps = J::mapList(raw);
    rows.reserve(maps.size());
    for (const JsonMap& m : maps)
        rows << (parseRow ? parseRow(m) : std::make_shared<JsonModel>(m));
    return rows;
}

} // namespace

QList<ReportRow> ReportChartPage::parseRows(ReportTab&, const JsonMap& data)
{
    return rowsFrom(rowsJsonOf(options_, data), options_.parseRow);
}

ReportAnswerReader ReportChartPage::longAnswerReader(ReportTab&, const JsonMap& data)
{
    const Json raw = rowsJsonOf(options_, data);
    // Below this many rows an empty function is returned, meaning that no separate reader is
    // offered.
    if (raw.listValue().size() < AnswerParse::kOffThreadRows)
        return {};
    // Copies of the page's parsers: the page may close while the reader runs.
    return [raw, parseRow = options_.parseRow, digestOf = options_.digestOf](const JsonMap& answer) {
        ReportTabAnswer read;
        read.rows = rowsFrom(raw, parseRow);
        if (digestOf)
            read.digest = digestOf(answer);
        return read;
    };
}

void ReportChartPage::onTabIndex(int index)
{
    if (index == current_ || index < 0)
        return;
    // Must be set first: rebuildSummary and syncCollapse both look up the tab through it.
    current_ = index;
    stack_->setCurrentIndex(index);
    for (int i = 0; i < views_.size(); ++i)
        views_.at(i)->setActive(i == index);
    rebuildSummary();
    syncCollapse();
    if (index == 4) {
        launchDetached([self = QPointer<ReportChartPage>(this)]() -> QCoro::Task<void> {
            if (self)
                co_await self->openOther();
        });
        return;
    }
    // Changes at once for a preset tab. For the custom tab it changes only after a usable filter
    // result, so a cancelled filter leaves reloads on the earlier tab.
    dataTab_ = index;
    tabs_.at(index)->loadData();
}

QCoro::Task<void> ReportChartPage::openOther()
{
    // The page may be destroyed while the filter is open, so after the await this pointer is
    // checked before any member is touched.
    QPointer<ReportChartPage> self = this;
    ReportTab* custom = tabs_.at(4);
    const ReportQuery base = customBase(*custom).copyWith(custom->segment());
    // Cleared on both the normal and the throwing path; if it stayed set, the filter could not be
    // reopened by a tap and reloads on appearing would stop.
    filterBusy_ = true;
    std::optional<ReportOtherResult> result;
    try {
        // Not a conditional expression: g++ 12 evaluates both awaited operands of one.
        if (options_.openOther)
            result = co_await options_.openOther(this, base);
        else
            result = co_await ReportOther::dateShop(this, base);
    } catch (...) {
        if (self)
            self->filterBusy_ = false;
        throw;
    }
    if (!self)
        co_return;
    filterBusy_ = false;
    if (!result) {
        // viewWillAppear skips its reload while the filter is open, so a cancelled filter makes up
        // for it here.
        if (options_.reloadOnAppear && appeared_)
            tabs_.at(dataTab_)->loadData();
        co_return;
    }
    // Such a period can hold no row: an empty list would look like a shop without business.
    if (reportRangeRefused(result->begin, result->end))
        co_return;
    // queryFor puts in the tab's current segment when the load asks for its query.
    custom->setCustomQuery(ReportQuery(4, result->begin, result->end, result->shops, 0, result->extra));
    dataTab_ = 4;
    custom->loadData();
}

void ReportChartPage::viewWillAppear()
{
    // The first appearance loads nothing, since the constructor has already scheduled the first
    // load.
    if (!appeared_) {
        appeared_ = true;
        return;
    }
    // While the filter is open the reload is left to openOther, which either loads the new period
    // or repeats the old one.
    if (!filterBusy_ && options_.reloadOnAppear)
        tabs_.at(dataTab_)->loadData();
}
