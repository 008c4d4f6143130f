#pragma once

// The coupon a sale applies: the coupons the server offers for the member (or a walk-in
// customer), issuing or expired, or a coupon number typed or scanned and checked by the server.

#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "features/pos/pos_requests.h"
#include "shared/models/marketing_models.h"
#include "shared/models/vip_models.h"

#include <QMetaType>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class SegmentedControl;

// What the chooser pops: the coupon's money and the code the sale sends.
struct CouponChoice
{
    double money = 0;
    QString code;
};
Q_DECLARE_METATYPE(CouponChoice)

class ChooseCouponPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit ChooseCouponPage(std::optional<VipInfoModel> member, QWidget* parent = nullptr);
    ~ChooseCouponPage() override;
    QString routeName() const override { return QStringLiteral("ChooseCouponPage"); }
    void viewWillAppear() override;
    QSize sizeHint() const override;
    // A dialog of the hinted size, not of the list's height for its width.
    bool hasHeightForWidth() const override { return false; }

    int segment() const { return segment_; }
    PagedListController<ChooseCouponModel>* list() const { return list_; }

private:
    void setupContent();
    QWidget* cell(int index);
    void choose(const ChooseCouponModel& coupon);
    void segmentChanged(int segment);
    QCoro::Task<void> showCodeDialog();
    QCoro::Task<void> scan();
    void handle(const PosRequests::CouponCheck& result, const QString& code);

    std::optional<VipInfoModel> member_;
    int segment_ = 0;
    PagedListController<ChooseCouponModel>* list_ = nullptr;
    SegmentedControl* segments_ = nullptr;
};
