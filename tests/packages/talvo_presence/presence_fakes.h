#pragma once

#include "packages/talvo_presence/presence_completion.h"
#include "packages/talvo_presence/presence_errors.h"
#include "packages/talvo_presence/presence_timer.h"
#include "packages/talvo_presence/presence_transport.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace presence_test {

// Timers whose intervals are recorded exactly and run a thousand times faster. Held intervals
// never run out by themselves: they stay pending until the test releases them.
class FastTimers : public talvo::PresenceTimerFactory
{
public:
    struct Start
    {
        std::chrono::microseconds interval;
        bool repeating;
    };

    std::unique_ptr<talvo::PresenceTimer> create() override { return std::make_unique<Timer>(this); }

    // Keeps the order of the starts and any duplicates. With single shots of 1 s, 2 s and 1 s and
    // a skip list of 2 s, the result is 1 s, 1 s.
    std::vector<std::chrono::microseconds>
    singleShotsOtherThan(std::initializer_list<std::chrono::microseconds> skip) const
    {
        std::vector<std::chrono::microseconds> out;
        for (const auto& s : starts) {
            if (!s.repeating && std::find(skip.begin(), skip.end(), s.interval) == skip.end())
                out.push_back(s.interval);
        }
        return out;
    }

    // Counts restarts as well, and timers that have since been stopped or destroyed, because it
    // reads the log and not the live timers.
    int startsOf(std::chrono::microseconds interval) const
    {
        return static_cast<int>(
            std::count_if(starts.begin(), starts.end(), [&](const Start& s) { return s.interval == interval; }));
    }

    // Held timers of this interval that were started and not stopped.
    int pending(std::chrono::microseconds interval) const
    {
        return static_cast<int>(std::count_if(
            live_.begin(), live_.end(), [&](const Timer* t) { return t->heldPending && t->interval == interval; }));
    }

    // Runs the pending held timers of this interval, as if their time had come.
    void release(std::chrono::microseconds interval)
    {
        // The callbacks are copied out before any of them runs, since a callback may start, stop
        // or destroy timers and so change live_ or the onFire being called.
        std::vector<std::function<void()>> due;
        for (Timer* t : live_) {
            if (!t->heldPending || t->interval != interval)
                continue;
            // A repeating timer stays pending for the next release, while a single shot is used
            // up. This is set before the callbacks run, so a restart from inside a callback is not
            // overwritten.
            t->heldPending = t->repeating;
            due.push_back(t->onFire);
        }
        for (const auto& fire : due) {
            if (fire)
                fire();
        }
    }

    std::vector<Start> starts;
    // Intervals that never run out by themselves, to look at the client while it waits.
    std::set<std::chrono::microseconds> held;

private:
    class Timer : public talvo::PresenceTimer
    {
    public:
        explicit Timer(FastTimers* owner) : owner_(owner)
        {
            owner_->live_.insert(this);
            QObject::connect(&timer_, &QTimer::timeout, [this] {
                // Runs a copy, because the callback may call start() or stop() on this same timer,
                // which replaces onFire while it is executing.
                auto fire = onFire;
                if (fire)
                    fire();
            });
        }
        ~Timer() override { owner_->live_.erase(this); }
        void start(std::chrono::microseconds interval, bool repeating, std::function<void()> fire) override
        {
            // Logged before the held check, so held starts appear in the record too.
            owner_->starts.push_back({interval, repeating});
            onFire = std::move(fire);
            this->interval = interval;
            this->repeating = repeating;
            heldPending = owner_->held.count(interval) > 0;
            if (heldPending) {
                // A restart with a held interval must also end an earlier real countdown, or that
                // one would fire the new callback by itself.
                timer_.stop();
                return;
            }
            timer_.setSingleShot(!repeating);
            // Dividing microseconds by 1'000'000 gives the shortened time in milliseconds: 30 s is
            // 30'000'000 µs and runs for 30 ms. Anything under 2 s runs for 1 ms, as the lower
            // bound keeps short intervals from becoming zero.
            timer_.start(std::max<int>(1, static_cast<int>(interval.count() / 1'000'000)));
        }
        void stop() override
        {
            timer_.stop();
            heldPending = false;
            onFire = {};
        }
        bool isActive() const override { return heldPending || timer_.isActive(); }

        std::function<void()> onFire;
        std::chrono::microseconds interval{0};
        bool repeating = false;
        bool heldPending = false;

    private:
        FastTimers* owner_;
        QTimer timer_;
    };

    // Not owning: a timer enters the set when constructed and leaves it when destroyed, so the
    // pointers here stay valid.
    std::set<Timer*> live_;
};

// A socket the test plays the server of.
class FakeSocket : public talvo::PresenceSocket
{
public:
    enum class Answer { accept, acceptWithoutSubprotocol, refuse, hang };

    FakeSocket(Answer answer, int status) : answer_(answer), status_(status) {}

    // Suspends until the answer timer or abort() resumes it, and then answers by the plan. The
    // abort check comes first, so an abort during the wait wins over any planned answer.
    QCoro::Task<talvo::PresenceOpenResult> open(const QUrl& url, const QString& subprotocol,
                                                const QMap<QString, QString>&) override
    {
        this->url = url;
        offered = subprotocol;
        // The parameter is a reference and may not outlive the first suspension, so the value
        // needed afterwards is copied into the coroutine frame.
        const QString protocol = subprotocol;
        // The server answers a moment later; an abort ends the wait, as it does on a real socket,
        // so no handshake is left waiting on a timer when the test ends.
        answerTimer_.setSingleShot(true);
        QObject::connect(&answerTimer_, &QTimer::timeout, [this] { resumeOpen(); });
        answerTimer_.start(1);
        AnswerMoment moment{this};
        co_await moment;
        if (aborted)
            co_return talvo::PresenceOpenResult{false, 0, QStringLiteral("aborted")};
        switch (answer_) {
        case Answer::accept:
            accepted_ = protocol;
            open_ = true;
            co_return talvo::PresenceOpenResult{true, 101, {}};
        // Leaves accepted_ empty, so the caller sees a successful 101 with no subprotocol agreed.
        case Answer::acceptWithoutSubprotocol:
            open_ = true;
            co_return talvo::PresenceOpenResult{true, 101, {}};
        case Answer::refuse:
            co_return talvo::PresenceOpenResult{false, status_, QStringLiteral("refused")};
        case Answer::hang:
            // Stays here until abort() completes hang_. close() does not end this wait, because it
            // returns early on a socket that never opened.
            co_await hang_.wait();
            break;
        }
        co_return talvo::PresenceOpenResult{false, 0, QStringLiteral("aborted")};
    }

    QString acceptedSubprotocol() const override { return accepted_; }
    bool isOpen() const override { return open_; }

    bool sendBinary(const QByteArray& bytes) override
    {
        // A failed send leaves no trace in sent.
        if (failSends)
            return false;
        sent.append(bytes);
        return true;
    }

    // Does nothing unless the socket is open, so a second close keeps the first code and reason.
    // The end is reported from the event loop and not from inside this call.
    void close(int code, const QString& reason) override
    {
        if (!open_)
            return;
        open_ = false;
        closedCode = code;
        closedReason = reason;
        code_ = code;
        endLater();
    }

    void abort() override
    {
        aborted = true;
        if (answerTimer_.isActive()) {
            answerTimer_.stop();
            // The handshake is resumed from the event loop, so the code after its wait does not
            // run inside the caller's abort(). The weak pointer covers a socket destroyed before
            // the queued call is reached.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [weak = std::weak_ptr<bool>(alive_), this] {
                    if (weak.lock())
                        resumeOpen();
                },
                Qt::QueuedConnection);
        }
        hang_.complete();
        // code_ is left as it was, so a connection that is aborted without an earlier close
        // reports code 0.
        if (open_) {
            open_ = false;
            endLater();
        }
    }

    int closeCode() const override { return open_ ? 0 : code_; }

    // The server's side.
    void serverSend(const QByteArray& bytes) { deliverBinary(bytes); }
    void serverSendText(const QString& text) { deliverText(text); }
    // Unlike close() and abort(), this calls deliverEnded() before returning. State is updated
    // first, so closeCode() already gives the new code during that call.
    void serverClose(int code)
    {
        open_ = false;
        code_ = code;
        deliverEnded();
    }

    QUrl url;
    QString offered;
    QByteArrayList sent;
    int closedCode = 0;
    QString closedReason;
    bool aborted = false;
    bool failSends = false;

private:
    struct AnswerMoment
    {
        FakeSocket* socket;
        // Always suspends, so the answer cannot arrive within the call to open().
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { socket->waitingOpen_ = h; }
        void await_resume() const noexcept {}
    };
    void resumeOpen()
    {
        // The handle is taken out before resuming, so it is used once. A further call finds it
        // empty and does nothing.
        if (auto h = std::exchange(waitingOpen_, {}))
            h.resume();
    }

    void endLater()
    {
        QTimer::singleShot(0, [weak = std::weak_ptr<bool>(alive_), this] {
            if (weak.lock())
                deliverEnded();
        });
    }

    Answer answer_;
    int status_;
    QString accepted_;
    bool open_ = false;
    int code_ = 0;
    talvo::PresenceCompletion<> hang_;
    QTimer answerTimer_;
    std::coroutine_handle<> waitingOpen_;
    // The one lasting strong reference. It goes away with the socket, so queued calls holding a
    // weak pointer can tell that `this` is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Hands out sockets that answer as planned, one plan per attempt; the last plan repeats.
struct FakePlan
{
    FakeSocket::Answer answer = FakeSocket::Answer::accept;
    // Used with a refusing answer alone; the accepting ones report 101.
    int status = 0;
};

class FakeTransport : public talvo::PresenceTransport
{
public:
    using Plan = FakePlan;

    explicit FakeTransport(std::vector<Plan> plans) : plans_(std::move(plans)) {}

    std::shared_ptr<talvo::PresenceSocket> createSocket(const talvo::PresenceSecurityContext&) override
    {
        // With two plans, attempts one to four use plans 0, 1, 1, 1. The list must not be empty,
        // or at() throws.
        const Plan plan = plans_.at(std::min(sockets.size(), plans_.size() - 1));
        sockets.push_back(std::make_shared<FakeSocket>(plan.answer, plan.status));
        // Copied at creation: changing the transport's flag later affects new sockets, not those
        // already handed out.
        sockets.back()->failSends = failSends;
        return sockets.back();
    }

    std::shared_ptr<FakeSocket> last() const { return sockets.empty() ? nullptr : sockets.back(); }

    // Shared ownership keeps old sockets readable after the client has dropped them.
    std::vector<std::shared_ptr<FakeSocket>> sockets;
    bool failSends = false;

private:
    std::vector<Plan> plans_;
};

} // namespace presence_test
