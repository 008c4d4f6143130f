#pragma once

// The shop's discount activities in two tabs, in progress and expired, beside the details of the
// chosen one; publishing a new one from the add action, Ctrl+N or the empty view.

#include "core/ui/list/managed_list_page.h"
#include "shared/models/marketing_models.h"

class DiscountActivityPage : public ManagedListPage<DiscountActivityModel>
{
    Q_OBJECT
public:
    explicit DiscountActivityPage(QWidget* parent = nullptr);

    int tab() const { return tab_; }
    void changeSegment(int index);
    // The row's state label: stopped first, then expired, else running.
    static QString stateText(const DiscountActivityModel& activity);

private:
    QWidget* side(ManagedListSide side);
    QWidget* emptyView();

    int tab_ = 0;
};
