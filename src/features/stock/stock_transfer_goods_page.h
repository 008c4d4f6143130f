#pragma once

// Edits one line of a transfer (quantity, cost, production date) on a copy of the line; the copy
// comes back on Confirm only.

#include "features/stock/stock_line_editor.h"
#include "shared/models/goods_models.h"

#include <qcoro/qcorotask.h>

#include <QDateTime>

class AppTextField;

class TransferGoodsPage : public StockLineEditorPage
{
    Q_OBJECT
public:
    explicit TransferGoodsPage(const GoodsModel& goods, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("TransferGoodsPage"); }
    QSize sizeHint() const override { return QSize(560, 560); }
    bool hasHeightForWidth() const override { return false; }

    // The production date the sheet opens on, and what a picked date writes into the copy.
    void applyProduceDate(const QDateTime& picked);

private:
    void setupContent();
    QWidget* productCard();
    QWidget* editCard();
    void step(int delta) override;
    void qtyDidEnd() override;
    void costDidEnd() override;
    QCoro::Task<void> chooseProduceDate();

    AppTextField* qty_ = nullptr;
    AppTextField* cost_ = nullptr;
};
