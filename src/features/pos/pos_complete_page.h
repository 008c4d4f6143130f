#pragma once

// The page after every business call that makes a bill: what was taken and how, the receipt
// (printed once by itself when asked, again on demand), the customer's follow-up (a coupon gift
// and WeChat binding for a member, the shop's registration code for a walk-in) and the way on.

#include "core/model/json.h"
#include "core/ui/nav/app_page.h"
#include "shared/models/vip_models.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class NavScaffold;

class PosCompletePage : public AppPage
{
    Q_OBJECT
public:
    // The completed business; printing takes the same number as its receipt mode.
    enum Kind { exchange = 0, fastSale, goodsSale, countSale, timeSale, rechargeMoney, rechargeCount, rechargeTime };

    PosCompletePage(int kind, std::optional<VipInfoModel> member, QString billId, QString payLabel, double amount,
                    bool autoPrint, QWidget* parent = nullptr);
    ~PosCompletePage() override;
    QString routeName() const override { return QStringLiteral("PosCompletePage"); }
    // As a dialog it takes the height it is given; its content scrolls.
    QSize sizeHint() const override { return QSize(720, 900); }

    // The outside effects, replaceable so tests stand in for them.
    using Printer = std::function<QCoro::Task<bool>(QString billId, int kind)>;
    // The decoded JSON answer, or the body's text when it is not JSON.
    using HttpGet = std::function<QCoro::Task<Json>(QUrl url, JsonMap query)>;
    static Printer printer;
    static HttpGet httpGet;
    static void resetForTests();

    // The binding request gives up after this long; tests shorten it.
    static constexpr std::chrono::milliseconds kBindingTimeout{15000};
    static inline std::chrono::milliseconds bindingTimeout = kBindingTimeout;

    // Route names to go back to, in order; empty: the root; none: stay.
    static std::optional<QStringList> continueTargets(int kind, const QString& tradeType);
    static JsonMap wechatQrcodeQuery(const VipInfoModel& member);

    // The QR text shown, none while the empty square stands in.
    std::optional<QString> qrText() const { return qrText_; }
    bool needBindQr() const;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setupContent();
    QWidget* buildSuccess(bool classic);
    QWidget* buildCoupon();
    QWidget* buildQr(bool classic);
    QWidget* buildActions(bool classic);
    QWidget* buildReprint();
    bool showsQr() const;
    bool isDialog() const;
    void rebuild();
    // asked: the cashier pressed print, so a receipt that went is said too.
    void printBill(bool asked = false);
    void continueSelling();
    void giftCoupon();
    QCoro::Task<void> loadShopQr();
    QCoro::Task<void> loadBindingQr();
    void setQrText(const QString& text);
    bool refuseBack();

    int kind_;
    std::optional<VipInfoModel> member_;
    QString billId_;
    QString payLabel_;
    double amount_;
    bool autoPrint_;
    std::optional<QString> qrText_;
    bool receiptMissing_ = false; // the last print gave no receipt: offer it again
    bool guardInstalled_ = false;
    bool builtForDialog_ = false;
    QPointer<NavScaffold> scaffold_;
};
