#pragma once

// What choosing a service item does to the card being adjusted: a held service brings its own
// card; any other starts from the current record with that item.

#include "shared/models/goods_models.h"
#include "shared/models/vip_models.h"

#include <QDateTime>
#include <QList>
#include <optional>

// A card's end of validity in epoch milliseconds as a local date; none when the card has none.
std::optional<QDateTime> vipbCardDate(const Json& millis);

struct VipbCalcChoice
{
    std::optional<QDateTime> date;
    std::optional<QString> price;
    VipInfoServiceModel record;
};

// An unheld service: no uses, valid 365 days (not a calendar year) from `now`, price unchanged.
VipbCalcChoice vipbChooseCalcService(const QList<VipInfoServiceModel>& cards, VipInfoServiceModel current,
                                     const GoodsModel& item, const QDateTime& now);

struct VipbTimeChoice
{
    std::optional<QDateTime> date;
    VipInfoServiceModel record;
};

// An unheld service has no end date yet.
VipbTimeChoice vipbChooseTimeService(VipInfoServiceModel current, const GoodsModel& item,
                                     const QList<VipInfoServiceModel>& cards);
