/*
 * Starts the program, opens the main window and pumps messages until the quit message arrives. The
 * arguments must be in the project before EngineWindow is constructed, because the window keeps
 * its own copy.
 */
#include "runner/engine_project.h"
#include "runner/runner_utils.h"
#include "runner/win32/engine_window.h"
#include "runner/win32/entry_win32.h"

#include <windows.h>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int)
{
    // From a console: write to it. From the desktop: no console unless a debugger wants one.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        AttachNewConsole();

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    EngineProject project = EngineProject::fromDataFolder("data");
    project.entrypointArguments = CollectEntryArguments();

    auto* window = new EngineWindow(project);
    const auto& placement = kMainWindowPlacement;
    if (!window->Open(reinterpret_cast<const wchar_t*>(kMainWindowTitle), {placement.x, placement.y},
                      {placement.width, placement.height})) {
        delete window;
        return EXIT_FAILURE;
    }
    // Makes WM_DESTROY post the quit message, for which GetMessageW returns 0. Without it the loop
    // would keep waiting after the window has closed.
    window->SetQuitWhenDestroyed(true);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    CoUninitialize();
    delete window;
    return EXIT_SUCCESS;
}
