/*
 * Creates a native window, routes its messages to a C++ object and takes both down. Open scales
 * the placement and creates the window; during WM_NCCREATE WindowProcedure stores the object's
 * pointer in it, and later messages find the object through that pointer and go to the virtual
 * HandleMessage. Teardown is reached from Open, the destructor and WM_DESTROY, so it has to bear
 * repeated calls. A count of live objects decides when the window class is unregistered.
 */
#include "runner/win32/win32_window.h"

#include "runner/engine/engine_host.h"
#include "runner/runner_utils.h"
#include "runner/win32/resource.h"

#include <dwmapi.h>

#include <optional>

namespace {

constexpr const wchar_t kWindowClassName[] = L"TESSARO_RUNNER_WINDOW";
constexpr const wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t kAppsUseLightTheme[] = L"AppsUseLightTheme";
constexpr DWORD kDwmUseImmersiveDarkMode = 20;

// Counts Win32Window objects from constructor to destructor, whether or not they have a native
// window. It has no lock.
int g_live_windows = 0;

using EnableNonClientDpiScalingFn = BOOL(WINAPI*)(HWND);

// Looks the function up at run time, so the program still loads where User32 does not export it;
// the call is then skipped.
void EnableFullDpiSupportIfAvailable(HWND window)
{
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    auto enable = reinterpret_cast<EnableNonClientDpiScalingFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
    FreeLibrary(user32);
}

} // namespace

// Registers the window class once per process and unregisters it when the last window has gone.
class WindowClassRegistrar
{
public:
    static WindowClassRegistrar* GetInstance()
    {
        // Never freed: it must outlive every window.
        static WindowClassRegistrar* instance = new WindowClassRegistrar();
        return instance;
    }

    const wchar_t* GetWindowClass()
    {
        // Later windows reuse the registration. UnregisterWindowClass clears the flag, so a window
        // opened after that registers the class again.
        if (!class_registered_) {
            WNDCLASSW window_class{};
            window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
            window_class.lpszClassName = kWindowClassName;
            window_class.style = CS_HREDRAW | CS_VREDRAW;
            window_class.cbClsExtra = 0;
            window_class.cbWndExtra = 0;
            window_class.hInstance = GetModuleHandle(nullptr);
            window_class.hIcon = LoadIcon(window_class.hInstance, MAKEINTRESOURCE(IDI_APP_ICON));
            // Without a brush the system does not erase the client area before the content paints.
            window_class.hbrBackground = nullptr;
            window_class.lpszMenuName = nullptr;
            window_class.lpfnWndProc = Win32Window::WindowProcedure;
            RegisterClassW(&window_class);
            class_registered_ = true;
        }
        return kWindowClassName;
    }

    void UnregisterWindowClass()
    {
        UnregisterClassW(kWindowClassName, nullptr);
        class_registered_ = false;
    }

private:
    bool class_registered_ = false;
};

Win32Window::Win32Window()
{
    ++g_live_windows;
}

Win32Window::~Win32Window()
{
    // Must come before Teardown, which unregisters the class at zero; in the other order the last
    // window would still count itself.
    --g_live_windows;
    Teardown();
}

bool Win32Window::Open(const std::wstring& title, const Point& origin, const Size& size)
{
    // Allows a second Open on the same object: an earlier native window is destroyed first.
    Teardown();
    const wchar_t* window_class = WindowClassRegistrar::GetInstance()->GetWindowClass();

    const POINT target_point = {static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    HMONITOR monitor = MonitorFromPoint(target_point, MONITOR_DEFAULTTONEAREST);
    const unsigned dpi = EngineHostGetDpiForMonitor(monitor);
    // At 144 DPI the scale is 1.5, so origin 10, 10 and size 1280 by 800 become 15, 15 and 1920 by
    // 1200.
    const WindowPlacement placed = ScalePlacement({origin.x, origin.y, size.width, size.height}, dpi);

    // The last argument reaches WM_NCCREATE as lpCreateParams. That message sets window_handle_
    // before this call returns, and AfterCreate relies on it.
    HWND window = CreateWindowExW(0, window_class, title.c_str(), WS_OVERLAPPEDWINDOW, placed.x, placed.y, placed.width,
                                  placed.height, nullptr, nullptr, GetModuleHandle(nullptr), this);
    if (!window)
        return false;
    ApplyTitleBarTheme(window);
    return AfterCreate();
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (message == WM_NCCREATE) {
        auto* create_struct = reinterpret_cast<CREATESTRUCT*>(lparam);
        SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create_struct->lpCreateParams));
        EnableFullDpiSupportIfAvailable(window);
        auto* that = static_cast<Win32Window*>(create_struct->lpCreateParams);
        that->window_handle_ = window;
    } else if (Win32Window* that = FromHandle(window)) {
        return that->HandleMessage(window, message, wparam, lparam);
    }
    // WM_NCCREATE comes here as well, since creation goes on only if it returns TRUE. So do
    // messages sent before it, when no object is stored yet.
    return DefWindowProc(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    switch (message) {
    case WM_DESTROY:
        // The system is already destroying this window, so the handle is cleared first; Teardown
        // then runs BeforeDestroy without calling DestroyWindow again.
        window_handle_ = nullptr;
        Teardown();
        if (quit_when_destroyed_)
            PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        // The suggested rectangle is already in pixels for the new DPI and needs no scaling. A
        // changed size brings WM_SIZE, which refits the content.
        auto* suggested = reinterpret_cast<RECT*>(lparam);
        SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE: {
        if (content_handle_) {
            const RECT rect = ClientRect();
            MoveWindow(content_handle_, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
        }
        return 0;
    }
    case WM_ACTIVATE:
        if (content_handle_)
            SetFocus(content_handle_);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplyTitleBarTheme(hwnd);
        return 0;
    }
    return DefWindowProc(window_handle_, message, wparam, lparam);
}

void Win32Window::Teardown()
{
    // Runs twice when DestroyWindow below sends WM_DESTROY, which leads back here through
    // HandleMessage, so overrides must tolerate a second call. From the destructor only the empty
    // base version runs.
    BeforeDestroy();
    if (window_handle_) {
        DestroyWindow(window_handle_);
        window_handle_ = nullptr;
    }
    if (g_live_windows == 0)
        WindowClassRegistrar::GetInstance()->UnregisterWindowClass();
}

Win32Window* Win32Window::FromHandle(HWND window) noexcept
{
    return reinterpret_cast<Win32Window*>(GetWindowLongPtr(window, GWLP_USERDATA));
}

void Win32Window::AttachContent(HWND content)
{
    content_handle_ = content;
    // Comes before the move, because a child's coordinates are relative to its parent.
    SetParent(content, window_handle_);
    const RECT frame = ClientRect();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    SetFocus(content_handle_);
}

RECT Win32Window::ClientRect()
{
    RECT frame{};
    GetClientRect(window_handle_, &frame);
    return frame;
}

bool Win32Window::Reveal()
{
    return ShowWindow(window_handle_, SW_SHOWNORMAL) != 0;
}

void Win32Window::ApplyTitleBarTheme(HWND window)
{
    DWORD light_mode = 0;
    DWORD light_mode_size = sizeof(light_mode);
    // The type flag makes a value that is not a DWORD fail like a missing one, and the title bar
    // is then left alone.
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightTheme, RRF_RT_REG_DWORD,
                                        nullptr, &light_mode, &light_mode_size);
    const std::optional<bool> dark =
        DarkTitleBarFor(status == ERROR_SUCCESS ? std::optional<std::uint32_t>(light_mode) : std::nullopt);
    if (!dark)
        return;
    // The attribute takes a four-byte BOOL, not a bool. FALSE is written too, so an open window
    // turns light again when the user switches back.
    const BOOL enable_dark_mode = *dark ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kDwmUseImmersiveDarkMode, &enable_dark_mode, sizeof(enable_dark_mode));
}
