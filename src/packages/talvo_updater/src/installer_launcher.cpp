/*
 * Checks an installer's path and then starts it as a detached process. The start itself goes
 * through a replaceable function, by default the QProcess one, so the checks apply whichever
 * starter is used.
 */
#include "packages/talvo_updater/src/installer_launcher.h"

#include "packages/talvo_updater/src/update_contract.h"
#include "packages/talvo_updater/src/update_errors.h"

#include <QProcess>

namespace talvo {

namespace {

bool isAbsoluteExecutable(const QString& path)
{
    // The escaped literal is two backslashes, the start of a network share path such as
    // \\server\share\setup.exe.
    bool absolute = WindowsUpdateConfig::isAbsoluteWindowsPath(path) || path.startsWith(QStringLiteral("\\\\"));
#ifndef _WIN32
    // A local program path here is rooted at "/".
    absolute = absolute || path.startsWith(QLatin1Char('/'));
#endif
    if (!absolute || !path.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        return false;
    // Surrounding spaces and quotes are refused, not stripped, so the path started is exactly the
    // one checked.
    if (path.trimmed() != path || path.contains(QLatin1Char('"')))
        return false;
    for (QChar c : path) {
        if (c.unicode() < 32 || c.unicode() == 127)
            return false;
    }
    return true;
}

} // namespace

DetachedWindowsInstallerLauncher::DetachedWindowsInstallerLauncher(Starter starter) : starter_(std::move(starter)) {}

bool DetachedWindowsInstallerLauncher::startDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

QCoro::Task<void> DetachedWindowsInstallerLauncher::launch(QString executable, QStringList arguments)
{
    if (!isAbsoluteExecutable(executable)) {
        throw UpdateArgumentException(QStringLiteral("executable"), executable,
                                      QStringLiteral("安装器必须是绝对 .exe 路径"));
    }
    const QStringList copy = arguments;
    // A false result becomes an exception here; nothing is awaited, so the task ends as soon as
    // the starter returns.
    if (!starter_(executable, copy)) {
        throw UpdateFileSystemException(QStringLiteral("安装器进程启动失败"), executable);
    }
    co_return;
}

} // namespace talvo
