#pragma once

// The bottom frame of the stock and purchase bill pages, and the width their content keeps to.

#include "core/ui/adaptive/wide_actions_frame.h"

#include <optional>

class AdaptiveActions;

// 720 on medium windows; otherwise 1280 for pages with a wide table, else 1080.
double stockBillContentMaxWidth(const QWidget* context, bool wideTable = false);

// The shared action frame with the bill pages' margins (8 above, 16 below), framed in popups too.
class StockActionsFrame : public WideActionsFrame
{
    Q_OBJECT
public:
    // Without a width the frame keeps to the context's stockBillContentMaxWidth.
    explicit StockActionsFrame(AdaptiveActions* actions, std::optional<double> maxWidth = std::nullopt,
                               QWidget* parent = nullptr);
};
