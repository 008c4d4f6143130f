/*
 * Shows one group-SMS batch and lets the user withdraw it. Reads go through feed_, whose callback
 * copies the newest batch into batch_ and calls setupContent(), which rebuilds the page from
 * batch_, feed_ and the two flags withdrawing_ and checking_. A withdrawal runs withdraw(), then
 * stillWaiting() to read the batch again, then sendWithdrawal(), which may check and send a second
 * time when the answer was lost. The page can be closed during any of these waits, so the
 * coroutines hold it by QPointer and test that before touching members again.
 */
#include "features/sms_group/sms_group_batch_detail_page.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"
#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/divider.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/host_cover.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/utils/detached_task.h"
#include "features/sms_group/sms_group_batch_query.h"
#include "features/sms_group/sms_group_texts.h"
#include "features/sms_group/sms_group_widgets.h"
#include "features/sms_sign/sms_sign_errors.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;
using namespace PageLayout;
using SmsGroupWidgets::ButtonKind;

namespace {

constexpr int kBatchDetailBodyWidth = 800;
// Fixed so that the values of all labelled lines start at the same distance from the edge,
// whatever the label's length.
constexpr int kLabelWidth = 88;

// The send records of the signature area open a batch by name, with its identifier.
[[maybe_unused]] const bool kSmsGroupBatchDetailRoute =
    PageRoutes::add(u"SmsGroupBatchDetailPage"_s, [](const JsonMap& argument) {
        // A missing or non-text value falls back to the same hours the constructor takes by
        // default. The null gateway passed below makes the page create its own at first use.
        const QString start =
            argument.value(u"SubmitStart"_s).isString() ? argument.value(u"SubmitStart"_s).stringValue() : u"08:00"_s;
        const QString end =
            argument.value(u"SubmitEnd"_s).isString() ? argument.value(u"SubmitEnd"_s).stringValue() : u"19:50"_s;
        return new SmsGroupBatchDetailPage(argument.value(u"BatchId"_s).stringValue(), nullptr, start, end);
    });

// Told as a success by stillWaiting(), since the state the user asked for is already reached.
QString alreadyWithdrawn()
{
    return L10n::text(u"这个批次已经撤销过了，不会重复退还"_s, u"這個批次已經撤銷過了，不會重複退還"_s,
                      u"This batch was already withdrawn and will not be refunded again."_s);
}

// Told as an error by stillWaiting() for a status that is neither WAIT_TEMPLATE nor WITHDRAWN.
QString passedReview()
{
    return L10n::text(u"该群发已通过模板审核，不能撤销"_s, u"該群發已通過範本審核，不能撤銷"_s,
                      u"This batch has passed template review and cannot be withdrawn."_s);
}

// A labelled line: the label in a narrow column, the value selectable.
QWidget* infoLine(const QString& label, const QString& value, const QString& name)
{
    QLabel* l = UiText::label(label, UiText::kMuted, name + u"-label"_s, {.wrap = true, .selectable = true});
    l->setFixedWidth(kLabelWidth);
    l->setWordWrap(true);
    QLabel* v = UiText::label(value, UiText::kBody, name, {.wrap = true, .selectable = true});
    v->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return row({part(l, 0, Qt::AlignTop), part(v, 1)}, Gap::item);
}

// Plain digits without grouping, the same in each language: 12000 gives "12000".
QString num(qint64 v)
{
    return QString::number(v);
}

// The batch's identifier with its status beside it.
QWidget* titleRow(const SmsGroupBatch& b, const AppTheme& theme)
{
    QLabel* id = UiText::label(L10n::text(u"批次 "_s + b.id, u"批次 "_s + b.id, u"Batch "_s + b.id), UiText::kTitle,
                               u"sms-batch-detail-id"_s, {.wrap = true, .selectable = true});
    auto* status = new QLabel(SmsGroupTexts::batchStatus(L10n::current(), b.status, b.statusText));
    status->setObjectName(u"sms-batch-detail-status"_s);
    // The colour is taken from the theme at build time; event() rebuilds the page on a theme
    // change, which renews it.
    UiText::apply(status, theme, UiText::withWeight(theme.textTheme.bodyMedium, 600), theme.scheme.primary);
    return row({part(id, 1), part(status, 0, Qt::AlignVCenter)}, Gap::item);
}

// What was sent, how, to how many, and when it was made.
void addFacts(QList<QWidget*>& lines, const SmsGroupBatch& b)
{
    // The full text wins; the preview stands in when the answer carried no content.
    lines << infoLine(L10n::text(u"短信内容"_s, u"簡訊內容"_s, u"Message"_s),
                      b.content.isEmpty() ? b.preview : b.content, u"sms-batch-detail-content"_s);
    // Any mode other than PRESUBMIT, an empty one included, reads as "Send now".
    lines << infoLine(L10n::text(u"发送方式"_s, u"發送方式"_s, u"Mode"_s),
                      b.confirmMode == u"PRESUBMIT" ? L10n::text(u"预提交"_s, u"預提交"_s, u"Pre-submit"_s)
                                                    : L10n::text(u"立即发送"_s, u"立即發送"_s, u"Send now"_s),
                      u"sms-batch-detail-mode"_s);
    // Members and messages differ because a text can take several segments: 3 members at 2
    // segments each read "3 members, 6 messages".
    lines << UiText::label(L10n::text(num(b.recipientCount) + u" 位会员，共 "_s + num(b.totalSegments) + u" 条"_s,
                                      num(b.recipientCount) + u" 位會員，共 "_s + num(b.totalSegments) + u" 條"_s,
                                      num(b.recipientCount) + u" members, "_s + num(b.totalSegments) + u" messages"_s),
                           UiText::kBody, u"sms-batch-detail-recipients"_s, {.wrap = true, .selectable = true});
    lines << infoLine(L10n::text(u"创建时间"_s, u"建立時間"_s, u"Created"_s), b.createTime,
                      u"sms-batch-detail-created"_s);
}

// Who confirmed, created and consented, each only when known.
void addPeople(QList<QWidget*>& lines, const SmsGroupBatch& b)
{
    if (!b.confirmTime.isEmpty())
        lines << infoLine(L10n::text(u"确认时间"_s, u"確認時間"_s, u"Confirmed"_s), b.confirmTime,
                          u"sms-batch-detail-confirmed"_s);
    if (!b.creatorName.isEmpty())
        lines << infoLine(L10n::text(u"发起人"_s, u"發起人"_s, u"Created by"_s), b.creatorName,
                          u"sms-batch-detail-creator"_s);
    // The name decides whether the line appears. Without a consent time the joined text would end
    // in a blank, which trimmed() takes off.
    if (!b.consentUserName.isEmpty())
        lines << infoLine(L10n::text(u"同意声明"_s, u"同意聲明"_s, u"Consent given by"_s),
                          (b.consentUserName + u' ' + b.consentTime).trimmed(), u"sms-batch-detail-consent"_s);
}

// Reasons with a count of zero are left out, and the line is dropped when none remains: counts of
// 2 and 0 give one entry, two zeros give no line.
void addExcluded(QList<QWidget*>& lines, const SmsGroupBatch& b)
{
    QStringList excluded;
    for (const auto& [reason, count] : b.excluded)
        if (count > 0)
            excluded << SmsGroupTexts::excludeReason(L10n::current(), reason) + u' ' + num(count);
    if (!excluded.isEmpty())
        lines << infoLine(L10n::text(u"已剔除"_s, u"已剔除"_s, u"Excluded"_s), excluded.join(u"，"_s),
                          u"sms-batch-detail-excluded"_s);
}

// The delivery counts, then the refund under way or done.
void addProgress(QList<QWidget*>& lines, const SmsGroupBatch& b)
{
    lines << UiText::label(
        L10n::text(u"已提交 "_s + num(b.submittedCount) + u" · 成功 "_s + num(b.successCount) + u" · 失败 "_s
                       + num(b.failedCount) + u" · 已退还 "_s + num(b.refundedSegments) + u" 条"_s,
                   u"已提交 "_s + num(b.submittedCount) + u" · 成功 "_s + num(b.successCount) + u" · 失敗 "_s
                       + num(b.failedCount) + u" · 已退還 "_s + num(b.refundedSegments) + u" 條"_s,
                   u"Submitted "_s + num(b.submittedCount) + u" · Delivered "_s + num(b.successCount) + u" · Failed "_s
                       + num(b.failedCount) + u" · Refunded "_s + num(b.refundedSegments)),
        UiText::kBody, u"sms-batch-detail-progress"_s, {.wrap = true, .selectable = true});
    // A refund under way takes precedence over the finished form. With 3 of 10 segments back and
    // refunding() true, the line reads "Refunding 3 / 10"; once refunding() is false it reads
    // "Refunded 3", and with nothing refunded there is no line.
    if (b.refunding()) {
        const QString done = num(b.refundedSegments), target = num(b.refundTarget());
        lines << UiText::label(L10n::text(u"退还中 "_s + done + u" / "_s + target + u" 条"_s,
                                          u"退還中 "_s + done + u" / "_s + target + u" 條"_s,
                                          u"Refunding "_s + done + u" / "_s + target),
                               UiText::kTertiary, u"sms-batch-detail-refunding"_s, {.wrap = true, .selectable = true});
    } else if (b.refundedSegments > 0) {
        lines << UiText::label(L10n::text(u"已退还 "_s + num(b.refundedSegments) + u" 条"_s,
                                          u"已退還 "_s + num(b.refundedSegments) + u" 條"_s,
                                          u"Refunded "_s + num(b.refundedSegments)),
                               UiText::kSmall, u"sms-batch-detail-refunded"_s, {.wrap = true, .selectable = true});
    }
}

// One page of the batch; the gateway stays alive while the read is out, whatever becomes of the page.
QCoro::Task<SmsGroupBatchDetail> readBatch(std::shared_ptr<SmsGroupGateway> gateway, QString batchId, int page)
{
    // Both arguments are taken by value and so live in the coroutine's frame; a reference to the
    // page's batchId_ would dangle if the page closed during the read.
    co_return co_await gateway->getBatch(std::move(batchId), page);
}

// SIGN_UNAVAILABLE names the signature as the cause. Any other reason, or a STOPPED batch without
// one, gets the wording that mentions the signature as an example.
QWidget* stoppedLabel(const SmsGroupBatch& b)
{
    const QString text = b.stopReason == u"SIGN_UNAVAILABLE"
        ? L10n::text(
            u"该批次已因短信签名不可用而停止。未发送的短信已作废并退还，已发送的以明细为准。"_s,
            u"該批次已因簡訊簽名不可用而停止。未發送的簡訊已作廢並退還，已發送的以明細為準。"_s,
            u"This batch was stopped because the SMS signature is no longer available. Unsent messages are voided and refunded; see the details for sent ones."_s)
        : L10n::text(
            u"该批次已停止（例如短信签名已不可用）。未发送的短信已作废并退还，已发送的以明细为准。"_s,
            u"該批次已停止（例如簡訊簽名已不可用）。未發送的簡訊已作廢並退還，已發送的以明細為準。"_s,
            u"This batch was stopped (for example, the SMS signature is no longer available). Unsent messages are voided and refunded; see the details for sent ones."_s);
    return UiText::label(text, UiText::kError, u"sms-batch-detail-stopped"_s, {.wrap = true, .selectable = true});
}

} // namespace

// The feed's lambdas capture the page and read its members when they are called. Inside them the
// method is written this->gateway() because the constructor's parameter of the same name hides it.
SmsGroupBatchDetailPage::SmsGroupBatchDetailPage(QString batchId, std::shared_ptr<SmsGroupGateway> gateway,
                                                 QString submitStart, QString submitEnd, QWidget* parent)
    : AppPage(parent), batchId_(std::move(batchId)), gateway_(std::move(gateway)), submitStart_(std::move(submitStart)),
      submitEnd_(std::move(submitEnd)),
      feed_(
          this, [this](int page) { return readBatch(this->gateway(), batchId_, page); },
          [this] {
              // Every page answered carries the batch as it stands now.
              if (feed_.lastAnswer())
                  batch_ = feed_.lastAnswer()->batch;
              // Runs with or without an answer. While batch_ is still empty, setupContent()
              // chooses between the error with its retry button and the loading strip.
              setupContent();
          },
          PagedFeed<SmsGroupBatchDetail>::Reload::keepShown)
{
    setObjectName(u"SmsGroupBatchDetailPage"_s);
    // Built once before the first read so that the page has a scaffold and shows the loading strip
    // at once.
    setupContent();
    // A constructor cannot wait, so the first read runs detached; the QPointer covers a page that
    // is gone before the task gets to run.
    launchDetached([self = QPointer<SmsGroupBatchDetailPage>(this)]() -> QCoro::Task<void> {
        if (self)
            co_await self->reload();
    });
}

// Creates the gateway on first call and hands out the same one afterwards. Coroutines copy the
// shared pointer before they wait, so a request does not depend on the page staying alive.
std::shared_ptr<SmsGroupGateway> SmsGroupBatchDetailPage::gateway()
{
    if (!gateway_)
        gateway_ = std::make_shared<SmsGroupApi>();
    return gateway_;
}

QWidget* SmsGroupBatchDetailPage::infoCard()
{
    // Needs batch_ to be set; setupContent() calls this inside its batch_ branch.
    const SmsGroupBatch& b = *batch_;
    QList<QWidget*> lines;
    lines << titleRow(b, AppTheme::of(this));
    addFacts(lines, b);
    addPeople(lines, b);
    addExcluded(lines, b);
    addProgress(lines, b);
    // The time comes from SmsGroupBatchQuery::now(), so a clock put in with setClock() decides
    // this line too.
    if (b.continuesNextDay(SmsGroupBatchQuery::now(), submitStart_, submitEnd_))
        lines << UiText::label(L10n::text(u"将于次日 "_s + submitStart_ + u" 后继续发送"_s,
                                          u"將於次日 "_s + submitStart_ + u" 後繼續發送"_s,
                                          u"Sending continues after "_s + submitStart_ + u" the next day"_s),
                               UiText::kTertiary, u"sms-batch-detail-next-day"_s, {.wrap = true, .selectable = true});
    // Either sign is enough: a stop reason brings the notice even when the status is not STOPPED.
    if (b.status == u"STOPPED" || !b.stopReason.isEmpty())
        lines << stoppedLabel(b);
    // Set by sendWithdrawal() once an answer was lost, and cleared at the end of withdraw().
    if (checking_)
        lines << UiText::label(L10n::text(u"撤销请求超时，正在确认结果…"_s, u"撤銷請求逾時，正在確認結果…"_s,
                                          u"The cancel request timed out. Checking the result…"_s),
                               UiText::kSmall, u"sms-batch-cancel-checking"_s, {.wrap = true, .selectable = true});
    // canCancel() decides whether the button exists at all; withdrawing_ merely disables it while
    // a withdrawal runs.
    if (b.canCancel())
        lines << withdrawRow();
    auto* card = new SectionCard({});
    auto* body = new QWidget;
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(marginsOf(Inset::row, body));
    v->setSpacing(spacingOf(Gap::tight, body));
    for (QWidget* w : lines)
        v->addWidget(w);
    card->addChild(body);
    return card;
}

QWidget* SmsGroupBatchDetailPage::withdrawRow()
{
    QPointer<SmsGroupBatchDetailPage> self = this;
    auto* withdraw =
        new PaintedButton(L10n::text(u"撤销群发"_s, u"撤銷群發"_s, u"Withdraw batch"_s),
                          PaintedButton::outlinedLook([](const QWidget* w) { return AppTheme::of(w).scheme.error; },
                                                      [](const QWidget* w) { return AppTheme::of(w).scheme.error; }));
    withdraw->setObjectName(u"sms-batch-cancel"_s);
    withdraw->setFocusPolicy(Qt::StrongFocus);
    // Each rebuild makes a new button, so its state has to come from the flag; disabling the old
    // button would be lost at the next setupContent().
    withdraw->setEnabled(!withdrawing_);
    connect(withdraw, &QPushButton::clicked, this, [self] {
        launchDetached([self]() -> QCoro::Task<void> {
            if (self)
                co_await self->withdraw();
        });
    });
    return row({withdraw, stretch()});
}

QWidget* SmsGroupBatchDetailPage::itemsCard()
{
    const AppTheme& theme = AppTheme::of(this);
    // The feed's total, not the number of lines loaded: the title can read 45 while 20 lines stand
    // below it.
    const QString total = QString::number(feed_.total());
    auto* card = new SectionCard(
        {.title = L10n::text(u"发送明细（共 "_s + total + u" 条）"_s, u"發送明細（共 "_s + total + u" 條）"_s,
                             u"Details ("_s + total + u")"_s)});
    if (card->titleLabel())
        card->titleLabel()->setObjectName(u"sms-batch-items-title"_s);
    const QList<SmsGroupBatchItem>& items = feed_.items();
    for (const SmsGroupBatchItem& item : items) {
        // A divider goes above each line but the first. The test compares addresses, so the loop
        // must keep taking items by reference; a copy would never match.
        if (&item != &items.first())
            card->addChild(divider());
        const QString seq = QString::number(item.seq);
        auto* rowWidget = new QWidget;
        // The sequence number is part of the object names, which tells the widgets of one line
        // from those of the next.
        rowWidget->setObjectName(u"sms-batch-item-"_s + seq);
        auto* h = new QHBoxLayout(rowWidget);
        h->setContentsMargins(marginsOf(Inset::row, rowWidget));
        h->setSpacing(spacingOf(Gap::item, rowWidget));
        QLabel* lead =
            UiText::label(seq, UiText::kMuted, u"sms-batch-item-seq-"_s + seq, {.wrap = true, .selectable = true});
        // Overrides the wrapping asked for above, so that a number of several digits stays on one
        // line.
        lead->setWordWrap(false);
        auto* text = new QVBoxLayout;
        text->setSpacing(spacingOf(Gap::hair, rowWidget));
        text->addWidget(UiText::label(item.mobile, UiText::kBody, u"sms-batch-item-mobile-"_s + seq,
                                      {.wrap = true, .selectable = true}));
        if (!item.failReason.isEmpty()) {
            QLabel* reason = UiText::label(item.failReason, UiText::kSmall, u"sms-batch-item-reason-"_s + seq,
                                           {.wrap = true, .selectable = true});
            UiText::apply(reason, UiText::kError);
            UiText::apply(reason, theme, theme.textTheme.bodySmall, theme.scheme.error);
            text->addWidget(reason);
        }
        const bool bad = item.status == u"FAILED" || item.status == u"VOID";
        auto* status = new QLabel(SmsGroupTexts::itemStatus(L10n::current(), item));
        status->setObjectName(u"sms-batch-item-status-"_s + seq);
        UiText::apply(status, theme, theme.textTheme.bodyMedium,
                      bad ? theme.scheme.error : theme.scheme.onSurfaceVariant);
        h->addWidget(lead, 0, Qt::AlignTop);
        // The text column takes all spare width, which keeps the number at the left edge and the
        // status at the right.
        h->addLayout(text, 1);
        h->addWidget(status, 0, Qt::AlignTop);
        card->addChild(rowWidget);
    }
    if (items.isEmpty()) {
        QLabel* empty = UiText::label(L10n::text(u"暂无明细"_s, u"暫無明細"_s, u"No details yet"_s), UiText::kMuted,
                                      u"sms-batch-items-empty"_s, {.wrap = true, .selectable = true});
        empty->setAlignment(Qt::AlignCenter);
        card->addChild(empty);
    }
    if (feed_.hasMore()) {
        QPointer<SmsGroupBatchDetailPage> self = this;
        auto* more = SmsGroupWidgets::button(L10n::text(u"加载更多"_s, u"載入更多"_s, u"Load more"_s),
                                             u"sms-batch-items-more"_s, ButtonKind::outlined, [self] {
                                                 launchDetached([self]() -> QCoro::Task<void> {
                                                     if (self)
                                                         co_await self->loadMore();
                                                 });
                                             });
        // A rebuild during a read shows the button disabled; loadMore() makes the same test for
        // calls that do not come from it.
        more->setEnabled(!feed_.loading());
        card->addChild(row({stretch(), more, stretch()}, Gap::none, Inset::row));
    }
    return card;
}

// Rebuilds the whole content from the members, so anything that must survive belongs in a member
// and not in a widget. A known batch comes first: a later read that fails leaves it on screen, and
// the error with its retry button appears only while no batch has been read.
void SmsGroupBatchDetailPage::setupContent()
{
    QList<QWidget*> parts;
    if (batch_) {
        parts << infoCard() << itemsCard();
    } else if (feed_.error()) {
        QPointer<SmsGroupBatchDetailPage> self = this;
        auto* retry = SmsGroupWidgets::button(L10n::text(u"重试"_s, u"重試"_s, u"Retry"_s), u"sms-batch-detail-retry"_s,
                                              ButtonKind::outlined, [self] {
                                                  launchDetached([self]() -> QCoro::Task<void> {
                                                      if (self)
                                                          co_await self->reload();
                                                  });
                                              });
        QLabel* text = UiText::label(SmsGroupTexts::error(L10n::current(), feed_.error()), UiText::kError,
                                     u"sms-batch-detail-error"_s, {.wrap = true, .selectable = true});
        text->setAlignment(Qt::AlignCenter);
        parts << text << row({stretch(), retry, stretch()});
    } else {
        parts << BusyCover::strip(u"sms-batch-detail-loading"_s);
    }
    QWidget* content = SmsGroupWidgets::pageColumn(parts, u"sms-batch-detail"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"批次详情"_s, u"批次詳情"_s, u"Batch details"_s);
    o.body = PageBody::scrolling(content, kBatchDetailBodyWidth);
    // The scaffold in place is handed in and the one returned is kept for the next rebuild;
    // event() also takes a non-null scaffold_ as the sign that the page was built.
    scaffold_ = SmsGroupWidgets::remount(this, scaffold_, o);
}

// Nothing is redrawn here: the feed's callback stores the batch and rebuilds the page.
QCoro::Task<void> SmsGroupBatchDetailPage::reload()
{
    co_await feed_.reload();
}

QCoro::Task<void> SmsGroupBatchDetailPage::loadMore()
{
    if (feed_.loading() || !feed_.hasMore())
        co_return;
    QPointer<SmsGroupBatchDetailPage> self = this;
    // Remembered before the wait. If the feed has moved to another generation by the time this
    // read returns, its error is no longer reported as belonging to this request.
    const int generation = feed_.generation();
    co_await feed_.loadMore();
    // A further page that failed leaves the lines as they were and is only told.
    if (self && generation == feed_.generation() && feed_.error())
        launchDetached([text = SmsGroupTexts::error(L10n::current(), feed_.error())] { return Hud::error(text); });
}

// Reads page 1 straight from the gateway, so the feed's lines are not touched. False also means
// that the user has been told why or the page is gone, so callers add no message. A failed read
// throws through to withdraw().
QCoro::Task<bool> SmsGroupBatchDetailPage::stillWaiting()
{
    QPointer<SmsGroupBatchDetailPage> self = this;
    const std::shared_ptr<SmsGroupGateway> g = gateway();
    const QString id = batchId_;
    const SmsGroupBatchDetail detail = co_await g->getBatch(id, 1);
    if (!self)
        co_return false;
    const QString status = detail.batch.status;
    if (status == u"WAIT_TEMPLATE")
        co_return true;
    // After a lost answer this is also how a withdrawal that did go through is recognised.
    if (status == u"WITHDRAWN")
        launchDetached([] { return Hud::success(alreadyWithdrawn()); });
    else
        launchDetached([] { return Hud::error(passedReview()); });
    // The status differs from what a withdrawal needs, so the page is read again to show the new
    // state and drop a button that no longer applies.
    co_await reload();
    co_return false;
}

// Sends the withdrawal and sorts the outcome into done, refused or unknown. `mayCheck` is true for
// the first send and false for the second, which bounds the repetition: timeout, check says
// WAIT_TEMPLATE, second send, and another timeout is thrown to withdraw().
QCoro::Task<void> SmsGroupBatchDetailPage::sendWithdrawal(bool mayCheck)
{
    QPointer<SmsGroupBatchDetailPage> self = this;
    const std::shared_ptr<SmsGroupGateway> g = gateway();
    const QString id = batchId_;
    // Captures the gateway and the identifier, not the page, so the action can be called again
    // without touching a page that has closed.
    const std::function<QCoro::Task<SmsGroupCancelResult>()> action = [g, id] { return g->cancelBatch(id); };
    const std::function<bool()> stillShown = [self] { return !self.isNull(); };
    std::optional<SmsGroupCancelResult> result;
    // C++ allows no co_await inside a catch block, so the exception is kept and dealt with after
    // it.
    std::exception_ptr failure;
    bool unsure = false;
    try {
        QCoro::Task<SmsGroupCancelResult> attempt = retryOnDatabaseError(action, stillShown);
        result = co_await std::move(attempt);
    } catch (const SmsSignException& e) {
        failure = std::current_exception();
        // An error code counts as the server's refusal. Without a code, or with another kind of
        // exception below, it is unknown whether the batch was withdrawn.
        unsure = e.code().isEmpty();
    } catch (...) {
        failure = std::current_exception();
        unsure = true;
    }
    if (!self)
        co_return;
    if (result) {
        const QString n = QString::number(result->refundSegments);
        // The count is captured as text, so the message does not need the page.
        launchDetached([n] {
            return Hud::success(
                L10n::text(u"已撤销，"_s + n + u" 条正在退还，退还需要一些时间"_s,
                           u"已撤銷，"_s + n + u" 條正在退還，退還需要一些時間"_s,
                           u"Withdrawn. "_s + n + u" messages are being refunded, which takes a while."_s));
        });
        co_await reload();
        co_return;
    }
    // A clear refusal, or a second failure of any kind, goes to withdraw(), which shows it.
    // `failure` is set here, because no result means one of the handlers ran.
    if (!unsure || !mayCheck)
        std::rethrow_exception(failure);
    // The answer was lost: the batch says whether the withdrawal went through.
    checking_ = true;
    // Shows the checking line before the batch is read again.
    setupContent();
    // Sending again is right only while the batch still waits for its template; otherwise
    // stillWaiting() has already told the outcome.
    if (!co_await stillWaiting())
        co_return;
    if (!self)
        co_return;
    co_await sendWithdrawal(false);
}

// Owns withdrawing_ and checking_ for the whole run and is where errors of the steps below are
// caught and shown.
QCoro::Task<void> SmsGroupBatchDetailPage::withdraw()
{
    if (withdrawing_)
        co_return;
    QPointer<SmsGroupBatchDetailPage> self = this;
    const bool confirmed = co_await Dialogs::ask(
        L10n::text(
            u"撤销后这个批次的短信不会发送，已扣的条数会全部退还，模板继续审核。确定撤销吗？"_s,
            u"撤銷後這個批次的簡訊不會發送，已扣的條數會全部退還，範本繼續審核。確定撤銷嗎？"_s,
            u"The messages in this batch will not be sent and every deducted message will be refunded. The template keeps being reviewed. Withdraw this batch?"_s),
        L10n::text(u"撤销群发"_s, u"撤銷群發"_s, u"Withdraw batch"_s), true);
    // Tested again because the flag is set only after the dialog: a second call may have started
    // while this one was waiting for its answer.
    if (!confirmed || !self || withdrawing_)
        co_return;
    withdrawing_ = true;
    // Redraws with the button disabled before the first request goes out.
    setupContent();
    std::exception_ptr failure;
    try {
        if (co_await stillWaiting() && self)
            co_await sendWithdrawal(true);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        launchDetached([text = SmsGroupTexts::error(L10n::current(), failure)] { return Hud::error(text); });
        // Read again after a failure, since the batch may have changed on the server all the same.
        // The flag is still set, so the button stays disabled meanwhile.
        co_await reload();
        if (!self)
            co_return;
    }
    withdrawing_ = false;
    checking_ = false;
    // The reloads above redrew the page with the flags still set; without this last rebuild the
    // button would stay disabled and the checking line would remain.
    setupContent();
}

bool SmsGroupBatchDetailPage::event(QEvent* e)
{
    const bool handled = AppPage::event(e);
    // Texts and colours are fixed when the widgets are built, so a change of theme or language
    // needs a rebuild. Before the first build scaffold_ is null and there is nothing to renew.
    if ((isThemeChange(e) || e->type() == QEvent::LanguageChange) && scaffold_)
        setupContent();
    return handled;
}
