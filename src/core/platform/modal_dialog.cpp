/*
 * Shows pages as modal dialogs and routes small device prompts to replaceable handlers.
 * ModalDialog::push() wraps a page in a popup route, puts it on the root navigator and hands back
 * the route's result as a task. The DeviceDialogs calls look in one shared set of hooks at each
 * call and fall back to the shared dialogs and messages when a hook is empty.
 */
#include "core/platform/modal_dialog.h"

#include "core/app/app_navigator.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/navigator.h"

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>

namespace {

// push() is not a coroutine itself, so its early exit needs a finished task to return.
QCoro::Task<PageResultValue> emptyResult()
{
    co_return PageResultValue();
}

// Device prompts look like every other prompt of the program: the shared dialogs and messages.
QCoro::Task<bool> defaultAsk(QString message)
{
    co_return co_await Dialogs::ask(message);
}

QCoro::Task<std::optional<int>> defaultAlert(QString title, QString message, QStringList buttons)
{
    // The first button is the cancel button: it closes at once.
    const std::optional<int> cancel = buttons.isEmpty() ? std::nullopt : std::optional<int>(0);
    co_return co_await Dialogs::alertButtons(buttons, title, message, cancel);
}

struct DialogState
{
    DeviceDialogs::Ask ask;
    DeviceDialogs::AlertButtons alert;
    DeviceDialogs::Notice message;
    DeviceDialogs::Notice toast;
};

DialogState& dialogs()
{
    // Allocated once and never deleted, so the hooks stay usable while other static objects are
    // destroyed at exit.
    static auto* s = new DialogState;
    return *s;
}

} // namespace

QCoro::Task<PageResultValue> ModalDialog::push(AppPage* page, bool barrierDismissible, bool escapeCloses, int maxWidth)
{
    Navigator* root = AppNavigator::state();
    if (!root) {
        // push() takes over the page even when it cannot show it; the caller must not touch it
        // afterwards.
        delete page;
        return emptyResult();
    }
    auto* route = new Route(RouteKind::popup, page->routeName(), page);
    route->setFrame(RouteFrame::dialog);
    route->setMaxFrameWidth(maxWidth);
    route->setBarrierDismissible(barrierDismissible);
    route->setBarrierAlpha(0.54);
    if (escapeCloses) {
        // Escape closes without a result even when a tap outside does not.
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), page);
        // The shortcut fires only while the focus is inside the page, which is why the focus is
        // moved there below.
        escape->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(escape, &QShortcut::activated, page, [page] { AppNavigator::pop(page); });
    }
    root->push(route);
    // The keyboard focus goes inside the dialog once it is on screen.
    if (!page->focusProxy() && page->focusPolicy() == Qt::NoFocus)
        page->setFocusPolicy(Qt::StrongFocus);
    // Queued so that it runs from the event loop after push() has returned; the page may be gone
    // by then, hence the QPointer.
    QMetaObject::invokeMethod(
        page,
        [p = QPointer<AppPage>(page)] {
            if (p)
                p->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
    return route->result();
}

QCoro::Task<bool> DeviceDialogs::ask(QString message)
{
    // Works on a copy, so replacing or resetting the hook during the await does not destroy the
    // function still running.
    Ask ask = dialogs().ask ? dialogs().ask : Ask(&defaultAsk);
    co_return co_await ask(std::move(message));
}

QCoro::Task<std::optional<int>> DeviceDialogs::alertButtons(QString title, QString message, QStringList buttons)
{
    AlertButtons alert = dialogs().alert ? dialogs().alert : AlertButtons(&defaultAlert);
    co_return co_await alert(std::move(title), std::move(message), std::move(buttons));
}

void DeviceDialogs::message(const QString& text)
{
    if (dialogs().message)
        dialogs().message(text);
    else
        Hud::message(text);
}

void DeviceDialogs::toast(const QString& text)
{
    if (dialogs().toast)
        dialogs().toast(text);
    else
        Hud::toast(text);
}

void DeviceDialogs::setAsk(Ask ask)
{
    dialogs().ask = std::move(ask);
}
void DeviceDialogs::setAlertButtons(AlertButtons alert)
{
    dialogs().alert = std::move(alert);
}
void DeviceDialogs::setMessage(Notice notice)
{
    dialogs().message = std::move(notice);
}
void DeviceDialogs::setToast(Notice notice)
{
    dialogs().toast = std::move(notice);
}
void DeviceDialogs::reset()
{
    // Empty hooks bring back the defaults.
    dialogs() = DialogState{};
}
