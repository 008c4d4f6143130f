#include "core/ui/controls/column_grid.h"

#include <QGridLayout>

#include <algorithm>

ColumnGrid::ColumnGrid(int columns, int gap, QMargins padding, QWidget* parent)
    : QWidget(parent), grid_(new QGridLayout(this)), columns_(std::max(1, columns))
{
    grid_->setSpacing(gap);
    grid_->setContentsMargins(padding);
    // Equal stretch keeps the columns one width whatever the tiles' own widths ask for.
    for (int c = 0; c < columns_; ++c)
        grid_->setColumnStretch(c, 1);
}

void ColumnGrid::addTile(QWidget* tile)
{
    grid_->addWidget(tile, count_ / columns_, count_ % columns_);
    ++count_;
}
