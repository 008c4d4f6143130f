#pragma once

// Corrects one line of a stock count (counted quantity and cost) on a copy of the line; the copy
// comes back on Confirm only, so the bill changes when the user confirms.

#include "features/stock/stock_line_editor.h"
#include "shared/models/goods_models.h"

class AppTextField;
class QLabel;

class CheckStockGoodsPage : public StockLineEditorPage
{
    Q_OBJECT
public:
    explicit CheckStockGoodsPage(const GoodsModel& line, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("CheckStockGoodsPage"); }
    QSize sizeHint() const override { return QSize(560, 620); }
    bool hasHeightForWidth() const override { return false; }

private:
    void setupContent();
    QWidget* goodsHeader();
    QWidget* quantities();
    QWidget* costs();
    void calcDiff();
    void step(int delta) override;
    void qtyDidEnd() override;
    void costDidEnd() override;
    void refresh();

    AppTextField* qty_ = nullptr;
    AppTextField* cost_ = nullptr;
    QLabel* oldQty_ = nullptr;
    QLabel* diffQty_ = nullptr;
    QLabel* oldCost_ = nullptr;
};
