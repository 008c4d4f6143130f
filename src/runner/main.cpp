#include "runner/engine_project.h"
#include "runner/first_frame_report.h"
#include "runner/fontconfig_head_start.h"
#include "runner/qt_engine_window.h"
#include "runner/runner_utils.h"

#include <QApplication>

// The Linux program: the same steps as the Windows one, on Qt's event loop.
int main(int argc, char** argv)
{
    StartFontconfigHeadStart();
    // The program's regular expressions check short texts a few times each: compiling every one to
    // machine code on its first match costs more than it saves, several of them before the first
    // frame. Whoever sets the variable keeps their choice.
    if (!qEnvironmentVariableIsSet("QT_ENABLE_REGEXP_JIT"))
        qputenv("QT_ENABLE_REGEXP_JIT", "0");
    // Taken before Qt removes its own options from the command line.
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(ArgumentToUtf8(argv[i]));

    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    EngineProject project = EngineProject::fromDataFolder("data");
    project.entrypointArguments = std::move(arguments);

    auto window = std::make_unique<QtEngineWindow>(project);
    if (!window->open(QString::fromUtf16(kMainWindowTitle), kMainWindowPlacement)) {
        AwaitFontconfigHeadStart();
        return 1;
    }
    window->setQuitWhenDestroyed(true);
    InstallFirstFrameReport(window.get());

    const int status = QApplication::exec();
    window.reset();
    // The window's pages end their waiters in a later turn: give them that turn, so a dialog still
    // open when the program closes (the consent, say) lets its coroutine finish instead of leaving
    // it suspended for good.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AwaitFontconfigHeadStart();
    return status;
}
