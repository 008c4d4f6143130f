/*
 * Builds the parameters for each group-SMS request, sends them through the single helper call(),
 * and hands the answer to the matching record's fromJson. Because the requests share that helper,
 * a refusal by the service reaches their callers as SmsSignException. The coroutines take their
 * arguments by value, which keeps them alive while a request is suspended. An upload starts with
 * requestUploadConfig, whose material id the later upload steps take; confirm sends a batch id and
 * token, the pair a pre-check record holds. The replaceable delay is the only state kept here, and
 * it is shared by the whole process.
 */
#include "features/sms_group/sms_group_requests.h"

#include "core/model/j.h"
#include "core/net/api.h"
#include "features/sms_sign/sms_sign_errors.h"

#include <QTimer>
#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;

// Every value other than now is sent as PRESUBMIT, so a further mode would need its own case here.
QString smsGroupWireValue(SmsGroupMode mode)
{
    return mode == SmsGroupMode::now ? u"NOW"_s : u"PRESUBMIT"_s;
}

QString smsGroupWireValue(SmsGroupSelectMode mode)
{
    return mode == SmsGroupSelectMode::all ? u"ALL"_s : u"PICKED"_s;
}

// Gives the text of a JSON array, not a JSON list, with each id as a string: the ids 12 and a"b
// become ["12","ab"]. No ids give "[]".
QString smsGroupIdList(const QStringList& ids)
{
    QStringList items;
    for (QString id : ids) {
        id.remove(u'"');
        // The JSON writer escapes backslashes and control characters; the quotes are gone already.
        items << Json(id).encodeText();
    }
    return u'[' + items.join(u',') + u']';
}

bool isSmsDatabaseError(const std::exception_ptr& error)
{
    // Rethrowing a null exception pointer is undefined behaviour, so "no error" has to be answered
    // first.
    if (!error)
        return false;
    // An exception_ptr can't be inspected directly; throwing it again and catching it by type is
    // the way to reach the code. Exceptions of other types end here as false.
    try {
        std::rethrow_exception(error);
    } catch (const SmsSignException& e) {
        return e.code() == u"SMS_DATABASE_ERROR";
    } catch (...) {
        return false;
    }
}

namespace {
// The function-local static is created on first use, so it does not depend on the initialisation
// order of other files. It is returned by reference so the setter can replace it; while empty, the
// real timer is used.
std::function<QCoro::Task<void>(int)>& delaySeam()
{
    static std::function<QCoro::Task<void>(int)> wait;
    return wait;
}
} // namespace

// Replaces the wait for all later callers of smsGroupDelay; passing an empty function brings the
// timer back.
void setSmsGroupDelay(std::function<QCoro::Task<void>(int ms)> wait)
{
    delaySeam() = std::move(wait);
}

QCoro::Task<void> smsGroupDelay(int ms)
{
    // Works on a copy kept in the coroutine frame, so replacing the wait while this one is
    // suspended does not destroy the callable in use.
    if (const std::function<QCoro::Task<void>(int)> wait = delaySeam()) {
        QCoro::Task<void> pause = wait(ms);
        co_await std::move(pause);
        co_return;
    }
    // The timer lives in the coroutine frame until the wait ends. It needs a running event loop in
    // this thread, or the coroutine is not resumed.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

namespace {

// One signed call; the service's refusal becomes SmsSignException with its code.
QCoro::Task<Json> call(QString code, JsonMap params)
{
    try {
        // Awaiting inside the try matters: a failure surfaces at the co_await, so handing the task
        // on without awaiting it would bypass the catch. Exceptions other than ApiException pass
        // through unchanged.
        co_return co_await Api::callSign(code, params);
    } catch (const ApiException& e) {
        throw SmsSignException::fromScriptMessage(e.message());
    }
}

} // namespace

JsonMap SmsGroupApi::maintainParams(const QString& action, const QString& templateId,
                                    const SmsGroupTemplateChange& change)
{
    JsonMap p;
    p.insert(u"Action"_s, action);
    if (!templateId.isEmpty())
        p.insert(u"TemplateId"_s, templateId);
    // An absent content is left out, but one that is present and empty is still sent.
    if (change.content)
        p.insert(u"Content"_s, *change.content);
    // Here an empty value counts the same as an absent one, so no empty sign id goes out.
    if (change.signId && !change.signId->isEmpty())
        p.insert(u"SignId"_s, *change.signId);
    // An empty list is sent as "[]", which differs from leaving the key out; only an absent
    // optional omits it.
    if (change.materialIds)
        p.insert(u"MaterialIds"_s, smsGroupIdList(*change.materialIds));
    return p;
}

JsonMap SmsGroupApi::precheckParams(const SmsGroupPrecheckRequest& request)
{
    JsonMap p;
    p.insert(u"TemplateId"_s, request.templateId);
    p.insert(u"Mode"_s, smsGroupWireValue(request.mode));
    p.insert(u"SelectMode"_s, smsGroupWireValue(request.selectMode));
    // The shop goes only with ALL and the member ids only with PICKED. A shop id set on a PICKED
    // request is ignored, and PICKED without members sends "[]".
    if (request.selectMode == SmsGroupSelectMode::all && request.shopId && !request.shopId->isEmpty())
        p.insert(u"ShopID"_s, *request.shopId);
    if (request.selectMode == SmsGroupSelectMode::picked)
        p.insert(u"MemberIds"_s, smsGroupIdList(request.memberIds));
    return p;
}

// Three of the four parameters are strings, with the extension first and the display name last, so
// the compiler won't notice if they are swapped.
JsonMap SmsGroupApi::uploadRequestParams(const QString& fileExt, const QString& fileName, qint64 fileSize,
                                         const QString& name)
{
    JsonMap p;
    p.insert(u"Action"_s, u"REQUEST_UPLOAD_CONFIG"_s);
    p.insert(u"Name"_s, name);
    p.insert(u"FileName"_s, fileName);
    p.insert(u"FileExt"_s, fileExt);
    p.insert(u"FileSize"_s, fileSize);
    return p;
}

QCoro::Task<SmsGroupTemplateList> SmsGroupApi::listTemplates()
{
    const Json data = co_await call(kTemplatesCode, JsonMap());
    co_return SmsGroupTemplateList::fromJson(data);
}

// The answer's content is dropped: finishing without an exception is the success signal, and a
// caller that needs the new state has to list the templates again.
QCoro::Task<void> SmsGroupApi::maintainTemplate(QString action, QString templateId, SmsGroupTemplateChange change)
{
    const JsonMap params = maintainParams(action, templateId, change);
    co_await call(kTemplateCode, params);
}

QCoro::Task<SmsGroupMaterialPage> SmsGroupApi::listMaterials()
{
    JsonMap p;
    p.insert(u"Action"_s, u"LIST"_s);
    p.insert(u"PN"_s, 1);
    // A single page of up to 50 is requested, and the resulting record keeps no paging figures.
    p.insert(u"PageSize"_s, 50);
    const Json data = co_await call(kMaterialCode, p);
    co_return SmsGroupMaterialPage::fromJson(data);
}

QCoro::Task<void> SmsGroupApi::deleteMaterial(QString materialId)
{
    JsonMap p;
    p.insert(u"Action"_s, u"DELETE"_s);
    p.insert(u"MaterialId"_s, materialId);
    co_await call(kMaterialCode, p);
}

QCoro::Task<QString> SmsGroupApi::requestUploadConfig(QString fileExt, QString fileName, qint64 fileSize, QString name)
{
    const JsonMap params = uploadRequestParams(fileExt, fileName, fileSize, name);
    const Json data = co_await call(kMaterialCode, params);
    const Json id = SmsGroupRead::result(data).value(u"MaterialId"_s);
    // The id may arrive as a number or a text; textA turns both into text.
    const QString text = id.isNull() ? QString() : SmsGroupRead::textA(id);
    // The later upload steps need this id, so an answer without one is raised as an error here
    // instead of travelling on as an empty string.
    if (text.isEmpty())
        throw SmsClientException(SmsClientError::invalidResponse);
    co_return text;
}

QCoro::Task<SmsGroupUploadConfig> SmsGroupApi::getUploadConfig(QString materialId)
{
    JsonMap p;
    p.insert(u"Action"_s, u"GET_UPLOAD_CONFIG"_s);
    p.insert(u"MaterialId"_s, materialId);
    const Json data = co_await call(kMaterialCode, p);
    co_return SmsGroupUploadConfig::fromJson(data);
}

// All three arguments are strings in the order hash, file key, material id, so check the order at
// each call.
QCoro::Task<void> SmsGroupApi::registerMaterial(QString declaredHash, QString fileKey, QString materialId)
{
    JsonMap p;
    p.insert(u"Action"_s, u"REGISTER"_s);
    p.insert(u"MaterialId"_s, materialId);
    p.insert(u"FileKey"_s, fileKey);
    p.insert(u"DeclaredHash"_s, declaredHash);
    co_await call(kMaterialCode, p);
}

QCoro::Task<SmsGroupPrecheck> SmsGroupApi::precheck(SmsGroupPrecheckRequest request)
{
    const JsonMap params = precheckParams(request);
    const Json data = co_await call(kPrecheckCode, params);
    co_return SmsGroupPrecheck::fromJson(data);
}

QCoro::Task<SmsGroupConfirmResult> SmsGroupApi::confirm(QString batchId, QString consentTextVer,
                                                        qint64 expectedSegments, SmsGroupMode mode, QString token)
{
    JsonMap p;
    p.insert(u"BatchId"_s, batchId);
    p.insert(u"Token"_s, token);
    p.insert(u"Mode"_s, smsGroupWireValue(mode));
    p.insert(u"ExpectedSegments"_s, expectedSegments);
    // There is no parameter for the consent and 1 is sent every time, so the caller must have
    // obtained it before calling confirm.
    p.insert(u"ConsentChecked"_s, 1);
    p.insert(u"ConsentTextVer"_s, consentTextVer);
    const Json data = co_await call(kConfirmCode, p);
    co_return SmsGroupConfirmResult::fromJson(data);
}

QCoro::Task<SmsGroupBatchPage> SmsGroupApi::listBatches(JsonMap query, int page)
{
    // The page number goes into a copy, so the caller's query can be reused for the next page.
    JsonMap p = query.shallowCopy();
    p.insert(u"PN"_s, QString::number(page));
    const Json data = co_await call(kBatchesCode, p);
    co_return SmsGroupBatchPage::fromJson(data);
}

QCoro::Task<SmsGroupBatchDetail> SmsGroupApi::getBatch(QString batchId, int page)
{
    JsonMap p;
    p.insert(u"BatchId"_s, batchId);
    p.insert(u"PN"_s, QString::number(page));
    p.insert(u"PageSize"_s, u"20"_s);
    const Json data = co_await call(kBatchCode, p);
    co_return SmsGroupBatchDetail::fromJson(data);
}

QCoro::Task<SmsGroupCancelResult> SmsGroupApi::cancelBatch(QString batchId)
{
    JsonMap p;
    p.insert(u"BatchId"_s, batchId);
    const Json data = co_await call(kCancelCode, p);
    co_return SmsGroupCancelResult::fromJson(data);
}

QCoro::Task<SmsGroupUnsubPage> SmsGroupApi::listUnsubs(int page)
{
    JsonMap p;
    p.insert(u"Action"_s, u"LIST"_s);
    p.insert(u"PN"_s, QString::number(page));
    p.insert(u"PageSize"_s, u"20"_s);
    const Json data = co_await call(kUnsubCode, p);
    co_return SmsGroupUnsubPage::fromJson(data);
}

QCoro::Task<bool> SmsGroupApi::addUnsub(QString mobile, QString remark)
{
    // Normalising again here means an invalid number raises formInvalid before any request is
    // made, and the service gets the bare eleven digits. The remark's length is not looked at;
    // that belongs to validateUnsub.
    const std::optional<QString> normalised = normalizeUnsubMobile(mobile);
    if (!normalised)
        throw SmsClientException(SmsClientError::formInvalid);
    JsonMap p;
    p.insert(u"Action"_s, u"ADD"_s);
    p.insert(u"Mobile"_s, *normalised);
    if (!remark.isEmpty())
        p.insert(u"Remark"_s, remark);
    const Json data = co_await call(kUnsubCode, p);
    const Json added = SmsGroupRead::result(data).value(u"Added"_s);
    // Only an explicit false, or the text "false", means not added. A missing or null "Added"
    // counts as added, which is why SmsGroupRead::truth is not used: it would turn those into
    // false.
    co_return !((added.isBool() && !added.boolValue()) || (added.isString() && added.stringValue() == u"false"));
}
