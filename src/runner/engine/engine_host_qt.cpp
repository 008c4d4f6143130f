#include "runner/engine/engine_host_qt.h"

#include "runner/fontconfig_head_start.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <iostream>

namespace {

// Finishes a visible frame: the view's paint has run, so the frame is on screen.
class FrameWatcher : public QObject
{
public:
    explicit FrameWatcher(EngineHostEngine* engine) : engine_(engine) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && engine_->framePending) {
            EngineHostEngine* engine = engine_;
            QTimer::singleShot(0, this, [engine] { engine->addNextFrameCallback({}); });
        }
        return false;
    }

private:
    EngineHostEngine* engine_;
};

QString resolved(const char* path)
{
    const QString text = QString::fromUtf8(path ? path : "");
    if (QFileInfo(text).isAbsolute())
        return text;
    return QDir(EngineHostBaseFolder()).filePath(QDir::fromNativeSeparators(text));
}

} // namespace

QString EngineHostBaseFolder()
{
    return QCoreApplication::applicationDirPath();
}

engine::BinaryMessenger* EngineHostPluginRegistrar::messenger() const
{
    return engine->hub.platformSide();
}

QWidget* EngineHostPluginRegistrar::view() const
{
    return engine->viewHandle.widget;
}

QWidget* EngineHostPluginRegistrar::window() const
{
    QWidget* v = view();
    return v ? v->window() : nullptr;
}

EngineHostEngine::~EngineHostEngine()
{
    if (fontWarmup.joinable())
        fontWarmup.join();
    registrars.clear();
    delete viewHandle.widget.data();
    delete frameWatcher;
    // The application library stays loaded: objects it made may still be torn down by Qt.
}

void EngineHostEngine::run()
{
    QTimer::singleShot(0, qApp, [this] {
        // The application's first font would otherwise read fontconfig's configuration a second
        // time beside the head start.
        AwaitFontconfigHeadStart();
        const int status = entry(this);
        if (status != 0) {
            std::fprintf(stderr, "The application could not start (status %d)\n", status);
            QCoreApplication::exit(1);
        }
    });
}

void EngineHostEngine::scheduleFrame()
{
    hasContent = true;
    if (framePending)
        return;
    framePending = true;
    QTimer::singleShot(0, frameWatcher, [this] { drawFrame(); });
}

void EngineHostEngine::forceRedraw()
{
    // Before the application has content there is nothing to draw.
    if (hasContent)
        scheduleFrame();
}

void EngineHostEngine::drawFrame()
{
    QWidget* surface = viewHandle.widget;
    if (!surface) {
        framePending = false;
        return;
    }
    if (surface->isVisible()) {
        // The paint event finishes the frame (FrameWatcher).
        surface->update();
        return;
    }
    // A hidden window has no screen to draw on: its content is laid out and painted as it is
    // shown, which the frame's callbacks do. Drawing it off screen first painted it all twice.
    frameDone();
}

void EngineHostEngine::frameDone()
{
    framePending = false;
    ++framesDrawn;
    auto callbacks = std::move(frameCallbacks);
    frameCallbacks.clear();
    for (auto& callback : callbacks)
        callback();
}

void EngineHostEngine::addNextFrameCallback(std::function<void()> callback)
{
    // An empty callback is the watcher's note that a visible frame has been painted.
    if (!callback) {
        if (framePending)
            frameDone();
        return;
    }
    frameCallbacks.push_back(std::move(callback));
}

std::optional<intptr_t> EngineHostEngine::offerWindowEvent(QWidget* window, QEvent* event)
{
    for (auto& [name, registrar] : registrars) {
        for (auto& delegate : registrar->delegates) {
            if (auto result = delegate(window, event))
                return result;
        }
    }
    return std::nullopt;
}

// ---- the C interface -----------------------------------------------------------------------

extern "C" {

EngineHostViewControllerRef EngineHostViewControllerCreate(int width, int height,
                                                           const EngineHostProjectProperties* project)
{
    if (!project)
        return nullptr;
    auto engine = std::make_unique<EngineHostEngine>();
    // The first text laid out waits for the whole font list; it is read beside the library's
    // loading instead (the font database may be used from any thread).
    engine->fontWarmup = std::thread([] {
        AwaitFontconfigHeadStart();
        (void)QFontDatabase::families();
    });
    engine->library.setFileName(resolved(project->aot_library_path));
    if (!engine->library.load()) {
        std::fprintf(stderr, "Cannot load the application library: %s\n", qPrintable(engine->library.errorString()));
        return nullptr;
    }
    const char* entryName =
        project->dart_entrypoint && *project->dart_entrypoint ? project->dart_entrypoint : engine::kDefaultEntrypoint;
    engine->entry = reinterpret_cast<engine::EntrypointFunction>(engine->library.resolve(entryName));
    if (!engine->entry) {
        std::fprintf(stderr, "The application library has no entry point \"%s\"\n", entryName);
        return nullptr;
    }
    for (int i = 0; i < project->dart_entrypoint_argc; ++i)
        engine->arguments.emplace_back(project->dart_entrypoint_argv[i] ? project->dart_entrypoint_argv[i] : "");

    auto* surface = new QWidget;
    surface->setObjectName(QStringLiteral("engineView"));
    auto* layout = new QVBoxLayout(surface);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    surface->resize(width, height);
    // It holds the keys while nothing inside does, but it is no Tab stop: Tab round a page came to
    // this bare surface, which shows nothing, before it went on to the page's first control.
    surface->setFocusPolicy(Qt::ClickFocus);
    engine->viewHandle.widget = surface;
    engine->frameWatcher = new FrameWatcher(engine.get());
    surface->installEventFilter(engine->frameWatcher);

    engine->run();
    auto* controller = new EngineHostViewController;
    controller->engine = std::move(engine);
    return controller;
}

void EngineHostViewControllerDestroy(EngineHostViewControllerRef controller)
{
    delete controller;
}

EngineHostEngineRef EngineHostViewControllerGetEngine(EngineHostViewControllerRef controller)
{
    return controller ? controller->engine.get() : nullptr;
}

EngineHostViewRef EngineHostViewControllerGetView(EngineHostViewControllerRef controller)
{
    return controller && controller->engine->viewHandle.widget ? &controller->engine->viewHandle : nullptr;
}

void EngineHostViewControllerForceRedraw(EngineHostViewControllerRef controller)
{
    if (controller)
        controller->engine->forceRedraw();
}

bool EngineHostViewControllerHandleTopLevelWindowProc(EngineHostViewControllerRef controller, void* window, uint32_t,
                                                      uintptr_t, intptr_t lparam, intptr_t* result)
{
    // Here the message is the window's QEvent, carried in lparam.
    if (!controller || !lparam)
        return false;
    const auto answer =
        controller->engine->offerWindowEvent(static_cast<QWidget*>(window), reinterpret_cast<QEvent*>(lparam));
    if (!answer)
        return false;
    if (result)
        *result = *answer;
    return true;
}

void* EngineHostViewGetNativeWindow(EngineHostViewRef view)
{
    return view ? view->widget.data() : nullptr;
}

void EngineHostEngineReloadSystemFonts(EngineHostEngineRef engine)
{
    if (!engine || !engine->viewHandle.widget)
        return;
    // Text is laid out again with what the font database now holds.
    QEvent change(QEvent::ApplicationFontChange);
    QCoreApplication::sendEvent(engine->viewHandle.widget, &change);
    engine->viewHandle.widget->update();
}

EngineHostPluginRegistrarRef EngineHostEngineGetPluginRegistrar(EngineHostEngineRef engine, const char* pluginName)
{
    if (!engine || !pluginName)
        return nullptr;
    auto& slot = engine->registrars[pluginName];
    if (!slot) {
        slot = std::make_unique<EngineHostPluginRegistrar>();
        slot->engine = engine;
        slot->name = pluginName;
    }
    return slot.get();
}

void EngineHostEngineSetNextFrameCallback(EngineHostEngineRef engine, EngineHostVoidCallback callback, void* userData)
{
    if (engine && callback)
        engine->addNextFrameCallback([callback, userData] { callback(userData); });
}

unsigned EngineHostGetDpiForMonitor(void* monitor)
{
    const QScreen* screen = monitor ? static_cast<QScreen*>(monitor) : QGuiApplication::primaryScreen();
    return screen ? unsigned(qRound(screen->logicalDotsPerInch())) : 96u;
}

void EngineHostResyncOutputStreams(void)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::ios::sync_with_stdio(true);
}

} // extern "C"
