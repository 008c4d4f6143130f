#pragma once

#include <windows.h>

#include <string>

// A top-level Win32 window that scales itself to the monitor's DPI, follows the user's light or
// dark title-bar choice and keeps one child window filling its client area.
class Win32Window
{
public:
    struct Point
    {
        int x;
        int y;
    };
    struct Size
    {
        int width;
        int height;
    };

    Win32Window();
    virtual ~Win32Window();

    // Creates the (hidden) window; true when the native window and its content exist.
    bool Open(const std::wstring& title, const Point& origin, const Size& size);
    // Calls BeforeDestroy, destroys the native window and unregisters the class when no window is left.
    void Teardown();
    RECT ClientRect();
    void AttachContent(HWND content);
    void SetQuitWhenDestroyed(bool quit) { quit_when_destroyed_ = quit; }
    // Shows the window; returns whether it had been visible before.
    bool Reveal();
    static void ApplyTitleBarTheme(HWND window);

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    virtual bool AfterCreate() { return true; }
    virtual void BeforeDestroy() {}

    HWND handle() const { return window_handle_; }

private:
    friend class WindowClassRegistrar;
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    static Win32Window* FromHandle(HWND window) noexcept;

    HWND window_handle_ = nullptr;
    HWND content_handle_ = nullptr;
    bool quit_when_destroyed_ = false;
};
