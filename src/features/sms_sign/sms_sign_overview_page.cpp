// The own-signature overview and its automatic refresh after a submission.
#include "features/sms_sign/sms_sign_overview_page.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"
#include "core/l10n/l10n.h"
#include "core/ui/adaptive/flow_layout.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/host_cover.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/utils/detached_task.h"
#include "features/sms_sign/sms_sign_apply_page.h"
#include "features/sms_sign/sms_sign_errors.h"
#include "features/sms_sign/sms_sign_texts.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using PageLayout::Gap;

namespace {

QString refreshText()
{
    return L10n::text(u"刷新进度"_s, u"重新整理進度"_s, u"Refresh progress"_s);
}

// A title over its value: at most 2 and 4 lines.
QWidget* infoTile(const QString& title, const QString& value, const QString& name, QWidget* context)
{
    const AppTheme& t = AppTheme::of(context);
    auto* titleLabel = new ElidedLabel(title, 2);
    UiText::apply(titleLabel, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
    auto* valueLabel = new ElidedLabel(value, 4);
    valueLabel->setObjectName(name + u"-value"_s);
    UiText::apply(valueLabel, t, t.textTheme.bodyLarge, t.scheme.onSurface);
    auto* box = PageLayout::column({titleLabel, valueLabel}, Gap::hair);
    auto* row = new FormRow(box, {.minHeight = 56, .padding = PageLayout::marginsOf(PageLayout::Inset::row, context)});
    row->setObjectName(name);
    return row;
}

PaintedButton* actionButton(const QString& text, const QString& name, bool filled)
{
    // The colours are handed over as functions of the widget, so they come from the theme that
    // applies to the button itself.
    auto primary = [](const QWidget* w) { return AppTheme::of(w).scheme.primary; };
    auto* b = new PaintedButton(
        text, filled ? PaintedButton::filledLook(primary) : PaintedButton::outlinedLook(primary, [](const QWidget* w) {
            return AppTheme::of(w).scheme.outline;
        }));
    b->setObjectName(name);
    b->setMinimumHeight(44);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

namespace SmsSignPolling {

bool isSettled(const QString& status)
{
    // These are the statuses in which automatic refreshing has nothing left to wait for. DRAFT is
    // not among them, but shouldAutoPoll() rejects it because it asks for PROCESSING.
    return status == u"AVAILABLE" || status == u"NEEDS_CORRECTION" || status == u"CANCELLED";
}

bool shouldAutoPoll(const QString& status, std::chrono::milliseconds elapsed)
{
    // The limit is exclusive: at exactly kLimit polling ends. An empty status, which status()
    // gives when there is no application, also ends it.
    return !isSettled(status) && status == u"PROCESSING" && elapsed < kLimit;
}

} // namespace SmsSignPolling

SmsSignOverviewPage::SmsSignOverviewPage(std::shared_ptr<SmsSignGateway> gateway, QWidget* parent)
    : AppPage(parent), gateway_(gateway ? std::move(gateway) : std::make_shared<SmsSignApi>())
{
    setObjectName(u"SmsSignOverviewPage"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Built before the first answer: with neither an overview nor an error held, this shows the
    // loading spinner until load() replaces it.
    setupContent();
    launchDetached([self = QPointer<SmsSignOverviewPage>(this)]() -> QCoro::Task<void> {
        if (self)
            co_await self->load();
    });
}

SmsSignOverviewPage::~SmsSignOverviewPage()
{
    // The timer exists only once startPolling() has run, hence the null check here and in
    // stopPolling().
    if (timer_)
        timer_->stop();
}

bool SmsSignOverviewPage::event(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || isThemeChange(event)) {
        QPointer<SmsSignOverviewPage> self = this;
        // The rebuild is queued so that it runs after this event has been delivered, not in the
        // middle of its handling. Texts and colours are fixed when the widgets are built, so a
        // language or theme change needs new ones.
        QMetaObject::invokeMethod(
            this, [self] { self ? self->setupContent() : void(); }, Qt::QueuedConnection);
    }
    return AppPage::event(event);
}

const SmsSignContract& SmsSignOverviewPage::contract() const
{
    // Before the first successful load the default contract stands in, so error texts can be
    // produced at any time.
    return overview_ ? overview_->contract : SmsSignContract::defaults();
}

QString SmsSignOverviewPage::status() const
{
    return overview_ && overview_->application ? overview_->application->status : QString();
}

void SmsSignOverviewPage::showError(const std::exception_ptr& error)
{
    Hud::error(SmsSignTexts::error(L10n::current(), error, contract()));
}

// Shared ending for failed actions: the message is shown and the buttons become usable again.
void SmsSignOverviewPage::fail(const std::exception_ptr& error)
{
    showError(error);
    setBusy(false);
}

// Fetches the overview and redraws the page. A failure is not thrown to the caller: it is kept in
// error_, or dropped when silent is set, so callers that want to report it must look at error_
// afterwards.
QCoro::Task<void> SmsSignOverviewPage::load(bool silent)
{
    // Only one request runs at a time. A second caller returns immediately and does not wait for
    // the answer of the first, so a poll tick cannot pile up requests behind a slow one.
    if (loading_)
        co_return;
    QPointer<SmsSignOverviewPage> self = this;
    loading_ = true;
    std::exception_ptr failure;
    try {
        const SmsSignOverview answer = co_await gateway_->overview();
        if (self) {
            self->overview_ = answer;
            self->error_ = nullptr;
            self->setupContent();
        }
    } catch (...) {
        // Kept in a local first, because the page may have been destroyed during the wait. Members
        // are touched only after the check on self below.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A silent failure leaves overview_ and error_ as they were, so the page does not change and
    // the next poll tick simply tries again.
    if (failure && !silent) {
        error_ = failure;
        setupContent();
    }
    loading_ = false;
}

QCoro::Task<void> SmsSignOverviewPage::refresh()
{
    QPointer<SmsSignOverviewPage> self = this;
    co_await load();
    // If an overview is already on screen, setupContent() keeps showing it after a failed load, so
    // this message is the only sign of the failure.
    if (self && self->error_)
        self->showError(self->error_);
}

void SmsSignOverviewPage::setBusy(bool on)
{
    busy_ = on;
    // The action buttons take their enabled state from busy_ when they are created, so the content
    // has to be rebuilt for the change to show.
    setupContent();
}

// Opens the application wizard and waits until it is closed. An absent applyId with version 0
// starts a new application; otherwise the given one is continued.
QCoro::Task<void> SmsSignOverviewPage::openApply(std::optional<QString> applyId, qint64 version, QString signName,
                                                 QString usageScene)
{
    // The wizard needs the contract from the overview, so nothing opens before one has been
    // loaded.
    if (!overview_)
        co_return;
    QPointer<SmsSignOverviewPage> self = this;
    auto* apply = new SmsSignApplyPage(
        {overview_->contract, std::move(applyId), version, std::move(signName), std::move(usageScene), gateway_});
    const PageResultValue result = co_await AppNavigator::push(apply, this);
    if (!self)
        co_return;
    // Reloads whatever the wizard returned, and before polling starts, since tick() decides by the
    // status held in overview_.
    co_await self->load();
    if (self && result.isValid() && result.toBool())
        self->startPolling();
}

QCoro::Task<void> SmsSignOverviewPage::create()
{
    co_await openApply(std::nullopt, 0, QString(), QString());
}

// Reads the current detail before opening the wizard, so it starts with the applyId, version and
// texts of that answer and not with those of the possibly older overview.
QCoro::Task<void> SmsSignOverviewPage::edit()
{
    if (busy_)
        co_return;
    QPointer<SmsSignOverviewPage> self = this;
    setBusy(true);
    std::optional<SmsSignDetail> detail;
    try {
        detail = co_await gateway_->detail();
    } catch (...) {
        if (self)
            self->fail(std::current_exception());
        co_return;
    }
    if (!self)
        co_return;
    // Cleared before the wizard opens, so the buttons are not left disabled for as long as it
    // stays open.
    setBusy(false);
    // When the detail no longer holds an application, nothing opens and the page stays as it is.
    if (detail->application)
        co_await openApply(detail->application->applyId, detail->application->version, detail->signName,
                           detail->usageScene);
}

// Cancels the current application after a confirmation, then opens the wizard for a new one with
// the old signature name filled in. Any failure before or during the cancel call ends the method
// through fail(), without opening the wizard.
QCoro::Task<void> SmsSignOverviewPage::cancelAndRestart()
{
    if (!overview_ || !overview_->application || busy_)
        co_return;
    // Taken as a copy, because a load that finishes while the dialog is open replaces overview_.
    // The cancel call then still names the application and version the user was asked about.
    const SmsApplication application = *overview_->application;
    QPointer<SmsSignOverviewPage> self = this;
    const QString title = L10n::text(u"作废并重新申请"_s, u"作廢並重新申請"_s, u"Cancel and apply again"_s);
    const QString message =
        L10n::text(u"作废后无法恢复，之后可以用原签名名称重新申请。确定作废这份申请吗？"_s,
                   u"作廢後無法恢復，之後可以用原簽名名稱重新申請。確定作廢這份申請嗎？"_s,
                   u"Cancelling cannot be undone. You can apply again with the same signature name. "
                   u"Cancel this application?"_s);
    const bool confirmed = co_await Dialogs::ask(message, title, true);
    // busy_ is tested a second time because another action may have started while the dialog was
    // open.
    if (!confirmed || !self || self->busy_)
        co_return;
    setBusy(true);
    // The id names one application at one version: applyId "A1" at version 3 gives "F|A1|3". A
    // repeated attempt finds the same key, while a newer version gets its own.
    const QString operation = u"F|"_s + application.applyId + u'|' + QString::number(application.version);
    QString signName;
    try {
        // Read before the cancel call, so the signature name is already in hand when the
        // application is gone. If this read fails, nothing has been cancelled.
        const SmsSignDetail detail = co_await gateway_->detail();
        if (!self)
            co_return;
        const QString key = self->keys_.keyFor(operation);
        co_await self->gateway_->cancel(application.applyId, application.version, key);
        if (self)
            self->keys_.release(operation);
        signName = detail.signName;
    } catch (const SmsSignException& e) {
        // Only the service's own decision makes the key spent; a lost answer keeps it.
        if (self && !e.code().isEmpty())
            self->keys_.release(operation);
        if (self)
            self->fail(std::current_exception());
        co_return;
    } catch (...) {
        if (self)
            self->fail(std::current_exception());
        co_return;
    }
    if (!self)
        co_return;
    setBusy(false);
    Hud::success(L10n::text(u"已作废"_s, u"已作廢"_s, u"Cancelled"_s));
    // Polling may still be running for the application that was just cancelled; it ends here,
    // before the reload.
    stopPolling();
    co_await load();
    // Only the signature name is carried over; the usage scene starts empty.
    if (self)
        co_await self->openApply(std::nullopt, 0, signName, QString());
}

// Starts a fresh round of automatic refreshing. Calling it during a running round stops the timer
// and counts from zero, so the full limit applies again.
void SmsSignOverviewPage::startPolling()
{
    if (timer_)
        timer_->stop();
    pollTicks_ = 0;
    // Never reset by stopPolling(), so applicationSection() can tell a round that has ended from
    // one that never began.
    pollStarted_ = true;
    autoRefreshing_ = true;
    setupContent();
    // The timer is created and connected only once and then reused. Connecting on each start would
    // run tick() several times per timeout.
    if (!timer_) {
        timer_ = new QTimer(this);
        timer_->setInterval(SmsSignPolling::kInterval);
        QPointer<SmsSignOverviewPage> self = this;
        connect(timer_, &QTimer::timeout, this, [self] {
            launchDetached([self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->tick();
            });
        });
    }
    timer_->start();
}

bool SmsSignOverviewPage::stillPolling(const QString& status, std::chrono::milliseconds elapsed) const
{
    return SmsSignPolling::shouldAutoPoll(status, elapsed) && elapsed < SmsSignPolling::kLimit;
}

QCoro::Task<void> SmsSignOverviewPage::tick()
{
    QPointer<SmsSignOverviewPage> self = this;
    pollTicks_ += 1;
    // Time is counted in ticks, not read from a clock: the third tick stands for three intervals.
    // Ticks that arrive while a load is still running count as well.
    const std::chrono::milliseconds elapsed = SmsSignPolling::kInterval * pollTicks_;
    // Checked before the request, so no further call is made once the limit is reached or the
    // status has left PROCESSING by another way, such as a manual refresh.
    if (!stillPolling(status(), elapsed)) {
        stopPolling();
        co_return;
    }
    // Silent, so a single failed poll shows no error and does not end the round.
    co_await load(true);
    // Checked again with the fresh status, so the polling hint disappears as soon as the
    // application settles and not one interval later.
    if (self && !self->stillPolling(self->status(), elapsed))
        self->stopPolling();
}

void SmsSignOverviewPage::stopPolling()
{
    if (timer_)
        timer_->stop();
    // Rebuilds only if a round was running, so a call without one, as cancelAndRestart() may make,
    // does not redraw the page.
    if (autoRefreshing_) {
        autoRefreshing_ = false;
        setupContent();
    }
}

// Replaces the whole content with widgets built from the current members. Nothing is updated in
// place, so any change to overview_, error_, busy_ or autoRefreshing_ that should be visible must
// be followed by this call.
void SmsSignOverviewPage::setupContent()
{
    if (content_) {
        layout()->removeWidget(content_);
        content_->hide();
        // Deleted later, not at once: a click on a button inside the old content can lead here
        // through setBusy(), while that button is still emitting its signal.
        content_->deleteLater();
    }
    auto* list = new QWidget;
    list->setObjectName(u"sms-sign-overview-list"_s);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::card, this));
    column->setSpacing(PageLayout::spacingOf(Gap::card, this));
    // The error block appears only while there is no overview. Once one has loaded, a later
    // failure leaves the last known state on screen.
    if (!overview_ && !error_) {
        auto* spinner = new QWidget;
        spinner->setObjectName(u"sms-sign-loading"_s);
        spinner->setMinimumHeight(160);
        new BusyCover(spinner, u"sms-sign-loading-arc"_s,
                      [](const QWidget* w) { return AppTheme::of(w).scheme.primary; });
        column->addWidget(spinner);
    } else if (!overview_) {
        column->addWidget(errorBlock());
    } else {
        column->addWidget(currentSection());
        column->addWidget(applicationSection());
    }
    // Takes up the spare height, so the cards stay at the top of a tall window.
    column->addStretch(1);

    NavScaffoldOptions o;
    o.title = L10n::text(u"自有短信签名"_s, u"自有簡訊簽名"_s, u"Own SMS signature"_s);
    o.body = PageBody::scrolling(list, AppTheme::of(this).components.bodyWidth);
    content_ = new NavScaffold(o);
    layout()->addWidget(content_);
}

QWidget* SmsSignOverviewPage::errorBlock()
{
    // This block is built only without an overview, so there is no contract from the service to
    // take and the defaults are used.
    auto* text = UiText::label(SmsSignTexts::error(L10n::current(), error_, SmsSignContract::defaults()), UiText::kBody,
                               u"sms-sign-error"_s, {.wrap = true, .plain = true}, this);
    text->setAlignment(Qt::AlignHCenter);
    auto* retry = actionButton(refreshText(), u"sms-sign-error-refresh"_s, false);
    QPointer<SmsSignOverviewPage> self = this;
    connect(retry, &QPushButton::clicked, this, [self] {
        launchDetached([self]() -> QCoro::Task<void> {
            if (self)
                co_await self->refresh();
        });
    });
    return PageLayout::column({text, PageLayout::part(retry, 0, Qt::AlignHCenter)}, Gap::item, PageLayout::Inset::card);
}

// Needs a loaded overview, like applicationSection(): both read overview_ without a check, and
// setupContent() calls them only when it is set.
QWidget* SmsSignOverviewPage::currentSection()
{
    auto* card = new SectionCard({});
    card->setObjectName(u"sms-sign-current-section"_s);
    card->addChild(infoTile(L10n::text(u"当前使用的签名"_s, u"目前使用的簽名"_s, u"Signature in use"_s),
                            overview_->activeSignName, u"sms-sign-active"_s, this));
    return card;
}

QWidget* SmsSignOverviewPage::applicationSection()
{
    auto* card = new SectionCard(
        {.title = L10n::text(u"申请进度"_s, u"申請進度"_s, u"Application progress"_s), .dividers = true});
    card->setObjectName(u"sms-sign-application-section"_s);
    const S& s = L10n::current();
    const std::optional<SmsApplication>& a = overview_->application;
    if (a) {
        card->addChild(infoTile(L10n::text(u"申请状态"_s, u"申請狀態"_s, u"Status"_s),
                                SmsSignTexts::status(s, a->status), u"sms-sign-status"_s, this));
        card->addChild(infoTile(L10n::text(u"当前阶段"_s, u"目前階段"_s, u"Stage"_s), SmsSignTexts::stage(s, a->stage),
                                u"sms-sign-stage"_s, this));
        // An empty reason gets no tile, in line with SmsSignView::from(), which treats it like a
        // missing one.
        if (a->reason && !a->reason->isEmpty())
            card->addChild(
                infoTile(L10n::text(u"原因"_s, u"原因"_s, u"Reason"_s), *a->reason, u"sms-sign-reason"_s, this));
    }
    // Also covers the case without an application: the view then offers only creation.
    const SmsSignView view = SmsSignView::from(a);
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::row, this));
    column->setSpacing(PageLayout::spacingOf(Gap::item, this));
    column->addWidget(
        UiText::label(SmsSignTexts::notice(s, view, a ? a->reason : std::nullopt,
                                           a ? a->requiresNewApplicationHint : std::nullopt, overview_->activeSignName),
                      UiText::kBody, u"sms-sign-notice"_s, {.wrap = true, .plain = true}, this));
    // At most one of the two hints is shown. The second needs an earlier round and a view that
    // still offers refreshing, so it is absent once the application is, for example, available.
    if (autoRefreshing_) {
        column->addWidget(UiText::label(
            L10n::text(u"正在自动刷新进度…"_s, u"正在自動重新整理進度…"_s, u"Refreshing progress automatically..."_s),
            UiText::kSmall, u"sms-sign-polling"_s, {.wrap = true, .plain = true}, this));
    } else if (view.canRefresh && pollStarted_) {
        column->addWidget(UiText::label(
            L10n::text(u"已停止自动刷新，请点“刷新进度”查看最新状态。"_s,
                       u"已停止自動重新整理，請點「重新整理進度」查看最新狀態。"_s,
                       u"Automatic refresh stopped. Tap \"Refresh progress\" to see the latest status."_s),
            UiText::kSmall, u"sms-sign-poll-stopped"_s, {.wrap = true, .plain = true}, this));
    }

    auto* actions = new QWidget;
    actions->setObjectName(u"sms-sign-actions"_s);
    auto* flow =
        new FlowLayout(actions, PageLayout::spacingOf(Gap::item, this), PageLayout::spacingOf(Gap::item, this));
    flow->setContentsMargins(0, 0, 0, 0);
    QPointer<SmsSignOverviewPage> self = this;
    // Adds one action to the row. The click handler holds the page through a QPointer and checks
    // it before running the action, and the button stays disabled while another action is busy.
    auto add = [&](PaintedButton* b, auto run) {
        b->setEnabled(!busy_);
        connect(b, &QPushButton::clicked, this, [self, run] {
            launchDetached([self, run]() -> QCoro::Task<void> {
                if (self)
                    co_await run(self.data());
            });
        });
        flow->addWidget(b);
    };
    const QString cancelText = L10n::text(u"作废并重新申请"_s, u"作廢並重新申請"_s, u"Cancel and apply again"_s);
    auto cancel = [](SmsSignOverviewPage* p) { return p->cancelAndRestart(); };
    // A prominent cancel comes first and filled, an ordinary one last and outlined. The two
    // conditions exclude each other, so there is at most one button with this object name.
    if (view.canCancel && view.cancelProminent)
        add(actionButton(cancelText, u"sms-sign-action-cancel"_s, true), cancel);
    if (view.canCreate)
        add(actionButton(view.notice == SmsSignNotice::available
                             ? L10n::text(u"更换签名"_s, u"更換簽名"_s, u"Change signature"_s)
                             : L10n::text(u"申请自有签名"_s, u"申請自有簽名"_s, u"Apply for own signature"_s),
                         u"sms-sign-action-create"_s, true),
            [](SmsSignOverviewPage* p) { return p->create(); });
    // The view allows editing only for DRAFT and NEEDS_CORRECTION, so the second caption always
    // belongs to an application sent back for correction.
    if (view.canEdit)
        add(actionButton(a && a->status == u"DRAFT" ? L10n::text(u"继续编辑"_s, u"繼續編輯"_s, u"Continue editing"_s)
                                                    : L10n::text(u"补正资料"_s, u"補正資料"_s, u"Correct details"_s),
                         u"sms-sign-action-edit"_s, true),
            [](SmsSignOverviewPage* p) { return p->edit(); });
    // Unlike a poll tick, this goes through refresh(), so a failed request is reported to the
    // user.
    if (view.canRefresh)
        add(actionButton(refreshText(), u"sms-sign-action-refresh"_s, false),
            [](SmsSignOverviewPage* p) { return p->refresh(); });
    if (view.canCancel && !view.cancelProminent)
        add(actionButton(cancelText, u"sms-sign-action-cancel"_s, false), cancel);
    column->addWidget(actions);
    card->addChild(box);
    return card;
}

namespace {

// The group-SMS pages open the overview by its name.
[[maybe_unused]] const bool kSmsSignOverviewRoute =
    PageRoutes::add(u"SmsSignOverviewPage"_s, [](const JsonMap&) -> AppPage* { return new SmsSignOverviewPage; });

} // namespace
