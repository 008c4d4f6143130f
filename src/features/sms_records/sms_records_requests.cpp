/*
 * Turns a filter query into request parameters and the JSON answer into typed records, then picks
 * the texts shown for a record's status and failure. SmsRecordsApi::list ties it together: it
 * builds the parameters, awaits the call, checks the shape of the answer and hands the "Result"
 * map to SmsRecordPage::fromJson, which reads each item with SmsRecord::fromJson. Field parsing is
 * lenient, so a missing or oddly typed field becomes a default value, while an answer without a
 * "Result" map is an error.
 */
#include "features/sms_records/sms_records_requests.h"

#include "core/l10n/s.h"
#include "core/model/j.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/pay/pay_biz_order.h"
#include "features/sms_sign/sms_sign_errors.h"

#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// A missing value, a map or a list reads as ""; numbers and truth values as their text.
QString textOf(const Json& v)
{
    if (v.isNull() || v.isMap() || v.isList())
        return QString();
    if (v.isString())
        return v.stringValue();
    if (v.isBool())
        return v.boolValue() ? u"true"_s : u"false"_s;
    return J::str(v);
}

// Takes integers as they are, cuts reals toward zero (3.9 gives 3) and parses anything else from
// its text. " 12 " gives 12, while "3.9" as text, "true" or a missing value gives the fallback.
qint64 integerOf(const Json& v, qint64 fallback = 0)
{
    if (v.isInt())
        return v.intValue();
    if (v.isReal())
        return qint64(v.realValue());
    bool ok = false;
    const qint64 n = textOf(v).trimmed().toLongLong(&ok);
    return ok ? n : fallback;
}

} // namespace

SmsRecordQuery SmsRecordQuery::initial(const QDateTime& now)
{
    SmsRecordQuery q;
    q.end = now.toLocalTime().date();
    // Six days back, because days() counts both ends: 4 to 10 March is seven days.
    q.begin = q.end.addDays(-6);
    return q;
}

// Both dates become UTC midnights, so local clock changes play no part. 4 to 10 March gives 6 + 1
// = 7, the same day twice gives 1, and a begin after the end gives zero or less.
qint64 SmsRecordQuery::days() const
{
    const QDateTime b(begin, QTime(0, 0), Qt::UTC);
    const QDateTime e(end, QTime(0, 0), Qt::UTC);
    return b.daysTo(e) + 1;
}

JsonMap SmsRecordQuery::toParams(int page) const
{
    JsonMap p;
    p.insert(u"PN"_s, qint64(page));
    p.insert(u"PageSize"_s, qint64(kPageSize));
    p.insert(u"BeginDate"_s, PayBizOrder::dateText(begin));
    p.insert(u"EndDate"_s, PayBizOrder::dateText(end));
    // An empty filter means no restriction, so its key is left out instead of being sent with an
    // empty value.
    if (!status.isEmpty())
        p.insert(u"Status"_s, status);
    if (!mobile.isEmpty())
        p.insert(u"Mobile"_s, mobile);
    if (!kind.isEmpty())
        p.insert(u"Kind"_s, kind);
    return p;
}

QDate SmsRecordQuery::firstSelectable(const QDate& today)
{
    return today.addYears(-2);
}

SmsRecord SmsRecord::fromJson(const Json& value)
{
    // Anything but a map is read as an empty map, which yields a record with empty texts, zero
    // segments and no refund.
    const JsonMap m = value.isMap() ? value.mapValue() : JsonMap();
    SmsRecord r;
    r.id = textOf(m.value(u"Id"_s));
    r.sendTime = textOf(m.value(u"SendTime"_s));
    r.mobile = textOf(m.value(u"Mobile"_s));
    r.mobileName = textOf(m.value(u"MobileName"_s));
    r.content = textOf(m.value(u"Content"_s));
    r.sign = textOf(m.value(u"Sign"_s));
    r.segments = integerOf(m.value(u"Segments"_s));
    r.status = textOf(m.value(u"Status"_s));
    r.statusText = textOf(m.value(u"StatusText"_s));
    r.failReason = textOf(m.value(u"FailReason"_s));
    r.errCode = textOf(m.value(u"ErrCode"_s));
    const Json refunded = m.value(u"Refunded"_s);
    // Only a JSON true counts; the text "true" or the number 1 reads as not refunded.
    r.refunded = refunded.isBool() && refunded.boolValue();
    r.refundTime = textOf(m.value(u"RefundTime"_s));
    r.deliverTime = textOf(m.value(u"DeliverTime"_s));
    r.kind = textOf(m.value(u"Kind"_s));
    r.batchId = textOf(m.value(u"BatchId"_s));
    return r;
}

SmsRecordPage SmsRecordPage::fromJson(const Json& value)
{
    const JsonMap m = value.isMap() ? value.mapValue() : JsonMap();
    SmsRecordPage p;
    // A missing page number reads as 1 and a missing page count as 0, so hasMore() is then false
    // and paging stops.
    p.page = integerOf(m.value(u"Page"_s), 1);
    p.total = integerOf(m.value(u"Total"_s));
    p.totalPages = integerOf(m.value(u"TotalPages"_s));
    const Json items = m.value(u"Items"_s);
    if (items.isList())
        for (const Json& item : items.listValue())
            p.items.append(SmsRecord::fromJson(item));
    return p;
}

bool smsRecordMobileValid(const QString& text)
{
    static const QRegularExpression digits(u"^[0-9]{4,20}$"_s);
    // Trimming serves the check alone; the caller's text keeps its spaces.
    const QString t = text.trimmed();
    return t.isEmpty() || digits.match(t).hasMatch();
}

namespace SmsRecordTexts {

QString recordStatus(const S& s, const SmsRecord& record)
{
    // Tested before statusText, so the local text wins here even when the server sent its own. In
    // the other cases an empty statusText falls back to the raw status code.
    if (record.isGroup() && record.status == u"WAIT_TEMPLATE")
        return s.pick(u"等待模板审核"_s, u"等待範本審核"_s, u"Waiting for template review"_s);
    return record.statusText.isEmpty() ? record.status : record.statusText;
}

QString recordFailReason(const S& s, const SmsRecord& record)
{
    if (!record.failReason.isEmpty())
        return record.failReason;
    if (!record.isGroup())
        return QString();
    QString code = record.errCode;
    // The prefix is 9 characters long, so "REJECTED:isv.CUSTOMER_REFUSED" is looked up as
    // "isv.CUSTOMER_REFUSED".
    if (code.startsWith(u"REJECTED:"))
        code = code.mid(9);
    struct Three
    {
        QString zh, zhHant, en;
    };
    // Built once, with all three languages in each entry, so the language is picked anew on every
    // call.
    static const QHash<QString, Three> reasons = {
        {u"UNSUBSCRIBED"_s,
         {u"该号码已退订营销短信，短信未发送"_s, u"該號碼已退訂行銷簡訊，簡訊未發送"_s,
          u"This number unsubscribed from marketing messages; not sent."_s}},
        {u"SIGN_UNAVAILABLE"_s,
         {u"短信签名已不可用，短信未发送"_s, u"簡訊簽名已不可用，簡訊未發送"_s,
          u"The SMS signature is no longer available; not sent."_s}},
        {u"GROUP_TEMPLATE_REJECTED"_s,
         {u"模板审核未通过，短信未发送"_s, u"範本審核未通過，簡訊未發送"_s, u"The template was rejected; not sent."_s}},
        {u"GROUP_TEMPLATE_SUBMIT_FAILED"_s,
         {u"模板提交失败，短信未发送"_s, u"範本提交失敗，簡訊未發送"_s, u"Template submission failed; not sent."_s}},
        {u"GROUP_PRESUBMIT_WITHDRAWN"_s,
         {u"商户已撤销群发，短信未发送"_s, u"商戶已撤銷群發，簡訊未發送"_s,
          u"The merchant withdrew the batch; not sent."_s}},
        {u"isv.CUSTOMER_REFUSED"_s,
         {u"号码已拒收，短信未发送"_s, u"號碼已拒收，簡訊未發送"_s, u"The number refused messages; not sent."_s}},
    };
    const auto it = reasons.find(code);
    return it == reasons.end() ? QString() : s.pick(it->zh, it->zhHant, it->en);
}

} // namespace SmsRecordTexts

// The query is a by-value parameter, so the coroutine works on its own copy whatever the caller
// does with its filters meanwhile.
QCoro::Task<SmsRecordPage> SmsRecordsApi::list(SmsRecordQuery query, int page)
{
    const JsonMap params = query.toParams(page);
    Json data;
    try {
        data = co_await Api::callSign(kListCode, params);
    } catch (const ApiException& e) {
        // Only ApiException is translated; other exceptions pass through to the awaiting caller
        // unchanged.
        throw SmsSignException::fromScriptMessage(e.message());
    }
    if (!data.isMap() || !data.mapValue().value(u"Result"_s).isMap())
        throw SmsClientException(SmsClientError::invalidResponse);
    co_return SmsRecordPage::fromJson(data.mapValue().value(u"Result"_s));
}
