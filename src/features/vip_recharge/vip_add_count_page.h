#pragma once

// Count-card top-up: uses of one service (or any) until an end date, typed in quick mode or
// taken from one of the company's count-recharge rules.

#include "features/vip_recharge/recharge_page.h"

#include <QDateTime>
#include <optional>

class SegmentedControl;

class VipAddCountPage : public RechargePage
{
    Q_OBJECT
public:
    explicit VipAddCountPage(VipInfoModel member, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("VipAddCountPage"); }

    enum Mode { quick = 0, byRule = 1 };

private:
    void setupContent() override;
    bool check() override;
    JsonMap params(const PayTypeModel& payType, const Decimal& amount, const QString& clientSn) const override;
    void payEditEnded() override;
    QWidget* buildForm();
    void switchMode(int mode);
    void refreshValues();
    QCoro::Task<void> chooseItem();
    QCoro::Task<void> chooseEndDate();
    QCoro::Task<void> chooseIntegralType();
    void resetIntegralType();

    int mode_ = quick;
    std::optional<QString> goodsId_ = QStringLiteral("-1");
    std::optional<QString> itemName_;
    QDateTime defaultEndDate_;
    std::optional<QDateTime> endDate_;
    QString integralTypeName_;
    double integralRate_ = 0;
    QString integralText_ = QStringLiteral("0.00");
    QString countText_;
    QString countError_;

    QPointer<AppTextField> count_;
    QPointer<RechargeValueText> itemValue_;
    QPointer<RechargeValueText> endDateValue_;
    QPointer<RechargeValueText> integralTypeValue_;
    QPointer<RechargeValueText> integralValue_;
    QPointer<QWidget> integralTypeRow_;
    QPointer<QWidget> endDateArrow_;
};
