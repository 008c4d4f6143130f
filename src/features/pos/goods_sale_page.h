#pragma once

// Checkout of a goods cart: the lines and their edits, member, discount type, coupon, points type,
// discount money, remark, bill photo and the two switches; Confirm pays through the pay-type sheet
// and sends the sale, then shows the completion page.

#include "core/model/json.h"
#include "core/pay/pos_retail_pay.h"
#include "core/ui/app_page.h"
#include "shared/models/bill_models.h"
#include "shared/models/commission_models.h"
#include "shared/models/goods_models.h"
#include "shared/models/vip_models.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

class AppTextField;
class CheckoutLineList;
class PosRetailBottomBar;
class QBoxLayout;
class QLabel;
class QVBoxLayout;

class GoodsSalePage : public AppPage, public PosRetailPay
{
    Q_OBJECT
public:
    using Cart = QList<GoodsModel>;

    struct Args
    {
        // The caller's cart; the page edits this very list, and a completed sale empties it.
        std::shared_ptr<Cart> cart;
        std::optional<double> cartTotal;
        // A member fixed by the caller: the tile offers no other. With a held sale: the held member's
        // record as just reloaded (its balance and payment-password setting).
        std::optional<VipInfoModel> member;
        // A held sale reopened from the list: the page rebuilds its own cart, member and settings from it.
        std::optional<TempSaleModel> heldSale;
    };

    explicit GoodsSalePage(Args args = {}, QWidget* parent = nullptr);
    ~GoodsSalePage() override;
    QString routeName() const override { return QStringLiteral("GoodsSalePage"); }

    // A member's discount rate as the lines take it: a member without one pays list prices.
    static Json memberDiscountRate(const VipInfoModel& member);

    // Stored commission rows that are not a JSON list.
    struct CommissionFormatError : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };
    // Readers of a held sale: one held line as a cart line, the held member, a line's stored rows.
    static GoodsModel goodsFromTemp(const JsonMap& held);
    static std::optional<VipInfoModel> vipFromTemp(const TempSaleModel& sale);
    static QList<GoodsCommissionModel> commissionFromTemp(const Json& stored);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    class Columns;

    void setupContent();
    void loadFromTemp(const TempSaleModel& sale, const std::optional<VipInfoModel>& reloaded);
    QWidget* buildMemberTile();
    QWidget* buildProducts();
    QWidget* buildDiscounts();
    QWidget* buildRemark();
    QWidget* buildOptions();
    void rebuild();
    void refreshMember();
    void refreshLines();
    void refreshAmounts();
    void refreshPhoto();
    void refreshBottomBar();
    void applyTheme();
    QColor moneyColor() const;

    void calc(bool full);
    void calcRealMoney() { calc(true); }
    void setMember(const std::optional<VipInfoModel>& member);
    void deleteGoods(const GoodsModel& line);

    QCoro::Task<void> chooseVip();
    void clearVip();
    QCoro::Task<void> chooseDiscountType();
    QCoro::Task<void> chooseCoupon();
    QCoro::Task<void> chooseIntegralType();
    QCoro::Task<void> addGoods();
    QCoro::Task<void> modifyGoods(GoodsModel line);
    QCoro::Task<void> pickPhoto();
    QCoro::Task<void> submit();
    QCoro::Task<void> request(QString interfaceCode, JsonMap params, PayChoice choice,
                              std::optional<VipInfoModel> member);
    JsonMap buildParams(const PayTypeModel& payType, const Decimal& amount, qint64 payIntegral,
                        const Decimal& integralMoney, const std::optional<QString>& clientSn) const;
    void setSubmitting(bool on);
    QCoro::Task<void> showMenu();
    QCoro::Task<void> saveTemp();
    QCoro::Task<void> deleteTemp();

    std::shared_ptr<Cart> shopArr_;
    std::optional<VipInfoModel> lockedMember_;
    std::optional<VipInfoModel> member_;
    std::optional<TempSaleModel> heldSale_;
    QString couponCode_;
    double couponMoney_ = 0.0;
    bool couponChosen_ = false;
    std::optional<QString> discountTypeText_ = QStringLiteral("不打折");
    bool noDiscount_ = true;
    Json discountRate_ = Json(1.0);
    std::optional<QString> integralTypeText_;
    Json integralRate_;
    QString integralText_ = QStringLiteral("0.00");
    std::optional<QByteArray> photo_;
    bool print_ = false;
    bool sms_ = false;
    QString moneyText_ = QStringLiteral("0.00");
    bool submitting_ = false;
    bool sold_ = false;
    bool productsExpanded_ = true;

    QPointer<QWidget> scaffold_;
    QPointer<QWidget> moreButton_;
    QPointer<QWidget> memberTile_;
    QPointer<QVBoxLayout> memberHost_;
    QPointer<QWidget> productsHeader_;
    QPointer<CheckoutLineList> productList_;
    QPointer<QLabel> countLine_;
    QPointer<QLabel> dueLine_;
    QPointer<QLabel> discountTypeValue_;
    QPointer<QLabel> couponValue_;
    QPointer<QLabel> integralTypeValue_;
    QPointer<QLabel> integralValue_;
    QPointer<AppTextField> discountMoney_;
    QPointer<AppTextField> remark_;
    QPointer<QVBoxLayout> photoHost_;
    QPointer<QVBoxLayout> bottomHost_;
    QPointer<PosRetailBottomBar> bottomBar_;
    QString remarkText_;
    QString discountMoneyText_;
};
