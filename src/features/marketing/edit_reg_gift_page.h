#pragma once

// One registration gift rule of the list to edit, save or delete. The list row carries no coupons,
// so the form stays read-only and Save off until the stored rule has been loaded.

#include "core/ui/app_page.h"
#include "shared/models/marketing_models.h"

#include <optional>
#include <qcoro/qcorotask.h>

class BottomButtonBar;
class MbRegGiftForm;

class EditRegGiftPage : public AppPage
{
    Q_OBJECT
public:
    explicit EditRegGiftPage(RegGiftModel rule, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("EditRegGiftPage"); }
    // A chosen coupon as a coupon of a stored rule: its identifier under CONPONBILLID.
    static RegGiftDetailModel detailFromCoupon(const CouponModel& coupon);

    MbRegGiftForm* form() const { return form_; }
    BottomButtonBar* bar() const { return bar_; }
    const RegGiftModel& model() const { return model_; }
    bool isLoaded() const { return loaded_; }
    QCoro::Task<void> save();
    QCoro::Task<void> remove();
    QCoro::Task<void> addCoupon();

private:
    QCoro::Task<void> load();

    RegGiftModel model_;
    std::optional<QString> billId_;
    MbRegGiftForm* form_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
    bool loaded_ = false;
    bool saving_ = false;
    bool deleting_ = false;
};
