/*
 * Turns the JSON records of payment business orders into localized texts, list filters and replay
 * parameters, and passes on the news that an order was synced. The text builders take single
 * fields from a record and send them through one converter per field, so the list row and the
 * detail alert word the same value alike. The same status rules decide which orders can be synced
 * and which still need a query. Filters go the other way: a label's index becomes a status code
 * and a date text becomes a millisecond bound. Nothing is kept between calls, and the sync notice
 * travels as an app event that carries the serial.
 */
#include "core/pay/pay_biz_order.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/pay/pay_json.h"
#include "core/pay/pay_money.h"
#include "core/utils/fmt.h"

#include <QRegularExpression>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Status and channel codes are compared in upper case, so "paid" and "PAID" count as the same
// code.
QString upper(const Json& value)
{
    return J::str(value).toUpper();
}

// The order's time under the first of these keys that the record has.
constexpr std::array kTimeKeys = {u"created_at", u"created_time", u"create_time", u"pay_time",
                                  u"paid_at",    u"order_time",   u"updated_at",  u"createdAt",
                                  u"createTime", u"payTime",      u"paidAt",      u"updatedAt"};

// Above this a time is taken as milliseconds, below as seconds.
constexpr double kMillisecondsFrom = 100'000'000'000.0;

// Also stands in for a missing serial in the detail alert.
const QString kNoTime = u"--"_s;

QString instantText(double epochMs)
{
    // The range is checked before the cast, because converting a non-finite or too large double to
    // qint64 is undefined.
    if (!std::isfinite(epochMs) || std::fabs(epochMs) > double(Fmt::kMaxEpochMs))
        return kNoTime;
    // Rounds down rather than toward zero, so a fraction before 1970 falls in the earlier
    // millisecond: -0.5 becomes -1.
    return Fmt::dateToDateTimeStr(QDateTime::fromMSecsSinceEpoch(qint64(std::floor(epochMs))));
}

// A list date "yyyy-MM-dd"; month and day beyond their range roll over as a calendar does.
std::optional<QDate> listDate(const QString& text)
{
    // Month and day need exactly two digits, so "2024-3-5" gives no date.
    static const QRegularExpression re(u"^([0-9]{4})-([0-9]{2})-([0-9]{2})$"_s);
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    const QDate first(year, 1, 1);
    // Year 0000 matches the pattern but does not exist in QDate, so it is turned away here.
    if (!first.isValid())
        return std::nullopt;
    // Counts on from 1 January instead of building the date directly, which would be invalid for
    // an overflowing day. "2024-02-30" goes to 1 February, then 29 days on to 1 March 2024.
    return first.addMonths(month - 1).addDays(day - 1);
}

// The position is the filter index and must keep the order of payStatusLabels(). The empty code at
// 0 is "all".
constexpr std::array kPayStatusCodes = {u"", u"PENDING", u"PAID", u"FAILED"};
// Same order as syncStatusLabels(), again with the empty code for "all".
constexpr std::array kSyncStatusCodes = {u"", u"UNSYNCED", u"SYNCED"};

// An index outside the table gives the same empty text as "all", so the filter is left out instead
// of reading past the array.
template <std::size_t N> QString codeAt(const std::array<const char16_t*, N>& codes, int index)
{
    if (index < 0 || std::size_t(index) >= N)
        return QString();
    return QString::fromUtf16(codes[std::size_t(index)]);
}

} // namespace

QString PayBizOrder::payStatusText(const Json& value)
{
    const QString s = upper(value);
    if (s == u"PAID")
        return L10n::text(u"已支付"_s, u"已付款"_s, u"Paid"_s);
    if (s == u"FAILED")
        return L10n::text(u"支付失败"_s, u"付款失敗"_s, u"Failed"_s);
    // An unknown or empty status reads as pending, which agrees with needsQuery().
    return L10n::text(u"待确认"_s, u"待確認"_s, u"Pending"_s);
}

QString PayBizOrder::syncStatusText(const Json& value)
{
    // Everything but "SYNCED" counts as not synced, the same test canSync() uses.
    if (upper(value) == u"SYNCED")
        return L10n::text(u"已同步"_s, u"已同步"_s, u"Synced"_s);
    return L10n::text(u"未同步"_s, u"未同步"_s, u"Not synced"_s);
}

QString PayBizOrder::channelText(const Json& value)
{
    const QString s = upper(value);
    if (s == u"WECHAT")
        return L10n::text(u"微信"_s, u"微信"_s, u"WeChat"_s);
    if (s == u"ALIPAY")
        return L10n::text(u"支付宝"_s, u"支付寶"_s, u"Alipay"_s);
    return L10n::text(u"未确定"_s, u"未確定"_s, u"Unknown"_s);
}

QString PayBizOrder::bizName(const Json& value)
{
    // A code stored as a number is not converted and ends up as "Other business".
    const QString code = value.isString() ? value.stringValue() : QString();
    // Only the beginning of the code is compared, so longer codes with the same start share a
    // name.
    const auto startsWithAny = [&code](std::initializer_list<const char16_t*> prefixes) {
        for (const char16_t* p : prefixes)
            if (code.startsWith(QString::fromUtf16(p)))
                return true;
        return false;
    };
    if (startsWithAny({u"210020503", u"210020501"}))
        return L10n::text(u"快速消费"_s, u"快速消費"_s, u"Quick sale"_s);
    if (startsWithAny({u"210020505", u"210020502"}))
        return L10n::text(u"商品消费"_s, u"商品消費"_s, u"Product sale"_s);
    if (startsWithAny({u"210020111"}))
        return L10n::text(u"储值卡充值"_s, u"儲值卡充值"_s, u"Stored-value card recharge"_s);
    if (startsWithAny({u"210020112"}))
        return L10n::text(u"计次卡充值"_s, u"計次卡充值"_s, u"Count-based card recharge"_s);
    if (startsWithAny({u"210020113"}))
        return L10n::text(u"时段卡充值"_s, u"時段卡充值"_s, u"Time-based card recharge"_s);
    if (startsWithAny({u"210020153"}))
        return L10n::text(u"还款"_s, u"還款"_s, u"Repayment"_s);
    return L10n::text(u"其他业务"_s, u"其他業務"_s, u"Other business"_s);
}

QString PayBizOrder::amountText(const Json& value)
{
    Decimal amount;
    if (value.isString()) {
        // Text is parsed straight to a decimal, which spares it the rounding of a double. The
        // double is only the fallback for text that does not parse.
        const auto parsed = Decimal::parse(value.stringValue().trimmed());
        amount = parsed ? *parsed : Decimal::fromDouble(J::dbl(value));
    } else if (value.isBool()) {
        amount = Decimal(value.boolValue() ? 1 : 0);
    } else {
        amount = Fmt::toDecimal(value);
    }
    return PayMoney::fixed2(amount);
}

QString PayBizOrder::displayTime(const JsonMap& record)
{
    // The order of the keys decides, not the order in the record. The first key present settles
    // the result even when its value is null or empty; later keys are not tried.
    for (const char16_t* key : kTimeKeys) {
        const Json* found = record.find(QString::fromUtf16(key));
        if (!found)
            continue;
        const Json& v = *found;
        if (v.isNull())
            return kNoTime;
        double number;
        if (v.isBool())
            number = v.boolValue() ? 1 : 0;
        else if (v.isNumber() || v.isDecimal())
            number = J::dbl(v);
        else {
            const QString text = J::str(v);
            // A time that is already text is shown unchanged.
            return text.isEmpty() ? kNoTime : text;
        }
        // 1700000000 is below the limit and becomes 1700000000000 ms; 1700000000000 is above it
        // and is used as it stands.
        return instantText(number > kMillisecondsFrom ? number : number * 1000.0);
    }
    return kNoTime;
}

QString PayBizOrder::titleText(const JsonMap& record)
{
    const QString sn = clientSnOf(record);
    if (sn.isEmpty())
        return L10n::text(u"支付补单记录"_s, u"付款補單記錄"_s, u"Payment recovery record"_s);
    return L10n::text(u"商户支付单号："_s + sn, u"商戶付款單號："_s + sn, u"Merchant payment order: "_s + sn);
}

// The field texts are already localized, so each language's version only adds its own captions
// around the same six values.
QString PayBizOrder::detailText(const JsonMap& record)
{
    const QString b = bizName(record.value(u"biz_interface"_s));
    const QString c = channelText(record.value(u"channel"_s));
    const QString a = amountText(record.value(u"amount"_s));
    const QString p = payStatusText(record.value(u"pay_status"_s));
    const QString s = syncStatusText(record.value(u"sync_status"_s));
    const QString t = displayTime(record);
    return L10n::text(u"业务："_s + b + u"　支付渠道："_s + c + u'\n' + u"金额："_s + a + u"　支付："_s + p
                          + u"　同步："_s + s + u'\n' + u"时间："_s + t,
                      u"業務："_s + b + u"　付款管道："_s + c + u'\n' + u"金額："_s + a + u"　付款："_s + p
                          + u"　同步："_s + s + u'\n' + u"時間："_s + t,
                      u"Business: "_s + b + u"　channel: "_s + c + u'\n' + u"Amount: "_s + a + u"　payment: "_s + p
                          + u"　sync: "_s + s + u'\n' + u"Time: "_s + t);
}

QString PayBizOrder::detailAlertText(const JsonMap& record, const Json& answer)
{
    const JsonMap answerMap = answer.isMap() ? answer.mapValue() : JsonMap();
    const Json objValue = answerMap.value(u"obj"_s);
    const JsonMap obj = objValue.isMap() ? objValue.mapValue() : JsonMap();

    // The answer's fields are laid over a copy of the listed record, so newer values win and
    // fields the answer lacks keep their listed value.
    JsonMap merged = record.shallowCopy();
    for (const auto& [key, value] : obj)
        merged.insert(key, value);

    // The result inside "obj" goes first; the one at the top level of the answer is used only when
    // that is null.
    Json bizResult = obj.value(u"biz_result"_s);
    if (bizResult.isNull())
        bizResult = answerMap.value(u"biz_result"_s);
    QString billId;
    if (const auto result = PayJson::decodeMap(bizResult)) {
        // The bill number may come under any of these spellings, and the first that is not null is
        // taken. If the result does not decode to a map, the number stays empty and its line is
        // left out.
        for (const QString& key : {u"BillId"_s, u"BillID"_s, u"billId"_s, u"bill_id"_s}) {
            const Json v = result->value(key);
            if (!v.isNull()) {
                billId = J::str(v);
                break;
            }
        }
    }

    // The merge also copies nulls and empty texts, so the answer can blank the serial. The listed
    // record's own serial is then used.
    QString sn = clientSnOf(merged);
    if (sn.isEmpty())
        sn = clientSnOf(record);
    if (sn.isEmpty())
        sn = kNoTime;

    QStringList lines{
        L10n::text(u"商户单号："_s, u"商戶單號："_s, u"Merchant order: "_s) + sn,
        L10n::text(u"业务："_s, u"業務："_s, u"Business: "_s) + bizName(merged.value(u"biz_interface"_s)),
        L10n::text(u"渠道："_s, u"管道："_s, u"Channel: "_s) + channelText(merged.value(u"channel"_s)),
        L10n::text(u"金额："_s, u"金額："_s, u"Amount: "_s) + amountText(merged.value(u"amount"_s)),
        L10n::text(u"时间："_s, u"時間："_s, u"Time: "_s) + displayTime(merged),
        L10n::text(u"支付状态："_s, u"付款狀態："_s, u"Payment status: "_s)
            + payStatusText(merged.value(u"pay_status"_s)),
        L10n::text(u"同步状态："_s, u"同步狀態："_s, u"Sync status: "_s)
            + syncStatusText(merged.value(u"sync_status"_s)),
    };
    if (!billId.isEmpty())
        lines.append(L10n::text(u"业务单号："_s, u"業務單號："_s, u"Business order: "_s) + billId);
    return lines.join(u'\n');
}

// The chosen index goes to listParams() as payStatusIndex, so the order must match
// kPayStatusCodes.
QStringList PayBizOrder::payStatusLabels()
{
    return {L10n::text(u"全部"_s, u"全部"_s, u"All"_s), L10n::text(u"待确认"_s, u"待確認"_s, u"Pending"_s),
            L10n::text(u"已支付"_s, u"已付款"_s, u"Paid"_s), L10n::text(u"支付失败"_s, u"付款失敗"_s, u"Failed"_s)};
}

// The index goes to listParams() as syncStatusIndex; keep the order of kSyncStatusCodes.
QStringList PayBizOrder::syncStatusLabels()
{
    return {L10n::text(u"全部"_s, u"全部"_s, u"All"_s), L10n::text(u"未同步"_s, u"未同步"_s, u"Not synced"_s),
            L10n::text(u"已同步"_s, u"已同步"_s, u"Synced"_s)};
}

QString PayBizOrder::clientSnOf(const JsonMap& record)
{
    const Json v = record.value(u"client_sn"_s);
    return v.isNull() ? QString() : J::str(v);
}

// Only a paid order can be synced, and only while it is not yet marked synced.
bool PayBizOrder::canSync(const JsonMap& record)
{
    return upper(record.value(u"pay_status"_s)) == u"PAID" && upper(record.value(u"sync_status"_s)) != u"SYNCED";
}

// True until the payment has a final status, so an unknown code is queried too. It is never true
// together with canSync(), which requires "PAID".
bool PayBizOrder::needsQuery(const JsonMap& record)
{
    const QString s = upper(record.value(u"pay_status"_s));
    return s != u"PAID" && s != u"FAILED";
}

// Page, page size and shop are always sent. The other filters are added only when they hold
// something: a blank search, an "all" index or an unreadable date leaves its key out.
JsonMap PayBizOrder::listParams(const QString& search, const QString& fromDate, int page, int payStatusIndex,
                                const QString& shop, int syncStatusIndex, const QString& toDate)
{
    JsonMap params;
    params.insert(u"page_no"_s, page);
    params.insert(u"page_size"_s, 20);
    params.insert(u"shop_id"_s, shop);
    const QString sn = search.trimmed();
    if (!sn.isEmpty())
        params.insert(u"client_sn"_s, sn);
    const QString pay = codeAt(kPayStatusCodes, payStatusIndex);
    if (!pay.isEmpty())
        params.insert(u"pay_status"_s, pay);
    const QString sync = codeAt(kSyncStatusCodes, syncStatusIndex);
    if (!sync.isEmpty())
        params.insert(u"sync_status"_s, sync);
    if (const auto from = fromTimeMs(fromDate))
        params.insert(u"from_time"_s, *from);
    if (const auto to = toTimeMs(toDate))
        params.insert(u"to_time"_s, *to);
    return params;
}

std::optional<qint64> PayBizOrder::fromTimeMs(const QString& date)
{
    const auto day = listDate(date);
    if (!day)
        return std::nullopt;
    // The day starts in the machine's local time zone.
    return day->startOfDay().toMSecsSinceEpoch();
}

std::optional<qint64> PayBizOrder::toTimeMs(const QString& date)
{
    const auto day = listDate(date);
    if (!day)
        return std::nullopt;
    // The last millisecond of the day, so the bound includes the whole day. Taking the start of
    // the next day stays right when a clock change makes the day 23 or 25 hours long. In UTC
    // "2024-01-01" ends at 1704153599999.
    return day->addDays(1).startOfDay().toMSecsSinceEpoch() - 1;
}

// Pads with zeros because listDate() accepts only the full form: 5 March 2024 gives "2024-03-05".
QString PayBizOrder::dateText(const QDate& date)
{
    return u"%1-%2-%3"_s.arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// Rebuilds the parameters from what was recorded with the order: null entries are dropped, and
// maps and lists go through PayJson::encode while plain values pass unchanged.
JsonMap PayBizOrder::replayParams(const JsonMap& recorded, const QString& clientSn)
{
    JsonMap out;
    for (const auto& [key, value] : recorded) {
        if (value.isNull())
            continue;
        if (value.isMap() || value.isList())
            out.insert(key, PayJson::encode(value));
        else
            out.insert(key, value);
    }
    // The serial goes last, whether or not a recorded value stood before.
    out.remove(u"client_sn"_s);
    // The serial passed in replaces a recorded one, even if the two differ.
    out.insert(u"client_sn"_s, clientSn);
    return out;
}

void PayBizOrder::notifyDidSync(const QString& clientSn)
{
    // Without a serial listeners could not tell which order is meant, so no event is posted.
    if (!clientSn.isEmpty())
        AppEvents::post(kDidSyncEvent, clientSn);
}

AppSubscription PayBizOrder::onDidSync(std::function<void(const QString& clientSn)> callback)
{
    return AppEvents::onEvent(kDidSyncEvent, [callback = std::move(callback)](const AppEvent& event) {
        // The serial as text, or under "client_sn" of a map.
        const QString clientSn =
            event.map ? J::str(event.map->value(QStringLiteral("client_sn"))) : event.clientSn.value_or(QString());
        // Checked again on this side, since an event carrying a map may have no usable serial.
        if (!clientSn.isEmpty())
            callback(clientSn);
    });
}
