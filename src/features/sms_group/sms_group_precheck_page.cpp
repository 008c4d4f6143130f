/*
 * Runs the pre-check of a campaign as soon as the page opens, shows its figures and leads on to
 * the confirm page. run() sets the state and awaits the gateway, and setupContent() draws the
 * whole page from that state: busy, failed or answered. toConfirm() opens the confirm page and
 * acts on what it returns: it closes this page with a result, runs the pre-check again, or leaves
 * the page as it is. Both coroutines hold a QPointer, because the page may be closed while they
 * wait.
 */
#include "features/sms_group/sms_group_precheck_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/divider.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/host_cover.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/utils/detached_task.h"
#include "features/sms_group/sms_group_confirm_page.h"
#include "features/sms_group/sms_group_texts.h"
#include "features/sms_group/sms_group_widgets.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;
using namespace PageLayout;
using SmsGroupWidgets::ButtonKind;

namespace {

// The layout makes body the parent of the lines, so they are destroyed together with the card.
QWidget* cardBody(QList<QWidget*> lines)
{
    auto* body = new QWidget;
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(marginsOf(Inset::row, body));
    v->setSpacing(spacingOf(Gap::tight, body));
    for (QWidget* w : lines)
        v->addWidget(w);
    return body;
}

} // namespace

SmsGroupPrecheckPage::SmsGroupPrecheckPage(SmsGroupTemplateList list, std::shared_ptr<SmsGroupGateway> gateway,
                                           SmsGroupPrecheckRequest request, QWidget* parent)
    : AppPage(parent), list_(std::move(list)), gateway_(std::move(gateway)), request_(std::move(request))
{
    setObjectName(u"SmsGroupPrecheckPage"_s);
    // Draws once before the request starts, which sets scaffold_ and so lets event() redraw from
    // then on. run() draws again with its loading state.
    setupContent();
    launchDetached([self = QPointer<SmsGroupPrecheckPage>(this)]() -> QCoro::Task<void> {
        if (self)
            co_await self->run();
    });
}

// Builds everything anew from the members on each call, so code that changes them calls this
// afterwards instead of patching single labels.
void SmsGroupPrecheckPage::setupContent()
{
    QList<QWidget*> parts;
    parts << UiText::label(SmsGroupTexts::hint(L10n::current(), request_.mode, list_), UiText::kMuted,
                           u"sms-group-hints"_s, {.wrap = true, .selectable = true});
    // The notice stands above the busy strip, the error or the result alike, and stays until the
    // next run() replaces it.
    if (notice_)
        parts << UiText::label(*notice_, UiText::kError, u"sms-group-precheck-notice"_s,
                               {.wrap = true, .selectable = true});
    // loading_ is tested first because run() keeps the previous result until the new answer is in,
    // and old figures must not show meanwhile.
    if (loading_)
        parts << BusyCover::strip(u"sms-group-precheck-loading"_s);
    else if (error_)
        parts << errorView();
    else if (result_)
        parts << resultView();

    QWidget* content = SmsGroupWidgets::pageColumn(parts, u"sms-group-precheck"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"群发预检"_s, u"群發預檢"_s, u"Broadcast pre-check"_s);
    o.body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth);
    // The old scaffold is handed in and the returned one kept, so that the next call replaces the
    // right one.
    scaffold_ = SmsGroupWidgets::remount(this, scaffold_, o);
}

QList<QWidget*> SmsGroupPrecheckPage::resultView()
{
    // The reference is used only while the widgets are built. The button handlers capture the page
    // instead, since a later run() can replace result_.
    const SmsGroupPrecheck& r = *result_;
    auto n = [](qint64 v) { return QString::number(v); };

    auto* message = new SectionCard({});
    message->addChild(cardBody(
        {UiText::label(r.preview, UiText::kBody, u"sms-group-precheck-preview"_s, {.wrap = true, .selectable = true}),
         UiText::label(L10n::text(n(r.charCount) + u" 字，每人 "_s + n(r.segments) + u" 条"_s,
                                  n(r.charCount) + u" 字，每人 "_s + n(r.segments) + u" 則"_s,
                                  n(r.charCount) + u" characters, "_s + n(r.segments) + u" segment(s) per person"_s),
                       UiText::kSmall, u"sms-group-precheck-length"_s, {.wrap = true, .selectable = true})}));

    QList<QWidget*> lines;
    lines << UiText::label(L10n::text(u"候选会员 "_s + n(r.candidateCount) + u" 位"_s,
                                      u"候選會員 "_s + n(r.candidateCount) + u" 位"_s,
                                      n(r.candidateCount) + u" candidate members"_s),
                           UiText::kBody, u"sms-group-candidate-count"_s, {.wrap = true, .selectable = true});
    lines << UiText::label(L10n::text(u"已剔除 "_s + n(r.excludedTotal()) + u" 位"_s,
                                      u"已剔除 "_s + n(r.excludedTotal()) + u" 位"_s,
                                      n(r.excludedTotal()) + u" excluded"_s),
                           UiText::kBody, u"sms-group-excluded-total"_s, {.wrap = true, .selectable = true});
    // Walks the fixed list of reasons and not the answer, so the lines keep one order and a reason
    // without an entry is shown with 0. An entry whose key is not in that list gets no line of its
    // own.
    for (const QString& reason : SmsGroupPrecheck::kExcludeReasons) {
        qint64 count = 0;
        for (const auto& [key, value] : r.excluded)
            if (key == reason)
                count = value;
        const QString text = SmsGroupTexts::excludeReason(L10n::current(), reason);
        QLabel* line =
            UiText::label(L10n::text(text + u"："_s + n(count) + u" 位"_s, text + u"："_s + n(count) + u" 位"_s,
                                     text + u": "_s + n(count)),
                          UiText::kSmall, u"sms-group-excluded-"_s + reason, {.wrap = true, .selectable = true});
        line->setIndent(spacingOf(Gap::section, line));
        lines << line;
    }
    lines << divider();
    lines << SmsGroupWidgets::figureLines(
        r, {u"sms-group-recipient-count"_s, u"sms-group-total-segments"_s, u"sms-group-balance"_s});
    if (!r.affordable) {
        // The number of segments still missing: with 120 needed and a balance of 100 it reads 20.
        const QString shortfall = n(r.totalSegments - r.balance);
        lines << UiText::label(
            L10n::text(u"短信余额不足，还差 "_s + shortfall + u" 条，请先充值。"_s,
                       u"簡訊餘額不足，還差 "_s + shortfall + u" 條，請先儲值。"_s,
                       u"Insufficient SMS balance, "_s + shortfall + u" more needed. Please top up first."_s),
            UiText::kError, u"sms-group-balance-short"_s, {.wrap = true, .selectable = true});
    }
    lines << UiText::label(L10n::text(u"预检有效期至 "_s + r.expireTime, u"預檢有效期至 "_s + r.expireTime,
                                      u"Pre-check valid until "_s + r.expireTime),
                           UiText::kSmall, u"sms-group-precheck-expire"_s, {.wrap = true, .selectable = true});
    auto* figures = new SectionCard({});
    figures->addChild(cardBody(lines));

    QPointer<SmsGroupPrecheckPage> self = this;
    auto* next = SmsGroupWidgets::button(L10n::text(u"下一步：确认发送"_s, u"下一步：確認發送"_s, u"Next: confirm"_s),
                                         u"sms-group-to-confirm"_s, ButtonKind::filled, [self] {
                                             launchDetached([self]() -> QCoro::Task<void> {
                                                 if (self)
                                                     co_await self->toConfirm();
                                             });
                                         });
    // When the balance is too low, only the second button, which runs the pre-check again, can be
    // used.
    next->setEnabled(r.affordable);
    auto* again = SmsGroupWidgets::button(L10n::text(u"重新预检"_s, u"重新預檢"_s, u"Re-run pre-check"_s),
                                          u"sms-group-reprecheck"_s, ButtonKind::outlined, [self] {
                                              launchDetached([self]() -> QCoro::Task<void> {
                                                  if (self)
                                                      co_await self->run();
                                              });
                                          });
    return {message, figures, row({stretch(), again, next}, Gap::item)};
}

// Shows the failure with two ways on. Going back closes the page without a value, so the opener
// gets no campaign result; the other button runs the same request again.
QWidget* SmsGroupPrecheckPage::errorView()
{
    const SmsGroupErrorContext context{10, list_.submitStart, list_.submitEnd};
    QPointer<SmsGroupPrecheckPage> self = this;
    auto* back = SmsGroupWidgets::button(L10n::text(u"返回修改选择"_s, u"返回修改選擇"_s, u"Back to selection"_s),
                                         u"sms-group-precheck-back"_s, ButtonKind::outlined, [self] {
                                             if (self)
                                                 AppNavigator::pop(self);
                                         });
    auto* retry = SmsGroupWidgets::button(L10n::text(u"重新预检"_s, u"重新預檢"_s, u"Re-run pre-check"_s),
                                          u"sms-group-precheck-retry"_s, ButtonKind::text, [self] {
                                              launchDetached([self]() -> QCoro::Task<void> {
                                                  if (self)
                                                      co_await self->run();
                                              });
                                          });
    auto* card = new SectionCard({});
    card->addChild(cardBody({UiText::label(SmsGroupTexts::error(L10n::current(), error_, context), UiText::kError,
                                           u"sms-group-precheck-error"_s, {.wrap = true, .selectable = true}),
                             row({back, retry, stretch()}, Gap::item)}));
    return card;
}

// Starts a pre-check and draws the page twice: at once in its loading state, and again when the
// answer or the failure is there. It may be called while an earlier run is still waiting; the
// newest one wins.
QCoro::Task<void> SmsGroupPrecheckPage::run(std::optional<QString> notice)
{
    QPointer<SmsGroupPrecheckPage> self = this;
    // Each run remembers its own number. If run 1 is still waiting when run 2 starts, runs_ is 2,
    // and the answer to run 1 is dropped below because 1 is not 2.
    const int run = ++runs_;
    loading_ = true;
    error_ = nullptr;
    notice_ = std::move(notice);
    setupContent();
    // Local copies keep the gateway and the request alive during the call even if the page is
    // destroyed.
    const std::shared_ptr<SmsGroupGateway> gateway = gateway_;
    const SmsGroupPrecheckRequest request = request_;
    std::optional<SmsGroupPrecheck> answer;
    std::exception_ptr failure;
    try {
        answer = co_await gateway->precheck(request);
    } catch (...) {
        failure = std::current_exception();
    }
    // An outdated run must leave loading_ alone as well, because the newer run is still waiting
    // and will clear it.
    if (!self || run != runs_)
        co_return;
    if (failure) {
        // Dropping the old result makes toConfirm() return at once after a failure, so nothing is
        // confirmed on outdated figures. In the other case error_ is already empty, as it was
        // cleared at the start.
        result_.reset();
        error_ = failure;
    } else {
        result_ = answer;
    }
    loading_ = false;
    setupContent();
}

// Opens the confirm page with the current result and waits until it closes. What it hands back
// decides whether this page closes too, checks again or stays.
QCoro::Task<void> SmsGroupPrecheckPage::toConfirm()
{
    // confirming_ stops a second click from pushing another confirm page, and loading_ stops a
    // click that arrives after a new run has begun.
    if (!result_ || loading_ || confirming_)
        co_return;
    QPointer<SmsGroupPrecheckPage> self = this;
    confirming_ = true;
    auto* page = new SmsGroupConfirmPage(list_, gateway_, request_.mode, *result_);
    const PageResultValue outcome = co_await AppNavigator::push(page, this);
    if (!self)
        co_return;
    // Cleared only after the page is known to be alive, and before the returns below, so that the
    // button works again whichever way the confirm page was left.
    confirming_ = false;
    // Closing the confirm page without an outcome leaves the present figures on screen and starts
    // no new check.
    if (!outcome.canConvert<SmsGroupConfirmOutcome>())
        co_return;
    const SmsGroupConfirmOutcome got = outcome.value<SmsGroupConfirmOutcome>();
    // A result closes this page as well and is passed on to the page that opened it.
    if (got.result) {
        AppNavigator::pop(this, QVariant::fromValue(*got.result));
        co_return;
    }
    std::optional<QString> notice;
    // The error is wrapped in an exception_ptr because the text function takes one; errorView()
    // builds its message through the same function.
    if (got.error) {
        const SmsGroupErrorContext context{10, list_.submitStart, list_.submitEnd};
        notice = SmsGroupTexts::error(L10n::current(), std::make_exception_ptr(*got.error), context);
    }
    // An outcome without a result leads to a fresh pre-check. The message of the confirm page, if
    // there is one, goes along as the notice, since run() would otherwise wipe it.
    co_await run(notice);
}

bool SmsGroupPrecheckPage::event(QEvent* e)
{
    const bool handled = AppPage::event(e);
    // Texts and colours are fixed when the widgets are built, so a change of language or theme
    // needs a full redraw. No new request is sent. Before the first draw scaffold_ is null and
    // there is nothing to redraw.
    if ((isThemeChange(e) || e->type() == QEvent::LanguageChange) && scaffold_)
        setupContent();
    return handled;
}
