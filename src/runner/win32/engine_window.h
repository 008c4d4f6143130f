#pragma once

#include "runner/engine/engine_host.h"
#include "runner/engine_project.h"
#include "runner/win32/win32_window.h"

// The main window: hosts the engine's view, registers the native plugins and shows itself once
// the engine has drawn its first frame.
class EngineWindow : public Win32Window
{
public:
    explicit EngineWindow(const EngineProject& project);
    ~EngineWindow() override;

protected:
    bool AfterCreate() override;
    void BeforeDestroy() override;
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;

private:
    EngineProject project_;
    EngineHostViewControllerRef controller_ = nullptr;
};
