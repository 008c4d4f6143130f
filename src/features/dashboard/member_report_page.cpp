/*
 * Shows one page of the members behind a report and keeps it in step with the session's shop, the
 * permissions and the page's visibility. rebuild() draws the whole page from data_, failure_,
 * loading_ and the current permission, so state is changed first and drawn afterwards. load()
 * waits for the dashboard's request gate, sends, and stores an answer or a failure. generation_
 * ties a request to the state it was started for: code that clears or replaces that state raises
 * the number, and a request that finds a different number after a wait drops its result.
 */
#include "features/dashboard/member_report_page.h"

#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/adaptive/dashboard_card_scope.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/retire_widget.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/fmt.h"
#include "features/dashboard/dashboard_blocks.h"
#include "features/dashboard/dashboard_card.h"
#include "features/dashboard/dashboard_chart_permissions.h"
#include "features/dashboard/dashboard_clock.h"
#include "features/dashboard/dashboard_load_failure.h"
#include "features/dashboard/dashboard_request_scheduler.h"
#include "features/dashboard/member_report_visuals.h"
#include "shared/models/login_model.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTableWidget>
#include <QTimeZone>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace DashboardBlocks;

namespace {

// The columns beside the member's name. rowFields() picks and orders them per kind; fieldLabel()
// and fieldValue() must both handle a new entry.
enum class RowField { registeredDate, lastVisitDate, visitDays, orderCount, amount, daysSinceLastVisit };

// Same text form as the begin and end dates held by MemberReportData, so the constructor can
// compare them as strings.
QString dayText(const QDateTime& d)
{
    return d.date().toString(u"yyyy-MM-dd"_s);
}

// The list order is the display order, for table columns and for the lines of a row card alike.
QList<RowField> rowFields(MemberReportKind kind)
{
    using F = RowField;
    switch (kind) {
    case MemberReportKind::registration:
        return {F::registeredDate, F::lastVisitDate, F::amount, F::orderCount};
    case MemberReportKind::visits:
        return {F::lastVisitDate, F::visitDays, F::orderCount};
    case MemberReportKind::spending:
        return {F::amount, F::orderCount, F::lastVisitDate};
    case MemberReportKind::loyalty:
        return {F::visitDays, F::orderCount, F::lastVisitDate};
    case MemberReportKind::value:
        return {F::amount, F::visitDays, F::daysSinceLastVisit};
    case MemberReportKind::churn:
        return {F::daysSinceLastVisit, F::lastVisitDate, F::amount};
    }
    return {};
}

QString fieldLabel(const S& s, RowField f)
{
    switch (f) {
    case RowField::registeredDate:
        return s.pick(u"注册日期"_s, u"註冊日期"_s, u"Registration date"_s);
    case RowField::lastVisitDate:
        return s.pick(u"最后消费日期"_s, u"最後消費日期"_s, u"Last purchase date"_s);
    case RowField::visitDays:
        return s.pick(u"消费到店日数"_s, u"消費到店日數"_s, u"Purchase visit days"_s);
    case RowField::orderCount:
        return s.pick(u"消费单数"_s, u"消費單數"_s, u"Purchase orders"_s);
    case RowField::amount:
        return s.pick(u"净消费金额"_s, u"淨消費金額"_s, u"Net purchase amount"_s);
    case RowField::daysSinceLastVisit:
        return s.pick(u"距最后消费天数"_s, u"距最後消費天數"_s, u"Days since last purchase"_s);
    }
    return {};
}

// An absent date or day count becomes kMissing, which keeps it distinct from a real zero: 0 days
// since the last purchase still prints as a number.
QString fieldValue(const S& s, const MemberReportRow& r, RowField f)
{
    const auto date = [&](const std::optional<QString>& d) { return d ? dashboardDayLabel(*d, s) : kMissing; };
    switch (f) {
    case RowField::registeredDate:
        return date(r.registeredDate);
    case RowField::lastVisitDate:
        return date(r.lastVisitDate);
    case RowField::visitDays:
        return Fmt::zi(Json(r.visitDays));
    case RowField::orderCount:
        return Fmt::zi(Json(r.orderCount));
    case RowField::amount:
        return u"¥"_s + Fmt::money(Json(r.amount));
    case RowField::daysSinceLastVisit:
        return r.daysSinceLastVisit ? Fmt::zi(Json(*r.daysSinceLastVisit)) : kMissing;
    }
    return {};
}

} // namespace

// Takes over the report handed in only if it already holds the member rows and matches this shop,
// both days and page 1. Otherwise data_ stays empty and the first viewWillAppear() loads. Setting
// started_ with the data is what lets that first appearance skip the request.
MemberReportPage::MemberReportPage(MemberReportKind kind, const MemberReportData& initialData, MemberReportRange range,
                                   const QDateTime& beginDate, const QDateTime& endDate, QWidget* parent)
    : DashboardDetailsPage(parent), kind_(kind), range_(range), begin_(beginDate), end_(endDate)
{
    setObjectName(u"MemberReportPage"_s);
    shopId_ = Session::instance().shopId();
    // Taken at opening, so that a later permission signal can be compared with what the page was
    // built on.
    snapshot_ = localSections();
    if (hasPermission() && initialData.hasSection(u"details"_s) && initialData.shopId() == shopId_
        && initialData.beginDate() == dayText(begin_) && initialData.endDate() == dayText(end_)
        && initialData.page() == 1) {
        data_ = initialData;
        page_ = initialData.page();
        started_ = true;
    }
    connect(&Session::instance(), &Session::changed, this, &MemberReportPage::onSessionChanged);
    connect(&Purview::instance(), &Purview::changed, this, &MemberReportPage::syncPermissionSnapshot);
    mountFrame({.title = L10n::current().pick(u"会员明细"_s, u"會員明細"_s, u"Member details"_s)});
}

MemberReportPage* MemberReportPage::details(const MemberReportData& data, const QDateTime& beginDate,
                                            const QDateTime& endDate)
{
    return new MemberReportPage(data.kind(), data, rangeOf(beginDate, endDate), beginDate, endDate);
}

// Counts the days between the two dates, not the days covered: the 1st to the 7th is 6 and still
// sevenDays, the 1st to the 8th is 7 and becomes thirtyDays. Equal or reversed dates give today.
MemberReportRange MemberReportPage::rangeOf(const QDateTime& beginDate, const QDateTime& endDate)
{
    const qint64 days = beginDate.date().daysTo(endDate.date());
    if (days <= 0)
        return MemberReportRange::today;
    return days <= 6 ? MemberReportRange::sevenDays : MemberReportRange::thirtyDays;
}

// Both ends are included, so the offsets are one less than the number of days: with an end on the
// 30th, seven days begin on the 24th and thirty days on the 1st. The begin day starts in the time
// zone of the end.
std::pair<QDateTime, QDateTime> MemberReportPage::freezeRange(MemberReportRange range, const QDateTime& now)
{
    // Calendar days: a daylight-saving change inside the range must not move the begin day.
    const QDateTime end = Fmt::startOfDay(now);
    const QDate endDay = end.date();
    switch (range) {
    case MemberReportRange::today:
        return {end, end};
    case MemberReportRange::sevenDays:
        return {endDay.addDays(-6).startOfDay(end.timeZone()), end};
    case MemberReportRange::thirtyDays:
        return {endDay.addDays(-29).startOfDay(end.timeZone()), end};
    }
    return {end, end};
}

// Asks for the sections allowed at this moment; snapshot_ holds an earlier answer to the same
// question.
QSet<QString> MemberReportPage::localSections() const
{
    const QStringList l = allowedDashboardSections(MemberReportKinds::interfaceCode(kind_));
    return QSet<QString>(l.begin(), l.end());
}

bool MemberReportPage::hasPermission() const
{
    return localSections().contains(u"details"_s);
}

// Needs data_ to be set; rebuild() calls it only then. The layout chosen here is remembered in
// builtAsTable_, and an empty report leaves that value alone because it has neither table nor
// cards.
QWidget* MemberReportPage::membersCard()
{
    const S& s = L10n::current();
    const AppTheme& t = AppTheme::of(this);
    const MemberReportData& d = *data_;
    const QList<RowField> fields = rowFields(kind_);
    QList<QWidget*> parts;
    if (!d.rows().isEmpty())
        builtAsTable_ = tableFits();
    if (d.rows().isEmpty()) {
        parts.append(centredText(
            s.pick(u"此区间没有会员明细"_s, u"此區間沒有會員明細"_s, u"No member details for this period"_s)));
    } else if (*builtAsTable_) {
        auto* table = new QTableWidget(int(d.rows().size()), int(fields.size()) + 1);
        table->setObjectName(u"member-report-table"_s);
        table->setProperty("tessaroTable", true);
        QStringList headers{s.pick(u"会员"_s, u"會員"_s, u"Member"_s)};
        for (RowField f : fields)
            headers.append(fieldLabel(s, f));
        table->setHorizontalHeaderLabels(headers);
        table->verticalHeader()->setVisible(false);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        for (int r = 0; r < d.rows().size(); ++r) {
            const MemberReportRow& row = d.rows().at(r);
            table->setItem(r, 0, new QTableWidgetItem(row.memberName));
            for (int c = 0; c < fields.size(); ++c)
                table->setItem(r, c + 1, new QTableWidgetItem(fieldValue(s, row, fields.at(c))));
        }
        // Tall enough for the header and the full set of rows at the default row height, so the
        // table need not scroll inside the page. At 30 pixels a row, 20 rows add 600.
        table->setMinimumHeight(table->horizontalHeader()->height() + 4
                                + int(d.rows().size()) * table->verticalHeader()->defaultSectionSize());
        parts.append(table);
    } else {
        for (const MemberReportRow& row : d.rows()) {
            QLabel* name =
                UiText::label(row.memberName, t, t.textTheme.titleSmall, t.scheme.onSurface, {}, {.wrap = true});
            auto* card = new QWidget;
            auto* c = new QVBoxLayout(card);
            c->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::card, this));
            c->setSpacing(PageLayout::spacingOf(PageLayout::Gap::snug, this));
            c->addWidget(name);
            for (RowField f : fields)
                c->addWidget(fieldLine(fieldLabel(s, f), fieldValue(s, row, f)));
            card->setObjectName(u"member-report-row-card"_s);
            fillLow(card, t);
            parts.append(card);
        }
    }
    // Status and buttons use the page number of the answer, not page_, which already names the
    // requested page while a load runs.
    if (d.total()) {
        const qint64 total = *d.total();
        const qint64 pages = pageCount(total, d.pageSize());
        parts.append(pager(s.memberReportPageStatus(d.page(), pages, total), d.page(), pages));
    }
    QWidget* host = partsColumn(parts);
    auto* card = new DashboardCard({.title = s.pick(u"会员明细"_s, u"會員明細"_s, u"Member details"_s),
                                    .nested = false,
                                    .inset = 16,
                                    .headerGap = 16},
                                   host);
    card->setObjectName(u"member-report-members"_s);
    return card;
}

bool MemberReportPage::tableFits() const
{
    return WindowClass::of(this) != WindowClass::compact;
}

// A failure without data takes the place of the content, while a failure with data goes below the
// rows, so a failed page change keeps the previous page readable. Without permission no member
// data is drawn, whatever data_ holds.
void MemberReportPage::rebuild()
{
    QList<QWidget*> parts = startParts();
    if (hasPermission()) {
        if (!data_ && failure_)
            parts.append(failureCard());
        else if (!data_ && loading_)
            parts.append(refreshingNotice());
        else if (data_) {
            parts.append(new MemberReportMetadata(*data_, false));
            parts.append(membersCard());
            if (failure_)
                parts.append(failureCard());
        }
    } else {
        // The card's callback holds a guarded pointer, so a call after the page is gone does
        // nothing.
        QPointer<MemberReportPage> self = this;
        parts.append(messageCard(
            MessageIcon::lock, permissionText(),
            [self] {
                if (self)
                    self->retry();
            },
            u"dashboard-permission-card"_s));
        // Until the permissions have completed, the lock message stands alone, without the
        // redacted outline of the report.
        if (Purview::instance().completed())
            parts.append(new MemberReportRedactedVisuals(kind_, false));
    }
    placeParts(parts, !loading_);
}

// Handles what changed while the page was hidden: first the shop, then the permission, then
// whether the data can be reused. Reuse needs data with the details section and no shop change or
// interrupted request since; otherwise page_ is loaded again.
void MemberReportPage::viewWillAppear()
{
    visible_ = true;
    if (Session::instance().shopId() != shopId_) {
        shopId_ = Session::instance().shopId();
        snapshot_ = localSections();
        contextChanged_ = true;
        clearForNewContext();
    }
    if (!hasPermission()) {
        clearForPermissionLoss();
        started_ = true;
        rebuild();
        return;
    }
    if (started_ && !contextChanged_ && !interrupted_ && data_ && data_->hasSection(u"details"_s))
        return;
    started_ = true;
    contextChanged_ = false;
    interrupted_ = false;
    // The coroutine runs by itself from the call on; the returned task is kept in a variable only
    // to discard it without a warning.
    [[maybe_unused]] auto started = load(page_, true);
}

// Raising the generation makes a late answer count for nothing. interrupted_ then forces a new
// load on return, and since load() has already set page_, that load resumes at the page that was
// being requested.
void MemberReportPage::viewWillDisappear()
{
    visible_ = false;
    if (loading_) {
        ++generation_;
        cancelRequest();
        interrupted_ = true;
        loading_ = false;
        rebuild();
    }
}

// Callers set shopId_ and snapshot_ first, because the rebuild at the end already draws for the
// new shop.
void MemberReportPage::clearForNewContext()
{
    ++generation_;
    cancelRequest();
    page_ = 1;
    data_.reset();
    clearFailure();
    loading_ = false;
    rebuild();
}

// Drops data and failure but keeps a rate limit that belongs to the current shop, so losing and
// regaining a permission does not forget the wait. Returns without redrawing when there is nothing
// to drop.
void MemberReportPage::clearForPermissionLoss()
{
    const std::exception_ptr keep = rateLimitedShop_ == shopId_ ? rateLimit_ : nullptr;
    if (!data_ && !loading_ && !failure_ && keep == rateLimit_)
        return;
    ++generation_;
    cancelRequest();
    data_.reset();
    failure_ = nullptr;
    rateLimit_ = keep;
    rateLimitedShop_ = keep ? std::optional(shopId_) : std::nullopt;
    loading_ = false;
    rebuild();
}

// The signal also comes without a change of shop; then only the permissions are compared. After a
// real change a hidden page keeps contextChanged_ set, which makes its next appearance load.
void MemberReportPage::onSessionChanged()
{
    if (!*alive_)
        return;
    if (Session::instance().shopId() == shopId_) {
        syncPermissionSnapshot();
        return;
    }
    shopId_ = Session::instance().shopId();
    snapshot_ = localSections();
    contextChanged_ = true;
    clearForNewContext();
    if (visible_ && hasPermission()) {
        contextChanged_ = false;
        [[maybe_unused]] auto started = load(1, true);
    }
}

// Compares the whole set of allowed sections, so a change in a section other than the details also
// discards the data and loads again. An unchanged set returns early and leaves a running request
// alone.
void MemberReportPage::syncPermissionSnapshot()
{
    if (!*alive_)
        return;
    const QSet<QString> now = localSections();
    if (now == snapshot_)
        return;
    snapshot_ = now;
    ++generation_;
    cancelRequest();
    if (!hasPermission()) {
        clearForPermissionLoss();
        // clearForPermissionLoss() returns without redrawing when the page was already empty, so
        // the lock message needs this call.
        rebuild();
        return;
    }
    // A limit that still runs is shown as the failure again, because load() below will return at
    // once and would otherwise leave an empty page.
    const std::exception_ptr keep = rateLimitRuns(shopId_) ? rateLimit_ : nullptr;
    data_.reset();
    failure_ = keep;
    rateLimit_ = keep;
    rateLimitedShop_ = keep ? std::optional(shopId_) : std::nullopt;
    loading_ = false;
    rebuild();
    if (visible_) [[maybe_unused]]
        auto started = load(page_, true);
    else
        interrupted_ = true;
}

// clearExisting chooses between an empty page with a loading notice and keeping the old rows until
// the answer arrives. The page may be destroyed or take on new state at either co_await, so both
// are followed by a check before members are touched.
QCoro::Task<void> MemberReportPage::load(qint64 page, bool clearExisting)
{
    if (!*alive_)
        co_return;
    if (!hasPermission()) {
        clearForPermissionLoss();
        co_return;
    }
    if (shopId_.trimmed().isEmpty() || !begin_.isValid() || !end_.isValid()) {
        ++generation_;
        loading_ = false;
        clearFailure();
        failure_ = std::make_exception_ptr(DashboardFormatError(u"Current shop or report dates are unavailable."_s));
        if (clearExisting)
            data_.reset();
        rebuild();
        co_return;
    }
    // Stands before the cancelling and clearing, so a blocked call leaves the rows, the failure
    // and page_ as they were.
    if (rateLimitRuns(shopId_))
        co_return;
    cancelRequest();
    const int generation = ++generation_;
    // Copies, since shop and dates of the page may change while the coroutine is suspended.
    const QString shop = shopId_;
    const QDateTime begin = begin_, end = end_;
    page_ = page;
    loading_ = true;
    clearFailure();
    if (clearExisting)
        data_.reset();
    rebuild();

    // One request at a time across the dashboard: the sections behind this page may still drain.
    const auto token = std::make_shared<DashboardRequestToken>();
    const auto cancel = std::make_shared<Completion>();
    token_ = token;
    cancel_ = cancel;
    // Shares ownership of the flag, which can therefore still be read after the page is destroyed.
    const std::shared_ptr<bool> alive = alive_;
    QPointer<MemberReportPage> self = this;
    std::optional<DashboardLease> lease = co_await DashboardRequestScheduler::acquire(*token, cancel);
    if (!*alive || !self)
        co_return; // the lease, when one came, goes back as it leaves scope
    // A newer load may have stored its own token and completion by now; those must stay in place
    // so that they can still be cancelled.
    if (token_ == token)
        token_.reset();
    if (cancel_ == cancel)
        cancel_.reset();
    if (!lease || generation != generation_)
        co_return;
    lease->markSent();
    std::optional<MemberReportData> answer;
    std::exception_ptr failure;
    const QStringList details{u"details"_s};
    try {
        answer = co_await MemberReportRepository::load(begin, end, kind_, page, details, shop);
    } catch (...) {
        failure = std::current_exception();
    }
    // Comes before the checks on the page, so the gate is released even when the page is gone or
    // the answer is no longer wanted. The catch above brings failures to this line too.
    lease->finish();
    if (!*alive || !self || generation != generation_)
        co_return;
    // Checked against the live session rather than shopId_, so an answer for another shop or
    // without permission is not stored.
    if (Session::instance().shopId() == shop && hasPermission()) {
        if (answer) {
            data_ = answer;
            clearFailure();
        } else {
            noteFailure(failure, shop);
        }
        loading_ = false;
        rebuild();
    } else {
        clearForPermissionLoss();
    }
}

// Repeats page_, the page last asked for. Existing rows stay on screen during the repeat.
void MemberReportPage::retry()
{
    if (hasPermission()) [[maybe_unused]]
        auto started = load(page_, !data_);
    else
        clearForPermissionLoss();
}

// The dates are taken anew from the clock, so a refresh after midnight moves the range on by a
// day. The limit is checked first, otherwise the dates would change under rows that still show the
// old range.
void MemberReportPage::refresh()
{
    if (rateLimitRuns(shopId_))
        return;
    const auto [begin, end] = freezeRange(range_, DashboardClock::debugNow());
    begin_ = begin;
    end_ = end;
    page_ = 1;
    [[maybe_unused]] auto started = load(1, true);
}

// Ignored while a load runs. The last page follows from the total and page size of the answer
// shown; with no total or a total of zero only page 1 is accepted. Existing rows are kept until
// the new page arrives.
void MemberReportPage::changePage(qint64 target)
{
    if (!data_ || loading_ || target < 1)
        return;
    const qint64 total = data_->total().value_or(0);
    const qint64 last = total > 0 ? pageCount(total, data_->pageSize()) : 1;
    if (target > last)
        return;
    if (rateLimitRuns(shopId_))
        return;
    [[maybe_unused]] auto started = load(target, false);
}
