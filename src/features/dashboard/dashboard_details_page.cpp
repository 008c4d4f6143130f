/*
 * Carries the body, the request state and the failure state of a report page whose rows and
 * requests the derived class supplies. mountFrame builds the scaffold once and then calls the
 * derived rebuild, where startParts retires the old body and placeParts installs the new one. The
 * buttons lead back into the virtual refresh, retry and changePage. The failure fields are written
 * by noteFailure and emptied by clearFailure.
 */
#include "features/dashboard/dashboard_details_page.h"

#include "core/l10n/l10n.h"
#include "core/ui/adaptive/dashboard_card_scope.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/retire_widget.h"
#include "features/dashboard/dashboard_load_failure.h"
#include "features/dashboard/dashboard_request_scheduler.h"

#include <QPointer>
#include <QVBoxLayout>
#include <utility>

using namespace Qt::StringLiterals;
using namespace DashboardBlocks;

DashboardDetailsPage::DashboardDetailsPage(QWidget* parent) : AppPage(parent), PageLifecycle(this) {}

DashboardDetailsPage::~DashboardDetailsPage()
{
    *alive_ = false;
    ++generation_;
    cancelRequest();
}

// Ends in the pure virtual rebuild, so it must be called from the derived class and not from this
// base constructor.
void DashboardDetailsPage::mountFrame(const Frame& frame)
{
    const S& s = L10n::current();
    refreshAction_ = new NavAction({.icon = Glyph::refresh,
                                    .tooltip = s.pick(u"刷新仪表盘"_s, u"重新整理儀表板"_s, u"Refresh dashboard"_s),
                                    .onPressed = [this] { refresh(); }});
    refreshAction_->setObjectName(u"dashboard-details-refresh"_s);
    auto* body = new QWidget;
    column_ = new QVBoxLayout(body);
    column_->setContentsMargins(QMargins());
    if (frame.tightColumn)
        column_->setSpacing(0);
    DashboardCardScope::setVerticalMargin(body, 4);
    NavScaffoldOptions o;
    o.title = frame.title;
    o.body = PageBody::scrolling(body, 1280);
    if (frame.brandHeader) {
        o.brandHeader = true;
        o.artwork = u"assets/storefront_ambient.png"_s;
        o.headerHeight = 212;
    }
    o.actions = {refreshAction_};
    NavScaffold::mount(this, o);
    // Comes last because placeParts needs both column_ and refreshAction_.
    rebuild();
}

void DashboardDetailsPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    // The form is empty from startParts until the page records one, so a resize without built rows
    // rebuilds nothing. With true recorded, the first width where tableFits() is false rebuilds
    // the rows as cards.
    if (builtAsTable_ && *builtAsTable_ != tableFits())
        rebuild();
}

QList<QWidget*> DashboardDetailsPage::startParts()
{
    // Noted while the old body still exists; placeParts restores it in the new one.
    pagingFocus_.note(this, content_);
    retireWidget(content_);
    builtAsTable_.reset();
    QList<QWidget*> parts;
    if (QWidget* shop = shopHeader())
        parts.append(shop);
    if (loading_)
        parts.append(progressBar());
    return parts;
}

void DashboardDetailsPage::placeParts(const QList<QWidget*>& parts, bool refreshable)
{
    content_ = new QWidget;
    auto* c = new QVBoxLayout(content_);
    c->setContentsMargins(PageLayout::inset(PageLayout::Gap::none, PageLayout::Gap::section, this));
    c->setSpacing(PageLayout::spacingOf(PageLayout::Gap::item, this));
    for (QWidget* w : parts)
        c->addWidget(w);
    // The stretch takes the spare height, so short content stays at the top.
    c->addStretch(1);
    column_->addWidget(content_);
    fitPlacedTables(content_);
    pagingFocus_.restore(this, content_);
    refreshAction_->setEnabled(refreshable);
}

QWidget* DashboardDetailsPage::failureCard()
{
    QPointer<DashboardDetailsPage> self = this;
    DashboardLoadFailure::Options o{.failure = failure_, .loading = loading_};
    // While a load runs the card gets no retry callback.
    if (!loading_)
        o.onRetry = [self] {
            if (self)
                self->retry();
        };
    return new DashboardLoadFailure(o);
}

QWidget* DashboardDetailsPage::pager(const QString& status, qint64 page, qint64 pages)
{
    QPointer<DashboardDetailsPage> self = this;
    // On page 1 of 3 only next is enabled, on page 3 only previous, and with 0 or 1 pages neither.
    // The handlers count from page_ at the time of the click, not from the page passed in here.
    return pagingBar({.status = status,
                      .previousEnabled = !loading_ && page >= 2,
                      .nextEnabled = !loading_ && page < pages,
                      .onPrevious =
                          [self] {
                              if (self)
                                  self->changePage(self->page_ - 1);
                          },
                      .onNext =
                          [self] {
                              if (self)
                                  self->changePage(self->page_ + 1);
                          }});
}

QWidget* DashboardDetailsPage::partsColumn(const QList<QWidget*>& parts)
{
    auto* host = new QWidget;
    auto* c = new QVBoxLayout(host);
    c->setContentsMargins(QMargins());
    c->setSpacing(PageLayout::spacingOf(PageLayout::Gap::item, this));
    for (QWidget* w : parts)
        c->addWidget(w);
    return host;
}

void DashboardDetailsPage::cancelRequest()
{
    // Each member is emptied before its object is used, so a repeated or nested call finds nothing
    // left to cancel.
    if (const auto c = std::exchange(cancel_, nullptr); c && !c->isDone())
        c->finish();
    if (const auto t = std::exchange(token_, nullptr))
        DashboardRequestScheduler::unregisterToken(t->id());
}

void DashboardDetailsPage::clearFailure()
{
    failure_ = nullptr;
    rateLimit_ = nullptr;
    rateLimitedShop_.reset();
}

void DashboardDetailsPage::noteFailure(const std::exception_ptr& failure, const QString& shop)
{
    failure_ = normalizeDashboardFailure(failure);
    // A later failure that is no rate limit also clears the earlier limit and its shop.
    rateLimit_ = dashboardRateLimitOf(failure_) ? failure_ : nullptr;
    rateLimitedShop_ = rateLimit_ ? std::optional(shop) : std::nullopt;
}

bool DashboardDetailsPage::rateLimitRuns(const QString& shop) const
{
    // An empty optional equals no string, not even an empty shop, so without a recorded limit the
    // answer is false.
    if (rateLimitedShop_ != shop)
        return false;
    const DashboardRateLimitFailure* limit = dashboardRateLimitOf(rateLimit_);
    return limit && limit->isActive();
}
