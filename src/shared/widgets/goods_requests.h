#pragma once

// The server requests of the shared sale views that are not the barcode look-up: interface codes,
// parameters in the server's order, and the models the answers become.

#include "core/model/json.h"
#include "shared/models/goods_models.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

namespace GoodsRequests {

// ---- Goods types -----------------------------------------------------------------------------

inline const QString kGoodsTypesCode = QStringLiteral("21002030104");

// One page of the company's goods types, pages counted from 1.
JsonMap goodsTypesParams(int page);
// The rows of the paging envelope (under "PageData" or the answer itself).
QList<GoodsTypeModel> goodsTypesFrom(const Json& data);
QCoro::Task<QList<GoodsTypeModel>> goodsTypes(int page);

} // namespace GoodsRequests
