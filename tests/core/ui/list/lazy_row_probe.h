#pragma once

// What the list block's tests see of its rows: each row is a label whose text is its index.

#include "core/ui/list/lazy_row_block.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QList>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

namespace LazyRowProbe {

// A scroll area over the whole window whose column holds the block alone.
inline QScrollArea* areaAround(QWidget& window, LazyRowBlock* block)
{
    auto* area = new QScrollArea(&window);
    area->setGeometry(window.rect());
    area->setWidgetResizable(true);
    auto* column = new QWidget;
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(block);
    area->setWidget(column);
    return area;
}

// The rows in the viewport by index, with their places in viewport coordinates.
inline std::vector<std::pair<int, QRect>> shownRows(const LazyRowBlock& block, const QAbstractScrollArea& area,
                                                    const QWidget& window)
{
    const QWidget* viewport = area.viewport();
    std::vector<std::pair<int, QRect>> out;
    for (QWidget* row : block.builtRows()) {
        if (!row->isVisibleTo(&window))
            continue;
        const QRect place(row->mapTo(viewport, QPoint(0, 0)), row->size());
        if (place.intersects(viewport->rect()))
            out.emplace_back(static_cast<QLabel*>(row)->text().toInt(), place);
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

// The rows' indices in the order the window's focus chain meets them.
inline std::vector<int> chainOrder(const QWidget& window, const QList<QWidget*>& rows)
{
    std::vector<int> order;
    if (rows.isEmpty())
        return order;
    const QWidget* w = &window;
    for (int guard = 0; guard < 100'000; ++guard) {
        w = w->nextInFocusChain();
        if (w == &window)
            break;
        if (rows.contains(w))
            order.push_back(static_cast<const QLabel*>(w)->text().toInt());
    }
    return order;
}

} // namespace LazyRowProbe
