#pragma once

#include "core/model/json.h"

#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

// The main window's size, minimum size, title and place, and the memory of where the user left
// it. Talks to the window through the window manager plugin ("window_manager").
class DesktopWindow
{
public:
    static inline const QString kTitle = QStringLiteral("Tessaro");
    static constexpr double kDefaultWidth = 1280;
    static constexpr double kDefaultHeight = 800;
    static constexpr double kMinWidth = 960;
    static constexpr double kMinHeight = 640;

    // The first call sizes, places, titles and shows the window; later calls return at once.
    static QCoro::Task<void> initialize();
    static bool isInitialized();

    // The saved geometry when it is valid: an object of four finite numbers, at least 960 × 640.
    static std::optional<QRectF> boundsFrom(const std::optional<JsonMap>& saved);
    // Where a window with these bounds goes: where it is when it overlaps a screen, else inside
    // the screen nearest to it (so a geometry saved on a screen that is gone stays reachable).
    static QPointF placeOnScreens(const QRectF& bounds, const QList<QRectF>& screens);

    // The size of a window's inside that, with its frame around it, fits the work area; never
    // below the minimum size (the window manager then keeps what it can on screen).
    static QSizeF fitToArea(const QSizeF& wanted, const QRectF& area, const QMarginsF& frame);

    // Tests: forgets the state; the delay of the geometry save.
    static void resetForTests();
    static void setSaveDelayForTests(std::chrono::milliseconds delay);

    // An event of the window as the window manager names it ("move", "maximize", ...).
    static void onWindowEvent(const QString& name);

private:
    static void scheduleSave();
    static QCoro::Task<void> rememberMaximized(bool maximized);
    static void cancelSave();
    static QCoro::Task<void> save(int generation);
};
