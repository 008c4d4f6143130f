// The demo's member care: new members, birthdays and expiring card items of the run's members, the
// service hub's counts, and return visits over the last and the next days with the follow-ups
// recorded in memory, so a saved follow-up shows in the list and the record.
#include "demo_state.h"

#include "core/model/j.h"
#include "server/loopback_server.h"

#include <QDateTime>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace demo {

namespace {

// Answers the member care requests from the run's member list, the demo's seed data and today's
// date. A request first names its company through its shop; the company's members are then turned
// into care rows with made-up dates, filtered by date range and text, and cut into a page. Member
// and expiry rows are built again for each request, so they follow the member list as it changes.
// Return visits are built once per company and kept in the MemberCare object the handlers share,
// because follow-ups are written into them. The demo's data gives days as offsets, so the lists
// have content whatever day the demo runs.
constexpr qint64 kDayMs = 86400000;

// One object is held through a shared pointer by the handlers that look up members or visits, so
// it lives as long as they do and a follow-up saved by one is seen by the others. Nothing here is
// written to disk.
struct MemberCare
{
    StatePtr st;
    qint64 pageSize = 20;
    QHash<QString, JsonList> visits; // company → visit rows with the demo's own "LOG" list
};

// Gives the id of the company that owns the request's first shop, or an empty string when no
// company is found. Both spellings end up the same: "'900201','900202'" loses its quotes and then
// gives "900201".
QString companyOf(const MemberCare& c, const LoopbackRequest& r)
{
    // The lists name their shops quoted ("'900201'"); the hub names it plain.
    QString shop = r.param(u"ShopID"_s);
    shop.remove(u'\'');
    for (const Json& company : c.st->companies)
        for (const Json& s : company.mapValue().value(u"shops"_s).listValue())
            if (J::str(s.mapValue().value(u"ID"_s)) == shop.section(u',', 0, 0))
                return J::str(company.mapValue().value(u"CompanyID"_s));
    // A shop that is in no company's list falls through to the general lookup, which reads the
    // request itself.
    const std::optional<JsonMap> company = companyOfShop(c.st->companies, r);
    return company ? J::str(company->value(u"CompanyID"_s)) : QString();
}

// A map of its own: JsonMap copies share their data.
JsonMap copyOf(const JsonMap& m)
{
    // Writing the map out as text and reading it back cuts every tie to the original, nested lists
    // and maps included. Should the text not parse to a map, the caller gets an empty one.
    const std::optional<Json> copy = Json::parse(Json(m).encodeText());
    return copy && copy->isMap() ? copy->mapValue() : JsonMap();
}

// Noon, not midnight: adding or taking whole multiples of kDayMs then stays on the intended
// calendar day even when a clock change makes a day 23 or 25 hours long.
qint64 today()
{
    return QDateTime(QDate::currentDate(), QTime(12, 0)).toMSecsSinceEpoch();
}

// Each member registered some days ago and born in a month near this one.
JsonMap careRow(const JsonMap& member, int index)
{
    // The dates depend only on the member's position and today. Position 0 registered today and
    // has a birthday today, 30 years ago; position 2 registered 8 days ago and has a birthday 12
    // days from now, born 32 years before that day.
    JsonMap row;
    for (const QString& key : {u"ID"_s, u"CODE"_s, u"NAME"_s, u"MOBILENO"_s, u"IMAGEURL"_s, u"STATUS"_s, u"OWEMONEY"_s})
        row.insert(key, member.value(key));
    row.insert(u"CREATEDATE"_s, today() - qint64(index) * 4 * kDayMs);
    const QDate birthday = QDate::currentDate().addDays(index * 6).addYears(-30 - index);
    row.insert(u"BIRTHDATE"_s, QDateTime(birthday, QTime(12, 0)).toMSecsSinceEpoch());
    return row;
}

// An empty filter lets each row through; otherwise one field containing the text is enough,
// whatever its case. Care rows carry the name as NAME and visit rows as VIPNAME, so both keys are
// tried and one function serves both kinds.
bool matches(const JsonMap& row, const QString& filter)
{
    if (filter.isEmpty())
        return true;
    for (const QString& key : {u"NAME"_s, u"MOBILENO"_s, u"CODE"_s, u"VIPNAME"_s})
        if (J::str(row.value(key)).contains(filter, Qt::CaseInsensitive))
            return true;
    return false;
}

// A birthday falls in the range by its month and day in the range's year.
bool birthdayIn(const JsonMap& row, qint64 begin, qint64 end)
{
    const QDate b = QDateTime::fromMSecsSinceEpoch(J::integer(row.value(u"BIRTHDATE"_s))).date();
    const QDate from = QDateTime::fromMSecsSinceEpoch(begin).date();
    const QDate to = QDateTime::fromMSecsSinceEpoch(end).date();
    // Each year the range touches is tried, so a range over New Year works. For 20 December 2024
    // to 10 January 2025 and a birthday on 5 January, the 2024 date lies before the range, but the
    // 2025 date lies inside it.
    for (int year = from.year(); year <= to.year(); ++year) {
        // The day is held to the month's length: someone born on 29 February counts on 28 February
        // in a common year, where the 29th would be an invalid date.
        const QDate d(year, b.month(), std::min(b.day(), QDate(year, b.month(), 1).daysInMonth()));
        if (d >= from && d <= to)
            return true;
    }
    return false;
}

// Cuts out page pn, counted from 1, and wraps it with the totals. With 45 rows and size 20, page 3
// takes rows 40 to 44, and PageNumber, the number of pages, is (45 + 19) / 20 = 3. A page past the
// end has an empty DataArr, and no rows at all give PageNumber 0.
JsonMap page(const JsonList& rows, qint64 pn, qint64 size)
{
    JsonList slice;
    for (qint64 i = (pn - 1) * size; i >= 0 && i < std::min<qint64>(rows.size(), pn * size); ++i)
        slice.append(rows.at(i));
    JsonMap data;
    data.insert(u"PageData"_s,
                JsonMap{{u"PN"_s, pn},
                        {u"PageNumber"_s, (qint64(rows.size()) + size - 1) / size},
                        {u"PageSize"_s, size},
                        {u"TotalNumber"_s, qint64(rows.size())},
                        {u"DataArr"_s, slice}});
    return data;
}

// Values below 1 become page 1, which keeps the start index in page() from going negative.
qint64 pageOf(const LoopbackRequest& r)
{
    return std::max<qint64>(1, J::integer(Json(r.param(u"PN"_s))));
}

// The position in the list decides a member's dates, so adding a member at the front or removing
// one shifts the dates of those behind it on the next request.
JsonList careRows(MemberCare& c, const QString& company)
{
    JsonList rows;
    int i = 0;
    for (const Json& m : members(*c.st, company))
        rows.append(careRow(m.mapValue(), i++));
    return rows;
}

// The seed entries name a member by position, not by id, and the same entries serve each company.
JsonList expiringRows(MemberCare& c, const QString& company)
{
    const JsonList people = careRows(c, company);
    JsonList rows;
    int n = 0;
    for (const Json& e : c.st->data.value(u"member_care"_s).mapValue().value(u"expiring"_s).listValue()) {
        const JsonMap item = e.mapValue();
        const qint64 index = J::integer(item.value(u"member"_s));
        // A company with fewer members than the seed expects simply gets fewer rows.
        if (index < 0 || index >= people.size())
            continue;
        // Two seed entries may name the same member. Without a copy both would write into one
        // shared row, and the second item's name and date would replace the first's.
        JsonMap row = copyOf(J::map(people.at(index)));
        for (const QString& key : {u"GOODSNAME"_s, u"ISINVALID"_s, u"CALCCOUNT"_s})
            row.insert(key, item.value(key));
        // The number goes up only for rows that are kept, so the ids run EX1, EX2 and on without
        // gaps.
        row.insert(u"ITEMID"_s, u"EX"_s + QString::number(++n));
        // A negative inDays gives a date already past; 3 gives noon three days from now.
        row.insert(u"INVALIDDATE"_s, today() + J::integer(item.value(u"inDays"_s)) * kDayMs);
        rows.append(row);
    }
    return rows;
}

// Builds the company's visits on the first request and hands back the stored list itself
// afterwards. The dates are therefore fixed on the day of that first request, and members added
// later do not change whom a visit belongs to. The reference points into the hash, so don't hold
// it while another company's list may be inserted.
JsonList& visitsOf(MemberCare& c, const QString& company)
{
    if (!c.visits.contains(company)) {
        const JsonList people = careRows(c, company);
        JsonList rows;
        int n = 0;
        for (const Json& v : c.st->data.value(u"member_care"_s).mapValue().value(u"visits"_s).listValue()) {
            const JsonMap t = v.mapValue();
            const qint64 index = J::integer(t.value(u"member"_s));
            if (index < 0 || index >= people.size())
                continue;
            const JsonMap person = J::map(people.at(index));
            JsonMap row;
            // The first kept row is RV0001. Each company starts again from there, so a visit id
            // means something only together with its company.
            row.insert(u"ID"_s, u"RV"_s + QString::number(++n).rightJustified(4, u'0'));
            row.insert(u"VIPID"_s, person.value(u"ID"_s));
            row.insert(u"VIPNAME"_s, person.value(u"NAME"_s));
            row.insert(u"MOBILENO"_s, person.value(u"MOBILENO"_s));
            row.insert(u"GOODSNAME"_s, t.value(u"GOODSNAME"_s));
            row.insert(u"IMAGEURL"_s, QString());
            row.insert(u"ISRETURNVISIT"_s, J::boolean(t.value(u"done"_s)));
            // Offsets below zero place the visit in the past, above zero in the future.
            const QDate day = QDate::currentDate().addDays(J::integer(t.value(u"dayOffset"_s)));
            row.insert(u"RETURNVISITDATE"_s, day.toString(u"yyyy-MM-dd"_s));
            JsonList log;
            qint64 rn = 0;
            for (const Json& remark : t.value(u"remarks"_s).listValue())
                log.append(JsonMap{{u"WRITETIME"_s, today() - kDayMs}, {u"RN"_s, ++rn}, {u"REMARK"_s, remark}});
            // LOG and VIPID are the demo's own bookkeeping. The detail and save handlers need
            // them, and visitRow takes them off before a row goes into the list answer.
            row.insert(u"LOG"_s, log);
            row.insert(u"RETURNVISITCOUNT"_s, qint64(log.size()));
            rows.append(row);
        }
        c.visits.insert(company, rows);
    }
    return c.visits[company];
}

// The removals must work on a copy. On the row itself they would delete the stored follow-ups and
// the link to the member.
JsonMap visitRow(const JsonMap& row)
{
    JsonMap out = copyOf(row);
    out.remove(u"LOG"_s);
    out.remove(u"VIPID"_s);
    return out;
}

} // namespace

void installMemberCareHandlers(LoopbackServer& server, const StatePtr& st)
{
    auto c = std::make_shared<MemberCare>();
    c->st = st;

    server.on(u"210021101"_s, [c](const LoopbackRequest& r) {
        const QString company = companyOf(*c, r);
        const QDate d = QDate::currentDate();
        // The month runs from midnight on the 1st to one millisecond before the next month begins,
        // so both ends can be compared inclusively and monthEnd still falls on the month's last
        // day.
        const qint64 monthStart = QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0)).toMSecsSinceEpoch();
        const qint64 monthEnd =
            QDateTime(QDate(d.year(), d.month(), 1).addMonths(1), QTime(0, 0)).toMSecsSinceEpoch() - 1;
        qint64 added = 0, birthdays = 0;
        for (const Json& row : careRows(*c, company)) {
            const JsonMap m = row.mapValue();
            const qint64 created = J::integer(m.value(u"CREATEDATE"_s));
            // A true comparison adds 1. On the 10th, the members at positions 0, 1 and 2 count as
            // new, created on the 10th, 6th and 2nd; position 3, created 12 days ago, falls in the
            // month before.
            added += created >= monthStart && created <= monthEnd;
            birthdays += birthdayIn(m, monthStart, monthEnd);
        }
        // INVCOUNT takes every expiring row whatever its date, and SERVICECOUNT is a fixed 3, so
        // neither moves with the month.
        JsonMap obj{{u"ADDCOUNT"_s, added},
                    {u"DAYCOUNT"_s, birthdays},
                    {u"INVCOUNT"_s, qint64(expiringRows(*c, company).size())},
                    {u"SERVICECOUNT"_s, qint64(3)}};
        return LoopbackReply::ok(JsonMap{{u"obj"_s, obj}});
    });

    // Makes a handler from a date test and a choice of rows, so the three lists differ only in
    // those two. Text filter and paging come after the date test, so the totals count the filtered
    // rows and not the whole company.
    const auto list = [c](std::function<bool(const JsonMap&, qint64, qint64)> inRange, bool expiring) {
        return [c, inRange, expiring](const LoopbackRequest& r) {
            const QString company = companyOf(*c, r);
            const qint64 begin = J::integer(Json(r.param(u"BeginDate"_s)));
            const qint64 end = J::integer(Json(r.param(u"EndDate"_s)));
            const QString filter = r.param(u"filter"_s);
            JsonList rows;
            for (const Json& row : expiring ? expiringRows(*c, company) : careRows(*c, company))
                if (inRange(row.mapValue(), begin, end) && matches(row.mapValue(), filter))
                    rows.append(row);
            return LoopbackReply::ok(page(rows, pageOf(r), c->pageSize));
        };
    };
    server.on(u"210021110_v1"_s,
              list(
                  [](const JsonMap& m, qint64 b, qint64 e) {
                      // Whole days: a range of one instant is that day.
                      const QDate day = QDateTime::fromMSecsSinceEpoch(J::integer(m.value(u"CREATEDATE"_s))).date();
                      return day >= QDateTime::fromMSecsSinceEpoch(b).date()
                          && day <= QDateTime::fromMSecsSinceEpoch(e).date();
                  },
                  false));
    // Birthdays cannot be compared as plain dates like the other two lists, since the stored year
    // is the year of birth.
    server.on(u"210021111_v1"_s, list(&birthdayIn, false));
    server.on(u"210021112_v1"_s,
              list(
                  [](const JsonMap& m, qint64 b, qint64 e) {
                      // Compared by day, like the registration list: an item expiring at noon
                      // still falls in a range that ends at midnight of the same day.
                      const QDate day = QDateTime::fromMSecsSinceEpoch(J::integer(m.value(u"INVALIDDATE"_s))).date();
                      return day >= QDateTime::fromMSecsSinceEpoch(b).date()
                          && day <= QDateTime::fromMSecsSinceEpoch(e).date();
                  },
                  true));

    server.on(u"210021120"_s, [c](const LoopbackRequest& r) {
        const QString company = companyOf(*c, r);
        const QDate from = QDateTime::fromMSecsSinceEpoch(J::integer(Json(r.param(u"BeginDate"_s)))).date();
        const QDate to = QDateTime::fromMSecsSinceEpoch(J::integer(Json(r.param(u"EndDate"_s)))).date();
        const qint64 state = J::integer(Json(r.param(u"filterIndex"_s)));
        JsonList rows;
        for (const Json& row : visitsOf(*c, company)) {
            const JsonMap m = row.mapValue();
            // The format must be the one visitsOf writes; otherwise the date would not parse and
            // the range test would be meaningless.
            const QDate day = QDate::fromString(J::str(m.value(u"RETURNVISITDATE"_s)), u"yyyy-MM-dd"_s);
            if (day < from || day > to || !matches(m, r.param(u"filter"_s)))
                continue;
            // A negative filterIndex asks for both kinds, 1 for the visits done, and any other
            // value from 0 up for those still open.
            if (state >= 0 && J::boolean(m.value(u"ISRETURNVISIT"_s)) != (state == 1))
                continue;
            rows.append(visitRow(m));
        }
        return LoopbackReply::ok(page(rows, pageOf(r), c->pageSize));
    });

    // Looks only within the request's company, because visit ids repeat from company to company.
    // The map it returns shares its data with the stored row, and the save handler relies on this.
    const auto findVisit = [c](const LoopbackRequest& r) -> std::optional<JsonMap> {
        for (const Json& row : visitsOf(*c, companyOf(*c, r)))
            if (J::str(row.mapValue().value(u"ID"_s)) == r.param(u"DetailID"_s))
                return row.mapValue();
        return std::nullopt;
    };

    server.on(u"210021121"_s, [c, findVisit](const LoopbackRequest& r) {
        const std::optional<JsonMap> visit = findVisit(r);
        if (!visit)
            return LoopbackReply::fail(u"回访记录不存在"_s);
        JsonMap vip;
        // The member is read fresh, so the detail shows the present balance and points. If the
        // member has been deleted since, VipData holds only the visit's own flag and the
        // follow-ups are still listed.
        const std::optional<JsonMap> member = memberOf(*c->st, J::str(visit->value(u"VIPID"_s)));
        if (member)
            for (const QString& key : {u"NAME"_s, u"SEX"_s, u"VIPFLAG"_s, u"MOBILENO"_s, u"PAYCOUNT"_s, u"CODE"_s,
                                       u"IMAGEURL"_s, u"INTEGRAL"_s, u"MONEY"_s, u"COUPONNUM"_s})
                vip.insert(key, member->value(key));
        vip.insert(u"ISRETURNVISIT"_s, visit->value(u"ISRETURNVISIT"_s));
        return LoopbackReply::ok(JsonMap{{u"VipData"_s, vip}, {u"List"_s, visit->value(u"LOG"_s)}});
    });

    server.on(u"210021122"_s, [findVisit](const LoopbackRequest& r) {
        std::optional<JsonMap> visit = findVisit(r);
        if (!visit)
            return LoopbackReply::fail(u"回访记录不存在"_s);
        // Follow-ups are added at the end and numbered on from there: after two remarks the new
        // one gets RN 3.
        JsonList log = visit->value(u"LOG"_s).listValue();
        log.append(JsonMap{{u"WRITETIME"_s, QDateTime::currentMSecsSinceEpoch()},
                           {u"RN"_s, qint64(log.size() + 1)},
                           {u"REMARK"_s, r.param(u"Remark"_s)}});
        // These inserts reach the stored row through the shared map, so there is no separate save.
        // The count is set along with the log to keep the list and the record in step.
        visit->insert(u"LOG"_s, log);
        visit->insert(u"RETURNVISITCOUNT"_s, qint64(log.size()));
        visit->insert(u"ISRETURNVISIT"_s, r.param(u"IsReturnVisit"_s) == u"true");
        return LoopbackReply::ok();
    });

    server.on(u"2100126"_s, [](const LoopbackRequest& r) {
        // The numbers come as JSON text. Text that does not parse, a value that is not a list and
        // an empty list get the same answer. The handler only checks the two fields and sends no
        // message.
        const std::optional<Json> list = Json::parse(r.param(u"MobileList"_s));
        if (!list || !list->isList() || list->listValue().isEmpty())
            return LoopbackReply::fail(u"请先选择会员"_s);
        if (r.param(u"SmsRemark"_s).trimmed().isEmpty())
            return LoopbackReply::fail(u"短信内容不能为空"_s);
        return LoopbackReply::ok();
    });
}

} // namespace demo
