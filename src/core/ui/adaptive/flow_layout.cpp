/*
 * Places items from left to right and starts a new row when the next one would pass the available
 * width. The height query runs the same routine as setGeometry but moves nothing, so the measured
 * height and the real layout wrap alike. Items belong to the layout, and empty ones, such as
 * hidden widgets, take no room in a row.
 */
#include "core/ui/adaptive/flow_layout.h"

#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent, int spacing, int runSpacing)
    : QLayout(parent), spacing_(spacing), runSpacing_(runSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    // Wrapping can give an item a row to itself, so the widest and the tallest single item set the
    // minimum.
    for (QLayoutItem* item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // One row when there is room for it.
    int w = 0, h = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        w += (w ? spacing_ : 0) + item->sizeHint().width();
        h = std::max(h, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int maxWidth = std::max(1, area.width());
    QList<QList<QLayoutItem*>> rows(1);
    int rowWidth = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const int w = std::min(item->sizeHint().width(), maxWidth);
        // With a width of 100 and spacing 8, items of 40, 40 and 30 reach 40, then 88; 88 + 8 + 30
        // = 126 is too much, so the third wraps. The first item of a row stays even at full width.
        if (!rows.last().isEmpty() && rowWidth + spacing_ + w > maxWidth) {
            rows.append(decltype(rows)::value_type());
            rowWidth = 0;
        }
        rowWidth += (rows.last().isEmpty() ? 0 : spacing_) + w;
        rows.last().append(item);
    }
    int y = area.top();
    for (const auto& row : rows) {
        if (row.isEmpty())
            continue;
        int width = 0, height = 0;
        for (QLayoutItem* item : row) {
            width += (width ? spacing_ : 0) + std::min(item->sizeHint().width(), maxWidth);
            height = std::max(height, item->sizeHint().height());
        }
        int x = area.left();
        if (rowAlignment_ & Qt::AlignRight)
            x = area.left() + maxWidth - width;
        else if (rowAlignment_ & Qt::AlignHCenter)
            x = area.left() + (maxWidth - width) / 2;
        for (QLayoutItem* item : row) {
            const int w = std::min(item->sizeHint().width(), maxWidth);
            if (apply)
                item->setGeometry(QRect(x, y, w, height));
            x += w + spacing_;
        }
        y += height + runSpacing_;
    }
    const QMargins m = contentsMargins();
    // The loop adds a run spacing after the last row too, so one comes off; with no rows that
    // would go negative, hence the zero.
    return std::max(0, y - runSpacing_ - area.top()) + m.top() + m.bottom();
}
