/*
 * Pushes a built widget onto the root navigator as a sheet or a popup and returns the task of its
 * result. The window class is read once, on opening, from the context or, without one, from the
 * root.
 */
#include "core/ui/adaptive/adaptive_dialog.h"

#include "core/app/app_navigator.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/nav/navigator.h"

QCoro::Task<PageResultValue> AdaptiveDialog::show(QWidget* context, const std::function<QWidget*()>& builder)
{
    Navigator* root = AppNavigator::state();
    // The function awaits nothing itself, so this reaches the caller directly and not through the
    // task.
    if (!root)
        throw std::logic_error("AdaptiveDialog shown before the root navigator was installed");
    const bool compact = WindowClass::of(context ? context : root) == WindowClass::compact;
    auto* route =
        new Route(compact ? RouteKind::bottomSheet : RouteKind::popup, QString::fromLatin1(kRouteName), builder());
    route->setFrame(compact ? RouteFrame::sheet : RouteFrame::dialog);
    route->setMaxFrameWidth(560);
    route->setBarrierAlpha(0.54);
    route->setBarrierDismissible(true);
    route->setBindsEscape(true);
    root->push(route);
    return route->result();
}
