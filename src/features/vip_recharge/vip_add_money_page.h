#pragma once

// Stored-value top-up: the amount paid, the gift the company's rule adds for it, the total the
// balance grows by, salespeople, remark, receipt and SMS; paid through the pay-type sheet.

#include "features/vip_recharge/recharge_page.h"
#include "shared/models/marketing_models.h"

#include <optional>

class VipInfoView;

class VipAddMoneyPage : public RechargePage
{
    Q_OBJECT
public:
    explicit VipAddMoneyPage(VipInfoModel member, QWidget* parent = nullptr);
    ~VipAddMoneyPage() override;
    QString routeName() const override { return QStringLiteral("VipAddMoneyPage"); }
    void viewWillAppear() override;

private:
    void setupContent() override;
    bool check() override;
    JsonMap params(const PayTypeModel& payType, const Decimal& amount, const QString& clientSn) const override;
    void payEditEnded() override;
    QWidget* buildForm();
    QCoro::Task<void> reload();
    QCoro::Task<void> lookUpGift();
    void recalcTotal();
    void refreshValues();
    void refreshCard();
    QCoro::Task<void> openGiftRule();

    QString giftText_;
    QString total_ = QStringLiteral("0.00");
    std::optional<AddGiftModel> gift_;

    QPointer<VipInfoView> card_;
    QPointer<AppTextField> giftField_;
    QPointer<RechargeValueText> totalValue_;
    QPointer<RechargeValueText> giftRuleValue_;
    QPointer<RechargeRow> giftRuleRow_;
    QMetaObject::Connection giftWatch_;
};
