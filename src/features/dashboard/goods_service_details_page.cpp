/*
 * Drives a paged table of one shop's goods or services from request to screen. load() takes a
 * lease from the request scheduler, asks the repository for one page and stores the answer in
 * data_ or the error in failure_, and rebuild() draws whichever state results. Session and
 * permission signals run through refreshAccessState(), which either empties the page or schedules
 * a first load for the next frame. Each load carries a generation number, and raising generation_
 * makes a load still waiting drop its result. Code that resumes after a wait must check that the
 * page still exists before it touches a member.
 */
#include "features/dashboard/goods_service_details_page.h"

#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/adaptive/dashboard_card_scope.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/nav/frame_scheduler.h"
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
#include "features/dashboard/dashboard_load_failure.h"
#include "features/dashboard/dashboard_request_scheduler.h"
#include "features/dashboard/goods_service_visuals.h"
#include "shared/models/login_model.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace DashboardBlocks;

namespace {

// A failure the page records when the permission went; never shown as such.
class PermissionLossError : public std::runtime_error
{
public:
    // Being a type of its own lets isPermissionLoss() tell this marker from a real load failure
    // held in the same failure_ field.
    PermissionLossError() : std::runtime_error("Reload report data after permission changes.") {}
};

// An exception_ptr does not reveal its type, so the exception is rethrown and caught here. A null
// pointer must be turned away first, because rethrowing null is undefined behaviour.
bool isPermissionLoss(const std::exception_ptr& e)
{
    if (!e)
        return false;
    try {
        std::rethrow_exception(e);
    } catch (const PermissionLossError&) {
        return true;
    } catch (...) {}
    return false;
}

// A code of spaces alone counts as missing, but any other code is returned as it came, with its
// outer spaces kept.
QString displayCode(const QString& code)
{
    return code.trimmed().isEmpty() ? kMissing : code;
}

} // namespace

// The seed supplies the kind and the shop only; its rows are never shown, and data_ stays empty
// until load() succeeds.
GoodsServiceDetailsPage::GoodsServiceDetailsPage(const GoodsServiceData& seed, const QDateTime& beginDate,
                                                 const QDateTime& endDate, QWidget* parent)
    : DashboardDetailsPage(parent), seed_(seed), beginDate_(beginDate), endDate_(endDate)
{
    setObjectName(u"GoodsServiceDetailsPage"_s);
    // Set to true here at most: later code only lowers it, so a page that has lost its shop stays
    // closed even when the user switches back to that shop.
    shopIsCurrent_ = Session::instance().shopId() == seed_.shopId();
    mountFrame({.title = goodsServiceTitle(L10n::current(), seed_.kind()), .brandHeader = true, .tightColumn = true});
    connect(&Session::instance(), &Session::changed, this, [this] { refreshAccessState(); });
    connect(&Purview::instance(), &Purview::changed, this, [this] { refreshAccessState(); });
    if (shopIsCurrent_ && hasPermission())
        scheduleInitialLoad();
}

bool GoodsServiceDetailsPage::hasPermission() const
{
    return canReadDashboardSection(GoodsServiceKinds::interfaceCode(seed_.kind()), u"details"_s);
}

bool GoodsServiceDetailsPage::isCurrentShop() const
{
    // The latched flag catches a shop that was left and chosen again, the live comparison catches
    // a change not yet handled, and a blank shop id never counts as current.
    return shopIsCurrent_ && Session::instance().shopId() == seed_.shopId() && !seed_.shopId().trimmed().isEmpty();
}

// Needs data_ to hold a value, since it is dereferenced without a check; rebuild() calls this only
// in the branch where it does.
QWidget* GoodsServiceDetailsPage::rowsContent()
{
    const S& s = L10n::current();
    const AppTheme& t = AppTheme::of(this);
    const bool classic = isClassicUi(t);
    const bool modern = !classic;
    const GoodsServiceData& d = *data_;
    QList<QWidget*> parts;
    const QStringList headers{s.pick(u"名称"_s, u"名稱"_s, u"Name"_s), s.pick(u"编码"_s, u"編碼"_s, u"Code"_s),
                              s.pick(u"净销售额"_s, u"淨銷售額"_s, u"Net sales"_s),
                              s.pick(u"销售数量"_s, u"銷售數量"_s, u"Units sold"_s),
                              s.pick(u"订单数"_s, u"訂單數"_s, u"Orders"_s)};
    // The classic look keeps amounts in the plain text colour, while the modern one marks negative
    // amounts with the error colour and the rest with the primary colour.
    const auto amountColor = [&](double v) {
        return modern ? (v < 0 ? t.scheme.error : t.scheme.primary) : t.scheme.onSurface;
    };
    const bool wide = tableFits();
    builtAsTable_ = wide;
    if (d.rows().isEmpty()) {
        parts.append(centredText(noDataText()));
    } else if (wide) {
        auto* table = new QTableWidget(int(d.rows().size()), 5);
        table->setObjectName(u"goods-service-details-table"_s);
        table->setProperty("tessaroTable", true);
        table->setHorizontalHeaderLabels(headers);
        table->verticalHeader()->setVisible(false);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->horizontalHeader()->setStretchLastSection(modern);
        // Each heading stands over its figures: the numbers' headings at the right as they are.
        for (int c = 0; c < 5; ++c)
            table->horizontalHeaderItem(c)->setTextAlignment((c >= 2 ? Qt::AlignRight : Qt::AlignLeft)
                                                             | Qt::AlignVCenter);
        for (int r = 0; r < d.rows().size(); ++r) {
            const GoodsServiceRow& row = d.rows().at(r);
            const QStringList cells{row.name, displayCode(row.code), goodsServiceMoney(row.amount),
                                    Fmt::trimZero(Json(row.quantity)), Fmt::zi(Json(row.orders))};
            for (int c = 0; c < 5; ++c) {
                auto* item = new QTableWidgetItem(cells.at(c));
                if (c >= 2)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                if (c == 2)
                    item->setForeground(amountColor(row.amount));
                if (c == 3 && modern && row.quantity < 0)
                    item->setForeground(t.scheme.error);
                table->setItem(r, c, item);
            }
        }
        // Asks for enough height to hold the heading and each row at the default section size.
        // With a 30 px heading and 30 px rows, 20 rows ask for 30 + 4 + 600 = 634 px.
        table->setMinimumHeight(table->horizontalHeader()->height() + 4
                                + int(d.rows().size()) * table->verticalHeader()->defaultSectionSize());
        parts.append(table);
    } else {
        for (const GoodsServiceRow& row : d.rows()) {
            QLabel* name = UiText::label(row.name, t, t.textTheme.titleSmall, t.scheme.onSurface, {}, {.wrap = true});
            QWidget* card =
                PageLayout::column({name, fieldLine(headers.at(1), displayCode(row.code)),
                                    fieldLine(headers.at(2), goodsServiceMoney(row.amount), amountColor(row.amount)),
                                    fieldLine(headers.at(3), Fmt::trimZero(Json(row.quantity)),
                                              modern && row.quantity < 0 ? t.scheme.error : QColor()),
                                    fieldLine(headers.at(4), Fmt::zi(Json(row.orders)))},
                                   PageLayout::Gap::snug, PageLayout::Inset::card);
            card->setObjectName(u"goods-service-row-card"_s);
            fillLow(card, t);
            parts.append(card);
        }
    }
    // An absent total is paged as zero items, though load() refuses answers without one before
    // they reach data_.
    const qint64 total = d.total().value_or(0);
    const qint64 pages = pageCount(total, d.pageSize());
    parts.append(pager(s.goodsServiceDetailsPageStatus(d.page(), pages, total), d.page(), pages));
    QWidget* host = partsColumn(parts);
    if (modern && wide)
        return new DashboardCard({.nested = false, .inset = 16, .headerGap = 16}, host);
    return host;
}

// The modern look divides the width by the text scale, so at scale 1.5 a table needs 1260 px
// instead of 840. A scale below 1 does not lower the limit.
bool GoodsServiceDetailsPage::tableFits() const
{
    if (isClassicUi(AppTheme::of(this)))
        return WindowClass::of(this) != WindowClass::compact;
    return std::max(width(), 1) / std::max(1.0, double(UiText::scale())) >= 840;
}

// The order of the branches matters: missing permission hides everything else, then a changed
// shop, and only then do data and failure count. A failure beside existing data is added below the
// rows, so a failed page change does not take away the page being read.
void GoodsServiceDetailsPage::rebuild()
{
    QList<QWidget*> parts = startParts();
    if (!hasPermission()) {
        parts.append(messageCard(MessageIcon::lock, permissionText(), {}, u"dashboard-permission-card"_s));
    } else if (!isCurrentShop()) {
        parts.append(messageCard(MessageIcon::store,
                                 L10n::text(u"当前门店已变化，请返回分析页重新打开明细。"_s,
                                            u"目前門店已變更，請返回分析頁重新開啟明細。"_s,
                                            u"The current store changed. Return to the analysis page and open the "
                                            u"details again."_s),
                                 {}, u"dashboard-shop-changed-card"_s));
    } else if (!data_ && !failure_) {
        auto* retry = new PaintedButton(
            L10n::text(u"重新加载"_s, u"重新載入"_s, u"Retry"_s),
            PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.secondaryContainer; }));
        retry->setObjectName(u"goods-service-empty-retry"_s);
        // This same card stands while the first load runs, so the button is disabled until
        // loading_ falls.
        retry->setEnabled(!loading_);
        connect(retry, &QAbstractButton::clicked, this, [this] { refresh(); });
        parts.append(PageLayout::column({centredText(noDataText(), 0), PageLayout::row({PageLayout::stretch(), retry})},
                                        PageLayout::Gap::item));
    } else if (!data_) {
        parts.append(failureCard());
    } else {
        parts.append(rowsContent());
        if (failure_)
            parts.append(failureCard());
    }
    placeParts(parts, !loading_ && isCurrentShop() && hasPermission());
}

void GoodsServiceDetailsPage::viewWillAppear()
{
    refreshAccessState();
}

// The shop is tested before the permission, since a page of another shop cannot recover while a
// lost permission can return. Data that already has its details is left alone, so repeated signals
// cause no new request.
void GoodsServiceDetailsPage::refreshAccessState()
{
    if (!*alive_)
        return;
    if (Session::instance().shopId() != seed_.shopId()) {
        clearForShopChange();
        return;
    }
    if (!hasPermission()) {
        clearForPermissionLoss();
        return;
    }
    if (data_ && data_->hasSection(u"details"_s))
        return;
    // The marker has served its purpose once the permission is back; dropping it lets rebuild()
    // show the empty card instead of a failure until the load starts.
    if (isPermissionLoss(failure_)) {
        failure_ = nullptr;
        rebuild();
    }
    scheduleInitialLoad();
}

// Several signals within one frame lead to one load, because the flag stays up until the callback
// runs. The callback tests shop, permission and data again, as they may have changed since it was
// queued.
void GoodsServiceDetailsPage::scheduleInitialLoad()
{
    if (firstLoadScheduled_ || data_ || loading_)
        return;
    firstLoadScheduled_ = true;
    QPointer<GoodsServiceDetailsPage> self = this;
    FrameScheduler::instance().addPostFrameCallback([self] {
        if (!self)
            return;
        self->firstLoadScheduled_ = false;
        if (!self->isCurrentShop())
            return;
        if (self->hasPermission() && !self->data_ && !self->loading_) [[maybe_unused]]
            auto started = self->load(1);
    });
}

// The early return keeps repeated signals from rebuilding a page that is already empty.
void GoodsServiceDetailsPage::clearForShopChange()
{
    if (!shopIsCurrent_ && !data_ && !loading_ && !failure_ && !rateLimit_)
        return;
    shopIsCurrent_ = false;
    // A load still waiting now holds an old number, so it will neither store its answer nor lower
    // loading_; that is why loading_ is lowered here.
    ++generation_;
    page_ = 1;
    cancelRequest();
    data_.reset();
    clearFailure();
    loading_ = false;
    rebuild();
}

void GoodsServiceDetailsPage::clearForPermissionLoss()
{
    if (!data_ && !loading_ && !failure_ && !rateLimit_)
        return;
    ++generation_;
    cancelRequest();
    data_.reset();
    clearFailure();
    // Set after clearFailure(), so the marker is what remains. rebuild() tests the permission
    // first and therefore shows the lock card, not this failure.
    failure_ = std::make_exception_ptr(PermissionLossError());
    loading_ = false;
    rebuild();
}

// More than a test: on a changed shop or lost permission it also clears the page. The generation
// is compared first, so an outdated load returns before it can clear the state of a newer one.
bool GoodsServiceDetailsPage::requestContextIsValid(int generation, const QString& shop,
                                                    const std::shared_ptr<Completion>& cancel)
{
    if (!*alive_ || generation != generation_ || cancel->isDone())
        return false;
    if (Session::instance().shopId() != shop || shop != seed_.shopId()) {
        clearForShopChange();
        return false;
    }
    if (!canReadDashboardSection(GoodsServiceKinds::interfaceCode(seed_.kind()), u"details"_s)) {
        clearForPermissionLoss();
        return false;
    }
    return shopIsCurrent_;
}

// Runs one request at a time, and callers drop the returned task because a QCoro task starts at
// once and runs on without its owner. Shop, generation, cancel and token are kept as locals so
// that they can be compared with the members after each wait.
QCoro::Task<void> GoodsServiceDetailsPage::load(qint64 page)
{
    if (!*alive_ || loading_)
        co_return;
    if (!isCurrentShop()) {
        clearForShopChange();
        co_return;
    }
    if (!hasPermission()) {
        clearForPermissionLoss();
        co_return;
    }
    const QString shop = seed_.shopId();
    // Leaves before page_ or any other state changes, so a blocked attempt has no effect on what
    // is shown.
    if (rateLimitRuns(shop))
        co_return;
    cancelRequest();
    const int generation = ++generation_;
    const auto cancel = std::make_shared<Completion>();
    const auto token = std::make_shared<DashboardRequestToken>();
    cancel_ = cancel;
    token_ = token;
    // Set before the answer arrives so that a retry repeats the page asked for. If page 2 is shown
    // and page 3 fails, data_ still holds page 2 but retry() loads page 3.
    page_ = page;
    loading_ = true;
    clearFailure();
    rebuild();

    // The shared flag outlives the page, so it can be read after a wait even when the page itself
    // is gone.
    const std::shared_ptr<bool> alive = alive_;
    QPointer<GoodsServiceDetailsPage> self = this;
    std::optional<DashboardLease> lease = co_await DashboardRequestScheduler::acquire(*token, cancel);
    if (lease && self && requestContextIsValid(generation, shop, cancel)) {
        // From here the lease ends with the spacing on every path, as it leaves scope.
        lease->markSent();
        // The error is kept rather than handled in the catch block, so that the lease is finished
        // first on success and failure alike.
        std::exception_ptr failure;
        std::optional<GoodsServiceData> answer;
        const QStringList details{u"details"_s};
        const QDateTime begin = Fmt::startOfDay(beginDate_), end = Fmt::startOfDay(endDate_);
        try {
            answer = co_await GoodsServiceRepository::load(begin, end, seed_.kind(), page, details, shop);
            // An answer lacking the details section or the total is treated as a failure, because
            // the pager could not be built from it.
            if (!answer->hasSection(u"details"_s) || !answer->total())
                throw DashboardFormatError(u"Section-scoped details response did not include details."_s);
        } catch (...) {
            failure = std::current_exception();
        }
        lease->finish();
        // Everything is tested again, since the shop, the permission or the page itself may have
        // gone during the request.
        if (*alive && self && requestContextIsValid(generation, shop, cancel)) {
            if (!failure) {
                data_ = answer->projectForSections({u"details"_s});
                page_ = answer->page();
                clearFailure();
            } else {
                noteFailure(failure, shop);
            }
        }
    } else if (lease) {
        // Granted but no longer wanted: the spacing still starts, as for a sent request.
        lease->markSent();
        lease->finish();
    }
    if (!*alive)
        co_return;
    if (!cancel->isDone())
        cancel->finish();
    DashboardRequestScheduler::unregisterToken(token->id());
    // A newer load may have put its own token and cancel here after a clear, so only this load's
    // objects are removed.
    if (token_ == token)
        token_.reset();
    if (cancel_ == cancel)
        cancel_.reset();
    // An outdated load must not lower loading_, which may by now belong to its successor.
    if (self && generation == generation_ && loading_) {
        loading_ = false;
        rebuild();
    }
}

void GoodsServiceDetailsPage::refresh()
{
    [[maybe_unused]] auto started = load(page_);
}

void GoodsServiceDetailsPage::retry()
{
    if (hasPermission()) [[maybe_unused]]
        auto started = load(page_);
    else
        clearForPermissionLoss();
}

// Targets are checked against the total of the page on screen: if pageCount() gives 3, targets 0
// and 4 are both ignored.
void GoodsServiceDetailsPage::changePage(qint64 target)
{
    if (!data_ || loading_ || target < 1)
        return;
    if (target > pageCount(data_->total().value_or(0), data_->pageSize()))
        return;
    [[maybe_unused]] auto started = load(target);
}
