/*
 * Declares a client that owns one presence connection as a set of coroutines and reports through
 * two Qt signals. A caller supplies a coroutine that loads the settings, may inject transport,
 * timers, random source and clock, and then drives the object with start, stop and dispose.
 * Private steps pass a generation number and a socket along, so work that resumes late can be
 * compared with the current connection. Waiting is built on PresenceCompletion, which means that
 * whoever waits continues in a later turn of the event loop.
 */
#pragma once

#include "packages/talvo_presence/presence_completion.h"
#include "packages/talvo_presence/presence_connection_config.h"
#include "packages/talvo_presence/presence_page_journal.h"
#include "packages/talvo_presence/presence_timer.h"
#include "packages/talvo_presence/presence_transport.h"
#include "packages/talvo_presence/presence_types.h"

#include <QObject>
#include <QPointer>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

namespace talvo {

enum class PresenceConnectionState { idle, connecting, connected, reconnecting, unauthorized, stopped };

// What the client needs from its surroundings; every item left empty gets the real one.
struct PresenceClientOptions
{
    // Shared ownership lets the caller keep its own handle on the transport while the client uses
    // it.
    std::shared_ptr<PresenceTransport> transport;
    std::shared_ptr<PresenceTimerFactory> timers;
    // Uniform in [0, 1), for the retry jitter.
    std::function<double()> random;
    // Time source of the journal the client makes for itself.
    std::function<QDateTime()> clock;
    // Where a heartbeat that failed inside a timer is reported.
    std::function<void(std::exception_ptr)> uncaughtError;
};

// Keeps one WebSocket connection to the presence server while started: registers, sends the
// heartbeat with the current page and the journal's next batch, drops what the server
// acknowledges, publishes snapshots, and reconnects with a growing, jittered delay.
class PresenceClient : public QObject
{
    Q_OBJECT

public:
    using ConfigLoader = std::function<QCoro::Task<PresenceConnectionConfig>()>;

    static inline const QString kSubprotocol = QStringLiteral("talvo-presence.protobuf.v2");
    // The silence limit below spans three of these intervals, so by these figures one unanswered
    // heartbeat does not reach it.
    static constexpr std::chrono::microseconds kHeartbeatInterval = std::chrono::seconds(20);
    static constexpr std::chrono::microseconds kServerSilenceLimit = std::chrono::seconds(60);
    static constexpr std::chrono::microseconds kConnectionStepLimit = std::chrono::seconds(10);
    static constexpr std::chrono::microseconds kFirstRetryDelay = std::chrono::seconds(2);
    // Doubling the first delay of 2 s gives 4, 8 and 16 s; the next step, 32 s, already lies above
    // this limit.
    static constexpr std::chrono::microseconds kLongestRetryWait = std::chrono::seconds(30);
    static constexpr std::chrono::microseconds kBatchDelay = std::chrono::milliseconds(200);

    explicit PresenceClient(ConfigLoader loader, PresenceClientOptions options = {}, QObject* parent = nullptr);
    ~PresenceClient() override;

    void usePageJournal(std::shared_ptr<PresencePageJournal> journal);
    void reportPage(const QString& page);
    // QCoro tasks start running at the call and not at co_await, so the part up to the first
    // suspension is done when this returns.
    QCoro::Task<void> start();
    QCoro::Task<void> stop();
    // The owner keeps the client alive until this completes.
    QCoro::Task<void> dispose();

    PresenceConnectionState state() const { return state_; }
    std::shared_ptr<PresencePageJournal> journal() const { return journal_; }

    // Static, with the random number passed in, so a given pair of arguments can be tried without
    // a connection.
    static std::chrono::microseconds jitterReconnectDelay(std::chrono::microseconds delay, double random);
    static std::chrono::microseconds doubleReconnectDelay(std::chrono::microseconds delay);

signals:
    // Signal argument types carry the full talvo:: name because Qt's meta-object system matches
    // them as text.
    void stateChanged(talvo::PresenceConnectionState state);
    void snapshotReceived(const talvo::PresenceSnapshot& snapshot);

private:
    struct WatchResult
    {
        int closeCode = 0;
        bool stable = false;
        // An error held as a value can be followed by more waiting, whereas co_await is not
        // allowed inside a catch block.
        std::exception_ptr error;
    };

    struct Opened
    {
        std::shared_ptr<PresenceSocket> socket;
        std::exception_ptr error;
        // PresenceHandshakeError likewise uses 0 when no HTTP answer was read.
        int httpStatus = 0;
    };

    // Copies of a PresenceCompletion share one state, so completing this by-value parameter wakes
    // the waiters of each copy.
    QCoro::Task<void> run(quint64 generation, PresenceCompletion<> finished);
    template <typename T>
    QCoro::Task<typename PresenceCompletion<T>::Outcome> connectionStep(const std::function<QCoro::Task<T>()>& work);
    QCoro::Task<Opened> openWebSocket(quint64 generation, const PresenceConnectionConfig& config);
    std::exception_ptr greet(const std::shared_ptr<PresenceSocket>& socket, const PresenceConnectionConfig& config);
    // Coroutine parameters are references to values kept alive by the awaiting run loop.
    QCoro::Task<WatchResult> watchSocket(quint64 generation, const std::shared_ptr<PresenceSocket>& socket,
                                         const PresenceConnectionConfig& config);
    void handleFrame(quint64 generation, const std::shared_ptr<PresenceSocket>& socket, const QByteArray& bytes,
                     bool& stable);
    void handleText(quint64 generation, const std::shared_ptr<PresenceSocket>& socket);
    void sendHeartbeat();
    void send(const std::shared_ptr<PresenceSocket>& socket, const QByteArray& bytes);
    // The weak pointer keeps a pending timer from holding the socket alive; it has to be locked
    // before use.
    void armBatchTimer(quint64 generation, std::weak_ptr<PresenceSocket> socket);
    void cancelSocketTimers();
    void stopInternal();
    void setState(PresenceConnectionState state);
    void requireNotDisposed() const;
    bool isCurrent(quint64 generation) const;
    bool isCurrentSocket(quint64 generation, const std::shared_ptr<PresenceSocket>& socket) const;
    void reportUncaught(std::exception_ptr error) const;

    ConfigLoader loader_;
    PresenceClientOptions options_;
    PresenceConnectionState state_ = PresenceConnectionState::idle;
    bool running_ = false;
    bool unauthorized_ = false;
    bool disposed_ = false;
    // A coroutine carries its own copy of this number, so after a suspension it can tell whether
    // the field has changed meanwhile.
    quint64 generation_ = 0;
    std::shared_ptr<PresenceSocket> socket_;
    std::shared_ptr<PresenceSocket> handshake_;
    quint64 handshakeGeneration_ = 0;
    std::function<void()> stepCancel_;
    quint64 stepId_ = 0;
    // Optional because a default-made completion is already one that can be waited on; only the
    // empty optional says there is none.
    std::optional<PresenceCompletion<>> watch_;
    std::optional<PresenceCompletion<>> retryWait_;
    std::unique_ptr<PresenceTimer> retryTimer_;
    std::weak_ptr<PresenceSocket> timerOwnerSocket_;
    quint64 timerOwnerGeneration_ = 0;
    // Members are destroyed in reverse order, so the timers are gone before socket_ gives up its
    // reference.
    std::unique_ptr<PresenceTimer> heartbeatTimer_;
    std::unique_ptr<PresenceTimer> batchTimer_;
    std::unique_ptr<PresenceTimer> silenceTimer_;
    QString currentPage_;
    std::shared_ptr<PresencePageJournal> journal_;
    std::vector<PresenceCompletion<>> loops_;
    std::optional<PresenceCompletion<>> disposeResult_;
};

} // namespace talvo
