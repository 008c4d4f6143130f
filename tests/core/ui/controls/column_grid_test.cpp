// The fixed-column grid: tiles fill it row by row in equal columns, whatever their own widths ask
// for, with the gap between them and the padding around them.

#include "core/ui/controls/column_grid.h"

#include <QLabel>

#include <gtest/gtest.h>

TEST(ColumnGrid, FillsEqualColumnsRowByRow)
{
    const struct
    {
        int columns, tiles, width;
        int tileWidth; // (width - padding - gaps) / columns
        int rows;
    } cases[] = {
        {2, 5, 420, 196, 3}, // 420 - 2*10 - 8 = 392
        {3, 6, 620, 194, 2}, // 620 - 20 - 2*8 = 584 -> 194 with 2 over
        {3, 2, 620, 197, 1}, // an empty column keeps its share, with no gap before it: 592 / 3
        {1, 3, 300, 280, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns * 100 + c.tiles);
        ColumnGrid grid(c.columns, 8, QMargins(10, 10, 10, 10));
        QList<QWidget*> tiles;
        for (int i = 0; i < c.tiles; ++i) {
            // Texts of very different lengths: the columns must not follow them.
            auto* tile = new QLabel(i % 2 ? QStringLiteral("x") : QStringLiteral("a much longer text"));
            tile->setMinimumWidth(10);
            tile->setFixedHeight(30);
            grid.addTile(tile);
            tiles << tile;
        }
        grid.resize(c.width, grid.sizeHint().height());
        grid.show();
        EXPECT_EQ(grid.count(), c.tiles);
        EXPECT_EQ(grid.height(), 2 * 10 + c.rows * 30 + (c.rows - 1) * 8);
        for (int i = 0; i < c.tiles; ++i) {
            const QRect r = tiles.at(i)->geometry();
            EXPECT_NEAR(r.width(), c.tileWidth, 1) << i;
            EXPECT_EQ(r.top(), 10 + (i / c.columns) * (30 + 8)) << i;
            const int left = i % c.columns == 0 ? 10 : tiles.at(i - 1)->geometry().right() + 1 + 8;
            EXPECT_EQ(r.left(), left) << i;
        }
        if (c.tiles >= c.columns) {
            EXPECT_NEAR(tiles.at(c.columns - 1)->geometry().right(), c.width - 1 - 10, 1) << "the padding at the end";
        }
    }
}
