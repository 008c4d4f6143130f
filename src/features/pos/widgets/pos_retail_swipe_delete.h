#pragma once

// A cart row that a drag to the left opens onto a delete area: the shared swipe row with the
// cashier's travel and its "Delete product" label.

#include "core/ui/controls/swipe_delete_row.h"

class PosRetailSwipeDelete : public SwipeDeleteRow
{
    Q_OBJECT
public:
    // Pixels of drag that open the row fully, and the width of the open delete area.
    static constexpr double kTravel = 100;

    PosRetailSwipeDelete(QWidget* child, std::function<void()> onDelete, QWidget* parent = nullptr);

    static QString deleteText();
};
