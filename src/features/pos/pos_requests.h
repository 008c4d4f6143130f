#pragma once

// The server work of the cashier pages: what is sent, under which names, and what comes back.

#include <QByteArray>
#include <QString>

namespace PosRequests {

// Bill photos are server images of this folder, named by the bill's identifier.
inline const QString kBillImageFolder = QStringLiteral("billimage");

// Starts the upload and returns at once; a failure is only logged, the sale is already made.
void uploadBillPhoto(QByteArray bytes, QString billId);

} // namespace PosRequests

// ---- Goods sale and its completion ---------------------------------------------------------------

#include "core/model/json.h"
#include "core/utils/decimal.h"
#include "shared/models/bill_models.h"
#include "shared/models/login_model.h"
#include "shared/models/vip_models.h"

#include <optional>
#include <qcoro/qcorotask.h>

namespace PosRequests {

inline const QString kGuestGoodsSaleCode = QStringLiteral("210020502_v4");
inline const QString kMemberGoodsSaleCode = QStringLiteral("210020505_v5");
inline const QString kShopQrCode = QStringLiteral("2100130");
// The member balance pay type; a sale paid with it debits the member's stored value.
inline const QString kBalancePayTypeId = QStringLiteral("-199");

QString goodsSaleCode(bool withMember);

// What a goods sale sends besides the payment itself, as the checkout holds it.
struct GoodsSaleForm
{
    QString shopId;
    QString discountMoneyText; // the field's text, sent as a real number
    QString couponNo;
    QString remark;
    bool sms = false;
    QString goodsDetail;
    bool hasPhoto = false;
    // The held sale's bill, when the checkout reopened one (none: the record had no BILLID).
    std::optional<QString> tempBillId = QString();
};

// The payment as the pay step hands it to the builder; no client serial number leaves the key out.
struct GoodsSalePayment
{
    PayTypeModel payType;
    Decimal amount;
    qint64 payIntegral = 0;
    Decimal integralMoney;
    std::optional<QString> clientSn;
};

JsonMap guestGoodsSaleParams(const GoodsSaleForm& form, const GoodsSalePayment& pay);
JsonMap memberGoodsSaleParams(const GoodsSaleForm& form, const GoodsSalePayment& pay, const VipInfoModel& member,
                              const Json& integralRate);
// The new bill's identifier.
QCoro::Task<QString> submitGoodsSale(QString interfaceCode, JsonMap params);

// The shop's self-registration code for walk-in customers; an answer without a usable code gives none.
JsonMap shopQrParams(const LoginModel& login);
std::optional<QString> shopQrFrom(const Json& data);
QCoro::Task<std::optional<QString>> shopQr(LoginModel login);

// The query of the member-binding code: keys without a value are left out.
JsonMap wechatQrcodeQuery(const LoginModel& login, const VipInfoModel& member);
// The binding code inside the endpoint's decoded answer, when there is a usable one.
std::optional<QString> wechatQrFrom(const Json& answer);

} // namespace PosRequests
