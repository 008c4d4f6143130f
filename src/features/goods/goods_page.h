#pragma once

#include "core/ui/app_page.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/goods_models.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

class GoodsTypeSidebar;
class LegacySearchBar;
class ListDetailLayout;
class QLabel;
class SegmentedControl;

// The sort of the goods list: one direction per option (default, name, price, stock) and the
// text the server sorts by.
struct GoodsSortState
{
    QList<int> directions = {1, 0, 0, 0};
    QString sortText;

    // A first tap sorts descending, the next ascending, and so on; default clears the sort.
    GoodsSortState tap(int option) const;
    // The first option with a direction (default when none).
    int active() const;
    // The icon of an option, empty when it has none.
    QString image(int option) const;
};

// The catalogue's management list: search, scan, type and sort, the loaded rows and the shop's
// stock, adding items and printing labels.
class GoodsPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit GoodsPage(QWidget* parent = nullptr);
    ~GoodsPage() override;
    QString routeName() const override { return QStringLiteral("GoodsPage"); }
    void viewWillAppear() override;

private:
    void setupContent();
    QWidget* cell(int index);
    QCoro::Task<PageResult<GoodsModel>> fetch(int page);
    void reload();
    void tapSort(int option);
    void refreshSummary();
    void openAdd();

    PagedListController<GoodsModel>* list_ = nullptr;
    ListDetailLayout* layout_ = nullptr;
    LegacySearchBar* search_ = nullptr;
    SegmentedControl* sort_ = nullptr;
    QLabel* summary_ = nullptr;
    std::optional<QString> filter_;
    std::optional<QString> typeId_;
    GoodsSortState sortState_;
    std::optional<JsonMap> totals_;
    bool syncing_ = false;
};
