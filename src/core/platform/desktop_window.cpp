/*
 * Places the window at start and remembers where the user leaves it, talking to it through the
 * "window_manager" channel. initialize() fits the saved or default bounds to the screens and then
 * listens for window events. Events that leave a normal window restart a one-shot timer, and when
 * it fires, save() reads the bounds back and stores them. The saveGeneration counter ties these
 * steps together: each newer schedule or cancel raises it, so an older save that is still reading
 * the bounds writes nothing.
 */
#include "core/platform/desktop_window.h"

#include "core/engine/method_channel.h"
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <limits>

namespace {

// Kept beside the bounds, which stay those of the last normal window.
const QString kMaximizedKey = QStringLiteral("DesktopWindowMaximized");

struct State
{
    bool initialized = false;
    bool initializing = false;
    bool listenerRegistered = false;
    int saveGeneration = 0;
    // Becomes null when the timer deletes itself, so a later delete through it does nothing.
    QPointer<QTimer> saveTimer;
    std::chrono::milliseconds saveDelay{500};
};

State& state()
{
    static State s;
    return s;
}

bool validBounds(double x, double y, double width, double height)
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height)
        && width >= DesktopWindow::kMinWidth && height >= DesktopWindow::kMinHeight;
}

double distance(const QPointF& point, const QRectF& rect)
{
    // Zero while the point lies within the rectangle's span on this axis; for x = 2000 and a
    // rectangle from 0 to 1920 it is 80.
    const double dx = std::max({rect.left() - point.x(), 0.0, point.x() - rect.right()});
    const double dy = std::max({rect.top() - point.y(), 0.0, point.y() - rect.bottom()});
    return std::hypot(dx, dy);
}

QCoro::Task<QJsonValue> call(const char* method, const QJsonObject& args = {})
{
    return MethodChannel(QStringLiteral("window_manager")).invoke(QString::fromLatin1(method), args);
}

QJsonObject titleArgs()
{
    return {{QStringLiteral("title"), DesktopWindow::kTitle}};
}

QJsonObject positionArgs(const QPointF& at)
{
    return {{QStringLiteral("x"), at.x()}, {QStringLiteral("y"), at.y()}};
}

QList<QRectF> rects(const QJsonValue& list)
{
    QList<QRectF> result;
    for (const QJsonValue& area : list.toArray()) {
        const QJsonObject a = area.toObject();
        result << QRectF(a.value(QStringLiteral("x")).toDouble(), a.value(QStringLiteral("y")).toDouble(),
                         a.value(QStringLiteral("width")).toDouble(), a.value(QStringLiteral("height")).toDouble());
    }
    return result;
}

std::optional<QRectF> boundsOf(const QJsonValue& value)
{
    const QJsonObject b = value.toObject();
    // A missing or non-numeric field becomes NaN, which validBounds() rejects; a default of 0
    // would pass as a real x or y.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double x = b.value(QStringLiteral("x")).toDouble(nan);
    const double y = b.value(QStringLiteral("y")).toDouble(nan);
    const double w = b.value(QStringLiteral("width")).toDouble(nan);
    const double h = b.value(QStringLiteral("height")).toDouble(nan);
    if (!validBounds(x, y, w, h))
        return std::nullopt;
    return QRectF(x, y, w, h);
}

Json boundsJson(const QRectF& r)
{
    return JsonMap{{QStringLiteral("x"), r.x()},
                   {QStringLiteral("y"), r.y()},
                   {QStringLiteral("width"), r.width()},
                   {QStringLiteral("height"), r.height()}};
}

void listen()
{
    MethodChannel(QStringLiteral("window_manager"))
        .setMethodCallHandler([](const QString& method, const QJsonValue& args) {
            if (method == QLatin1String("onEvent"))
                DesktopWindow::onWindowEvent(args.toObject().value(QStringLiteral("eventName")).toString());
        });
}

QJsonObject size(double width, double height)
{
    return {{QStringLiteral("width"), width}, {QStringLiteral("height"), height}};
}

QMarginsF marginsOf(const QJsonValue& value)
{
    const QJsonObject m = value.toObject();
    // A missing or negative margin counts as zero, so the frame can only reduce the room left for
    // the window.
    const auto side = [&m](const char* name) { return std::max(0.0, m.value(QLatin1String(name)).toDouble()); };
    return QMarginsF(side("left"), side("top"), side("right"), side("bottom"));
}

// The work area a window goes to: the one holding its centre, else the first (primary) one.
QRectF areaFor(const QRectF& bounds, const QList<QRectF>& screens)
{
    for (const QRectF& screen : screens)
        if (screen.contains(bounds.center()))
            return screen;
    // Needs at least one screen; initialize() checks that before it calls.
    return screens.first();
}

} // namespace

std::optional<QRectF> DesktopWindow::boundsFrom(const std::optional<JsonMap>& saved)
{
    if (!saved)
        return std::nullopt;
    double v[4];
    const QString keys[4] = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("width"),
                             QStringLiteral("height")};
    for (int i = 0; i < 4; ++i) {
        const Json value = saved->value(keys[i]);
        // One missing or non-numeric value discards the whole record, and the window opens with
        // the default size.
        if (!value.isNumber())
            return std::nullopt;
        v[i] = value.realValue();
    }
    if (!validBounds(v[0], v[1], v[2], v[3]))
        return std::nullopt;
    return QRectF(v[0], v[1], v[2], v[3]);
}

QPointF DesktopWindow::placeOnScreens(const QRectF& bounds, const QList<QRectF>& screens)
{
    if (screens.isEmpty())
        return bounds.topLeft();
    for (const QRectF& screen : screens) {
        // Any overlap is enough, so a window that is partly off the screen stays where the user
        // put it.
        if (screen.intersects(bounds))
            return bounds.topLeft();
    }
    const QRectF* nearest = &screens.first();
    for (const QRectF& screen : screens) {
        if (distance(bounds.center(), screen) < distance(bounds.center(), *nearest))
            nearest = &screen;
    }
    const auto clamp = [](double value, double low, double high) {
        // A window larger than the area puts high below low, which std::clamp does not accept; it
        // is then aligned with the left or top edge.
        return high < low ? low : std::clamp(value, low, high);
    };
    // A window of 1280 by 800 at (2000, 100) beside a single screen of 1920 by 1080 at the origin
    // moves to (640, 100).
    return QPointF(clamp(bounds.x(), nearest->left(), nearest->right() - bounds.width()),
                   clamp(bounds.y(), nearest->top(), nearest->bottom() - bounds.height()));
}

bool DesktopWindow::isInitialized()
{
    return state().initialized;
}

QCoro::Task<void> DesktopWindow::initialize()
{
    State& s = state();
    // A second call made while the first is still running returns at once and does not wait for
    // it.
    if (s.initialized || s.initializing)
        co_return;
    s.initializing = true;
    try {
        co_await call("waitUntilReadyToShow");
        const std::optional<QRectF> saved = boundsFrom(Prefs::getJson(PrefKeys::desktopWindowBounds));

        // A first window of 1280 × 800 on a 1366 × 768 screen had its title bar above the screen
        // and its bottom bar below it: the size is fitted to the work area, frame included.
        const QList<QRectF> screens = rects(co_await call("getScreens"));
        const QMarginsF frame = marginsOf(co_await call("getFrameMargins"));
        QRectF target = saved.value_or(QRectF(0, 0, kDefaultWidth, kDefaultHeight));
        // This first placement settles which screen the window belongs to, so that the size can be
        // fitted to that screen; the final position is worked out again below with the fitted
        // size.
        if (saved)
            target.moveTopLeft(placeOnScreens(*saved, screens));
        if (!screens.isEmpty())
            target.setSize(fitToArea(target.size(), saved ? areaFor(target, screens) : screens.first(), frame));
        co_await call("setSize", size(target.width(), target.height()));
        if (!saved)
            co_await call("center");
        co_await call("setMinimumSize", size(kMinWidth, kMinHeight));
        co_await call("setTitle", titleArgs());

        if (saved)
            co_await call("setPosition", positionArgs(placeOnScreens(target, screens)));
        // Comes after the normal size and position, so that leaving the maximised state has them
        // to return to.
        if (Prefs::getBool(kMaximizedKey))
            co_await call("maximize");

        // The flag keeps a retry after a failed start from registering twice. Events that the
        // calls above or below cause are not stored, because initialized is still false.
        if (!s.listenerRegistered) {
            s.listenerRegistered = true;
            listen();
        }

        if ((co_await call("isMinimized")).toBool())
            co_await call("restore");
        co_await call("show");
        co_await call("focus");
    } catch (...) {
        // Lets a later call try again, while the error goes on to the caller.
        s.initializing = false;
        throw;
    }
    s.initializing = false;
    s.initialized = true;
}

void DesktopWindow::onWindowEvent(const QString& name)
{
    static const QStringList kSave = {QStringLiteral("move"), QStringLiteral("resize"), QStringLiteral("restore"),
                                      QStringLiteral("unmaximize"), QStringLiteral("leave-full-screen")};
    static const QStringList kCancel = {QStringLiteral("maximize"), QStringLiteral("minimize"),
                                        QStringLiteral("enter-full-screen")};
    // Maximising, minimising or going full screen drops a pending save, since the window no longer
    // has its normal bounds to read.
    if (kSave.contains(name))
        scheduleSave();
    else if (kCancel.contains(name))
        cancelSave();
    // The normal bounds stay those of the last normal window; being maximised is kept beside them.
    if (state().initialized && (name == QLatin1String("maximize") || name == QLatin1String("unmaximize")))
        [[maybe_unused]]
        auto remembered = rememberMaximized(name == QLatin1String("maximize"));
}

QCoro::Task<void> DesktopWindow::rememberMaximized(bool maximized)
{
    // The caller does not await this task, so a std::exception is logged here; it would otherwise
    // go unnoticed.
    try {
        if (Prefs::getBool(kMaximizedKey) != maximized)
            co_await Prefs::setBool(kMaximizedKey, maximized);
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("DesktopWindow save maximised error: ") + QString::fromUtf8(error.what());
    }
}

QSizeF DesktopWindow::fitToArea(const QSizeF& wanted, const QRectF& area, const QMarginsF& frame)
{
    // With an area of 1366 by 728 and a frame of 30 at the top and 8 on the other sides, a wanted
    // 1280 by 800 becomes 1280 by 690 before the minimum is applied.
    const double width = std::min(wanted.width(), area.width() - frame.left() - frame.right());
    const double height = std::min(wanted.height(), area.height() - frame.top() - frame.bottom());
    // The minimum wins over the area, so on a very small screen the window can still reach past
    // the edge.
    return QSizeF(std::max(width, kMinWidth), std::max(height, kMinHeight));
}

void DesktopWindow::scheduleSave()
{
    State& s = state();
    if (!s.initialized)
        return;
    const int generation = ++s.saveGeneration;
    // Each event replaces the waiting timer, so a drag with many move events leads to one save, by
    // default 500 ms after the last of them.
    delete s.saveTimer.data();
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    s.saveTimer = timer;
    // The timer is also the context of the connection, so deleting it drops the handler. Inside
    // its own signal it must not be deleted directly, hence deleteLater().
    QObject::connect(timer, &QTimer::timeout, timer, [timer, generation] {
        timer->deleteLater();
        save(generation);
    });
    timer->start(s.saveDelay);
}

void DesktopWindow::cancelSave()
{
    State& s = state();
    // Deleting the timer is not enough: its save() may already be running and waiting for answers,
    // and only the raised number stops that one.
    ++s.saveGeneration;
    delete s.saveTimer.data();
}

QCoro::Task<void> DesktopWindow::save(int generation)
{
    try {
        // The window may have changed since the event, and bounds read in one of these states
        // would overwrite the normal ones.
        if ((co_await call("isMaximized")).toBool() || (co_await call("isMinimized")).toBool()
            || (co_await call("isFullScreen")).toBool())
            co_return;
        const std::optional<QRectF> bounds = boundsOf(co_await call("getBounds"));
        // Compared after the last read, because a newer event may have arrived during any of the
        // awaits above.
        if (generation != state().saveGeneration || !bounds)
            co_return;
        co_await Prefs::setJson(PrefKeys::desktopWindowBounds, boundsJson(*bounds));
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("DesktopWindow save bounds error: ") + QString::fromUtf8(error.what());
    }
}

void DesktopWindow::resetForTests()
{
    State& s = state();
    delete s.saveTimer.data();
    const auto delay = s.saveDelay;
    // Clears listenerRegistered as well, so the next initialize() sets the handler again; only the
    // delay is carried over.
    s = State();
    s.saveDelay = delay;
}

void DesktopWindow::setSaveDelayForTests(std::chrono::milliseconds delay)
{
    state().saveDelay = delay;
}
