#pragma once

// The stock alerts: the signed-in shop's goods that the server flags, each with its stock and the
// minimum and maximum it is held to, the crossed limit marked.

#include "core/ui/app_page.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/page_lifecycle.h"
#include "features/stock/stock_other_gen.h"
#include "shared/models/goods_models.h"

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class StockOtherBottomLabel;

class StockTipsPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    // The code scan of the page; tests replace it.
    static std::function<QCoro::Task<std::optional<QString>>(QWidget*)> scanner;

    explicit StockTipsPage(QWidget* parent = nullptr);
    ~StockTipsPage() override;
    QString routeName() const override { return QStringLiteral("StockTipsPage"); }
    void viewWillAppear() override;

private:
    void setupContent();
    QWidget* cell(int index);
    QCoro::Task<PageResult<GoodsModel>> fetch(int page);
    void reload();
    void scan();

    std::optional<QString> filter_;
    StockOtherGen gen_;
    PagedListController<GoodsModel>* list_ = nullptr;
    StockOtherBottomLabel* count_ = nullptr;
};
