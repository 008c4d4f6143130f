#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

// A grid whose column count follows the width: a maximum tile width gives the most columns that
// keep tiles at most that wide; a minimum tile width the most columns that keep them at least that
// wide. The last row is not stretched.
class AdaptiveGrid : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        std::optional<double> maxTileWidth;
        std::optional<double> minTileWidth;
        double spacing = 16;
        double runSpacing = 16;
        bool equalHeight = false;
        std::optional<int> maxColumns; // never more columns than this
        // A minimum tile width that depends on the grid's width (it wins over minTileWidth).
        std::function<double(double width)> minTileWidthOf;
    };

    explicit AdaptiveGrid(Options options, QWidget* parent = nullptr);
    void addTile(QWidget* tile);
    const QList<QWidget*>& tiles() const { return tiles_; }

    static int columnCount(double width, const Options& options);
    static double tileWidth(double width, double spacing, int columns);
    // Tile rectangles for a width, in order.
    QList<QRect> tileRects(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void placeTiles();

    Options options_;
    QList<QWidget*> tiles_;
};
