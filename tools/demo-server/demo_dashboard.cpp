// The demo's dashboard analytics: the overview, the six member reports and the goods and services
// reports. Each answer echoes the shop, dates and page it was asked for, grants the requested
// sections the signed-in account holds and keeps every contract of the client's readers. The
// overview and the goods and services reports add up the shop's bills in the books; the member
// reports are made up from the shop and the day, so the same question gets the same answer in a run.
// Each company's second shop refuses its first overview of a run with the rate-limit marker.
#include "demo_ledger.h"
#include "demo_state.h"

#include "core/model/j.h"
#include "core/session/purview.h"
#include "server/loopback_server.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <tuple>

using namespace Qt::StringLiterals;

namespace demo {
namespace {

constexpr qint64 kPageSize = 20;

JsonMap dashboardData(const StatePtr& st)
{
    return st->data.value(u"dashboard"_s).mapValue();
}

// A number in [0, 1) that depends only on the text.
double unit(const QString& seed)
{
    const QByteArray h = QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Md5);
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | quint8(h.at(i));
    return v / 4294967296.0;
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
    const QDateTime now = QDateTime::currentDateTime();
    return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);
}

// The sections of a catalog group the request asks for and the account holds, in catalog order.
QStringList grantedSections(const StatePtr& st, const LoopbackRequest& r, const QString& code)
{
    const QStringList asked = r.param(u"Sections"_s).split(u',', Qt::SkipEmptyParts);
    const std::optional<JsonMap> user = requestUser(*st, r);
    const bool admin = user && J::boolean(user->value(u"IsAdmin"_s));
    QStringList held;
    if (user) {
        for (const Json& c : user->value(u"permissions"_s).listValue())
            held.append(J::str(c));
    }
    QStringList out;
    for (const auto& [key, permission] : dashboardSectionPermissions(code)) {
        if (asked.contains(key) && (admin || held.contains(permission)))
            out.append(key);
    }
    return out;
}

struct Asked
{
    QString shop;
    QDate begin, end;
    qint64 page = 1;
};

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

// The days of the range up to today; a few quiet days report nothing.
QList<QDate> reportedDays(const Asked& a, const QString& salt)
{
    QList<QDate> days;
    const QDate last = std::min(a.end, QDate::currentDate());
    for (QDate d = a.begin; d <= last; d = d.addDays(1)) {
        if (unit(salt + a.shop + d.toString(Qt::ISODate)) >= 0.12)
            days.append(d);
    }
    return days;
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
        JsonMap limited = st->data.value(u"dashboardLimited"_s).mapValue();
        if (!st->data.contains(u"dashboardLimited"_s))
            st->data.insert(u"dashboardLimited"_s, limited);
        if (shops.size() > 1 && J::str(shops.at(1).mapValue().value(u"ID"_s)) == a->shop
            && !limited.contains(a->shop)) {
            limited.insert(a->shop, true);
            const qint64 seconds = J::integer(dashboardData(st).value(u"rateLimitSeconds"_s));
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
    QMap<QDate, QList<JsonMap>> byDay;
    for (const JsonMap& b : bs)
        byDay[QDateTime::fromMSecsSinceEpoch(billTime(b)).date()] << b;
    JsonList trend;
    for (auto it = byDay.cbegin(); it != byDay.cend(); ++it) {
        const BookSums day = bookSums(it.value());
        JsonMap point{{u"Date"_s, it.key().toString(u"yyyy-MM-dd"_s)}};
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
        summary.insert(u"RegCount"_s, registrationsBetween(*st, a->begin, a->end));
    if (sections.contains(u"customerMix"_s)) {
        summary.insert(u"SaleVipMoney"_s, sums.saleVip);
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
    qint64 observedDays; // ObservedFrom is EndDate minus this; -1: BeginDate
};

struct MemberFacts
{
    QString id, name;
    std::optional<QString> registered, lastVisit;
    qint64 visitDays = 0, orders = 0, daysSince = -1;
    double amount = 0;
};

QList<MemberFacts> memberFacts(const StatePtr& st, const Asked& a)
{
    QList<MemberFacts> out;
    const JsonList members = dashboardData(st).value(u"members"_s).listValue();
    for (qsizetype i = 0; i < members.size(); ++i) {
        const JsonMap m = members.at(i).mapValue();
        MemberFacts f;
        f.id = J::str(m.value(u"MemberID"_s));
        f.name = J::str(m.value(u"MemberName"_s));
        const QString key = a.shop + f.id;
        const qint64 joined = 5 + i * 11; // days ago
        f.registered = a.end.addDays(-joined).toString(u"yyyy-MM-dd"_s);
        // A few members never bought anything.
        if (i % 13 != 4) {
            // The last visit after the registration, and no more visiting days than lie between.
            f.daysSince = qint64(unit(u"since"_s + key) * double(std::min<qint64>(160, joined)));
            f.visitDays = 1 + qint64(unit(u"visits"_s + key) * double(std::min<qint64>(9, joined - f.daysSince)));
            f.orders = f.visitDays + qint64(unit(u"orders"_s + key) * 3);
            f.amount = cents(f.visitDays * (20 + unit(u"amount"_s + key) * 90));
            if (i % 17 == 9)
                f.amount = -cents(unit(u"refund"_s + key) * 60 + 5); // a refund exceeded the purchases
            else if (i % 19 == 7)
                f.amount = 0;
            f.lastVisit = a.end.addDays(-f.daysSince).toString(u"yyyy-MM-dd"_s);
        }
        out.append(f);
    }
    return out;
}

JsonMap memberRow(const MemberFacts& f)
{
    return JsonMap{{u"MemberID"_s, f.id},
                   {u"MemberName"_s, f.name},
                   {u"RegisteredDate"_s, f.registered ? Json(*f.registered) : Json()},
                   {u"LastVisitDate"_s, f.lastVisit ? Json(*f.lastVisit) : Json()},
                   {u"VisitDays"_s, f.visitDays},
                   {u"OrderCount"_s, f.orders},
                   {u"Amount"_s, f.amount},
                   {u"DaysSinceLastVisit"_s, f.daysSince < 0 ? Json() : Json(f.daysSince)}};
}

double ratio(qint64 part, qint64 whole)
{
    return whole == 0 ? 0 : std::round(double(part) / double(whole) * 10000) / 10000;
}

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
    const QDate from = kind.observedDays < 0 ? a->begin : a->end.addDays(-kind.observedDays);
    result.insert(u"ObservedFrom"_s, from.toString(u"yyyy-MM-dd"_s));
    result.insert(u"ObservedUntil"_s, a->end.toString(u"yyyy-MM-dd"_s));
    result.insert(u"Page"_s, a->page);
    result.insert(u"PageSize"_s, kPageSize);

    QList<MemberFacts> facts = memberFacts(st, *a);
    const qint64 all = facts.size();
    const auto count = [&](auto pred) { return qint64(std::count_if(facts.begin(), facts.end(), pred)); };
    const qint64 buyers = count([](const MemberFacts& f) { return f.visitDays > 0; });
    const qint64 repeat = count([](const MemberFacts& f) { return f.visitDays >= 2; });
    const qint64 atRisk = count([](const MemberFacts& f) { return f.daysSince < 0 || f.daysSince >= 90; });
    qint64 visitDays = 0, orders = 0;
    double amount = 0;
    for (const MemberFacts& f : facts) {
        visitDays += f.visitDays;
        orders += f.orders;
        amount += f.amount;
    }
    // The value report ranks by spend; the churn report by time since the last visit.
    if (kind.name == u"value"_s)
        std::stable_sort(facts.begin(), facts.end(), [](const auto& x, const auto& y) { return x.amount > y.amount; });
    if (kind.name == u"churn"_s)
        std::stable_sort(facts.begin(), facts.end(),
                         [](const auto& x, const auto& y) { return x.daysSince > y.daysSince; });
    const qint64 highValue = std::max<qint64>(1, count([](const MemberFacts& f) { return f.amount > 0; }) / 5);
    double topAmount = 0;
    for (qint64 i = 0; i < highValue && kind.name == u"value"_s; ++i)
        topAmount += facts.at(i).amount;

    JsonMap metrics;
    QList<std::pair<QString, qint64>> groups;
    if (kind.name == u"registration"_s) {
        const qint64 converted = count([](const MemberFacts& f) { return f.orders > 0; });
        metrics = {{u"registered"_s, all}, {u"converted"_s, converted}, {u"conversionRate"_s, ratio(converted, all)}};
        groups = {{u"converted"_s, converted}, {u"unconverted"_s, all - converted}};
    } else if (kind.name == u"visits"_s) {
        metrics = {{u"members"_s, buyers},
                   {u"visitDays"_s, visitDays},
                   {u"avgVisitDays"_s, buyers ? Json(std::round(double(visitDays) / buyers * 100) / 100) : Json()}};
        groups = {{u"once"_s, count([](const auto& f) { return f.visitDays == 1; })},
                  {u"twice"_s, count([](const auto& f) { return f.visitDays == 2; })},
                  {u"threeToFive"_s, count([](const auto& f) { return f.visitDays >= 3 && f.visitDays <= 5; })},
                  {u"sixPlus"_s, count([](const auto& f) { return f.visitDays >= 6; })}};
    } else if (kind.name == u"spending"_s) {
        metrics = {{u"members"_s, all},
                   {u"amount"_s, cents(amount)},
                   {u"avgAmount"_s, cents(amount / all)},
                   {u"orders"_s, orders}};
        groups = {{u"positive"_s, count([](const auto& f) { return f.amount > 0; })},
                  {u"zero"_s, count([](const auto& f) { return f.amount == 0; })},
                  {u"negative"_s, count([](const auto& f) { return f.amount < 0; })}};
    } else if (kind.name == u"loyalty"_s) {
        metrics = {{u"members"_s, buyers}, {u"repeatMembers"_s, repeat}, {u"repeatRate"_s, ratio(repeat, buyers)}};
        groups = {{u"once"_s, buyers - repeat}, {u"repeat"_s, repeat}};
    } else if (kind.name == u"value"_s) {
        metrics = {{u"members"_s, all}, {u"highValueMembers"_s, highValue}, {u"amount"_s, cents(topAmount)}};
        groups = {{u"highValue"_s, highValue}, {u"others"_s, all - highValue}};
    } else {
        metrics = {{u"members"_s, all}, {u"atRiskMembers"_s, atRisk}, {u"atRiskRate"_s, ratio(atRisk, all)}};
        const auto within = [&](qint64 lo, qint64 hi) {
            return count([=](const auto& f) { return f.daysSince >= lo && f.daysSince <= hi; });
        };
        groups = {{u"within30"_s, within(0, 30)},
                  {u"days31To60"_s, within(31, 60)},
                  {u"days61To89"_s, within(61, 89)},
                  {u"days90Plus"_s, atRisk}};
    }
    if (sections.contains(u"summary"_s))
        result.insert(u"Metrics"_s, metrics);
    if (sections.contains(u"trend"_s)) {
        JsonList trend;
        for (const QDate& d : reportedDays(*a, kind.name))
            trend.append(JsonMap{{u"Date"_s, d.toString(u"yyyy-MM-dd"_s)},
                                 {u"Value"_s, qint64(unit(kind.name + a->shop + d.toString(Qt::ISODate)) * 8)}});
        result.insert(u"Trend"_s, trend);
    }
    if (sections.contains(u"groups"_s)) {
        JsonList list;
        for (const auto& [code, n] : groups)
            list.append(JsonMap{{u"Code"_s, code}, {u"Count"_s, n}});
        result.insert(u"Groups"_s, list);
    }
    if (sections.contains(u"details"_s)) {
        result.insert(u"Total"_s, all);
        JsonList rows;
        for (qint64 i = (a->page - 1) * kPageSize; i < std::min(all, a->page * kPageSize); ++i)
            rows.append(memberRow(facts.at(i)));
        result.insert(u"Rows"_s, rows);
    }
    result.insert(u"RuleCodes"_s, listOf(kind.rules));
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
        if (J::boolean(b.value(u"ISCANCEL"_s)) || !isSaleType(type) || type == 5)
            continue;
        const QString billId = J::str(b.value(u"BILLID"_s));
        const QDate day = QDateTime::fromMSecsSinceEpoch(billTime(b)).date();
        for (const JsonMap& line : J::mapList(b.value(u"GoodsList"_s))) {
            if ((J::integer(line.value(u"GOODSMODE"_s)) == 0) != goods)
                continue;
            const QString id = J::str(line.value(u"GOODSID"_s));
            const double qty = J::dbl(line.value(u"QTY"_s));
            const double money = J::dbl(line.value(u"PAYPRICE"_s));
            JsonMap& row = byItem[id];
            if (row.isEmpty())
                row = JsonMap{{u"GoodsID"_s, id},
                              {u"Code"_s, J::str(line.value(u"GOODSCODE"_s))},
                              {u"Name"_s, J::str(line.value(u"GOODSNAME"_s))},
                              {u"Amount"_s, 0.0},
                              {u"Quantity"_s, 0.0}};
            row.insert(u"Amount"_s, cents(J::dbl(row.value(u"Amount"_s)) + money));
            row.insert(u"Quantity"_s, J::dbl(row.value(u"Quantity"_s)) + qty);
            billsOfItem[id].insert(billId);
            auto& [dayAmount, dayQty, dayBills] = out.days[day];
            dayAmount = cents(dayAmount + money);
            dayQty += qty;
            dayBills.insert(billId);
            out.amount = cents(out.amount + money);
            out.quantity += qty;
            out.bills.insert(billId);
            if (type == 3) {
                out.countQuantity += qty;
                out.countValue = cents(out.countValue + money);
            } else if (type == 4) {
                out.periodQuantity += qty;
            }
        }
    }
    for (auto it = byItem.begin(); it != byItem.end(); ++it) {
        it->insert(u"Orders"_s, qint64(billsOfItem.value(it.key()).size()));
        out.rows << *it;
    }
    std::sort(out.rows.begin(), out.rows.end(), [](const JsonMap& x, const JsonMap& y) {
        const double ax = J::dbl(x.value(u"Amount"_s)), ay = J::dbl(y.value(u"Amount"_s));
        return ax != ay ? ax > ay : J::str(x.value(u"GoodsID"_s)) < J::str(y.value(u"GoodsID"_s));
    });
    return out;
}

LoopbackReply goodsServices(const StatePtr& st, const LoopbackRequest& r, bool goods)
{
    const std::optional<Asked> a = askedOf(r);
    if (!a)
        return LoopbackReply::fail(u"参数错误"_s);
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
    const auto metric = [&](const QString& key, const Json& value) {
        if (sections.contains(key))
            metrics.insert(key, value);
    };
    metric(u"amount"_s, sold.amount);
    metric(u"quantity"_s, sold.quantity);
    metric(u"orders"_s, qint64(sold.bills.size()));
    metric(u"items"_s, qint64(rows.size()));
    metric(u"countQuantity"_s, sold.countQuantity);
    metric(u"countValue"_s, sold.countValue);
    metric(u"periodQuantity"_s, sold.periodQuantity);
    if (!metrics.isEmpty())
        result.insert(u"Metrics"_s, metrics);
    if (sections.contains(u"trend"_s)) {
        JsonList trend;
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
    server.on(u"210020730_10"_s, [st](const LoopbackRequest& r) { return goodsServices(st, r, true); });
    server.on(u"210020730_11"_s, [st](const LoopbackRequest& r) { return goodsServices(st, r, false); });
}

} // namespace demo
