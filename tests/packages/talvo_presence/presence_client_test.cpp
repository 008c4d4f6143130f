/*
 * Drives PresenceClient through its life, from the first connection over batches, retries and
 * refusals to stop and dispose, with fake sockets and timers in place of a network and real waits.
 * A list of FakePlan entries sets how connection attempts are answered, and the timers record the
 * delays the client asks for, so tests can check a 60 s silence or a growing back-off within
 * moments. A test calls make() first, then adjusts the journal or the held delays, and starts the
 * client last. Results are read from the bytes sent on a socket, its close code and the recorded
 * state changes. The tests at the end check the connection settings alone, without a client.
 */
#include "packages/talvo_presence/presence_client.h"
#include "packages/talvo_presence/presence_errors.h"
#include "packages/talvo_presence/presence_outbox.h"
#include "presence_fakes.h"
#include "presence_test_support.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace talvo;
using namespace presence_test;
using namespace std::chrono_literals;
using talvo::presence::v2::Frame;
using State = PresenceConnectionState;
using Answer = FakeSocket::Answer;

namespace {

// One-shot delays the client uses for other purposes than waiting between attempts. retryWaits()
// leaves them out, so a new one-shot timer in the client has to be added both here and there, or
// it would be counted as a back-off delay.
constexpr std::chrono::microseconds kNotRetryWaits[] = {
    PresenceClient::kConnectionStepLimit, PresenceClient::kServerSilenceLimit, PresenceClient::kBatchDelay};

// Holds one client at a time together with the fakes it runs on. The counters and the timers
// outlive a client, so a test that makes several in a loop disposes the old one first and clears
// what it is going to compare.
class ClientTest : public ::testing::Test
{
protected:
    // The client's callbacks use this fixture, so it is disposed of before any member goes away.
    // Tests that have already reset the client skip this.
    ~ClientTest() override
    {
        if (client)
            await(client->dispose());
    }

    void make() { make({FakePlan{}}); }

    // Each call brings a new transport, so socket counts start from zero again, but keeps the same
    // timers: their recorded starts have to be cleared by the caller.
    void make(std::vector<FakePlan> plans)
    {
        transport = std::make_shared<FakeTransport>(std::move(plans));
        PresenceClientOptions options;
        options.transport = transport;
        options.timers = timers;
        // With no values given, each draw is 0.5, the middle of the spread, which leaves the
        // back-off delays at round figures such as 2 s and 4 s. Given values are handed out in
        // turn and the last one is repeated: {0.0, 1.0} yields 0.0, 1.0, 1.0 and so on.
        options.random = [this] {
            if (randoms.empty())
                return 0.5;
            return randoms.at(std::min(nextRandom++, randoms.size() - 1));
        };
        options.clock = [] { return utc(1'700'000'000'000); };
        options.uncaughtError = [this](std::exception_ptr) { ++uncaught; };
        client = std::make_unique<PresenceClient>(
            [this]() -> QCoro::Task<PresenceConnectionConfig> {
                // The settings are loaded anew for an attempt, so an unchanged count shows that no
                // attempt was made. reg is read here and not in make(), which lets a test change
                // it afterwards.
                ++loads;
                co_return PresenceConnectionConfig(QUrl("ws://127.0.0.1:8089/v1/presence/device"), {}, reg);
            },
            options);
        QObject::connect(client.get(), &PresenceClient::stateChanged, [this](State s) { states.append(s); });
    }

    bool waitFor(const std::function<bool()>& condition, int ms = 3000) { return QTest::qWaitFor(condition, ms); }

    // Returns once every turn queued so far has run: the client's own resumptions are queued
    // the same way, so whatever they would do next has been done.
    static void afterQueuedTurns()
    {
        const PresenceCompletion<> barrier;
        // The barrier is passed as a parameter and not captured. The lambda is a temporary that is
        // gone after this statement while the coroutine is still suspended; parameters are kept in
        // the coroutine's own frame.
        auto waiting = [](PresenceCompletion<> b) -> QCoro::Task<void> { co_await b.wait(); }(barrier);
        // Completed after the coroutine has begun to wait, so its resumption joins the queue
        // behind the turns already there. Completing first might let it run straight through and
        // prove nothing.
        barrier.complete();
        await(std::move(waiting));
    }
    bool waitForState(State s)
    {
        return waitFor([&] { return client->state() == s; });
    }

    // start() returns before the connection is up, hence the separate wait for the state. A failed
    // assertion ends this helper alone, not the test that called it.
    void startAndConnect()
    {
        await(client->start());
        ASSERT_TRUE(waitForState(State::connected));
    }

    std::vector<std::chrono::microseconds> retryWaits() const
    {
        return timers->singleShotsOtherThan({kNotRetryWaits[0], kNotRetryWaits[1], kNotRetryWaits[2]});
    }

    // Decodes what was sent in order. On a normal connection with a registration, index 0 is the
    // register frame and index 1 the first ping, and later tests rely on these places.
    static QList<Frame> framesOf(const FakeSocket& socket)
    {
        QList<Frame> out;
        for (const auto& bytes : socket.sent)
            out.append(parse(bytes));
        return out;
    }

    std::shared_ptr<FastTimers> timers = std::make_shared<FastTimers>();
    std::shared_ptr<FakeTransport> transport;
    std::vector<double> randoms;
    size_t nextRandom = 0;
    int loads = 0;
    int uncaught = 0;
    std::optional<PresenceRegistration> reg = registration();
    // Collects the changes of each client made in the test, so a check that a state did not occur
    // needs the list cleared before a new round.
    QList<State> states;
    // As the last member it is destroyed first, while the timers, transport and counters above
    // still exist.
    std::unique_ptr<PresenceClient> client;
};

} // namespace

TEST_F(ClientTest, ConnectsWithRegisterThenPing)
{
    make();
    // Reported before the start, when there is no socket yet: the visit has to wait in the journal
    // and go out with the first ping.
    client->reportPage("HomePage");
    startAndConnect();
    const auto socket = transport->last();
    EXPECT_EQ(socket->url, QUrl("ws://127.0.0.1:8089/v1/presence/device"));
    EXPECT_EQ(socket->offered, "talvo-presence.protobuf.v2");
    const auto frames = framesOf(*socket);
    ASSERT_GE(frames.size(), 2);
    EXPECT_EQ(frames.at(0).payload_case(), Frame::kRegister);
    EXPECT_EQ(frames.at(0).register_().shopname(), "Main street");
    ASSERT_EQ(frames.at(1).payload_case(), Frame::kPing);
    EXPECT_EQ(frames.at(1).ping().currentpage(), "HomePage");
    // The page seen before sign-in is carried over into the registration's login session.
    ASSERT_EQ(frames.at(1).ping().visits_size(), 1);
    EXPECT_EQ(frames.at(1).ping().visits(0).loginsessionid(), kSessionA.toStdString());
    EXPECT_EQ(client->journal()->currentSession(), kSessionA);
    // Compared on the first two entries alone, because the fast timers may bring further changes
    // before this line runs.
    EXPECT_EQ(states.mid(0, 2), QList<State>({State::connecting, State::connected}));
    EXPECT_EQ(loads, 1);
}

TEST_F(ClientTest, MissingSubprotocolClosesWith1002AndRetries)
{
    // The first attempt opens without the agreed subprotocol and the second is answered properly,
    // so being connected at last already proves the retry.
    make({{Answer::acceptWithoutSubprotocol}, {Answer::accept}});
    startAndConnect();
    ASSERT_EQ(transport->sockets.size(), 2u);
    const auto first = transport->sockets.front();
    EXPECT_EQ(first->closedCode, 1002);
    EXPECT_EQ(first->closedReason, "未协商 protobuf 协议");
    // Not even the registration may go out before the subprotocol is settled.
    EXPECT_TRUE(first->sent.isEmpty());
    EXPECT_TRUE(states.contains(State::reconnecting));
}

TEST_F(ClientTest, HandshakeRefusals)
{
    struct Case
    {
        int status;
        bool unauthorized;
    };
    for (const Case c : {Case{401, true}, Case{403, true}, Case{500, false}, Case{0, false}}) {
        SCOPED_TRACE(c.status);
        states.clear();
        // The timers are shared with the client of the previous case, whose back-off delays would
        // otherwise show up in retryWaits().
        timers->starts.clear();
        make({{Answer::refuse, c.status}});
        await(client->start());
        if (c.unauthorized) {
            ASSERT_TRUE(waitForState(State::unauthorized));
            // The loop ended there without arming a retry, so no later attempt can come.
            EXPECT_TRUE(retryWaits().empty());
            EXPECT_EQ(transport->sockets.size(), 1u);
            const int loadsBefore = loads;
            // After a refusal start() must do nothing. Neither the load count nor the socket count
            // may move, even once the queued turns have run.
            await(client->start());
            afterQueuedTurns();
            EXPECT_EQ(loads, loadsBefore);
            EXPECT_EQ(transport->sockets.size(), 1u);
            EXPECT_EQ(client->state(), State::unauthorized);
            // stop() clears the refusal: the state goes to stopped, and the next start() makes a
            // second attempt.
            await(client->stop());
            EXPECT_EQ(client->state(), State::stopped);
            await(client->start());
            EXPECT_TRUE(waitFor([&] { return transport->sockets.size() == 2; }));
        } else {
            // Three sockets from a single start mean at least two retries, with the one plan
            // answering each attempt.
            EXPECT_TRUE(waitFor([&] { return transport->sockets.size() >= 3; }));
            EXPECT_FALSE(states.contains(State::unauthorized));
        }
        await(client->dispose());
        client.reset();
    }
}

TEST_F(ClientTest, ServerCloseCodes)
{
    struct Case
    {
        int code;
        State expected;
        bool retries;
    };
    // 4403 and 4409 end the loop without a retry, in different states, while an ordinary close
    // with 1000 leads to a new connection. The expected state is read for the first two alone.
    for (const Case c : {Case{4403, State::unauthorized, false}, Case{4409, State::stopped, false},
                         Case{1000, State::connected, true}}) {
        SCOPED_TRACE(c.code);
        timers->starts.clear();
        make();
        startAndConnect();
        transport->last()->serverClose(c.code);
        if (c.retries) {
            EXPECT_TRUE(waitFor([&] { return transport->sockets.size() == 2 && client->state() == State::connected; }));
        } else {
            ASSERT_TRUE(waitForState(c.expected));
            EXPECT_TRUE(retryWaits().empty());
            EXPECT_EQ(transport->sockets.size(), 1u);
            const int loadsBefore = loads;
            await(client->start());
            // After 4409 the client may be started again; after 4403 only a stop clears the refusal.
            if (c.code == 4409) {
                EXPECT_TRUE(waitFor([&] { return transport->sockets.size() == 2; }));
            } else {
                afterQueuedTurns();
                EXPECT_EQ(loads, loadsBefore);
                EXPECT_EQ(transport->sockets.size(), 1u);
            }
        }
        await(client->dispose());
        client.reset();
    }
}

TEST_F(ClientTest, ServerSilenceClosesWith1001AndReconnects)
{
    make();
    startAndConnect();
    // The fake server never sends anything, so the second socket can only come after the silence
    // limit has closed the first one.
    ASSERT_TRUE(waitFor([&] { return transport->sockets.size() >= 2; }));
    const auto first = transport->sockets.front();
    EXPECT_EQ(first->closedCode, 1001);
    EXPECT_EQ(first->closedReason, "服务端心跳超时");
    // 60 s of silence span two 20 s heartbeats after the first ping.
    int pings = 0;
    for (const auto& f : framesOf(*first))
        pings += f.payload_case() == Frame::kPing;
    // Three is the ping on connecting plus those at 20 s and 40 s. One due at 60 s meets the close
    // itself and is not counted on.
    EXPECT_GE(pings, 3);
    // Nothing was accepted, so the delay keeps growing.
    ASSERT_TRUE(waitFor([&] { return retryWaits().size() >= 2; }));
    EXPECT_EQ(retryWaits().at(0), 2s);
    EXPECT_EQ(retryWaits().at(1), 4s);
}

TEST_F(ClientTest, RetryDelaysFollowTheBackOffWithTheInjectedRandom)
{
    // The draws cover the ends of the range, its quarters and two values outside it.
    randoms = {0.0, 1.0, 0.25, 0.5, 0.75, 1.0, 7.0, -3.0};
    make({{Answer::refuse, 500}});
    await(client->start());
    ASSERT_TRUE(waitFor([&] { return retryWaits().size() >= 8; }, 5000));
    // The figures fit a base of 2, 4, 8, 16 and then 30 s, multiplied by 0.8 + 0.4 r and cut off
    // at 30 s. So 2 s at r = 0 gives 1.6 s, 4 s at 1 gives 4.8 s, and 8 s at 0.25 gives 7.2 s. At
    // r = 0.75 the product is over the limit and 30 s remains. A draw of -3 counts as 0, which
    // makes the last delay 30 × 0.8 = 24 s.
    const std::vector<std::chrono::microseconds> expected = {1600ms, 4800ms, 7200ms, 16s, 30s, 30s, 30s, 24s};
    const auto waits = retryWaits();
    EXPECT_EQ(std::vector(waits.begin(), waits.begin() + 8), expected);
}

TEST_F(ClientTest, AnAcceptedFrameResetsTheDelay)
{
    for (const bool pong : {true, false}) {
        SCOPED_TRACE(pong);
        timers->starts.clear();
        // The refusal uses up the first delay of 2 s, so that the second delay tells a reset from
        // a back-off that went on.
        make({{Answer::refuse, 500}, {Answer::accept}});
        startAndConnect();
        // Frames are handled as they arrive, so the pong counts before the close below.
        if (pong)
            transport->last()->serverSend(pongFrame(0, QString()));
        transport->last()->serverClose(1000);
        ASSERT_TRUE(waitFor([&] { return retryWaits().size() >= 2; }));
        EXPECT_EQ(retryWaits().at(0), 2s);
        // Merely being connected is not enough: without an accepted frame the second delay doubles
        // to 4 s. The pong acknowledges no visit and still counts as accepted.
        EXPECT_EQ(retryWaits().at(1), pong ? 2s : 4s);
        await(client->dispose());
        client.reset();
    }
}

TEST_F(ClientTest, RefusedServerMessagesClose1002)
{
    Frame badDevicePage;
    badDevicePage.set_version(2);
    // Left without its generation time, the page is invalid; the copy below differs in that one
    // field and is the accepted counterpart.
    badDevicePage.mutable_devicepage()->set_pagesize(1);
    Frame goodDevicePage = badDevicePage;
    goodDevicePage.mutable_devicepage()->set_generatedatms(1'700'000'000'000);
    struct Case
    {
        const char* name;
        std::function<void(FakeSocket&)> send;
        bool refused;
    };
    // The journal holds one visit, with sequence 1, when these are sent. A pong for 1 is therefore
    // within it, while one for 5 claims visits that were never recorded.
    const Case cases[] = {
        {"text message", [](FakeSocket& s) { s.serverSendText("{}"); }, true},
        {"pong beyond the journal", [](FakeSocket& s) { s.serverSend(pongFrame(5, kSessionA)); }, true},
        {"invalid device page", [&](FakeSocket& s) { s.serverSend(serialize(badDevicePage)); }, true},
        {"register from the server", [](FakeSocket& s) { s.serverSend(PresenceProtocol::register_(registration())); },
         true},
        {"undecodable bytes", [](FakeSocket& s) { s.serverSend(QByteArray("\xff\xff", 2)); }, true},
        {"valid device page", [&](FakeSocket& s) { s.serverSend(serialize(goodDevicePage)); }, false},
        {"pong within the journal", [](FakeSocket& s) { s.serverSend(pongFrame(1, kSessionA)); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        client->reportPage("HomePage");
        startAndConnect();
        const auto socket = transport->last();
        c.send(*socket);
        if (c.refused) {
            // There is no wait between sending and checking: a refused message has to close the
            // socket while it is being handled.
            EXPECT_EQ(socket->closedCode, 1002);
            EXPECT_EQ(socket->closedReason, "服务端协议错误");
        } else {
            // Still in use: the next heartbeat goes out on the same socket.
            const auto sent = socket->sent.size();
            EXPECT_TRUE(waitFor([&] { return socket->sent.size() > sent; }));
            EXPECT_TRUE(socket->isOpen());
            EXPECT_EQ(socket->closedCode, 0);
        }
        await(client->dispose());
        client.reset();
    }
}

TEST_F(ClientTest, AcknowledgedBatchesAreFollowedByTheNext)
{
    make();
    auto journal = std::make_shared<PresencePageJournal>();
    journal->beginSession(kSessionA);
    // One and a half batches: a ping carries at most 100 visits, so 1 to 100 go first and 101 to
    // 150 must follow.
    for (int i = 1; i <= 150; ++i)
        journal->record(QStringLiteral("P%1").arg(i));
    client->usePageJournal(journal);
    // With the heartbeat held, the frames after the first ping are batches and nothing else, which
    // the index 2 and the final count of 3 depend on.
    timers->held.insert(PresenceClient::kHeartbeatInterval);
    startAndConnect();
    const auto socket = transport->last();
    ASSERT_EQ(framesOf(*socket).at(1).ping().visits_size(), 100);
    // The current page is the newest one, although the visits in this ping end at P100.
    EXPECT_EQ(framesOf(*socket).at(1).ping().currentpage(), "P150");

    // Acknowledging 100 removes the visits up to that number and lets the next batch go. The
    // remaining 50 stay pending until their own pong.
    socket->serverSend(pongFrame(100, kSessionA));
    ASSERT_TRUE(waitFor([&] { return socket->sent.size() >= 3; }));
    const Frame next = framesOf(*socket).at(2);
    ASSERT_EQ(next.ping().visits_size(), 50);
    EXPECT_EQ(next.ping().visits(0).sequence(), 101u);
    EXPECT_EQ(journal->pending().size(), 50);

    // Taken before the last pong, as batches sent earlier have already started this timer.
    const int batches = timers->startsOf(PresenceClient::kBatchDelay);
    socket->serverSend(pongFrame(150, kSessionA));
    EXPECT_FALSE(journal->isNotEmpty());
    // Nothing left: no further batch is armed.
    EXPECT_EQ(timers->startsOf(PresenceClient::kBatchDelay), batches);
    EXPECT_EQ(socket->sent.size(), 3);
}

TEST_F(ClientTest, AStoredVisitWithATimeTheCodecRefusesIsDroppedAndTheRestAreAcknowledged)
{
    const std::string a = kSessionA.toStdString();
    const auto visit = [&](int sequence, const char* page, qint64 at) {
        return nlohmann::ordered_json{{"session", a}, {"sequence", sequence}, {"page", page}, {"visitedAt", at}};
    };
    // A stored queue with two usable visits and two whose times, 0 and -5, cannot be encoded. The
    // bad ones stand between and after the good ones, so dropping them leaves a gap in the
    // sequence numbers.
    const nlohmann::ordered_json stored = {
        {"version", 1},
        {"sequences", {{a, 4}}},
        {"pending",
         {visit(1, "Good1", 1'700'000'000'000), visit(2, "Epoch", 0), visit(3, "Good3", 1'700'000'000'001),
          visit(4, "BeforeEpoch", -5)}},
    };
    auto store = std::make_shared<MemoryStore>();
    store->values.insert(PresenceOutbox::kKey, QString::fromStdString(stored.dump()));
    auto journal = std::make_shared<PresencePageJournal>();
    PresenceOutbox outbox(journal, store);
    // The queue has to be loaded before the client takes over the journal and connects, or the
    // first ping would go out without the stored visits.
    await(outbox.load());

    make();
    client->usePageJournal(journal);
    timers->held.insert(PresenceClient::kHeartbeatInterval);
    startAndConnect();
    const auto socket = transport->last();
    const Frame ping = framesOf(*socket).at(1);
    // Visits 1 and 3 remain and keep their numbers; they are not renumbered to close the gap.
    ASSERT_EQ(ping.ping().visits_size(), 2);
    EXPECT_EQ(ping.ping().visits(0).page(), "Good1");
    EXPECT_EQ(ping.ping().visits(1).page(), "Good3");
    EXPECT_EQ(ping.ping().visits(1).sequence(), 3u);

    // A pong for 3 covers everything up to that number, so the missing 2 does not hold the queue
    // up.
    socket->serverSend(pongFrame(3, kSessionA));
    EXPECT_TRUE(socket->isOpen());
    EXPECT_FALSE(journal->isNotEmpty());
    // The outbox is closed before the store is read, so that the emptied queue has been written by
    // then.
    await(outbox.close());
    const auto saved = nlohmann::ordered_json::parse(store->values.value(PresenceOutbox::kKey).toStdString());
    EXPECT_TRUE(saved["pending"].empty());
    EXPECT_EQ(uncaught, 0);
}

TEST_F(ClientTest, SnapshotsArePublished)
{
    make();
    QList<PresenceSnapshot> received;
    QObject::connect(client.get(), &PresenceClient::snapshotReceived,
                     [&](const PresenceSnapshot& s) { received.append(s); });
    startAndConnect();
    Frame f;
    f.set_version(2);
    f.mutable_snapshot()->set_revision(4);
    f.mutable_snapshot()->set_generatedatms(1'700'000'000'000);
    auto* shop = f.mutable_snapshot()->add_shops();
    shop->set_organizationid("C1");
    shop->set_shopid("S1");
    shop->set_shopname("North");
    shop->set_mercavo(2);
    transport->last()->serverSend(serialize(f));
    ASSERT_TRUE(waitFor([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received.first().revision(), 4);
    EXPECT_EQ(received.first().shops().first().mercavo(), 2);
}

TEST_F(ClientTest, PageChangesAreSentOnceAfterTheBatchDelay)
{
    make();
    // Both delays are held: no heartbeat can add a frame to the count, and the batch goes out when
    // the test releases it.
    timers->held.insert(PresenceClient::kHeartbeatInterval);
    timers->held.insert(PresenceClient::kBatchDelay);
    startAndConnect();
    const auto socket = transport->last();
    const auto before = socket->sent.size();
    client->reportPage("Members");
    client->reportPage("Cashier");
    // Both changes wait for one send after the delay.
    EXPECT_EQ(socket->sent.size(), before);
    // The second report joins the timer started by the first instead of arming another.
    EXPECT_EQ(timers->pending(PresenceClient::kBatchDelay), 1);
    timers->release(PresenceClient::kBatchDelay);
    // The release sends at once, so the count can be checked without waiting. One frame carries
    // both visits and names the later page as the current one.
    ASSERT_EQ(socket->sent.size(), before + 1);
    const Frame ping = parse(socket->sent.last());
    EXPECT_EQ(ping.ping().currentpage(), "Cashier");
    EXPECT_EQ(ping.ping().visits_size(), 2);

    const auto recorded = client->journal()->pending().size();
    // Reporting the page that is already current records no visit and therefore starts no timer.
    client->reportPage("Cashier");
    EXPECT_EQ(client->journal()->pending().size(), recorded);
    EXPECT_EQ(timers->pending(PresenceClient::kBatchDelay), 0);
    EXPECT_EQ(socket->sent.size(), before + 1);
}

TEST_F(ClientTest, StopEndsTheWaitBetweenAttempts)
{
    make({{Answer::refuse, 500}});
    // 2 s is the first back-off delay at the default draw of 0.5. Holding it keeps the client in
    // the wait between attempts, where stop() has to reach it.
    timers->held.insert(2s);
    await(client->start());
    ASSERT_TRUE(waitFor([&] { return !retryWaits().empty(); }));
    EXPECT_EQ(client->state(), State::reconnecting);
    EXPECT_EQ(timers->pending(2s), 1);
    const int loadsBefore = loads;
    await(client->stop());
    EXPECT_EQ(client->state(), State::stopped);
    // The timer has to be cancelled as well, or it could still fire for a client that has been
    // stopped.
    EXPECT_EQ(timers->pending(2s), 0);
    // The loop wakes from its wait and ends instead of trying again.
    afterQueuedTurns();
    EXPECT_EQ(loads, loadsBefore);
    EXPECT_EQ(transport->sockets.size(), 1u);
    EXPECT_EQ(client->state(), State::stopped);
}

TEST_F(ClientTest, StopSendsTheLastVisitsAndCloses)
{
    make();
    timers->held.insert(PresenceClient::kHeartbeatInterval);
    timers->held.insert(PresenceClient::kBatchDelay);
    startAndConnect();
    const auto socket = transport->last();
    client->reportPage("Members");
    const auto before = socket->sent.size();
    // The visit is still waiting for its held batch delay. stop() must send it without that delay
    // and close the socket afterwards, in this order, as nothing can be sent once it is closed.
    await(client->stop());
    ASSERT_EQ(socket->sent.size(), before + 1);
    EXPECT_EQ(parse(socket->sent.last()).ping().visits_size(), 1);
    EXPECT_EQ(socket->closedCode, 1001);
    EXPECT_EQ(socket->closedReason, "客户端已停止");
    EXPECT_EQ(client->state(), State::stopped);
}

TEST_F(ClientTest, FailedWriteClosesWith1011)
{
    make();
    transport->failSends = true;
    await(client->start());
    // The first socket is looked at, not the last, because a retry may already have opened
    // another. A close code of 0 means still open.
    ASSERT_TRUE(waitFor([&] { return !transport->sockets.empty() && transport->sockets.front()->closedCode != 0; }));
    EXPECT_EQ(transport->sockets.front()->closedCode, 1011);
    EXPECT_EQ(transport->sockets.front()->closedReason, "发送失败");
}

TEST_F(ClientTest, AFrameTheCodecRefusesFailsTheAttempt)
{
    make();
    // Takes effect although the client is already made, as the settings are read on each load. The
    // attempt then has no registration, and the journal below supplies the session.
    reg.reset();
    auto journal = std::make_shared<PresencePageJournal>();
    // The codec refuses this session id, and the recorded visit makes sure that it ends up in a
    // frame.
    journal->beginSession("not-a-session-id");
    journal->record("HomePage");
    client->usePageJournal(journal);
    await(client->start());
    // A second socket shows that the failure is treated like any other failed attempt and retried,
    // instead of ending the loop or escaping to the handler for uncaught errors.
    ASSERT_TRUE(waitFor([&] { return transport->sockets.size() >= 2; }));
    EXPECT_FALSE(states.contains(State::connected));
    EXPECT_EQ(transport->sockets.front()->closedReason, "连接已结束");
    EXPECT_EQ(uncaught, 0);
}

TEST_F(ClientTest, SlowHandshakeTimesOutAndIsAbandoned)
{
    make({{Answer::hang}, {Answer::accept}});
    startAndConnect();
    // The first attempt never gets an answer, so it is the limit on a connection step that ends
    // it. It is aborted, since there is no open connection to close.
    EXPECT_TRUE(transport->sockets.front()->aborted);
    EXPECT_EQ(transport->sockets.size(), 2u);
}

TEST_F(ClientTest, GuardsOfThePublicOperations)
{
    make();
    try {
        // The hyphen makes the name invalid. The check comes with the call itself, before the
        // client is started.
        client->reportPage("Home-Page");
        ADD_FAILURE() << "accepted";
    } catch (const PresenceArgumentError& e) {
        EXPECT_EQ(e.name(), "page");
        EXPECT_EQ(e.message(), "必须是静态页面标识");
    }
    startAndConnect();
    try {
        // The journal can be replaced before the start, as other tests do, but not while a
        // connection is drawing on it.
        client->usePageJournal(std::make_shared<PresencePageJournal>());
        ADD_FAILURE() << "accepted";
    } catch (const PresenceStateError& e) {
        EXPECT_EQ(e.message(), "已启动的连接不能更换页面队列");
    }
    await(client->dispose());
    // Taken after dispose, so that the last line proves that nothing done to a disposed client
    // emits a further state change.
    const auto count = states.size();
    for (const auto& action : std::vector<std::function<void()>>{
             [&] { client->reportPage("HomePage"); },
             [&] { client->usePageJournal(std::make_shared<PresencePageJournal>()); },
             [&] { await(client->start()); },
         }) {
        try {
            action();
            ADD_FAILURE() << "accepted";
        } catch (const PresenceStateError& e) {
            EXPECT_EQ(e.message(), "PresenceClient 已释放");
        }
    }
    // stop() and dispose() stay callable after dispose, so cleanup code may run twice; the
    // operations above throw instead.
    EXPECT_NO_THROW(await(client->stop()));
    EXPECT_NO_THROW(await(client->dispose()));
    EXPECT_EQ(states.size(), count);
}

TEST(PresenceConnectionConfigTest, AddressRules)
{
    struct Case
    {
        const char* uri;
        const char* message; // nullptr: accepted
    };
    // Plain ws passes for the loopback names and addresses, whatever their case and including
    // IPv6, and is refused for other hosts. Credentials, a query and a fragment share one message,
    // so a case for each is needed to show that none is overlooked.
    const Case cases[] = {
        {"wss://presence.example.com:8089/v1/presence/device", nullptr},
        {"ws://127.0.0.1:8089/v1/presence/device", nullptr},
        {"ws://LOCALHOST/v1/presence/device", nullptr},
        {"ws://[::1]:8089/v1/presence/device", nullptr},
        {"ws://presence.example.com/v1/presence/device", "明文 ws 只允许 loopback 主机"},
        {"wss://user:pw@presence.example.com/v1/presence/device", "连接地址不能包含凭据、query 或 fragment"},
        {"wss://presence.example.com/v1/presence/device?x=1", "连接地址不能包含凭据、query 或 fragment"},
        {"wss://presence.example.com/v1/presence/device#top", "连接地址不能包含凭据、query 或 fragment"},
        {"wss:///v1/presence/device", "连接地址必须包含主机名"},
        {"https://presence.example.com/v1/presence/device", "连接地址只支持 ws 或 wss"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        if (!c.message) {
            EXPECT_NO_THROW(PresenceConnectionConfig(QUrl(c.uri), {}, std::nullopt));
            continue;
        }
        try {
            PresenceConnectionConfig(QUrl(c.uri), {}, std::nullopt);
            ADD_FAILURE() << "accepted";
        } catch (const PresenceArgumentError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

TEST(PresenceConnectionConfigTest, RegistrationIsCheckedAtConstructionAndNothingLeaksIntoText)
{
    PresenceRegistration bad = registration();
    // A shop name of 201 characters is refused while the settings are being built, so a bad
    // registration never gets as far as a connection attempt.
    bad.shopName = QString(201, 's');
    EXPECT_THROW(PresenceConnectionConfig(QUrl("wss://h/v1/presence/device"), {}, bad), PresenceFormatError);
    const PresenceConnectionConfig ok(QUrl("wss://h/v1/presence/device"), {}, registration());
    // The text form must give away neither the address nor the registration, because it may end up
    // in a log.
    EXPECT_EQ(ok.toString(), "PresenceConnectionConfig(连接配置已隐藏)");
    EXPECT_TRUE(ok.headers().isEmpty());
}
