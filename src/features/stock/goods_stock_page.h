#pragma once

// The current stock: the goods of the chosen shops with their quantities, by goods type, search
// text or scanned code, and the summed quantity and stock cost underneath. A row's stock per shop
// opens beside the list on wide windows, over it on narrow ones.

#include "core/model/json.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/goods_models.h"

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class ListDetailLayout;
class NavAction;
class StockGoodsList;
class StockOtherBottomLabel;

class GoodsStockPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    // The code scan of the page; tests replace it.
    static std::function<QCoro::Task<std::optional<QString>>(QWidget*)> scanner;

    explicit GoodsStockPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("GoodsStockPage"); }
    void viewWillAppear() override;

    // The request of the goods stock lists, shared with the zero-stock goods.
    static JsonMap params(int page, const std::optional<QString>& filter, const QString& shops,
                          const std::optional<QString>& typeId);
    // "合计数量:<whole quantity> 库存成本¥<cost as sent>"; the bar shows it in the screen's language.
    static QString sumText(const Json& sumInfo);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    QWidget* buildList();
    QWidget* cell(const GoodsModel& goods);
    void placeShopAction();
    QCoro::Task<void> chooseShops();

    QString shops_;
    bool picking_ = false;
    // Set while the rows are handed to the layout, whose selection found again needs no redraw.
    bool syncing_ = false;
    StockGoodsList* goods_ = nullptr;
    StockOtherBottomLabel* sum_ = nullptr;
    ListDetailLayout* layout_ = nullptr;
    NavAction* pickText_ = nullptr;
    NavAction* pickIcon_ = nullptr;
};
