/*
 * Loads registration counts page by page and draws them as a two-column table in a wide window, or
 * as tappable rows with a paging label in a narrow one. One list controller is made in the
 * constructor and handed to whichever view build() creates, so a change of layout swaps widgets
 * but not data. Loads start in viewWillAppear() or changeType() and reach the server through
 * fetch(), which reads type_ at that moment. A tap in either layout ends in open().
 */
#include "features/reports/hyzctj_report_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/report/report_row_shell.h"
#include "core/report/report_simple_page.h"
#include "core/report/report_tab.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/list/paged_table.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/a11y_format.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/reports/reports_requests.h"
#include "features/reports/widgets/report_texts.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QResizeEvent>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace {

// Shown by both layouts when the list has no rows.
QString noDetails()
{
    return L10n::text(u"暂无明细"_s, u"暫無明細"_s, u"No report details"_s);
}

} // namespace

// The list must exist before setupContent(), because that call already builds the narrow view
// around it. Nothing is requested here; the first load waits for viewWillAppear().
HYZCTJReportPage::HYZCTJReportPage() : PageLifecycle(this)
{
    setObjectName(u"HYZCTJReportPage"_s);
    QPointer<HYZCTJReportPage> self = this;
    // The controller keeps this function and may call it late, so it holds a guarded pointer and
    // answers with the stale error once the page is gone.
    list_ = new PagedListController<HYZCTJReportModel>(
        [self](int page) -> QCoro::Task<PageResult<HYZCTJReportModel>> {
            if (!self)
                throw ReportsAStale();
            co_return co_await self->fetch(page);
        },
        &reportsAListError);
    list_->setParent(this);
    // The views receive the list itself; the paging label is a plain QLabel and has to be
    // refreshed from here.
    connect(list_, &PagedListNotifier::changed, this, [this] { syncPaging(); });
    setupContent();
}

HYZCTJReportPage::~HYZCTJReportPage()
{
    // Disposed while the page's members still exist; the object itself is a child of the page and
    // is deleted later by QObject.
    list_->dispose();
}

QString HYZCTJReportPage::countText(const HYZCTJReportModel& row)
{
    const QString n = Fmt::zi(row.raw(u"VIPCOUNT"_s));
    return L10n::text(u"注册:"_s + n + u"人"_s, u"註冊："_s + n + u"人"_s, u"Registered: "_s + n);
}

QString HYZCTJReportPage::spokenRow(const HYZCTJReportModel& row)
{
    // The raw date is the fallback: if registrationRange() gives no range, it is spoken just as
    // the server sent it.
    const QString date = row.BILLDATE();
    QString spoken = date;
    if (const auto range = ReportsRequests::registrationRange(date)) {
        const QDateTime begin = QDateTime::fromMSecsSinceEpoch(range->begin);
        const S& set = L10n::current();
        // Seven characters, as in 2024-05, mean a month: spoken as "May 2024" in English and "2024
        // 年 5 月" otherwise. Other lengths are spoken as a day. The English name comes from a fixed
        // English locale, so the system language cannot mix in.
        if (date.size() == 7)
            spoken = set.localeName() == u"en"_s
                ? QLocale(QLocale::English).toString(begin.date(), u"MMMM yyyy"_s)
                : QString::number(begin.date().year()) + u" 年 "_s + QString::number(begin.date().month()) + u" 月"_s;
        else
            spoken = A11yFormat::date(begin, set);
    }
    const QString n = Fmt::zi(row.raw(u"VIPCOUNT"_s));
    return L10n::text(u"日期 "_s + spoken + u"，注册人数 "_s + n + u"。"_s,
                      u"日期 "_s + spoken + u"，註冊人數 "_s + n + u"。"_s,
                      u"Registration date "_s + spoken + u", registered members "_s + n + u"."_s);
}

QCoro::Task<PageResult<HYZCTJReportModel>> HYZCTJReportPage::fetch(int page)
{
    // Taken before the wait, since the page can be closed while the request is under way and
    // "this" would then dangle.
    QPointer<HYZCTJReportPage> self = this;
    // Token and parameters are both fixed before the wait, so an answer is judged against the load
    // that asked for it even if type_ changes meanwhile.
    const int token = serial_.begin(page);
    const JsonMap params = ReportsRequests::registrationsParams(page, type_);
    const Json answer = co_await sendReportRequest(ReportsRequests::kRegistrationsCode, params);
    if (!self)
        throw ReportsAStale();
    // Comes after the null test because serial_ is a member of the page, and before parsing so
    // that an outdated answer goes no further.
    self->serial_.check(token);
    co_return PageResult<HYZCTJReportModel>::fromData(answer);
}

void HYZCTJReportPage::reload()
{
    list_->reload();
}

void HYZCTJReportPage::viewWillAppear()
{
    reload();
}

void HYZCTJReportPage::changeType(int index)
{
    // A tap on the chosen segment does not load again.
    if (index < 0 || index == type_)
        return;
    // Set before the two calls below: reload() leads to fetch(), which reads type_, and if
    // setSelected() reports back through onSelected, the test above finds the index already
    // current and stops.
    type_ = index;
    if (types_)
        types_->setSelected(index);
    reload();
}

void HYZCTJReportPage::open(const HYZCTJReportModel& row)
{
    // The closure keeps its own copy of the date, so the detail page does not depend on a row that
    // a reload may replace.
    const QString date = row.BILLDATE();
    AppNavigator::push(new ReportSimplePage(std::nullopt, [date] { return ReportsRequests::registrationDetail(date); }),
                       this);
}

void HYZCTJReportPage::setupContent()
{
    const S& s = L10n::current();
    QPointer<HYZCTJReportPage> self = this;
    // The segment's position is the type sent to the server: 0 for days, 1 for months.
    types_ = new SegmentedControl({.labels = {s.pick(u"注册日报"_s, u"註冊日報"_s, u"Daily"_s),
                                              s.pick(u"注册月报"_s, u"註冊月報"_s, u"Monthly"_s)},
                                   .selected = type_,
                                   .maxLines = 1,
                                   .onSelected = [self](int i) {
                                       if (self)
                                           self->changeType(i);
                                   }});
    types_->setObjectName(u"hyzctj-types"_s);
    types_->setMaximumWidth(360);
    // The table or list of the chosen type and its paging follow the selector (build).
    QWidget* content = PageLayout::column({PageLayout::column({PageLayout::part(types_, 0, Qt::AlignLeft)},
                                                              PageLayout::Gap::none, PageLayout::Inset::row)});
    // Kept so that build() can append the table or list below the selector, which itself survives
    // each rebuild.
    bodyBox_ = static_cast<QBoxLayout*>(content->layout());
    NavScaffold::mount(this,
                       {.title = s.pick(u"注册统计"_s, u"註冊統計"_s, u"Registration statistics"_s), .body = content});
    // Starts narrow; a resize that finds a wide window differs from wide_ and builds the table.
    build(false);
}

void HYZCTJReportPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    // Rebuilds only when the width class changes, so resizing within one class keeps the current
    // view.
    const bool wide = WindowClass::of(this).isWide();
    if (wide != wide_ || !built_)
        build(wide);
}

void HYZCTJReportPage::build(bool wide)
{
    built_ = true;
    wide_ = wide;
    // Deleting a widget takes it out of the layout and clears its QPointer. On the first build
    // both are null, which delete accepts.
    delete body_;
    delete paging_;
    QPointer<HYZCTJReportPage> self = this;
    auto* empty = new QLabel(noDetails());
    empty->setObjectName(u"hyzctj-empty"_s);
    empty->setAlignment(Qt::AlignCenter);
    if (wide) {
        const S& s = L10n::current();
        auto* table = PagedDataTable::of<HYZCTJReportModel>(
            list_,
            {PagedTableColumn{s.pick(u"日期"_s, u"日期"_s, u"Date"_s), 0},
             PagedTableColumn{s.pick(u"注册人数"_s, u"註冊人數"_s, u"Registrations"_s), 0,
                              Qt::AlignRight | Qt::AlignVCenter}},
            [](const HYZCTJReportModel& row, int) {
                return QStringList{row.BILLDATE(), Fmt::zi(row.raw(u"VIPCOUNT"_s))};
            },
            empty);
        table->setObjectName(u"hyzctj-table"_s);
        table->table()->verticalHeader()->setMinimumSectionSize(72);
        // The row is looked up at click time in the current items, hence the range test: the list
        // may have changed since the table was drawn.
        connect(table->table(), &QTableWidget::cellClicked, this, [self](int r, int) {
            if (self && r >= 0 && r < self->list_->items.size())
                self->open(self->list_->items.at(r));
        });
        body_ = table;
        bodyBox_->addWidget(table, 1);
        // Leaves paging_ null in the wide layout, which is how syncPaging() knows there is no
        // label to fill.
        return;
    }
    auto* view = new PagedListView(
        list_, [self](int i) { return self ? self->cell(i) : new QWidget; }, empty);
    view->setObjectName(u"hyzctj-list"_s);
    body_ = view;
    bodyBox_->addWidget(view, 1);
    paging_ = new QLabel;
    paging_->setObjectName(u"hyzctj-paging"_s);
    paging_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const AppTheme& t = AppTheme::of(this);
    UiText::apply(paging_, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
    paging_->setContentsMargins(PageLayout::inset(PageLayout::Gap::section, PageLayout::Gap::snug,
                                                  PageLayout::Gap::section, PageLayout::Gap::section, paging_));
    bodyBox_->addWidget(paging_);
    // After a switch of layout the data may already be loaded with no further change signal to
    // come, so the new label is filled at once.
    syncPaging();
}

void HYZCTJReportPage::syncPaging()
{
    if (!paging_)
        return;
    const auto& data = list_->pageData();
    // Hidden until a page has been answered, so no empty label takes up room.
    paging_->setVisible(data.has_value());
    paging_->setText(data ? data->label() : QString());
}

QWidget* HYZCTJReportPage::cell(int index)
{
    // A copy, because the tap closure below runs later. value() gives a default row for an index
    // out of range, where at() would assert.
    const HYZCTJReportModel row = list_->items.value(index);
    const AppTheme& t = AppTheme::of(this);
    auto* date = new QLabel(row.BILLDATE());
    UiText::apply(date, t, t.textTheme.bodyLarge, t.scheme.onSurface);
    auto* count = new QLabel(countText(row));
    count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    UiText::apply(count, t, t.textTheme.titleMedium, t.scheme.onSurface);
    QWidget* content =
        PageLayout::row({PageLayout::part(date, 1), count}, PageLayout::Gap::section, PageLayout::Inset::card);
    QPointer<HYZCTJReportPage> self = this;
    auto* shell = new ReportRowShell({.child = content, .chevron = true, .onTap = [self, row] {
                                          if (self)
                                              self->open(row);
                                      }});
    shell->setObjectName(u"hyzctj-row"_s);
    // Date and count are read as one sentence for the whole row.
    shell->setAccessibleName(spokenRow(row));
    shell->setAccessibleDescription(L10n::text(u"双击打开明细"_s, u"雙擊開啟明細"_s, u"Activate to open details."_s));
    return shell;
}
