#pragma once

// The server requests of the member pages: interface codes, parameters in the server's order and
// what the answers become. The member picker and the service-shop cashier share the list request.

#include "core/model/json.h"
#include "core/ui/list/page_data.h"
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

} // namespace VipRequests

// ---- Member reload ------------------------------------------------------------------------------

#include <optional>

namespace VipRequests {

inline const QString kVipReloadCode = QStringLiteral("210020104_2_v1");

// "ID" as text; left out when the member has none.
JsonMap vipReloadParams(const Json& id);
// The answer's "obj" when it is a map, else none.
std::optional<VipInfoModel> vipReloadFrom(const Json& data);
QCoro::Task<std::optional<VipInfoModel>> reloadVip(Json id);

} // namespace VipRequests
