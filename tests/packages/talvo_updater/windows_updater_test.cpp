/*
 * Runs WindowsUpdater with a fake transport, store, launcher, scheduler and clock, and checks
 * which states it publishes and when it fetches, asks and launches. A test picks the next fetch
 * result with release() or failFetch(), runs start(), checkForUpdates(), onResume() or
 * installReady(), and then reads the state, the recorded states and the counters in the fakes.
 * Setting the transport's gate holds a fetch open so that a test can act in the middle of a check.
 */
#include "packages/talvo_updater/src/update_errors.h"
#include "packages/talvo_updater/src/windows_updater.h"
#include "update_test_support.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace talvo {
namespace {

using Phase = WindowsUpdatePhase;

// Hands back manifest bytes directly, without the signed envelope. The fetch is counted before it
// waits at the gate, so a test can see a held fetch as already started.
struct FakeTransport : WindowsUpdateTransport
{
    std::function<QByteArray()> answer;
    std::optional<SharedCompletion<bool>> gate; // holds fetches until completed
    int fetches = 0;
    QCoro::Task<QByteArray> fetchManifest(QUrl, UpdateToken token) override
    {
        ++fetches;
        if (gate)
            co_await *gate;
        // Checked after the gate, so a cancel that comes while the fetch is held ends it with an
        // exception instead of an answer.
        token->throwIfCancelled();
        co_return answer();
    }
    QCoro::Task<UpdateDownloadResponse> openInstaller(QUrl, UpdateToken, WindowsUpdateConfig) override
    {
        // Not a coroutine, so this throws from the call itself. FakeStore ignores the transport it
        // is given and does not get here.
        throw UpdateNetworkException(QStringLiteral("unused"));
    }
};

struct FakeStore : WindowsInstallerStore
{
    std::function<QString(const WindowsUpdateManifest&)> obtainResult;
    bool valid = true;
    int obtains = 0;
    int validations = 0;
    QCoro::Task<QString> obtain(UpdateToken, WindowsUpdateConfig, WindowsUpdateManifest m, UpdateProgress progress,
                                std::shared_ptr<WindowsUpdateTransport>) override
    {
        ++obtains;
        // Reports half the size once before finishing: for the default 1024 bytes that is 512,
        // which the tests look for in the recorded states.
        progress(m.sizeBytes() / 2, m.sizeBytes());
        // obtainResult may throw instead of returning a path; that is how a test makes a download
        // fail.
        co_return obtainResult(m);
    }
    QCoro::Task<bool> validate(UpdateToken, WindowsUpdateConfig, WindowsUpdateManifest, QString) override
    {
        ++validations;
        co_return valid;
    }
};

struct FakeLauncher : WindowsInstallerLauncher
{
    QList<QPair<QString, QStringList>> launches;
    QCoro::Task<void> launch(QString path, QStringList args) override
    {
        launches.append({path, args});
        co_return;
    }
};

// Has no timer of its own. It keeps the callback, and a test calls tick() at the moment it wants
// the period to have passed.
struct FakeScheduler : UpdateScheduler
{
    struct Task : ScheduledUpdateTask
    {
        bool cancelled = false;
        void cancel() override { cancelled = true; }
    };
    QList<std::chrono::milliseconds> periods;
    std::function<void()> tick;
    // Does not own the task. The caller of periodic() does, so this pointer is good only as long
    // as that caller keeps it.
    Task* task = nullptr;
    std::unique_ptr<ScheduledUpdateTask> periodic(std::chrono::milliseconds period, std::function<void()> cb) override
    {
        periods.append(period);
        tick = std::move(cb);
        auto t = std::make_unique<Task>();
        task = t.get();
        return t;
    }
};

class WindowsUpdaterTest : public ::testing::Test
{
protected:
    // The updater is connected only after it has been built, so states holds what is published
    // from then on. The clock lambda reads now at each call, which lets a test move time by
    // assigning to it.
    void SetUp() override
    {
        store->obtainResult = [](const WindowsUpdateManifest& m) {
            return QStringLiteral("/cache/") + m.sha256() + ".exe";
        };
        release("7.3.1", 62100, 'a');
        updater = std::make_unique<WindowsUpdater>(
            testing::testConfig(signer.trust()),
            [this]() -> QCoro::Task<void> {
                ++launchedCallbacks;
                co_return;
            },
            WindowsUpdaterServices{transport, store, launcher, scheduler, [this] { return now; }});
        QObject::connect(updater.get(), &WindowsUpdater::stateChanged,
                         [this](const WindowsUpdateState& s) { states.append(s); });
    }
    void release(const char* version, qint64 build, char digest)
    {
        auto json = testing::manifestJson();
        json["version"] = version;
        json["buildNumber"] = build;
        // One character repeated 64 times has the length of a SHA-256 in hex. It also ends up in
        // the path made by obtainResult, so the path tells which release was obtained.
        json["installer"]["sha256"] = std::string(64, digest);
        const QByteArray bytes = testing::encode(json);
        // The bytes are captured by value because the answer is used long after this function has
        // returned.
        transport->answer = [bytes] { return bytes; };
    }
    void failFetch()
    {
        transport->answer = []() -> QByteArray { throw UpdateTimeoutException(); };
    }
    QList<Phase> phases() const
    {
        QList<Phase> out;
        for (const auto& s : states)
            out << s.phase;
        return out;
    }
    // Stands in for the question to the user. The count shows whether the updater asked at all,
    // whatever the answer would have been.
    QCoro::Task<bool> answer(bool yes)
    {
        ++confirmations;
        co_return yes;
    }

    testing::TestSigner signer;
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    std::shared_ptr<FakeStore> store = std::make_shared<FakeStore>();
    std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>();
    std::shared_ptr<FakeScheduler> scheduler = std::make_shared<FakeScheduler>();
    QDateTime now = QDateTime(QDate(2026, 12, 15), QTime(8, 0), QTimeZone::utc());
    std::unique_ptr<WindowsUpdater> updater;
    QList<WindowsUpdateState> states;
    int launchedCallbacks = 0;
    int confirmations = 0;
};

TEST_F(WindowsUpdaterTest, ChecksOnceAtStartThenEveryThreeHoursAndOnResumeAfterThreeHours)
{
    testing::run(updater->start());
    // The second start must add neither a fetch nor a timer, hence one fetch and a single period
    // below.
    testing::run(updater->start());
    EXPECT_EQ(transport->fetches, 1);
    EXPECT_EQ(scheduler->periods, (QList<std::chrono::milliseconds>{std::chrono::hours(3)}));
    // Downloading appears twice because the progress report from the store is published as a state
    // of its own; that is states[2], with 512 bytes.
    EXPECT_EQ(phases(), (QList<Phase>{Phase::checking, Phase::downloading, Phase::downloading, Phase::ready}));
    EXPECT_EQ(states[2].receivedBytes, 512);
    EXPECT_EQ(states.last().installerPath, QStringLiteral("/cache/") + QString(64, 'a') + ".exe");

    // One hour after the check a resume does nothing. Three more hours make it four, which is past
    // the limit, so the next resume fetches.
    now = now.addSecs(3600);
    testing::run(updater->onResume());
    EXPECT_EQ(transport->fetches, 1);
    now = now.addSecs(3 * 3600);
    testing::run(updater->onResume());
    EXPECT_EQ(transport->fetches, 2);

    // A tick while a check runs joins it.
    transport->gate = SharedCompletion<bool>();
    // Suspended at the gate with the third fetch already counted. The tick must leave the count at
    // 3, and so must letting the check finish.
    auto running = updater->checkForUpdates();
    scheduler->tick();
    EXPECT_EQ(transport->fetches, 3);
    transport->gate->complete(true);
    testing::run(std::move(running));
    EXPECT_EQ(transport->fetches, 3);
}

TEST_F(WindowsUpdaterTest, KeepsAReadyInstallerAcrossFailedAndOlderChecks)
{
    testing::run(updater->start());
    ASSERT_TRUE(updater->state().isReady());
    // A copy, since the checks below go on to replace the updater's state.
    const auto ready = *updater->state().manifest;

    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        Phase phase;
        QString version;
        QString error;
    };
    // The order matters, because all cases share one updater and one store. The second leaves an
    // obtainResult that throws and an error in the state, and the last two expect exactly that
    // error.
    const std::vector<Case> cases = {
        {"time-out", [&] { failFetch(); }, Phase::ready, "7.3.1", UpdateTimeoutException().message()},
        {"newer whose download fails",
         [&] {
             release("7.3.2", 62200, 'b');
             store->obtainResult = [](const WindowsUpdateManifest&) -> QString {
                 throw UpdateFormatException(QStringLiteral("安装器大小或 SHA-256 校验失败"));
             };
         },
         Phase::ready, "7.3.1", QStringLiteral("安装器大小或 SHA-256 校验失败")},
        // The ready state is republished as it stood, with the error it already carried.
        {"older than the ready one", [&] { release("7.3.0", 62050, 'c'); }, Phase::ready, "7.3.1",
         QStringLiteral("安装器大小或 SHA-256 校验失败")},
        {"not newer than running", [&] { release("7.3.0", 62010, 'c'); }, Phase::ready, "7.3.1",
         QStringLiteral("安装器大小或 SHA-256 校验失败")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        testing::run(updater->checkForUpdates());
        EXPECT_EQ(updater->state().phase, c.phase);
        EXPECT_EQ(updater->state().manifest->version(), c.version);
        // Compares the whole manifest, so a newer release that could not be downloaded must not
        // leave any of its fields behind.
        EXPECT_EQ(*updater->state().manifest, ready);
        EXPECT_EQ(updater->state().errorMessage(), c.error);
    }

    // Re-obtaining the same installer that then fails drops it.
    release("7.3.1", 62100, 'a');
    // The store still throws from the second case above. The release is the ready one itself this
    // time, so there is no other installer to fall back on.
    testing::run(updater->checkForUpdates());
    EXPECT_EQ(updater->state().phase, Phase::failed);
    EXPECT_FALSE(updater->state().manifest.has_value());
}

TEST_F(WindowsUpdaterTest, WithoutAReadyInstallerAFailedCheckIsFailedAndNotNewerIsIdle)
{
    failFetch();
    testing::run(updater->start());
    EXPECT_EQ(updater->state().phase, Phase::failed);
    EXPECT_EQ(updater->state().errorMessage(), UpdateTimeoutException().message());
    // The same build as the running one. It is not an update, and the successful check also
    // replaces the failed state from before.
    release("7.3.0", 62010, 'a');
    testing::run(updater->checkForUpdates());
    EXPECT_EQ(updater->state().phase, Phase::idle);
}

TEST_F(WindowsUpdaterTest, InstallsOnlyAReverifiedConfirmedInstaller)
{
    // Must return before asking: the count of 1 after the next call leaves no room for a question
    // here.
    EXPECT_FALSE(testing::run(updater->installReady([this] { return answer(true); }))); // nothing ready
    testing::run(updater->start());
    const WindowsUpdateState ready = updater->state();

    // A refusal changes nothing, so the same installer can be offered again afterwards.
    EXPECT_FALSE(testing::run(updater->installReady([this] { return answer(false); })));
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(updater->state().phase, Phase::ready);
    EXPECT_EQ(*updater->state().manifest, *ready.manifest);
    EXPECT_TRUE(launcher->launches.isEmpty());

    // The refused attempt validated too, so the two checks of the next call are counted from here.
    const int before = store->validations;
    EXPECT_TRUE(testing::run(updater->installReady([this] { return answer(true); })));
    EXPECT_EQ(store->validations - before, 2); // before asking and right before starting
    ASSERT_EQ(launcher->launches.size(), 1);
    EXPECT_EQ(launcher->launches[0].first, *ready.installerPath);
    // The directory from the configuration is passed as one argument, spaces included and without
    // added quotes.
    EXPECT_EQ(launcher->launches[0].second, QStringList{QStringLiteral("/DIR=C:\\Program Files\\Mercavo")});
    EXPECT_EQ(launchedCallbacks, 1);
    EXPECT_EQ(updater->state().phase, Phase::installing);
}

TEST_F(WindowsUpdaterTest, AnInstallerThatFailsReverificationIsNeverOffered)
{
    testing::run(updater->start());
    // The file goes bad after it was reported ready. The answer would be yes, so zero
    // confirmations shows that validation comes before the question.
    store->valid = false;
    EXPECT_FALSE(testing::run(updater->installReady([this] { return answer(true); })));
    EXPECT_EQ(confirmations, 0);
    EXPECT_EQ(updater->state().phase, Phase::failed);
    EXPECT_EQ(updater->state().errorMessage(), QStringLiteral("安装包在确认安装前未通过重新校验"));
    EXPECT_TRUE(launcher->launches.isEmpty());
}

TEST_F(WindowsUpdaterTest, RefusesToInstallDuringACheckAndPublishesNothingAfterDispose)
{
    testing::run(updater->start());
    transport->gate = SharedCompletion<bool>();
    auto running = updater->checkForUpdates();
    // Has to return while the check is still held at the gate; waiting for the check to finish
    // would never end here.
    EXPECT_FALSE(testing::run(updater->installReady([this] { return answer(true); })));
    EXPECT_EQ(confirmations, 0);

    // Taken after the check has begun, so what it published at its start is already counted.
    const qsizetype seen = states.size();
    updater->dispose();
    EXPECT_TRUE(scheduler->task->cancelled);
    // Lets the held fetch go on only after dispose(). However the check ends from here, it must
    // not publish a state.
    transport->gate->complete(true);
    testing::run(std::move(running));
    EXPECT_EQ(states.size(), seen);
    // A check started after dispose() must finish without throwing and without publishing either.
    testing::run(updater->checkForUpdates());
    EXPECT_EQ(states.size(), seen);
}

} // namespace
} // namespace talvo
