#pragma once

// The goods of the signed-in shop without stock, by goods type; a tap deletes one, the bar
// action all of them.

#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/goods_models.h"

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class StockGoodsList;
class StockOtherBottomLabel;

class NoStockGoodsPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    // The code scan of the page; tests replace it.
    static std::function<QCoro::Task<std::optional<QString>>(QWidget*)> scanner;

    explicit NoStockGoodsPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("NoStockGoodsPage"); }
    void viewWillAppear() override;

private:
    void setupContent();
    QWidget* cell(const GoodsModel& goods);
    QCoro::Task<void> deleteOne(GoodsModel goods);
    QCoro::Task<void> deleteAll();
    // Asks, then deletes through `request`; a done delete is said and the list loaded again.
    QCoro::Task<void> confirmDelete(QString question, std::function<QCoro::Task<void>()> request);

    const QString shops_;
    StockGoodsList* goods_ = nullptr;
    StockOtherBottomLabel* count_ = nullptr;
};
