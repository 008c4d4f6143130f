#pragma once

// The process-wide gate of dashboard requests: one request holds it at a time, and after each
// finished request it stays closed for 1,700 ms. The overview takes no lease; it waits until the
// gate is quiet. Also the server's rate-limit marker and the failure it becomes.
//
// A client keeps this order:
//   DashboardRequestToken token;                       // registered at once
//   auto lease = co_await DashboardRequestScheduler::acquire(token, cancel);
//   if (!lease) co_return;                             // cancelled
//   if (!stillWanted) co_return;                       // the lease goes back unstarted
//   lease->markSent(); co_await send(...);             // finished when it leaves scope
// Tokens unregister and leases end themselves on every path; the explicit calls stay and do
// nothing the second time.

#include "core/utils/completion.h"

#include <QDateTime>
#include <QString>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

class DashboardRequestScheduler;

// A request that is wanted; registered while it lives.
class DashboardRequestToken
{
public:
    DashboardRequestToken();
    ~DashboardRequestToken();
    DashboardRequestToken(const DashboardRequestToken&) = delete;
    DashboardRequestToken& operator=(const DashboardRequestToken&) = delete;
    const void* id() const { return this; }
};

// The hold of the gate. Leaving scope finishes it when the request was sent, else gives it back.
class DashboardLease
{
public:
    DashboardLease(DashboardLease&& other) noexcept;
    DashboardLease& operator=(DashboardLease&& other) noexcept;
    DashboardLease(const DashboardLease&) = delete;
    DashboardLease& operator=(const DashboardLease&) = delete;
    ~DashboardLease();

    // The request is about to be sent: from now on it ends with the spacing.
    void markSent() { sent_ = true; }
    void finish();
    void releaseUnstarted();
    // Whether this lease holds the gate now.
    bool holdsGate() const;

private:
    friend class DashboardRequestScheduler;
    explicit DashboardLease(std::shared_ptr<Completion> signal) : signal_(std::move(signal)) {}
    void end();
    std::shared_ptr<Completion> signal_;
    bool sent_ = false;
};

class DashboardRequestScheduler
{
public:
    static constexpr std::chrono::milliseconds kRequestSpacing{1700};
    static constexpr std::chrono::milliseconds requestSpacing() { return kRequestSpacing; }

    static void registerToken(const void* token);
    static void unregisterToken(const void* token);
    // A lease, or none when `cancel` finished first (the token then stays registered).
    static QCoro::Task<std::optional<DashboardLease>> acquire(const DashboardRequestToken& token,
                                                              const std::shared_ptr<Completion>& cancel);
    // Ends a sent request's lease and starts the spacing; a stale or repeated call does nothing.
    static void finish(const DashboardLease& lease);
    // Gives back a lease whose request was not sent; no spacing.
    static void releaseUnstarted(const DashboardLease& lease);
    // Completes when no lease is held, no token is queued and no spacing runs.
    static QCoro::Task<void> waitForQuietPeriod();

    // What tests look at.
    static bool leaseHeld();
    static bool spacingRunning();
    static int queuedTokens();
    // Tests: forgets every token, lease and spacing and takes the clock's timer anew.
    static void resetForTests();
};

// An argument outside what a function takes: the argument's name and the reason.
class DashboardArgumentError : public std::invalid_argument
{
public:
    DashboardArgumentError(QString name, QString message)
        : std::invalid_argument((name + QStringLiteral(": ") + message).toStdString()), name_(std::move(name)),
          message_(std::move(message))
    {}
    const QString& name() const { return name_; }
    const QString& message() const { return message_; }

private:
    QString name_, message_;
};

// The server refused for a while: a retry is allowed from `retryAt` on. The countdown runs on the
// monotonic clock from creation, so a change of the system clock neither stretches nor ends it.
class DashboardRateLimitFailure : public std::exception
{
public:
    static constexpr qint64 kMaxSeconds = 86400;
    // 1 to 86,400 seconds, else DashboardArgumentError for "seconds".
    explicit DashboardRateLimitFailure(qint64 seconds);

    qint64 seconds() const { return seconds_; }
    QDateTime retryAt() const { return retryAt_; }
    std::chrono::microseconds remaining() const;
    bool isActive() const { return remaining().count() > 0; }
    const char* what() const noexcept override { return "dashboard rate limit"; }

    // The local time the failure counts from (replaceable through DashboardClock).
    static QDateTime debugNow();

private:
    qint64 seconds_;
    QDateTime retryAt_;
    std::chrono::microseconds deadline_;
};

// A rate-limit failure for an ApiException carrying a valid marker; anything else unchanged.
std::exception_ptr normalizeDashboardFailure(const std::exception_ptr& error);
// The rate limit the error is, or none.
const DashboardRateLimitFailure* dashboardRateLimitOf(const std::exception_ptr& error);
