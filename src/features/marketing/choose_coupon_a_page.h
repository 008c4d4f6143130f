#pragma once

// Picks one of the coupons in issue: the page closes with the tapped CouponModel, its rules
// filled with the merchant's sentence when it has none; closed otherwise, with no result.

#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/marketing_models.h"

class ChooseCouponAPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit ChooseCouponAPage(QWidget* parent = nullptr);
    ~ChooseCouponAPage() override;
    QString routeName() const override { return QStringLiteral("ChooseCouponAPage"); }
    void viewWillAppear() override;

    PagedListController<CouponModel>* list() const { return list_; }
    void choose(const CouponModel& coupon);

private:
    PagedListController<CouponModel>* list_ = nullptr;
};
