#pragma once

// The server requests of the member pages: interface codes, parameters in the server's order and
// what the answers become. The member picker and the service-shop cashier share the list request.

#include "core/model/json.h"
#include "core/ui/list/page_data.h"
#include "features/vip/vip_list_filter.h"
#include "shared/models/vip_models.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace VipRequests {

inline const QString kVipListCode = QStringLiteral("210020104_1_2");

// One page of the signed-in shop's members matching the keyword (name, phone or card number; the
// empty text lists all), pages counted from 1. Every key is always sent, the filters switched off.
JsonMap vipListParams(const QString& keyword, int page);
PageResult<VipInfoModel> vipListFrom(const Json& data);
QCoro::Task<PageResult<VipInfoModel>> vipList(QString keyword, int page);

// The member list with the conditions of a list page (VipListFilter::params): the answer's map, its
// paging envelope and "VipCount", the shop's member total.
QCoro::Task<JsonMap> vipListPage(JsonMap params);

// The tags and discount types the filter panel offers.
inline const QString kVipFilterOptionsCode = QStringLiteral("210020104_1_1_0");
struct VipFilterOptions
{
    QList<VipFilterOption> tags;
    QList<VipFilterOption> discountTypes;
};
JsonMap vipFilterOptionsParams();
VipFilterOptions vipFilterOptionsFromAnswer(const Json& data);
QCoro::Task<VipFilterOptions> vipFilterOptions();

} // namespace VipRequests
