/*
 * Turns the service's JSON answers into typed records and works out a few facts from them. A whole
 * answer is first unwrapped by result(), a nested value goes through map(), and the small readers
 * then convert each field; lists are built by recordsOf, which calls the element's own fromJson.
 * Nothing here reports a malformed answer: it ends up as a record full of defaults, so a caller
 * that depends on a field has to test it. The clock decisions for pre-checks and batches rest on
 * minutesOfDay, and the unsubscribe check rests on normalizeUnsubMobile, which the request side
 * also applies before sending.
 */
#include "features/sms_group/sms_group_records.h"

#include "core/model/j.h"
#include "features/sms_sign/sms_validators.h"

#include <QRegularExpression>
#include <cmath>

using namespace Qt::StringLiterals;
namespace R = SmsGroupRead;

JsonMap SmsGroupRead::map(const Json& value)
{
    // Any other type becomes an empty map, so callers can chain value() lookups without testing
    // the type at each level.
    return value.isMap() ? value.mapValue().shallowCopy() : JsonMap();
}

QString SmsGroupRead::textA(const Json& value)
{
    if (value.isNull())
        return QString();
    if (value.isBool())
        return value.boolValue() ? u"true"_s : u"false"_s;
    // Maps and lists come back as their JSON text here, whereas textB drops them; this is the main
    // difference between the two readers.
    if (value.isMap() || value.isList())
        return value.encodeText();
    return J::str(value);
}

QString SmsGroupRead::textB(const Json& value)
{
    if (value.isMap() || value.isList())
        return QString();
    return textA(value);
}

// Integers pass unchanged, reals lose their fraction, and everything else is parsed from its text.
// So " 42 " gives 42, while "12.5", "", a truth value, a null or a list gives the fallback.
qint64 SmsGroupRead::whole(const Json& value, qint64 fallback)
{
    if (value.isInt())
        return value.intValue();
    if (value.isReal()) {
        const double d = value.realValue();
        // Truncation goes toward zero: 12.9 becomes 12 and -3.7 becomes -3. NaN and infinity have
        // no integer value, so they take the fallback.
        return std::isfinite(d) ? qint64(std::trunc(d)) : fallback;
    }
    bool ok = false;
    const qint64 n = textA(value).trimmed().toLongLong(&ok);
    return ok ? n : fallback;
}

bool SmsGroupRead::truth(const Json& value)
{
    if (value.isBool())
        return value.boolValue();
    // The comparison is exact, so the texts "TRUE" and "1" count as false although the number 1
    // counts as true.
    if (value.isString())
        return value.stringValue() == u"true";
    if (value.isInt())
        return value.intValue() == 1;
    if (value.isReal())
        return value.realValue() == 1.0;
    return false;
}

QStringList SmsGroupRead::texts(const Json& value)
{
    QStringList out;
    if (!value.isList())
        return out;
    // A null item is kept as the word "null" instead of the empty text textA would give, so the
    // output has as many entries as the input list.
    for (const Json& item : value.listValue())
        out << (item.isNull() ? u"null"_s : textA(item));
    return out;
}

// Both steps go through map(), so an answer that is no map, or one whose "Result" is missing or of
// another type, gives an empty map and each field read from it takes its default.
JsonMap SmsGroupRead::result(const Json& data)
{
    return map(map(data).value(u"Result"_s));
}

namespace {

// Needs a static T::fromJson. Items are not filtered: one that is no map still adds a record with
// default fields, so the list keeps the length and order the server sent. A value that is no list
// gives an empty list.
template <typename T> QList<T> recordsOf(const Json& value)
{
    QList<T> out;
    if (!value.isList())
        return out;
    for (const Json& item : value.listValue())
        out << T::fromJson(item);
    return out;
}

// Returns a copy, so a caller may pass a field's current value as the fallback and assign the
// result to that same field. The defaults declared in the header survive an empty or missing text
// this way.
QString orDefault(const QString& text, const QString& fallback)
{
    return text.isEmpty() ? fallback : text;
}

// Folds empty text into "no value", so an optional filled through this function never holds an
// empty string.
std::optional<QString> orNone(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

// Starts from a record that already has its defaults and overwrites them, so a missing rule set
// and an empty one give the same limits.
SmsGroupRules SmsGroupRules::fromJson(const Json& value)
{
    SmsGroupRules r;
    if (!value.isMap())
        return r;
    const JsonMap m = value.mapValue();
    r.maxLength = R::whole(m.value(u"MaxLength"_s), 500);
    r.suffixText = orDefault(R::textA(m.value(u"SuffixText"_s)), r.suffixText);
    r.forbiddenRules = R::texts(m.value(u"ForbiddenRules"_s));
    return r;
}

SmsGroupTemplate SmsGroupTemplate::fromJson(const Json& value)
{
    const JsonMap m = R::map(value);
    SmsGroupTemplate t;
    t.id = R::textA(m.value(u"Id"_s));
    t.signId = R::textA(m.value(u"SignId"_s));
    t.signName = R::textA(m.value(u"SignName"_s));
    t.content = R::textA(m.value(u"Content"_s));
    t.preview = R::textA(m.value(u"Preview"_s));
    t.status = R::textA(m.value(u"Status"_s));
    t.statusText = R::textA(m.value(u"StatusText"_s));
    // The reason is present only when it has text, so testing the optional is enough to decide
    // whether there is one.
    t.auditReason = orNone(R::textA(m.value(u"AuditReason"_s)));
    t.materialIds = R::texts(m.value(u"MaterialIds"_s));
    t.charCount = R::whole(m.value(u"CharCount"_s));
    t.segments = R::whole(m.value(u"Segments"_s));
    t.canSend = R::truth(m.value(u"CanSend"_s));
    t.canDelete = R::truth(m.value(u"CanDelete"_s));
    return t;
}

SmsGroupTemplateList SmsGroupTemplateList::fromJson(const Json& data)
{
    const JsonMap m = R::result(data);
    SmsGroupTemplateList l;
    l.templates = recordsOf<SmsGroupTemplate>(m.value(u"Templates"_s));
    l.savedCount = R::whole(m.value(u"SavedCount"_s));
    l.maxCount = R::whole(m.value(u"MaxCount"_s), 10);
    l.materialMax = R::whole(m.value(u"MaterialMax"_s), 5);
    l.rules = SmsGroupRules::fromJson(m.value(u"Rules"_s));
    l.consentTextVer = R::textA(m.value(u"ConsentTextVer"_s));
    // The window's two ends fall back separately: an answer with only Start set to "09:00" gives
    // 09:00 to 19:50.
    const JsonMap window = R::map(m.value(u"SubmitWindow"_s));
    l.submitStart = orDefault(R::textA(window.value(u"Start"_s)), l.submitStart);
    l.submitEnd = orDefault(R::textA(window.value(u"End"_s)), l.submitEnd);
    l.activeSignId = orNone(R::textA(m.value(u"ActiveSignId"_s)));
    l.activeSignName = orNone(R::textA(m.value(u"ActiveSignName"_s)));
    return l;
}

qint64 SmsGroupPrecheck::excludedTotal() const
{
    qint64 sum = 0;
    for (const auto& [reason, count] : excluded)
        sum += count;
    return sum;
}

// Uses the server's time from the same answer, not the local clock. With a deadline of 19:50
// (minute 1190) it turns true at 19:30 (minute 1170) and stays true once the deadline has passed.
// If either time can't be read the result is false.
bool SmsGroupPrecheck::nearDeadline() const
{
    const std::optional<int> now = minutesOfDay(serverTime), deadline = minutesOfDay(submitDeadline);
    return now && deadline && *now >= *deadline - 20;
}

SmsGroupPrecheck SmsGroupPrecheck::fromJson(const Json& data)
{
    const JsonMap m = R::result(data);
    SmsGroupPrecheck p;
    p.batchId = R::textA(m.value(u"BatchId"_s));
    p.token = R::textA(m.value(u"Token"_s));
    p.expireTime = R::textA(m.value(u"ExpireTime"_s));
    p.candidateCount = R::whole(m.value(u"CandidateCount"_s));
    p.recipientCount = R::whole(m.value(u"RecipientCount"_s));
    const JsonMap excluded = R::map(m.value(u"Excluded"_s));
    // Walks the fixed list of reasons, not the server's keys. The order is therefore stable, a
    // reason the server omits appears with 0, and a reason outside the list is dropped and does
    // not count in excludedTotal().
    for (const QString& reason : kExcludeReasons)
        p.excluded.append({reason, R::whole(excluded.value(reason))});
    p.preview = R::textA(m.value(u"Preview"_s));
    p.charCount = R::whole(m.value(u"CharCount"_s));
    p.segments = R::whole(m.value(u"Segments"_s));
    p.totalSegments = R::whole(m.value(u"TotalSegments"_s));
    p.balance = R::whole(m.value(u"Balance"_s));
    p.affordable = R::truth(m.value(u"Affordable"_s));
    p.submitDeadline = R::textA(m.value(u"SubmitDeadline"_s));
    p.serverTime = R::textA(m.value(u"ServerTime"_s));
    p.urgencyWordHits = R::texts(m.value(u"UrgencyWordHits"_s));
    return p;
}

SmsGroupConfirmResult SmsGroupConfirmResult::fromJson(const Json& data)
{
    const JsonMap m = R::result(data);
    SmsGroupConfirmResult c;
    c.batchId = R::textA(m.value(u"BatchId"_s));
    c.status = R::textA(m.value(u"Status"_s));
    c.statusText = R::textA(m.value(u"StatusText"_s));
    c.recipientCount = R::whole(m.value(u"RecipientCount"_s));
    c.replayed = R::truth(m.value(u"Replayed"_s));
    return c;
}

// In these three states the target is every segment of the batch; in any other state it is the
// failed count. The status is compared as exact text, so a new state that returns everything has
// to be added here.
qint64 SmsGroupBatch::refundTarget() const
{
    if (status == u"WITHDRAWN" || status == u"TEMPLATE_REJECTED" || status == u"TEMPLATE_SUBMIT_FAILED")
        return totalSegments;
    return failedCount;
}

bool SmsGroupBatch::refunding() const
{
    const qint64 target = refundTarget();
    // A withdrawn batch of 120 segments with 80 refunded is still refunding; at 120 it is done.
    // The test for a positive target keeps a batch with nothing to give back from counting.
    return target > 0 && refundedSegments < target;
}

// Tells whether the rest of a batch falls outside the sending window. The window includes its
// start and excludes its end, and a window that can't be read gives false.
bool SmsGroupBatch::continuesNextDay(const QDateTime& now, const QString& windowStart, const QString& windowEnd) const
{
    if (status != u"QUEUED" && status != u"SENDING")
        return false;
    const std::optional<int> start = minutesOfDay(windowStart), end = minutesOfDay(windowEnd);
    if (!start || !end)
        return false;
    // A queued batch with a readable release time is decided by that time alone, without the clock
    // or the counts. For 08:00 to 19:50 a release at 19:50 or 07:59 gives true and one at 08:00
    // gives false. Without a readable release time the checks below decide.
    if (status == u"QUEUED") {
        if (const std::optional<int> release = minutesOfDay(releaseTime))
            return *release >= *end || *release < *start;
    }
    // Once everything has been submitted nothing is left to continue; a batch with no recipients
    // also stops here.
    if (submittedCount >= recipientCount)
        return false;
    // The window texts carry no zone, so the moment is converted to this machine's local time
    // before its minute is compared with them.
    const QTime local = now.toLocalTime().time();
    const int minute = local.hour() * 60 + local.minute();
    return minute >= *end || minute < *start;
}

// Texts are read with textB, so a map or list sent in place of a text leaves the field empty
// instead of filling it with JSON.
SmsGroupBatch SmsGroupBatch::fromJson(const Json& value)
{
    const JsonMap m = R::map(value);
    SmsGroupBatch b;
    b.id = R::textB(m.value(u"Id"_s));
    b.createTime = R::textB(m.value(u"CreateTime"_s));
    b.status = R::textB(m.value(u"Status"_s));
    b.statusText = R::textB(m.value(u"StatusText"_s));
    b.confirmMode = R::textB(m.value(u"ConfirmMode"_s));
    b.preview = R::textB(m.value(u"Preview"_s));
    b.content = R::textB(m.value(u"Content"_s));
    b.recipientCount = R::whole(m.value(u"RecipientCount"_s));
    b.totalSegments = R::whole(m.value(u"TotalSegments"_s));
    b.submittedCount = R::whole(m.value(u"SubmittedCount"_s));
    b.successCount = R::whole(m.value(u"SuccessCount"_s));
    b.failedCount = R::whole(m.value(u"FailedCount"_s));
    b.refundedSegments = R::whole(m.value(u"RefundedSegments"_s));
    b.confirmTime = R::textB(m.value(u"ConfirmTime"_s));
    b.releaseTime = R::textB(m.value(u"ReleaseTime"_s));
    b.creatorName = R::textB(m.value(u"CreatorName"_s));
    b.consentUserName = R::textB(m.value(u"ConsentUserName"_s));
    b.consentTime = R::textB(m.value(u"ConsentTime"_s));
    b.stopReason = R::textB(m.value(u"StopReason"_s));
    // Unlike the pre-check, this keeps whatever reasons the server sent, so the list may be empty
    // or hold codes outside kExcludeReasons.
    if (const Json excluded = m.value(u"Excluded"_s); excluded.isMap())
        for (const auto& [key, count] : excluded.mapValue())
            b.excluded.append({key, R::whole(count)});
    return b;
}

// The page number defaults to 1 but the page count to 0, so an answer without paging figures makes
// hasMore() false and loading stops.
SmsGroupBatchPage SmsGroupBatchPage::fromJson(const Json& data)
{
    const JsonMap m = R::result(data);
    SmsGroupBatchPage p;
    p.page = R::whole(m.value(u"Page"_s), 1);
    p.total = R::whole(m.value(u"Total"_s));
    p.totalPages = R::whole(m.value(u"TotalPages"_s));
    p.items = recordsOf<SmsGroupBatch>(m.value(u"Items"_s));
    return p;
}

SmsGroupBatchItem SmsGroupBatchItem::fromJson(const Json& value)
{
    const JsonMap m = R::map(value);
    SmsGroupBatchItem i;
    i.seq = R::whole(m.value(u"Seq"_s));
    i.mobile = R::textB(m.value(u"Mobile"_s));
    i.status = R::textB(m.value(u"Status"_s));
    i.statusText = R::textB(m.value(u"StatusText"_s));
    i.refunded = R::truth(m.value(u"Refunded"_s));
    i.failReason = R::textB(m.value(u"FailReason"_s));
    return i;
}

// The paging figures belong to the recipient items, not to the batch. A missing "Batch" still
// gives a batch record, with an empty id.
SmsGroupBatchDetail SmsGroupBatchDetail::fromJson(const Json& data)
{
    const JsonMap m = R::result(data);
    SmsGroupBatchDetail d;
    d.batch = SmsGroupBatch::fromJson(m.value(u"Batch"_s));
    d.page = R::whole(m.value(u"Page"_s), 1);
    d.total = R::whole(m.value(u"Total"_s));
    d.totalPages = R::whole(m.value(u"TotalPages"_s));
    d.items = recordsOf<SmsGroupBatchItem>(m.value(u"Items"_s));
    return d;
}

SmsGroupCancelResult SmsGroupCancelResult::fromJson(const Json& data)
{
    SmsGroupCancelResult c;
    c.refundSegments = R::whole(R::result(data).value(u"RefundSegments"_s));
    return c;
}

SmsGroupMaterial SmsGroupMaterial::fromJson(const Json& value)
{
    const JsonMap m = R::map(value);
    SmsGroupMaterial x;
    x.id = R::textA(m.value(u"Id"_s));
    x.name = R::textA(m.value(u"Name"_s));
    x.fileName = R::textA(m.value(u"FileName"_s));
    x.fileSize = R::whole(m.value(u"FileSize"_s));
    x.status = R::textA(m.value(u"Status"_s));
    return x;
}

SmsGroupMaterialPage SmsGroupMaterialPage::fromJson(const Json& data)
{
    SmsGroupMaterialPage p;
    p.items = recordsOf<SmsGroupMaterial>(R::result(data).value(u"Items"_s));
    return p;
}

// Status is spelled with a capital while the other keys start in lower case; the lookups depend on
// that exact spelling. A missing part is left as empty text.
SmsGroupUploadConfig SmsGroupUploadConfig::fromJson(const Json& data)
{
    const JsonMap m = R::result(data);
    SmsGroupUploadConfig c;
    c.status = R::textA(m.value(u"Status"_s));
    c.host = R::textA(m.value(u"host"_s));
    c.policy = R::textA(m.value(u"policy"_s));
    c.signature = R::textA(m.value(u"signature"_s));
    c.accessKeyId = R::textA(m.value(u"accessKeyId"_s));
    c.objectKey = R::textA(m.value(u"objectKey"_s));
    return c;
}

SmsGroupUnsub SmsGroupUnsub::fromJson(const Json& value)
{
    const JsonMap m = R::map(value);
    SmsGroupUnsub u;
    u.id = R::textB(m.value(u"Id"_s));
    u.mobile = R::textB(m.value(u"Mobile"_s));
    u.source = R::textB(m.value(u"Source"_s));
    u.sourceText = R::textB(m.value(u"SourceText"_s));
    u.remark = R::textB(m.value(u"Remark"_s));
    u.createTime = R::textB(m.value(u"CreateTime"_s));
    return u;
}

SmsGroupUnsubPage SmsGroupUnsubPage::fromJson(const Json& data)
{
    const JsonMap m = R::result(data);
    SmsGroupUnsubPage p;
    p.page = R::whole(m.value(u"Page"_s), 1);
    p.total = R::whole(m.value(u"Total"_s));
    p.totalPages = R::whole(m.value(u"TotalPages"_s));
    p.items = recordsOf<SmsGroupUnsub>(m.value(u"Items"_s));
    return p;
}

std::optional<int> minutesOfDay(const QString& text)
{
    // Compiled once and reused. The pattern is tied to the end of the text but not to its start,
    // so a date in front is skipped; seconds are matched but not captured.
    static const QRegularExpression time(u"(\\d{1,2}):(\\d{2})(?::\\d{2})?\\s*$"_s);
    const QRegularExpressionMatch m = time.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // "2024-05-01 18:30:00" gives 18 * 60 + 30 = 1110, and "7:05" gives 425.
    return m.captured(1).toInt() * 60 + m.captured(2).toInt();
}

std::optional<QString> normalizeUnsubMobile(const QString& mobile)
{
    QString digits;
    for (const QChar c : mobile)
        if (!c.isSpace() && c != u'-')
            digits += c;
    // Runs after the blanks and dashes are gone, so "+86" is recognised even when it was typed
    // with spaces inside. Other prefixes such as "0086" stay and make the pattern below fail.
    if (digits.startsWith(u"+86"))
        digits.remove(0, 3);
    // Eleven digits in all: a 1, a digit from 3 to 9, then nine more.
    static const QRegularExpression valid(u"^1[3-9]\\d{9}$"_s);
    if (!valid.match(digits).hasMatch())
        return std::nullopt;
    return digits;
}

// Reports one issue at a time, the mobile number first, so a long remark shows up only once the
// number is valid.
std::optional<SmsGroupUnsubIssue> validateUnsub(const QString& mobile, const QString& remark)
{
    if (!normalizeUnsubMobile(mobile))
        return SmsGroupUnsubIssue::mobileInvalid;
    // Counts code points, not QString's UTF-16 units, so an emoji made of a surrogate pair counts
    // once. Exactly 200 is accepted and 201 is refused.
    if (SmsValidators::codePoints(remark) > 200)
        return SmsGroupUnsubIssue::remarkTooLong;
    return std::nullopt;
}
