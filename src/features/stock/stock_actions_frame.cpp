/*
 * Gives the bill pages' action frame its margins and a width limit, either fixed by the caller or
 * derived from the window.
 */
#include "features/stock/stock_actions_frame.h"

#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/theme/app_theme.h"

double stockBillContentMaxWidth(const QWidget* context, bool wideTable)
{
    const ComponentLooks& c = AppTheme::of(context).components;
    // Tested first, so wideTable makes no difference on medium windows.
    if (WindowClass::of(context) == WindowClass::medium)
        return c.bodyWidth;
    return wideTable ? 1280 : c.wideBodyWidth;
}

StockActionsFrame::StockActionsFrame(AdaptiveActions* actions, std::optional<double> maxWidth, QWidget* parent)
    : WideActionsFrame(actions, maxWidth.value_or(0), parent)
{
    setObjectName(QStringLiteral("stockActionsFrame"));
    setMargins({.above = 8, .below = 16});
    setFramedInPopup(true);
    // Replaces the placeholder 0 passed to the base above.
    if (!maxWidth)
        setMaxWidthRule([](const QWidget* frame) { return stockBillContentMaxWidth(frame); });
}
