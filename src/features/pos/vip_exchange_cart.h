#pragma once

// The points-exchange cart shared by the goods page and its checkout: lines are the very goods
// records the grid shows, so a quantity written anywhere is seen by both pages.

#include "core/ui/adaptive/window_class.h"
#include "shared/models/goods_models.h"

#include <QList>

struct VipbCartTotal
{
    qint64 count = 0;
    qint64 points = 0;
};

// Quantities and unit points are read as whole numbers (truncated), so 12.9 points count as 12.
VipbCartTotal vipbCartTotal(const QList<GoodsModel>& lines);

// A line with a quantity joins the cart once (by ID text); a line at 0 leaves it.
void vipbUpdateExchangeCart(QList<GoodsModel>& cart, const GoodsModel& line);

// How the goods page splits its width W (unbounded counts as 1200).
struct VipbExchangeLayout
{
    bool wide = false;
    double paneWidth = 0; // the cart pane beside the grid
    double goodsShare = 0; // the grid's fraction of the width
};
VipbExchangeLayout vipbExchangeLayout(double width, WindowClass windowClass);
