/*
 * Shows a filterable, paged list of batches and rebuilds the whole page from its fields when they
 * change. A filter action replaces query_ first and then calls reload, because the feed's loader
 * turns query_ into request parameters when a page is asked for. After a successful reload a
 * second, smaller request may look for older batches that still wait for template review, and a
 * hit adds a line above the list. Coroutines that touch members after a wait hold a QPointer to
 * the page and test it first, and the feed's generation number tells a late answer from a current
 * one.
 */
#include "features/sms_group/sms_group_batches_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/pay/pay_biz_order.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/divider.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/dialogs/host_cover.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_colors.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "features/sms_group/sms_group_batch_detail_page.h"
#include "features/sms_group/sms_group_texts.h"
#include "features/sms_group/sms_group_widgets.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;
using namespace PageLayout;
using SmsGroupWidgets::ButtonKind;

namespace {

constexpr int kBatchesBodyWidth = 960;
constexpr int kStatusWidth = 220;

// Returns the chosen first and last day, or nothing when the dialog was left without a choice. The
// static hook, when set, replaces the dialog completely, and its answer is passed on without the
// clamping below.
QCoro::Task<std::optional<std::pair<QDate, QDate>>> askRange(QWidget* context, QDate first, QDate last, QDate start,
                                                             QDate end)
{
    if (SmsGroupBatchesPage::rangePicker) {
        QCoro::Task<std::optional<std::pair<QDate, QDate>>> answer =
            SmsGroupBatchesPage::rangePicker(context, first, last, start, end);
        co_return co_await std::move(answer);
    }
    const std::optional<std::pair<QDateTime, QDateTime>> picked = co_await showDateRangeDialog(context, start, end);
    if (!picked)
        co_return std::nullopt;
    // The picker's calendars reach further than the list may ask.
    co_return std::pair{std::clamp(picked->first.date(), first, last), std::clamp(picked->second.date(), first, last)};
}

} // namespace

// The feed gets two callbacks: one loads a page of batches, the other rebuilds the page. Both use
// members of this object, so the feed must not outlive it.
SmsGroupBatchesPage::SmsGroupBatchesPage(std::shared_ptr<SmsGroupGateway> gateway, QString submitStart,
                                         QString submitEnd, QWidget* parent)
    : AppPage(parent), gateway_(std::move(gateway)), submitStart_(std::move(submitStart)),
      submitEnd_(std::move(submitEnd)), feed_(
                                            this,
                                            [this](int page) -> QCoro::Task<SmsGroupBatchPage> {
                                                // The query in force when the page is asked for.
                                                const std::shared_ptr<SmsGroupGateway> gateway = gateway_;
                                                // query_ and gateway_ are read before the wait, and
                                                // the local shared_ptr keeps the gateway alive
                                                // during the request even if the page is closed
                                                // meanwhile.
                                                const JsonMap params = query_.toParams(page);
                                                co_return co_await gateway->listBatches(params, page);
                                            },
                                            [this] { setupContent(); })
{
    setObjectName(u"SmsGroupBatchesPage"_s);
    // One reading of the clock feeds both today_ and the first query, so the two cannot fall on
    // different sides of midnight.
    const QDateTime now = SmsGroupBatchQuery::now();
    today_ = now.date();
    query_ = SmsGroupBatchQuery::initial(now);
    setupContent();
    // The page is already built at this point, so the first load runs detached and fills the list
    // later through the feed's rebuild callback.
    launchDetached([self = QPointer<SmsGroupBatchesPage>(this)]() -> QCoro::Task<void> {
        if (self)
            co_await self->reload();
    });
}

// Builds the range button and the status box from query_. Neither control changes the page itself:
// each starts a coroutine that updates query_ and reloads, and the rebuild then creates new
// controls showing the new values.
QWidget* SmsGroupBatchesPage::filterCard()
{
    QPointer<SmsGroupBatchesPage> self = this;
    // query_.today is the end of the chosen range. It equals today_ at first but moves to an
    // earlier day once such a range is applied.
    const QString range = PayBizOrder::dateText(query_.start) + u" ~ "_s + PayBizOrder::dateText(query_.today);
    auto* rangeButton =
        SmsGroupWidgets::button(L10n::text(u"创建时间"_s, u"建立時間"_s, u"Created"_s) + u"  "_s + range,
                                u"sms-batches-range"_s, ButtonKind::outlined, [self] {
                                    launchDetached([self]() -> QCoro::Task<void> {
                                        if (self)
                                            co_await self->pickRange();
                                    });
                                });
    rangeButton->setIcon(UiGlyphs::icon(Glyph::calendar, AppTheme::of(this).scheme.primary, 18));

    auto* statusLabel = UiText::label(L10n::text(u"状态"_s, u"狀態"_s, u"Status"_s), UiText::kMuted,
                                      u"sms-batches-status-label"_s, {.wrap = true, .selectable = true});
    statusLabel->setWordWrap(false);
    auto* status = new QComboBox;
    status->setObjectName(u"sms-batches-status"_s);
    status->setAccessibleName(statusLabel->text());
    status->setFixedWidth(kStatusWidth);
    // The visible text is translated, while the item data keeps the raw status value that goes
    // into the query.
    for (const QString& value : kStatuses)
        status->addItem(value.isEmpty() ? L10n::text(u"全部"_s, u"全部"_s, u"All"_s)
                                        : SmsGroupTexts::batchStatus(L10n::current(), value, value),
                        value);
    // indexOf gives -1 for a status that is not in the list, and max turns that into 0, so the box
    // then falls back to its first entry.
    status->setCurrentIndex(std::max(0, int(kStatuses.indexOf(query_.status))));
    // activated reports a choice by the user and not setCurrentIndex, so restoring the selection
    // during a rebuild starts no new request. The value is read here, before the coroutine starts,
    // because a rebuild may replace the box.
    connect(status, &QComboBox::activated, this, [self, status](int index) {
        const QString value = status->itemData(index).toString();
        launchDetached([self, value]() -> QCoro::Task<void> {
            if (self)
                co_await self->changeStatus(value);
        });
    });
    statusLabel->setBuddy(status);

    auto* card = new SectionCard({});
    auto* body = new QWidget;
    // On a compact window the two controls take a line each.
    builtCompact_ = WindowClass::of(this) == WindowClass::compact;
    auto* flow = new QBoxLayout(builtCompact_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, body);
    flow->setContentsMargins(marginsOf(Inset::row, body));
    flow->setSpacing(spacingOf(Gap::item, body));
    flow->addWidget(rangeButton, 0, Qt::AlignLeft);
    flow->addWidget(row({statusLabel, status}, Gap::tight), 0, Qt::AlignLeft);
    flow->addStretch(1);
    card->addChild(body);
    return card;
}

// Builds one tappable tile, with the texts on the left and the status on the right. The object
// names carry the batch id, so they stay tied to the batch and not to its position in the list.
QWidget* SmsGroupBatchesPage::batchRow(const SmsGroupBatch& b)
{
    QPointer<SmsGroupBatchesPage> self = this;
    // The tap handler needs its own copy of the id: b refers to an item of the feed, which a later
    // reload may replace.
    const QString id = b.id;
    auto* tile = new TapArea(
        [self, id] {
            launchDetached([self, id]() -> QCoro::Task<void> {
                if (self)
                    co_await self->open(id);
            });
        },
        {.keys = true});
    tile->setObjectName(u"sms-batch-"_s + id);
    tile->setFocusPolicy(Qt::StrongFocus);
    tile->setAccessibleName(L10n::text(u"批次 "_s + id, u"批次 "_s + id, u"Batch "_s + id));
    auto n = [](qint64 v) { return QString::number(v); };
    const AppTheme& theme = AppTheme::of(this);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(spacingOf(Gap::hair, tile));
    lines->addWidget(UiText::label(L10n::text(u"批次 "_s + id, u"批次 "_s + id, u"Batch "_s + id), UiText::kTitle,
                                   u"sms-batch-title-"_s + id, {.wrap = true, .selectable = true}));
    auto* preview = new ElidedLabel(b.preview, 2);
    preview->setObjectName(u"sms-batch-preview-"_s + id);
    UiText::apply(preview, theme, theme.textTheme.bodyMedium, theme.scheme.onSurface);
    lines->addWidget(preview);
    lines->addWidget(
        UiText::label(b.createTime + u"  ·  "_s
                          + L10n::text(n(b.recipientCount) + u" 位会员，共 "_s + n(b.totalSegments) + u" 条"_s,
                                       n(b.recipientCount) + u" 位會員，共 "_s + n(b.totalSegments) + u" 條"_s,
                                       n(b.recipientCount) + u" members, "_s + n(b.totalSegments) + u" messages"_s),
                      UiText::kSmall, u"sms-batch-line-"_s + id, {.wrap = true, .selectable = true}));
    lines->addWidget(
        UiText::label(L10n::text(u"已提交 "_s + n(b.submittedCount) + u" · 成功 "_s + n(b.successCount) + u" · 失败 "_s
                                     + n(b.failedCount) + u" · 已退还 "_s + n(b.refundedSegments) + u" 条"_s,
                                 u"已提交 "_s + n(b.submittedCount) + u" · 成功 "_s + n(b.successCount) + u" · 失敗 "_s
                                     + n(b.failedCount) + u" · 已退還 "_s + n(b.refundedSegments) + u" 條"_s,
                                 u"Submitted "_s + n(b.submittedCount) + u" · Delivered "_s + n(b.successCount)
                                     + u" · Failed "_s + n(b.failedCount) + u" · Refunded "_s + n(b.refundedSegments)),
                      UiText::kSmall, u"sms-batch-progress-"_s + id, {.wrap = true, .selectable = true}));

    // The primary colour is the default, so it covers WAIT_TEMPLATE, QUEUED and SENDING as well as
    // a status this code does not know.
    QColor color = theme.scheme.primary;
    if (b.status == u"DONE")
        color = UiColors::success(this);
    else if (b.status == u"STOPPED" || b.status == u"TEMPLATE_REJECTED" || b.status == u"TEMPLATE_SUBMIT_FAILED")
        color = theme.scheme.error;
    else if (b.status == u"WITHDRAWN")
        color = theme.scheme.outline;
    auto* status = new QLabel(SmsGroupTexts::batchStatus(L10n::current(), b.status, b.statusText));
    status->setObjectName(u"sms-batch-status-"_s + id);
    UiText::apply(status, theme, UiText::withWeight(theme.textTheme.bodyMedium, 600), color);

    auto* h = new QHBoxLayout(tile);
    h->setContentsMargins(marginsOf(Inset::row, tile));
    h->setSpacing(spacingOf(Gap::item, tile));
    // The stretch of 1 gives spare width to the text lines, while the status keeps its natural
    // width.
    h->addLayout(lines, 1);
    h->addWidget(status, 0, Qt::AlignTop);
    return tile;
}

// Rebuilds everything from query_, olderWaiting_ and the feed, so a change of state needs no
// update of single widgets. The former scaffold goes to remount, and the returned one must be
// stored for the next rebuild.
void SmsGroupBatchesPage::setupContent()
{
    QPointer<SmsGroupBatchesPage> self = this;
    QList<QWidget*> parts{filterCard()};
    if (olderWaiting_ > 0) {
        const QString count = QString::number(olderWaiting_);
        auto* line = UiText::label(
            L10n::text(
                u"另有 "_s + count + u" 个更早的批次仍在等待模板审核（默认只显示最近 7 天）"_s,
                u"另有 "_s + count + u" 個更早的批次仍在等待範本審核（預設只顯示最近 7 天）"_s,
                count
                    + u" older batch(es) are still waiting for template review (only the last 7 days are shown by default)."_s),
            UiText::kTertiary, u"sms-batches-older-wait"_s, {.wrap = true, .selectable = true});
        auto* view = SmsGroupWidgets::button(L10n::text(u"查看"_s, u"查看"_s, u"View"_s),
                                             u"sms-batches-older-wait-view"_s, ButtonKind::text, [self] {
                                                 launchDetached([self]() -> QCoro::Task<void> {
                                                     if (self)
                                                         co_await self->showOlderWaiting();
                                                 });
                                             });
        parts << row({part(line, 1), part(view, 0, Qt::AlignVCenter)}, Gap::item);
    }
    SmsGroupWidgets::FeedView feed = SmsGroupWidgets::feedView(this, feed_);
    const QString total = QString::number(feed_.total());
    feed.prefix = u"sms-batches"_s;
    feed.totalText =
        L10n::text(u"共 "_s + total + u" 个批次"_s, u"共 "_s + total + u" 個批次"_s, total + u" batches"_s);
    feed.emptyText =
        L10n::text(u"没有符合条件的群发批次"_s, u"沒有符合條件的群發批次"_s, u"No campaign batches match"_s);
    // The index is a position in the feed's current items and must lie inside them, as at() does
    // not accept other values.
    feed.record = [this](qsizetype index) { return batchRow(feed_.items().at(index)); };
    parts << SmsGroupWidgets::feedParts(feed);

    QWidget* content = SmsGroupWidgets::pageColumn(parts, u"sms-batches-list"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"群发批次"_s, u"群發批次"_s, u"Campaign batches"_s);
    o.body = PageBody::scrolling(content, kBatchesBodyWidth);
    scaffold_ = SmsGroupWidgets::remount(this, scaffold_, o);
}

// Loads the list again for the current query_ and then probes for older waiting batches. Callers
// must set query_ before calling.
QCoro::Task<void> SmsGroupBatchesPage::reload()
{
    QPointer<SmsGroupBatchesPage> self = this;
    // The old count belongs to the previous query. It is cleared before the feed starts, so
    // rebuilds during the load do not show it.
    olderWaiting_ = 0;
    // The feed counts the reload as it starts, before its first wait.
    QCoro::Task<void> reloading = feed_.reload();
    // The number must be read between starting the reload and waiting for it. Earlier it would be
    // the previous reload's number, later it might be that of a newer one.
    const int generation = feed_.generation();
    co_await std::move(reloading);
    // Suppose this reload is number 3 and another filter change starts number 4 during the wait: 3
    // differs from 4, so this one stops and leaves the probe to the newer reload. A failed load is
    // not followed by a probe either.
    if (!self || generation != feed_.generation() || feed_.error())
        co_return;
    co_await probeOlderWaiting(generation);
}

QCoro::Task<void> SmsGroupBatchesPage::loadMore()
{
    co_await feed_.loadMore();
}

// Asks how many batches wait for their template between the widest allowed start and the day
// before the list begins. With today 30 June and a list from 24 June, the widest start is 92 days
// back, 30 March, so the probe covers 30 March to 23 June.
QCoro::Task<void> SmsGroupBatchesPage::probeOlderWaiting(int generation)
{
    const QDate widest = SmsGroupBatchQuery::widestBegin(today_);
    // With a status chosen the line is not offered. With a start at or before the widest one, the
    // day before it would lie ahead of the probe's own start and the range would be empty.
    if (!query_.status.isEmpty() || query_.start <= widest)
        co_return;
    QPointer<SmsGroupBatchesPage> self = this;
    SmsGroupBatchQuery probe = query_.copyWith(widest, query_.start.addDays(-1), u"WAIT_TEMPLATE"_s);
    // Only the total of the answer is used, so a single row per page is enough.
    probe.pageSize = 1;
    const std::shared_ptr<SmsGroupGateway> gateway = gateway_;
    const JsonMap params = probe.toParams(1);
    try {
        const SmsGroupBatchPage answer = co_await gateway->listBatches(params, 1);
        // An answer for a closed page or an outdated query is dropped, so it cannot put its count
        // above another list.
        if (!self || generation != feed_.generation() || answer.total <= 0)
            co_return;
        olderWaiting_ = answer.total;
        setupContent();
    } catch (...) {
        // A failed probe leaves the line hidden.
    }
}

// Sets the full 93 days up to today_, which is just within the limit, so the check in applyRange
// is not needed. As a status is now set, the reload's probe returns at once and the line
// disappears.
QCoro::Task<void> SmsGroupBatchesPage::showOlderWaiting()
{
    query_ = query_.copyWith(SmsGroupBatchQuery::widestBegin(today_), today_, u"WAIT_TEMPLATE"_s);
    co_await reload();
}

// Choosing the current status again sends no request. WAIT_TEMPLATE also widens a shorter range to
// the full 93 days, and switching to another status afterwards keeps that wider range.
QCoro::Task<void> SmsGroupBatchesPage::changeStatus(QString status)
{
    if (status == query_.status)
        co_return;
    SmsGroupBatchQuery next = query_;
    const QDate widest = SmsGroupBatchQuery::widestBegin(today_);
    if (status == u"WAIT_TEMPLATE" && query_.start > widest)
        next = next.copyWith(widest, today_);
    // The two empty options keep the dates of next, widened or not, so only the status changes
    // here.
    query_ = next.copyWith(std::nullopt, std::nullopt, status);
    co_await reload();
}

// Offers days from two years back up to today_. The length of the chosen range is checked
// afterwards in applyRange.
QCoro::Task<void> SmsGroupBatchesPage::pickRange()
{
    QPointer<SmsGroupBatchesPage> self = this;
    const std::optional<std::pair<QDate, QDate>> picked =
        co_await askRange(this, SmsGroupBatchQuery::firstSelectable(today_), today_, query_.start, query_.today);
    if (!self || !picked)
        co_return;
    co_await applyRange(picked->first, picked->second);
}

// Both ends count: 1 March to 1 June is 93 days and passes, while 2 June makes 94 and is refused.
// A refused range leaves query_ and the list as they were.
QCoro::Task<void> SmsGroupBatchesPage::applyRange(QDate start, QDate end)
{
    const SmsGroupBatchQuery next = query_.copyWith(start, end);
    // An end before the start gives fewer than one day and gets the same message as a range that
    // is too long.
    if (next.rangeInvalid() || next.rangeTooLarge()) {
        launchDetached([] {
            return Hud::error(L10n::text(u"最多查询 93 天，请缩短时间范围"_s, u"最多查詢 93 天，請縮短時間範圍"_s,
                                         u"At most 93 days can be searched. Please shorten the range."_s));
        });
        co_return;
    }
    query_ = next;
    co_await reload();
}

// Opens the details with the same gateway and reloads the list once the push has completed,
// whatever happened there. The id is taken by value, so the coroutine holds its own copy across
// the waits.
QCoro::Task<void> SmsGroupBatchesPage::open(QString batchId)
{
    QPointer<SmsGroupBatchesPage> self = this;
    auto* page = new SmsGroupBatchDetailPage(batchId, gateway_, submitStart_, submitEnd_);
    co_await AppNavigator::push(page, this);
    if (self)
        co_await self->reload();
}

void SmsGroupBatchesPage::resizeEvent(QResizeEvent* e)
{
    AppPage::resizeEvent(e);
    // Rebuilds only when the width crosses the compact limit, since the filter card's direction
    // depends on nothing else. The rebuild updates builtCompact_, so further resizing within the
    // same class costs nothing.
    if (scaffold_ && (WindowClass::of(this) == WindowClass::compact) != builtCompact_)
        setupContent();
}

bool SmsGroupBatchesPage::event(QEvent* e)
{
    const bool handled = AppPage::event(e);
    // Texts and colours are fixed when the widgets are built, so a new theme or language needs a
    // rebuild. Without a scaffold there is nothing to replace yet.
    if ((isThemeChange(e) || e->type() == QEvent::LanguageChange) && scaffold_)
        setupContent();
    return handled;
}
