#pragma once

#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/goods_models.h"

// One goods item's stock: a header with its prices, total stock and specification, then one card
// per shop of `shopList` (the quoted shop list; empty for all the server shows).
class GoodsStockInfoPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    GoodsStockInfoPage(GoodsModel goods, QString shopList, QWidget* parent = nullptr);
    ~GoodsStockInfoPage() override;
    QString routeName() const override { return QStringLiteral("GoodsStockInfoPage"); }
    void viewWillAppear() override;

private:
    void setupContent();
    QWidget* cell(int index);

    GoodsModel goods_;
    QString shopList_;
    PagedListController<GoodsModel>* list_ = nullptr;
};
