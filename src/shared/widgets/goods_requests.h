#pragma once

// The server requests of the shared sale views that are not the barcode look-up: interface codes,
// parameters in the server's order, and the models the answers become.

#include "core/model/json.h"
#include "core/ui/list/page_data.h"
#include "shared/models/goods_models.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace GoodsRequests {

// ---- Goods types -----------------------------------------------------------------------------

inline const QString kGoodsTypesCode = QStringLiteral("21002030104");

// One page of the company's goods types, pages counted from 1.
JsonMap goodsTypesParams(int page);
// The rows of the paging envelope (under "PageData" or the answer itself).
QList<GoodsTypeModel> goodsTypesFrom(const Json& data);
QCoro::Task<QList<GoodsTypeModel>> goodsTypes(int page);

// ---- Goods of the sale grid --------------------------------------------------------------------

inline const QString kGoodsSaleListCode = QStringLiteral("21002030101_v2");

struct GoodsListQuery
{
    int page = 1;
    std::optional<QString> filter; // sent whenever set, an empty text included
    std::optional<QString> shopId; // sent only when the embedding page names a shop
    std::optional<QString> typeId; // the empty text means all types
};

JsonMap goodsListParams(const GoodsListQuery& query);
PageResult<GoodsModel> goodsListFrom(const Json& data);
// One page of goods from the given interface (the cashier's, or the points exchange's own).
QCoro::Task<PageResult<GoodsModel>> goodsList(QString interfaceCode, GoodsListQuery query);

} // namespace GoodsRequests
