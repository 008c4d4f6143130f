#pragma once

// The current stock: the goods of the chosen shops with their quantities, by goods type, search
// text or scanned code, and the summed quantity and stock cost underneath.

#include "core/model/json.h"
#include "core/ui/app_page.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/page_lifecycle.h"
#include "features/stock/stock_other_gen.h"
#include "shared/models/goods_models.h"

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class StockOtherBottomLabel;
class QBoxLayout;

class GoodsStockPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    // The code scan of the page; tests replace it.
    static std::function<QCoro::Task<std::optional<QString>>(QWidget*)> scanner;
    // What a row opens: the goods' stock per shop over the page's shops.
    static std::function<void(QWidget* context, const GoodsModel& goods, const QString& shops)> openDetail;

    explicit GoodsStockPage(QWidget* parent = nullptr);
    ~GoodsStockPage() override;
    QString routeName() const override { return QStringLiteral("GoodsStockPage"); }
    void viewWillAppear() override;

    // The request of the goods stock lists, shared with the zero-stock goods.
    static JsonMap params(int page, const std::optional<QString>& filter, const QString& shops,
                          const std::optional<QString>& typeId);
    // "合计数量:<whole quantity> 库存成本¥<cost as sent>"; the bar shows it in the screen's language.
    static QString sumText(const Json& sumInfo);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    void placeSidebar();
    QWidget* cell(int index);
    QCoro::Task<PageResult<GoodsModel>> fetch(int page);
    void reload();
    void scan();
    QCoro::Task<void> chooseShops();

    QString shops_;
    std::optional<QString> filter_;
    std::optional<QString> typeId_;
    bool picking_ = false;
    StockOtherGen gen_;
    PagedListController<GoodsModel>* list_ = nullptr;
    StockOtherBottomLabel* sum_ = nullptr;
    QBoxLayout* body_ = nullptr;
};
