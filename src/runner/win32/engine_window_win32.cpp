/*
 * Ties the life of the engine's view controller to that of the native window. AfterCreate builds
 * the controller, gives the engine to the plugins and the view to AttachContent, then requests a
 * frame whose callback reveals the window. HandleMessage offers messages to the controller first
 * while controller_ is set, and to the base class otherwise or when the controller does not handle
 * them.
 */
#include "runner/win32/engine_window.h"

#include "runner/plugins/register_plugins.h"

EngineWindow::EngineWindow(const EngineProject& project) : project_(project) {}

EngineWindow::~EngineWindow()
{
    // The base destructor cannot reach this class's BeforeDestroy, because virtual calls there
    // resolve to Win32Window, so a remaining controller is released here.
    if (controller_) {
        EngineHostViewControllerDestroy(controller_);
        controller_ = nullptr;
    }
}

bool EngineWindow::AfterCreate()
{
    if (!Win32Window::AfterCreate())
        return false;
    const RECT frame = ClientRect();
    const auto properties = project_.properties();
    EngineHostViewControllerRef created =
        EngineHostViewControllerCreate(frame.right - frame.left, frame.bottom - frame.top, &properties.c);
    if (controller_)
        EngineHostViewControllerDestroy(controller_);
    controller_ = created;
    if (!controller_)
        return false;
    EngineHostEngineRef engine = EngineHostViewControllerGetEngine(controller_);
    EngineHostViewRef view = EngineHostViewControllerGetView(controller_);
    if (!engine || !view)
        return false;
    RegisterNativePlugins(engine);
    AttachContent(static_cast<HWND>(EngineHostViewGetNativeWindow(view)));
    // Hidden until the first frame: the user never sees an empty window.
    EngineHostEngineSetNextFrameCallback(
        engine, [](void* self) { static_cast<EngineWindow*>(self)->Reveal(); }, this);
    EngineHostViewControllerForceRedraw(controller_);
    return true;
}

void EngineWindow::BeforeDestroy()
{
    if (controller_) {
        // Cleared before the destroy call, so messages sent meanwhile skip the controller and a
        // second run, which Win32Window::Teardown can cause, finds nothing to destroy.
        EngineHostViewControllerRef controller = controller_;
        controller_ = nullptr;
        EngineHostViewControllerDestroy(controller);
    }
    Win32Window::BeforeDestroy();
}

LRESULT EngineWindow::HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (controller_) {
        intptr_t result = 0;
        if (EngineHostViewControllerHandleTopLevelWindowProc(controller_, hwnd, message, wparam, lparam, &result))
            return static_cast<LRESULT>(result);
    }
    if (message == WM_FONTCHANGE && controller_)
        EngineHostEngineReloadSystemFonts(EngineHostViewControllerGetEngine(controller_));
    return Win32Window::HandleMessage(hwnd, message, wparam, lparam);
}
