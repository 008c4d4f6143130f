#pragma once

// The pages behind the member card's three figures: balance history, points history and coupons.

#include "shared/models/vip_models.h"

class QWidget;

enum class VipFigure { Balance = 0, Points = 1, Coupons = 2 };

// Pushes the page for `figure` of `member` from the card's own context.
void openVipFigurePage(const VipInfoModel& member, VipFigure figure, QWidget* context);
