#pragma once

// The server requests of the goods catalogue pages: interface codes, parameters in the server's
// order and what the answers become.

#include "core/model/json.h"
#include "core/ui/list/page_data.h"
#include "shared/models/goods_models.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace GoodsCatalogRequests {

inline const QString kChooseGoodsListCode = QStringLiteral("21002030111_v1");

struct ChooseGoodsQuery
{
    int page = 1;
    std::optional<QString> filter; // left out while none
    int mode = -1; // -1 goods and services, 0 goods only, 1 services only
    QString shopId;
    std::optional<QString> typeId; // left out while none; the empty text means all types
};

JsonMap chooseGoodsParams(const ChooseGoodsQuery& query);
QCoro::Task<PageResult<GoodsModel>> chooseGoodsList(ChooseGoodsQuery query);

} // namespace GoodsCatalogRequests
