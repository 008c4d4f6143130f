#pragma once

// The dashboard area holds the pieces of the dashboard tab, so far the card margin of its tile
// grids (this file).
//
// The card margin that a grid of tiles asks of the cards inside it; cards outside any scope keep
// their own.

#include <QMargins>
#include <optional>

class QWidget;

class DashboardCardScope
{
public:
    // Every card below the widget takes this margin.
    static void set(QWidget* scope, QMargins margin);
    // The margin of the nearest scope around the widget, or none.
    static std::optional<QMargins> of(const QWidget* widget);
};
