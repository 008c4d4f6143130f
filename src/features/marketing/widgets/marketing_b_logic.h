#pragma once

// What the targeted coupon, the member notice SMS and the gift pages share: the failed-check
// result, calendar and date helpers, the recipients text and the recipient lists they send.

#include "core/model/json.h"
#include "shared/models/login_model.h"
#include "shared/models/vip_models.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

// A failed form check: the message's simplified-Chinese key and how it is shown.
struct MbCheckError
{
    QString message;
    bool toast = true; // Hud::toast, else Hud::message

    QString toString() const { return (toast ? QStringLiteral("toast:") : QStringLiteral("message:")) + message; }
    bool operator==(const MbCheckError&) const = default;
};

QDateTime mbAddCalendar(const QDateTime& t, int months = 0, int years = 0);
std::optional<qint64> mbDateMs(const std::optional<QDateTime>& t);
// A server date (milliseconds) as a local date-time; none for none.
std::optional<QDateTime> mbDate(const Json& value);
// "" for no member, else the count text of n.
QString mbVipCountText(qint64 count, const std::function<QString(qint64)>& countText, const QString& emptyText);
// The recipients text of the member pages in the current language.
QString mbSelectedVipsText(qint64 count);
// A gift rule's period line through the range text of the current language.
QString mbActivityDateText(const Json& begin, const Json& end,
                           const std::function<QString(const QString&, const QString&)>& rangeText);

// Each member once: the first of each "ID"; members without an ID pass as they are. A list
// that names a member twice would have the SMS billed and the coupons issued twice.
QList<VipInfoModel> mbUniqueVips(const QList<VipInfoModel>& vips);

// ---- the targeted coupon ------------------------------------------------------------------------

// The five checks in their order; none when the form may be sent.
std::optional<MbCheckError> mbCheckDirectCoupon(const QString& limitMoney, const QString& money, const QString& qty,
                                                qint64 recipients);
// "MobileNo", "VipID", "MobileName", "OpenID" of each recipient, as text, each only when present.
JsonList mbLimitVipList(const QList<VipInfoModel>& vips);
// The issued total: the quantity per member times the recipients.
qint64 mbDirectCouponQty(const QString& qty, qint64 recipients);
// A check message in the current language; other texts unchanged.
QString mbLocalizedCheck(const QString& key);

// ---- the member notice SMS -----------------------------------------------------------------------

// "【" + SmsSign + "】" when the account signs with its own, else the company name bracketed.
QString mbSmsSign(const std::optional<CompanyAccountModel>& account, const QString& companyName);
// The business notice of the SMS page in the current language.
QString mbSmsNotice();
// "MobileNo" then "MobileName" of each member, as text, each only when present.
JsonList mbSmsMobileList(const QList<VipInfoModel>& vips);

struct MbSmsCount
{
    qint64 characters = 0;
    qint64 billable = 0;
};
// One message's characters with the signature and the 7 of the unsubscribe text, and the billed
// messages of all recipients: each recipient's message is billed per started 70.
MbSmsCount mbSmsCount(const QString& content, const QString& sign, qint64 recipients);
