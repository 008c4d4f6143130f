#pragma once

#include "core/ui/list/managed_list_page.h"
#include "features/goods/goods_list_parts.h"
#include "shared/models/goods_models.h"

#include <QList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class GoodsSortHeader;
class GoodsSummaryBar;
class QFont;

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
    // What a screen reader says of an option, empty while it does not sort.
    QString spoken(int option) const;
};

// Whether every sort label fits one segment of a header of the width, measured in the font.
bool goodsSortOptionsFit(const QStringList& labels, const QFont& font, int width);
// Whether the summary stands above the print button rather than beside it.
bool goodsSummaryStacked(int barWidth, double textScale);

// The catalogue's management list: search, scan, type and sort, the loaded rows and the shop's
// stock, adding items and printing labels.
class GoodsPage : public ManagedListPage<GoodsModel>
{
    Q_OBJECT
public:
    explicit GoodsPage(QWidget* parent = nullptr);
    ~GoodsPage() override;

private:
    enum class EmptyState { initialLoading, refreshing, empty };

    void setupContent();
    QWidget* rows(PagedListController<GoodsModel>* list, std::function<QWidget*(int)> cell);
    QWidget* listPane(ManagedListSide side);
    QWidget* row(const GoodsModel& goods, bool chosen, std::function<void()> tap);
    QCoro::Task<PageResult<GoodsModel>> fetch(int page);
    void tapSort(int option);
    void refreshSummary();
    void refreshEmpty();
    // After an add: the list loads again and, once the new item is among the rows, shows it.
    void showAdded(const QString& id);
    void selectAdded();

    GoodsPagedList goods_;
    GoodsSortHeader* sort_ = nullptr;
    GoodsSummaryBar* summary_ = nullptr;
    GoodsEmptyView empty_;
    std::function<void()> add_;
    GoodsSortState sortState_;
    std::optional<JsonMap> totals_;
    EmptyState emptyState_ = EmptyState::initialLoading;
    bool addOffer_ = false;
    // Only the newest first-page load may set the totals: an older answer can arrive last.
    int query_ = 0;
    // The ID of an item just added, until the reload that brings it has come back.
    std::optional<QString> addedId_;
};
