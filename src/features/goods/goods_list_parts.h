#pragma once

// The parts the catalogue's list pages share: the paged goods list with its search text and type
// filter, the search bar that sets them, the type bar beside or above the list, and the empty
// view with the goods picture and an add button.

#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/list/list_detail_binding.h"
#include "core/ui/list/paged_list_controller.h"
#include "shared/models/goods_models.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class EmptyView;
class GoodsTypeSidebar;
class LegacySearchBar;
class QLabel;
class QPushButton;
class QWidget;

using GoodsCodeScan = std::function<QCoro::Task<std::optional<QString>>(QWidget* context)>;

// A page's paged goods list: a failed load is shown with Hud and the rows stay. The search text
// and the type filter are unset until first given. Owned by the page as a member: it disposes the
// controller before the page's widgets go.
class GoodsPagedList
{
public:
    using Fetch = PagedListController<GoodsModel>::Fetch;
    GoodsPagedList(QWidget* page, Fetch fetch);
    ~GoodsPagedList();
    GoodsPagedList(const GoodsPagedList&) = delete;
    GoodsPagedList& operator=(const GoodsPagedList&) = delete;

    PagedListController<GoodsModel>* controller() const { return list_; }
    const QList<GoodsModel>& items() const { return list_->items; }
    const std::optional<QString>& filter() const { return filter_; }
    const std::optional<QString>& typeId() const { return typeId_; }

    // Each of these reloads from page 1.
    void setFilter(const QString& text);
    void setTypeId(const QString& typeId);
    void reload();
    // Without a reload: the first load already shows what this names.
    void assignTypeId(const QString& typeId) { typeId_ = typeId; }

    // The search bar of the list: the submitted text (an emptied field too) and a scanned code
    // become the search text; the field keeps what was typed.
    LegacySearchBar* searchBar(const QString& objectName, GoodsCodeScan scan);

private:
    QPointer<QWidget> page_;
    PagedListController<GoodsModel>* list_;
    std::optional<QString> filter_;
    std::optional<QString> typeId_;
};

// The type bar and the list in one body: the bar across the top when `across`, else a column at
// the list's left.
QWidget* goodsSidebarBody(GoodsTypeSidebar* sidebar, QWidget* list, bool across);

// The empty view of a goods list. The add button is named after the view ("<name>-add") and
// runs `onAdd`; the page shows or hides it.
struct GoodsEmptyView
{
    EmptyView* view = nullptr;
    QLabel* message = nullptr;
    QPushButton* add = nullptr;
};
GoodsEmptyView goodsEmptyView(const QString& title, const QString& message, const QString& name,
                              std::function<void()> onAdd);
