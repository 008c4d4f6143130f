#pragma once

#include "core/print/print_dispatch.h"
#include "shared/models/goods_models.h"

#include <QList>
#include <qcoro/qcorotask.h>

// Goods labels for the label printer: one job per item with labels, sent as one stream.
class TagPrintManager
{
public:
    static TagPrintManager& instance();

    // `cancelled` without sending when no item gets a label.
    QCoro::Task<PrintDispatchResult> printTagWithArrayResult(QList<GoodsModel> goods, int copies, bool byStock);

private:
    TagPrintManager() = default;
};
