#pragma once

// The paged goods list of the current stock, the stock alerts and the zero-stock goods: its search
// strip and scan, the goods-type sidebar beside it (a strip above it on compact windows), the empty
// view that says when a load is still running, and the stale-answer guard of its loads.

#include "core/ui/list/paged_list_controller.h"
#include "features/stock/stock_list_generation.h"
#include "features/stock/stock_requests.h"
#include "shared/models/goods_models.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class EmptyView;
class QBoxLayout;
class QLabel;
class QWidget;

class StockGoodsList : public QObject
{
    Q_OBJECT
public:
    using Scanner = std::function<QCoro::Task<std::optional<QString>>(QWidget*)>;
    struct Query
    {
        int page = 1;
        std::optional<QString> filter;
        std::optional<QString> typeId;
    };
    struct Options
    {
        // Prefix of the object names: "<key>-search", "<key>-list", "<key>-empty", "<key>-category-sidebar".
        QString key;
        QString emptyTitle;
        QString emptyMessage;
        // The empty view's message while a load runs.
        QString emptyLoading;
        bool sidebar = false;
        std::function<QCoro::Task<StockRequests::GoodsStockAnswer>(const Query&)> load;
        // An accepted answer, before its rows are shown.
        std::function<void(const StockRequests::GoodsStockAnswer&)> onAnswer;
        std::function<QWidget*(const GoodsModel&)> cell;
        // The page's scanner; read at each scan so tests can replace it.
        const Scanner* scanner = nullptr;
    };

    // Built for the page's life; the page's resizes turn the sidebar.
    StockGoodsList(QWidget* page, Options options);
    ~StockGoodsList() override;

    PagedListController<GoodsModel>* controller() const { return list_; }
    const QList<GoodsModel>& items() const { return list_->items; }
    QWidget* searchStrip() const { return search_; }
    // The list, with the sidebar when asked for.
    QWidget* body() const { return body_; }
    EmptyView* emptyView() const { return empty_; }
    // A button under the empty view's message, shown only while no load runs.
    void addEmptyAction(QWidget* action);

    // From page 1 again.
    void reload();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<PageResult<GoodsModel>> fetch(int page);
    void scan();
    void placeSidebar();
    void updateEmpty();

    QPointer<QWidget> page_;
    Options options_;
    std::optional<QString> filter_;
    std::optional<QString> typeId_;
    StockOtherGen gen_;
    PagedListController<GoodsModel>* list_ = nullptr;
    QWidget* search_ = nullptr;
    QWidget* body_ = nullptr;
    QBoxLayout* row_ = nullptr;
    EmptyView* empty_ = nullptr;
    QLabel* emptyMessage_ = nullptr;
    QPointer<QWidget> emptyAction_;
};
