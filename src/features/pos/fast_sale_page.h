#pragma once

// Checkout of a keyed amount without goods lines: member, discount type, coupon, discount money,
// points type, the salespeople's commission split, note, bill photo and the two switches; Confirm
// pays through the pay-type sheet, records the sale and shows the completion page.

#include "features/commission/commission_calc.h"
#include "features/pos/widgets/pos_checkout_page.h"

#include <QList>

class FastSalePage : public PosCheckoutPage
{
    Q_OBJECT
public:
    // member: a member fixed by the caller; the tile then offers no other and cannot be cleared.
    explicit FastSalePage(Decimal amount, std::optional<VipInfoModel> member = std::nullopt, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("FastSalePage"); }

private:
    void setupContent() override;
    QWidget* buildAmounts();
    QWidget* buildPoints();
    QWidget* buildSales();
    void refreshAmounts();

    void calc(bool full) override;
    void memberChosen(const VipInfoModel& member) override;
    void applyVip(const VipInfoModel& member);
    void clearVip() override;
    // The shares keep their rates; their money follows the amount to collect.
    void rescaleSalers();

    QCoro::Task<void> chooseSaler();
    void confirm() override;
    QCoro::Task<void> submit();
    QCoro::Task<void> request(QString interfaceCode, JsonMap params, PayChoice choice,
                              std::optional<VipInfoModel> member) override;
    JsonMap buildParams(const PayTypeModel& payType, const Decimal& amount, qint64 payIntegral,
                        const Decimal& integralMoney, const std::optional<QString>& clientSn) const override;

    Decimal amount_;
    QList<SalerShare> salers_;
    double salerBase_ = 0; // the amount to collect the shares' money was worked on

    QPointer<QLabel> dueValue_;
    QPointer<QLabel> salerValue_;
};
