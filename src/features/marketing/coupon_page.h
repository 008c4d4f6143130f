#pragma once

// The shop's coupons in two tabs, in issue and expired: the door to issuing one, a coupon's
// detail (beside the list on wide windows) and the month's coupon use.

#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/app_page.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/marketing_models.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

class PagedGridRows;
class PagedListView;
class ReportSegmentBar;

class CouponPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit CouponPage(QWidget* parent = nullptr);
    ~CouponPage() override;
    QString routeName() const override { return QStringLiteral("CouponPage"); }
    void viewWillAppear() override;

    int tab() const { return tab_; }
    PagedListController<CouponModel>* list() const { return list_; }
    ListDetailLayout* layout() const { return layout_; }
    void changeSegment(int index);
    // Coupons a row of the list: one below expanded windows, else as many 320-wide ones as fit.
    static int columnsFor(bool wide, double listWidth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupContent();
    void fitColumns();
    QWidget* cell(int index);
    void reload();
    void openAdd();
    void openUsageInfo();

    int tab_ = 0;
    PagedListController<CouponModel>* list_ = nullptr;
    PagedGridRows* rows_ = nullptr;
    QPointer<PagedListView> listView_;
    ListDetailLayoutController controller_;
    ListDetailLayout* layout_ = nullptr;
    bool addOpen_ = false;
};
