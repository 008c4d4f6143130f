#pragma once

// What the goods checkout and the quick sale have in common: the member tile, the discount type,
// coupon, discount money and points cells, the note, the bill photo, the two switches, the bottom
// bar and the pay flow through the pay-type sheet. Each page composes its own sections from these
// and sends its own sale.

#include "core/model/json.h"
#include "core/pay/pos_retail_pay.h"
#include "core/ui/nav/app_page.h"
#include "features/pos/widgets/pos_checkout_widgets.h"
#include "shared/models/vip_models.h"
#include "shared/sale/pos_retail_calc.h"

#include <QByteArray>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

class AppTextField;
class PosCheckoutColumns;
class PosRetailBottomBar;
class QLabel;
class QVBoxLayout;
class SectionCard;
struct NavScaffoldOptions;

class PosCheckoutPage : public AppPage, public PosRetailPay
{
    Q_OBJECT
public:
    ~PosCheckoutPage() override;

signals:
    // The sale went through; the page that opened checkout starts its next sale empty.
    void saleCompleted();

protected:
    // prefix names the page's widgets ("<prefix>.coupon", ...).
    PosCheckoutPage(QString paySubject, QString prefix, PosMemberTileKind memberKind, QWidget* parent);

    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

    // The page's body, built again on a theme or language change.
    virtual void setupContent() = 0;
    virtual void calc(bool full) = 0;
    virtual void memberChosen(const VipInfoModel& member) = 0;
    virtual void clearVip() = 0;
    // A new discount type: the goods checkout reprices its lines first.
    virtual void discountTypeChosen() { calc(true); }
    virtual void confirm() = 0;
    virtual JsonMap buildParams(const PayTypeModel& payType, const Decimal& amount, qint64 payIntegral,
                                const Decimal& integralMoney, const std::optional<QString>& clientSn) const = 0;
    virtual QCoro::Task<void> request(QString interfaceCode, JsonMap params, PayChoice choice,
                                      std::optional<VipInfoModel> member) = 0;

    QString name(const QString& part) const { return prefix_ + u'.' + part; }
    QLabel* valueLabel(const QString& part) const;

    // The scaffold around the page's columns: member header, body, bottom bar; o gets them filled in.
    void installScaffold(NavScaffoldOptions& o, PosCheckoutColumns* columns, const QString& memberHostName);
    void rebuild();

    // The shared cells, added to the page's cards.
    void addDiscountTypeCell(SectionCard* card, bool divider);
    void addCouponCell(SectionCard* card, const QString& title, const QColor& valueColor);
    void addDiscountMoneyRow(SectionCard* card, bool clearButton, const std::optional<QColor>& color);
    void addIntegralCells(SectionCard* card, const QColor& pointsColor);
    void addRemarkRow(SectionCard* card);
    SectionCard* buildOptionsCard(const QString& title);

    void refreshMember();
    void refreshPhoto();
    // The texts of the shared cells; the page adds its own and calls refreshBottomBar.
    void refreshSharedValues();
    void refreshBottomBar();
    void setPaying(bool on);
    QString discountMoneyText() const;
    QString remarkText() const;
    // A calculation's amounts: the discount money it settled on (typed was the field's text), the
    // amount due and the points.
    void takeAmounts(const QString& typed, const PosRetailCalc::SaleAmounts& out);

    // The sale through the pay-type sheet with the page's parameters.
    QCoro::Task<void> payThrough(QString code);
    // Sends the sale and uploads the photo taken when it was asked; a failure is told (as an alert
    // or a message) and gives none.
    enum class FailureShown { alert, message };
    QCoro::Task<std::optional<QString>> sendSale(QString interfaceCode, JsonMap params, FailureShown shown);

    QCoro::Task<void> chooseVip();

    std::optional<VipInfoModel> member_;
    bool memberLocked_ = false;
    QString couponCode_;
    double couponMoney_ = 0.0;
    bool couponChosen_ = false;
    std::optional<QString> discountTypeText_;
    bool noDiscount_ = true;
    Json discountRate_ = Json(1.0);
    std::optional<QString> integralTypeText_;
    Json integralRate_;
    QString integralText_ = QStringLiteral("0.00");
    std::optional<QByteArray> photo_;
    bool print_ = false;
    bool sms_ = false;
    QString moneyText_ = QStringLiteral("0.00");
    // From the first press of Confirm until the flow ends; it stays set after a sale.
    bool paying_ = false;
    bool sold_ = false;
    bool primaryConfirm_ = false;
    QString discountMoneyText_;
    QString remarkText_;

    QPointer<QWidget> scaffold_;
    QPointer<AppTextField> discountMoney_;

private:
    QCoro::Task<void> chooseDiscountType();
    QCoro::Task<void> chooseCoupon();
    QCoro::Task<void> chooseIntegralType();
    QCoro::Task<void> pickPhoto();

    QString prefix_;
    PosMemberTileKind memberKind_;
    QPointer<QVBoxLayout> memberHost_;
    QPointer<PosCheckoutColumns> columns_;
    QPointer<QWidget> memberTile_;
    // The picture address of the member the tile shows; none while it shows the prompt.
    std::optional<QString> memberTileImage_;
    QPointer<QLabel> discountTypeValue_;
    QPointer<QLabel> couponValue_;
    QPointer<QLabel> integralTypeValue_;
    QPointer<QLabel> integralValue_;
    QPointer<AppTextField> remark_;
    QPointer<QVBoxLayout> photoHost_;
    QPointer<QVBoxLayout> bottomHost_;
    QPointer<PosRetailBottomBar> bottomBar_;
};
