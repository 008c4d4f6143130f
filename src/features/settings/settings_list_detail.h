#pragma once

// The settings lists beside their records' edit pages: the layout follows the paged list's rows and
// redraws them when the selection moves, so the mark follows it.

#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/list/paged_list_controller.h"

#include <memory>

template <typename M> void bindSettingsListDetail(ListDetailLayout* layout, PagedListController<M>* list)
{
    auto syncing = std::make_shared<bool>(false);
    QObject::connect(list, &PagedListNotifier::changed, layout, [layout, list, syncing] {
        QVariantList items;
        for (const M& row : list->items)
            items << QVariant::fromValue(row);
        *syncing = true;
        layout->setItems(items);
        *syncing = false;
    });
    QObject::connect(layout, &ListDetailLayout::selectionChanged, list, [list, syncing] {
        // A selection found again while the rows are handed over is drawn by that rebuild.
        if (!*syncing)
            list->notify();
    });
}
