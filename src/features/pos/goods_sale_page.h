#pragma once

// Checkout of a goods cart: the lines and their edits, member, discount type, coupon, points type,
// discount money, remark, bill photo and the two switches; Confirm pays through the pay-type sheet
// and sends the sale, then shows the completion page.

#include "features/pos/widgets/pos_checkout_page.h"
#include "shared/models/bill_models.h"
#include "shared/models/commission_models.h"
#include "shared/models/goods_models.h"

#include <QList>
#include <memory>
#include <stdexcept>

class CheckoutLineList;

class GoodsSalePage : public PosCheckoutPage
{
    Q_OBJECT
public:
    using Cart = QList<GoodsModel>;

    struct Args
    {
        // The caller's cart; the page edits this very list, and a completed sale empties it.
        std::shared_ptr<Cart> cart;
        std::optional<Decimal> cartTotal;
        // A member fixed by the caller: the tile offers no other. With a held sale: the held member's
        // record as just reloaded (its balance and payment-password setting).
        std::optional<VipInfoModel> member;
        // A held sale reopened from the list: the page rebuilds its own cart, member and settings from it.
        std::optional<TempSaleModel> heldSale;
    };

    explicit GoodsSalePage(Args args = {}, QWidget* parent = nullptr);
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

private:
    void setupContent() override;
    void loadFromTemp(const TempSaleModel& sale, const std::optional<VipInfoModel>& reloaded);
    QWidget* buildProducts();
    QWidget* buildDiscounts();
    QWidget* buildRemark();
    void refreshLines();
    void refreshAmounts();
    QColor moneyColor() const;

    void calc(bool full) override;
    void calcRealMoney() { calc(true); }
    void memberChosen(const VipInfoModel& member) override { setMember(member); }
    void clearVip() override { setMember(std::nullopt); }
    void discountTypeChosen() override;
    void setMember(const std::optional<VipInfoModel>& member);
    void deleteGoods(const GoodsModel& line);

    QCoro::Task<void> addGoods();
    QCoro::Task<void> modifyGoods(GoodsModel line);
    void confirm() override;
    QCoro::Task<void> submit();
    QCoro::Task<void> request(QString interfaceCode, JsonMap params, PayChoice choice,
                              std::optional<VipInfoModel> member) override;
    JsonMap buildParams(const PayTypeModel& payType, const Decimal& amount, qint64 payIntegral,
                        const Decimal& integralMoney, const std::optional<QString>& clientSn) const override;
    QCoro::Task<void> showMenu();
    QCoro::Task<void> saveTemp();
    QCoro::Task<void> deleteTemp();

    std::shared_ptr<Cart> shopArr_;
    std::optional<VipInfoModel> lockedMember_;
    std::optional<TempSaleModel> heldSale_;
    bool productsExpanded_ = true;

    QPointer<QWidget> moreButton_;
    QPointer<QWidget> productsHeader_;
    QPointer<CheckoutLineList> productList_;
    QPointer<QLabel> countLine_;
    QPointer<QLabel> dueLine_;
};
