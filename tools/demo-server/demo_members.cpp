// The demo's answers for the member list, filters and picker. The members of a run live in its
// state (members.json), sharing the records the sales handlers pay from (pickers.json).
#include "demo_ledger.h"

#include "core/model/j.h"
#include "server/goods_query.h"
#include "server/loopback_server.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Answers the member list with its filters, the filter choices, and the member detail's record
// lists, unlinking and password setting. The demo::members function is the centre: it merges two
// seed sources into one list per company on first use and afterwards returns that same list, which
// the other member handlers also read and change. List requests go through matching(), which tests
// each condition, and then through paging; record lists walk the run's bills instead. Answers
// built by matching() are deep copies, while the detail handlers write to the shared records on
// purpose.
constexpr qint64 kPageSize = 20;
// Not a tag stored on members: flagMatches decides it from the money owed.
const QString kOwingTag = u"欠款会员"_s;

// The names of a quoted list: "'A','B'," and "'A'" both give their names.
QSet<QString> quotedNames(const QString& text)
{
    // A set, so repeated names count once. Text without quotes gives an empty set, which the
    // filters take as no condition.
    QSet<QString> names;
    static const QRegularExpression quoted(u"'([^']*)'"_s);
    for (auto it = quoted.globalMatch(text); it.hasNext();)
        names.insert(it.next().captured(1));
    return names;
}

// One wanted tag is enough. For VIPFLAG "A, B" and a wanted B, the split gives "A" and " B", and
// trimming makes the second match.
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
    // A missing date must not be read as 0, which would turn into a birthday in 1970.
    const Json value = m.value(u"BIRTHDATE"_s);
    if (value.isNull())
        return -1;
    const QDate born = QDateTime::fromMSecsSinceEpoch(J::integer(value)).date();
    // The day is held to the month's length so that 29 February gives a valid date in common
    // years. On 10 March 2025 a birthday on 15 March gives 5 days; one on 5 March has passed,
    // moves to 2026 and gives 360.
    QDate next(today.year(), born.month(), std::min(born.day(), QDate(today.year(), born.month(), 1).daysInMonth()));
    if (next < today)
        next = next.addYears(1);
    return today.daysTo(next);
}

// An empty keyword matches each member; otherwise the text may stand anywhere in the name, phone
// or card number.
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
    // -1 marks a number the request did not send, since 0 has a meaning of its own: birthday 0 is
    // today only, wxVip 0 is members without a WeChat id. Text that is not a number also reads as
    // 0.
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
        // A value of 7 keeps birthdays from today to seven days ahead. Members without a birth
        // date give -1 and drop out.
        if (birthday >= 0) {
            const qint64 days = daysToBirthday(m, now.date());
            if (days < 0 || days > birthday)
                continue;
        }
        // PayCount 0 keeps the members with at least one purchase, in list order and without a
        // limit; a number above 0 is handled after the loop.
        if (payCount == 0 && J::integer(m.value(u"PAYCOUNT"_s)) <= 0)
            continue;
        if (lossVip > 0) {
            const Json last = m.value(u"LASTTIME"_s);
            // Keeps members last seen at least lossVip days ago: with 30, someone seen 29 days ago
            // is left out and 30 days ago stays. A member with no LASTTIME counts as lost too.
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
        // The stable sort keeps the list's order among equals. For PayCount 2 and purchases 5, 0,
        // 9, 5 the result is 9 and then the first 5.
        std::stable_sort(rows.begin(), rows.end(), [](const JsonMap& a, const JsonMap& b) {
            return J::integer(a.value(u"PAYCOUNT"_s)) > J::integer(b.value(u"PAYCOUNT"_s));
        });
        // Members without purchases go before the cut, so the answer can hold fewer than N rows
        // but is not filled up with zeros.
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [](const JsonMap& m) { return J::integer(m.value(u"PAYCOUNT"_s)) <= 0; }),
                   rows.end());
        if (rows.size() > payCount)
            rows.resize(payCount);
    }
    JsonList out;
    // The rows still share their data with the run's records; the deep copy keeps the answer apart
    // from later changes to them.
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
    // When the key is missing, the new map is inserted into the parent before it is returned.
    // Writes through the returned map then land in the state; without the insert they would be
    // lost.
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
    // The empty list has to be in the map before it is fetched, so that what callers add later
    // goes into the stored list. This also happens for a company id the data does not know.
    if (!byCompany.value(companyId).isList())
        byCompany.insert(companyId, JsonList());
    JsonList list = byCompany.value(companyId).listValue();
    JsonMap area = childMap(st.data, u"members"_s);
    JsonMap linked = childMap(area, u"linked"_s);
    // Once joined, the list is returned as it stands. Joining again would bring back deleted
    // members and refill fields removed since, such as an unlinked OPENID.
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
            // The record already in the list wins and only gains keys it lacks: with MONEY 50
            // there and MONEY 80 plus SEX in the seed, it keeps 50 and gets SEX.
            for (const auto& [key, value] : seed)
                if (!record.contains(key))
                    record.insert(key, value);
        }
        // Seed members not found by id go behind the existing ones, as deep copies so that later
        // edits leave the seed rows untouched.
        if (!known)
            list.append(Json(seed.deepCopy()));
    }
    return list;
}

namespace {

// The bill kinds each record list of the member detail shows.
bool inRecords(const QString& code, qint64 billType)
{
    // The request code picks the list: one takes kinds 6 to 8, one only kind 5, and any other code
    // kinds 0 to 4, so the three do not overlap.
    if (code == u"210020131_v1"_s)
        return billType >= 6 && billType <= 8;
    if (code == u"210020132_v1"_s)
        return billType == 5;
    return billType >= 0 && billType <= 4;
}

// A member's spending, recharge or redemption records: that member's bills of the kind as report
// rows, newest first, paged under "PageData", with the count and sum of the bills not voided.
LoopbackReply memberRecords(const demo::StatePtr& st, const QString& code, const LoopbackRequest& r)
{
    const QString vipId = r.param(u"VipId"_s);
    // An unknown member is an error, to tell it apart from a member who has no records yet.
    if (!demo::memberOf(*st, vipId))
        return LoopbackReply::fail(u"会员不存在"_s);
    JsonList rows;
    double sum = 0;
    qint64 counted = 0;
    const JsonList all = demo::bills(*st);
    // Walks from the end, as new bills stand last and the answer wants them first.
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        const JsonMap bill = all.at(i).mapValue();
        const qint64 type = J::integer(bill.value(u"BILLTYPE"_s));
        if (J::str(bill.value(u"VIPID"_s)) != vipId || !inRecords(code, type))
            continue;
        // The amount sits in a different field for each group: points for kind 5, the money added
        // for kinds 6 to 8, the money paid for the rest.
        const double amount = type == 5 ? J::dbl(bill.value(u"PAYINTEGRAL"_s))
                                        : J::dbl(bill.value(type >= 6 && type <= 8 ? u"ADDMONEY"_s : u"PAYMONEY"_s));
        const bool voided = J::boolean(bill.value(u"ISCANCEL"_s));
        // A voided bill keeps its row, with its remark replaced below, but stays out of the
        // totals: one bill of 100 and a voided one of 50 give two rows, a count of 1 and a sum of
        // 100.00.
        if (!voided) {
            sum += amount;
            ++counted;
        }
        JsonMap row;
        // Numbered over the whole result before paging, so the second page goes on from 21.
        row.insert(u"RN"_s, qint64(rows.size() + 1));
        row.insert(u"BILLID"_s, bill.value(u"BILLID"_s));
        row.insert(u"BILLTYPE"_s, type);
        row.insert(u"DATESTR"_s, bill.value(u"WRITETIME"_s));
        row.insert(u"CAPTION"_s, bill.value(u"BILLTYPENAME"_s));
        row.insert(u"CAPTION1"_s, bill.value(u"PAYTYPENAME"_s));
        row.insert(u"SM"_s, bill.value(u"VIPNAME"_s));
        // Points are shown as whole numbers and money with two decimals; the sum text follows the
        // same rule.
        row.insert(u"CAPTION2"_s, type == 5 ? QString::number(amount, 'f', 0) : QString::number(amount, 'f', 2));
        row.insert(u"CAPTION3"_s, bill.value(u"BILLNO"_s));
        row.insert(u"USERNAME"_s, bill.value(u"USERNAME"_s));
        row.insert(u"REMARK"_s, voided ? Json(u"已作废"_s) : bill.value(u"REMARK"_s));
        rows.append(Json(row));
    }
    JsonMap data;
    data.insert(u"PageData"_s, GoodsQuery::page(rows, std::max<qint64>(1, r.param(u"PN"_s).toLongLong()), kPageSize));
    data.insert(u"SumText"_s,
                u"共"_s + QString::number(counted) + u"笔，合计"_s
                    + (code == u"210020132_v1"_s ? QString::number(sum, 'f', 0) : QString::number(sum, 'f', 2)));
    return LoopbackReply::ok(data);
}

void installMemberDetailHandlers(LoopbackServer& server, const demo::StatePtr& st)
{
    // Unlinking drops the member's WeChat id, so the next reload shows "link" again.
    server.on(u"210020115"_s, [st](const LoopbackRequest& r) {
        std::optional<JsonMap> member = demo::memberOf(*st, r.param(u"ID"_s));
        if (!member)
            return LoopbackReply::fail(u"会员不存在"_s);
        // The page must send the WeChat id it was showing. If the link has changed meanwhile, the
        // request is refused, so an out-of-date page cannot drop the newer link.
        if (J::str(member->value(u"OPENID"_s)) != r.param(u"OldOpenID"_s))
            return LoopbackReply::fail(u"会员微信已变更，请刷新后重试"_s);
        // Removed and not emptied, because the wxVip filter tests whether OPENID is null. The map
        // shares the stored record, so this is also the save.
        member->remove(u"OPENID"_s);
        return LoopbackReply::ok();
    });
    server.on(u"210020124_01"_s, [st](const LoopbackRequest& r) {
        std::optional<JsonMap> member = demo::memberOf(*st, r.param(u"VipId"_s));
        if (!member)
            return LoopbackReply::fail(u"会员不存在"_s);
        // Only the exact text "true" switches the password on. Md5Pass arrives as a digest and is
        // stored as it is, unlike the add form, which hashes the typed digits. Without it the old
        // digest stays, so the switch can be turned off and on without setting a new password.
        member->insert(u"ISUSEPASSWD"_s, r.param(u"IsUsePasswd"_s) == u"true"_s);
        if (r.hasParam(u"Md5Pass"_s))
            member->insert(u"PASSWORD"_s, r.param(u"Md5Pass"_s));
        return LoopbackReply::ok();
    });
    // Each handler captures its own code, by which memberRecords tells the three lists apart.
    for (const QString& code : {u"210020130_v1"_s, u"210020131_v1"_s, u"210020132_v1"_s})
        server.on(code, [st, code](const LoopbackRequest& r) { return memberRecords(st, code, r); });
}

} // namespace

void demo::installMemberListHandlers(LoopbackServer& server, const StatePtr& st)
{
    server.on(u"210020104_1_2"_s, [st](const LoopbackRequest& r) {
        const QString company = companyIdOf(st, r);
        // With no company the list is simply empty; calling demo::members here would set up a list
        // under the empty id.
        const JsonList all = company.isEmpty() ? JsonList() : demo::members(*st, company);
        JsonMap data =
            GoodsQuery::page(matching(all, r), std::max<qint64>(1, r.param(u"PN"_s).toLongLong()), kPageSize);
        // Counts the company's members before any filter, so it stays the same while the user
        // narrows the list.
        data.insert(u"VipCount"_s, qint64(all.size()));
        return LoopbackReply::ok(data);
    });

    installMemberDetailHandlers(server, st);

    server.on(u"210020104_1_1_0"_s, [st](const LoopbackRequest& r) {
        const QString company = companyIdOf(st, r);
        const JsonMap filters =
            st->data.value(u"members"_s).mapValue().value(u"filters"_s).mapValue().value(company).mapValue();
        JsonMap data;
        // Deep copies, so the answer does not share its lists with the run's data.
        data.insert(u"TagsList"_s, filters.value(u"TagsList"_s).listValue().deepCopy());
        data.insert(u"DiscountTypeList"_s, filters.value(u"DiscountTypeList"_s).listValue().deepCopy());
        return LoopbackReply::ok(data);
    });
}
