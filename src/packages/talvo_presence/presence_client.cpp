/*
 * Keeps a presence connection over a WebSocket: it loads a configuration, opens the socket,
 * registers, sends heartbeats with the current page and the journalled page changes, and
 * reconnects after a growing, jittered delay. start launches run, a coroutine loop that passes
 * through connectionStep, openWebSocket and watchSocket for each connection. Stopping raises
 * generation_ and wakes whatever is waiting, so an older loop or timer callback finds itself out
 * of date and leaves. The timers, the journal and socket_ are shared by successive connections,
 * which is why callbacks compare generation and socket before acting.
 */
#include "packages/talvo_presence/presence_client.h"

#include "packages/talvo_presence/presence_errors.h"
#include "packages/talvo_presence/presence_protocol.h"
#include "packages/talvo_presence/presence_wire.h"

#include <QDebug>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

namespace talvo {

using std::chrono::microseconds;

namespace {

// The callable is taken by value, so it and its captures live in this coroutine's frame until the
// work ends, even when the client that held it is gone. An exception becomes a failed completion
// instead of escaping into a task nobody awaits.
template <typename T> QCoro::Task<void> forwardInto(std::function<QCoro::Task<T>()> work, PresenceCompletion<T> done)
{
    try {
        done.complete(co_await work());
    } catch (...) {
        done.fail(std::current_exception());
    }
}

// Marks a run loop finished however it ends.
struct LoopFinish
{
    PresenceCompletion<> finished;
    // The struct holds its own copy of the completion, so this also works when the loop leaves
    // after the client was destroyed.
    ~LoopFinish() { finished.complete(); }
};

} // namespace

PresenceClient::PresenceClient(ConfigLoader loader, PresenceClientOptions options, QObject* parent)
    : QObject(parent), loader_(std::move(loader)), options_(std::move(options))
{
    // The defaults must be in place before the timers are created below, because those come from
    // options_.timers.
    if (!options_.transport)
        options_.transport = std::make_shared<QtPresenceTransport>();
    if (!options_.timers)
        options_.timers = std::make_shared<QtPresenceTimerFactory>();
    if (!options_.random)
        options_.random = [] { return QRandomGenerator::global()->generateDouble(); };
    if (!options_.uncaughtError) {
        options_.uncaughtError = [](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                qWarning().noquote() << "presence heartbeat failed:" << e.what();
            } catch (...) {
                qWarning() << "presence heartbeat failed";
            }
        };
    }
    retryTimer_ = options_.timers->create();
    heartbeatTimer_ = options_.timers->create();
    batchTimer_ = options_.timers->create();
    silenceTimer_ = options_.timers->create();
    journal_ = std::make_shared<PresencePageJournal>(options_.clock);
}

PresenceClient::~PresenceClient()
{
    // After dispose the shutdown has already run and is not repeated. The loops are not awaited
    // here; on waking they check their QPointer or the generation and return.
    if (!disposed_) {
        disposed_ = true;
        stopInternal();
    }
}

microseconds PresenceClient::jitterReconnectDelay(microseconds delay, double random)
{
    // NaN would pass through clamp unchanged, so it is turned into 0 first. The factor runs from
    // 0.8 to 1.2: a delay of 10 s becomes 8 s for 0, 10 s for 0.5 and 12 s for 1. The result is at
    // least one microsecond and at most kLongestRetryWait.
    const double r = std::clamp(std::isnan(random) ? 0.0 : random, 0.0, 1.0);
    const double waited = std::round(static_cast<double>(delay.count()) * (0.8 + 0.4 * r));
    const double clamped = std::clamp(waited, 1.0, static_cast<double>(kLongestRetryWait.count()));
    return microseconds(static_cast<microseconds::rep>(clamped));
}

microseconds PresenceClient::doubleReconnectDelay(microseconds delay)
{
    // 8 s gives 16 s, and 16 s gives 30 s, where the delay stays.
    return delay < std::chrono::seconds(15) ? delay * 2 : std::chrono::seconds(30);
}

void PresenceClient::requireNotDisposed() const
{
    if (disposed_)
        throw PresenceStateError(QStringLiteral("PresenceClient 已释放"));
}

bool PresenceClient::isCurrent(quint64 generation) const
{
    // start and stop both change generation_, so a loop from an earlier run stays out of date even
    // after running_ is true again.
    return running_ && !disposed_ && generation == generation_;
}

bool PresenceClient::isCurrentSocket(quint64 generation, const std::shared_ptr<PresenceSocket>& socket) const
{
    // One generation can go through several sockets as it reconnects, so the generation alone does
    // not identify the connection.
    return isCurrent(generation) && socket && socket == socket_;
}

void PresenceClient::setState(PresenceConnectionState state)
{
    if (state == state_)
        return;
    // Stored before the signal, so a slot that reads the state or calls back into the client sees
    // the new value.
    state_ = state;
    emit stateChanged(state);
}

void PresenceClient::reportUncaught(std::exception_ptr error) const
{
    options_.uncaughtError(error);
}

void PresenceClient::usePageJournal(std::shared_ptr<PresencePageJournal> journal)
{
    requireNotDisposed();
    if (running_)
        throw PresenceStateError(QStringLiteral("已启动的连接不能更换页面队列"));
    journal_ = std::move(journal);
    // Taking over the journal's last page makes the next heartbeat report it, and reporting that
    // same page again does nothing.
    currentPage_ = journal_->lastPage();
}

void PresenceClient::reportPage(const QString& page)
{
    requireNotDisposed();
    if (!PresenceProtocol::isPageId(page))
        throw PresenceArgumentError(QStringLiteral("page"), page, QStringLiteral("必须是静态页面标识"));
    if (page == currentPage_)
        return;
    currentPage_ = page;
    // Recorded even without a connection; the heartbeat sent by greet carries the waiting entries
    // once a socket is open.
    journal_->record(page);
    // Each change restarts the wait, so several quick page changes go out together, kBatchDelay
    // after the last one.
    batchTimer_->stop();
    if (socket_ && socket_->isOpen())
        armBatchTimer(generation_, socket_);
}

QCoro::Task<void> PresenceClient::start()
{
    requireNotDisposed();
    // A running client is left alone. After a refusal for missing authorisation, stop must be
    // called first, because it clears unauthorized_.
    if (!running_ && !unauthorized_) {
        running_ = true;
        ++generation_;
        // Dropping finished loops keeps the list from growing with each restart; dispose waits for
        // those that remain.
        std::erase_if(loops_, [](const PresenceCompletion<>& loop) { return loop.isDone(); });
        PresenceCompletion<> finished;
        loops_.push_back(finished);
        // The loop is not awaited, so start returns without waiting for a connection. The
        // completion is how dispose learns that the loop has ended.
        run(generation_, finished);
    }
    co_return;
}

QCoro::Task<void> PresenceClient::stop()
{
    if (!disposed_)
        stopInternal();
    co_return;
}

QCoro::Task<void> PresenceClient::dispose()
{
    // The first call does the work; later calls wait for the same result.
    if (!disposeResult_) {
        const PresenceCompletion<> result;
        disposeResult_ = result;
        // Set before stopping, so a slot that reacts to the stopped state cannot start the client
        // again: start throws.
        disposed_ = true;
        stopInternal();
        // The copy lives in the coroutine's frame, so the iteration does not depend on the member
        // across the awaits.
        const auto loops = loops_;
        for (const auto& loop : loops)
            co_await loop.wait();
        // Closing both streams: nobody hears from a disposed client again.
        disconnect(this, &PresenceClient::stateChanged, nullptr, nullptr);
        disconnect(this, &PresenceClient::snapshotReceived, nullptr, nullptr);
        result.complete();
    }
    const PresenceCompletion<> result = *disposeResult_;
    co_await result.wait();
}

void PresenceClient::cancelSocketTimers()
{
    // The retry timer is not among these, as it runs between connections; stopInternal stops it
    // separately.
    heartbeatTimer_->stop();
    batchTimer_->stop();
    silenceTimer_->stop();
}

void PresenceClient::stopInternal()
{
    // The last flush has to come before socket_ is cleared, because send drops anything not meant
    // for the current socket. A failure is swallowed so that the shutdown goes on.
    if (socket_ && socket_->isOpen() && journal_->isNotEmpty()) {
        try {
            sendHeartbeat();
        } catch (...) {}
    }
    // Raised before any waiter is woken, so that code resumed by the steps below already sees
    // itself as out of date.
    ++generation_;
    running_ = false;
    unauthorized_ = false;
    if (handshake_) {
        handshake_->abort();
        handshake_.reset();
    }
    // The member is emptied before the call, so the callback cannot be reached a second time
    // through it. The cancelled step ends with an error value.
    if (auto cancel = std::exchange(stepCancel_, {}))
        cancel();
    cancelSocketTimers();
    retryTimer_->stop();
    if (retryWait_)
        retryWait_->complete();
    // socket_ is cleared before closing, so callbacks that fire during the close fail
    // isCurrentSocket.
    if (auto socket = std::exchange(socket_, {})) {
        socket->close(1001, QStringLiteral("客户端已停止"));
        socket->unlisten();
    }
    // The listener that would have completed the watch has just been removed, so it is completed
    // here; otherwise watchSocket would keep waiting.
    if (watch_)
        watch_->complete();
    setState(PresenceConnectionState::stopped);
}

template <typename T>
QCoro::Task<typename PresenceCompletion<T>::Outcome>
PresenceClient::connectionStep(const std::function<QCoro::Task<T>()>& work)
{
    // Three parties can settle this completion: the work, the time limit and stepCancel_. The
    // result comes back as a value holding either the answer or the error. A timeout does not stop
    // the work itself, so the caller must dispose of what it left behind, as openWebSocket does by
    // aborting the socket.
    PresenceCompletion<T> done;
    auto limit = options_.timers->create();
    limit->start(kConnectionStepLimit, false,
                 [done]() { done.fail(PresenceTimeoutError(QStringLiteral("连接等待超时"))); });
    const quint64 id = ++stepId_;
    stepCancel_ = [done]() { done.fail(PresenceTimeoutError(QStringLiteral("连接流程已取消"))); };
    forwardInto<T>(work, done);

    const QPointer<PresenceClient> self(this);
    auto outcome = co_await done.outcome();
    limit->stop();
    // After a stop and a quick start, a newer step may have installed its own cancel callback; the
    // id keeps this older step from erasing it.
    if (self && stepId_ == id)
        stepCancel_ = {};
    co_return outcome;
}

QCoro::Task<PresenceClient::Opened> PresenceClient::openWebSocket(quint64 generation,
                                                                  const PresenceConnectionConfig& config)
{
    auto socket = options_.transport->createSocket(config.securityContext());
    // Recorded while the handshake runs, so that stopInternal can abort it.
    handshake_ = socket;
    handshakeGeneration_ = generation;

    const QPointer<PresenceClient> self(this);
    // Named, not a temporary inside the await: the step copies it before its first suspension.
    const std::function<QCoro::Task<PresenceOpenResult>()> openStep =
        [socket, url = config.uri(), headers = config.headers()] { return socket->open(url, kSubprotocol, headers); };
    const auto step = co_await connectionStep<PresenceOpenResult>(openStep);
    if (!self) {
        socket->abort();
        co_return Opened{};
    }
    // False when a stop has taken the handshake away or a newer attempt has recorded its own; in
    // that case the record is not this call's to clear.
    const bool stillRecorded = handshake_ == socket && handshakeGeneration_ == generation;
    if (stillRecorded)
        handshake_.reset();
    // A timeout or cancellation carries status 0, so run treats it as an ordinary failure. A
    // refused handshake passes on its HTTP status, which run needs to recognise 401 and 403.
    if (step.error || !step.value->opened) {
        socket->abort();
        if (step.error)
            co_return Opened{nullptr, step.error, 0};
        co_return Opened{nullptr,
                         std::make_exception_ptr(PresenceHandshakeError(step.value->httpStatus, step.value->error)),
                         step.value->httpStatus};
    }
    // The socket opened after the attempt was given up. It is closed but still returned, which
    // takes run into its branch for an outdated loop.
    if (generation != generation_ || !stillRecorded) {
        socket->close(1001, QStringLiteral("握手流程已取消"));
        co_return Opened{socket, nullptr, 0};
    }
    // An open socket without the expected subprotocol counts as a failure with status 0, so run
    // tries again after the delay.
    if (socket->acceptedSubprotocol() != kSubprotocol) {
        socket->close(1002, QStringLiteral("未协商 protobuf 协议"));
        co_return Opened{
            nullptr, std::make_exception_ptr(PresenceFormatError(QStringLiteral("服务端未选择 protobuf 子协议"))), 0};
    }
    co_return Opened{socket, nullptr, 0};
}

std::exception_ptr PresenceClient::greet(const std::shared_ptr<PresenceSocket>& socket,
                                         const PresenceConnectionConfig& config)
{
    try {
        // The journal learns the login session before sendHeartbeat reads its batch, and the
        // registration goes out ahead of that first heartbeat.
        if (const auto& registration = config.registration()) {
            if (!registration->loginSessionId.isEmpty())
                journal_->beginSession(registration->loginSessionId);
            send(socket, PresenceWire::get().register_(*registration));
        }
        sendHeartbeat();
        // Reported once the first frames have been handed to the socket, without waiting for an
        // answer.
        setState(PresenceConnectionState::connected);
    } catch (...) {
        // Returned as a value because run lets nothing be thrown across its awaits.
        return std::current_exception();
    }
    return nullptr;
}

QCoro::Task<PresenceClient::WatchResult> PresenceClient::watchSocket(quint64 generation,
                                                                     const std::shared_ptr<PresenceSocket>& socket,
                                                                     const PresenceConnectionConfig& config)
{
    // socket and config are references into run's frame, which stays suspended until this
    // coroutine returns.
    const PresenceCompletion<> watch;
    watch_ = watch;
    auto stable = std::make_shared<bool>(false);
    const QPointer<PresenceClient> self(this);
    // The listener is handed to the socket itself, so a strong pointer inside it would form a
    // cycle and keep the socket alive.
    const std::weak_ptr<PresenceSocket> weak = socket;

    PresenceSocketListener listener;
    listener.binary = [self, generation, weak, stable](const QByteArray& bytes) {
        if (auto s = weak.lock(); self && s)
            self->handleFrame(generation, s, bytes, *stable);
    };
    listener.text = [self, generation, weak](const QString&) {
        if (auto s = weak.lock(); self && s)
            self->handleText(generation, s);
    };
    listener.ended = [watch]() { watch.complete(); };

    // The timers are shared, so their present owner is noted. An older watch that wakes late
    // compares itself with it and leaves a newer connection's timers running.
    timerOwnerSocket_ = socket;
    timerOwnerGeneration_ = generation;
    silenceTimer_->start(kServerSilenceLimit, false, [this, generation, weak] {
        if (auto s = weak.lock(); s && isCurrentSocket(generation, s))
            s->close(1001, QStringLiteral("服务端心跳超时"));
    });
    heartbeatTimer_->start(kHeartbeatInterval, true, [this, generation, weak] {
        if (auto s = weak.lock(); !s || !isCurrentSocket(generation, s))
            return;
        try {
            sendHeartbeat();
        } catch (...) {
            reportUncaught(std::current_exception());
        }
    });
    // Listening begins before greet sends anything, so an early answer or close is not missed.
    socket->listen(std::move(listener));

    const std::exception_ptr error = greet(socket, config);
    // After a failed greeting there is nothing to wait for, and the cleanup below closes the
    // socket if it is still open.
    if (!error) {
        co_await watch.wait();
        if (!self) {
            socket->unlisten();
            co_return WatchResult{};
        }
    }

    if (timerOwnerSocket_.lock() == socket && timerOwnerGeneration_ == generation)
        cancelSocketTimers();
    socket->unlisten();
    if (socket->isOpen())
        socket->close(1001, QStringLiteral("连接已结束"));
    co_return WatchResult{socket->closeCode(), *stable, error};
}

void PresenceClient::handleFrame(quint64 generation, const std::shared_ptr<PresenceSocket>& socket,
                                 const QByteArray& bytes, bool& stable)
{
    if (!isCurrentSocket(generation, socket))
        return;
    try {
        const PresenceInbound frame = PresenceWire::get().read(bytes);
        switch (frame.kind) {
        case PresenceInbound::Kind::pong: {
            const qint64 sequence = frame.acknowledgedSequence;
            journal_->acknowledge(sequence, frame.acknowledgedSession);
            // An acknowledgement may leave entries behind; these go out with another batch. A
            // batch already pending keeps its timing instead of being pushed back.
            if (sequence > 0 && journal_->isNotEmpty() && !batchTimer_->isActive())
                armBatchTimer(generation, socket);
            break;
        }
        case PresenceInbound::Kind::snapshot:
            emit snapshotReceived(*frame.snapshot);
            break;
        case PresenceInbound::Kind::devicePage:
        case PresenceInbound::Kind::pageHistoryPage:
            // No history query is ever sent from here, so no answer is waited for.
            break;
        }
        // Checked again because a slot on snapshotReceived may have stopped the client, and the
        // silence timer must not be armed for a connection that is over.
        if (isCurrentSocket(generation, socket))
            silenceTimer_->start(kServerSilenceLimit, false, [this, generation, weak = std::weak_ptr(socket)] {
                if (auto s = weak.lock(); s && isCurrentSocket(generation, s))
                    s->close(1001, QStringLiteral("服务端心跳超时"));
            });
        // Reached only when the frame was read and handled without an exception. run uses this to
        // start the retry delay afresh.
        stable = true;
    } catch (...) {
        socket->close(1002, QStringLiteral("服务端协议错误"));
    }
}

void PresenceClient::handleText(quint64 generation, const std::shared_ptr<PresenceSocket>& socket)
{
    if (!isCurrentSocket(generation, socket))
        return;
    // "服务端帧必须是 protobuf 二进制": the frame is refused like any other bad frame.
    socket->close(1002, QStringLiteral("服务端协议错误"));
}

void PresenceClient::sendHeartbeat()
{
    // Nothing is removed from the journal here; handleFrame passes the sequence of the pong to
    // acknowledge.
    send(socket_, PresenceWire::get().ping(currentPage_, journal_->batch()));
}

void PresenceClient::send(const std::shared_ptr<PresenceSocket>& socket, const QByteArray& bytes)
{
    // Frames for a closed or replaced socket are dropped silently. A failed send closes the socket
    // instead of throwing, so callers get no error from it.
    if (!socket || socket != socket_ || !socket->isOpen())
        return;
    if (!socket->sendBinary(bytes))
        socket->close(1011, QStringLiteral("发送失败"));
}

void PresenceClient::armBatchTimer(quint64 generation, std::weak_ptr<PresenceSocket> socket)
{
    // The weak pointer keeps a waiting batch from holding a finished socket, and the check drops
    // the heartbeat if the connection changed during the delay.
    batchTimer_->start(kBatchDelay, false, [this, generation, socket] {
        if (auto s = socket.lock(); !s || !isCurrentSocket(generation, s))
            return;
        try {
            sendHeartbeat();
        } catch (...) {
            reportUncaught(std::current_exception());
        }
    });
}

QCoro::Task<void> PresenceClient::run(quint64 generation, PresenceCompletion<> finished)
{
    const LoopFinish finish{finished};
    const QPointer<PresenceClient> self(this);
    microseconds delay = kFirstRetryDelay;
    bool firstPass = true;

    // Failures travel as values here: nothing is thrown across the awaits of this loop.
    while (true) {
        setState(firstPass ? PresenceConnectionState::connecting : PresenceConnectionState::reconnecting);
        firstPass = false;

        bool failed = false;
        int httpStatus = 0;
        WatchResult result;
        const auto loaded = co_await connectionStep<PresenceConnectionConfig>(loader_);
        // The client may be destroyed during an await, so self is tested before a member is
        // touched again.
        if (!self)
            co_return;
        if (loaded.error) {
            failed = true;
        } else {
            if (!isCurrent(generation))
                co_return;
            const auto& config = *loaded.value;
            const auto opened = co_await openWebSocket(generation, config);
            if (!self)
                co_return;
            if (!opened.socket) {
                failed = true;
                httpStatus = opened.httpStatus;
            } else {
                if (!isCurrent(generation)) {
                    opened.socket->close(1001, QStringLiteral("连接流程已取消"));
                    co_return;
                }
                // Must be set before watchSocket, since send and the callbacks accept only the
                // socket stored here.
                socket_ = opened.socket;
                const auto& socket = opened.socket;
                result = co_await watchSocket(generation, socket, config);
                if (!self)
                    co_return;
                // By now a newer loop may have stored its own socket, which has to stay.
                if (socket_ == opened.socket)
                    socket_.reset();
                if (!isCurrent(generation))
                    co_return;
                failed = result.error != nullptr;
            }
        }

        if (failed) {
            // A refusal ends the loop instead of retrying. With unauthorized_ set, start does
            // nothing until stop has been called.
            if (httpStatus == 401 || httpStatus == 403) {
                if (isCurrent(generation)) {
                    unauthorized_ = true;
                    running_ = false;
                    setState(PresenceConnectionState::unauthorized);
                }
                co_return;
            }
        } else {
            // A connection that delivered no good frame leaves the delay growing, so a server that
            // accepts and then drops at once is not retried at the shortest interval.
            if (result.stable)
                delay = kFirstRetryDelay;
            if (result.closeCode == 4403) {
                unauthorized_ = true;
                running_ = false;
                setState(PresenceConnectionState::unauthorized);
                co_return;
            }
            // Unlike 4403 this leaves unauthorized_ unset, so start may run again without a stop
            // in between.
            if (result.closeCode == 4409) {
                running_ = false;
                setState(PresenceConnectionState::stopped);
                co_return;
            }
        }

        if (!isCurrent(generation))
            co_return;
        setState(PresenceConnectionState::reconnecting);
        const PresenceCompletion<> waited;
        // Kept in a member so that stopInternal can wake the loop; the timer it stops would no
        // longer do so.
        retryWait_ = waited;
        retryTimer_->start(jitterReconnectDelay(delay, options_.random()), false, [waited] { waited.complete(); });
        co_await waited.wait();
        if (!self || !isCurrent(generation))
            co_return;
        // The delay without jitter is doubled, and only after the wait: with no stable connection
        // in between, the waits are based on the first delay, then twice and four times that, up
        // to 30 s.
        delay = doubleReconnectDelay(delay);
    }
}

} // namespace talvo
