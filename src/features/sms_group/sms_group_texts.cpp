/*
 * Turns the codes, states and exceptions of group SMS into sentences in Simplified Chinese,
 * Traditional Chinese or English, chosen by the S that the caller passes. State names are looked
 * up in static tables through one shared helper, which falls back to text from the caller when a
 * code is unknown. Failures arrive as exception pointers: error() rethrows them to find their type
 * and hands service errors to a chain of code comparisons. The functions keep no state between
 * calls besides tables, a pattern and a contract that are built once. Limits and sending hours
 * come in as arguments, so the wording follows the values given.
 */
#include "features/sms_group/sms_group_texts.h"

#include "core/l10n/s.h"
#include "core/net/api_exception.h"
#include "features/sms_sign/sms_sign_errors.h"
#include "features/sms_sign/sms_sign_texts.h"

#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// One text in the three languages. The tables fill it by position, so the order of the fields must
// stay Simplified, Traditional, English, the same order in which in() hands them to pick().
struct Three
{
    QString zh, zhHant, en;
    QString in(const S& s) const { return s.pick(zh, zhHant, en); }
};

// Looks a code up by exact, case-sensitive match. An unknown code returns the fallback just as it
// came, in whatever language that is, so a state added by the service still shows something
// instead of an empty label.
QString fromTable(const S& s, const QHash<QString, Three>& table, const QString& code, const QString& otherwise)
{
    const auto it = table.constFind(code);
    return it == table.constEnd() ? otherwise : it->in(s);
}

// Compares the service's code with the known ones and returns at the first match. Codes without a
// branch here end at the last line, which shows the service's own message, or the generic text if
// that message is empty.
QString serviceError(const S& s, const SmsSignException& e, const SmsGroupErrorContext& c)
{
    const QString& code = e.code();
    // These are filled into the sentences below. With the default context they are 10, 08:00 and
    // 19:50; a caller that knows the real limits has to pass its own context or the texts will
    // name the defaults.
    const QString max = QString::number(c.maxCount), start = c.submitStart, end = c.submitEnd;
    if (code == u"SMS_NOT_ADMIN")
        return s.pick(u"仅公司管理员可以进行短信营销"_s, u"僅公司管理員可以進行簡訊行銷"_s,
                      u"Only company administrators can run SMS marketing"_s);
    if (code == u"SMS_GROUP_NO_OWN_SIGN")
        return s.pick(u"需先开通自有签名，才能群发营销短信"_s, u"需先開通自有簽名，才能群發行銷簡訊"_s,
                      u"You need your own approved signature before sending marketing SMS"_s);
    if (code == u"SMS_GROUP_TEMPLATE_FULL")
        return s.pick(u"最多保存 "_s + max + u" 条模板，请先删除不用的模板"_s,
                      u"最多儲存 "_s + max + u" 則範本，請先刪除不用的範本"_s,
                      u"At most "_s + max + u" templates can be saved. Delete unused ones first."_s);
    if (code == u"SMS_GROUP_TEMPLATE_IN_USE")
        return s.pick(u"模板正在被未完成的群发使用，暂不能删除"_s, u"範本正在被未完成的群發使用，暫不能刪除"_s,
                      u"The template is used by an unfinished campaign and cannot be deleted yet"_s);
    if (code == u"SMS_UNAUTHORIZED")
        return s.pick(u"请先登录"_s, u"請先登入"_s, u"Please sign in first"_s);
    if (code == u"SMS_INTERNAL_ERROR" || code == u"SMS_DATABASE_ERROR")
        return s.pick(u"系统繁忙，请稍后重试"_s, u"系統繁忙，請稍後重試"_s,
                      u"The system is busy. Please try again later."_s);
    if (code == u"SMS_GROUP_EMPTY")
        return s.pick(u"没有可发送的会员，请调整选择"_s, u"沒有可發送的會員，請調整選擇"_s,
                      u"No members to send to. Please adjust your selection."_s);
    // The start time appears twice, as the beginning of the window and as the earliest time
    // tomorrow. With the defaults the English text reads: between 08:00 and 19:50 each day, please
    // send after 08:00 tomorrow.
    if (code == u"SMS_GROUP_OUT_OF_WINDOW")
        return s.pick(u"群发只能在每天 "_s + start + u"\u2013"_s + end + u" 发送，请明天 "_s + start
                          + u" 后再发，或者用新模板预提交"_s,
                      u"群發只能在每天 "_s + start + u"\u2013"_s + end + u" 發送，請明天 "_s + start
                          + u" 後再發，或者用新範本預提交"_s,
                      u"Broadcasts can only be sent between "_s + start + u" and "_s + end
                          + u" each day. Please send after "_s + start
                          + u" tomorrow, or pre-submit with a new template."_s);
    if (code == u"SMS_GROUP_PRECHECK_INVALID")
        return s.pick(
            u"预检结果已失效（已过期，或模板、会员名单有变动），请重新预检"_s,
            u"預檢結果已失效（已過期，或範本、會員名單有變動），請重新預檢"_s,
            u"The pre-check is no longer valid (expired, or the template or member list changed). Please run it again."_s);
    if (code == u"SMS_GROUP_PRECHECK_CHANGED")
        return s.pick(u"会员名单已变化，请重新预检后再发送"_s, u"會員名單已變化，請重新預檢後再發送"_s,
                      u"The member list has changed. Please run the pre-check again before sending."_s);
    if (code == u"SMS_GROUP_CONSENT_REQUIRED")
        return s.pick(
            u"请先勾选“已确认会员同意接收营销短信，内容由本商户负责”"_s,
            u"請先勾選「已確認會員同意接收行銷簡訊，內容由本商戶負責」"_s,
            u"Please tick the confirmation that members have agreed to receive marketing SMS and this merchant is responsible for the content."_s);
    if (code == u"SMS_GROUP_NOT_CANCELLABLE")
        return s.pick(u"该群发已通过模板审核，不能撤销"_s, u"該群發已通過範本審核，不能撤銷"_s,
                      u"This batch has passed template review and cannot be withdrawn."_s);
    if (code == u"SMS_GROUP_TEMPLATE_UNAVAILABLE")
        return s.pick(
            u"当前模板不可用（可能已被删除或状态已变化），请刷新模板列表"_s,
            u"目前範本不可用（可能已被刪除或狀態已變化），請重新整理範本列表"_s,
            u"The template is unavailable (it may have been deleted or its status changed). Please refresh the template list."_s);
    if (code == u"SMS_GROUP_TEMPLATE_INVALID") {
        // The service's message may already open with this Chinese phrase, followed by a
        // full-width or an ASCII colon. It is cut off because the phrase is added again below in
        // the user's language; otherwise it would appear twice. The anchor limits the cut to the
        // start, so the same words later in the reason stay. A message without the phrase is used
        // whole.
        static const QRegularExpression prefix(u"^模板不符合规则[：:]\\s*"_s);
        const QString reason = QString(e.message()).remove(prefix);
        return s.pick(u"模板不符合规则："_s + reason, u"範本不符合規則："_s + reason,
                      u"Template breaks a rule: "_s + reason);
    }
    if (code == u"SMS_BALANCE_NOT_ENOUGH")
        return s.pick(u"短信余额不足，请先充值"_s, u"簡訊餘額不足，請先儲值"_s,
                      u"Insufficient SMS balance. Please top up first."_s);
    if (code == u"SMS_FORBIDDEN")
        return s.pick(u"测试账套不能群发短信"_s, u"測試帳套不能群發簡訊"_s, u"Test accounts cannot send group SMS."_s);
    if (code == u"SMS_INVALID_REQUEST") {
        // The brackets belong to the detail, so an empty message leaves none behind. The message
        // itself is not translated and follows the sentence in all three languages.
        const QString detail = e.message().isEmpty() ? QString() : u"（"_s + e.message() + u"）"_s;
        return s.pick(
            u"请求的批次、模板或材料不存在或已失效（例如材料已失效），请刷新后重新选择"_s + detail,
            u"請求的批次、範本或材料不存在或已失效（例如材料已失效），請重新整理後重新選擇"_s + detail,
            u"The batch, template or material does not exist or is no longer valid (for example, the material has expired). Please refresh and choose again."_s
                + detail);
    }
    // For a code that no branch above knows, the service's message is the most exact text there
    // is.
    return e.message().isEmpty() ? SmsGroupTexts::generic(s) : e.message();
}

} // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. Only the extensions and the size are set here; the other fields keep the defaults of
// SmsSignContract. error() passes it on so that messages about a client-side failure name these
// file rules.
const SmsSignContract& SmsGroupTexts::materialContract()
{
    static const SmsSignContract contract = [] {
        SmsSignContract c;
        c.allowedExtensions = {u"jpg"_s, u"jpeg"_s, u"png"_s, u"pdf"_s};
        // 5 × 1024 × 1024 bytes, that is 5 MiB.
        c.maxBytes = 5242880;
        return c;
    }();
    return contract;
}

QString SmsGroupTexts::generic(const S& s)
{
    return s.pick(u"操作失败，请稍后重试"_s, u"操作失敗，請稍後重試"_s, u"Operation failed. Please try again later."_s);
}

// Finds the type of a stored exception by throwing it again and catching it, as an exception_ptr
// can't be inspected directly. Only service errors use the context. The handlers are tried from
// top to bottom, so a handler for a derived type has to stand before the one for its base, and the
// catch-all must stay last.
QString SmsGroupTexts::error(const S& s, const std::exception_ptr& error, const SmsGroupErrorContext& context)
{
    // Rethrowing a null pointer is undefined behaviour, so a missing exception gets the generic
    // text before the try block.
    if (!error)
        return generic(s);
    try {
        std::rethrow_exception(error);
    } catch (const SmsSignException& e) {
        return serviceError(s, e, context);
    } catch (const SmsClientException& e) {
        return SmsSignTexts::clientError(s, e.kind(), materialContract());
    } catch (const ApiException& e) {
        return e.message();
    } catch (...) {
        return generic(s);
    }
}

// The text is chosen in three steps: the table, then the service's statusText, then the bare code.
// For a known code such as DRAFT the statusText is ignored, which keeps the label in the user's
// language. A code outside the table with an empty statusText is shown as the code itself.
QString SmsGroupTexts::status(const S& s, const QString& status, const QString& statusText)
{
    static const QHash<QString, Three> states = {
        {u"DRAFT"_s, {u"草稿"_s, u"草稿"_s, u"Draft"_s}},
        {u"PENDING"_s, {u"待提交"_s, u"待提交"_s, u"Pending submission"_s}},
        {u"SUBMITTING"_s, {u"提交中"_s, u"提交中"_s, u"Submitting"_s}},
        {u"SUBMIT_FAILED"_s, {u"提交失败"_s, u"提交失敗"_s, u"Submission failed"_s}},
        {u"AUDITING"_s, {u"审核中"_s, u"審核中"_s, u"In review"_s}},
        {u"APPROVED"_s, {u"已通过"_s, u"已通過"_s, u"Approved"_s}},
        {u"REJECTED"_s, {u"已驳回"_s, u"已駁回"_s, u"Rejected"_s}},
        {u"DELETING"_s, {u"删除中"_s, u"刪除中"_s, u"Deleting"_s}},
    };
    return fromTable(s, states, status, statusText.isEmpty() ? status : statusText);
}

// State of one recipient within a batch, with the same three-step fallback as status(). A refund
// is added to the text only for the two states that end without delivery.
QString SmsGroupTexts::itemStatus(const S& s, const SmsGroupBatchItem& item)
{
    static const QHash<QString, Three> states = {
        {u"WAIT_TEMPLATE"_s, {u"等待模板审核"_s, u"等待範本審核"_s, u"Waiting for template review"_s}},
        {u"QUEUED"_s, {u"排队中"_s, u"排隊中"_s, u"Queued"_s}},
        {u"SUBMITTED"_s, {u"已提交"_s, u"已提交"_s, u"Submitted"_s}},
        {u"SUCCESS"_s, {u"成功"_s, u"成功"_s, u"Delivered"_s}},
        {u"FAILED"_s, {u"失败"_s, u"失敗"_s, u"Failed"_s}},
        {u"VOID"_s, {u"作废"_s, u"作廢"_s, u"Voided"_s}},
    };
    QString text = fromTable(s, states, item.status, item.statusText.isEmpty() ? item.status : item.statusText);
    // A failed and refunded item reads "Failed, refunded" in English. The flag is ignored for
    // other states, so a delivered item never carries the note.
    if ((item.status == u"FAILED" || item.status == u"VOID") && item.refunded)
        text += s.pick(u"，已退还"_s, u"，已退還"_s, u", refunded"_s);
    return text;
}

// Has its own table because a batch has states that an item lacks, such as SENDING or WITHDRAWN,
// and because a shared code may be worded differently: QUEUED is shorter in Chinese here than in
// itemStatus(). A change to one table does not reach the other.
QString SmsGroupTexts::batchStatus(const S& s, const QString& status, const QString& statusText)
{
    static const QHash<QString, Three> states = {
        {u"WAIT_TEMPLATE"_s, {u"等待模板审核"_s, u"等待範本審核"_s, u"Waiting for template review"_s}},
        {u"QUEUED"_s, {u"排队"_s, u"排隊"_s, u"Queued"_s}},
        {u"SENDING"_s, {u"发送中"_s, u"發送中"_s, u"Sending"_s}},
        {u"DONE"_s, {u"已完成"_s, u"已完成"_s, u"Completed"_s}},
        {u"WITHDRAWN"_s, {u"已撤销"_s, u"已撤銷"_s, u"Withdrawn"_s}},
        {u"TEMPLATE_REJECTED"_s, {u"模板被驳回"_s, u"範本被駁回"_s, u"Template rejected"_s}},
        {u"TEMPLATE_SUBMIT_FAILED"_s, {u"模板提交失败"_s, u"範本提交失敗"_s, u"Template submission failed"_s}},
        {u"STOPPED"_s, {u"已停止"_s, u"已停止"_s, u"Stopped"_s}},
    };
    return fromTable(s, states, status, statusText.isEmpty() ? status : statusText);
}

// No service text comes with these codes, so an unknown one is shown as it is.
QString SmsGroupTexts::excludeReason(const S& s, const QString& code)
{
    static const QHash<QString, Three> reasons = {
        {u"NO_MOBILE"_s, {u"无手机号"_s, u"無手機號"_s, u"No mobile number"_s}},
        {u"INVALID_MOBILE"_s, {u"手机号格式不正确"_s, u"手機號格式不正確"_s, u"Invalid mobile number"_s}},
        {u"DUPLICATE_MOBILE"_s, {u"手机号重复"_s, u"手機號重複"_s, u"Duplicate mobile number"_s}},
        {u"UNSUBSCRIBED"_s, {u"已退订"_s, u"已退訂"_s, u"Unsubscribed"_s}},
        {u"FREQ_LIMIT"_s, {u"24 小时内已群发过"_s, u"24 小時內已群發過"_s, u"Already sent within 24 hours"_s}},
    };
    return fromTable(s, reasons, code, code);
}

// Only the length message uses the rules, and the limit it names covers the body and the ending
// together. The switch has no default label, so a compiler that checks enum switches can report a
// new issue without a text; at run time such a value would give an empty string.
QString SmsGroupTexts::issue(const S& s, SmsGroupContentIssue issue, const SmsGroupRules& rules)
{
    const QString max = QString::number(rules.maxLength);
    switch (issue) {
    case SmsGroupContentIssue::empty:
        return s.pick(u"请输入短信正文"_s, u"請輸入簡訊正文"_s, u"Enter the message body"_s);
    case SmsGroupContentIssue::tooLong:
        return s.pick(u"正文加结尾不能超过 "_s + max + u" 字"_s, u"正文加結尾不能超過 "_s + max + u" 字"_s,
                      u"Body plus ending cannot exceed "_s + max + u" characters"_s);
    case SmsGroupContentIssue::variable:
        return s.pick(u"正文不能包含变量写法（暂不支持变量）"_s, u"正文不能包含變數寫法（暫不支援變數）"_s,
                      u"The body cannot contain variable placeholders (not supported)"_s);
    case SmsGroupContentIssue::brackets:
        return s.pick(u"正文不能包含【】或 []"_s, u"正文不能包含【】或 []"_s, u"The body cannot contain 【】 or []"_s);
    case SmsGroupContentIssue::url:
        return s.pick(u"正文不能包含网址"_s, u"正文不能包含網址"_s, u"The body cannot contain a URL"_s);
    case SmsGroupContentIssue::phone:
        return s.pick(u"正文不能包含手机号或座机号"_s, u"正文不能包含手機號或座機號"_s,
                      u"The body cannot contain a phone number"_s);
    case SmsGroupContentIssue::contact:
        return s.pick(u"正文不能包含微信号、QQ 号或 5 位以上连续数字"_s,
                      u"正文不能包含微信號、QQ 號或 5 位以上連續數字"_s,
                      u"The body cannot contain WeChat/QQ IDs or 5+ consecutive digits"_s);
    case SmsGroupContentIssue::separator:
        return s.pick(u"正文不能包含“|#|”"_s, u"正文不能包含「|#|」"_s, u"The body cannot contain \"|#|\""_s);
    case SmsGroupContentIssue::newline:
        return s.pick(u"正文不能包含换行"_s, u"正文不能包含換行"_s, u"The body cannot contain line breaks"_s);
    }
    return QString();
}

// The order of the checks matters. A repeated confirmation is reported first, whatever state the
// batch is in, so that the user learns there was no second charge. Next comes a batch still
// waiting for its template. Any other status is worded as queued, with the number of recipients.
QString SmsGroupTexts::confirmed(const S& s, const SmsGroupConfirmResult& r)
{
    const QString& id = r.batchId;
    if (r.replayed) {
        const QString status = r.statusText.isEmpty() ? r.status : r.statusText;
        return s.pick(u"这个批次已经确认过，没有重复扣费（批次 "_s + id + u"，状态："_s + status + u"）"_s,
                      u"這個批次已經確認過，沒有重複扣費（批次 "_s + id + u"，狀態："_s + status + u"）"_s,
                      u"This batch was already confirmed and you were not charged again (batch "_s + id
                          + u", status: "_s + status + u")."_s);
    }
    if (r.status == u"WAIT_TEMPLATE")
        return s.pick(u"已预提交，模板审核通过后自动发送（批次 "_s + id + u"）"_s,
                      u"已預提交，範本審核通過後自動發送（批次 "_s + id + u"）"_s,
                      u"Pre-submitted. It will be sent automatically once the template is approved (batch "_s + id
                          + u")."_s);
    const QString n = QString::number(r.recipientCount);
    return s.pick(u"已提交，"_s + n + u" 位会员排队发送（批次 "_s + id + u"）"_s,
                  u"已提交，"_s + n + u" 位會員排隊發送（批次 "_s + id + u"）"_s,
                  u"Submitted. "_s + n + u" members are queued (batch "_s + id + u")."_s);
}

// Falls back like status(): the table first, then the service's sourceText, then the bare source
// code.
QString SmsGroupTexts::unsubSource(const S& s, const SmsGroupUnsub& entry)
{
    static const QHash<QString, Three> sources = {
        {u"ADMIN"_s, {u"商户手工登记"_s, u"商戶手工登記"_s, u"Added by merchant"_s}},
        {u"PROVIDER_REFUSED"_s, {u"阿里云拒收"_s, u"阿里雲拒收"_s, u"Refused by provider"_s}},
        {u"SMS_REPLY"_s, {u"回复退订"_s, u"回覆退訂"_s, u"Unsubscribed by reply"_s}},
    };
    return fromTable(s, sources, entry.source, entry.sourceText.isEmpty() ? entry.source : entry.sourceText);
}

// Recognises the daily limit by words in the service's code or message instead of by one exact
// code. Every other failure, and a null pointer too, goes on to error() with the default context.
QString SmsGroupTexts::unsubError(const S& s, const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const SmsSignException& e) {
        // Joining both parts lets one search cover them, and the space keeps a word from being
        // formed across the seam. The search is case-sensitive, so only DAILY in capitals matches.
        const QString text = e.code() + u' ' + e.message();
        if (text.contains(u"DAILY") || text.contains(u"今日") || text.contains(u"次数"))
            return s.pick(u"今日次数已用完，请明天再登记"_s, u"今日次數已用完，請明天再登記"_s,
                          u"The daily limit is used up. Try again tomorrow."_s);
    } catch (...) {}
    // Reached after the empty catch-all as well: the exception_ptr still holds the exception, so
    // error() can rethrow it. The namespace must be written out because the parameter named error
    // hides the function.
    return SmsGroupTexts::error(s, error);
}

// Hours in the hint come from two places. The carrier and review hours are fixed in the sentences,
// while the start and end of the window are taken from the list. With 08:00 and 19:50 there, a
// template approved at 20:30 is described as sent at 08:00 the next day.
QString SmsGroupTexts::hint(const S& s, SmsGroupMode mode, const SmsGroupTemplateList& list)
{
    const QString& start = list.submitStart;
    const QString& end = list.submitEnd;
    if (mode == SmsGroupMode::now)
        return s.pick(
            u"推广短信 20:00\u20138:00 会被运营商拦截，群发请在 "_s + start + u"\u2013"_s + end + u" 发送。"_s,
            u"推廣簡訊 20:00\u20138:00 會被電信商攔截，群發請在 "_s + start + u"\u2013"_s + end + u" 發送。"_s,
            u"Promotional SMS sent between 20:00 and 8:00 is blocked by carriers. Please send between "_s + start
                + u" and "_s + end + u"."_s);
    return s.pick(
        u"模板审核约 2 小时（9:00\u201321:00，节假日顺延）。通过后自动发送；"_s + end + u" 后通过的，次日 "_s + start
            + u" 发送。"_s,
        u"範本審核約 2 小時（9:00\u201321:00，假日順延）。通過後自動發送；"_s + end + u" 後通過的，次日 "_s + start
            + u" 發送。"_s,
        u"Template review takes about 2 hours (9:00\u201321:00, delayed on holidays). It is sent automatically once approved; if approved after "_s
            + end + u", it is sent at "_s + start + u" the next day."_s);
}
