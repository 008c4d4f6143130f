#pragma once

// Tiles in a fixed number of equal columns, filled row by row: for a set of figures whose columns
// the page decides (two on a narrow body, three on a wide one) rather than the tiles' width.

#include <QMargins>
#include <QWidget>

class QGridLayout;

class ColumnGrid : public QWidget
{
public:
    // `gap` between the tiles both ways, `padding` around them all.
    explicit ColumnGrid(int columns, int gap, QMargins padding = {}, QWidget* parent = nullptr);

    // Puts the tile in the next free cell.
    void addTile(QWidget* tile);
    int columns() const { return columns_; }
    int count() const { return count_; }

private:
    QGridLayout* grid_;
    int columns_;
    int count_ = 0;
};
