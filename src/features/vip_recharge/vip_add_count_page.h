#pragma once

// Count-card top-up: uses of one service (or any) until an end date, typed in quick mode or
// taken from one of the company's count-recharge rules.

#include "features/vip_recharge/recharge_card_page.h"

#include <QDateTime>
#include <optional>

class VipAddCountPage : public RechargeCardPage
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
    void refreshValues() override;
    QCoro::Task<void> chooseItem() override;
    bool canChooseIntegralType() const override { return mode_ == quick; }
    QWidget* buildForm();
    AppTextField* buildCountField();
    void switchMode(int mode);
    QCoro::Task<void> chooseEndDate();

    int mode_ = quick;
    QDateTime defaultEndDate_;
    std::optional<QDateTime> endDate_;
    QString countText_;
    QString countError_;

    QPointer<AppTextField> count_;
    QPointer<RechargeValueText> endDateValue_;
};
