#pragma once

#include "core/ui/nav/app_page.h"
#include "core/ui/nav/route.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// A modal dialog on the root navigator: a popup route over a scrim, framed as a dialog. Barrier
// taps close it only when dismissible; Escape always closes it without a result when
// escapeCloses is set. Without a root navigator the page is dropped and the result is empty.
class ModalDialog
{
public:
    static QCoro::Task<PageResultValue> push(AppPage* page, bool barrierDismissible, bool escapeCloses = true,
                                             int maxWidth = 560);
};

// The few dialog and message services these device services need: by default the shared
// Dialogs and Hud; tests replace them.
class DeviceDialogs
{
public:
    // True only when confirmed.
    using Ask = std::function<QCoro::Task<bool>(QString message)>;
    // The index of the chosen button, or none when closed otherwise (the cancel button is index 0).
    using AlertButtons =
        std::function<QCoro::Task<std::optional<int>>(QString title, QString message, QStringList buttons)>;
    using Notice = std::function<void(QString text)>;

    static QCoro::Task<bool> ask(QString message);
    static QCoro::Task<std::optional<int>> alertButtons(QString title, QString message, QStringList buttons);
    static void message(const QString& text); // a 3-second notice
    static void toast(const QString& text); // a 2-second notice

    static void setAsk(Ask ask);
    static void setAlertButtons(AlertButtons alert);
    static void setMessage(Notice notice);
    static void setToast(Notice notice);
    static void reset();
};
