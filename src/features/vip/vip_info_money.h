#pragma once

// The member card's money text, the one rule member lists and cards share.

#include "core/model/json.h"

#include <QString>

class VipInfoView
{
public:
    // The value as a real, rounded to the nearest single-precision float, then two decimals of that
    // float's exact value (half to even); a missing value gives "0.00".
    static QString moneyText(const Json& value);
};
