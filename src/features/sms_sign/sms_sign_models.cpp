/*
 * Reads the signature service's answers into plain structs and derives from an application what
 * the overview page may show and offer. Each answer is first unwrapped from its "Result" object,
 * then read field by field, with shared helpers for the application and the material slots.
 * Reading is tolerant except for the draft answer, which is rejected when its identifiers are
 * missing. The view is computed from the parsed application alone, so it holds no state and can be
 * rebuilt at any time.
 */
#include "features/sms_sign/sms_sign_models.h"

#include "core/model/j.h"
#include "features/sms_sign/sms_sign_errors.h"

using namespace Qt::StringLiterals;

namespace {

JsonMap resultOf(const Json& data)
{
    return SmsSignRead::map(SmsSignRead::map(data).value(u"Result"_s));
}

} // namespace

std::optional<SmsApplication> SmsApplication::tryParse(const Json& value)
{
    if (!value.isMap())
        return std::nullopt;
    const JsonMap m = value.mapValue();
    const Json id = m.value(u"applyId"_s);
    if (!id.isString() || id.stringValue().isEmpty())
        return std::nullopt;
    SmsApplication a;
    a.applyId = id.stringValue();
    a.version = SmsSignRead::integer(m.value(u"version"_s));
    a.status = SmsSignRead::str(m.value(u"status"_s));
    a.stage = SmsSignRead::str(m.value(u"stage"_s));
    a.reason = SmsSignRead::optString(m.value(u"reason"_s));
    const Json again = m.value(u"requiresNewApplication"_s);
    // Only a real boolean true counts; a text "true" or a number 1 leaves the flag false.
    a.requiresNewApplication = again.isBool() && again.boolValue();
    a.requiresNewApplicationHint = SmsSignRead::optString(m.value(u"requiresNewApplicationHint"_s));
    // Boolean entries are stored as the texts "true" and "false", other entries as J::str gives
    // them. The set drops duplicates and order, as can() only asks for membership.
    if (const Json actions = m.value(u"availableActions"_s); actions.isList())
        for (const Json& action : actions.listValue())
            a.availableActions.insert(action.isBool() ? (action.boolValue() ? u"true"_s : u"false"_s) : J::str(action));
    return a;
}

SmsMaterialSlots smsMaterialSlotsOf(const Json& value)
{
    SmsMaterialSlots out;
    if (!value.isList())
        return out;
    for (const Json& item : value.listValue()) {
        const JsonMap m = SmsSignRead::map(item);
        const std::optional<QString> code = SmsSignRead::optString(m.value(u"code"_s));
        // An entry without a readable code is skipped and the rest of the list is still used. If a
        // code appears twice, the later status replaces the earlier one.
        if (!code)
            continue;
        out.insert(*code, SmsSignRead::str(m.value(u"status"_s)));
    }
    return out;
}

SmsSignOverview SmsSignOverview::fromJson(const Json& data)
{
    const JsonMap r = resultOf(data);
    SmsSignOverview o;
    o.activeSignName = SmsSignRead::str(r.value(u"activeSignName"_s));
    o.application = SmsApplication::tryParse(r.value(u"application"_s));
    o.contract = SmsSignContract::fromJson(r.value(u"contract"_s));
    return o;
}

SmsSignDetail SmsSignDetail::fromJson(const Json& data)
{
    const JsonMap r = resultOf(data);
    SmsSignDetail d;
    const Json has = r.value(u"hasApplication"_s);
    // The application's fields lie on the same level as signName and usageScene, so the whole
    // result map is parsed again as the application. Without hasApplication being true, an applyId
    // in the answer is ignored.
    if (has.isBool() && has.boolValue())
        d.application = SmsApplication::tryParse(Json(r));
    d.signName = SmsSignRead::str(r.value(u"signName"_s));
    d.usageScene = SmsSignRead::str(r.value(u"usageScene"_s));
    d.materialSlots = smsMaterialSlotsOf(r.value(u"materialSlots"_s));
    return d;
}

SmsDraftResult SmsDraftResult::fromJson(const Json& data)
{
    const JsonMap r = resultOf(data);
    SmsDraftResult d;
    d.applyId = SmsSignRead::str(r.value(u"applyId"_s));
    d.capability = SmsSignRead::str(r.value(u"qualificationSessionCapability"_s));
    // Nothing can be continued without these two values, so their absence is an error. The version
    // and expiry time read below are not checked and fall back to their defaults.
    if (d.applyId.isEmpty() || d.capability.isEmpty())
        throw SmsClientException(SmsClientError::invalidResponse);
    d.version = SmsSignRead::integer(r.value(u"version"_s));
    d.capabilityExpiresAtMillis = SmsSignRead::integer(r.value(u"capabilityExpiresAtMillis"_s));
    d.materialSlots = smsMaterialSlotsOf(r.value(u"materialSlots"_s));
    d.contract = SmsSignContract::fromJson(r.value(u"contract"_s));
    return d;
}

SmsUploadConfig SmsUploadConfig::fromJson(const Json& value)
{
    const JsonMap m = SmsSignRead::map(value);
    SmsUploadConfig c;
    c.status = SmsSignRead::str(m.value(u"status"_s));
    c.host = SmsSignRead::str(m.value(u"host"_s));
    c.policy = SmsSignRead::str(m.value(u"policy"_s));
    c.signature = SmsSignRead::str(m.value(u"signature"_s));
    c.accessKeyId = SmsSignRead::str(m.value(u"accessKeyId"_s));
    c.objectKey = SmsSignRead::str(m.value(u"objectKey"_s));
    c.fileName = SmsSignRead::str(m.value(u"fileName"_s));
    return c;
}

SmsSignView SmsSignView::from(const std::optional<SmsApplication>& application)
{
    SmsSignView v;
    // With no application at all, creating is allowed without asking for a "CREATE" action, and
    // the notice keeps its default, noApplication.
    if (!application) {
        v.canCreate = true;
        return v;
    }
    const SmsApplication& a = *application;
    const bool create = a.can(u"CREATE"_s), edit = a.can(u"EDIT"_s), cancel = a.can(u"CANCEL_AND_RESTART"_s),
               refresh = a.can(u"REFRESH"_s);
    if (a.status == u"DRAFT") {
        v.notice = SmsSignNotice::draft;
        v.canCreate = create;
        v.canEdit = edit;
        v.canCancel = cancel;
    } else if (a.status == u"PROCESSING") {
        static const QHash<QString, SmsSignNotice> stages = {
            {u"QUEUED"_s, SmsSignNotice::queued},
            {u"QUALIFICATION"_s, SmsSignNotice::qualification},
            {u"AUTHORIZATION"_s, SmsSignNotice::authorization},
            {u"SIGN_REVIEW"_s, SmsSignNotice::signReview},
            {u"CARRIER_REPORT"_s, SmsSignNotice::carrierReport},
        };
        // A stage missing from the table gives the unknown notice, while the flags below still
        // apply.
        v.notice = stages.value(a.stage, SmsSignNotice::unknown);
        v.showSlowHint = cancel;
        v.canCancel = cancel;
        // Refreshing a running application is offered whatever actions the service lists; only the
        // branch for unrecognised statuses asks for "REFRESH".
        v.canRefresh = true;
    } else if (a.status == u"NEEDS_CORRECTION") {
        // The expired carrier report is recognised by the exact reason text, so any change of
        // wording falls through to the branches below. It is tested first and therefore wins when
        // requiresNewApplication is set as well.
        if (a.reason.value_or(QString()) == u"运营商报备已过期，请联系客服") {
            v.notice = SmsSignNotice::carrierExpired;
            v.canCancel = cancel;
            v.cancelProminent = true;
        } else if (a.requiresNewApplication) {
            v.notice = SmsSignNotice::requiresNewApplication;
            v.canCancel = cancel;
            v.cancelProminent = true;
        } else {
            // A missing reason and an empty one are treated alike. In this branch the application
            // can be edited, unlike in the two before it, where cancelling is the way on.
            v.notice = a.reason && !a.reason->isEmpty() ? SmsSignNotice::needsCorrection
                                                        : SmsSignNotice::needsCorrectionNoReason;
            v.canEdit = edit;
            v.canCancel = cancel;
        }
    } else if (a.status == u"AVAILABLE") {
        v.notice = SmsSignNotice::available;
        v.canCreate = create;
    } else if (a.status == u"CANCELLED") {
        v.notice = SmsSignNotice::cancelled;
        v.canCreate = create;
    } else {
        // A status not known here still leaves the user the steps the service lists: create and
        // refresh follow its actions, but edit and cancel are not offered.
        v.notice = SmsSignNotice::unknown;
        v.canCreate = create;
        v.canRefresh = refresh;
    }
    return v;
}
