/*
 * Works out which card record, end date and price an adjustment form should show once a service
 * item is picked. Both choosers first prepare a result for a service the member does not hold,
 * then let a matching card from the list replace it. Nothing is sent or stored here; the caller
 * gets the result as a value.
 */
#include "features/account/account_service_choice.h"

#include "core/model/j.h"
#include "core/utils/fmt.h"
#include "shared/sale/pos_retail_calc.h"

using namespace Qt::StringLiterals;

namespace {
// 365 × 24 × 60 × 60 seconds.
constexpr qint64 kYearSeconds = 31536000;

bool holds(const VipInfoServiceModel& card, const GoodsModel& item)
{
    return J::str(card.raw(u"GOODSID"_s)) == J::str(item.raw(u"ID"_s));
}
} // namespace

std::optional<QDateTime> vipbCardDate(const Json& millis)
{
    if (millis.isNull())
        return std::nullopt;
    return Fmt::tryLongToDate(millis);
}

VipbCalcChoice vipbChooseCalcService(const QList<VipInfoServiceModel>& cards, VipInfoServiceModel current,
                                     const GoodsModel& item, const QDateTime& now)
{
    current.setGOODSID(J::str(item.raw(u"ID"_s)));
    current.setGOODSNAME(J::str(item.raw(u"NAME"_s)));
    VipbCalcChoice choice;
    // Default for an unheld service; the record gets the same moment in milliseconds, so the two
    // agree.
    choice.date = now.addSecs(kYearSeconds);
    current.setINVALIDDATE_DATE(choice.date->toMSecsSinceEpoch());
    current.setCALCCOUNT(qint64(0));
    choice.record = current;
    // The loop does not stop at a match, so with two cards for the same item the later one wins.
    for (const VipInfoServiceModel& card : cards) {
        if (!holds(card, item))
            continue;
        choice.record = VipInfoServiceModel(card.values().deepCopy());
        // This replaces the one-year default even when the card has no end date, leaving the date
        // empty.
        choice.date = vipbCardDate(card.INVALIDDATE_DATE());
        // Goes through single precision and becomes text with two decimals, so 12.5 reads "12.50".
        choice.price = Fmt::fixed(Json(f32(card.CALCPRICE())), 2);
    }
    return choice;
}

VipbTimeChoice vipbChooseTimeService(VipInfoServiceModel current, const GoodsModel& item,
                                     const QList<VipInfoServiceModel>& cards)
{
    current.setGOODSID(J::str(item.raw(u"ID"_s)));
    current.setGOODSNAME(J::str(item.raw(u"NAME"_s)));
    JsonMap map = current.values();
    map.remove(u"INVALIDDATE_DATE"_s);
    // The date starts empty, and a held card without an end date leaves it so.
    VipbTimeChoice choice{std::nullopt, current};
    for (const VipInfoServiceModel& card : cards) {
        if (!holds(card, item))
            continue;
        choice.record = VipInfoServiceModel(card.values().deepCopy());
        choice.date = vipbCardDate(card.INVALIDDATE_DATE());
    }
    return choice;
}
