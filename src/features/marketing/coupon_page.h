#pragma once

// The shop's coupons in two tabs, in issue and expired: the door to issuing one, a coupon's
// detail (beside the list on wide windows) and the month's coupon use.

#include "core/ui/list/managed_list_page.h"
#include "shared/models/marketing_models.h"

#include <QPointer>

class PagedGridRows;
class PagedListView;

class CouponPage : public ManagedListPage<CouponModel>
{
    Q_OBJECT
public:
    explicit CouponPage(QWidget* parent = nullptr);

    int tab() const { return tab_; }
    void changeSegment(int index);
    // Coupons a row of the list: one below expanded windows, else as many 320-wide ones as fit.
    static int columnsFor(bool wide, double listWidth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* side(ManagedListSide side);
    void fitColumns();
    void openUsageInfo();

    int tab_ = 0;
    PagedGridRows* rows_ = nullptr;
    QPointer<PagedListView> listView_;
};
