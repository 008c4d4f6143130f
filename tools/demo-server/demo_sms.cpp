// The demo's group SMS: the templates and consent proofs of each company, kept in memory for the
// run. The retail company has its own approved signature, the service company none, so the entry
// offers to apply there. A new proof gets an upload configuration for a storage host under the
// suffix the launcher gives the program; no such host runs, so the upload honestly fails.
#include "demo_state.h"

#include "core/model/j.h"
#include "features/sms_group/sms_group_calc.h"
#include "server/loopback_server.h"

#include <QHash>
#include <memory>

using namespace Qt::StringLiterals;

namespace demo {

namespace {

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

struct Sms
{
    StatePtr st;
    JsonMap area;
    QHash<QString, Company> companies;
};

QString companyId(const Sms& s, const LoopbackRequest& r)
{
    const std::optional<JsonMap> company = companyOfShop(s.st->companies, r);
    return company ? J::str(company->value(u"CompanyID"_s)) : QString();
}

LoopbackReply refuse(const QString& code, const QString& message)
{
    return LoopbackReply::fail(u"["_s + code + u"] "_s + message);
}

LoopbackReply result(const JsonMap& value)
{
    JsonMap data;
    data.insert(u"Result"_s, value);
    return LoopbackReply::ok(data);
}

QStringList idsOf(const QString& text)
{
    QStringList ids;
    const std::optional<Json> parsed = Json::parse(text);
    if (parsed && parsed->isList())
        for (const Json& id : parsed->listValue())
            ids << J::str(id);
    return ids;
}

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
    const QString signName = t.contains(u"SignName"_s) ? J::str(t.value(u"SignName"_s)) : c.signName;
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
    row.insert(u"CanSend"_s, status == u"APPROVED");
    row.insert(u"CanDelete"_s, status != u"AUDITING");
    return row;
}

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

qsizetype indexOf(const JsonList& rows, const QString& id)
{
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (J::str(rows.at(i).mapValue().value(u"Id"_s)) == id)
            return i;
    return -1;
}

LoopbackReply listTemplates(Sms& s, const LoopbackRequest& r)
{
    Company& c = s.companies[companyId(s, r)];
    JsonList rows;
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
    window.insert(u"Start"_s, u"08:00"_s);
    window.insert(u"End"_s, u"19:50"_s);
    out.insert(u"SubmitWindow"_s, window);
    out.insert(u"ActiveSignId"_s, c.signId);
    out.insert(u"ActiveSignName"_s, c.signName);
    return result(out);
}

LoopbackReply maintainTemplate(Sms& s, const LoopbackRequest& r)
{
    Company& c = s.companies[companyId(s, r)];
    const QString action = r.param(u"Action"_s);
    const QString id = r.param(u"TemplateId"_s);
    const qsizetype at = id.isEmpty() ? -1 : indexOf(c.templates, id);
    if (!id.isEmpty() && at < 0)
        return refuse(u"SMS_GROUP_TEMPLATE_UNAVAILABLE"_s, u"模板不存在"_s);
    if (action == u"DELETE") {
        c.templates.removeAt(at);
        return result(JsonMap{{u"TemplateId"_s, id}, {u"Status"_s, u"DELETING"_s}});
    }
    if (action == u"RETRY") {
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
    if (at < 0 && c.templates.size() >= max)
        return refuse(u"SMS_GROUP_TEMPLATE_FULL"_s, u"模板已满"_s);
    const QString content = r.param(u"Content"_s);
    const SmsGroupRules rules = SmsGroupRules::fromJson(s.area.value(u"rules"_s));
    if (const QList<SmsGroupContentIssue> issues = SmsGroupCalc::issues(content, rules); !issues.isEmpty())
        return refuse(u"SMS_GROUP_TEMPLATE_INVALID"_s, u"模板不符合规则：正文不符合内容规范"_s);
    JsonMap t = at < 0 ? JsonMap() : c.templates.at(at).mapValue();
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
    t.insert(u"MaterialIds"_s, ids);
    t.insert(u"Status"_s, action == u"SAVE" ? u"DRAFT"_s : u"AUDITING"_s);
    t.insert(u"AuditReason"_s, Json());
    return result(JsonMap{{u"TemplateId"_s, t.value(u"Id"_s)}, {u"Status"_s, t.value(u"Status"_s)}});
}

LoopbackReply materials(Sms& s, const LoopbackRequest& r)
{
    const QString company = companyId(s, r);
    Company& c = s.companies[company];
    const QString action = r.param(u"Action"_s);
    const QString id = r.param(u"MaterialId"_s);
    if (action == u"LIST") {
        JsonList rows;
        for (const Json& m : c.materials) {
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
        if (indexOf(c.materials, id) < 0)
            return refuse(u"SMS_INVALID_REQUEST"_s, u"材料不存在"_s);
        // Ready on the second read, as a real service takes a moment to issue the credentials.
        const int polls = ++c.polls[id];
        JsonMap config;
        config.insert(u"MaterialId"_s, id);
        config.insert(u"Status"_s, polls >= 2 ? u"CONFIG_READY"_s : u"CONFIG_PENDING"_s);
        if (polls >= 2) {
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
        JsonMap m = c.materials.at(at).mapValue();
        m.insert(u"Status"_s, u"UPLOADED"_s);
        return result(JsonMap{});
    }
    return refuse(u"SMS_INVALID_REQUEST"_s, u"未知操作"_s);
}

} // namespace

void installSmsHandlers(LoopbackServer& server, const StatePtr& st)
{
    auto s = std::make_shared<Sms>();
    s->st = st;
    seed(*s);
    server.on(u"000005H"_s, [s](const LoopbackRequest& r) { return listTemplates(*s, r); });
    server.on(u"000005O"_s, [s](const LoopbackRequest& r) { return maintainTemplate(*s, r); });
    server.on(u"000005P"_s, [s](const LoopbackRequest& r) { return materials(*s, r); });
}

QString smsStorageHostSuffix(const DemoService::State& st)
{
    return J::str(st.data.value(u"sms"_s).mapValue().value(u"storageHostSuffix"_s));
}

} // namespace demo
