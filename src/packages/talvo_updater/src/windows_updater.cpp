/*
 * Drives an update from the check to the start of the installer and publishes its progress as
 * states. A check fetches the manifest, compares releases, has the store obtain the installer and
 * ends ready; an install verifies that file, asks for confirmation, verifies again and launches
 * it. Both run as jobs through startJob() and runJob(), whose pending slots let later callers join
 * a running job and keep a check and an install from overlapping. The coroutines may outlive the
 * updater, so they test a QPointer after a wait before touching members.
 */
#include "packages/talvo_updater/src/windows_updater.h"

#include "packages/talvo_updater/src/update_errors.h"

#include <QPointer>

namespace talvo {

namespace {

// A stored exception shows its type only when rethrown. The pointer must not be null: check()
// tests that first, and install() gets here only after a catch.
bool isCancellation(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const UpdateCancelledException&) {
        return true;
    } catch (...) {
        return false;
    }
}

WindowsUpdateState stateOf(WindowsUpdatePhase phase, std::optional<WindowsUpdateManifest> manifest = std::nullopt,
                           std::optional<QString> path = std::nullopt, qint64 received = 0, qint64 total = 0,
                           std::exception_ptr error = nullptr)
{
    WindowsUpdateState s;
    s.phase = phase;
    s.manifest = std::move(manifest);
    s.installerPath = std::move(path);
    s.receivedBytes = received;
    s.totalBytes = total;
    s.error = std::move(error);
    return s;
}

} // namespace

bool WindowsUpdateState::isReady() const
{
    // The phase alone is not enough, since check() and reverify() dereference the optionals of a
    // ready state without testing them again.
    return phase == WindowsUpdatePhase::ready && manifest.has_value() && installerPath.has_value();
}

QString WindowsUpdateState::errorMessage() const
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

WindowsUpdater::WindowsUpdater(WindowsUpdateConfig config, InstallerLaunched onInstallerLaunched,
                               WindowsUpdaterServices services, QObject* parent)
    : QObject(parent), config_(std::move(config)), onInstallerLaunched_(std::move(onInstallerLaunched)),
      services_(std::move(services))
{
    // Services left null get the working defaults. config_ is already initialised here, so its
    // endpoints can be read.
    if (!services_.transport)
        services_.transport = std::make_shared<HttpWindowsUpdateTransport>(config_.endpoints());
    if (!services_.store)
        services_.store = std::make_shared<LocalWindowsInstallerStore>();
    if (!services_.launcher)
        services_.launcher = std::make_shared<DetachedWindowsInstallerLauncher>();
    if (!services_.scheduler)
        services_.scheduler = std::make_shared<TimerUpdateScheduler>();
    if (!services_.clock)
        services_.clock = [] { return QDateTime::currentDateTimeUtc(); };
}

WindowsUpdater::~WindowsUpdater()
{
    dispose();
}

void WindowsUpdater::publish(WindowsUpdateState state)
{
    // Once disposed, a job that is still unwinding can publish without effect. Otherwise state_ is
    // set before the signal, so a slot that reads it sees the new value.
    if (disposed_)
        return;
    state_ = std::move(state);
    emit stateChanged(state_);
}

QCoro::Task<void> WindowsUpdater::start()
{
    if (disposed_)
        co_return;
    if (started_) {
        // A repeated start() schedules nothing more and only waits for a check in progress.
        if (pendingCheck_)
            co_await *pendingCheck_;
        co_return;
    }
    started_ = true;
    // The timer first fires one interval from now, so the first check is made directly below. The
    // callback drops the task it gets; a QCoro task runs on without its handle.
    periodic_ = services_.scheduler->periodic(kCheckInterval, [this] { checkForUpdates(); });
    co_await checkForUpdates();
}

QCoro::Task<void> WindowsUpdater::onResume()
{
    if (disposed_ || !started_)
        co_return;
    // Frequent resumes do not each cause a check. The gap counts from the start of the last one,
    // whether or not it succeeded.
    if (lastCheckStart_ && lastCheckStart_->secsTo(services_.clock()) < kCheckInterval.count()) {
        if (pendingCheck_)
            co_await *pendingCheck_;
        co_return;
    }
    co_await checkForUpdates();
}

QCoro::Task<void> WindowsUpdater::checkForUpdates()
{
    if (disposed_)
        co_return;
    if (pendingCheck_) {
        co_await *pendingCheck_;
        co_return;
    }
    // A check would overwrite the installing state, so it is skipped, not queued, while an install
    // runs.
    if (pendingInstall_)
        co_return;
    lastCheckStart_ = services_.clock();
    // Named before it is awaited: g++ 12 destroys temporaries of a co_await expression twice.
    const SharedCompletion<bool> done =
        startJob(&WindowsUpdater::pendingCheck_, [this](UpdateToken token) -> QCoro::Task<bool> {
            co_await check(token);
            co_return true;
        });
    co_await done;
}

SharedCompletion<bool> WindowsUpdater::startJob(PendingSlot pending, Job job)
{
    SharedCompletion<bool> completion;
    // The slot is filled before the job starts because the job runs at once up to its first real
    // wait. Code reacting to its first state must find the slot taken, and a job that ends
    // immediately has already emptied it, which is why the local copy is returned.
    this->*pending = completion;
    auto token = std::make_shared<UpdateCancellationToken>();
    activeToken_ = token;
    runJob(token, completion, pending, std::move(job)); // runs on by itself; the completion tells when it ended
    return completion;
}

// Keeps the job's closure in its own frame for the whole run: a lambda coroutine reads its
// captures through the closure, so that must outlive it. Exceptions stop here and become a failed
// state, and the waiters get false.
QCoro::Task<void> WindowsUpdater::runJob(UpdateToken token, SharedCompletion<bool> completion, PendingSlot pending,
                                         Job job)
{
    QPointer<WindowsUpdater> self(this);
    bool result = false;
    std::exception_ptr unexpected;
    try {
        result = co_await job(token);
    } catch (...) {
        unexpected = std::current_exception();
    }
    if (self) {
        if (unexpected && !token->cancelled())
            publish(stateOf(WindowsUpdatePhase::failed, {}, {}, 0, 0, unexpected));
        if (activeToken_ == token)
            activeToken_.reset();
        (this->*pending).reset();
    }
    // Completed last, when the slot is already empty, so a resumed waiter can start another job.
    // It also happens when the updater is gone, or the waiters would never resume.
    completion.complete(result);
}

QCoro::Task<void> WindowsUpdater::check(UpdateToken token)
{
    QPointer<WindowsUpdater> self(this);
    // Copies, because the members vanish if the updater is destroyed during a wait, while the
    // transport and store must last until their calls end.
    const WindowsUpdateConfig config = config_;
    const WindowsUpdaterServices services = services_;
    std::optional<WindowsUpdateState> previous;
    if (state_.isReady())
        previous = state_;
    bool keepPrevious = true;
    std::exception_ptr failure;
    try {
        publish(stateOf(WindowsUpdatePhase::checking));
        // Arguments of awaited calls are named first: g++ 12 destroys temporaries of a throwing
        // co_await expression twice.
        const QUrl manifestUri = config.manifestUri();
        const QByteArray payload = co_await services.transport->fetchManifest(manifestUri, token);
        if (!self)
            co_return;
        token->throwIfCancelled();
        const WindowsUpdateManifest manifest = WindowsUpdateManifest::parse(payload, config);
        // Nothing newer than the installed release is on offer, so an installer that was ready
        // before stays ready.
        if (!manifest.isNewerThan(config)) {
            publish(previous ? *previous : stateOf(WindowsUpdatePhase::idle));
            co_return;
        }
        if (previous) {
            // The offer never goes backwards: with 1.2 ready and 1.1 in the manifest, 1.2 is
            // restored.
            if (manifest.compareReleaseTo(*previous->manifest) < 0) {
                publish(*previous);
                co_return;
            }
            // With the same hash, a later failure concerns the very installer that was ready, so
            // it is no longer offered. With another hash the old one remains a valid fallback.
            keepPrevious = manifest.sha256() != previous->manifest->sha256();
        }
        publish(stateOf(WindowsUpdatePhase::downloading, manifest, {}, 0, manifest.sizeBytes()));
        const UpdateProgress progress = [self, token, manifest](qint64 received, qint64 expected) {
            if (self && !token->cancelled()) {
                self->publish(stateOf(WindowsUpdatePhase::downloading, manifest, {}, received, expected));
            }
        };
        const QString path = co_await services.store->obtain(token, config, manifest, progress, services.transport);
        if (!self)
            co_return;
        token->throwIfCancelled();
        // Compares with the live config_, not the copy taken at the start, to notice a change
        // during the download.
        if (!manifest.matches(config_))
            throw UpdateFormatException(QStringLiteral("更新准备过程中安装身份发生变化"));
        publish(stateOf(WindowsUpdatePhase::ready, manifest, path, manifest.sizeBytes(), manifest.sizeBytes()));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self || token->cancelled() || isCancellation(failure))
        co_return;
    // The earlier installer stays ready and carries the new error with it.
    if (previous && keepPrevious) {
        publish(stateOf(WindowsUpdatePhase::ready, previous->manifest, previous->installerPath, previous->receivedBytes,
                        previous->totalBytes, failure));
    } else {
        publish(stateOf(WindowsUpdatePhase::failed, {}, {}, 0, 0, failure));
    }
}

QCoro::Task<bool> WindowsUpdater::installReady(Confirmation confirm)
{
    if (disposed_)
        co_return false;
    // A second caller shares the result of the running install; its own confirm is not called.
    if (pendingInstall_)
        co_return co_await *pendingInstall_;
    if (pendingCheck_ || !state_.isReady())
        co_return false;
    // The ready state is captured by value because install() soon replaces state_.
    const SharedCompletion<bool> done = startJob(
        &WindowsUpdater::pendingInstall_, [this, ready = state_, confirm = std::move(confirm)](UpdateToken token) {
            return install(std::move(token), ready, confirm);
        });
    co_return co_await done;
}

QCoro::Task<void> WindowsUpdater::reverify(UpdateToken token, WindowsUpdateState ready)
{
    // The reference is good across the wait because ready lives in this coroutine's frame. The
    // store is kept alive by the copy of the services in install().
    const WindowsUpdateManifest& manifest = *ready.manifest;
    bool ok = manifest.matches(config_) && manifest.isNewerThan(config_);
    if (ok)
        ok = co_await services_.store->validate(token, config_, manifest, *ready.installerPath);
    token->throwIfCancelled();
    if (!ok)
        throw UpdateFormatException(QStringLiteral("安装包在确认安装前未通过重新校验"));
}

QCoro::Task<bool> WindowsUpdater::install(UpdateToken token, WindowsUpdateState ready, Confirmation confirm)
{
    QPointer<WindowsUpdater> self(this);
    const auto services = services_;
    const QStringList arguments = config_.installerArguments();
    publish(stateOf(WindowsUpdatePhase::installing, ready.manifest, ready.installerPath, 0, 0));
    // A slot reacting to the installing state may have called dispose().
    if (token->cancelled())
        co_return false;

    enum class Stage { verify, confirm, launch, launched };
    Stage stage = Stage::verify;
    // Becomes true once the launcher has returned, and from then on the result is true even if a
    // later step fails or is cancelled.
    bool started = false;
    std::exception_ptr failure;
    try {
        co_await reverify(token, ready);
        if (!self || token->cancelled())
            co_return false;

        stage = Stage::confirm;
        const bool confirmed = co_await confirm();
        if (!self || token->cancelled())
            co_return false;
        if (!confirmed) {
            // Declining is not an error: the earlier ready state returns unchanged, and the user
            // can be asked again.
            publish(ready);
            co_return false;
        }

        // The file may have changed while the dialog was open: hash it again right before it runs.
        stage = Stage::verify;
        co_await reverify(token, ready);
        if (!self || token->cancelled())
            co_return false;

        stage = Stage::launch;
        co_await services.launcher->launch(*ready.installerPath, arguments);
        started = true;
        if (!self || disposed_ || token->cancelled())
            co_return true;

        stage = Stage::launched;
        if (onInstallerLaunched_)
            co_await onInstallerLaunched_();
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || disposed_ || token->cancelled() || isCancellation(failure))
        co_return started;
    // A failed dialog or launch leaves a verified file, so the state returns to ready for another
    // try. A failed verification, or a failing callback after the launch, ends as failed.
    const bool stillInstallable = stage == Stage::confirm || stage == Stage::launch;
    publish(stateOf(stillInstallable ? WindowsUpdatePhase::ready : WindowsUpdatePhase::failed, ready.manifest,
                    ready.installerPath, ready.receivedBytes, ready.totalBytes, failure));
    co_return started;
}

void WindowsUpdater::dispose()
{
    if (disposed_)
        return;
    // Set before the token is cancelled, so that nothing the cancellation sets off can publish a
    // state. It is never cleared, and a second call, such as the destructor's, does nothing.
    disposed_ = true;
    if (periodic_)
        periodic_->cancel();
    if (auto token = std::exchange(activeToken_, nullptr))
        token->cancel();
    disconnect(this, &WindowsUpdater::stateChanged, nullptr, nullptr);
}

} // namespace talvo
