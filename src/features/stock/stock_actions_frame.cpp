#include "features/stock/stock_actions_frame.h"

#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/window_class.h"

double stockBillContentMaxWidth(const QWidget* context, bool wideTable)
{
    if (WindowClass::of(context) == WindowClass::medium)
        return 720;
    return wideTable ? 1280 : 1080;
}

StockActionsFrame::StockActionsFrame(AdaptiveActions* actions, std::optional<double> maxWidth, QWidget* parent)
    : WideActionsFrame(actions, maxWidth.value_or(0), parent)
{
    setObjectName(QStringLiteral("stockActionsFrame"));
    setMargins({.above = 8, .below = 16});
    setFramedInPopup(true);
    if (!maxWidth)
        setMaxWidthRule([](const QWidget* frame) { return stockBillContentMaxWidth(frame); });
}
