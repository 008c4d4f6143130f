// The demo's dashboard analytics: the overview, the six member reports and the goods and services
// reports. Each answer echoes the shop, dates and page it was asked for, grants the requested
// sections the signed-in account holds and keeps every contract of the client's readers. All of
// them add up the shop's bills in the books; the member reports count the company's members by
// what each bought in the shop. Each company's second shop refuses its first overview of a run
// with the rate-limit marker.
#include "demo_ledger.h"
#include "demo_state.h"

#include "core/model/j.h"
#include "core/session/purview.h"
#include "server/loopback_server.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

using namespace Qt::StringLiterals;

namespace demo {
namespace {

// Reported to the client as PageSize and used to cut the Rows of the member, goods and services
// reports, so the two stay in step.
constexpr qint64 kPageSize = 20;

JsonMap dashboardData(const StatePtr& st)
{
    return st->data.value(u"dashboard"_s).mapValue();
}

JsonList listOf(const QStringList& texts)
{
    JsonList list;
    for (const QString& t : texts)
        list.append(t);
    return list;
}

QString generatedAt()
{
    // Qt writes a plain local time in ISO format without its offset. Converting to a fixed offset
    // first makes the text carry one, such as +08:00, while the clock time stays the same.
    const QDateTime now = QDateTime::currentDateTime();
    return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);
}

// The sections of a catalog group the request asks for and the account holds, in catalog order.
QStringList grantedSections(const StatePtr& st, const LoopbackRequest& r, const QString& code)
{
    const QStringList asked = r.param(u"Sections"_s).split(u',', Qt::SkipEmptyParts);
    const std::optional<JsonMap> user = requestUser(*st, r);
    // An admin gets the asked sections without a permission check. When no user belongs to the
    // request, held stays empty and admin false, so the result is empty and the reports refuse.
    const bool admin = user && J::boolean(user->value(u"IsAdmin"_s));
    QStringList held;
    if (user) {
        for (const Json& c : user->value(u"permissions"_s).listValue())
            held.append(J::str(c));
    }
    QStringList out;
    // Walking the catalog rather than the request gives the catalog's order and drops asked names
    // it does not know.
    for (const auto& [key, permission] : dashboardSectionPermissions(code)) {
        if (asked.contains(key) && (admin || held.contains(permission)))
            out.append(key);
    }
    return out;
}

// The checked form of a report request. Code that gets one from askedOf can rely on valid dates
// with begin not after end, and on a page of at least 1.
struct Asked
{
    QString shop;
    QDate begin, end;
    qint64 page = 1;
};

// Refuses a blank shop, an unreadable date, a reversed range or one longer than 31 days counting
// both ends: the 1st to the 31st is 30 days apart and passes, one day more does not. A bad page
// number is not refused but becomes 1.
std::optional<Asked> askedOf(const LoopbackRequest& r)
{
    Asked a;
    a.shop = r.param(u"ShopID"_s);
    a.begin = QDate::fromString(r.param(u"BeginDate"_s), u"yyyy-MM-dd"_s);
    a.end = QDate::fromString(r.param(u"EndDate"_s), u"yyyy-MM-dd"_s);
    a.page = std::max<qint64>(1, r.param(u"Page"_s).toLongLong());
    if (a.shop.trimmed().isEmpty() || !a.begin.isValid() || !a.end.isValid() || a.begin > a.end
        || a.begin.daysTo(a.end) > 30)
        return std::nullopt;
    return a;
}

// The fields shared by the overview and the reports. AllowedSections carries the granted sections,
// not the requested ones, so the client can tell a withheld section from an empty one.
JsonMap head(const Asked& a, const QStringList& sections)
{
    JsonMap result;
    result.insert(u"SchemaVersion"_s, 2);
    result.insert(u"AllowedSections"_s, listOf(sections));
    result.insert(u"ShopID"_s, a.shop);
    result.insert(u"BeginDate"_s, a.begin.toString(u"yyyy-MM-dd"_s));
    result.insert(u"EndDate"_s, a.end.toString(u"yyyy-MM-dd"_s));
    result.insert(u"GeneratedAt"_s, generatedAt());
    return result;
}

LoopbackReply answer(const JsonMap& result)
{
    return LoopbackReply::ok(JsonMap{{u"Result"_s, result}});
}

// ---- overview -------------------------------------------------------------------------------------

LoopbackReply overview(const StatePtr& st, const LoopbackRequest& r)
{
    const std::optional<Asked> a = askedOf(r);
    if (!a)
        return LoopbackReply::fail(u"参数错误"_s);
    // The second shop of each company is busy the first time it is asked.
    if (const auto company = companyOfShopId(st->companies, a->shop)) {
        const JsonList shops = company->value(u"shops"_s).listValue();
        // The map of shops already refused is put into st->data before it is marked, and the mark
        // below is not written back, so it counts on shared storage.
        JsonMap limited = st->data.value(u"dashboardLimited"_s).mapValue();
        if (!st->data.contains(u"dashboardLimited"_s))
            st->data.insert(u"dashboardLimited"_s, limited);
        // This stands before the permission check, so even a request that would be refused for
        // lack of rights uses up the shop's one busy answer.
        if (shops.size() > 1 && J::str(shops.at(1).mapValue().value(u"ID"_s)) == a->shop
            && !limited.contains(a->shop)) {
            limited.insert(a->shop, true);
            const qint64 seconds = J::integer(dashboardData(st).value(u"rateLimitSeconds"_s));
            // The waiting time follows the marker directly: 5 seconds end the message in
            // DASHBOARD_RATE_LIMIT:5.
            return LoopbackReply::fail(u"请求过于频繁 DASHBOARD_RATE_LIMIT:"_s + QString::number(seconds));
        }
    }
    const QStringList sections = grantedSections(st, r, u"210020730"_s);
    if (sections.isEmpty())
        return LoopbackReply::fail(u"无权查看仪表盘"_s);
    JsonMap result = head(*a, sections);

    // The figures are the books': the bills of the shop on the days asked, seeded and made alike.
    const QList<JsonMap> bs = billsOfDays(*st, {a->shop}, a->begin, a->end);
    const BookSums sums = bookSums(bs);
    // QMap keeps the days in date order, which gives the trend its order. Only days with bills get
    // a point, unlike the member reports, which also send days of zero.
    QMap<QDate, QList<JsonMap>> byDay;
    for (const JsonMap& b : bs)
        byDay[QDateTime::fromMSecsSinceEpoch(billTime(b)).date()] << b;
    JsonList trend;
    for (auto it = byDay.cbegin(); it != byDay.cend(); ++it) {
        const BookSums day = bookSums(it.value());
        JsonMap point{{u"Date"_s, it.key().toString(u"yyyy-MM-dd"_s)}};
        // A point always has its date but only the granted measures, so an account with just one
        // of the two trends does not receive the other's money.
        if (sections.contains(u"salesTrend"_s))
            point.insert(u"SaleMoney"_s, day.sale);
        if (sections.contains(u"rechargeTrend"_s))
            point.insert(u"AddMoney"_s, day.add);
        trend.append(point);
    }
    JsonMap summary;
    if (sections.contains(u"sale"_s))
        summary.insert(u"SaleMoney"_s, sums.sale);
    if (sections.contains(u"recharge"_s))
        summary.insert(u"AddMoney"_s, sums.add);
    if (sections.contains(u"expense"_s))
        summary.insert(u"OutMoney"_s, sums.expense);
    if (sections.contains(u"registration"_s))
        summary.insert(u"RegCount"_s, registrationsBetween(*st, {a->shop}, a->begin, a->end));
    if (sections.contains(u"customerMix"_s)) {
        summary.insert(u"SaleVipMoney"_s, sums.saleVip);
        // Guest sales are what remains of the sales after the members' part, so the two shares add
        // up to SaleMoney.
        summary.insert(u"SaleGuestMoney"_s, cents(sums.sale - sums.saleVip));
    }
    if (!summary.isEmpty())
        result.insert(u"Summary"_s, summary);
    if (sections.contains(u"salesTrend"_s) || sections.contains(u"rechargeTrend"_s))
        result.insert(u"Trend"_s, trend);
    if (sections.contains(u"payments"_s)) {
        // The sales by the pay type they came in by; what returns paid back is a line of its own.
        QList<std::pair<QString, double>> byPayType;
        for (const JsonMap& b : bs) {
            if (!isTakingBill(b) || !isSaleType(J::integer(b.value(u"BILLTYPE"_s))))
                continue;
            // Negative takings go to the 退款 line instead of lowering their pay type: 100 taken in
            // cash and 30 returned in cash give cash 100 and 退款 -30.
            const QString name = takingOfBill(b) < 0 ? u"退款"_s : J::str(b.value(u"PAYTYPENAME"_s));
            auto it = std::find_if(byPayType.begin(), byPayType.end(), [&](const auto& p) { return p.first == name; });
            if (it == byPayType.end())
                byPayType << std::pair{name, cents(takingOfBill(b))};
            else
                it->second = cents(it->second + takingOfBill(b));
        }
        JsonList payments;
        for (const auto& [name, money] : byPayType)
            payments.append(JsonMap{{u"Name"_s, name}, {u"Money"_s, money}});
        result.insert(u"PaymentMethods"_s, payments);
    }
    return answer(result);
}

// ---- member reports -------------------------------------------------------------------------------

struct MemberKind
{
    QString name, code;
    QStringList rules;
    // Both ends count, so 179 gives a window of 180 days and 364 one of 365.
    qint64 observedDays; // ObservedFrom is EndDate minus this; -1: BeginDate
};

// What one member of the company bought in the shop within a report's window.
struct MemberFacts
{
    QString id, name, shop;
    QDate registered;
    QMap<QDate, double> spent; // net amount per day, returns included
    QSet<QDate> days; // the days it bought on
    qint64 orders = 0, bills = 0;
    double amount = 0;
    QDate last; // its last day of buying, invalid when none

    // The -1 for no purchase stays distinct from real counts as long as until is the end of the
    // window the facts were gathered for, since last is never later than that.
    qint64 daysSince(QDate until) const { return last.isValid() ? last.daysTo(until) : -1; }
};

// Sales and card uses are purchases; points exchanges and repayments are not.
bool isPurchaseType(qint64 type)
{
    return type >= 0 && type <= 4;
}

// Every member of the shop's company with its bills in the shop from `from` to `until`: the books'
// bills, voided ones aside, named by the member's id or, in the seeded history, by its card code.
QList<MemberFacts> memberFacts(const StatePtr& st, const QString& shop, QDate from, QDate until)
{
    const std::optional<JsonMap> company = companyOfShopId(st->companies, shop);
    if (!company)
        return {};
    QSet<QString> shops;
    for (const Json& s : company->value(u"shops"_s).listValue())
        shops.insert(J::str(s.mapValue().value(u"ID"_s)));
    const JsonList people = members(*st, J::str(company->value(u"CompanyID"_s)));
    QList<MemberFacts> out;
    // Positions in out are kept instead of pointers, because the list is still growing while the
    // indexes are filled.
    QHash<QString, qsizetype> byId, byCode;
    // Each person gets an entry even without bills, in the order members returns them; the
    // registration dates are matched by that position further down.
    for (const Json& p : people) {
        const JsonMap m = p.mapValue();
        MemberFacts f;
        f.id = J::str(m.value(u"ID"_s));
        f.name = J::str(m.value(u"NAME"_s));
        f.shop = J::str(m.value(u"SHOPID"_s));
        byId.insert(f.id, out.size());
        byCode.insert(J::str(m.value(u"CODE"_s)), out.size());
        out << f;
    }
    for (const Json& item : bills(*st)) {
        const JsonMap b = item.mapValue();
        const QString billShop = shopOfBill(*st, b);
        if (J::boolean(b.value(u"ISCANCEL"_s)) || !isPurchaseType(J::integer(b.value(u"BILLTYPE"_s)))
            || !shops.contains(billShop))
            continue;
        const QString id = J::str(b.value(u"VIPID"_s));
        // The card code is tried only when the bill has no member id; an id that is not found does
        // not fall back to the code. Bills that lead to no member are skipped.
        const qsizetype i = id.isEmpty() ? byCode.value(J::str(b.value(u"VIPCODE"_s)), -1) : byId.value(id, -1);
        if (i < 0)
            continue;
        const QDate day = QDateTime::fromMSecsSinceEpoch(billTime(b)).date();
        // Bills from the company's other shops and from outside the window, whose two ends are
        // included, add nothing.
        if (billShop != shop || day < from || day > until)
            continue;
        MemberFacts& f = out[i];
        // A purchase of 100 on the 1st and a return of -40 on the 3rd leave amount 60, bills 2,
        // orders 1 and the 1st as the last visit. A bill of exactly 0 still counts as a visit.
        const double paid = J::dbl(b.value(u"PAYMONEY"_s));
        f.amount = cents(f.amount + paid);
        f.spent[day] = cents(f.spent.value(day) + paid);
        ++f.bills;
        if (paid < 0)
            continue; // a return is no visit
        ++f.orders;
        f.days.insert(day);
        // The latest day is compared, not simply taken over, so the bills need not come in date
        // order.
        if (!f.last.isValid() || day > f.last)
            f.last = day;
    }
    const QList<JoinedMember> joined = joinedMembers(*st, *company);
    // Pairs by index, so joinedMembers must list the company's members in the same order as
    // members. An entry without a partner keeps an invalid date, which lies before any valid one
    // and so never counts as joined in the range.
    for (qsizetype i = 0; i < out.size() && i < joined.size(); ++i)
        out[i].registered = joined.at(i).day;
    return out;
}

// One line of the details. Members who joined without buying, or who only returned goods, have
// null for the last visit and the days since it, not an empty text or -1.
JsonMap memberRow(const MemberFacts& f, QDate until)
{
    const qint64 since = f.daysSince(until);
    return JsonMap{{u"MemberID"_s, f.id},
                   {u"MemberName"_s, f.name},
                   {u"RegisteredDate"_s, f.registered.toString(u"yyyy-MM-dd"_s)},
                   {u"LastVisitDate"_s, f.last.isValid() ? Json(f.last.toString(u"yyyy-MM-dd"_s)) : Json()},
                   {u"VisitDays"_s, qint64(f.days.size())},
                   {u"OrderCount"_s, f.orders},
                   {u"Amount"_s, f.amount},
                   {u"DaysSinceLastVisit"_s, since < 0 ? Json() : Json(since)}};
}

// A share of a whole, none of nothing.
Json ratio(qint64 part, qint64 whole)
{
    // Rounded to four decimals, so 1 of 3 gives 0.3333. A whole of zero gives null, which also
    // avoids dividing by zero.
    return whole == 0 ? Json() : Json(std::round(double(part) / double(whole) * 10000) / 10000);
}

// Builds the six member reports in one pass: gather the facts, keep the members the report is
// about, rank them, work out metrics and groups, then add the granted sections. Facts is filtered
// and sorted in place, and the later steps depend on both.
LoopbackReply memberReport(const StatePtr& st, const LoopbackRequest& r, const MemberKind& kind)
{
    const std::optional<Asked> a = askedOf(r);
    if (!a)
        return LoopbackReply::fail(u"参数错误"_s);
    const QStringList sections = grantedSections(st, r, kind.code);
    if (sections.isEmpty())
        return LoopbackReply::fail(u"无权查看会员分析"_s);
    JsonMap result = head(*a, sections);
    result.insert(u"Report"_s, kind.name);
    // The value and churn reports look back from the end date, so they can count purchases made
    // before BeginDate. The trend still runs over the asked range only.
    const QDate from = kind.observedDays < 0 ? a->begin : a->end.addDays(-kind.observedDays);
    result.insert(u"ObservedFrom"_s, from.toString(u"yyyy-MM-dd"_s));
    result.insert(u"ObservedUntil"_s, a->end.toString(u"yyyy-MM-dd"_s));
    result.insert(u"Page"_s, a->page);
    result.insert(u"PageSize"_s, kPageSize);

    // The members each report is about: who joined here in the range, who bought, who had bills.
    const QDate until = a->end;
    QList<MemberFacts> facts;
    for (const MemberFacts& f : memberFacts(st, a->shop, from, until)) {
        // Registration belongs to the shop the member joined in. The other reports take members of
        // the whole company, as long as they have bills in this shop.
        const bool joined = f.shop == a->shop && f.registered >= a->begin && f.registered <= until;
        const bool bought = !f.days.isEmpty();
        // Spending and value also keep members whose only bills are returns, since their net
        // amount matters. Visits, loyalty and churn need at least one day of buying.
        if (kind.name == u"registration"_s                                ? joined
                : (kind.name == u"spending"_s || kind.name == u"value"_s) ? f.bills > 0
                                                                          : bought)
            facts << f;
    }
    const qint64 all = facts.size();
    const auto count = [&](auto pred) { return qint64(std::count_if(facts.begin(), facts.end(), pred)); };
    const auto visitDays = [](const MemberFacts& f) { return qint64(f.days.size()); };
    const qint64 repeat = count([&](const MemberFacts& f) { return visitDays(f) >= 2; });
    const auto within = [&](qint64 lo, qint64 hi) {
        // A daysSince of -1 falls outside every range used here, because the lower bounds start at
        // 0.
        return count([=](const MemberFacts& f) { return f.daysSince(until) >= lo && f.daysSince(until) <= hi; });
    };
    qint64 days = 0, orders = 0;
    double amount = 0;
    for (const MemberFacts& f : facts) {
        days += visitDays(f);
        orders += f.orders;
        amount = cents(amount + f.amount);
    }
    const auto rankBy = [&](auto key) {
        // Largest key first, with equal members left in their earlier order, so paging gives the
        // same sequence on each request over unchanged data. This reorders facts itself, which the
        // top-fifth cut and the detail rows read by position.
        std::stable_sort(facts.begin(), facts.end(), [&](const auto& x, const auto& y) { return key(x) > key(y); });
    };
    // Newest members lead the registration report, the biggest net amounts lead spending and
    // value, the longest absent lead churn, and the most visit days lead the rest.
    if (kind.name == u"registration"_s)
        rankBy([](const MemberFacts& f) { return f.registered.toJulianDay(); });
    else if (kind.name == u"spending"_s || kind.name == u"value"_s)
        rankBy([](const MemberFacts& f) { return f.amount; });
    else if (kind.name == u"churn"_s)
        rankBy([&](const MemberFacts& f) { return f.daysSince(until); });
    else
        rankBy(visitDays);

    QStringList rules = kind.rules;
    JsonMap metrics;
    QList<std::pair<QString, qint64>> groups;
    if (kind.name == u"registration"_s) {
        // Converted means a purchase in the window on or after the registration day: a member who
        // joined on the 10th and bought only on the 8th is not converted.
        const qint64 converted = count([](const MemberFacts& f) {
            return std::any_of(f.days.begin(), f.days.end(), [&](QDate d) { return d >= f.registered; });
        });
        metrics = {{u"registered"_s, all}, {u"converted"_s, converted}, {u"conversionRate"_s, ratio(converted, all)}};
        groups = {{u"converted"_s, converted}, {u"unconverted"_s, all - converted}};
    } else if (kind.name == u"visits"_s) {
        // The average has two decimals and is null when there are no members, so nothing is
        // divided by zero.
        metrics = {{u"members"_s, all},
                   {u"visitDays"_s, days},
                   {u"avgVisitDays"_s, all ? Json(std::round(double(days) / double(all) * 100) / 100) : Json()}};
        // The members kept for this report have at least one visit day, so the four groups
        // together make up all of them.
        groups = {{u"once"_s, count([&](const auto& f) { return visitDays(f) == 1; })},
                  {u"twice"_s, count([&](const auto& f) { return visitDays(f) == 2; })},
                  {u"threeToFive"_s, count([&](const auto& f) { return visitDays(f) >= 3 && visitDays(f) <= 5; })},
                  {u"sixPlus"_s, count([&](const auto& f) { return visitDays(f) >= 6; })}};
    } else if (kind.name == u"spending"_s) {
        metrics = {{u"members"_s, all},
                   {u"amount"_s, amount},
                   {u"avgAmount"_s, all ? Json(cents(amount / double(all))) : Json()},
                   {u"orders"_s, orders}};
        groups = {{u"positive"_s, count([](const auto& f) { return f.amount > 0; })},
                  {u"zero"_s, count([](const auto& f) { return f.amount == 0; })},
                  {u"negative"_s, count([](const auto& f) { return f.amount < 0; })}};
    } else if (kind.name == u"loyalty"_s) {
        metrics = {{u"members"_s, all}, {u"repeatMembers"_s, repeat}, {u"repeatRate"_s, ratio(repeat, all)}};
        // Each member here has at least one visit day, so whoever did not come on two or more days
        // came on exactly one.
        groups = {{u"once"_s, all - repeat}, {u"repeat"_s, repeat}};
    } else if (kind.name == u"value"_s) {
        // The top fifth of those who spent, ranked by amount; those level with the last one are in too.
        const qint64 positive = count([](const MemberFacts& f) { return f.amount > 0; });
        // With fewer than five spenders no top fifth is given: the count is null, the amount 0,
        // the groups stay empty and an extra rule code tells the client why.
        if (positive < 5) {
            rules << u"valueSampleInsufficient"_s;
            metrics = {{u"members"_s, all}, {u"highValueMembers"_s, Json()}, {u"amount"_s, 0.0}};
        } else {
            // The fifth is rounded up: 11 spenders give (11 + 4) / 5 - 1 = 2, so the third-ranked
            // amount is the floor. This needs facts sorted by amount, which also puts the positive
            // amounts first and keeps the floor above zero.
            const double floor = facts.at((positive + 4) / 5 - 1).amount;
            qint64 high = 0;
            double top = 0;
            for (const MemberFacts& f : facts)
                if (f.amount >= floor) {
                    ++high;
                    top = cents(top + f.amount);
                }
            metrics = {{u"members"_s, all}, {u"highValueMembers"_s, high}, {u"amount"_s, top}};
            groups = {{u"highValue"_s, high}, {u"others"_s, all - high}};
        }
    } else {
        // The upper bound is open, though the 365-day window keeps the value at 364 or less. The
        // four groups below join without gaps, so they add up to all members.
        const qint64 atRisk = within(90, std::numeric_limits<qint64>::max());
        metrics = {{u"members"_s, all}, {u"atRiskMembers"_s, atRisk}, {u"atRiskRate"_s, ratio(atRisk, all)}};
        groups = {{u"within30"_s, within(0, 30)},
                  {u"days31To60"_s, within(31, 60)},
                  {u"days61To89"_s, within(61, 89)},
                  {u"days90Plus"_s, atRisk}};
    }
    if (sections.contains(u"summary"_s))
        result.insert(u"Metrics"_s, metrics);
    if (sections.contains(u"trend"_s)) {
        // Per day: who joined, who came, what they spent, who came back.
        JsonList trend;
        // Stops at today when the range reaches into the future. Days without activity are sent
        // with the value 0, so the line has no holes.
        for (QDate d = a->begin; d <= std::min(until, QDate::currentDate()); d = d.addDays(1)) {
            double value = 0;
            for (const MemberFacts& f : facts) {
                if (kind.name == u"registration"_s)
                    value += f.registered == d ? 1 : 0;
                else if (kind.name == u"spending"_s)
                    value = cents(value + f.spent.value(d));
                else if (kind.name == u"loyalty"_s)
                    value +=
                        f.days.contains(d) && std::any_of(f.days.begin(), f.days.end(), [&](QDate e) { return e < d; })
                        ? 1
                        : 0;
                else
                    value += f.days.contains(d) ? 1 : 0;
            }
            trend.append(JsonMap{{u"Date"_s, d.toString(u"yyyy-MM-dd"_s)}, {u"Value"_s, value}});
        }
        result.insert(u"Trend"_s, trend);
    }
    if (sections.contains(u"groups"_s)) {
        JsonList list;
        for (const auto& [code, n] : groups)
            list.append(JsonMap{{u"Code"_s, code}, {u"Count"_s, n}});
        result.insert(u"Groups"_s, list);
    }
    if (sections.contains(u"details"_s)) {
        // Total counts all the report's members, not those on this page, so the client can work
        // out the number of pages.
        result.insert(u"Total"_s, all);
        JsonList rows;
        // Page 2 starts at index 20. A page past the end gives an empty Rows with Total unchanged.
        for (qint64 i = (a->page - 1) * kPageSize; i < std::min(all, a->page * kPageSize); ++i)
            rows.append(memberRow(facts.at(i), until));
        result.insert(u"Rows"_s, rows);
    }
    // The rule codes are sent whatever sections were granted, including the one added above for a
    // small sample.
    result.insert(u"RuleCodes"_s, listOf(rules));
    return answer(result);
}

// ---- goods and services ---------------------------------------------------------------------------

// What the not voided sales of the shop and days sold, goods or services: per item its amount,
// quantity and bills, per day the same, and what card uses took.
struct ItemSales
{
    QList<JsonMap> rows; // ranked by amount
    QMap<QDate, std::tuple<double, double, QSet<QString>>> days; // amount, quantity, bills
    double amount = 0, quantity = 0, countQuantity = 0, countValue = 0, periodQuantity = 0;
    QSet<QString> bills;
};

ItemSales itemSales(const StatePtr& st, const Asked& a, bool goods)
{
    ItemSales out;
    QMap<QString, JsonMap> byItem;
    QMap<QString, QSet<QString>> billsOfItem;
    for (const JsonMap& b : billsOfDays(*st, {a.shop}, a.begin, a.end)) {
        const qint64 type = J::integer(b.value(u"BILLTYPE"_s));
        // Type 5 is left out here even when isSaleType accepts it.
        if (J::boolean(b.value(u"ISCANCEL"_s)) || !isSaleType(type) || type == 5)
            continue;
        const QString billId = J::str(b.value(u"BILLID"_s));
        const QDate day = QDateTime::fromMSecsSinceEpoch(billTime(b)).date();
        for (const JsonMap& line : J::mapList(b.value(u"GoodsList"_s))) {
            // Mode 0 is goods and any other mode a service, so a bill with both adds its lines to
            // both reports.
            if ((J::integer(line.value(u"GOODSMODE"_s)) == 0) != goods)
                continue;
            const QString id = J::str(line.value(u"GOODSID"_s));
            const double qty = J::dbl(line.value(u"QTY"_s));
            const double money = J::dbl(line.value(u"PAYPRICE"_s));
            JsonMap& row = byItem[id];
            // The map hands out an empty row for an item it has not seen, and that marks its first
            // line. Code and name come from this line; later lines only add to the figures.
            if (row.isEmpty())
                row = JsonMap{{u"GoodsID"_s, id},
                              {u"Code"_s, J::str(line.value(u"GOODSCODE"_s))},
                              {u"Name"_s, J::str(line.value(u"GOODSNAME"_s))},
                              {u"Amount"_s, 0.0},
                              {u"Quantity"_s, 0.0}};
            row.insert(u"Amount"_s, cents(J::dbl(row.value(u"Amount"_s)) + money));
            row.insert(u"Quantity"_s, J::dbl(row.value(u"Quantity"_s)) + qty);
            // An item on two lines of one bill, with quantities 2 and 1, gives quantity 3 but a
            // single order.
            billsOfItem[id].insert(billId);
            auto& [dayAmount, dayQty, dayBills] = out.days[day];
            dayAmount = cents(dayAmount + money);
            dayQty += qty;
            dayBills.insert(billId);
            out.amount = cents(out.amount + money);
            out.quantity += qty;
            out.bills.insert(billId);
            // These are extra tallies: the lines of types 3 and 4 are already part of the amount
            // and quantity above. Type 4 adds only a quantity here, no value.
            if (type == 3) {
                out.countQuantity += qty;
                out.countValue = cents(out.countValue + money);
            } else if (type == 4) {
                out.periodQuantity += qty;
            }
        }
    }
    for (auto it = byItem.begin(); it != byItem.end(); ++it) {
        // Orders can be set only now, when the set of bills for each item is complete.
        it->insert(u"Orders"_s, qint64(billsOfItem.value(it.key()).size()));
        out.rows << *it;
    }
    std::sort(out.rows.begin(), out.rows.end(), [](const JsonMap& x, const JsonMap& y) {
        const double ax = J::dbl(x.value(u"Amount"_s)), ay = J::dbl(y.value(u"Amount"_s));
        // Equal amounts are ordered by goods ID. std::sort does not keep equal rows in place, so
        // without this a row could change pages between requests.
        return ax != ay ? ax > ay : J::str(x.value(u"GoodsID"_s)) < J::str(y.value(u"GoodsID"_s));
    });
    return out;
}

LoopbackReply goodsServices(const StatePtr& st, const LoopbackRequest& r, bool goods)
{
    const std::optional<Asked> a = askedOf(r);
    if (!a)
        return LoopbackReply::fail(u"参数错误"_s);
    // Must be the code this report is registered under in installDashboardHandlers, since it
    // selects the section catalog that the rights are checked against.
    const QString code = goods ? u"210020730_10"_s : u"210020730_11"_s;
    const QStringList sections = grantedSections(st, r, code);
    if (sections.isEmpty())
        return LoopbackReply::fail(u"无权查看商品分析"_s);
    JsonMap result = head(*a, sections);
    result.insert(u"Report"_s, goods ? u"goods"_s : u"services"_s);
    result.insert(u"Page"_s, a->page);
    result.insert(u"PageSize"_s, kPageSize);

    // The card, its chart and its lists all add up the same lines of the books.
    const ItemSales sold = itemSales(st, *a, goods);
    const QList<JsonMap>& rows = sold.rows;
    JsonMap metrics;
    // In these reports each metric is a section of its own, so the same key is used for the
    // permission and for the field. With no metric granted, Metrics is left out altogether.
    const auto metric = [&](const QString& key, const Json& value) {
        if (sections.contains(key))
            metrics.insert(key, value);
    };
    metric(u"amount"_s, sold.amount);
    metric(u"quantity"_s, sold.quantity);
    // Distinct bills over all items, whereas items on the next line counts distinct goods or
    // services.
    metric(u"orders"_s, qint64(sold.bills.size()));
    metric(u"items"_s, qint64(rows.size()));
    metric(u"countQuantity"_s, sold.countQuantity);
    metric(u"countValue"_s, sold.countValue);
    metric(u"periodQuantity"_s, sold.periodQuantity);
    if (!metrics.isEmpty())
        result.insert(u"Metrics"_s, metrics);
    if (sections.contains(u"trend"_s)) {
        JsonList trend;
        // Only days with matching lines appear, in date order; days without sales are not filled
        // in.
        for (auto it = sold.days.cbegin(); it != sold.days.cend(); ++it) {
            const auto& [amount, quantity, bills] = it.value();
            trend.append(JsonMap{{u"Date"_s, it.key().toString(u"yyyy-MM-dd"_s)},
                                 {u"Amount"_s, amount},
                                 {u"Quantity"_s, quantity},
                                 {u"Orders"_s, qint64(bills.size())}});
        }
        result.insert(u"Trend"_s, trend);
    }
    if (sections.contains(u"ranking"_s)) {
        JsonList ranking;
        // The rows are already ranked by amount, so the first ten are the ranking, whatever page
        // was asked for.
        for (qsizetype i = 0; i < std::min<qsizetype>(10, rows.size()); ++i)
            ranking.append(rows.at(i));
        result.insert(u"Ranking"_s, ranking);
    }
    if (sections.contains(u"details"_s)) {
        result.insert(u"Total"_s, qint64(rows.size()));
        JsonList page;
        for (qint64 i = (a->page - 1) * kPageSize; i < std::min<qint64>(rows.size(), a->page * kPageSize); ++i)
            page.append(rows.at(i));
        result.insert(u"Rows"_s, page);
    }
    return answer(result);
}

} // namespace

void installDashboardHandlers(LoopbackServer& server, const StatePtr& st)
{
    server.on(u"210020730"_s, [st](const LoopbackRequest& r) { return overview(st, r); });
    const QStringList base = {u"currentShopOnly"_s, u"activeMemberProfiles"_s};
    // One row per member report: name, command code, the rule codes sent with the answer, and the
    // days to look back. The name must match the strings memberReport compares; an unknown one
    // would be treated as churn.
    const QList<MemberKind> kinds = {
        {u"registration"_s, u"210020730_1"_s, base + QStringList{u"registrationAsOf"_s}, -1},
        {u"visits"_s, u"210020730_2"_s, base + QStringList{u"consumptionDays"_s}, -1},
        {u"spending"_s, u"210020730_3"_s, base + QStringList{u"netAmount"_s}, -1},
        {u"loyalty"_s, u"210020730_4"_s, base + QStringList{u"consumptionDays"_s, u"periodRepeat"_s}, -1},
        {u"value"_s, u"210020730_5"_s, base + QStringList{u"consumptionDays"_s, u"netAmount"_s, u"value180Top20"_s},
         179},
        {u"churn"_s, u"210020730_6"_s, base + QStringList{u"consumptionDays"_s, u"churn365Days90"_s}, 364},
    };
    for (const MemberKind& kind : kinds)
        server.on(kind.code, [st, kind](const LoopbackRequest& r) { return memberReport(st, r, kind); });
    // The flag has to agree with the code: true goes with the goods report, false with services,
    // as goodsServices derives its permission code from it.
    server.on(u"210020730_10"_s, [st](const LoopbackRequest& r) { return goodsServices(st, r, true); });
    server.on(u"210020730_11"_s, [st](const LoopbackRequest& r) { return goodsServices(st, r, false); });
}

} // namespace demo
