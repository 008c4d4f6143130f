#pragma once

// Checkout of a keyed amount without goods lines: member, discount type, coupon, discount money,
// points type, the salespeople's commission split, note, bill photo and the two switches; Confirm
// pays through the pay-type sheet, records the sale and shows the completion page.

#include "core/model/json.h"
#include "core/pay/pos_retail_pay.h"
#include "core/ui/app_page.h"
#include "features/commission/commission_calc.h"
#include "shared/models/vip_models.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

class AppTextField;
class PosRetailBottomBar;
class QLabel;
class QVBoxLayout;

class FastSalePage : public AppPage, public PosRetailPay
{
    Q_OBJECT
public:
    // member: a member fixed by the caller; the tile then offers no other and cannot be cleared.
    explicit FastSalePage(double amount, std::optional<VipInfoModel> member = std::nullopt, QWidget* parent = nullptr);
    ~FastSalePage() override;
    QString routeName() const override { return QStringLiteral("FastSalePage"); }

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setupContent();
    void rebuild();
    QWidget* buildAmounts();
    QWidget* buildPoints();
    QWidget* buildSales();
    QWidget* buildOptions();
    void refreshMember();
    void refreshAmounts();
    void refreshPhoto();
    void refreshBottomBar();

    void calc(bool full);
    void applyVip(const VipInfoModel& member);
    void clearVip();
    // The shares keep their rates; their money follows the amount to collect.
    void rescaleSalers();

    QCoro::Task<void> chooseVip();
    QCoro::Task<void> chooseDiscountType();
    QCoro::Task<void> chooseCoupon();
    QCoro::Task<void> chooseIntegralType();
    QCoro::Task<void> chooseSaler();
    QCoro::Task<void> pickPhoto();
    void beginSubmit();
    QCoro::Task<void> submit();
    QCoro::Task<void> request(QString interfaceCode, JsonMap params, PayChoice choice,
                              std::optional<VipInfoModel> member);
    JsonMap buildParams(const PayTypeModel& payType, const Decimal& amount, qint64 payIntegral,
                        const Decimal& integralMoney, const std::optional<QString>& clientSn) const;
    QString discountMoneyText() const;
    QString remarkText() const;

    double amount_;
    bool locked_ = false;
    std::optional<VipInfoModel> member_;
    QString couponCode_;
    double couponMoney_ = 0.0;
    bool couponChosen_ = false;
    std::optional<QString> discountTypeText_;
    bool noDiscount_ = true;
    Json discountRate_ = Json(1.0);
    std::optional<QString> integralTypeText_;
    Json integralRate_;
    QString integralText_ = QStringLiteral("0.00");
    QList<SalerShare> salers_;
    double salerBase_ = 0; // the amount to collect the shares' money was worked on
    std::optional<QByteArray> photo_;
    bool print_ = true;
    bool sms_ = false;
    QString moneyText_ = QStringLiteral("0.00");
    bool requesting_ = false;
    bool busy_ = false;
    QString discountMoneyText_;
    QString remarkText_;

    QPointer<QWidget> scaffold_;
    QPointer<QVBoxLayout> memberHost_;
    QPointer<QWidget> memberTile_;
    QPointer<QLabel> dueValue_;
    QPointer<QLabel> couponValue_;
    QPointer<QLabel> discountTypeValue_;
    QPointer<QLabel> integralTypeValue_;
    QPointer<QLabel> integralValue_;
    QPointer<QLabel> salerValue_;
    QPointer<AppTextField> discountMoney_;
    QPointer<AppTextField> remark_;
    QPointer<QVBoxLayout> photoHost_;
    QPointer<QVBoxLayout> bottomHost_;
    QPointer<PosRetailBottomBar> bottomBar_;
};
