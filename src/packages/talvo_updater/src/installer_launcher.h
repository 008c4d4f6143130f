#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

namespace talvo {

class WindowsInstallerLauncher
{
public:
    virtual ~WindowsInstallerLauncher() = default;
    // Completes once the process has started; its outcome is not awaited.
    virtual QCoro::Task<void> launch(QString executable, QStringList arguments) = 0;
};

// Starts the installer detached from this program, without a shell, each argument passed as one.
class DetachedWindowsInstallerLauncher : public WindowsInstallerLauncher
{
public:
    using Starter = std::function<bool(const QString& program, const QStringList& arguments)>;
    explicit DetachedWindowsInstallerLauncher(Starter starter = startDetached);

    // Throws UpdateArgumentException ("executable") for a path that is not an absolute .exe path.
    QCoro::Task<void> launch(QString executable, QStringList arguments) override;

    static bool startDetached(const QString& program, const QStringList& arguments);

private:
    Starter starter_;
};

} // namespace talvo
