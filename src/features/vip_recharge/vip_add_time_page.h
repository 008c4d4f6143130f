#pragma once

// Time-card top-up: the right to use one service (or any) between two dates; shows the member's
// time cards so far.

#include "features/vip_recharge/recharge_page.h"

#include <QDateTime>
#include <QFrame>
#include <optional>

// One of the member's time cards: the service's picture, its name and the period.
class OwnedTimeCardRow : public QFrame
{
    Q_OBJECT
public:
    explicit OwnedTimeCardRow(const VipInfoServiceModel& card, QWidget* parent = nullptr);
    // "从 … 至 …" in the current language, the dates as the server sent them.
    static QString period(const VipInfoServiceModel& card);
};

class VipAddTimePage : public RechargePage
{
    Q_OBJECT
public:
    explicit VipAddTimePage(VipInfoModel member, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("VipAddTimePage"); }

private:
    void setupContent() override;
    bool check() override;
    JsonMap params(const PayTypeModel& payType, const Decimal& amount, const QString& clientSn) const override;
    void payEditEnded() override;
    QWidget* buildOwned();
    QWidget* buildForm();
    void refreshValues();
    QCoro::Task<void> chooseItem();
    QCoro::Task<void> chooseDate(bool start);
    QCoro::Task<void> chooseIntegralType();

    std::optional<QString> goodsId_ = QStringLiteral("-1");
    std::optional<QString> itemName_;
    QDateTime beginDate_;
    QDateTime endDate_;
    QString integralTypeName_;
    double integralRate_ = 0;
    QString integralText_ = QStringLiteral("0.00");

    QPointer<RechargeValueText> itemValue_;
    QPointer<RechargeValueText> beginValue_;
    QPointer<RechargeValueText> endValue_;
    QPointer<RechargeValueText> integralTypeValue_;
    QPointer<RechargeValueText> integralValue_;
};
