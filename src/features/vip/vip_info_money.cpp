#include "features/vip/vip_info_money.h"

#include "core/model/j.h"
#include "core/utils/fmt.h"

QString VipInfoView::moneyText(const Json& value)
{
    return Fmt::fixed(Json(double(float(J::dbl(value)))), 2);
}
