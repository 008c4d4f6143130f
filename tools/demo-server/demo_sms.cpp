// The demo's group SMS: the templates and consent proofs of each company, kept in memory for the
// run. The retail company has its own approved signature, the service company none, so the entry
// offers to apply there. A new proof gets an upload configuration for a storage host under the
// suffix the launcher gives the program; no such host runs, so the upload honestly fails.
#include "demo_state.h"

#include "core/model/j.h"
#include "features/sms_group/sms_group_calc.h"
#include "features/sms_group/sms_group_records.h"
#include "server/loopback_server.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QUrlQuery>
#include <memory>

using namespace Qt::StringLiterals;

namespace demo {

namespace {

// The run's templates and consent proofs of one company. An empty signId means the company has no
// signature of its own, and then no template can be saved.
struct Company
{
    QString signId;
    QString signName;
    qint64 nextTemplate = 1;
    qint64 nextMaterial = 1;
    JsonList templates;
    JsonList materials;
    QHash<QString, int> polls; // material → upload configuration reads
};

// State of the template handlers, shared with the sending handlers further down so that a template
// saved in the run can be sent. `area` is the sms branch of the data and supplies rules, limits
// and texts.
struct Sms
{
    StatePtr st;
    JsonMap area;
    QHash<QString, Company> companies;
};

// Empty when the request's shop is unknown. Callers index the hash with it, which makes an empty
// entry on first use, so such a request meets a company without templates, signature or balance.
QString companyId(const Sms& s, const LoopbackRequest& r)
{
    const std::optional<JsonMap> company = companyOfShop(s.st->companies, r);
    return company ? J::str(company->value(u"CompanyID"_s)) : QString();
}

// A number as lists show it: the first three and the last four digits.
QString maskedMobile(const QString& mobile)
{
    return mobile.size() >= 7 ? mobile.left(3) + u"****"_s + mobile.right(4) : mobile;
}

// The company's send records, newest first, shared by the sends that write them and the list.
JsonList smsRecords(DemoService::State& st, const QString& companyId)
{
    // Taken by reference, so a map put in here is stored in the data itself and later calls find
    // the same records.
    Json& all = st.data[u"sms_records"_s];
    if (!all.isMap())
        all = Json(JsonMap());
    JsonMap byCompany = all.mapValue();
    if (!byCompany.value(companyId).isList())
        byCompany.insert(companyId, JsonList());
    return byCompany.value(companyId).listValue();
}

// The segments a message is billed as: 70 characters in one, 67 each when it takes more.
qint64 smsSegments(const QString& text)
{
    const qint64 n = text.size();
    // Adding 66 rounds the division up: 71 characters give 137 / 67 = 2 segments, 134 still give
    // 2, and 135 give 201 / 67 = 3.
    return n <= 70 ? 1 : (n + 66) / 67;
}

// Puts the machine code in brackets before the message, as in "[SMS_GROUP_EMPTY] …", so one
// failure text carries both.
LoopbackReply refuse(const QString& code, const QString& message)
{
    return LoopbackReply::fail(u"["_s + code + u"] "_s + message);
}

// The answers of the group SMS interfaces stand under a Result key inside the usual success reply.
LoopbackReply result(const JsonMap& value)
{
    JsonMap data;
    data.insert(u"Result"_s, value);
    return LoopbackReply::ok(data);
}

// Reads a parameter that holds a JSON array of IDs. Text that is empty, malformed or not an array
// gives an empty list, so the caller sees no IDs rather than an error.
QStringList idsOf(const QString& text)
{
    QStringList ids;
    const std::optional<Json> parsed = Json::parse(text);
    if (parsed && parsed->isList())
        for (const Json& id : parsed->listValue())
            ids << J::str(id);
    return ids;
}

// A status without an entry is shown as its raw code.
QString statusText(const QString& status)
{
    static const QHash<QString, QString> texts = {
        {u"DRAFT"_s, u"草稿"_s},      {u"AUDITING"_s, u"审核中"_s},        {u"APPROVED"_s, u"已通过"_s},
        {u"REJECTED"_s, u"已驳回"_s}, {u"SUBMIT_FAILED"_s, u"提交失败"_s},
    };
    return texts.value(status, status);
}

// A template as the service lists it: the rendered message, its counts and what it allows.
JsonMap templateRow(const Sms& s, const Company& c, const JsonMap& t)
{
    const JsonMap rules = s.area.value(u"rules"_s).mapValue();
    const QString suffix = J::str(rules.value(u"SuffixText"_s));
    const QString content = J::str(t.value(u"Content"_s));
    const QString status = J::str(t.value(u"Status"_s));
    // A template keeps the signature it was saved with. One from the data file without a SignName
    // takes the company's.
    const QString signName = t.contains(u"SignName"_s) ? J::str(t.value(u"SignName"_s)) : c.signName;
    // The count and the preview are made from the same signature, content and suffix, so the
    // segments billed in the pre-check belong to the text that was shown.
    const SmsGroupCount count = SmsGroupCalc::count(signName, content, suffix);
    JsonMap row;
    row.insert(u"Id"_s, t.value(u"Id"_s));
    row.insert(u"SignId"_s, t.contains(u"SignId"_s) ? t.value(u"SignId"_s) : Json(c.signId));
    row.insert(u"SignName"_s, signName);
    row.insert(u"Content"_s, content);
    row.insert(u"Preview"_s, SmsGroupCalc::preview(signName, content, suffix));
    row.insert(u"Status"_s, status);
    row.insert(u"StatusText"_s, statusText(status));
    row.insert(u"AuditReason"_s, t.value(u"AuditReason"_s));
    row.insert(u"MaterialIds"_s, t.value(u"MaterialIds"_s));
    row.insert(u"CharCount"_s, count.charCount);
    row.insert(u"Segments"_s, count.segments);
    // Sending needs an approved template, and one under review cannot be deleted. Both flags
    // follow from the status at each read and are not stored.
    row.insert(u"CanSend"_s, status == u"APPROVED");
    row.insert(u"CanDelete"_s, status != u"AUDITING");
    return row;
}

// Loads the companies' templates and proofs from the data. The lists are copied deeply, so what
// the run changes stays out of the data tree, while `area` itself remains shared for the rules and
// limits.
void seed(Sms& s)
{
    s.area = s.st->data.value(u"sms"_s).mapValue();
    const JsonMap companies = s.area.value(u"companies"_s).mapValue();
    for (const QString& id : companies.keys()) {
        const JsonMap m = companies.value(id).mapValue();
        Company c;
        const JsonMap sign = m.value(u"sign"_s).mapValue();
        c.signId = J::str(sign.value(u"Id"_s));
        c.signName = J::str(sign.value(u"Name"_s));
        c.nextTemplate = J::integer(m.value(u"nextTemplate"_s));
        c.nextMaterial = J::integer(m.value(u"nextMaterial"_s));
        c.templates = m.value(u"templates"_s).listValue().deepCopy();
        c.materials = m.value(u"materials"_s).listValue().deepCopy();
        s.companies.insert(id, c);
    }
}

// Looks up rows by "Id", the spelling of the SMS records, not the "ID" of members and settings.
// Gives -1 when there is none.
qsizetype indexOf(const JsonList& rows, const QString& id)
{
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (J::str(rows.at(i).mapValue().value(u"Id"_s)) == id)
            return i;
    return -1;
}

// Lists a company's templates with everything the editor needs: the rules, the limits, the submit
// window and the active signature.
LoopbackReply listTemplates(Sms& s, const LoopbackRequest& r)
{
    Company& c = s.companies[companyId(s, r)];
    JsonList rows;
    // Rows are worked out anew at each read, so previews and counts follow the present content.
    for (const Json& t : c.templates)
        rows.append(templateRow(s, c, t.mapValue()));
    JsonMap out;
    out.insert(u"Templates"_s, rows);
    out.insert(u"SavedCount"_s, rows.size());
    out.insert(u"MaxCount"_s, s.area.value(u"maxCount"_s));
    out.insert(u"MaterialMax"_s, s.area.value(u"materialMax"_s));
    out.insert(u"Rules"_s, s.area.value(u"rules"_s));
    out.insert(u"ConsentTextVer"_s, s.area.value(u"consentTextVer"_s));
    JsonMap window;
    // The end of this window is also the SubmitDeadline that precheck() reports, so the two have
    // to be changed together.
    window.insert(u"Start"_s, u"08:00"_s);
    window.insert(u"End"_s, u"19:50"_s);
    out.insert(u"SubmitWindow"_s, window);
    out.insert(u"ActiveSignId"_s, c.signId);
    out.insert(u"ActiveSignName"_s, c.signName);
    return result(out);
}

// Deletes, retries or saves a template. The saving actions pass the signature, capacity and
// content checks before the list is touched, so a refused save leaves no trace.
LoopbackReply maintainTemplate(Sms& s, const LoopbackRequest& r)
{
    Company& c = s.companies[companyId(s, r)];
    const QString action = r.param(u"Action"_s);
    const QString id = r.param(u"TemplateId"_s);
    // An empty TemplateId stands for a new template and leaves `at` at -1. An ID that was given
    // but is not found is refused.
    const qsizetype at = id.isEmpty() ? -1 : indexOf(c.templates, id);
    if (!id.isEmpty() && at < 0)
        return refuse(u"SMS_GROUP_TEMPLATE_UNAVAILABLE"_s, u"模板不存在"_s);
    if (action == u"DELETE") {
        // The row is gone at once, although the answer calls it DELETING.
        c.templates.removeAt(at);
        return result(JsonMap{{u"TemplateId"_s, id}, {u"Status"_s, u"DELETING"_s}});
    }
    if (action == u"RETRY") {
        // The handle shares the stored template, so the new status is in the list without writing
        // the row back.
        JsonMap t = c.templates.at(at).mapValue();
        t.insert(u"Status"_s, u"AUDITING"_s);
        t.insert(u"AuditReason"_s, Json());
        return result(JsonMap{{u"TemplateId"_s, id}, {u"Status"_s, u"AUDITING"_s}});
    }
    if (action != u"SAVE" && action != u"SUBMIT" && action != u"RESUBMIT")
        return refuse(u"SMS_INVALID_REQUEST"_s, u"未知操作"_s);
    if (c.signId.isEmpty())
        return refuse(u"SMS_GROUP_NO_OWN_SIGN"_s, u"没有自有签名"_s);
    const qint64 max = J::integer(s.area.value(u"maxCount"_s));
    // The limit holds back new templates only. A company at its maximum can still edit those it
    // has.
    if (at < 0 && c.templates.size() >= max)
        return refuse(u"SMS_GROUP_TEMPLATE_FULL"_s, u"模板已满"_s);
    const QString content = r.param(u"Content"_s);
    const SmsGroupRules rules = SmsGroupRules::fromJson(s.area.value(u"rules"_s));
    // One broken rule is enough to refuse. The answer does not say which, since the list of issues
    // is used only to see whether it is empty.
    if (const QList<SmsGroupContentIssue> issues = SmsGroupCalc::issues(content, rules); !issues.isEmpty())
        return refuse(u"SMS_GROUP_TEMPLATE_INVALID"_s, u"模板不符合规则：正文不符合内容规范"_s);
    JsonMap t = at < 0 ? JsonMap() : c.templates.at(at).mapValue();
    // The ID is 100 plus the company's counter, so a counter at 4 gives a number of 104. The row
    // joins the list before it is filled, and the shared handle carries the fields below into it.
    if (at < 0) {
        t.insert(u"Id"_s, u"T"_s + companyId(s, r) + u'-' + QString::number(100 + c.nextTemplate++));
        c.templates.append(t);
    }
    t.insert(u"Content"_s, content);
    t.insert(u"SignId"_s, r.hasParam(u"SignId"_s) ? r.param(u"SignId"_s) : c.signId);
    t.insert(u"SignName"_s, c.signName);
    JsonList ids;
    for (const QString& m : idsOf(r.param(u"MaterialIds"_s)))
        ids.append(m);
    // Replaces the earlier proofs, so a save without MaterialIds leaves the template with none.
    t.insert(u"MaterialIds"_s, ids);
    // SAVE makes a draft, even of an approved template, which then can no longer be sent. SUBMIT
    // and RESUBMIT start a review, and nothing in this run's handlers ends it.
    t.insert(u"Status"_s, action == u"SAVE" ? u"DRAFT"_s : u"AUDITING"_s);
    t.insert(u"AuditReason"_s, Json());
    return result(JsonMap{{u"TemplateId"_s, t.value(u"Id"_s)}, {u"Status"_s, t.value(u"Status"_s)}});
}

// Handles the consent proofs. A proof starts as PENDING with REQUEST_UPLOAD_CONFIG, the client
// asks GET_UPLOAD_CONFIG until the upload details are ready, and REGISTER marks it as UPLOADED.
LoopbackReply materials(Sms& s, const LoopbackRequest& r)
{
    const QString company = companyId(s, r);
    Company& c = s.companies[company];
    const QString action = r.param(u"Action"_s);
    const QString id = r.param(u"MaterialId"_s);
    if (action == u"LIST") {
        JsonList rows;
        for (const Json& m : c.materials) {
            // A proof whose upload was never registered is left out, and the total counts the rows
            // shown.
            if (J::str(m.mapValue().value(u"Status"_s)) != u"PENDING")
                rows.append(m);
        }
        return result(JsonMap{{u"Items"_s, rows}, {u"Total"_s, rows.size()}});
    }
    if (action == u"DELETE") {
        const qsizetype at = indexOf(c.materials, id);
        if (at < 0)
            return refuse(u"SMS_INVALID_REQUEST"_s, u"材料不存在"_s);
        c.materials.removeAt(at);
        return result(JsonMap{});
    }
    if (action == u"REQUEST_UPLOAD_CONFIG") {
        // A number is spent on each request, so an abandoned upload leaves a gap and its PENDING
        // row behind.
        const QString newId = u"M"_s + company + u'-' + QString::number(100 + c.nextMaterial++);
        JsonMap m;
        m.insert(u"Id"_s, newId);
        m.insert(u"Name"_s, r.param(u"Name"_s));
        m.insert(u"FileName"_s, r.param(u"FileName"_s));
        m.insert(u"FileSize"_s, r.param(u"FileSize"_s).toLongLong());
        m.insert(u"Status"_s, u"PENDING"_s);
        c.materials.append(m);
        return result(JsonMap{{u"MaterialId"_s, newId}});
    }
    if (action == u"GET_UPLOAD_CONFIG") {
        // Checked before counting, so an unknown ID gets no entry in the poll counter.
        if (indexOf(c.materials, id) < 0)
            return refuse(u"SMS_INVALID_REQUEST"_s, u"材料不存在"_s);
        // Ready on the second read, as a real service takes a moment to issue the credentials.
        const int polls = ++c.polls[id];
        JsonMap config;
        config.insert(u"MaterialId"_s, id);
        config.insert(u"Status"_s, polls >= 2 ? u"CONFIG_READY"_s : u"CONFIG_PENDING"_s);
        // The first read answers CONFIG_PENDING without these fields, and from the second on they
        // are present. The count is kept per proof, so a new proof starts waiting again.
        if (polls >= 2) {
            // Built on the same suffix that smsStorageHostSuffix() hands to the launcher, so the
            // host lies under the domain the program was given.
            config.insert(u"host"_s, u"https://tessaro-demo"_s + J::str(s.area.value(u"storageHostSuffix"_s)));
            config.insert(u"policy"_s, u"ZGVtby1wb2xpY3k="_s);
            config.insert(u"signature"_s, u"demo-signature"_s);
            config.insert(u"accessKeyId"_s, u"demo-access-key"_s);
            config.insert(u"objectKey"_s, u"consent/"_s + company + u'/' + id);
        }
        return result(config);
    }
    if (action == u"REGISTER") {
        const qsizetype at = indexOf(c.materials, id);
        if (at < 0)
            return refuse(u"SMS_INVALID_REQUEST"_s, u"材料不存在"_s);
        // The change goes through the shared handle. The status is set whatever it was before, so
        // registering twice does no harm.
        JsonMap m = c.materials.at(at).mapValue();
        m.insert(u"Status"_s, u"UPLOADED"_s);
        return result(JsonMap{});
    }
    return refuse(u"SMS_INVALID_REQUEST"_s, u"未知操作"_s);
}

// Sending: the pre-check over the company's members, the confirmation (the first one of each
// batch meets a busy database once, a repeated token is answered as replayed), the batch history
// with its recipients, the withdrawal and its refund, and the unsubscribe list with a daily limit
// of registrations. Kept apart from the templates above, in the same run's state.

struct SendCompany
{
    // Counted in segments, not in messages: 12 recipients of a two-segment text cost 24.
    qint64 balance = 0;
    qint64 nextBatch = 1;
    JsonList batches; // newest first
    QHash<QString, JsonMap> prechecks; // batch → what the pre-check promised
    QHash<QString, JsonMap> confirmed; // token → the confirmation's answer
    QSet<QString> busyOnce; // batches whose first confirmation met the busy database
    JsonList unsubs;
    qint64 nextUnsub = 1;
    QHash<QString, int> addsOn; // day → registrations by hand
};

// State of the sending handlers. It holds on to the template state through `sms` and keeps
// balances, batches and unsubscribes in companies of its own under the same IDs.
struct Send
{
    std::shared_ptr<Sms> sms;
    JsonMap area;
    QHash<QString, SendCompany> companies;
};

// With year first and fixed widths, these texts sort by time, and their first ten characters are
// the day. listBatches() relies on both.
QString stamp(const QDateTime& t)
{
    return t.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

QString batchStatusText(const QString& status)
{
    static const QHash<QString, QString> texts = {
        {u"WAIT_TEMPLATE"_s, u"等待模板审核"_s},
        {u"QUEUED"_s, u"排队中"_s},
        {u"SENDING"_s, u"发送中"_s},
        {u"DONE"_s, u"已完成"_s},
        {u"WITHDRAWN"_s, u"已撤销"_s},
        {u"TEMPLATE_REJECTED"_s, u"模板被驳回"_s},
        {u"TEMPLATE_SUBMIT_FAILED"_s, u"模板提交失败"_s},
        {u"STOPPED"_s, u"已停止"_s},
    };
    return texts.value(status, status);
}

// Fills the sending state from the data. It reads the sms area of the template state, so seed()
// must have run before.
void seedSend(Send& d)
{
    d.area = d.sms->area.value(u"send"_s).mapValue();
    const QDateTime now = QDateTime::currentDateTime();
    const JsonMap companies = d.area.value(u"companies"_s).mapValue();
    for (const QString& id : companies.keys()) {
        const JsonMap m = companies.value(id).mapValue();
        SendCompany c;
        c.balance = J::integer(m.value(u"balance"_s));
        c.nextBatch = J::integer(m.value(u"nextBatch"_s));
        // Seeded batches are dated relative to the day the demo starts.
        for (const Json& seeded : m.value(u"batches"_s).listValue()) {
            JsonMap b = seeded.mapValue().deepCopy();
            // An hour before now, so that a batch with a daysAgo of 0 lies in the past; 2 gives
            // two days and one hour ago.
            const QDateTime at = now.addDays(-J::integer(b.value(u"daysAgo"_s))).addSecs(-3600);
            b.remove(u"daysAgo"_s);
            b.insert(u"CreateTime"_s, stamp(at));
            // A batch still waiting for its template gets no confirmation time.
            if (J::str(b.value(u"Status"_s)) != u"WAIT_TEMPLATE")
                b.insert(u"ConfirmTime"_s, stamp(at.addSecs(60)));
            b.insert(u"StatusText"_s, batchStatusText(J::str(b.value(u"Status"_s))));
            c.batches.append(b);
        }
        for (const Json& u : m.value(u"unsubs"_s).listValue()) {
            JsonMap row = u.mapValue().deepCopy();
            // The seeded rows use the same counter as later registrations, so the IDs in the list
            // stay distinct.
            row.insert(u"Id"_s, u"U"_s + id + u'-' + QString::number(c.nextUnsub++));
            row.insert(u"CreateTime"_s, stamp(now.addDays(-J::integer(row.value(u"daysAgo"_s)))));
            row.remove(u"daysAgo"_s);
            c.unsubs.append(row);
        }
        d.companies.insert(id, c);
    }
}

// Position of a batch in the company's history, or -1. New batches go in at the front and shift
// the others, so a position must not be kept between requests.
qsizetype batchIndex(const SendCompany& c, const QString& id)
{
    for (qsizetype i = 0; i < c.batches.size(); ++i)
        if (J::str(c.batches.at(i).mapValue().value(u"Id"_s)) == id)
            return i;
    return -1;
}

// Works out who would receive a template and what it would cost, and keeps the result under a new
// batch ID for confirm(). The balance is not touched yet.
LoopbackReply precheck(Send& d, const LoopbackRequest& r)
{
    const QString company = companyId(*d.sms, r);
    Company& tc = d.sms->companies[company];
    SendCompany& c = d.companies[company];
    const qsizetype at = indexOf(tc.templates, r.param(u"TemplateId"_s));
    if (at < 0)
        return refuse(u"SMS_GROUP_TEMPLATE_UNAVAILABLE"_s, u"模板不存在"_s);
    // Uses the same row as the template list, so preview, characters and segments match what the
    // client has already shown.
    const JsonMap t = templateRow(*d.sms, tc, tc.templates.at(at).mapValue());
    QSet<QString> unsubscribed;
    for (const Json& u : c.unsubs)
        unsubscribed.insert(J::str(u.mapValue().value(u"Mobile"_s)));

    QList<JsonMap> candidates;
    const JsonList all = members(*d.sms->st, company);
    if (r.param(u"SelectMode"_s) == u"PICKED") {
        QHash<QString, JsonMap> byId;
        for (const Json& m : all)
            byId.insert(J::str(m.mapValue().value(u"ID"_s)), m.mapValue());
        // Keeps the order in which the members were picked. An ID without a member yields an empty
        // map, which still counts as a candidate.
        for (const QString& id : idsOf(r.param(u"MemberIds"_s)))
            candidates << byId.value(id);
    } else {
        // Any mode other than PICKED takes the members of the given shop, or the whole company
        // when no shop is given.
        const QString shop = r.param(u"ShopID"_s);
        for (const Json& m : all)
            if (shop.isEmpty() || J::str(m.mapValue().value(u"SHOPID"_s)) == shop)
                candidates << m.mapValue();
    }
    if (candidates.isEmpty())
        return refuse(u"SMS_GROUP_EMPTY"_s, u"没有可发送的会员"_s);
    JsonMap excluded;
    // Each reason starts at 0, so the client finds all of them in the answer even when nobody was
    // left out.
    for (const QString& reason : SmsGroupPrecheck::kExcludeReasons)
        excluded.insert(reason, 0);
    QSet<QString> seen;
    qint64 recipients = 0;
    JsonList mobiles; // the recipients' numbers and names, in the order they are sent to
    for (const JsonMap& m : candidates) {
        const QString mobile = J::str(m.value(u"MOBILENO"_s));
        QString reason;
        // A candidate gets the first reason that fits, so the excluded counts and the recipients
        // add up to the candidates. When an unsubscribed number appears twice, the first counts as
        // UNSUBSCRIBED and the second as DUPLICATE_MOBILE.
        if (mobile.isEmpty())
            reason = u"NO_MOBILE"_s;
        else if (!normalizeUnsubMobile(mobile))
            reason = u"INVALID_MOBILE"_s;
        else if (seen.contains(mobile))
            reason = u"DUPLICATE_MOBILE"_s;
        else if (unsubscribed.contains(mobile))
            reason = u"UNSUBSCRIBED"_s;
        // Added whether or not the candidate was excluded, so a number is judged once and its
        // repeats are duplicates.
        seen.insert(mobile);
        if (reason.isEmpty()) {
            ++recipients;
            mobiles.append(JsonMap{{u"Mobile"_s, mobile}, {u"MobileName"_s, m.value(u"NAME"_s)}});
        } else
            excluded.insert(reason, J::integer(excluded.value(reason)) + 1);
    }
    const qint64 segments = J::integer(t.value(u"Segments"_s));
    // The price of the batch in segments: 12 recipients of a two-segment text make 24. confirm()
    // compares this figure with the one the client sends back.
    const qint64 total = recipients * segments;
    // Each pre-check takes a number, confirmed or not. A counter at 5 gives a batch ending in
    // 1005.
    const QString batchId = u"G"_s + company + u'-' + QString::number(1000 + c.nextBatch++);
    const QDateTime now = QDateTime::currentDateTime();
    JsonMap out;
    out.insert(u"BatchId"_s, batchId);
    out.insert(u"Token"_s, u"tok-"_s + batchId);
    out.insert(u"ExpireTime"_s, stamp(now.addSecs(30 * 60)));
    out.insert(u"CandidateCount"_s, candidates.size());
    out.insert(u"RecipientCount"_s, recipients);
    out.insert(u"Excluded"_s, excluded);
    out.insert(u"Preview"_s, t.value(u"Preview"_s));
    out.insert(u"CharCount"_s, t.value(u"CharCount"_s));
    out.insert(u"Segments"_s, segments);
    out.insert(u"TotalSegments"_s, total);
    out.insert(u"Balance"_s, c.balance);
    // Information for the client: a total equal to the balance is affordable. The balance may
    // change before the confirmation, so confirm() tests it again.
    out.insert(u"Affordable"_s, total <= c.balance);
    out.insert(u"SubmitDeadline"_s, u"19:50"_s);
    out.insert(u"ServerTime"_s, stamp(now));
    JsonList hits;
    // Words that make the text sound urgent are reported back as a hint and do not stop the
    // pre-check.
    for (const QString& word : {u"今天"_s, u"今晚"_s, u"马上"_s})
        if (J::str(t.value(u"Content"_s)).contains(word))
            hits.append(word);
    out.insert(u"UrgencyWordHits"_s, hits);
    // The kept copy goes on to hold the content and the full mobile numbers. It is copied deeply
    // so that these additions stay out of the answer.
    JsonMap kept = out.deepCopy();
    kept.insert(u"Mode"_s, r.param(u"Mode"_s));
    kept.insert(u"Content"_s, t.value(u"Content"_s));
    kept.insert(u"Mobiles"_s, mobiles);
    c.prechecks.insert(batchId, kept);
    return result(out);
}

// Turns a pre-check into a batch and charges it. The order matters: replay, validity, consent,
// total and the busy answer come before the balance is lowered, so a refusal costs nothing.
LoopbackReply confirm(Send& d, const LoopbackRequest& r)
{
    SendCompany& c = d.companies[companyId(*d.sms, r)];
    const QString token = r.param(u"Token"_s);
    // Answered before everything else, so a client that repeats a confirmation after a lost reply
    // is neither charged twice nor given a second batch. The flag is set on a copy, and the stored
    // answer stays as it was first given.
    if (c.confirmed.contains(token)) {
        JsonMap again = c.confirmed.value(token).deepCopy();
        again.insert(u"Replayed"_s, true);
        return result(again);
    }
    const QString batchId = r.param(u"BatchId"_s);
    const JsonMap p = c.prechecks.value(batchId);
    // An unknown batch yields an empty map. The token must also be the one issued for this very
    // batch.
    if (p.isEmpty() || J::str(p.value(u"Token"_s)) != token)
        return refuse(u"SMS_GROUP_PRECHECK_INVALID"_s, u"预检已失效"_s);
    // The client must have shown the consent text whose version the template list reports.
    if (r.param(u"ConsentTextVer"_s) != J::str(d.sms->area.value(u"consentTextVer"_s)))
        return refuse(u"SMS_GROUP_CONSENT_REQUIRED"_s, u"请重新确认同意声明"_s);
    // The client sends the total it showed to the user, and a different figure means that the user
    // agreed to another price.
    if (r.param(u"ExpectedSegments"_s).toLongLong() != J::integer(p.value(u"TotalSegments"_s)))
        return refuse(u"SMS_GROUP_PRECHECK_CHANGED"_s, u"会员名单已变化"_s);
    // Comes after the checks and before any change, so the same request can simply be sent again:
    // the first gets SMS_DATABASE_ERROR and the second goes through.
    if (!c.busyOnce.contains(batchId)) {
        c.busyOnce.insert(batchId);
        return refuse(u"SMS_DATABASE_ERROR"_s, u"数据库繁忙"_s);
    }
    const qint64 total = J::integer(p.value(u"TotalSegments"_s));
    if (total > c.balance)
        return refuse(u"SMS_BALANCE_NOT_ENOUGH"_s, u"短信余额不足"_s);
    // The whole batch is charged at once, and a total equal to the balance leaves 0. cancelBatch()
    // is what gives it back.
    c.balance -= total;
    // A batch confirmed ahead of its template's approval waits as WAIT_TEMPLATE, the one status
    // that cancelBatch() accepts.
    const bool presubmit = r.param(u"Mode"_s) == u"PRESUBMIT";
    const QString status = presubmit ? u"WAIT_TEMPLATE"_s : u"QUEUED"_s;
    const QDateTime now = QDateTime::currentDateTime();
    JsonMap b;
    b.insert(u"Id"_s, batchId);
    b.insert(u"CreateTime"_s, stamp(now));
    b.insert(u"Status"_s, status);
    b.insert(u"StatusText"_s, batchStatusText(status));
    b.insert(u"ConfirmMode"_s, presubmit ? u"PRESUBMIT"_s : u"NOW"_s);
    b.insert(u"Preview"_s, p.value(u"Preview"_s));
    b.insert(u"Content"_s, p.value(u"Content"_s));
    b.insert(u"RecipientCount"_s, p.value(u"RecipientCount"_s));
    b.insert(u"TotalSegments"_s, total);
    b.insert(u"ConfirmTime"_s, stamp(now));
    b.insert(u"ReleaseTime"_s, stamp(now));
    b.insert(u"CreatorName"_s, u"管理员"_s);
    b.insert(u"ConsentUserName"_s, u"管理员"_s);
    b.insert(u"ConsentTime"_s, stamp(now));
    b.insert(u"Excluded"_s, p.value(u"Excluded"_s));
    b.insert(u"Mobiles"_s, p.value(u"Mobiles"_s));
    // Put in at the front to keep the history newest first. The paging of listBatches() takes the
    // order as it finds it.
    c.batches.insert(0, b);
    // One send record a recipient, queued with the batch.
    const QString preview = J::str(p.value(u"Preview"_s));
    // Cuts the signature out of its brackets. In 【ABC】hello the closing bracket is at index 4, so
    // 3 characters from index 1 give ABC. A preview without the opening bracket has no signature.
    const QString sign = preview.startsWith(u"【"_s) ? preview.mid(1, preview.indexOf(u"】"_s) - 1) : QString();
    JsonList records = smsRecords(*d.sms->st, companyId(*d.sms, r));
    qint64 n = 0;
    for (const Json& to : p.value(u"Mobiles"_s).listValue()) {
        const JsonMap m = to.mapValue();
        // Inserted at the front one by one, so the last recipient ends up on top. The number after
        // the batch ID counts from 1 in sending order.
        records.insert(0,
                       JsonMap{{u"Id"_s, batchId + u'-' + QString::number(++n)},
                               {u"SendTime"_s, stamp(now)},
                               {u"Mobile"_s, m.value(u"Mobile"_s)},
                               {u"MobileName"_s, m.value(u"MobileName"_s)},
                               {u"Content"_s, p.value(u"Content"_s)},
                               {u"Sign"_s, sign},
                               {u"Segments"_s, p.value(u"Segments"_s)},
                               {u"Status"_s, u"QUEUED"_s},
                               {u"StatusText"_s, u"排队中"_s},
                               {u"FailReason"_s, QString()},
                               {u"ErrCode"_s, QString()},
                               {u"Refunded"_s, false},
                               {u"RefundTime"_s, QString()},
                               {u"DeliverTime"_s, QString()},
                               {u"Kind"_s, u"GROUP"_s},
                               {u"BatchId"_s, batchId}});
    }
    JsonMap answer;
    answer.insert(u"BatchId"_s, batchId);
    answer.insert(u"Status"_s, status);
    answer.insert(u"StatusText"_s, batchStatusText(status));
    answer.insert(u"RecipientCount"_s, p.value(u"RecipientCount"_s));
    answer.insert(u"Replayed"_s, false);
    // Stored once the batch exists. From here on, the token is answered as replayed.
    c.confirmed.insert(token, answer);
    return result(answer);
}

// A batch as the lists answer it, without the numbers it was sent to.
JsonMap withoutMobiles(const JsonMap& batch)
{
    // A shallow copy is enough to drop the key from the answer, while the stored batch keeps its
    // numbers for recipient().
    JsonMap out = batch.shallowCopy();
    out.remove(u"Mobiles"_s);
    return out;
}

// Lists the batches of a span of days, optionally of one status, a page at a time.
LoopbackReply listBatches(Send& d, const LoopbackRequest& r)
{
    SendCompany& c = d.companies[companyId(*d.sms, r)];
    const QString begin = r.param(u"BeginDate"_s), end = r.param(u"EndDate"_s), status = r.param(u"Status"_s);
    JsonList matching;
    for (const Json& b : c.batches) {
        const JsonMap m = b.mapValue();
        const QString day = J::str(m.value(u"CreateTime"_s)).left(10);
        // The days are compared as yyyy-MM-dd text, and both ends are included. An empty EndDate
        // sorts before every day and so matches nothing.
        if (day >= begin && day <= end && (status.isEmpty() || J::str(m.value(u"Status"_s)) == status))
            matching.append(withoutMobiles(m));
    }
    // Raised to at least 1, because it divides the total below.
    const qint64 size = std::max<qint64>(1, r.param(u"PageSize"_s).toLongLong());
    const qint64 page = std::max<qint64>(1, r.param(u"PN"_s).toLongLong());
    JsonList items;
    // Page 2 with a size of 20 over 35 batches covers positions 20 to 34. A page past the end
    // starts beyond the bound and stays empty.
    for (qint64 i = (page - 1) * size; i < std::min<qint64>(page * size, matching.size()); ++i)
        items.append(matching.at(i));
    JsonMap out;
    out.insert(u"Page"_s, page);
    out.insert(u"Total"_s, matching.size());
    // Rounds up: 35 batches at 20 a page give 54 / 20 = 2, and no batches give 0.
    out.insert(u"TotalPages"_s, (qint64(matching.size()) + size - 1) / size);
    out.insert(u"Items"_s, items);
    return result(out);
}

// Describes recipient number `seq`, counted from 1. No state is stored per recipient; it follows
// from the batch's status and counts, so the same number gets the same answer until the batch
// changes.
JsonMap recipient(const JsonMap& batch, qint64 seq)
{
    const QString status = J::str(batch.value(u"Status"_s));
    const qint64 failed = J::integer(batch.value(u"FailedCount"_s));
    const qint64 success = J::integer(batch.value(u"SuccessCount"_s));
    JsonMap item;
    item.insert(u"Seq"_s, seq);
    // A batch sent in the run lists its own recipients; the seeded ones made-up numbers.
    const JsonList mobiles = batch.value(u"Mobiles"_s).listValue();
    const QString mobile =
        seq <= mobiles.size() ? J::str(mobiles.at(seq - 1).mapValue().value(u"Mobile"_s)) : QString();
    // The made-up number is derived from the position, so recipient 7 is 138****1007 on every
    // read.
    item.insert(u"Mobile"_s, mobile.isEmpty() ? u"138****"_s + QString::number(1000 + seq) : maskedMobile(mobile));
    QString state = u"QUEUED"_s;
    // A status that holds for the whole batch goes first; otherwise the counts are laid out in
    // order. With a SuccessCount of 8 and a FailedCount of 2, recipients 1 to 8 succeeded, 9 and
    // 10 failed, and the rest are queued, or void when the batch was stopped.
    if (status == u"WAIT_TEMPLATE")
        state = u"WAIT_TEMPLATE"_s;
    else if (status == u"WITHDRAWN" || status == u"TEMPLATE_REJECTED" || status == u"TEMPLATE_SUBMIT_FAILED")
        state = u"VOID"_s;
    else if (seq <= success)
        state = u"SUCCESS"_s;
    else if (seq <= success + failed) {
        state = u"FAILED"_s;
        item.insert(u"FailReason"_s, u"用户手机停机"_s);
    } else if (status == u"STOPPED")
        state = u"VOID"_s;
    item.insert(u"Status"_s, state);
    // Those who failed or were never sent to are shown as refunded.
    item.insert(u"Refunded"_s, state == u"FAILED" || state == u"VOID");
    return item;
}

// Answers one batch with a page of its recipients. Reading is not neutral here, since it also
// moves a running refund forward.
LoopbackReply getBatch(Send& d, const LoopbackRequest& r)
{
    SendCompany& c = d.companies[companyId(*d.sms, r)];
    const qsizetype at = batchIndex(c, r.param(u"BatchId"_s));
    if (at < 0)
        return refuse(u"SMS_INVALID_REQUEST"_s, u"批次不存在"_s);
    JsonMap b = c.batches.at(at).mapValue();
    // A refund arrives in steps: each read brings a third of it.
    const SmsGroupBatch read = SmsGroupBatch::fromJson(Json(b));
    if (read.refunding()) {
        // A third, rounded up and at least 1, so the refund finishes. For a target of 10 the step
        // is 4 and the reads show 4, 8 and then 10, where std::min holds it at the target.
        const qint64 step = std::max<qint64>(1, (read.refundTarget() + 2) / 3);
        b.insert(u"RefundedSegments"_s, std::min(read.refundTarget(), read.refundedSegments + step));
    }
    const qint64 recipients = J::integer(b.value(u"RecipientCount"_s));
    const qint64 page = std::max<qint64>(1, r.param(u"PN"_s).toLongLong());
    const qint64 size = std::max<qint64>(1, r.param(u"PageSize"_s).toLongLong());
    JsonList items;
    // Recipients count from 1, so page 2 with a size of 20 runs from 21 to 40 or to the last
    // recipient.
    for (qint64 seq = (page - 1) * size + 1; seq <= std::min(page * size, recipients); ++seq)
        items.append(recipient(b, seq));
    JsonMap out;
    out.insert(u"Batch"_s, withoutMobiles(b));
    out.insert(u"Page"_s, page);
    out.insert(u"Total"_s, recipients);
    out.insert(u"TotalPages"_s, (recipients + size - 1) / size);
    out.insert(u"Items"_s, items);
    return result(out);
}

// Withdraws a batch that still waits for its template and returns its segments.
LoopbackReply cancelBatch(Send& d, const LoopbackRequest& r)
{
    SendCompany& c = d.companies[companyId(*d.sms, r)];
    const QString id = r.param(u"BatchId"_s);
    const qsizetype at = batchIndex(c, id);
    if (at < 0)
        return refuse(u"SMS_INVALID_REQUEST"_s, u"批次不存在"_s);
    JsonMap b = c.batches.at(at).mapValue();
    // The status becomes WITHDRAWN below, so a second request is refused here and the balance is
    // not credited twice.
    if (J::str(b.value(u"Status"_s)) != u"WAIT_TEMPLATE")
        return refuse(u"SMS_GROUP_NOT_CANCELLABLE"_s, u"批次不能撤销"_s);
    const qint64 total = J::integer(b.value(u"TotalSegments"_s));
    b.insert(u"Status"_s, u"WITHDRAWN"_s);
    b.insert(u"StatusText"_s, batchStatusText(u"WITHDRAWN"_s));
    // Starts the refund display at zero, and getBatch() raises it read by read. The balance gets
    // the full total straight away in the next statement.
    b.insert(u"RefundedSegments"_s, 0);
    c.balance += total;
    JsonMap out;
    out.insert(u"BatchId"_s, id);
    out.insert(u"Status"_s, u"WITHDRAWN"_s);
    out.insert(u"RefundSegments"_s, total);
    return result(out);
}

// Registers a number as unsubscribed with the ADD action; anything else lists a page of the
// registered ones.
LoopbackReply unsubs(Send& d, const LoopbackRequest& r)
{
    SendCompany& c = d.companies[companyId(*d.sms, r)];
    if (r.param(u"Action"_s) == u"ADD") {
        // The normalized form is what is compared and stored, so two spellings that normalize
        // alike count as one number.
        const std::optional<QString> mobile = normalizeUnsubMobile(r.param(u"Mobile"_s));
        if (!mobile)
            return refuse(u"SMS_INVALID_REQUEST"_s, u"手机号格式不正确"_s);
        // A number already listed is no error. It is answered before the limit is looked at and
        // does not use up one of the day's registrations.
        for (const Json& u : c.unsubs)
            if (J::str(u.mapValue().value(u"Mobile"_s)) == *mobile)
                return result(JsonMap{{u"Added"_s, false}});
        // The day is the key of the counter, so the limit starts afresh at midnight without a
        // reset.
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        if (c.addsOn.value(today) >= J::integer(d.area.value(u"dailyAddLimit"_s)))
            return refuse(u"SMS_INVALID_REQUEST"_s, u"今日登记次数已达上限"_s);
        ++c.addsOn[today];
        JsonMap row;
        row.insert(u"Id"_s, u"U"_s + companyId(*d.sms, r) + u'-' + QString::number(c.nextUnsub++));
        row.insert(u"Mobile"_s, *mobile);
        row.insert(u"Source"_s, u"ADMIN"_s);
        row.insert(u"SourceText"_s, u"手动登记"_s);
        if (r.hasParam(u"Remark"_s))
            row.insert(u"Remark"_s, r.param(u"Remark"_s));
        row.insert(u"CreateTime"_s, stamp(QDateTime::currentDateTime()));
        // The newest stands first, and the next precheck() already leaves this number out.
        c.unsubs.insert(0, row);
        return result(JsonMap{{u"Added"_s, true}});
    }
    // Size and page are raised to at least 1 as in the batch list, which keeps the division below
    // valid.
    const qint64 size = std::max<qint64>(1, r.param(u"PageSize"_s).toLongLong());
    const qint64 page = std::max<qint64>(1, r.param(u"PN"_s).toLongLong());
    JsonList items;
    for (qint64 i = (page - 1) * size; i < std::min<qint64>(page * size, c.unsubs.size()); ++i)
        items.append(c.unsubs.at(i));
    JsonMap out;
    out.insert(u"Page"_s, page);
    out.insert(u"Total"_s, c.unsubs.size());
    out.insert(u"TotalPages"_s, (qint64(c.unsubs.size()) + size - 1) / size);
    out.insert(u"Items"_s, items);
    return result(out);
}

void installSendHandlers(LoopbackServer& server, const std::shared_ptr<Sms>& sms)
{
    // Owned by the handlers together: each lambda holds a reference, so the state lives as long as
    // one of them is installed.
    auto d = std::make_shared<Send>();
    d->sms = sms;
    seedSend(*d);
    server.on(u"000005I"_s, [d](const LoopbackRequest& r) { return precheck(*d, r); });
    server.on(u"000005J"_s, [d](const LoopbackRequest& r) { return confirm(*d, r); });
    server.on(u"000005K"_s, [d](const LoopbackRequest& r) { return listBatches(*d, r); });
    server.on(u"000005L"_s, [d](const LoopbackRequest& r) { return getBatch(*d, r); });
    server.on(u"000005M"_s, [d](const LoopbackRequest& r) { return cancelBatch(*d, r); });
    server.on(u"000005N"_s, [d](const LoopbackRequest& r) { return unsubs(*d, r); });
}

} // namespace

void installSmsHandlers(LoopbackServer& server, const StatePtr& st)
{
    auto s = std::make_shared<Sms>();
    s->st = st;
    // Has to come before installSendHandlers, whose own seeding reads the area set here.
    seed(*s);
    server.on(u"000005H"_s, [s](const LoopbackRequest& r) { return listTemplates(*s, r); });
    server.on(u"000005O"_s, [s](const LoopbackRequest& r) { return maintainTemplate(*s, r); });
    server.on(u"000005P"_s, [s](const LoopbackRequest& r) { return materials(*s, r); });
    installSendHandlers(server, s);
}

// Reads the data directly and not the handlers' state, so it can be asked before anything is
// installed.
QString smsStorageHostSuffix(const DemoService::State& st)
{
    return J::str(st.data.value(u"sms"_s).mapValue().value(u"storageHostSuffix"_s));
}

} // namespace demo

// ---- Own signatures and send records -----------------------------------------------------------
// Each company's signature application, kept in memory for the run: the retail company has a draft
// whose six materials are registered, so its confirmation step needs no storage; a submission is
// processed over a few overview reads and then approved. The session endpoint knows the company by
// the capability it issued. The send records are 50 messages of both kinds per company.

namespace demo {

namespace {

// One application for a signature. It begins as DRAFT, signSubmit() makes it PROCESSING, and
// repeated calls of signOverview() bring it to AVAILABLE.
struct SignApplication
{
    QString applyId;
    // Raised when the application changes. A request that names an older version gets a conflict,
    // so one screen cannot overwrite what another has saved.
    qint64 version = 1;
    QString status;
    QString stage;
    QString signName;
    QString usageScene;
    // From slot code to status, and a code without an entry reads as REQUIRED. The trailing
    // underscore is needed because Qt by default defines `slots` as a macro.
    QHash<QString, QString> slots_;
    int reads = 0; // overview reads since the submission
};

// A company has at most one application. The active signature is kept apart from it and stays when
// the application is cancelled or replaced.
struct SignCompany
{
    QString activeSignName;
    std::optional<SignApplication> application;
    qint64 nextApply = 1;
};

// State of the signature handlers. `capabilities` counts over all companies, so no two issued
// session tokens are alike.
struct Signs
{
    StatePtr st;
    JsonMap area;
    QHash<QString, SignCompany> companies;
    qint64 capabilities = 0;
};

// Both the order in which the slots are listed and the full set that signSubmit() asks for, so a
// code added here becomes mandatory.
const QStringList kSlotCodes = {u"BUSINESS_LICENSE"_s,
                                u"LEGAL_REPRESENTATIVE_ID_PORTRAIT"_s,
                                u"LEGAL_REPRESENTATIVE_ID_NATIONAL_EMBLEM"_s,
                                u"QUALIFICATION_ADMIN_ID_PORTRAIT"_s,
                                u"QUALIFICATION_ADMIN_ID_NATIONAL_EMBLEM"_s,
                                u"AUTHORIZATION_LETTER"_s};
// The order is the path of a review, and signOverview() uses the number of reads as an index into
// it.
const QStringList kProcessingStages = {u"QUEUED"_s, u"QUALIFICATION"_s, u"AUTHORIZATION"_s, u"SIGN_REVIEW"_s,
                                       u"CARRIER_REPORT"_s};

QString signCompanyId(const Signs& s, const LoopbackRequest& r)
{
    const std::optional<JsonMap> company = companyOfShop(s.st->companies, r);
    return company ? J::str(company->value(u"CompanyID"_s)) : QString();
}

// Lists all the slots, those nothing was uploaded for included, so the client can draw the
// complete form.
JsonList slotList(const SignApplication& a)
{
    JsonList out;
    for (const QString& code : kSlotCodes)
        out.append(JsonMap{{u"code"_s, code}, {u"status"_s, a.slots_.value(code, u"REQUIRED"_s)}});
    return out;
}

// Tells the client which buttons to offer for the status: an open application can be cancelled,
// and a finished one makes room for a new one.
JsonList actionsOf(const SignApplication& a)
{
    if (a.status == u"DRAFT")
        return JsonList{u"EDIT"_s, u"CANCEL_AND_RESTART"_s};
    if (a.status == u"PROCESSING")
        return JsonList{u"REFRESH"_s, u"CANCEL_AND_RESTART"_s};
    if (a.status == u"AVAILABLE")
        return JsonList{u"CREATE"_s};
    return JsonList{u"CREATE"_s};
}

// The form of an application shared by the overview and the details; signDetail() adds its own
// fields to the map returned here.
JsonMap applicationJson(const SignApplication& a)
{
    return JsonMap{{u"applyId"_s, a.applyId},
                   {u"version"_s, a.version},
                   {u"status"_s, a.status},
                   {u"stage"_s, a.stage},
                   {u"reason"_s, Json()},
                   {u"requiresNewApplication"_s, false},
                   {u"availableActions"_s, actionsOf(a)}};
}

JsonMap contractJson(const Signs& s)
{
    return s.area.value(u"signContract"_s).mapValue();
}

LoopbackReply versionConflict()
{
    return refuse(u"SMS_VERSION_CONFLICT"_s, u"申请已被更新，请刷新后重试"_s);
}

// The company whose capability the request carries.
QString companyOfCapability(const LoopbackRequest& r)
{
    const QString cap = QString::fromUtf8(r.header("X-Sms-Qualification-Capability"));
    const QStringList parts = cap.split(u'-');
    // The token has the form issued by signDraft(): cap-C1-7 splits into cap, C1 and 7, and the
    // middle part is the company. A company ID must therefore contain no hyphen. Any other form
    // gives an empty ID.
    return parts.size() >= 3 && parts.first() == u"cap" ? parts.at(1) : QString();
}

// Loads the signatures and drafts and then writes the sample send records. The records use the
// active signature, so the companies have to be read first.
void seedSigns(Signs& s)
{
    s.area = s.st->data.value(u"sms"_s).mapValue().value(u"signatures"_s).mapValue();
    const JsonMap companies = s.area.value(u"companies"_s).mapValue();
    for (const QString& id : companies.keys()) {
        const JsonMap c = companies.value(id).mapValue();
        SignCompany& company = s.companies[id];
        company.activeSignName = J::str(c.value(u"activeSignName"_s));
        const JsonMap draft = c.value(u"draft"_s).mapValue();
        if (!draft.isEmpty()) {
            SignApplication a;
            a.applyId = J::str(draft.value(u"applyId"_s));
            a.status = u"DRAFT"_s;
            a.stage = u"DRAFT"_s;
            a.signName = J::str(draft.value(u"signName"_s));
            a.usageScene = J::str(draft.value(u"usageScene"_s));
            // Every slot counts as registered, so signSubmit() finds nothing missing in a draft
            // from the data.
            for (const QString& code : kSlotCodes)
                a.slots_.insert(code, u"REGISTERED"_s);
            company.application = a;
        }
    }
    // Fifty messages a company, campaign and notice, a few failed and refunded, over the last days.
    static const QStringList names = {u"张敏"_s, u"李娜"_s, QString(), u"王磊"_s, u"陈静"_s};
    // Goes over all companies of the demo, so one without an entry in the signature data gets
    // records too, under the fallback signature.
    for (const Json& c : s.st->companies) {
        const JsonMap company = c.mapValue();
        const QString id = J::str(company.value(u"CompanyID"_s));
        SignCompany& sc = s.companies[id];
        const QString sign = sc.activeSignName.isEmpty() ? u"掌店通"_s : sc.activeSignName;
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < 50; ++i) {
            // Two in three are campaign messages: of the 50, 34 are GROUP and 16 are NOTICE.
            const bool group = i % 3 != 2;
            // Fixed by position, so each start shows the same mix: 4, 15, 26, 37 and 48 failed, 6,
            // 19, 32 and 45 are queued, and the other 41 succeeded.
            const QString status = i % 11 == 4 ? u"FAILED"_s : i % 13 == 6 ? u"QUEUED"_s : u"SUCCESS"_s;
            // Five hours apart, so the oldest message, number 49, lies 245 hours back, a little
            // over ten days.
            const QDateTime sent = now.addSecs(-qint64(i) * 5 * 3600);
            JsonMap r;
            r.insert(u"Id"_s, u"R"_s + id + u'-' + QString::number(1000 + i));
            r.insert(u"SendTime"_s, sent.toString(u"yyyy-MM-dd HH:mm:ss"_s));
            // The step makes numbers that differ in their last digits: message 1 goes to
            // 13810007919 and message 2 to 13810015838.
            r.insert(u"Mobile"_s, u"138%1"_s.arg(10000000 + i * 7919, 8, 10, QLatin1Char('0')));
            r.insert(u"MobileName"_s, names.at(i % names.size()));
            r.insert(u"Content"_s,
                     group ? u"周末会员日全场九折，欢迎到店选购。拒收请回复R"_s
                           : u"您的会员卡本次消费 58.00 元，余额 420.00 元。"_s);
            r.insert(u"Sign"_s, sign);
            // The signature with its brackets counts towards the length, as it is part of the
            // message sent.
            r.insert(u"Segments"_s, smsSegments(u"【"_s + sign + u"】"_s + J::str(r.value(u"Content"_s))));
            r.insert(u"Status"_s, status);
            r.insert(u"StatusText"_s, status == u"SUCCESS" ? u"成功"_s : status == u"FAILED" ? u"失败"_s : u"排队中"_s);
            r.insert(u"FailReason"_s, QString());
            r.insert(u"ErrCode"_s,
                     status == u"FAILED" ? (group ? u"REJECTED:isv.CUSTOMER_REFUSED"_s : u"TIMEOUT"_s) : QString());
            const bool refunded = status == u"FAILED";
            r.insert(u"Refunded"_s, refunded);
            r.insert(u"RefundTime"_s, refunded ? sent.addSecs(600).toString(u"yyyy-MM-dd HH:mm:ss"_s) : QString());
            r.insert(u"DeliverTime"_s,
                     status == u"SUCCESS" ? sent.addSecs(8).toString(u"yyyy-MM-dd HH:mm:ss"_s) : QString());
            r.insert(u"Kind"_s, group ? u"GROUP"_s : u"NOTICE"_s);
            // Ten positions share a batch, so the campaign messages of 0 to 9 belong to number 200
            // and those of 40 to 49 to 204. Notices have no batch.
            r.insert(u"BatchId"_s, group ? u"B"_s + id + u'-' + QString::number(200 + i / 10) : QString());
            // Appended from the latest to the oldest, which gives the newest-first order that
            // confirm() keeps up by inserting at the front.
            smsRecords(*s.st, id).append(r);
        }
    }
}

// Answers the active signature and the state of the application. Each call also moves a running
// review on, so the client's polling is what drives it.
LoopbackReply signOverview(Signs& s, const LoopbackRequest& r)
{
    SignCompany& c = s.companies[signCompanyId(s, r)];
    JsonMap out;
    out.insert(u"activeSignName"_s, c.activeSignName);
    if (c.application) {
        SignApplication& a = *c.application;
        // A submission moves through the review one stage per read, then is approved.
        if (a.status == u"PROCESSING") {
            a.reads += 1;
            // With five stages, the reads 1 to 4 show QUALIFICATION to CARRIER_REPORT, the fifth
            // shows CARRIER_REPORT again and the sixth approves. QUEUED is the stage signSubmit()
            // sets itself.
            if (a.reads >= kProcessingStages.size() + 1) {
                a.status = u"AVAILABLE"_s;
                a.stage = u"AVAILABLE"_s;
                a.version += 1;
                // From here on the approved name is the company's active signature, replacing an
                // earlier one.
                c.activeSignName = a.signName;
            } else {
                // Capped at the last stage, since the fifth read would otherwise index past the
                // end of the list.
                a.stage = kProcessingStages.at(std::min<qsizetype>(a.reads, kProcessingStages.size() - 1));
            }
        }
        out.insert(u"application"_s, applicationJson(a));
    }
    out.insert(u"contract"_s, contractJson(s));
    return result(out);
}

// Shows the application with its slots. Unlike the overview, this does not advance the review.
LoopbackReply signDetail(Signs& s, const LoopbackRequest& r)
{
    const SignCompany& c = s.companies[signCompanyId(s, r)];
    if (!c.application)
        return result(JsonMap{{u"hasApplication"_s, false}});
    // The application's own fields stand beside its details.
    const SignApplication& a = *c.application;
    JsonMap out = applicationJson(a);
    out.insert(u"hasApplication"_s, true);
    out.insert(u"signName"_s, a.signName);
    out.insert(u"usageScene"_s, a.usageScene);
    out.insert(u"materialSlots"_s, slotList(a));
    return result(out);
}

// Starts an application when ApplyID is empty and otherwise edits the one named. Either way it
// issues a token for the material session, so it is also the way to get a fresh one.
LoopbackReply signDraft(Signs& s, const LoopbackRequest& r)
{
    const QString id = signCompanyId(s, r);
    SignCompany& c = s.companies[id];
    const QString applyId = r.param(u"ApplyID"_s);
    const qint64 expected = r.param(u"ExpectedVersion"_s).toLongLong();
    const QString name = r.param(u"SignName"_s).trimmed();
    if (name.isEmpty())
        return refuse(u"SMS_INVALID_REQUEST"_s, u"签名名称不能为空"_s);
    if (applyId.isEmpty()) {
        // An open application blocks a new one. An approved one does not and is replaced, while
        // its name stays active.
        if (c.application && (c.application->status == u"DRAFT" || c.application->status == u"PROCESSING"))
            return refuse(u"SMS_APPLICATION_EXISTS"_s, u"已有进行中的申请"_s);
        SignApplication a;
        a.applyId = u"AP"_s + id + u'-' + QString::number(c.nextApply++);
        a.status = u"DRAFT"_s;
        a.stage = u"DRAFT"_s;
        c.application = a;
    } else if (!c.application || c.application->applyId != applyId) {
        return refuse(u"SMS_APPLICATION_NOT_FOUND"_s, u"申请不存在"_s);
    } else if (c.application->version != expected) {
        return versionConflict();
    } else if (c.application->status == u"NEEDS_CORRECTION") {
        // Editing an application that was sent back for correction turns it into a draft again.
        c.application->status = u"DRAFT"_s;
    }
    SignApplication& a = *c.application;
    // Compared before the new values are written below. An edit that changes nothing keeps its
    // version, and a new application stays at 1 although its empty name differs from the one sent.
    if (a.signName != name || a.usageScene != r.param(u"UsageScene"_s).trimmed())
        a.version += applyId.isEmpty() ? 0 : 1;
    a.signName = name;
    a.usageScene = r.param(u"UsageScene"_s).trimmed();
    // The company stands in the middle, where companyOfCapability() looks for it.
    const QString capability = u"cap-"_s + id + u'-' + QString::number(++s.capabilities);
    return result(JsonMap{{u"applyId"_s, a.applyId},
                          {u"version"_s, a.version},
                          {u"qualificationSessionCapability"_s, capability},
                          {u"capabilityExpiresAtMillis"_s, QDateTime::currentMSecsSinceEpoch() + 30 * 60 * 1000},
                          {u"materialSlots"_s, slotList(a)},
                          {u"contract"_s, contractJson(s)}});
}

// The company's application if its ID matches the request, otherwise null. The pointer leads into
// the hash of companies, so use it within the same call and before another company is added.
SignApplication* openApplication(Signs& s, const LoopbackRequest& r)
{
    SignCompany& c = s.companies[signCompanyId(s, r)];
    if (!c.application || c.application->applyId != r.param(u"ApplyID"_s))
        return nullptr;
    return &*c.application;
}

// Answers that the code was sent once the application and its version hold. Nothing is stored, so
// asking again is harmless.
LoopbackReply signPhoneCode(Signs& s, const LoopbackRequest& r)
{
    SignApplication* a = openApplication(s, r);
    if (!a)
        return refuse(u"SMS_APPLICATION_NOT_FOUND"_s, u"申请不存在"_s);
    if (a->version != r.param(u"ExpectedVersion"_s).toLongLong())
        return versionConflict();
    return result(JsonMap{{u"status"_s, u"SENT"_s}});
}

// Sends a draft into review. All the checks come before the first change, so a refused submission
// can be repeated with the same version.
LoopbackReply signSubmit(Signs& s, const LoopbackRequest& r)
{
    SignApplication* a = openApplication(s, r);
    if (!a)
        return refuse(u"SMS_APPLICATION_NOT_FOUND"_s, u"申请不存在"_s);
    if (a->version != r.param(u"ExpectedVersion"_s).toLongLong())
        return versionConflict();
    const QString code = r.param(u"AdminVerifyCode"_s);
    // Judged by its length alone: four characters or more are accepted.
    if (code.size() < 4)
        return refuse(u"SMS_ADMIN_CODE_INVALID"_s, u"验证码不正确"_s);
    for (const QString& slot : kSlotCodes)
        if (a->slots_.value(slot) != u"REGISTERED")
            return refuse(u"SMS_MATERIALS_MISSING"_s, u"材料未上传齐全"_s);
    a->status = u"PROCESSING"_s;
    a->stage = u"QUEUED"_s;
    // The new version makes another screen that still shows the draft fail with a conflict.
    a->version += 1;
    // Back to zero, so the review runs through its stages from the start.
    a->reads = 0;
    return result(JsonMap{{u"currentStage"_s, a->stage}});
}

// Drops the application but not the active signature. A material session still open for it then
// gets a 409 from sessionCall().
LoopbackReply signCancel(Signs& s, const LoopbackRequest& r)
{
    SignCompany& c = s.companies[signCompanyId(s, r)];
    if (!c.application || c.application->applyId != r.param(u"ApplyID"_s))
        return refuse(u"SMS_APPLICATION_NOT_FOUND"_s, u"申请不存在"_s);
    if (c.application->version != r.param(u"ExpectedVersion"_s).toLongLong())
        return versionConflict();
    c.application.reset();
    return result(JsonMap{});
}

// The material session, reached by path and not by interface code. It answers plain JSON with an
// HTTP status, without the Result wrapping. POST acknowledges, GET gives the upload details of a
// slot, and PUT registers a material.
LoopbackReply sessionCall(Signs& s, const LoopbackRequest& r)
{
    const QString id = companyOfCapability(r);
    // Tested with contains(), because indexing with an unknown ID would add a company.
    if (id.isEmpty() || !s.companies.contains(id))
        return LoopbackReply::json(JsonMap{{u"code"_s, u"SMS_CAPABILITY_INVALID"_s}, {u"message"_s, u"会话无效"_s}},
                                   401);
    SignCompany& c = s.companies[id];
    // The token may outlive its application, for example after a cancellation, and this is told
    // apart from an invalid token.
    if (!c.application)
        return LoopbackReply::json(JsonMap{{u"code"_s, u"SMS_CAPABILITY_STALE"_s}, {u"message"_s, u"申请已变化"_s}},
                                   409);
    SignApplication& a = *c.application;
    if (r.method == "POST")
        return LoopbackReply::json(JsonMap{{u"saved"_s, true}});
    if (r.method == "GET") {
        const QString slot = QUrlQuery(r.query).queryItemValue(u"slotCode"_s);
        return LoopbackReply::json(JsonMap{
            {u"status"_s, u"READY"_s},
            {u"host"_s,
             u"https://tessaro-demo"_s + J::str(s.st->data.value(u"sms"_s).mapValue().value(u"storageHostSuffix"_s))},
            {u"policy"_s, u"ZGVtby1wb2xpY3k="_s},
            {u"signature"_s, u"demo-signature"_s},
            {u"accessKeyId"_s, u"demo-access-key"_s},
            {u"objectKey"_s, u"qualification/"_s + a.applyId + u'/' + slot},
            {u"fileName"_s, slot}});
    }
    const std::optional<Json> body = Json::parse(QByteArrayView(r.body));
    // A body that cannot be parsed counts as an empty map. Its slot code is then empty and is
    // refused below with a 409.
    const JsonMap m = body ? body->mapValue() : JsonMap();
    const QString action = J::str(m.value(u"action"_s));
    const QString slot = J::str(m.value(u"slotCode"_s));
    if (!kSlotCodes.contains(slot))
        return LoopbackReply::json(
            JsonMap{{u"code"_s, u"SMS_SLOT_STATE_INVALID"_s}, {u"message"_s, u"材料类型不正确"_s}}, 409);
    // Any other action on a known slot is acknowledged without a change. The version stays the
    // same, so the client can submit with the one it got from signDraft().
    if (action == u"REGISTER_MATERIAL")
        a.slots_.insert(slot, u"REGISTERED"_s);
    return LoopbackReply::json(JsonMap{{u"slotCode"_s, slot}});
}

// Lists the send records, seeded ones and those of confirmed batches alike, filtered by day,
// status, number and kind.
LoopbackReply sendRecords(Signs& s, const LoopbackRequest& r)
{
    const QDate begin = QDate::fromString(r.param(u"BeginDate"_s), u"yyyy-MM-dd"_s);
    const QDate end = QDate::fromString(r.param(u"EndDate"_s), u"yyyy-MM-dd"_s);
    const QString status = r.param(u"Status"_s);
    const QString mobile = r.param(u"Mobile"_s);
    const QString kind = r.param(u"Kind"_s);
    JsonList rows;
    for (const Json& j : smsRecords(*s.st, signCompanyId(s, r))) {
        // The answer's own copy, so the masking below leaves the full number in the stored record.
        JsonMap rec = j.mapValue().shallowCopy();
        const QDate day = QDateTime::fromString(J::str(rec.value(u"SendTime"_s)), u"yyyy-MM-dd HH:mm:ss"_s).date();
        // Both days are included. A date that is missing or malformed is invalid and leaves its
        // side of the span open.
        if ((begin.isValid() && day < begin) || (end.isValid() && day > end))
            continue;
        // REFUNDED is no status of its own but a flag on the record, so a failed message is found
        // both under FAILED and under REFUNDED.
        if (!status.isEmpty()
            && !(status == u"REFUNDED" ? J::boolean(rec.value(u"Refunded"_s))
                                       : J::str(rec.value(u"Status"_s)) == status))
            continue;
        // Matches the last digits, so 7919 finds 13810007919. This must run on the full number,
        // ahead of the masking.
        if (!mobile.isEmpty() && !J::str(rec.value(u"Mobile"_s)).endsWith(mobile))
            continue;
        if (!kind.isEmpty() && J::str(rec.value(u"Kind"_s)) != kind)
            continue;
        rec.insert(u"Mobile"_s, maskedMobile(J::str(rec.value(u"Mobile"_s))));
        rows.append(rec);
    }
    const qint64 size = std::max<qint64>(1, r.param(u"PageSize"_s).toLongLong());
    const qint64 page = std::max<qint64>(1, r.param(u"PN"_s).toLongLong());
    // Rounded up: 50 records at 20 a page give 69 / 20 = 3 pages. The size is at least 1, so the
    // division holds.
    const qint64 pages = (rows.size() + size - 1) / size;
    JsonList items;
    for (qint64 i = (page - 1) * size; i < std::min<qint64>(rows.size(), page * size); ++i)
        items.append(rows.at(i));
    return result(JsonMap{{u"Page"_s, page},
                          {u"PageSize"_s, size},
                          {u"Total"_s, qint64(rows.size())},
                          {u"TotalPages"_s, pages},
                          {u"BeginDate"_s, r.param(u"BeginDate"_s)},
                          {u"EndDate"_s, r.param(u"EndDate"_s)},
                          {u"Items"_s, items}});
}

} // namespace

// Installs the signature handlers and writes the sample records. Each call would append another
// fifty records per company, so it belongs once in a run.
void installSmsSignHandlers(LoopbackServer& server, const StatePtr& st)
{
    auto s = std::make_shared<Signs>();
    s->st = st;
    seedSigns(*s);
    server.on(u"000005A"_s, [s](const LoopbackRequest& r) { return signOverview(*s, r); });
    server.on(u"000005B"_s, [s](const LoopbackRequest& r) { return signDetail(*s, r); });
    server.on(u"000005C"_s, [s](const LoopbackRequest& r) { return signPhoneCode(*s, r); });
    server.on(u"000005D"_s, [s](const LoopbackRequest& r) { return signDraft(*s, r); });
    server.on(u"000005E"_s, [s](const LoopbackRequest& r) { return signSubmit(*s, r); });
    server.on(u"000005F"_s, [s](const LoopbackRequest& r) { return signCancel(*s, r); });
    server.on(u"000005G"_s, [s](const LoopbackRequest& r) { return sendRecords(*s, r); });
    // One function serves all three methods and branches on the method itself, so a method added
    // here would be treated like PUT.
    for (const QByteArray& method : {QByteArray("GET"), QByteArray("POST"), QByteArray("PUT")})
        server.onPath(method, u"/prod-api/sms/qualification/session"_s,
                      [s](const LoopbackRequest& r) { return sessionCall(*s, r); });
}

} // namespace demo
