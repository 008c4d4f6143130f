/*
 * Loads and shows report cards of several kinds for one shop, range and refresh version, one
 * request at a time. setInputs starts, ends or restarts the work. drainQueue is the single running
 * loop: it picks a kind, waits out the spacing, gets a lease from DashboardRequestScheduler,
 * fetches and rebuilds. Ending or restarting raises generation_, and a loop that wakes from a wait
 * compares its own copy to learn that it is out of date. A wait can outlast the block, so the
 * shared alive_ flag is tested before members are used again.
 */
#include "features/dashboard/dashboard_report_block.h"

#include "core/session/session.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/dashboard_card_scope.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/retire_widget.h"
#include "core/ui/theme/theme_manager.h"
#include "features/dashboard/dashboard_clock.h"
#include "shared/models/login_model.h"

#include <QLayout>
#include <QPointer>
#include <QVBoxLayout>

DashboardReportBlock::DashboardReportBlock(int kinds, QWidget* parent) : QWidget(parent), kindCount_(kinds) {}

// The flag falls first: finishing the signals in cancelPendingWork can wake a waiting coroutine,
// which must find it false and leave without touching members.
DashboardReportBlock::~DashboardReportBlock()
{
    *alive_ = false;
    ++generation_;
    cancelPendingWork();
}

// Keeps the present grid while the number and texts of the titles are the same; a change in the
// keys alone does not remake it. Otherwise all cards are built again. `cardKeys` needs an entry
// for each title.
void DashboardReportBlock::showCards(const QString& gridKey, const QStringList& titles, const QStringList& cardKeys)
{
    if (grid_) {
        bool same = cards_.size() == titles.size();
        for (qsizetype i = 0; same && i < titles.size(); ++i)
            same = cards_.at(i)->titleLabel() && cards_.at(i)->titleLabel()->text() == titles.at(i);
        if (same)
            return;
    }
    // Only the lists are emptied here. The old views still sit in the old grid, which is retired
    // once its successor is in the layout and shown.
    QWidget* old = grid_;
    cards_.clear();
    slots_.clear();
    contents_.clear();
    contentKeys_.clear();
    standby_.clear();
    standbyKeys_.clear();
    auto* grid = new AdaptiveGrid({.minTileWidth = 520, .spacing = 16, .runSpacing = 16});
    grid->setObjectName(gridKey);
    for (qsizetype i = 0; i < titles.size(); ++i) {
        auto* card = new SectionCard({.title = titles.at(i), .margin = QMargins()});
        card->setObjectName(cardKeys.at(i));
        DashboardCardScope::setVerticalMargin(card, 0);
        // The kind's view stands in a frameless holder so that it can be replaced alone.
        auto* slot = new QWidget;
        auto* column = new QVBoxLayout(slot);
        column->setContentsMargins(QMargins());
        column->setSpacing(0);
        card->addChild(slot);
        grid->addTile(card);
        // These lists run in parallel, with the kind as index, so each card adds one entry to
        // every one of them.
        cards_.append(card);
        slots_.append(slot);
        contents_.append(nullptr);
        contentKeys_.append(ContentKey());
        standby_.append(nullptr);
        standbyKeys_.append(ContentKey());
    }
    grid_ = grid;
    layout()->addWidget(grid);
    grid->show();
    retireInPlace(old);
}

// Needs the cards from showCards, as `kind` indexes their lists. An equal key leaves the view
// alone. Say view A, whose key stands by, is replaced by B: A is hidden and kept. When A's key
// returns, A goes back into the slot without a call to `make`.
void DashboardReportBlock::placeContent(int kind, const ContentKey& key, const std::function<QWidget*()>& make)
{
    if (contents_.at(kind) && contentKeys_.at(kind) == key)
        return;
    QWidget* old = contents_.at(kind);
    const ContentKey oldKey = contentKeys_.at(kind);
    QWidget* next = nullptr;
    if (standby_.at(kind) && standbyKeys_.at(kind) == key)
        next = std::exchange(standby_[kind], nullptr);
    else
        next = make();
    slots_.at(kind)->layout()->addWidget(next);
    next->show();
    contents_[kind] = next;
    contentKeys_[kind] = key;
    if (old && oldKey.standsBy) {
        // Made and styled once: it waits out of the layout for its key to come back.
        slots_.at(kind)->layout()->removeWidget(old);
        old->hide();
        // One view at most waits for each kind, so the one that waited before is retired. If it
        // has just been taken back as `next`, its place is already empty.
        retireInPlace(std::exchange(standby_[kind], old));
        standbyKeys_[kind] = oldKey;
    } else {
        // Retired after its successor joined, so that a search meets the new one first.
        retireInPlace(old);
    }
}

void DashboardReportBlock::dropStandbys()
{
    for (qsizetype i = 0; i < standby_.size(); ++i) {
        retireInPlace(std::exchange(standby_[i], nullptr));
        standbyKeys_[i] = ContentKey();
    }
}

// The serial and the readable sections make up the key, so a change in either lets placeContent
// replace the view, while a plain rebuild keeps it.
QString DashboardReportBlock::answerKey(int kind, const QStringList& readable) const
{
    return QStringLiteral("answer ") + QString::number(answerSerial_.value(kind)) + u' ' + readable.join(u',');
}

QString DashboardReportBlock::contextKey(const QStringList& readable) const
{
    return QStringLiteral("context ") + readable.join(u',') + u' ' + inputs_.shopId + u' '
        + inputs_.beginDate.toString(Qt::ISODateWithMs) + u' ' + inputs_.endDate.toString(Qt::ISODateWithMs);
}

std::optional<int> DashboardReportBlock::kindHolding(const QWidget* w) const
{
    for (qsizetype i = 0; i < cards_.size(); ++i)
        if (cards_.at(i)->isAncestorOf(w))
            return int(i);
    return std::nullopt;
}

bool DashboardReportBlock::sessionShopIsInput() const
{
    return Session::instance().loginModelOrEmpty().ShopID() == inputs_.shopId;
}

bool DashboardReportBlock::anyChartSections() const
{
    for (int k = 0; k < kindCount_; ++k)
        if (!chartSections(k).isEmpty())
            return true;
    return false;
}

void DashboardReportBlock::setInputs(const DashboardBlockInputs& next)
{
    // Compared before inputs_ is overwritten. refreshVersion counts as context, so raising it
    // alone reloads the same shop and days.
    const bool sameContext = next.shopId == inputs_.shopId && next.beginDate == inputs_.beginDate
        && next.endDate == inputs_.endDate && next.refreshVersion == inputs_.refreshVersion;
    const bool wasActive = inputs_.active;
    inputs_ = next;
    // In the same context only a change of `active` matters: results already there stay, and
    // loading goes on or stops.
    if (sameContext) {
        if (next.active && !wasActive)
            startQueueIfNeeded();
        else if (!next.active && wasActive)
            endInFlight();
        return;
    }
    // Also runs while inactive: the old results go at once, and loading waits until the block
    // becomes active.
    restart();
}

void DashboardReportBlock::endInFlight()
{
    ++generation_;
    cancelPendingWork();
    if (activeKind_) {
        // The request already sent is not withdrawn: its answer is dropped and its lease still ends.
        requested_.remove(*activeKind_);
        queue_.removeAll(*activeKind_);
        if (loading_.remove(*activeKind_))
            rebuild();
    }
    activeKind_.reset();
}

void DashboardReportBlock::restart(bool resume)
{
    // Raised before the signals finish, so that a coroutine woken by them already finds itself out
    // of date.
    ++generation_;
    cancelPendingWork();
    activeKind_.reset();
    clearResults();
    requested_.clear();
    loading_.clear();
    queue_.clear();
    rebuild();
    if (resume)
        startQueueIfNeeded();
}

// True exactly when nextKind would name a kind; the two must keep the same conditions, or the loop
// could restart with nothing to do.
bool DashboardReportBlock::hasPendingWork() const
{
    for (int k : queue_)
        if (!chartSections(k).isEmpty())
            return true;
    for (int k = 0; k < kindCount_; ++k)
        if (!chartSections(k).isEmpty() && !requested_.contains(k))
            return true;
    return false;
}

// Queued kinds come first, even if requested before, then the lowest kind not yet requested. With
// 2 queued and only 0 requested, the order is 2, then 1. Kinds without chart sections are passed
// over.
std::optional<int> DashboardReportBlock::nextKind() const
{
    for (int k : queue_)
        if (!chartSections(k).isEmpty())
            return k;
    for (int k = 0; k < kindCount_; ++k)
        if (!chartSections(k).isEmpty() && !requested_.contains(k))
            return k;
    return std::nullopt;
}

void DashboardReportBlock::startQueueIfNeeded()
{
    if (!*alive_ || !inputs_.active || draining_ || !hasPendingWork())
        return;
    // Set before the call, because a QCoro task runs at once up to its first wait and may even
    // finish there; setting it afterwards would leave it true with no loop running.
    draining_ = true;
    [[maybe_unused]] auto running = drainQueue();
}

void DashboardReportBlock::cancelPendingWork()
{
    if (spacingTimer_)
        spacingTimer_->cancel();
    spacingTimer_.reset();
    // The member is emptied before the signal finishes, since finishing may resume code that reads
    // it. The isDone test keeps a signal from finishing twice.
    if (const std::shared_ptr<Completion> s = std::exchange(spacingSignal_, nullptr); s && !s->isDone())
        s->finish();
    if (const std::shared_ptr<Completion> c = std::exchange(cancelSignal_, nullptr); c && !c->isDone())
        c->finish();
    if (const std::shared_ptr<DashboardRequestToken> t = std::exchange(token_, nullptr))
        DashboardRequestScheduler::unregisterToken(t->id());
}

bool DashboardReportBlock::stillWanted(int generation) const
{
    return *alive_ && inputs_.active && generation == generation_ && canLoadCurrentShop();
}

QCoro::Task<bool> DashboardReportBlock::waitForRequestSpacing(int generation)
{
    if (!stillWanted(generation))
        co_return false;
    const std::shared_ptr<bool> alive = alive_;
    const auto signal = std::make_shared<Completion>();
    spacingSignal_ = signal;
    spacingTimer_ = DashboardClock::timer();
    spacingTimer_->start(DashboardRequestScheduler::requestSpacing(), [signal] {
        if (!signal->isDone())
            signal->finish();
    });
    // Wakes when the timer fires or when cancelPendingWork finishes the signal. stillWanted at the
    // end tells them apart, as a cancel comes with a raised generation_.
    co_await Completion::wait(signal, false);
    if (!*alive)
        co_return false;
    // A newer wait may have put its own signal and timer here by now; those must not be cleared.
    if (spacingSignal_ == signal) {
        spacingSignal_.reset();
        if (spacingTimer_)
            spacingTimer_->cancel();
        spacingTimer_.reset();
    }
    co_return stillWanted(generation);
}

QCoro::Task<void> DashboardReportBlock::drainQueue()
{
    const std::shared_ptr<bool> alive = alive_;
    QPointer<DashboardReportBlock> self = this;
    try {
        while (*alive) {
            if (!inputs_.active || !canLoadCurrentShop())
                break;
            const std::optional<int> kind = nextKind();
            if (!kind)
                break;
            const int generation = generation_;
            const auto token = std::make_shared<DashboardRequestToken>();
            token_ = token;
            const bool spaced = co_await waitForRequestSpacing(generation);
            if (!*alive)
                co_return;
            if (!spaced) {
                if (token_ == token)
                    token_.reset();
                break; // the token unregisters as it goes
            }
            const auto cancel = std::make_shared<Completion>();
            cancelSignal_ = cancel;
            std::optional<DashboardLease> lease = co_await DashboardRequestScheduler::acquire(*token, cancel);
            if (!*alive)
                co_return;
            if (cancelSignal_ == cancel)
                cancelSignal_.reset();
            if (token_ == token)
                token_.reset();
            // Read again after the waits, because the sections allowed may have changed since the
            // kind was chosen.
            const QStringList sections = chartSections(*kind);
            if (!lease || generation != generation_ || !inputs_.active || sections.isEmpty() || !canLoadCurrentShop()) {
                // Nothing has been sent yet, so the lease is given back as unstarted and not
                // finished like a used one.
                if (lease)
                    lease->releaseUnstarted();
                break;
            }
            // Marked before the fetch, so nextKind does not pick this kind again and the loop
            // comes to an end.
            requested_.insert(*kind);
            queue_.removeAll(*kind);
            activeKind_ = *kind;
            loading_.insert(*kind);
            rebuild();
            lease->markSent();
            co_await fetch(*kind, sections);
            // Comes before the alive test, so the lease ends even when the block was destroyed
            // during the fetch.
            lease->finish();
            if (!*alive)
                co_return;
            if (activeKind_ == *kind)
                activeKind_.reset();
            // The context changed during the fetch, and loading_ now belongs to the new one.
            // restart could not start a second loop while draining_ was set, so this one goes
            // round again with the new inputs.
            if (generation != generation_)
                continue;
            loading_.remove(*kind);
            if (canLoadCurrentShop())
                keep(*kind);
            else
                drop(*kind);
            rebuild();
        }
    } catch (...) {
        // A failure of the loop itself ends it; the next start begins afresh.
    }
    if (!*alive || !self)
        co_return;
    draining_ = false;
    // Catches work that arrived while this loop was leaving. If the inputs change during the
    // spacing wait, restart finds draining_ set and starts nothing; the woken loop breaks out, and
    // the new load begins here.
    if (inputs_.active && canLoadCurrentShop() && hasPendingWork())
        startQueueIfNeeded();
}

bool DashboardReportBlock::event(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    // A view waiting hidden was made in the look before.
    if (isThemeChange(event))
        dropStandbys();
    return QWidget::event(event);
}
