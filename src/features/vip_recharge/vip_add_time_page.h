#pragma once

// Time-card top-up: the right to use one service (or any) between two dates; shows the member's
// time cards so far.

#include "features/vip_recharge/recharge_card_page.h"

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

class VipAddTimePage : public RechargeCardPage
{
    Q_OBJECT
public:
    explicit VipAddTimePage(VipInfoModel member, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("VipAddTimePage"); }

private:
    void setupContent() override;
    bool check() override;
    JsonMap params(const PayTypeModel& payType, const Decimal& amount, const QString& clientSn) const override;
    void refreshValues() override;
    QWidget* buildOwned();
    QWidget* buildForm();
    QCoro::Task<void> chooseDate(bool start);

    QDateTime beginDate_;
    QDateTime endDate_;

    QPointer<RechargeValueText> beginValue_;
    QPointer<RechargeValueText> endValue_;
};
