// The member reports' reader follows the answer top to bottom; the first deviation ends it.
#include "features/dashboard/member_report_data.h"

#include "core/net/api.h"
#include "core/pay/pay_biz_order.h"
#include "features/dashboard/dashboard_chart_permissions.h"
#include "features/dashboard/dashboard_page_request.h"

#include <QRegularExpression>
#include <QSet>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

using Shape = MemberMetricShape;

// One row of fixed facts per report kind. The reader, the request builder and the public lookups
// all take their rules from here, so changing an entry changes both what is asked for and what is
// accepted.
struct KindSpec
{
    QString name;
    // Serves twice: load() calls the API with it, and sections() looks up the kind's section
    // catalog by it.
    QString code;
    // Order matters: answers are stored in this order, and the value report's closing check in
    // fromResponse() takes its second metric by position.
    QList<std::pair<QString, Shape>> metrics;
    // The group codes an answer may use. A code outside the list is refused, while a listed code
    // the answer leaves out is accepted.
    QStringList groups;
    // Only the rules particular to the kind; ruleCodes() puts the two shared ones in front.
    QStringList rules;
};

// Finds the row by the enum's numeric value, so the table must list the kinds in the order of the
// enumerators. A kind inserted in one place only would shift every later kind onto another's
// metrics and code.
const KindSpec& spec(MemberReportKind kind)
{
    static const QList<KindSpec> specs = {
        {u"registration"_s,
         u"210020730_1"_s,
         {{u"registered"_s, Shape::count}, {u"converted"_s, Shape::count}, {u"conversionRate"_s, Shape::nullableRatio}},
         {u"converted"_s, u"unconverted"_s},
         {u"registrationAsOf"_s}},
        {u"visits"_s,
         u"210020730_2"_s,
         {{u"members"_s, Shape::count}, {u"visitDays"_s, Shape::count}, {u"avgVisitDays"_s, Shape::nullableNumber}},
         {u"once"_s, u"twice"_s, u"threeToFive"_s, u"sixPlus"_s},
         {u"consumptionDays"_s}},
        {u"spending"_s,
         u"210020730_3"_s,
         {{u"members"_s, Shape::count},
          {u"amount"_s, Shape::number},
          {u"avgAmount"_s, Shape::nullableNumber},
          {u"orders"_s, Shape::count}},
         {u"positive"_s, u"zero"_s, u"negative"_s},
         {u"netAmount"_s}},
        {u"loyalty"_s,
         u"210020730_4"_s,
         {{u"members"_s, Shape::count}, {u"repeatMembers"_s, Shape::count}, {u"repeatRate"_s, Shape::nullableRatio}},
         {u"once"_s, u"repeat"_s},
         {u"consumptionDays"_s, u"periodRepeat"_s}},
        {u"value"_s,
         u"210020730_5"_s,
         {{u"members"_s, Shape::count}, {u"highValueMembers"_s, Shape::nullableCount}, {u"amount"_s, Shape::number}},
         {u"highValue"_s, u"others"_s},
         {u"consumptionDays"_s, u"netAmount"_s, u"value180Top20"_s}},
        {u"churn"_s,
         u"210020730_6"_s,
         {{u"members"_s, Shape::count}, {u"atRiskMembers"_s, Shape::count}, {u"atRiskRate"_s, Shape::nullableRatio}},
         {u"within30"_s, u"days31To60"_s, u"days61To89"_s, u"days90Plus"_s},
         {u"consumptionDays"_s, u"churn365Days90"_s}},
    };
    return specs.at(int(kind));
}

// Field names that would carry a member's contact or identity, compared without case or separators.
bool personalField(const QString& name)
{
    QString folded;
    for (const QChar c : name.toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            folded.append(c);
    }
    static const QStringList marks = {u"phone"_s,        u"mobile"_s,     u"tel"_s,     u"idcard"_s,
                                      u"identitycard"_s, u"identityno"_s, u"address"_s, u"password"_s};
    for (const QString& m : marks) {
        if (folded.contains(m))
            return true;
    }
    return false;
}

// Tests for the key's presence, not its value, so a section that was not granted may not appear
// even as null or an empty list.
void omitted(const JsonMap& result, const QString& key, const QString& section)
{
    if (result.contains(key))
        DashboardReader::fail(u"Result."_s + key + u" must be omitted when "_s + section + u" is not authorized."_s);
}

// Null passes for the three nullable shapes only and stays a null Json, which keeps "no figure"
// apart from 0. For the other shapes a null goes on to the integer or number reader.
Json readMetric(const DashboardReader& read, const Json& v, const QString& path, Shape shape)
{
    const bool nullable =
        shape == Shape::nullableNumber || shape == Shape::nullableRatio || shape == Shape::nullableCount;
    if (nullable && v.isNull())
        return Json();
    if (shape == Shape::count || shape == Shape::nullableCount)
        return Json(read.integer(v, path));
    const double d = read.number(v, path);
    // Ratios are fractions, not percentages: 0.25 passes and 25 fails. Both ends, 0 and 1, are
    // allowed.
    if (shape == Shape::nullableRatio && (d < 0 || d > 1))
        DashboardReader::fail(path + u" must be between 0 and 1."_s);
    return Json(d);
}

// Tells three cases apart: a missing key fails, an explicit null gives no date, and a string must
// parse as a date.
std::optional<QString> nullableDate(const DashboardReader& read, const JsonMap& row, const QString& key,
                                    const QString& rowPath)
{
    const QString path = rowPath + u'.' + key;
    if (!row.contains(key))
        DashboardReader::fail(path + u" is required."_s);
    const Json v = row.value(key);
    if (v.isNull())
        return std::nullopt;
    if (!v.isString())
        DashboardReader::fail(path + u" must be a YYYY-MM-DD string or null."_s);
    // Called for its check alone; the parsed date is dropped and the answer's own text is
    // returned.
    read.date(v, path);
    return v.stringValue();
}

// The sections a schema 2 answer holds: catalog keys, each once, in catalog order.
QStringList readMemberSections(const DashboardReader& read, const JsonMap& result, const QStringList& catalog,
                               const QString& report)
{
    QStringList sections;
    const QString path = u"Result.AllowedSections"_s;
    const JsonList list = read.array(result.value(u"AllowedSections"_s), path);
    if (list.isEmpty())
        DashboardReader::fail(path + u" must not be empty."_s);
    // Starts below the first catalog position, so a list may begin with any section.
    int last = -1;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString at = DashboardReader::element(path, i);
        if (!list.at(i).isString())
            DashboardReader::fail(at + u" must be a section key."_s);
        const QString key = list.at(i).stringValue();
        const int index = int(catalog.indexOf(key));
        if (index < 0)
            DashboardReader::fail(at + u" is not valid for "_s + report + u'.');
        // A repeated key would fail the order test below as well; testing it first gives the more
        // exact message.
        if (sections.contains(key))
            DashboardReader::fail(at + u" must be unique."_s);
        if (index <= last)
            DashboardReader::fail(path + u" must use catalog order."_s);
        last = index;
        sections.append(key);
    }
    return sections;
}

// The kind's metrics in schema order, each required.
QList<std::pair<QString, Json>> readMemberMetrics(const DashboardReader& read, const JsonMap& result,
                                                  MemberReportKind kind)
{
    QList<std::pair<QString, Json>> out;
    const JsonMap metrics = read.object(result.value(u"Metrics"_s), u"Result.Metrics"_s);
    for (const auto& [key, shape] : MemberReportKinds::metricSchema(kind)) {
        const QString path = u"Result.Metrics."_s + key;
        // A nullable metric must still be sent: null is a statement that there is no figure,
        // absence is an error.
        if (!metrics.contains(key))
            DashboardReader::fail(path + u" is required."_s);
        out.append({key, readMetric(read, metrics.value(key), path, shape)});
    }
    return out;
}

// The daily points inside the observation window, one a day in ascending order.
QList<MemberReportPoint> readMemberTrend(const DashboardReader& read, const JsonMap& result, const QDate& observedFrom,
                                         const QDate& observedUntil)
{
    return read.dailyPoints<MemberReportPoint>(
        result, observedFrom, observedUntil, u"observation window"_s,
        [&read](const JsonMap& point, const QString& path, MemberReportPoint& p) {
            p.value = read.number(point.value(u"Value"_s), path + u".Value"_s);
        });
}

// The member distribution: the kind's group codes, each once.
QList<MemberReportGroup> readMemberGroups(const DashboardReader& read, const JsonMap& result, const QStringList& codes,
                                          const QString& report)
{
    QList<MemberReportGroup> out;
    const JsonList groups = read.array(result.value(u"Groups"_s), u"Result.Groups"_s);
    QSet<QString> seen;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QString path = DashboardReader::element(u"Result.Groups"_s, i);
        const JsonMap group = read.object(groups.at(i), path);
        MemberReportGroup g;
        g.code = read.text(group.value(u"Code"_s), path + u".Code"_s);
        if (!codes.contains(g.code))
            DashboardReader::fail(path + u".Code is not valid for "_s + report + u'.');
        if (seen.contains(g.code))
            DashboardReader::fail(path + u".Code must be unique."_s);
        seen.insert(g.code);
        g.count = read.integer(group.value(u"Count"_s), path + u".Count"_s);
        out.append(g);
    }
    return out;
}

// A page of members, never more than the page size or the total, and never their contact data.
QList<MemberReportRow> readMemberRows(const DashboardReader& read, const JsonMap& result, qint64 pageSize,
                                      std::optional<qint64> total)
{
    QList<MemberReportRow> out;
    const JsonList rows = read.array(result.value(u"Rows"_s), u"Result.Rows"_s);
    if (rows.size() > pageSize || (total && rows.size() > *total))
        DashboardReader::fail(u"Result.Rows must not exceed PageSize or Total."_s);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString path = DashboardReader::element(u"Result.Rows"_s, i);
        const JsonMap row = read.object(rows.at(i), path);
        // Looks at every key in the row, including ones that are never read below, so an
        // unexpected contact field fails the answer instead of being passed over.
        for (const QString& key : row.keys()) {
            if (personalField(key))
                DashboardReader::fail(path + u" must not contain personal contact or identity data."_s);
        }
        // The id must be readable text but is not kept in the row.
        read.text(row.value(u"MemberID"_s), path + u".MemberID"_s);
        MemberReportRow r;
        r.memberName = read.text(row.value(u"MemberName"_s), path + u".MemberName"_s);
        r.registeredDate = nullableDate(read, row, u"RegisteredDate"_s, path);
        r.lastVisitDate = nullableDate(read, row, u"LastVisitDate"_s, path);
        r.visitDays = read.integer(row.value(u"VisitDays"_s), path + u".VisitDays"_s);
        r.orderCount = read.integer(row.value(u"OrderCount"_s), path + u".OrderCount"_s);
        r.amount = read.number(row.value(u"Amount"_s), path + u".Amount"_s);
        const QString daysPath = path + u".DaysSinceLastVisit"_s;
        // Null leaves the day count unset, which differs from 0 days; a missing key fails.
        if (!row.contains(u"DaysSinceLastVisit"_s))
            DashboardReader::fail(daysPath + u" is required."_s);
        if (!row.value(u"DaysSinceLastVisit"_s).isNull())
            r.daysSinceLastVisit = read.integer(row.value(u"DaysSinceLastVisit"_s), daysPath);
        out.append(r);
    }
    return out;
}

// The counting rules: safe identifiers, each once, the kind's own among them.
QStringList readMemberRules(const DashboardReader& read, const JsonMap& result, MemberReportKind kind)
{
    QStringList out;
    const JsonList rules = read.array(result.value(u"RuleCodes"_s), u"Result.RuleCodes"_s);
    static const QRegularExpression safe(u"^[A-Za-z][A-Za-z0-9_-]*$"_s);
    for (qsizetype i = 0; i < rules.size(); ++i) {
        const QString at = DashboardReader::element(u"Result.RuleCodes"_s, i);
        if (!rules.at(i).isString() || !safe.match(rules.at(i).stringValue()).hasMatch())
            DashboardReader::fail(at + u" must be a safe rule code identifier."_s);
        if (out.contains(rules.at(i).stringValue()))
            DashboardReader::fail(at + u" must be unique."_s);
        out.append(rules.at(i).stringValue());
    }
    // Gathers every absent code before failing, so one message names them all.
    QStringList missing;
    for (const QString& code : MemberReportKinds::ruleCodes(kind)) {
        if (!out.contains(code))
            missing.append(code);
    }
    if (!missing.isEmpty())
        DashboardReader::fail(u"Result.RuleCodes must include "_s + missing.join(u", "_s) + u'.');
    return out;
}

} // namespace

// byName() searches this list, so a kind left out here could not be recognised in an answer.
const QList<MemberReportKind>& MemberReportKinds::all()
{
    static const QList<MemberReportKind> kinds = {MemberReportKind::registration, MemberReportKind::visits,
                                                  MemberReportKind::spending,     MemberReportKind::loyalty,
                                                  MemberReportKind::value,        MemberReportKind::churn};
    return kinds;
}

QString MemberReportKinds::name(MemberReportKind kind)
{
    return spec(kind).name;
}

// The comparison is exact and case-sensitive: "visits" is found, "Visits" gives nothing. The
// reader turns that empty result into a failure.
std::optional<MemberReportKind> MemberReportKinds::byName(const QString& name)
{
    for (MemberReportKind k : all()) {
        if (spec(k).name == name)
            return k;
    }
    return std::nullopt;
}

QString MemberReportKinds::interfaceCode(MemberReportKind kind)
{
    return spec(kind).code;
}

// The catalog is the reference for both directions: it orders the sections of a request and
// validates those of an answer.
QStringList MemberReportKinds::sections(MemberReportKind kind)
{
    return dashboardCatalogSections(spec(kind).code);
}

// Every catalog section except the member rows, still in catalog order.
QStringList MemberReportKinds::chartSections(MemberReportKind kind)
{
    QStringList keys = sections(kind);
    keys.removeAll(u"details"_s);
    return keys;
}

// Refers into the static table, so the reference stays valid for the life of the program.
const QList<std::pair<QString, MemberMetricShape>>& MemberReportKinds::metricSchema(MemberReportKind kind)
{
    return spec(kind).metrics;
}

const QStringList& MemberReportKinds::groupCodes(MemberReportKind kind)
{
    return spec(kind).groups;
}

// The shared codes come first. For loyalty the result is currentShopOnly, activeMemberProfiles,
// consumptionDays, periodRepeat, and an answer must contain all four.
QStringList MemberReportKinds::ruleCodes(MemberReportKind kind)
{
    return QStringList{u"currentShopOnly"_s, u"activeMemberProfiles"_s} + spec(kind).rules;
}

// Value and churn look back a fixed span from the end day and ignore the chosen begin. Both ends
// count, so 179 days back makes a window of 180 days and 364 back makes 365, the spans in the rule
// codes value180Top20 and churn365Days90.
QDate MemberReportKinds::expectedObservedFrom(MemberReportKind kind, const QDate& begin, const QDate& end)
{
    if (kind == MemberReportKind::value)
        return end.addDays(-179);
    if (kind == MemberReportKind::churn)
        return end.addDays(-364);
    return begin;
}

// The two kinds with a fixed look-back window have no daily series; the reader insists that their
// trend is empty.
bool MemberReportKinds::hasTrend(MemberReportKind kind)
{
    return kind != MemberReportKind::value && kind != MemberReportKind::churn;
}

// Callers may pass sections in any order; the request sends them in catalog order. An empty or
// unknown selection fails before anything is sent.
QStringList MemberReportKinds::orderedSections(MemberReportKind kind, const QStringList& sections)
{
    if (sections.isEmpty())
        DashboardReader::fail(u"Sections must not be empty."_s);
    QStringList ordered;
    if (!DashboardReader::inCatalogOrder(sections, MemberReportKinds::sections(kind), &ordered))
        DashboardReader::fail(u"Sections contains an unknown member section."_s);
    return ordered;
}

// Gives null for an unknown key, for a metric whose value is null and for an answer without a
// summary, so a caller cannot tell these apart from the result alone.
Json MemberReportData::metric(const QString& key) const
{
    for (const auto& [k, v] : f_.metrics) {
        if (k == key)
            return v;
    }
    return Json();
}

// The order of the steps carries dependencies: the version decides how sections are found, the
// kind selects the schemas, the dates fix the observation window, and page size and total bound
// the rows. Nothing is returned until every check has passed, so a caller never sees a half-read
// report.
MemberReportData MemberReportData::fromResponse(const JsonMap& data)
{
    const DashboardReader read;
    const JsonMap result = read.object(data.value(u"Result"_s), u"Result"_s);
    Fields f;

    const qint64 version = read.integer(result.value(u"SchemaVersion"_s), u"Result.SchemaVersion"_s);
    if (version != 1 && version != 2)
        DashboardReader::fail(u"Unsupported member report schema version: "_s + QString::number(version) + u'.');
    f.schemaVersion = int(version);
    const bool v2 = version == 2;

    const QString report = read.text(result.value(u"Report"_s), u"Result.Report"_s);
    // The kind is dereferenced right after the test, which relies on fail() not returning.
    const std::optional<MemberReportKind> kind = MemberReportKinds::byName(report);
    if (!kind)
        DashboardReader::fail(u"Result.Report is not a supported report: "_s + report + u'.');
    f.kind = *kind;
    const QStringList catalog = MemberReportKinds::sections(f.kind);

    // Schema 1 is taken to hold the kind's full catalog; only schema 2 names its sections.
    f.sections = v2 ? readMemberSections(read, result, catalog, report) : catalog;
    const auto holds = [&](const QString& key) { return f.sections.contains(key); };

    const DashboardReader::Scope scope = read.scope(result);
    const QDate begin = scope.begin, end = scope.end;
    f.shopId = scope.shopId;

    const QDate observedFrom = read.date(result.value(u"ObservedFrom"_s), u"Result.ObservedFrom"_s);
    const QDate observedUntil = read.date(result.value(u"ObservedUntil"_s), u"Result.ObservedUntil"_s);
    // The window is recomputed from the report's own dates and must match exactly. A churn answer
    // that starts its window at the chosen begin day fails unless that day happens to be 364 days
    // before the end.
    if (observedFrom != MemberReportKinds::expectedObservedFrom(f.kind, begin, end) || observedUntil != end)
        DashboardReader::fail(u"Member report observation window does not match its report contract."_s);

    f.generatedAt = DashboardReader::timestamp(result.value(u"GeneratedAt"_s), u"Result.GeneratedAt"_s,
                                               DashboardReader::Timestamp::strict);
    std::tie(f.page, f.pageSize) = read.paging(result);

    // Read ahead of the rows, which are checked against it. When details are not held the total
    // stays unset, which is not the same as zero members.
    if (holds(u"details"_s))
        f.total = read.integer(result.value(u"Total"_s), u"Result.Total"_s);
    else if (v2)
        omitted(result, u"Total"_s, u"details"_s);

    // Also for schema 1, whose sections always hold a summary: the omission check is schema 2's only.
    if (holds(u"summary"_s))
        f.metrics = readMemberMetrics(read, result, f.kind);
    else
        omitted(result, u"Metrics"_s, u"summary"_s);

    // Schema 1 takes the reading branch for every kind, so value and churn pass through it too and
    // must yield no points.
    if (v2 && !holds(u"trend"_s)) {
        omitted(result, u"Trend"_s, u"trend"_s);
    } else {
        f.trend = readMemberTrend(read, result, observedFrom, observedUntil);
        if (!MemberReportKinds::hasTrend(f.kind) && !f.trend.isEmpty())
            DashboardReader::fail(u"Result.Trend must be empty for the "_s + report + u" report."_s);
    }

    if (v2 && !holds(u"groups"_s)) {
        omitted(result, u"Groups"_s, u"groups"_s);
    } else {
        f.groups = readMemberGroups(read, result, MemberReportKinds::groupCodes(f.kind), report);
    }

    if (v2 && !holds(u"details"_s)) {
        omitted(result, u"Rows"_s, u"details"_s);
    } else {
        f.rows = readMemberRows(read, result, f.pageSize, f.total);
    }

    f.ruleCodes = readMemberRules(read, result, f.kind);

    // Position 1 is highValueMembers in the value schema. The rule valueSampleInsufficient and a
    // null there must come together: either one without the other fails. With too small a sample
    // the groups, if held, must also be empty. Without a summary there is no metric to compare, so
    // the check is skipped.
    if (f.kind == MemberReportKind::value && holds(u"summary"_s)) {
        const bool insufficient = f.ruleCodes.contains(u"valueSampleInsufficient"_s);
        const bool noTier = f.metrics.value(1).second.isNull();
        if (insufficient != noTier || (insufficient && holds(u"groups"_s) && !f.groups.isEmpty()))
            DashboardReader::fail(u"Value report sample status, metric, and groups do not match."_s);
    }

    // Written back as text from the parsed dates; checkEcho() passes the begin and end texts on
    // for comparison with the request.
    f.beginDate = PayBizOrder::dateText(begin);
    f.endDate = PayBizOrder::dateText(end);
    f.observedFrom = PayBizOrder::dateText(observedFrom);
    f.observedUntil = PayBizOrder::dateText(observedUntil);
    return MemberReportData(std::move(f));
}

// Builds a report from the request alone, with no answer read. The observation dates are simply
// the chosen days, even for value and churn, whose answers use a longer window; metrics, groups
// and rows keep their defaults.
MemberReportData MemberReportData::queryContext(const QDateTime& beginDate, const QDateTime& endDate,
                                                MemberReportKind kind, const QString& shopId)
{
    const auto [begin, end] = DashboardReader::requestDays(beginDate, endDate, shopId);
    Fields f;
    f.kind = kind;
    f.shopId = shopId;
    f.beginDate = f.observedFrom = PayBizOrder::dateText(begin);
    f.endDate = f.observedUntil = PayBizOrder::dateText(end);
    return MemberReportData(std::move(f));
}

// Shop, page and sections are checked before the map is built, so a bad selection fails without a
// call to the API. The page size is fixed, and checkEcho() expects the same constant back.
JsonMap MemberReportRepository::params(const QDateTime& beginDate, const QDateTime& endDate, MemberReportKind kind,
                                       qint64 page, const QStringList& sections, const QString& shopId)
{
    DashboardPageRequest::checkShopAndPage(shopId, page);
    const QStringList ordered = MemberReportKinds::orderedSections(kind, sections);
    const std::pair<QDate, QDate> days = DashboardPageRequest::days(beginDate, endDate);
    return DashboardPageRequest::params(shopId, days, page, MemberReportData::kPageSize, ordered);
}

// fromResponse() proves that an answer is consistent in itself; this proves that it belongs to the
// request. Schema 1 can be read but is refused here, because it cannot say which sections it
// holds.
void MemberReportRepository::checkEcho(const MemberReportData& data, MemberReportKind kind, const JsonMap& params)
{
    if (data.schemaVersion() != 2)
        DashboardReader::fail(u"Section-scoped member reports require SchemaVersion 2."_s);
    // The request carries its sections as one comma-separated text. The answer may hold fewer than
    // were asked for, but none besides: for "summary,trend" an answer with summary alone passes,
    // one with groups fails.
    const QStringList requested = params.value(u"Sections"_s).stringValue().split(u',');
    for (const QString& key : data.sections()) {
        if (!requested.contains(key))
            DashboardReader::fail(u"Member report response contains an unrequested section."_s);
    }
    if (data.kind() != kind
        || !DashboardPageRequest::echoes(data.shopId(), data.beginDate(), data.endDate(), data.page(), data.pageSize(),
                                         params, MemberReportData::kPageSize))
        DashboardReader::fail(u"Member report response does not match the requested shop, dates, or page."_s);
}

// The arguments taken by reference are used only before the co_await, since a caller's temporaries
// may be gone once the coroutine resumes. After it, only locals and the kind, which is passed by
// value, are touched.
QCoro::Task<MemberReportData> MemberReportRepository::load(const QDateTime& beginDate, const QDateTime& endDate,
                                                           MemberReportKind kind, qint64 page,
                                                           const QStringList& sections, const QString& shopId)
{
    const JsonMap sent = params(beginDate, endDate, kind, page, sections, shopId);
    const QString code = MemberReportKinds::interfaceCode(kind);
    const JsonMap answer = co_await Api::callMap(code, sent);
    const MemberReportData data = MemberReportData::fromResponse(answer);
    // Compares against the very map that was sent, so the report is handed on only if it matches
    // this request.
    checkEcho(data, kind, sent);
    co_return data;
}
