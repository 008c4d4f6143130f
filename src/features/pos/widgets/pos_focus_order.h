#pragma once

// Tab and Shift+Tab on a cashier or checkout page in the order the cashier reads it. Qt's own
// chain follows the order widgets were made in, and these pages rebuild their bars, lists and
// cells as the sale changes, so a rebuilt part would drop to the end of the chain (out of the
// page, past the checkout button).

#include <QList>

class QWidget;

class PosFocusOrder
{
public:
    struct Area
    {
        QWidget* widget = nullptr;
        // Row by row from the top (a card of cells); otherwise in the order of Qt's chain (a grid
        // with a sidebar, which keeps its own order).
        bool byRows = true;
        // Not reached at all (a tab page sliding away).
        bool skipped = false;
    };

    // page's stops outside every area first (its bar and header, row by row), then each area's.
    static QList<QWidget*> order(QWidget* page, const QList<Area>& areas);
    // Moves the focus to the next (or previous) stop, round the page; false when it has none or
    // the page's route is not on top.
    static bool step(QWidget* page, const QList<QWidget*>& stops, bool next);
};
