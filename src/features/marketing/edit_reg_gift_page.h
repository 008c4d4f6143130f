#pragma once

// One registration gift rule of the list to edit, save or delete; its coupons come with the
// stored rule.

#include "features/marketing/gift_rule_pages.h"

class EditRegGiftPage : public GiftRuleEditPage<RegGiftModel>
{
    Q_OBJECT
public:
    explicit EditRegGiftPage(RegGiftModel rule, QWidget* parent = nullptr) : GiftRuleEditPage(std::move(rule), parent)
    {}
    QString routeName() const override { return QStringLiteral("EditRegGiftPage"); }
    // A chosen coupon as a coupon of a stored rule: its identifier under CONPONBILLID.
    static RegGiftDetailModel detailFromCoupon(const CouponModel& coupon);
};
