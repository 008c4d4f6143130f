#pragma once

// The pay-type sheet: every sale and member top-up is paid through it. It lists the company's pay
// types, lets the cashier redeem a member's points, and runs the payment flow: an ordinary pay
// type goes straight back to the page; "扫码支付" first charges the customer's payment code.

#include "core/model/json.h"
#include "core/pay/pay_money.h"
#include "core/ui/theme/theme_follower.h"
#include "core/utils/decimal.h"
#include "shared/models/bill_models.h"

#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QAbstractButton;
class QBoxLayout;
class QButtonGroup;
class QLabel;
class QVBoxLayout;
class SevenSwitch;

// What the view closes with: the chosen pay type and whether points are used.
struct ChoosePayTypeSelection
{
    PayTypeModel payType;
    bool usePoints = false;
};
Q_DECLARE_METATYPE(ChoosePayTypeSelection)

// The payment handed to the page.
struct PayChoice
{
    PayTypeModel payType;
    Decimal amount; // to pay after points
    qint64 payIntegral = 0; // points used
    Decimal integralMoney; // money the points cover
    QString clientSn; // the paid payment business order; "" but for scan pay
    std::optional<JsonMap> params; // scan pay: the recorded business parameters plus "client_sn"
};

// (pay type, amount to pay, points used, money covered) -> the business parameters, or none.
using PayParamsBuilder = std::function<std::optional<JsonMap>(const PayTypeModel& payType, const Decimal& amount,
                                                              qint64 payIntegral, const Decimal& integralMoney)>;
using PayChoiceHandler = std::function<void(const PayChoice& choice)>;
// A scan payment whose outcome is unknown: its serial and the parameters recorded with it.
using PendingScanPayHandler = std::function<void(const QString& clientSn, const std::optional<JsonMap>& params)>;

// One opening of the sheet, in the order the callers give it.
struct ChoosePayTypeArgs
{
    QWidget* context = nullptr; // the page
    QString bizInterface; // the business call this payment pays for
    PayParamsBuilder buildParams; // scan pay only, before its order is made
    QString descStr; // the member's name or ""
    qint64 memberPoints = 0;
    bool allowPoints = false;
    Decimal amount;
    std::optional<QStringList> hiddenSystemPayTypeNames;
    PayChoiceHandler onChoice;
    PendingScanPayHandler onPendingScanPay;
    QString subject; // the business in words, sent with the payment order
    std::optional<QString> shopId; // none: the signed-in user's shop
};

// The state of one opening of the sheet; it lives until the payment is handed over or given up.
class ChoosePayTypeFlow
{
public:
    // Resolves the shop and computes the points deduction once.
    explicit ChoosePayTypeFlow(ChoosePayTypeArgs args);

    // Hands the choice to the page, or runs the scan branch for the system "扫码支付".
    QCoro::Task<void> confirm(PayTypeModel payType, bool usePoints);

    // The page's builder with the none entries dropped; none when it gives none or throws.
    std::optional<JsonMap> buildParams(const PayTypeModel& payType, const Decimal& amount, qint64 payIntegral,
                                       const Decimal& integralMoney) const;
    // What a payment business order records: the built parameters, subject, operator, descStr.
    JsonMap snapshotParams() const;

    bool allowPoints() const { return args_.allowPoints; }
    const QString& shopId() const { return shopId_; }
    const QString& subject() const { return args_.subject; }
    const QString& descStr() const { return args_.descStr; }
    const QString& bizInterface() const { return args_.bizInterface; }
    qint64 memberPoints() const { return args_.memberPoints; }
    const Decimal& amount() const { return args_.amount; }
    const std::optional<QStringList>& hiddenSystemPayTypeNames() const { return args_.hiddenSystemPayTypeNames; }
    QWidget* context() const { return context_; }
    const IntegralDeduction& deduction() const { return deduction_; }

    // The parameters the scan branch built, once per flow.
    const std::optional<JsonMap>& builtParams() const { return builtParams_; }

    // The page's callbacks; neither is awaited.
    void handOver(const PayChoice& choice) const;
    void reportPendingScanPay(const QString& clientSn, const std::optional<JsonMap>& params) const;

    // The scan branch: the payment business order, the customer's payment code, the charge.
    QCoro::Task<void> prepareBizOrderAndStartScan(PayTypeModel payType, Decimal toPay, qint64 payIntegral,
                                                  Decimal integralMoney);

private:
    ChoosePayTypeArgs args_;
    QPointer<QWidget> context_;
    QString shopId_;
    IntegralDeduction deduction_;
    std::optional<JsonMap> builtParams_;
};

// The classic look's icon of a pay type.
enum class PayTypeIcon {
    banknotes,
    creditCard,
    wallet,
    qrScanner,
    chatBubble,
    ticket,
    quoteRequest,
    stars,
    cardPayment
};

// The list shown in the sheet. The updater finds it by this class name while a payment is chosen.
class ChoosePayTypeView : public ThemeFollower<QWidget>
{
    Q_OBJECT
public:
    ChoosePayTypeView(std::optional<QStringList> hiddenSystemPayTypeNames, Decimal amount, qint64 memberPoints,
                      bool allowPoints, IntegralDeduction deduction, QWidget* parent = nullptr);

    // Non-system pay types always; a system one unless its name is hidden.
    static QList<PayTypeModel> filter(const QList<PayTypeModel>& payTypes,
                                      const std::optional<QStringList>& hiddenNames);
    static std::optional<PayTypeIcon> iconForName(const QString& name);

    // Sized for the window it is shown in: a dialog below 600 wide is a bottom sheet.
    void setSheetForm(bool sheet);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

    const QList<PayTypeModel>& payTypes() const { return payTypes_; }
    bool usePoints() const { return usePoints_; }
    bool isSubmitting() const { return submitting_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setupContent();
    QBoxLayout* buildTopRow();
    QWidget* buildCancel();
    QWidget* buildPointsBar();
    QBoxLayout* buildPointsLine(QWidget* points);
    QWidget* buildPointsDetail(QWidget* points);
    void buildPayTypeList(QVBoxLayout* column);
    QWidget* buildConfirm();
    QCoro::Task<void> load();
    QCoro::Task<void> confirm();
    void rebuildList();
    void select(const PayTypeModel& payType);
    void setUsePoints(bool on);
    void refreshTexts();
    void applyTheme() override;
    void setSubmitting(bool on);

    std::optional<QStringList> hidden_;
    Decimal amount_;
    qint64 memberPoints_ = 0;
    bool allowPoints_ = false;
    IntegralDeduction deduction_;

    QList<PayTypeModel> payTypes_;
    std::optional<PayTypeModel> selected_;
    bool usePoints_ = false;
    bool submitting_ = false;
    bool sheetForm_ = false;
    std::optional<bool> cardsClassic_; // the look the cards were built in

    QLabel* amountCaption_ = nullptr;
    QLabel* amountValue_ = nullptr;
    QLabel* afterPoints_ = nullptr;
    QLabel* pointsCaption_ = nullptr;
    QLabel* pointsUse_ = nullptr;
    QLabel* pointsMoney_ = nullptr;
    QWidget* pointsDetail_ = nullptr;
    SevenSwitch* pointsSwitch_ = nullptr;
    QWidget* listHost_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QButtonGroup* group_ = nullptr;
    QAbstractButton* confirm_ = nullptr;
};

class ChoosePayTypeSheet
{
public:
    // Completes when the flow has finished: at once after a non-scan choice has been handed over
    // (the page's own work is not awaited), after the scan payment's outcome, or on Cancel.
    static QCoro::Task<void> show(ChoosePayTypeArgs args);

    // From this window width up the sheet is a dialog, below it a bottom sheet.
    static constexpr int kDialogFromWidth = 600;
    static int dialogWidth(int windowWidth);
};
