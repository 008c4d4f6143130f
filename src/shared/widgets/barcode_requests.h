#pragma once

// The goods lookup by barcode of the shared sale views.

#include "core/model/json.h"
#include "shared/models/goods_models.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace BarcodeRequests {

inline const QString kLookupCode = QStringLiteral("21002030110");

JsonMap lookupParams(const QString& shopId, const QString& code);
// None when the answer carries no record or one whose ID is blank.
std::optional<GoodsModel> goodsFrom(const Json& data);
QCoro::Task<std::optional<GoodsModel>> lookup(QString shopId, QString code);

} // namespace BarcodeRequests
