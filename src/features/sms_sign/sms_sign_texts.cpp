/*
 * Turns the area's codes, errors and view states into display text in Simplified Chinese,
 * Traditional Chinese or English. Fixed codes are looked up in tables of three wordings, while
 * texts with inserted values are put together in a switch; in both cases S::pick makes the final
 * choice of language. Limits quoted in messages come from the SmsSignContract passed in, so they
 * follow the contract instead of being repeated here. Codes missing from a table remain visible in
 * the result, and errors without a usable description end in one generic sentence.
 */
#include "features/sms_sign/sms_sign_texts.h"

#include "core/l10n/s.h"
#include "core/net/api_exception.h"
#include "features/sms_sign/sms_sign_errors.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// One entry of the lookup tables. It keeps all the wordings and picks at the time of the call, so
// a table built once still answers correctly after the language changes. The order is Simplified,
// Traditional, English, the same as the arguments of pick; all are strings, so a mix-up would
// compile.
struct Three
{
    QString zh, zhHant, en;
    QString in(const S& s) const { return s.pick(zh, zhHant, en); }
};

} // namespace

QString SmsSignTexts::generic(const S& s)
{
    return s.pick(u"操作失败，请稍后重试"_s, u"操作失敗，請稍後重試"_s,
                  u"The operation failed. Please try again later."_s);
}

// Joins the extensions for display, so a list of jpg and png reads "jpg / png". An empty list
// gives an empty string.
QString SmsSignTexts::formats(const SmsSignContract& contract)
{
    return contract.allowedExtensions.join(u" / "_s);
}

// The format list and size limit are prepared before the switch because several wordings share
// them; only badExtension and tooLarge use them.
QString SmsSignTexts::clientError(const S& s, SmsClientError kind, const SmsSignContract& contract)
{
    const QString f = formats(contract);
    // Rounds bytes up to whole MB by adding one less than a MB before the integer division. A
    // limit of 5242880 gives 5, and 5242881 gives 6, so the number shown is never below the real
    // limit.
    const QString n = QString::number((contract.maxBytes + 1048575) / 1048576);
    switch (kind) {
    case SmsClientError::badExtension:
        return s.pick(u"不支持的文件格式，仅支持 "_s + f, u"不支援的檔案格式，僅支援 "_s + f,
                      u"Unsupported file format. Only "_s + f + u" are supported."_s);
    case SmsClientError::tooLarge:
        return s.pick(u"文件超过 "_s + n + u" MB 上限"_s, u"檔案超過 "_s + n + u" MB 上限"_s,
                      u"The file is larger than "_s + n + u" MB"_s);
    case SmsClientError::emptyFile:
        return s.pick(u"文件为空"_s, u"檔案為空"_s, u"The file is empty"_s);
    case SmsClientError::unsafeUploadHost:
        return s.pick(u"上传地址不安全，已停止上传，请重试或联系客服"_s,
                      u"上傳位址不安全，已停止上傳，請重試或聯絡客服"_s,
                      u"The upload address is not trusted. Upload stopped. Retry or contact customer service."_s);
    case SmsClientError::uploadConfigFailed:
        return s.pick(u"准备上传失败，请重试"_s, u"準備上傳失敗，請重試"_s,
                      u"Could not prepare the upload. Please retry."_s);
    case SmsClientError::uploadConfigTimeout:
        return s.pick(u"准备上传超时，请重试"_s, u"準備上傳逾時，請重試"_s,
                      u"Preparing the upload timed out. Please retry."_s);
    case SmsClientError::uploadFailed:
        return s.pick(u"上传失败，请检查网络后重试"_s, u"上傳失敗，請檢查網路後重試"_s,
                      u"Upload failed. Check your network and retry."_s);
    case SmsClientError::insecureEndpoint:
        return s.pick(u"签名接口地址必须使用 HTTPS"_s, u"簽名介面位址必須使用 HTTPS"_s,
                      u"The signature service address must use HTTPS"_s);
    case SmsClientError::invalidResponse:
        return s.pick(u"服务返回的数据不正确，请稍后重试"_s, u"服務回傳的資料不正確，請稍後重試"_s,
                      u"The service returned unexpected data. Please try again later."_s);
    case SmsClientError::formInvalid:
        return s.pick(u"资料不完整或格式不正确，请检查后重试"_s, u"資料不完整或格式不正確，請檢查後重試"_s,
                      u"The details are incomplete or invalid. Please check and retry."_s);
    }
    // Reached only by a value with no case above. With no default label, a compiler can warn when
    // a new error kind is added without a text.
    return generic(s);
}

// Finds the text by rethrowing the stored exception and letting the catch clauses sort it by type.
// Client errors get a translated text of their own, whereas service errors show the message they
// carry, in whatever language it arrived.
QString SmsSignTexts::error(const S& s, const std::exception_ptr& error, const SmsSignContract& contract)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so this test has to come before the
    // try.
    if (!error)
        return generic(s);
    try {
        std::rethrow_exception(error);
    } catch (const SmsClientException& e) {
        return clientError(s, e.kind(), contract);
    } catch (const SmsSignException& e) {
        // A refusal may arrive without a message, and an empty error line would tell the user
        // nothing.
        return e.message().isEmpty() ? generic(s) : e.message();
    } catch (const ApiException& e) {
        // SmsSignApi converts the ApiException of its own sends, so this clause serves errors
        // raised by other calls.
        return e.message();
    } catch (...) {
        // Keeps the rethrown exception from escaping into the code that is only asking for a text.
        return generic(s);
    }
}

QString SmsSignTexts::slotName(const S& s, const QString& code)
{
    // Built on the first call and shared by later ones. The keys are the service's slot codes and
    // must match exactly, including case.
    static const QHash<QString, Three> names = {
        {u"BUSINESS_LICENSE"_s, {u"营业执照"_s, u"營業執照"_s, u"Business license"_s}},
        {u"LEGAL_REPRESENTATIVE_ID_PORTRAIT"_s,
         {u"法定代表人证件 人像面"_s, u"法定代表人證件 人像面"_s, u"Legal representative ID: portrait side"_s}},
        {u"LEGAL_REPRESENTATIVE_ID_NATIONAL_EMBLEM"_s,
         {u"法定代表人证件 国徽面"_s, u"法定代表人證件 國徽面"_s, u"Legal representative ID: emblem side"_s}},
        {u"QUALIFICATION_ADMIN_ID_PORTRAIT"_s,
         {u"资质管理员证件 人像面"_s, u"資質管理員證件 人像面"_s, u"Administrator ID: portrait side"_s}},
        {u"QUALIFICATION_ADMIN_ID_NATIONAL_EMBLEM"_s,
         {u"资质管理员证件 国徽面"_s, u"資質管理員證件 國徽面"_s, u"Administrator ID: emblem side"_s}},
        {u"AUTHORIZATION_LETTER"_s, {u"委托授权书"_s, u"委託授權書"_s, u"Authorization letter"_s}},
    };
    const auto it = names.constFind(code);
    // A slot code without an entry is returned unchanged, so a newly introduced slot still has a
    // label.
    return it == names.constEnd() ? code : it->in(s);
}

// Both length bounds are read from the contract: with 2 and 12 the English text says "must be 2 to
// 12 characters".
QString SmsSignTexts::signNameIssue(const S& s, SmsSignNameIssue issue, const SmsSignContract& contract)
{
    const QString min = QString::number(contract.signNameMinLength), max = QString::number(contract.signNameMaxLength);
    switch (issue) {
    case SmsSignNameIssue::empty:
        return s.pick(u"请填写此项"_s, u"請填寫此項"_s, u"This field is required"_s);
    case SmsSignNameIssue::length:
        return s.pick(u"签名名称需为 "_s + min + u" 到 "_s + max + u" 个字"_s,
                      u"簽名名稱需為 "_s + min + u" 到 "_s + max + u" 個字"_s,
                      u"The signature name must be "_s + min + u" to "_s + max + u" characters"_s);
    case SmsSignNameIssue::characters:
        return s.pick(u"只能包含中文、字母和数字"_s, u"只能包含中文、字母和數字"_s,
                      u"Only Chinese characters, letters and digits are allowed"_s);
    case SmsSignNameIssue::forbiddenWord:
        return s.pick(u"不能包含“测试”或 test"_s, u"不能包含「測試」或 test"_s,
                      u"It cannot contain test or its Chinese equivalent"_s);
    }
    // A value outside the cases above yields an empty string, not the generic failure text.
    return QString();
}

// Names the step an application has reached, which is finer than its status: QUALIFICATION and
// SIGN_REVIEW are separate steps here, while the status table has a single PROCESSING.
QString SmsSignTexts::stage(const S& s, const QString& stage)
{
    static const QHash<QString, Three> stages = {
        {u"DRAFT"_s, {u"资料填写中"_s, u"資料填寫中"_s, u"Filling in details"_s}},
        {u"QUEUED"_s, {u"排队中"_s, u"排隊中"_s, u"Queued"_s}},
        {u"QUALIFICATION"_s, {u"企业资质审核中"_s, u"企業資質審核中"_s, u"Company qualification under review"_s}},
        {u"AUTHORIZATION"_s, {u"委托授权书审核中"_s, u"委託授權書審核中"_s, u"Authorization letter under review"_s}},
        {u"SIGN_REVIEW"_s, {u"签名审核中"_s, u"簽名審核中"_s, u"Signature under review"_s}},
        {u"CARRIER_REPORT"_s, {u"运营商报备中"_s, u"電信業者報備中"_s, u"Carrier filing in progress"_s}},
        {u"CORRECTION_REQUIRED"_s, {u"需要补正"_s, u"需要補正"_s, u"Correction required"_s}},
        {u"AVAILABLE"_s, {u"已生效"_s, u"已生效"_s, u"Active"_s}},
        {u"CANCELLED"_s, {u"已作废"_s, u"已作廢"_s, u"Cancelled"_s}},
    };
    const auto it = stages.constFind(stage);
    if (it != stages.constEnd())
        return it->in(s);
    // The raw code is kept inside the sentence, so a stage such as PAUSED would read "Unknown
    // stage (PAUSED)" and can still be reported.
    return s.pick(u"未知阶段（"_s + stage + u"）"_s, u"未知階段（"_s + stage + u"）"_s,
                  u"Unknown stage ("_s + stage + u")"_s);
}

// Kept apart from the stage table because a code found in both can need different words: DRAFT is
// "Draft" as a status but "Filling in details" as a stage.
QString SmsSignTexts::status(const S& s, const QString& status)
{
    static const QHash<QString, Three> states = {
        {u"DRAFT"_s, {u"草稿"_s, u"草稿"_s, u"Draft"_s}},
        {u"PROCESSING"_s, {u"处理中"_s, u"處理中"_s, u"Processing"_s}},
        {u"NEEDS_CORRECTION"_s, {u"待补正"_s, u"待補正"_s, u"Needs correction"_s}},
        {u"AVAILABLE"_s, {u"已生效"_s, u"已生效"_s, u"Active"_s}},
        {u"CANCELLED"_s, {u"已作废"_s, u"已作廢"_s, u"Cancelled"_s}},
    };
    const auto it = states.constFind(status);
    if (it != states.constEnd())
        return it->in(s);
    return s.pick(u"未知状态（"_s + status + u"）"_s, u"未知狀態（"_s + status + u"）"_s,
                  u"Unknown status ("_s + status + u")"_s);
}

// The view has already decided which notice applies; this only words it. The optional inputs
// matter to single cases: reason to needsCorrection, hint to requiresNewApplication. The name is
// the platform's signature for noApplication but the shop's own for available, so the caller must
// pass the one that fits the notice.
QString SmsSignTexts::notice(const S& s, const SmsSignView& view, const std::optional<QString>& reason,
                             const std::optional<QString>& hint, const QString& name)
{
    // An absent reason becomes empty text, which would leave a gap after the colon in
    // needsCorrection. A view without a reason therefore has to choose needsCorrectionNoReason.
    const QString why = reason.value_or(QString());
    // Quotes for the English wordings only; the Chinese literals contain their own, which differ
    // between the two scripts.
    const QString q = u"\""_s;
    QString text;
    switch (view.notice) {
    case SmsSignNotice::noApplication:
        text = s.pick(
            u"当前使用平台签名“"_s + name + u"”。可以申请企业自有签名，短信显示您自己的公司签名。"_s,
            u"目前使用平台簽名「"_s + name + u"」。可以申請企業自有簽名，簡訊顯示您自己的公司簽名。"_s,
            u"The platform signature "_s + q + name + q
                + u" is in use. You can apply for your own company signature so messages show your company name."_s);
        break;
    case SmsSignNotice::draft:
        text = s.pick(u"资料填写中，上传全部材料并提交后开始审核。"_s, u"資料填寫中，上傳全部材料並提交後開始審核。"_s,
                      u"Details are being filled in. Review starts after you upload all materials and submit."_s);
        break;
    case SmsSignNotice::queued:
        text =
            s.pick(u"已提交，正在排队处理。"_s, u"已提交，正在排隊處理。"_s, u"Submitted and queued for processing."_s);
        break;
    case SmsSignNotice::qualification:
        text = s.pick(u"企业资质审核中，请耐心等待。"_s, u"企業資質審核中，請耐心等待。"_s,
                      u"Company qualification is under review. Please wait."_s);
        break;
    case SmsSignNotice::authorization:
        text = s.pick(u"委托授权书审核中。"_s, u"委託授權書審核中。"_s, u"The authorization letter is under review."_s);
        break;
    case SmsSignNotice::signReview:
        text = s.pick(u"签名审核中。"_s, u"簽名審核中。"_s, u"The signature is under review."_s);
        break;
    case SmsSignNotice::carrierReport:
        // The Traditional wording uses different terms, not just converted characters, as with the
        // word for carrier here, so each text needs its own translation.
        text = s.pick(
            u"签名已通过审核，运营商报备中，完成后自动生效。"_s, u"簽名已通過審核，電信業者報備中，完成後自動生效。"_s,
            u"The signature passed review. Carrier filing is in progress and it will take effect automatically."_s);
        break;
    case SmsSignNotice::carrierExpired:
        text = s.pick(u"运营商侧的报备已过期，需要重新报备，请联系客服。"_s,
                      u"電信業者端的報備已過期，需要重新報備，請聯絡客服。"_s,
                      u"The carrier filing has expired and must be redone. Please contact customer service."_s);
        break;
    case SmsSignNotice::needsCorrection:
        text = s.pick(u"审核未通过："_s + why + u"。请修改后重新提交。"_s,
                      u"審核未通過："_s + why + u"。請修改後重新提交。"_s,
                      u"Review failed: "_s + why + u". Please correct the details and submit again."_s);
        break;
    case SmsSignNotice::needsCorrectionNoReason:
        text = s.pick(u"审核未通过，请核对资料后重新提交。"_s, u"審核未通過，請核對資料後重新提交。"_s,
                      u"Review failed. Please check the details and submit again."_s);
        break;
    case SmsSignNotice::requiresNewApplication:
        // A hint that is present and not empty replaces the whole sentence in every language;
        // otherwise the built-in advice is used.
        text = hint && !hint->isEmpty()
            ? *hint
            : s.pick(u"这份申请无法再补正，请作废后重新申请。"_s, u"這份申請無法再補正，請作廢後重新申請。"_s,
                     u"This application can no longer be corrected. Cancel it and apply again."_s);
        break;
    case SmsSignNotice::available:
        text = s.pick(u"自有签名“"_s + name + u"”已生效。"_s, u"自有簽名「"_s + name + u"」已生效。"_s,
                      u"Your own signature "_s + q + name + q + u" is active."_s);
        break;
    case SmsSignNotice::cancelled:
        text = s.pick(u"该申请已作废。"_s, u"該申請已作廢。"_s, u"This application has been cancelled."_s);
        break;
    case SmsSignNotice::unknown:
        text =
            s.pick(u"请刷新查看最新进度。"_s, u"請重新整理查看最新進度。"_s, u"Refresh to see the latest progress."_s);
        break;
    }
    // Independent of the switch: the advice is added after whichever notice was chosen, with a
    // space between the sentences. A queued application can thus show both its state and the way
    // out.
    if (view.showSlowHint)
        text += u' '
            + s.pick(u"处理时间较长，可以作废后重新申请。"_s, u"處理時間較長，可以作廢後重新申請。"_s,
                     u"Processing is taking a long time. You can cancel and apply again."_s);
    return text;
}
