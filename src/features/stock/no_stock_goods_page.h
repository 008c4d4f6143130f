#pragma once

// The goods of the signed-in shop without stock, by goods type; a tap deletes one, the bar
// action all of them.

#include "core/ui/app_page.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/page_lifecycle.h"
#include "features/stock/stock_other_gen.h"
#include "shared/models/goods_models.h"

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class GoodsTypeSidebar;
class QBoxLayout;
class StockOtherBottomLabel;

class NoStockGoodsPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    // The code scan of the page; tests replace it.
    static std::function<QCoro::Task<std::optional<QString>>(QWidget*)> scanner;

    explicit NoStockGoodsPage(QWidget* parent = nullptr);
    ~NoStockGoodsPage() override;
    QString routeName() const override { return QStringLiteral("NoStockGoodsPage"); }
    void viewWillAppear() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    void placeSidebar();
    QWidget* cell(int index);
    QCoro::Task<PageResult<GoodsModel>> fetch(int page);
    void reload();
    void scan();
    QCoro::Task<void> deleteOne(GoodsModel goods);
    QCoro::Task<void> deleteAll();

    const QString shops_;
    std::optional<QString> filter_;
    std::optional<QString> typeId_;
    StockOtherGen gen_;
    PagedListController<GoodsModel>* list_ = nullptr;
    StockOtherBottomLabel* count_ = nullptr;
    GoodsTypeSidebar* sidebar_ = nullptr;
    QBoxLayout* body_ = nullptr;
};
