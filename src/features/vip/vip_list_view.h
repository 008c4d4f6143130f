#pragma once

// The scrolling list of member rows over a paged list controller. Unlike the generic paged list
// view it keeps the rows it has built: a later page adds only its own rows, and a notification
// about ticks refreshes the rows in place. As there, only the rows near the view are widgets.

#include "core/ui/list/paged_list_controller.h"
#include "shared/models/vip_models.h"

#include <QPointer>
#include <QScrollArea>
#include <functional>

class LoadFailureView;
class QLabel;
class QVBoxLayout;
class VipListCell;

class VipListView : public QScrollArea
{
    Q_OBJECT
public:
    using CellBuilder = std::function<VipListCell*(int index)>;
    VipListView(PagedListController<VipInfoModel>* list, CellBuilder builder, QWidget* emptyView,
                QWidget* parent = nullptr);

    // The rows built now (those near the view), in list order.
    QList<VipListCell*> cells() const;
    // How many rows were built since the view was made (tests and the bench read it).
    int builtCount() const { return built_; }
    QLabel* footer() const { return footer_; }
    // Drops every row and builds them again (after a change of the rows' options).
    void rebuildAll();

private:
    void sync();
    // The header, footer and empty view, which follow the indicators without touching the rows.
    void updateChrome();

    QPointer<PagedListController<VipInfoModel>> list_;
    CellBuilder builder_;
    QPointer<QWidget> empty_;
    LoadFailureView* failure_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QLabel* header_ = nullptr;
    QLabel* footer_ = nullptr;
    // The records the rows were made for, to keep the rows of those still listed.
    QList<VipInfoModel> shown_;
    int built_ = 0;
};
