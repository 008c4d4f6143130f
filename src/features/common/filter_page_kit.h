#pragma once

// The parts the date-and-shop filter pages are made of: the shops they share through Session,
// the row taps that start a page's coroutine, and the page's frame with its confirm bar.

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class QObject;
class QWidget;

class FilterPageKit
{
public:
    struct Shops
    {
        QString ids; // "'3','7'"
        QString names; // "中山路店,北门店"
    };
    // The session's chosen shops, the signed-in shop when none is chosen yet.
    static Shops chosenShops();
    // Lets the user choose the shops; the choice holds for every later filter, confirmed or not.
    // False when the picker was left without a choice or the page has gone.
    static QCoro::Task<bool> pickShops(QWidget* context);
    // A tap that starts the action while the page stands; the action's own guard follows its awaits.
    static std::function<void()> tapStarts(QObject* page, std::function<QCoro::Task<void>()> action);
    // Puts the filter's frame on the page: "选择其它", the content scrolling, the confirm bar.
    static void frame(QWidget* page, QWidget* content, std::function<void()> onConfirm, const QString& confirmName);
};
