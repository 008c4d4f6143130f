// Everything runs on the UI thread: each check-and-take below runs without a suspension between
// the check and the grant, which is what keeps the lease single. Signals are completed only after
// the state they announce is in place, since their waiters resume at once.
#include "features/dashboard/dashboard_request_scheduler.h"

#include "core/net/api_exception.h"
#include "core/utils/latch.h"
#include "features/dashboard/dashboard_clock.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// State of the one gate. A non-null activeLease or cooldown means closed, and the two are never
// set together: a grant needs both empty, and finish clears the lease before it sets the cooldown.
// Each completion is used once and replaced, so comparing pointers tells a current holder from a
// stale one.
struct Gate
{
    QSet<const void*> tokens;
    std::shared_ptr<Completion> activeLease;
    std::shared_ptr<Completion> cooldown;
    std::unique_ptr<DashboardTimer> cooldownTimer;
    std::shared_ptr<Completion> activity;
};

Gate& gate()
{
    static Gate* g = new Gate; // lives to the end of the process
    return *g;
}

void signalActivity()
{
    // Taken out of the gate before it is finished: a waiter that resumes inside finish() and has
    // to wait again then makes a fresh completion instead of finding this one already done.
    std::shared_ptr<Completion> signal = std::move(gate().activity);
    gate().activity.reset();
    if (signal && !signal->isDone())
        signal->finish();
}

// Made on first use, so after resetForTests the next finished lease asks DashboardClock for a new
// timer.
DashboardTimer& cooldownTimer()
{
    Gate& g = gate();
    if (!g.cooldownTimer)
        g.cooldownTimer = DashboardClock::timer();
    return *g.cooldownTimer;
}

// Resumes when either completion has finished.
QCoro::Task<void> firstOf(const std::shared_ptr<Completion>& a, const std::shared_ptr<Completion>& b)
{
    // The arguments are references, so the coroutine holds its own copies across the suspension.
    // The gate drops its pointer before it signals, and these copies keep the completion alive
    // until then.
    const std::shared_ptr<Completion> keepA = a, keepB = b;
    if (keepA->isDone() || keepB->isDone())
        co_return;
    // The latch resumes this coroutine from inside its own signal, so it is deleted later, never
    // while that signal is still being sent.
    const std::shared_ptr<Latch> either(new Latch, [](Latch* l) { l->deleteLater(); });
    either->releaseOn(keepA.get(), &Completion::finished);
    either->releaseOn(keepB.get(), &Completion::finished);
    co_await either->wait();
}

} // namespace

DashboardRequestToken::DashboardRequestToken()
{
    DashboardRequestScheduler::registerToken(id());
}

DashboardRequestToken::~DashboardRequestToken()
{
    DashboardRequestScheduler::unregisterToken(id());
}

// The lease and its sent mark travel together, and the source is left without a signal, so its
// destructor ends nothing and one object answers for the hold.
DashboardLease::DashboardLease(DashboardLease&& other) noexcept : signal_(std::move(other.signal_)), sent_(other.sent_)
{
    other.signal_.reset();
}

DashboardLease& DashboardLease::operator=(DashboardLease&& other) noexcept
{
    if (this != &other) {
        // The lease held so far must end before its signal is overwritten; otherwise the gate
        // would stay closed with no object left to open it.
        end();
        signal_ = std::move(other.signal_);
        sent_ = other.sent_;
        other.signal_.reset();
    }
    return *this;
}

DashboardLease::~DashboardLease()
{
    end();
}

// Keeps signal_ after ending, so an explicit finish() is followed by a second call from the
// destructor. That one does nothing because the scheduler no longer finds this signal in the gate.
void DashboardLease::end()
{
    if (!signal_)
        return;
    if (sent_)
        finish();
    else
        releaseUnstarted();
}

void DashboardLease::finish()
{
    DashboardRequestScheduler::finish(*this);
}

void DashboardLease::releaseUnstarted()
{
    DashboardRequestScheduler::releaseUnstarted(*this);
}

bool DashboardLease::holdsGate() const
{
    // The null check matters: an empty lease compared with a free gate would be null against null
    // and count as holding it.
    return signal_ && signal_ == gate().activeLease;
}

void DashboardRequestScheduler::registerToken(const void* token)
{
    gate().tokens.insert(token);
    signalActivity();
}

void DashboardRequestScheduler::unregisterToken(const void* token)
{
    if (gate().tokens.remove(token))
        signalActivity();
}

// Takes the gate when it is free, else sleeps until the holder or `cancel` finishes and looks
// again, since another waiter may have been quicker. `cancel` must not be null. Cancellation is
// tested before each attempt, so a finished `cancel` yields no lease even when the gate is free.
QCoro::Task<std::optional<DashboardLease>> DashboardRequestScheduler::acquire(const DashboardRequestToken& token,
                                                                              const std::shared_ptr<Completion>& cancel)
{
    const void* id = token.id();
    const std::shared_ptr<Completion> stop = cancel;
    while (!stop->isDone()) {
        Gate& g = gate();
        if (!g.activeLease && !g.cooldown) {
            // The lease is in place before the token goes. Unregistering wakes the waiters for
            // quiet, and with neither token nor lease in the gate they would take it for idle.
            g.activeLease = std::make_shared<Completion>();
            DashboardLease lease(g.activeLease);
            unregisterToken(id);
            signalActivity();
            std::optional<DashboardLease> granted(std::move(lease));
            co_return std::move(granted);
        }
        // A waiter behind a sent request usually sleeps twice: once until the lease ends, then,
        // finding the cooldown set, for the 1,700 ms after it.
        const std::shared_ptr<Completion> held = g.activeLease ? g.activeLease : g.cooldown;
        co_await firstOf(stop, held);
    }
    co_return std::nullopt;
}

void DashboardRequestScheduler::finish(const DashboardLease& lease)
{
    Gate& g = gate();
    if (!lease.signal_ || lease.signal_ != g.activeLease)
        return;
    const std::shared_ptr<Completion> ended = std::move(g.activeLease);
    g.activeLease.reset();
    DashboardTimer& timer = cooldownTimer();
    timer.cancel();
    const auto cooldown = std::make_shared<Completion>();
    // Set before ended->finish() below, whose waiters resume at once: they must find the cooldown,
    // or one of them would take the gate without the spacing.
    g.cooldown = cooldown;
    timer.start(kRequestSpacing, [cooldown] {
        Gate& g = gate();
        // A callback that belongs to an earlier cooldown, for example one forgotten by a reset,
        // must not open the gate during a later one.
        if (g.cooldown != cooldown)
            return;
        g.cooldown.reset();
        cooldown->finish();
        signalActivity();
    });
    ended->finish();
    signalActivity();
}

void DashboardRequestScheduler::releaseUnstarted(const DashboardLease& lease)
{
    Gate& g = gate();
    if (!lease.signal_ || lease.signal_ != g.activeLease)
        return;
    // With no cooldown set, the gate is already open when ended->finish() runs, so a waiting
    // acquire can take it from inside that call.
    const std::shared_ptr<Completion> ended = std::move(g.activeLease);
    g.activeLease.reset();
    ended->finish();
    signalActivity();
}

// Each wait is followed by a full recheck from the top, because the state may have changed again
// by the time this resumes. Queued tokens are waited out through `activity`, which every
// registration, grant and release signals; without tokens the running cooldown is enough to wait
// for.
QCoro::Task<void> DashboardRequestScheduler::waitForQuietPeriod()
{
    for (;;) {
        Gate& g = gate();
        if (g.activeLease) {
            const std::shared_ptr<Completion> lease = g.activeLease;
            co_await Completion::wait(lease, false);
            continue;
        }
        if (g.tokens.isEmpty()) {
            if (!g.cooldown)
                co_return;
            const std::shared_ptr<Completion> cooldown = g.cooldown;
            co_await Completion::wait(cooldown, false);
            continue;
        }
        // Created only when someone waits, and shared by all who wait until the next signal.
        if (!g.activity)
            g.activity = std::make_shared<Completion>();
        const std::shared_ptr<Completion> activity = g.activity;
        co_await Completion::wait(activity, false);
    }
}

bool DashboardRequestScheduler::leaseHeld()
{
    return bool(gate().activeLease);
}

bool DashboardRequestScheduler::spacingRunning()
{
    return bool(gate().cooldown);
}

int DashboardRequestScheduler::queuedTokens()
{
    return int(gate().tokens.size());
}

// The completions are dropped, not finished. A lease from before the reset no longer matches the
// gate, so ending it later changes nothing.
void DashboardRequestScheduler::resetForTests()
{
    Gate& g = gate();
    if (g.cooldownTimer)
        g.cooldownTimer->cancel();
    g.cooldownTimer.reset();
    g.tokens.clear();
    g.activeLease.reset();
    g.cooldown.reset();
    g.activity.reset();
}

DashboardRateLimitFailure::DashboardRateLimitFailure(qint64 seconds) : seconds_(seconds)
{
    if (seconds < 1 || seconds > kMaxSeconds)
        throw DashboardArgumentError(u"seconds"_s, u"Must be between 1 and 86400."_s);
    retryAt_ = debugNow().addSecs(seconds);
    deadline_ = DashboardClock::monotonicNow() + std::chrono::seconds(seconds);
}

std::chrono::microseconds DashboardRateLimitFailure::remaining() const
{
    // Past the deadline the difference is negative; it is cut to zero, which isActive() reads as
    // over.
    const std::chrono::microseconds left = deadline_ - DashboardClock::monotonicNow();
    return left.count() > 0 ? left : std::chrono::microseconds(0);
}

QDateTime DashboardRateLimitFailure::debugNow()
{
    return DashboardClock::debugNow();
}

// An exception_ptr reveals its type only by being rethrown. The result points into the exception,
// so it must not be used after the caller lets go of `error`. Null or any other type gives
// nullptr.
const DashboardRateLimitFailure* dashboardRateLimitOf(const std::exception_ptr& error)
{
    if (!error)
        return nullptr;
    try {
        std::rethrow_exception(error);
    } catch (const DashboardRateLimitFailure& f) {
        // The object lives in the exception_ptr, which the caller holds.
        return &f;
    } catch (...) {}
    return nullptr;
}

std::exception_ptr normalizeDashboardFailure(const std::exception_ptr& error)
{
    if (!error)
        return error;
    QString message;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        message = e.message();
    } catch (...) {
        return error;
    }
    // The marker stands alone: not glued to a word before it, and followed by the end, a blank
    // or a punctuation mark.
    static const QRegularExpression marker(
        u"(?:\\A|[^A-Za-z0-9_])DASHBOARD_RATE_LIMIT:([0-9]+)(?=\\z|[\\s,;\uFF0C\uFF1B!?\uFF01\uFF1F])"_s,
        QRegularExpression::UseUnicodePropertiesOption);
    // For example "DASHBOARD_RATE_LIMIT:90, wait" gives 90, while "DASHBOARD_RATE_LIMIT:90s" does
    // not match, since a letter follows the digits.
    const QRegularExpressionMatch m = marker.match(message);
    if (!m.hasMatch())
        return error;
    bool fits = false;
    const qint64 seconds = m.captured(1).toLongLong(&fits);
    // A number too long for 64 bits clears `fits`. Checking the range here also keeps the
    // constructor below from throwing: 0 or 86401 leaves the original error in place.
    if (!fits || seconds < 1 || seconds > DashboardRateLimitFailure::kMaxSeconds)
        return error;
    return std::make_exception_ptr(DashboardRateLimitFailure(seconds));
}
