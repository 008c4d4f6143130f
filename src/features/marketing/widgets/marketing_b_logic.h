#pragma once

// What the targeted coupon, the member notice SMS and the gift pages share: the failed-check
// result, calendar and date helpers, the recipients text and the recipient lists they send.

#include "core/model/json.h"
#include "shared/models/login_model.h"
#include "shared/models/vip_models.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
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

// ---- the gift rules --------------------------------------------------------------------------------

// One gift line of a recharge rule. The form, its row and the request share the one object, so
// what the row edits is what the form sends.
using MbGiftLine = std::shared_ptr<JsonMap>;

// The tail of a gift line's day-count message; the goods name stands before it.
inline const QString kMbDayCountTail = QStringLiteral("的有效天数不能小等于零");

// The plus and minus of a gift line's quantity: no upper limit, never below 0.
qint64 mbIncreaseQty(const Json& value);
qint64 mbDecreaseQty(const Json& value);

// The fixed fields of a recharge rule, in their order; none when they pass.
std::optional<MbCheckError> mbCheckAddGift(const QString& addMoney, const QString& integral, const QString& money,
                                           const QString& title, const QString& content);
struct MbCalcList
{
    std::optional<QString> error;
    JsonList lines;
};
// The lines to send: quantity below 1 left out unchecked, a day count below 1 ends the walk.
MbCalcList mbBuildCalcList(const QList<MbGiftLine>& lines);
// Raises the quantity of the item's line, else appends a new line (365 days, quantity 1).
MbGiftLine mbAddGoodsToGift(QList<MbGiftLine>& lines, const JsonMap& item);
// A recharge rule's check message in the current language; other texts unchanged.
QString mbAddGiftCheckText(const QString& key);

// The fixed fields of a registration rule, in their order; none when they pass.
std::optional<MbCheckError> mbCheckRegGift(const QString& integral, const QString& money, const QString& title,
                                           const QString& content);
// What a registration rule's page shows for a failed check.
QString mbRegGiftCheckText(const MbCheckError& error, const QString& title);
