#pragma once

// Keeps a list-detail layout's items in step with a paged list of records.

#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/list/paged_list_controller.h"

#include <functional>
#include <memory>

// Hands the paged list's rows to the layout whenever they change, then runs `afterItems`; and
// redraws the rows when the selection moves, so the mark follows it (not while the items are handed
// over: a selection found again then is drawn by the rebuild already under way). With
// `markSelection` the rows move the mark themselves; without it every row is built again.
template <typename M>
void bindListDetailItems(ListDetailLayout* layout, PagedListController<M>* list, std::function<void()> afterItems = {},
                         std::function<void()> markSelection = {})
{
    auto syncing = std::make_shared<bool>(false);
    QObject::connect(list, &PagedListNotifier::changed, layout, [layout, list, syncing, afterItems] {
        // The layout only looks for its selected or open item among them: with neither, a list of
        // none tells it the same, and an answer of 100,000 rows was 100,000 conversions per change.
        QVariantList items;
        if (layout->selectedItem().isValid() || layout->detailItem().isValid()) {
            items.reserve(list->items.size());
            for (const M& row : list->items)
                items << QVariant::fromValue(row);
        }
        *syncing = true;
        layout->setItems(items);
        *syncing = false;
        if (afterItems)
            afterItems();
    });
    QObject::connect(layout, &ListDetailLayout::selectionChanged, list, [list, syncing, markSelection] {
        if (*syncing)
            return;
        if (markSelection)
            markSelection();
        else
            list->notify();
    });
}
