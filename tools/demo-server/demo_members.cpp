// The demo's answers for the member list, filters and picker. The members of a run live in its
// state (members.json), sharing the records the sales handlers pay from (pickers.json).
#include "demo_state.h"

#include "core/model/j.h"
#include "server/goods_query.h"
#include "server/loopback_server.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kPageSize = 20;
const QString kOwingTag = u"欠款会员"_s;

// The names of a quoted list: "'A','B'," and "'A'" both give their names.
QSet<QString> quotedNames(const QString& text)
{
    QSet<QString> names;
    static const QRegularExpression quoted(u"'([^']*)'"_s);
    for (auto it = quoted.globalMatch(text); it.hasNext();)
        names.insert(it.next().captured(1));
    return names;
}

bool flagMatches(const JsonMap& m, const QSet<QString>& wanted)
{
    if (wanted.isEmpty())
        return true;
    if (wanted.contains(kOwingTag) && J::dbl(m.value(u"OWEMONEY"_s)) > 0)
        return true;
    for (const QString& tag : J::str(m.value(u"VIPFLAG"_s)).split(u',', Qt::SkipEmptyParts))
        if (wanted.contains(tag.trimmed()))
            return true;
    return false;
}

// Days from today to the next birthday (0 today), -1 without a birth date.
qint64 daysToBirthday(const JsonMap& m, const QDate& today)
{
    const Json value = m.value(u"BIRTHDATE"_s);
    if (value.isNull())
        return -1;
    const QDate born = QDateTime::fromMSecsSinceEpoch(J::integer(value)).date();
    QDate next(today.year(), born.month(), std::min(born.day(), QDate(today.year(), born.month(), 1).daysInMonth()));
    if (next < today)
        next = next.addYears(1);
    return today.daysTo(next);
}

bool keywordMatches(const JsonMap& m, const QString& keyword)
{
    if (keyword.isEmpty())
        return true;
    for (const QString& key : {u"NAME"_s, u"MOBILENO"_s, u"CODE"_s})
        if (J::str(m.value(key)).contains(keyword, Qt::CaseInsensitive))
            return true;
    return false;
}

// The members that answer every condition of the request, in the list's order.
JsonList matching(const JsonList& all, const LoopbackRequest& r)
{
    const QString keyword = r.param(u"Name"_s);
    const QSet<QString> flags = quotedNames(r.param(u"VipFlag"_s));
    const QSet<QString> discounts = quotedNames(r.param(u"DiscountTypeName"_s));
    const qint64 birthday = r.hasParam(u"birthday"_s) ? r.param(u"birthday"_s).toLongLong() : -1;
    const qint64 payCount = r.hasParam(u"PayCount"_s) ? r.param(u"PayCount"_s).toLongLong() : -1;
    const qint64 lossVip = r.hasParam(u"LossVip"_s) ? r.param(u"LossVip"_s).toLongLong() : -1;
    const qint64 wxVip = r.hasParam(u"wxVip"_s) ? r.param(u"wxVip"_s).toLongLong() : -1;
    const QDateTime now = QDateTime::currentDateTime();

    QList<JsonMap> rows;
    for (const Json& item : all) {
        const JsonMap m = item.mapValue();
        if (!keywordMatches(m, keyword) || !flagMatches(m, flags))
            continue;
        if (!discounts.isEmpty() && !discounts.contains(J::str(m.value(u"DISCOUNTTYPENAME"_s))))
            continue;
        if (birthday >= 0) {
            const qint64 days = daysToBirthday(m, now.date());
            if (days < 0 || days > birthday)
                continue;
        }
        if (payCount == 0 && J::integer(m.value(u"PAYCOUNT"_s)) <= 0)
            continue;
        if (lossVip > 0) {
            const Json last = m.value(u"LASTTIME"_s);
            if (!last.isNull() && QDateTime::fromMSecsSinceEpoch(J::integer(last)).daysTo(now) < lossVip)
                continue;
        }
        if (wxVip == 0 && !m.value(u"OPENID"_s).isNull())
            continue;
        if (wxVip == 1 && m.value(u"OPENID"_s).isNull())
            continue;
        rows.append(m);
    }
    // The top spenders: the N members with most purchases, most first.
    if (payCount > 0) {
        std::stable_sort(rows.begin(), rows.end(), [](const JsonMap& a, const JsonMap& b) {
            return J::integer(a.value(u"PAYCOUNT"_s)) > J::integer(b.value(u"PAYCOUNT"_s));
        });
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [](const JsonMap& m) { return J::integer(m.value(u"PAYCOUNT"_s)) <= 0; }),
                   rows.end());
        if (rows.size() > payCount)
            rows.resize(payCount);
    }
    JsonList out;
    for (const JsonMap& m : rows)
        out.append(Json(m.deepCopy()));
    return out;
}

QString companyIdOf(const demo::StatePtr& st, const LoopbackRequest& r)
{
    const auto company = demo::companyOfShop(st->companies, r);
    return company ? J::str(company->value(u"CompanyID"_s)) : QString();
}

} // namespace

namespace {

// The map under the key, put in place when missing, shared with the parent.
JsonMap childMap(JsonMap parent, const QString& key)
{
    JsonMap child = parent.value(key).mapValue();
    if (!parent.value(key).isMap())
        parent.insert(key, child);
    return child;
}

} // namespace

JsonList demo::members(DemoService::State& st, const QString& companyId)
{
    // One list per company for the whole run: the records the sales handlers pay from and the
    // member forms change (pickers.json), joined once by the list's own members (members.json).
    JsonMap byCompany = childMap(childMap(st.data, u"pickers"_s), u"members"_s);
    if (!byCompany.value(companyId).isList())
        byCompany.insert(companyId, JsonList());
    JsonList list = byCompany.value(companyId).listValue();
    JsonMap area = childMap(st.data, u"members"_s);
    JsonMap linked = childMap(area, u"linked"_s);
    if (linked.contains(companyId))
        return list;
    linked.insert(companyId, true);
    for (const Json& item : childMap(area, u"rows"_s).value(companyId).listValue()) {
        const JsonMap seed = item.mapValue();
        const QString id = J::str(seed.value(u"ID"_s));
        bool known = false;
        for (const Json& existing : list) {
            JsonMap record = existing.mapValue();
            if (J::str(record.value(u"ID"_s)) != id)
                continue;
            known = true;
            for (const auto& [key, value] : seed)
                if (!record.contains(key))
                    record.insert(key, value);
        }
        if (!known)
            list.append(Json(seed.deepCopy()));
    }
    return list;
}

void demo::installMemberListHandlers(LoopbackServer& server, const StatePtr& st)
{
    server.on(u"210020104_1_2"_s, [st](const LoopbackRequest& r) {
        const QString company = companyIdOf(st, r);
        const JsonList all = company.isEmpty() ? JsonList() : demo::members(*st, company);
        JsonMap data = GoodsQuery::page(matching(all, r), std::max<qint64>(1, r.param(u"PN"_s).toLongLong()), kPageSize);
        data.insert(u"VipCount"_s, qint64(all.size()));
        return LoopbackReply::ok(data);
    });

    server.on(u"210020104_1_1_0"_s, [st](const LoopbackRequest& r) {
        const QString company = companyIdOf(st, r);
        const JsonMap filters =
            st->data.value(u"members"_s).mapValue().value(u"filters"_s).mapValue().value(company).mapValue();
        JsonMap data;
        data.insert(u"TagsList"_s, filters.value(u"TagsList"_s).listValue().deepCopy());
        data.insert(u"DiscountTypeList"_s, filters.value(u"DiscountTypeList"_s).listValue().deepCopy());
        return LoopbackReply::ok(data);
    });
}
