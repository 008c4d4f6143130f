#pragma once

#include "packages/talvo_updater/src/installer_launcher.h"
#include "packages/talvo_updater/src/installer_store.h"
#include "packages/talvo_updater/src/shared_completion.h"
#include "packages/talvo_updater/src/update_contract.h"
#include "packages/talvo_updater/src/update_scheduler.h"
#include "packages/talvo_updater/src/update_transport.h"

#include <QDateTime>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace talvo {

enum class WindowsUpdatePhase { idle, checking, downloading, ready, installing, failed };

struct WindowsUpdateState
{
    WindowsUpdatePhase phase = WindowsUpdatePhase::idle;
    std::optional<WindowsUpdateManifest> manifest;
    std::optional<QString> installerPath;
    qint64 receivedBytes = 0;
    qint64 totalBytes = 0;
    std::exception_ptr error; // of the last failure, kept for diagnosis

    // Ready means installable: the phase and both the manifest and the verified file.
    bool isReady() const;
    // The message of error, empty without one.
    QString errorMessage() const;
};

// What the updater works with; every member left empty gets the standard one.
struct WindowsUpdaterServices
{
    std::shared_ptr<WindowsUpdateTransport> transport;
    std::shared_ptr<WindowsInstallerStore> store;
    std::shared_ptr<WindowsInstallerLauncher> launcher;
    std::shared_ptr<UpdateScheduler> scheduler;
    std::function<QDateTime()> clock; // current UTC time
};

// Checks the signed manifest at start and every three hours, downloads and verifies a newer
// installer, keeps it ready, and on request verifies it again, asks for confirmation and starts it.
// Failures never escape: they become states. Nothing is published after dispose().
class WindowsUpdater : public QObject
{
    Q_OBJECT

public:
    using InstallerLaunched = std::function<QCoro::Task<void>()>;
    using Confirmation = std::function<QCoro::Task<bool>()>;

    static constexpr std::chrono::seconds kCheckInterval{10800};

    WindowsUpdater(WindowsUpdateConfig config, InstallerLaunched onInstallerLaunched,
                   WindowsUpdaterServices services = {}, QObject* parent = nullptr);
    ~WindowsUpdater() override;

    const WindowsUpdateState& state() const { return state_; }
    const WindowsUpdateConfig& config() const { return config_; }

    QCoro::Task<void> start();
    QCoro::Task<void> checkForUpdates();
    QCoro::Task<void> onResume();
    // True when the installer process was started.
    QCoro::Task<bool> installReady(Confirmation confirm);
    void dispose();

signals:
    // Emitted synchronously after each published state.
    void stateChanged(const talvo::WindowsUpdateState& state);

private:
    void publish(WindowsUpdateState state);
    using PendingSlot = std::optional<SharedCompletion<bool>> WindowsUpdater::*;
    using Job = std::function<QCoro::Task<bool>(UpdateToken)>;
    // Starts a job under a new token, held in `pending` until it ends so later callers join it;
    // an unexpected failure of the job is published as a failed state.
    SharedCompletion<bool> startJob(PendingSlot pending, Job job);
    QCoro::Task<void> runJob(UpdateToken token, SharedCompletion<bool> completion, PendingSlot pending, Job job);
    QCoro::Task<void> check(UpdateToken token);
    QCoro::Task<bool> install(UpdateToken token, WindowsUpdateState ready, Confirmation confirm);
    QCoro::Task<void> reverify(UpdateToken token, WindowsUpdateState ready);

    WindowsUpdateConfig config_;
    InstallerLaunched onInstallerLaunched_;
    WindowsUpdaterServices services_;
    WindowsUpdateState state_;
    std::optional<QDateTime> lastCheckStart_;
    std::unique_ptr<ScheduledUpdateTask> periodic_;
    UpdateToken activeToken_;
    std::optional<SharedCompletion<bool>> pendingCheck_;
    std::optional<SharedCompletion<bool>> pendingInstall_;
    bool started_ = false;
    bool disposed_ = false;
};

} // namespace talvo
