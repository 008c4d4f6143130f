#pragma once

// Edits one line of a transfer (quantity, cost, production date) on a copy of the line; the copy
// comes back on Confirm only.

#include "core/ui/app_page.h"
#include "shared/models/goods_models.h"

#include <qcoro/qcorotask.h>

#include <QDateTime>

class AppTextField;
class StockEndEditing;

class TransferGoodsPage : public AppPage
{
    Q_OBJECT
public:
    explicit TransferGoodsPage(const GoodsModel& goods, QWidget* parent = nullptr);
    ~TransferGoodsPage() override;
    QString routeName() const override { return QStringLiteral("TransferGoodsPage"); }
    QSize sizeHint() const override { return QSize(560, 560); }
    bool hasHeightForWidth() const override { return false; }

    // The production date the sheet opens on, and what a picked date writes into the copy.
    void applyProduceDate(const QDateTime& picked);

private:
    void setupContent();
    QWidget* productCard();
    QWidget* editCard();
    void step(int delta);
    void qtyDidEnd();
    void costDidEnd();
    QCoro::Task<void> chooseProduceDate();
    void ok();

    GoodsModel model_;
    AppTextField* qty_ = nullptr;
    AppTextField* cost_ = nullptr;
    StockEndEditing* qtyEnd_ = nullptr;
    StockEndEditing* costEnd_ = nullptr;
};
