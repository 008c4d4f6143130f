#include "features/dashboard/dashboard_page.h"

#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/platform/device_services.h"
#include "core/print/shop_qr_cache.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/a11y/focus_walk.h"
#include "core/ui/adaptive/dashboard_card_scope.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/filter_chip.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/layout_settle.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/retire_widget.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/dashboard/dashboard_blocks.h"
#include "features/dashboard/dashboard_chart_permissions.h"
#include "features/dashboard/dashboard_clock.h"
#include "features/dashboard/dashboard_goods_service_sections.h"
#include "features/dashboard/dashboard_identity_card.h"
#include "features/dashboard/dashboard_load_failure.h"
#include "features/dashboard/dashboard_member_sections.h"
#include "features/dashboard/dashboard_request_scheduler.h"
#include "features/me/my_drawer.h"
#include "shared/models/login_model.h"

#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QPointer>

#include <QScrollArea>
#include <QScrollBar>
#include <QTimeZone>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;
using namespace DashboardBlocks;

namespace {

bool overviewAllowed()
{
    return !allowedDashboardSections(DashboardCodes::kOverview).isEmpty();
}

QStringList rangeLabels(const S& s)
{
    return {s.pick(u"今日"_s, u"今日"_s, u"Today"_s), s.pick(u"近7日"_s, u"近7日"_s, u"Last 7 days"_s),
            s.pick(u"近30日"_s, u"近30日"_s, u"Last 30 days"_s)};
}

} // namespace

DashboardPage::DashboardPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"DashboardPage"_s);
    shopId_ = Session::instance().shopId();
    contextEnd_ = today();
    snapshot_ = takeSnapshot();
    connect(&Session::instance(), &Session::changed, this, &DashboardPage::onSessionChanged);
    connect(&Purview::instance(), &Purview::changed, this, &DashboardPage::syncPermissionSnapshot);
    setupContent();
}

DashboardPage::~DashboardPage()
{
    *alive_ = false;
    ++loadGeneration_;
}

QDateTime DashboardPage::today()
{
    return Fmt::startOfDay(DashboardClock::debugNow());
}

QDateTime DashboardPage::beginFor(DashboardRange range, const QDateTime& end)
{
    // Calendar days: across a daylight-saving change 6 × 24 hours would land on the wrong day.
    const QDate last = end.date();
    switch (range) {
    case DashboardRange::today:
        return end;
    case DashboardRange::sevenDays:
        return last.addDays(-6).startOfDay(end.timeZone());
    case DashboardRange::thirtyDays:
        return last.addDays(-29).startOfDay(end.timeZone());
    }
    return end;
}

DashboardPage::Snapshot DashboardPage::takeSnapshot()
{
    return {allowedDashboardSections(DashboardCodes::kOverview), hasAnyDashboardPermission(),
            Purview::instance().completed()};
}

bool DashboardPage::rateLimitRuns() const
{
    if (rateLimitShopId_ != shopId_)
        return false;
    const DashboardRateLimitFailure* limit = dashboardRateLimitOf(rateLimit_);
    return limit && limit->isActive();
}

bool DashboardPage::reportPanelsActive() const
{
    return visible_ && appeared_ && hasAnyDashboardPermission() && (!overviewAllowed() || !loading_);
}

void DashboardPage::setupContent()
{
    const S& s = L10n::current();
    const bool classic = UiStyleProbe::isClassic(this);
    scaffoldClassic_ = classic;
    largeModern_ = !classic && WindowClass::of(this) == WindowClass::large;
    refreshAction_ = new NavAction({.icon = Glyph::refresh,
                                    .tooltip = s.pick(u"刷新仪表盘"_s, u"重新整理儀表板"_s, u"Refresh dashboard"_s),
                                    .onPressed = [this] { refresh(); }});
    refreshAction_->setObjectName(u"dashboard-refresh"_s);
    auto* support =
        new NavAction({.icon = Glyph::support,
                       .tooltip = s.pick(u"我的客服"_s, u"我的客服"_s, u"Customer service"_s),
                       .onPressed = [this] { launchDetached([this] { return contactCustomerService(); }); }});
    support->setObjectName(u"dashboard-support"_s);

    if (!goods_)
        goods_ = new DashboardGoodsServiceSections;
    if (!members_)
        members_ = new DashboardMemberSections;
    auto* body = new QWidget;
    column_ = new QVBoxLayout(body);
    column_->setContentsMargins(QMargins());
    DashboardCardScope::setVerticalMargin(body, 4);
    scroll_ = PageBody::scrolling(body, 1280);
    scroll_->setObjectName(u"dashboard-scroll-"_s + (classic ? u"true"_s : u"false"_s));

    NavScaffoldOptions o;
    o.title = s.pick(u"仪表盘"_s, u"儀表板"_s, u"Dashboard"_s);
    o.subtitle =
        s.pick(u"让经营更简单，让店铺更美好"_s, u"讓經營更簡單，讓店鋪更美好"_s, u"Simpler business, better shops"_s);
    o.body = scroll_;
    o.brandHeader = true;
    o.artwork = u"assets/storefront_ambient.png"_s;
    o.motto =
        s.pick(u"让每一次经营\n都更简单"_s, u"讓每一次經營\n都更簡單"_s, u"Make every day\nof business simpler"_s);
    o.headerHeight = !classic && WindowClass::of(this) == WindowClass::compact ? 180 : 196;
    o.actions = {refreshAction_, support};
    o.showBack = false;
    // The button follows the drawer: the page is often built before it knows its window's width.
    menuButton_ = new MyDrawerMenuButton;
    menuButton_->setVisible(!largeModern_);
    o.leading = menuButton_;
    auto* scaffold = new NavScaffold(o);
    // The brand header folds away as the dashboard scrolls.
    scaffold->setCollapseScroller(scroll_->verticalScrollBar());
    drawer_ = new MyDrawerHost(!largeModern_, scaffold);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(QMargins());
    layout->addWidget(drawer_);
    remakeHead_ = true;
    rebuild();
}

// The bar, the brand header and the actions take their texts when they are made: after a language
// change or a switch of look they are made again around the two blocks, which keep their answers.
void DashboardPage::remakeScaffold()
{
    const int scrollPosition = scroll_->verticalScrollBar()->value();
    column_->removeWidget(content_);
    content_->setParent(nullptr);
    MyDrawerHost* old = drawer_;
    delete layout();
    old->setParent(nullptr);
    old->deleteLater();
    setupContent();
    scroll_->verticalScrollBar()->setValue(scrollPosition);
}

void DashboardPage::dropData()
{
    data_.reset();
    ++dataSerial_;
}

void DashboardPage::dropDataKeeping(std::exception_ptr keep)
{
    dropData();
    failure_ = keep;
    rateLimit_ = keep;
    if (!keep)
        rateLimitShopId_.reset();
    loading_ = false;
}

// The part above the blocks is made for one look, language and theme: the identity card, the range
// selector and the progress bar stand from then on, and a rebuild only shows, hides or replaces
// the parts whose state changed. A range change therefore makes no widget it already had.
void DashboardPage::makeHead(bool classic)
{
    const S& s = L10n::current();
    QWidget* old = head_;
    remakeHead_ = false;
    permissionCard_ = nullptr;
    failureCard_ = nullptr;
    refreshing_ = nullptr;
    overview_.clear();
    overviewKey_.reset();
    rangeChips_.clear();
    rangeSegments_ = nullptr;

    const int spacing = PageLayout::spacingOf(PageLayout::Gap::item, this);
    head_ = new QWidget;
    auto* h = new QVBoxLayout(head_);
    h->setContentsMargins(QMargins());
    h->setSpacing(spacing);
    identity_ = new DashboardIdentityCard;
    h->addWidget(identity_);
    const int selected = int(range_);
    if (classic) {
        rangeSegments_ =
            new SegmentedControl({.labels = rangeLabels(s), .selected = selected, .onSelected = [this](int i) {
                                      selectRange(DashboardRange(i));
                                  }});
        rangeSegments_->setObjectName(u"classic-dashboard-range"_s);
        selector_ = rangeSegments_;
    } else {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(QMargins());
        line->setSpacing(PageLayout::spacingOf(PageLayout::Gap::tight, this));
        const QStringList labels = rangeLabels(s);
        for (int i = 0; i < labels.size(); ++i) {
            auto* chip = new FilterChip(labels.at(i));
            chip->setObjectName(u"dashboard-range-"_s + QString::number(i));
            chip->setEmphasized(true);
            // The periods are one choice: radio buttons in a group, pressed through the page.
            A11y::setRole(chip, QAccessible::RadioButton);
            chip->setChecked(i == selected);
            connect(chip, &QAbstractButton::clicked, this, [this, chip, i] {
                chip->setChecked(true);
                selectRange(DashboardRange(i));
            });
            line->addWidget(chip);
            rangeChips_.append(chip);
        }
        line->addStretch(1);
        A11y::setRole(row, QAccessible::Grouping);
        row->setObjectName(u"modern-dashboard-range"_s);
        selector_ = row;
    }
    h->addWidget(selector_);
    progress_ = progressBar();
    progress_->hide();
    h->addWidget(progress_);

    memberHeading_->setText(s.pick(u"会员分析"_s, u"會員分析"_s, u"Member analytics"_s));
    const AppTheme& t = AppTheme::of(this);
    UiText::apply(memberHeading_, t, UiText::withWeight(t.textTheme.titleMedium, 600), t.scheme.onSurface);
    auto* c = static_cast<QVBoxLayout*>(content_->layout());
    c->setContentsMargins(PageLayout::inset(PageLayout::Gap::none, PageLayout::Gap::section, this));
    c->setSpacing(spacing);
    c->insertWidget(0, head_);
    // Retired after its successor joined, so that a search meets the new one first.
    retireInPlace(old);
}

void DashboardPage::rebuild()
{
    // A range change asks for a rebuild and then starts a load that asks again: only the second
    // state is ever drawn.
    rebuildOwed_ = false;
    const LayoutSettleScope settle(this);
    const bool classic = UiStyleProbe::isClassic(this);
    const int scrollPosition = scroll_->verticalScrollBar()->value();
    mountBlocks();
    if (remakeHead_ || !head_)
        makeHead(classic);
    showRange();

    QList<QWidget*> parts{identity_, selector_};
    // Replaced parts leave once their successors stand.
    QList<QWidget*> leaving;
    if (loading_)
        parts.append(progress_);
    const bool allowed = overviewAllowed();
    if (QWidget* card = permissionPart(leaving))
        parts.append(card);
    refreshFailureCard(allowed, leaving);
    if (allowed && !data_ && failure_)
        parts.append(failureCard_);
    if (QWidget* notice = refreshingPart(allowed, leaving))
        parts.append(notice);
    parts.append(overviewPart(allowed, classic, leaving));
    if (allowed && data_ && failure_)
        parts.append(failureCard_);

    placeParts(parts);
    for (QWidget* w : std::as_const(leaving))
        retireInPlace(w);
    refreshAction_->setEnabled(!loading_);
    scroll_->verticalScrollBar()->setValue(scrollPosition);
    pushInputs();
}

// Under the application's style sheet, moving a subtree to another parent restyles every widget in
// it, which cost a range change most of its time: only what stands above the blocks changes.
void DashboardPage::mountBlocks()
{
    if (!content_) {
        content_ = new QWidget;
        auto* c = new QVBoxLayout(content_);
        c->addWidget(goods_);
        memberHeading_ = new QLabel;
        memberHeading_->setObjectName(u"dashboard-member-heading"_s);
        A11y::heading(memberHeading_);
        c->addWidget(memberHeading_);
        c->addWidget(members_);
        c->addStretch(1);
        column_->addWidget(content_);
    } else if (content_->parentWidget() != column_->parentWidget()) {
        column_->addWidget(content_);
        content_->show();
    }
}

void DashboardPage::showRange()
{
    const int selected = int(range_);
    if (rangeSegments_)
        rangeSegments_->setSelected(selected);
    for (int i = 0; i < rangeChips_.size(); ++i)
        rangeChips_.at(i)->setChecked(i == selected);
}

// Without any dashboard permission: why, with a retry; made again only when the text changes.
QWidget* DashboardPage::permissionPart(QList<QWidget*>& leaving)
{
    if (hasAnyDashboardPermission()) {
        leaving.append(std::exchange(permissionCard_, nullptr));
        return nullptr;
    }
    const QString text = permissionText();
    if (!permissionCard_ || permissionCard_->accessibleName() != text) {
        leaving.append(permissionCard_);
        QPointer<DashboardPage> self = this;
        permissionCard_ = messageCard(
            MessageIcon::lock, text,
            [self] {
                if (self)
                    self->retry();
            },
            u"dashboard-permission-card"_s);
    }
    return permissionCard_;
}

// The failure card counts down on its own; it is made again only for another failure or when a
// load starts or ends, which takes its Retry away or gives it back.
void DashboardPage::refreshFailureCard(bool allowed, QList<QWidget*>& leaving)
{
    if (!allowed || !failure_) {
        leaving.append(std::exchange(failureCard_, nullptr));
        failureShown_ = nullptr;
        return;
    }
    if (failureCard_ && failureShown_ == failure_ && failureLoading_ == loading_)
        return;
    leaving.append(failureCard_);
    QPointer<DashboardPage> self = this;
    DashboardLoadFailure::Options o{.failure = failure_, .loading = loading_};
    if (!loading_)
        o.onRetry = [self] {
            if (self)
                self->retry();
        };
    failureCard_ = new DashboardLoadFailure(o);
    failureCard_->setObjectName(u"dashboard-failure"_s);
    failureShown_ = failure_;
    failureLoading_ = loading_;
}

// While a first load runs: the notice, announced once as it appears.
QWidget* DashboardPage::refreshingPart(bool allowed, QList<QWidget*>& leaving)
{
    if (!(allowed && !data_ && loading_)) {
        leaving.append(std::exchange(refreshing_, nullptr));
        return nullptr;
    }
    if (!refreshing_)
        refreshing_ = refreshingNotice();
    return refreshing_;
}

// The overview waits hidden while a first load runs, and is drawn again only when what it shows
// changed: the data, the trend, the readable sections or the chart's size class.
QList<QWidget*> DashboardPage::overviewPart(bool allowed, bool classic, QList<QWidget*>& leaving)
{
    if (allowed && !data_ && loading_) {
        if (overviewKey_ && overviewKey_->dataSerial != -1) {
            // Figures of dropped data are never drawn again: they go rather than wait hidden.
            leaving.append(std::exchange(overview_, {}));
            overviewKey_.reset();
        }
        return {};
    }
    const int width = std::max(0, scroll_->viewport()->width());
    // Without data every card is hidden alike, whatever was dropped.
    const OverviewKey key{data_ ? dataSerial_ : -1, int(trendMetric_),
                          allowedDashboardSections(DashboardCodes::kOverview), width >= 600, UiText::scale()};
    if (overviewKey_ != key) {
        leaving.append(overview_);
        QPointer<DashboardPage> self = this;
        overview_ = DashboardOverview::content(
            data_, trendMetric_,
            [self](DashboardTrendMetric m) {
                if (self)
                    self->selectTrend(m);
            },
            classic, width);
        overviewKey_ = key;
    }
    return overview_;
}

// Puts the parts in the column in this order; the widgets it holds besides them are hidden and
// left out. A widget that stays is neither moved to another parent nor shown again.
void DashboardPage::placeParts(const QList<QWidget*>& parts)
{
    auto* h = static_cast<QVBoxLayout*>(head_->layout());
    for (int i = 0; i < parts.size(); ++i) {
        QWidget* w = parts.at(i);
        if (h->indexOf(w) != i) {
            h->removeWidget(w);
            h->insertWidget(i, w);
        }
        if (w->isHidden())
            w->show();
    }
    while (h->count() > parts.size()) {
        QLayoutItem* item = h->takeAt(int(parts.size()));
        if (QWidget* w = item->widget())
            w->hide();
        delete item;
    }
}

void DashboardPage::pushInputs()
{
    const DashboardBlockInputs in{.shopId = shopId_,
                                  .beginDate = beginFor(range_, contextEnd_),
                                  .endDate = contextEnd_,
                                  .refreshVersion = reportRefreshCount_,
                                  .active = reportPanelsActive()};
    goods_->setInputs(in);
    members_->setInputs(in);
}

void DashboardPage::updateVisibility()
{
    const bool visible = LifecycleVisibility::of(this).value_or(true);
    if (visible != visible_) {
        visible_ = visible;
        pushInputs();
    }
}

bool DashboardPage::event(QEvent* e)
{
    if (e->type() == QEvent::ParentChange || e->type() == QEvent::ShowToParent || e->type() == QEvent::Show)
        updateVisibility();
    // The scaffold is made for one look too: a switch between the looks makes it again.
    if (content_
        && (e->type() == QEvent::LanguageChange
            || (isThemeChange(e) && UiStyleProbe::isClassic(this) != scaffoldClassic_))) {
        remakeScaffold();
    } else if (isThemeChange(e) && content_) {
        remakeHead_ = true;
        rebuild();
        followDrawerMode();
    }
    return AppPage::event(e);
}

// Tab reads the page as it is shown: the menu, the bar's actions, the part above the blocks, then
// the goods and the member blocks. Each part above and each kind's view in a block is made anew at
// its own time (when what it shows changes), and a new widget joins the chain at its end.
bool DashboardPage::focusNextPrevChild(bool next)
{
    // The parts above the blocks are made at different times: they rank by their place.
    const auto partIndex = [this](const QWidget* w) {
        while (w->parentWidget() != head_)
            w = w->parentWidget();
        return head_->layout()->indexOf(w);
    };
    const auto rank = [&](const QWidget* w) -> std::pair<int, int> {
        if (!scroll_->isAncestorOf(w))
            return {qobject_cast<const MyDrawerMenuButton*>(w) ? 0 : 1, 0};
        if (head_ && head_->isAncestorOf(w))
            return {2, partIndex(w)};
        // Within a block its cards rank in their order: a kind's view is replaced alone.
        if (goods_->isAncestorOf(w))
            return {3, goods_->kindHolding(w).value_or(-1)};
        if (members_->isAncestorOf(w))
            return {4, members_->kindHolding(w).value_or(-1)};
        return {5, 0};
    };
    FocusWalk::orderChain(this, rank);
    return AppPage::focusNextPrevChild(next);
}

void DashboardPage::resizeEvent(QResizeEvent* e)
{
    AppPage::resizeEvent(e);
    followDrawerMode();
}

void DashboardPage::followDrawerMode()
{
    // The modern look on a large window has the sidebar instead of the drawer, and no menu button.
    const bool largeModern = !UiStyleProbe::isClassic(this) && WindowClass::of(this) == WindowClass::large;
    if (drawer_ && largeModern != largeModern_) {
        largeModern_ = largeModern;
        drawer_->setDrawerEnabled(!largeModern);
        if (menuButton_)
            menuButton_->setVisible(!largeModern);
    }
}

void DashboardPage::viewWillAppear()
{
    // Neither is awaited; a failed QR refresh is only logged.
    launchDetached([] { return ShopQrCache::refreshIfNeeded(); });
    launchDetached([]() -> QCoro::Task<void> {
        try {
            co_await Rating::incrementAndRate();
        } catch (const std::exception& e) {
            qDebug().noquote() << "Rating error:" << e.what();
        }
    });
    if (!visible_) {
        visible_ = true;
        rebuild();
    }
    if (Session::instance().shopId() != shopId_) {
        shopId_ = Session::instance().shopId();
        contextEnd_ = today();
        snapshot_ = takeSnapshot();
        contextChanged_ = true;
        clearForNewContext();
    }
    if (!overviewAllowed()) {
        clearOverviewForPermissionLoss();
        if (!appeared_) {
            appeared_ = true;
            rebuild();
        }
        return;
    }
    if (!appeared_ || contextChanged_) {
        appeared_ = true;
        contextChanged_ = false;
        [[maybe_unused]] auto started = load(true);
    }
}

void DashboardPage::viewWillDisappear()
{
    if (visible_) {
        visible_ = false;
        rebuild();
    }
}

QCoro::Task<void> DashboardPage::load(bool clearExisting)
{
    if (!*alive_)
        co_return;
    const QStringList allowed = allowedDashboardSections(DashboardCodes::kOverview);
    if (allowed.isEmpty()) {
        clearOverviewForPermissionLoss();
        co_return;
    }
    if (shopId_.trimmed().isEmpty()) {
        ++loadGeneration_;
        if (clearExisting)
            dropData();
        loading_ = false;
        failure_ = std::make_exception_ptr(DashboardFormatError(u"Current shop is unavailable."_s));
        rateLimit_ = nullptr;
        rateLimitShopId_.reset();
        rebuild();
        co_return;
    }
    if (rateLimitRuns())
        co_return;
    const int generation = ++loadGeneration_;
    const QString shop = shopId_;
    const QDateTime end = today();
    const QDateTime begin = beginFor(range_, end);
    contextEnd_ = end;
    loading_ = true;
    failure_ = nullptr;
    rateLimit_ = nullptr;
    rateLimitShopId_.reset();
    if (clearExisting)
        dropData();
    rebuild();

    const std::shared_ptr<bool> alive = alive_;
    QPointer<DashboardPage> self = this;
    const auto stillCurrent = [&] { return *alive && self && generation == loadGeneration_; };
    const auto contextHolds = [&] { return Session::instance().shopId() == shop && overviewAllowed(); };
    try {
        co_await DashboardRequestScheduler::waitForQuietPeriod();
        if (!stillCurrent())
            co_return;
        if (!contextHolds()) {
            clearOverviewForPermissionLoss();
            co_return;
        }
        const DashboardData answer = co_await DashboardDataRepository::load(shop, begin, end, allowed);
        if (!stillCurrent())
            co_return;
        if (!contextHolds()) {
            clearOverviewForPermissionLoss();
            co_return;
        }
        data_ = answer.restrictToAllowedSections(allowedDashboardSections(DashboardCodes::kOverview));
        ++dataSerial_;
        ++reportRefreshCount_;
        failure_ = nullptr;
        rateLimit_ = nullptr;
        rateLimitShopId_.reset();
        loading_ = false;
        rebuild();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!stillCurrent())
            co_return;
        if (contextHolds()) {
            failure_ = normalizeDashboardFailure(error);
            rateLimit_ = dashboardRateLimitOf(failure_) ? failure_ : nullptr;
            rateLimitShopId_ = rateLimit_ ? std::optional(shop) : std::nullopt;
            loading_ = false;
            rebuild();
        } else {
            clearOverviewForPermissionLoss();
        }
    }
}

void DashboardPage::clearOverviewForPermissionLoss()
{
    const std::exception_ptr keep = rateLimitRuns() ? rateLimit_ : nullptr;
    const bool otherFailure = failure_ && failure_ != keep;
    const bool otherLimit = rateLimit_ && rateLimit_ != keep;
    if (!data_ && !loading_ && !otherFailure && !otherLimit)
        return;
    ++loadGeneration_;
    dropDataKeeping(keep);
    rebuild();
}

void DashboardPage::clearForNewContext()
{
    ++loadGeneration_;
    dropData();
    failure_ = nullptr;
    rateLimit_ = nullptr;
    rateLimitShopId_.reset();
    loading_ = false;
    rebuild();
}

void DashboardPage::onSessionChanged()
{
    if (!*alive_)
        return;
    if (Session::instance().shopId() == shopId_) {
        syncPermissionSnapshot();
        return;
    }
    shopId_ = Session::instance().shopId();
    contextEnd_ = today();
    snapshot_ = takeSnapshot();
    contextChanged_ = true;
    clearForNewContext();
    if (visible_ && overviewAllowed()) {
        contextChanged_ = false;
        [[maybe_unused]] auto started = load(true);
    }
}

void DashboardPage::syncPermissionSnapshot()
{
    if (!*alive_)
        return;
    const Snapshot now = takeSnapshot();
    if (now == snapshot_)
        return;
    snapshot_ = now;
    if (appeared_ && !visible_)
        contextChanged_ = true;
    ++loadGeneration_;
    dropData();
    const std::exception_ptr keep = rateLimitRuns() ? rateLimit_ : nullptr;
    failure_ = keep;
    rateLimit_ = keep;
    if (!keep)
        rateLimitShopId_.reset();
    loading_ = false;
    rebuild();
    if (appeared_ && visible_ && overviewAllowed()) [[maybe_unused]]
        auto started = load(true);
}

void DashboardPage::selectRange(DashboardRange range)
{
    if (range == range_)
        return;
    // A running countdown of this shop survives the change: the new range waits for it too.
    const std::exception_ptr keep = rateLimit_ && rateLimitShopId_ == shopId_ ? rateLimit_ : nullptr;
    range_ = range;
    contextEnd_ = today();
    dropDataKeeping(keep);
    ++reportRefreshCount_;
    ++loadGeneration_;
    // The load below rebuilds at once unless it is held back (a running countdown, no shop): the
    // rebuild this change owes is made only when it did not.
    rebuildOwed_ = true;
    if (overviewAllowed()) [[maybe_unused]]
        auto started = load(true);
    if (rebuildOwed_)
        rebuild();
}

void DashboardPage::selectTrend(DashboardTrendMetric metric)
{
    if (metric == trendMetric_)
        return;
    trendMetric_ = metric;
    rebuild();
}

void DashboardPage::refresh()
{
    if (overviewAllowed()) {
        [[maybe_unused]] auto started = load(false);
    } else if (hasAnyDashboardPermission()) {
        contextEnd_ = today();
        ++reportRefreshCount_;
        rebuild();
    }
}

void DashboardPage::retry()
{
    if (overviewAllowed()) [[maybe_unused]]
        auto started = load(!data_);
    else
        refresh();
}

QCoro::Task<void> DashboardPage::contactCustomerService()
{
    QPointer<DashboardPage> self = this;
    const QString question = L10n::text(u"您是否需要联系您的专属客服？"_s, u"您是否需要聯絡您的專屬客服？"_s,
                                        u"Would you like to contact your dedicated support agent?"_s);
    const bool confirmed = co_await Dialogs::ask(question);
    if (!self || !confirmed)
        co_return;
    co_await WeChat::launchCustomerService();
}
