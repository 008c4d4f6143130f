/*
 * Lets the application control the main window over a method channel and tells it when the window
 * moves, resizes or changes state. Calls come in through handle(), which fetches the window anew
 * each time and answers before returning. Events take the other way: a delegate on the registrar
 * passes them to observe(), which sends the matching ones out as "onEvent". Positions refer to the
 * frame and sizes to the client area throughout.
 */
#include "runner/plugins/native_plugins.h"
#include "runner/plugins/plugin_channel.h"

#include <QEvent>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QWindowStateChangeEvent>

// Geometry, title, showing and destroying of the main window, and its events for the application.
namespace {

class WindowManagerPlugin
{
public:
    explicit WindowManagerPlugin(EngineHostPluginRegistrar* registrar)
        : registrar_(registrar), channel_(registrar, QStringLiteral("window_manager"))
    {
        channel_.setHandler(
            [this](const engine::MethodCall& call, const PluginChannel::Result& result) { handle(call, result); });
        // The delegate only watches: it returns an empty optional for each event and so never
        // supplies a result of its own.
        registrar->addWindowDelegate([this](QWidget*, QEvent* event) {
            observe(event);
            return std::optional<intptr_t>();
        });
    }

private:
    QWidget* window() const { return registrar_->window(); }

    // The place is the frame's (what setPosition moves), the size the client area's (what
    // setSize resizes): mixing the two made a saved window creep by its title bar on every start.
    static QJsonObject bounds(const QWidget* w)
    {
        const QPoint at = w->pos();
        return {{QStringLiteral("x"), at.x()},
                {QStringLiteral("y"), at.y()},
                {QStringLiteral("width"), w->width()},
                {QStringLiteral("height"), w->height()}};
    }

    // The frame around the inside. Before the window is first shown the window manager has not
    // framed it yet, so a title bar and thin borders are assumed: enough to keep both on screen.
    static QMargins frameMargins(const QWidget* w)
    {
        const QRect frame = w->frameGeometry();
        const QRect inside = w->geometry();
        // For a frame at (100,100) of 816x640 around an inside at (108,132) of 800x600 this gives
        // 8, 32, 8 and 8. QRect's right and bottom are one short of the true edge, but that
        // cancels out in the differences.
        const QMargins real(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                            frame.bottom() - inside.bottom());
        // A visible window whose frame measures zero on all sides also gets the assumed margins.
        if (w->isVisible() && !real.isNull())
            return real;
        return QMargins(8, 32, 8, 8);
    }

    void handle(const engine::MethodCall& call, const PluginChannel::Result& result)
    {
        QWidget* w = window();
        // Checked before the method name, so once the window is gone even an unknown method gets
        // this error.
        if (!w) {
            result.error(QStringLiteral("noWindow"), QStringLiteral("the main window is gone"));
            return;
        }
        const QJsonObject args = call.args.toObject();
        const QString& m = call.method;
        if (m == QLatin1String("waitUntilReadyToShow")) {
            // Nothing to wait for here: "show" holds back by itself until a frame has been drawn.
            result.success();
        } else if (m == QLatin1String("setTitle")) {
            w->setWindowTitle(args.value(QStringLiteral("title")).toString());
            result.success();
        } else if (m == QLatin1String("setSize")) {
            // toInt() yields 0 for a missing key or a number with a fraction, so callers must send
            // whole numbers; the same goes for the minimum size and the position.
            w->resize(args.value(QStringLiteral("width")).toInt(), args.value(QStringLiteral("height")).toInt());
            result.success();
        } else if (m == QLatin1String("setMinimumSize")) {
            // Qt enlarges the window at once if it is currently smaller than this.
            w->setMinimumSize(args.value(QStringLiteral("width")).toInt(),
                              args.value(QStringLiteral("height")).toInt());
            result.success();
        } else if (m == QLatin1String("setPosition")) {
            w->move(args.value(QStringLiteral("x")).toInt(), args.value(QStringLiteral("y")).toInt());
            result.success();
        } else if (m == QLatin1String("center")) {
            // A window not yet tied to a screen is centred on the primary one.
            const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
            if (screen) {
                // Centres the frame, not the inside, because move() places the frame. With 800x600
                // inside and margins 8, 32, 8, 8 the frame is 816x640; on a free area of 1920x1040
                // at the origin its corner lands at (552,200).
                QRect frame = w->geometry().marginsAdded(frameMargins(w));
                frame.moveCenter(screen->availableGeometry().center());
                w->move(frame.topLeft());
            }
            result.success();
        } else if (m == QLatin1String("getFrameMargins")) {
            const QMargins f = frameMargins(w);
            result.success(QJsonObject{{QStringLiteral("left"), f.left()},
                                       {QStringLiteral("top"), f.top()},
                                       {QStringLiteral("right"), f.right()},
                                       {QStringLiteral("bottom"), f.bottom()}});
        } else if (m == QLatin1String("maximize")) {
            // Before the first show this is only remembered; showing then opens it maximised.
            w->setWindowState(w->windowState() | Qt::WindowMaximized);
            result.success();
        } else if (m == QLatin1String("getBounds")) {
            result.success(bounds(w));
        } else if (m == QLatin1String("isMaximized")) {
            result.success(w->isMaximized());
        } else if (m == QLatin1String("isMinimized")) {
            result.success(w->isMinimized());
        } else if (m == QLatin1String("isFullScreen")) {
            result.success(w->isFullScreen());
        } else if (m == QLatin1String("isVisible")) {
            result.success(w->isVisible());
        } else if (m == QLatin1String("restore")) {
            // Clears minimised, maximised and full screen together, and also shows a hidden
            // window.
            w->showNormal();
            result.success();
        } else if (m == QLatin1String("show")) {
            // Before the first frame the window shows itself once that frame is drawn.
            if (registrar_->engine->hasDrawnFrame()) {
                // Only the minimised flag is dropped, so a window that was maximised comes back
                // maximised.
                w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
                w->show();
            }
            result.success();
        } else if (m == QLatin1String("focus")) {
            w->activateWindow();
            w->raise();
            result.success();
        } else if (m == QLatin1String("destroy") || m == QLatin1String("close")) {
            result.success();
            // After the answer: closing releases the engine this call came through.
            QPointer<QWidget> target = w;
            // A zero delay runs this on the next pass of the event loop, once the present call has
            // unwound.
            QTimer::singleShot(0, qApp, [target] {
                if (target)
                    target->close();
            });
        } else if (m == QLatin1String("getScreens")) {
            QJsonArray screens;
            for (const QScreen* screen : QGuiApplication::screens()) {
                // The area free of panels, which is where a window can be placed; the answer is a
                // plain array without names or scale.
                const QRect area = screen->availableGeometry();
                screens.append(QJsonObject{{QStringLiteral("x"), area.x()},
                                           {QStringLiteral("y"), area.y()},
                                           {QStringLiteral("width"), area.width()},
                                           {QStringLiteral("height"), area.height()}});
            }
            result.success(screens);
        } else {
            result.notImplemented();
        }
    }

    // Turns Qt events into named events for the application. Types not listed are ignored, and so
    // is everything once the window is gone.
    void observe(QEvent* event)
    {
        QWidget* w = window();
        if (!w)
            return;
        switch (event->type()) {
        case QEvent::Move:
            emitEvent(QStringLiteral("move"));
            break;
        case QEvent::Resize:
            emitEvent(QStringLiteral("resize"));
            break;
        case QEvent::WindowStateChange: {
            // The event carries only the old state; the new one is read from the window. Comparing
            // each flag separately reports just what changed, so one event can send several names:
            // going from maximised alone to full screen alone sends "unmaximize", then
            // "enter-full-screen". A maximised window that keeps that flag while being minimised
            // sends only "minimize".
            const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
            const Qt::WindowStates now = w->windowState();
            if ((now & Qt::WindowMaximized) && !(before & Qt::WindowMaximized))
                emitEvent(QStringLiteral("maximize"));
            if (!(now & Qt::WindowMaximized) && (before & Qt::WindowMaximized))
                emitEvent(QStringLiteral("unmaximize"));
            if ((now & Qt::WindowMinimized) && !(before & Qt::WindowMinimized))
                emitEvent(QStringLiteral("minimize"));
            if (!(now & Qt::WindowMinimized) && (before & Qt::WindowMinimized))
                emitEvent(QStringLiteral("restore"));
            if ((now & Qt::WindowFullScreen) && !(before & Qt::WindowFullScreen))
                emitEvent(QStringLiteral("enter-full-screen"));
            if (!(now & Qt::WindowFullScreen) && (before & Qt::WindowFullScreen))
                emitEvent(QStringLiteral("leave-full-screen"));
            break;
        }
        default:
            break;
        }
    }

    // Every event uses the same method, "onEvent", and differs only in its name, for example
    // {"eventName": "move"}.
    void emitEvent(const QString& name)
    {
        channel_.invoke(QStringLiteral("onEvent"), QJsonObject{{QStringLiteral("eventName"), name}});
    }

    // Not owned. It is used on each call to reach the window and the engine, so it must outlive
    // this plugin.
    EngineHostPluginRegistrar* registrar_;
    PluginChannel channel_;
};

} // namespace

void WindowManagerPluginRegisterWithRegistrar(EngineHostPluginRegistrarRef registrar)
{
    // The registrar keeps the plugin alive; the handler and the delegate both capture its bare
    // pointer.
    if (registrar)
        registrar->keep(std::make_shared<WindowManagerPlugin>(registrar));
}
