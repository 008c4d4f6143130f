#pragma once

// The engine host on Qt: what the C interface's handles are, and what plugins may use of them.

#include "core/engine/channel_hub.h"
#include "core/engine/engine_abi.h"
#include "runner/engine/engine_host.h"

#include <QLibrary>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QEvent;

// The surface the application draws into; its children always fill it.
struct EngineHostView
{
    QPointer<QWidget> widget;
};

struct EngineHostEngine;

struct EngineHostPluginRegistrar
{
    // Answers a message of the top-level window in place of the window's own handling.
    using WindowDelegate = std::function<std::optional<intptr_t>(QWidget* window, QEvent* event)>;

    EngineHostEngine* engine = nullptr;
    std::string name;

    engine::BinaryMessenger* messenger() const;
    QWidget* view() const;
    // The view's top-level window (the main window once the view is attached).
    QWidget* window() const;
    void addWindowDelegate(WindowDelegate delegate) { delegates.push_back(std::move(delegate)); }
    // Keeps a plugin object alive as long as the engine.
    void keep(std::shared_ptr<void> plugin) { plugins.push_back(std::move(plugin)); }

    std::vector<WindowDelegate> delegates;
    std::vector<std::shared_ptr<void>> plugins;
};

struct EngineHostEngine : engine::EngineContext
{
    ~EngineHostEngine() override;

    // engine::EngineContext
    int abiVersion() const override { return engine::kAbiVersion; }
    engine::BinaryMessenger* messenger() override { return hub.appSide(); }
    QWidget* view() override { return viewHandle.widget; }
    std::vector<std::string> entrypointArguments() const override { return arguments; }
    void scheduleFrame() override;

    // Frames: none is drawn before the application has asked for one.
    bool hasDrawnFrame() const { return framesDrawn > 0; }
    void addNextFrameCallback(std::function<void()> callback);
    void forceRedraw();
    std::optional<intptr_t> offerWindowEvent(QWidget* window, QEvent* event);

    // Calls the application's entry point in the next turn of the event loop.
    void run();

    engine::ChannelHub hub;
    EngineHostView viewHandle;
    std::vector<std::string> arguments;
    QLibrary library;
    engine::EntrypointFunction entry = nullptr;
    std::map<std::string, std::unique_ptr<EngineHostPluginRegistrar>> registrars;
    std::vector<std::function<void()>> frameCallbacks;
    // Lists the system fonts while the application library loads and starts.
    std::thread fontWarmup;
    bool hasContent = false;
    bool framePending = false;
    int framesDrawn = 0;
    QObject* frameWatcher = nullptr;

private:
    void drawFrame();
    void frameDone();
};

struct EngineHostViewController
{
    std::unique_ptr<EngineHostEngine> engine;
};

// The folder the engine's relative project paths start from: the program's own.
QString EngineHostBaseFolder();
