#pragma once

// The coupons a member holds, exactly as the member record carried them when the page opened.

#include "core/ui/nav/app_page.h"
#include "shared/models/vip_models.h"

class VipCouponPage : public AppPage
{
    Q_OBJECT
public:
    explicit VipCouponPage(VipInfoModel member, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("VipCouponPage"); }

    static QString titleFor(const VipInfoModel& member);
    int couponCount() const { return int(coupons_.size()); }

private:
    void setupContent();

    VipInfoModel member_;
    QList<VipCouponModel> coupons_;
};
