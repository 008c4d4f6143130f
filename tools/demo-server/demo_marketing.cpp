// The demo's marketing: coupons, self-claimed and issued to members, kept in memory per company,
// with their recipients and a month of coupon use; stops and resumes change the records.
#include "demo_state.h"

#include "core/model/j.h"
#include "server/loopback_server.h"

#include <QDateTime>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace demo {

namespace {

// Number of rows in one reply page; pageOf uses it both to slice the list and to count the pages,
// so the two stay in step.
constexpr qint64 kPageSize = 20;

// The "marketing" part of the data file's content, from which all seeds and sample rows here are
// read.
JsonMap area(const StatePtr& st)
{
    return st->data.value(u"marketing"_s).mapValue();
}

// Key for the per-company lists in Coupons. When the request leads to no company the key is an
// empty string, so all such requests share one set of records.
QString companyId(const StatePtr& st, const LoopbackRequest& r)
{
    const std::optional<JsonMap> company = companyOfShop(st->companies, r);
    return company ? J::str(company->value(u"CompanyID"_s)) : QString();
}

// Turns a day offset into epoch milliseconds at the present time of day; a negative offset gives a
// moment in the past. The result is a fixed moment, so a stored date does not move on with later
// requests.
qint64 daysFromNow(const Json& days)
{
    return QDateTime::currentDateTime().addDays(J::integer(days)).toMSecsSinceEpoch();
}

// The data file's coupons with their dates counted from today.
JsonList seedCoupons(const StatePtr& st)
{
    JsonList out;
    for (const Json& c : area(st).value(u"coupons"_s).listValue()) {
        // The copy matters: the offsets are removed below, and the next company to be seeded needs
        // them still present in the data file's row.
        JsonMap row = c.mapValue().deepCopy();
        row.insert(u"BEGINDATE"_s, daysFromNow(row.value(u"BeginDays"_s)));
        row.insert(u"ENDDATE"_s, daysFromNow(row.value(u"EndDays"_s)));
        row.remove(u"BeginDays"_s);
        row.remove(u"EndDays"_s);
        out.append(row);
    }
    return out;
}

// Cuts one page out of an already filtered list and wraps it in the reply shape the list handlers
// share. Filtering has to come first, since the totals are counted from the list passed in. A page
// beyond the end gives no rows but still reports the page number asked for.
LoopbackReply pageOf(const JsonList& all, const LoopbackRequest& r)
{
    // A missing, unreadable or negative "PN" counts as page 1, because toLongLong gives 0 for text
    // it cannot read.
    const qint64 page = std::max<qint64>(1, r.param(u"PN"_s).toLongLong());
    JsonList rows;
    // With 45 rows, page 3 starts at index 40 and stops at 44, where the list ends before the page
    // does.
    for (qint64 i = (page - 1) * kPageSize; i < all.size() && i < page * kPageSize; ++i) {
        // The row number belongs to this reply only, so it goes on a copy and not on the caller's
        // row.
        JsonMap row = all.at(i).mapValue().deepCopy();
        // Numbering runs on over the pages and starts at 1: the first row of page 2 gets 21.
        row.insert(u"RN"_s, i + 1);
        rows.append(row);
    }
    JsonMap data;
    // Rounds up to whole pages: 45 rows give (45 + 19) / 20 = 3. An empty list would give 0, so
    // the result is raised to 1.
    data.insert(u"PageNumber"_s, std::max<qint64>(1, (all.size() + kPageSize - 1) / kPageSize));
    data.insert(u"PN"_s, page);
    data.insert(u"PageSize"_s, kPageSize);
    data.insert(u"TotalNumber"_s, qint64(all.size()));
    data.insert(u"DataArr"_s, rows);
    return LoopbackReply::ok(JsonMap{{u"PageData"_s, data}});
}

// The records that the handlers change, held in one object they all share. Each hash is keyed by
// companyId and a company's list is filled on the first request that needs it, so an absent key
// means "not seeded yet", while an empty list is a seeded one with nothing in it.
struct Coupons
{
    QHash<QString, JsonList> byCompany;
    QHash<QString, JsonList> activities;
    QHash<QString, JsonList> discountGoods;
    QHash<QString, JsonList> regGifts;
    // One counter for every kind of bill id made here. It is raised before use and appended to a
    // time stamp that is exact only to the second, so two records created in the same second still
    // get different ids.
    int issued = 0;
};

// An activity as the list sends it: running while its end is ahead and it is not stopped.
JsonMap activityRow(const JsonMap& stored)
{
    JsonMap row = stored.deepCopy();
    const qint64 end = J::integer(row.value(u"ENDDATE"_s));
    // An end of 0 means no end date, so such an activity is never counted as ended.
    const bool ended = end > 0 && end < QDateTime::currentMSecsSinceEpoch();
    // Worked out on each read, so an activity moves to the ended list by itself once its time
    // passes. ISSTOP plays no part in it. The sense is the reverse of a coupon's ISVALID, where
    // true marks one that is out of issue.
    row.insert(u"ISVALID"_s, !ended);
    const auto day = [](const Json& ms) {
        return QDateTime::fromMSecsSinceEpoch(J::integer(ms)).date().toString(u"yyyy-MM-dd"_s);
    };
    row.insert(u"DATENAME"_s, day(row.value(u"BEGINDATE"_s)) + u" 至 "_s + day(row.value(u"ENDDATE"_s)));
    return row;
}

// Same date handling as seedCoupons, for whichever list of the marketing data the key names; used
// for the activities and the discounted goods.
JsonList seeded(const StatePtr& st, const QString& key)
{
    JsonList out;
    for (const Json& c : area(st).value(key).listValue()) {
        JsonMap row = c.mapValue().deepCopy();
        row.insert(u"BEGINDATE"_s, daysFromNow(row.value(u"BeginDays"_s)));
        row.insert(u"ENDDATE"_s, daysFromNow(row.value(u"EndDays"_s)));
        row.remove(u"BeginDays"_s);
        row.remove(u"EndDays"_s);
        out.append(row);
    }
    return out;
}

// A gift rule's period state as the list filters it: 0 in its period (or without dates), 1 not
// started, 2 ended.
int periodState(const JsonMap& rule)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const Json begin = rule.value(u"BEGINDATE"_s);
    const Json end = rule.value(u"ENDDATE"_s);
    // The begin is tested first, so a rule whose begin is still ahead is "not started" whatever
    // its end says. A null date leaves that side open; a date of 0 does not, since an end of 0
    // lies in the past and gives 2.
    if (!begin.isNull() && J::integer(begin) > now)
        return 1;
    if (!end.isNull() && J::integer(end) < now)
        return 2;
    return 0;
}

// The rules of that state, as list rows: without their gift lines or coupons.
JsonList giftRows(const JsonList& rules, const LoopbackRequest& r)
{
    const int state = int(J::integer(Json(r.param(u"filterIndex"_s))));
    JsonList rows;
    for (const Json& rule : rules) {
        if (periodState(rule.mapValue()) != state)
            continue;
        // The lines and coupons are dropped from a copy, so the stored rule keeps them for the
        // handlers that edit it or send it whole.
        JsonMap row = rule.mapValue().deepCopy();
        row.remove(u"CalcList"_s);
        row.remove(u"CouponList"_s);
        rows.append(row);
    }
    return rows;
}

// Position of the first rule with this bill id. The index holds only until the list gains or loses
// a row, so callers use it within the same request.
std::optional<qsizetype> ruleIndex(const JsonList& rules, const QString& billId)
{
    for (qsizetype i = 0; i < rules.size(); ++i)
        if (J::str(rules.at(i).mapValue().value(u"BILLID"_s)) == billId)
            return i;
    return std::nullopt;
}

// The fields a gift save carries, into the stored rule.
void giftFieldsFrom(const LoopbackRequest& r, JsonMap& rule)
{
    rule.insert(u"NAME"_s, r.param(u"Name"_s));
    rule.insert(u"REMARK"_s, r.param(u"Remark"_s));
    // An empty date is stored as null and not as 0, because periodState reads null as "no limit"
    // but would take an end of 0 as long past.
    const auto date = [&r](const QString& key) {
        const QString v = r.param(key);
        return v.isEmpty() ? Json() : Json(v.toLongLong());
    };
    rule.insert(u"BEGINDATE"_s, date(u"BeginDate"_s));
    rule.insert(u"ENDDATE"_s, date(u"EndDate"_s));
    rule.insert(u"MONEY"_s, J::dbl(Json(r.param(u"Money"_s))));
    rule.insert(u"INTEGRAL"_s, J::integer(Json(r.param(u"Integral"_s))));
}

} // namespace

// Registers every marketing handler on the server. The lambdas hold the state and the record store
// by shared pointer, so both live as long as the handlers do, and the small lookup lambdas are
// copied into each handler that needs them.
void installMarketingHandlers(LoopbackServer& server, const StatePtr& st)
{
    // Created anew on each call, so records made or changed through an earlier installation are
    // not carried over.
    auto store = std::make_shared<Coupons>();
    // The company's coupons, seeded from the data file on first use.
    const auto couponsOf = [st, store](const LoopbackRequest& r) -> JsonList& {
        const QString id = companyId(st, r);
        if (!store->byCompany.contains(id))
            store->byCompany.insert(id, seedCoupons(st));
        // Returns a reference into the hash, so callers change the stored list directly. Seeding
        // another company may move the entries, so the reference must not be kept beyond the
        // request.
        return store->byCompany[id];
    };
    // Creates a coupon. Every check comes before the bill id is made and the record stored, so a
    // refused request changes nothing.
    server.on(u"210021021_01"_s, [couponsOf, store](const LoopbackRequest& r) {
        if (J::integer(Json(r.param(u"Money"_s))) <= 0)
            return LoopbackReply::fail(u"优惠金额不能为零"_s);
        if (J::integer(Json(r.param(u"Qty"_s))) <= 0)
            return LoopbackReply::fail(u"发行数量不能小等于零"_s);
        JsonList recipients;
        // Only the exact text "true" makes the coupon a targeted one, and then a non-empty JSON
        // list of members is required. Otherwise the recipients stay empty.
        if (r.param(u"IsLitmitVip"_s) == u"true") {
            const std::optional<Json> list = Json::parse(r.param(u"LitmitVipList"_s));
            if (!list || !list->isList() || list->listValue().isEmpty())
                return LoopbackReply::fail(u"请先选择会员"_s);
            recipients = list->listValue();
        }
        const bool targeted = r.param(u"IsLitmitVip"_s) == u"true";
        const qint64 qty = J::integer(Json(r.param(u"Qty"_s)));
        JsonMap coupon;
        // The id is the prefix, a 14-digit time stamp and the shared counter. The recipient list
        // later builds its coupon codes from the last six characters of this id.
        coupon.insert(u"BILLID"_s,
                      u"YHQ%1"_s.arg(QDateTime::currentDateTime().toString(u"yyyyMMddHHmmss"_s))
                          + QString::number(++store->issued));
        coupon.insert(u"MONEY"_s, J::integer(Json(r.param(u"Money"_s))));
        coupon.insert(u"LIMITMONEY"_s, J::integer(Json(r.param(u"LimitMoney"_s))));
        coupon.insert(u"QTY"_s, qty);
        // A targeted issue hands every coupon to its members at once.
        coupon.insert(u"RECEQTY"_s, targeted ? qty : qint64(0));
        coupon.insert(u"USEQTY"_s, qint64(0));
        coupon.insert(u"ISLITMITVIP"_s, targeted);
        coupon.insert(u"ISSTOP"_s, false);
        // For coupons false means in issue; stopping sets it to true. The list filter below
        // compares against this stored flag.
        coupon.insert(u"ISVALID"_s, false);
        coupon.insert(u"BEGINDATE"_s, r.param(u"BeginDate"_s).toLongLong());
        coupon.insert(u"ENDDATE"_s, r.param(u"EndDate"_s).toLongLong());
        if (!r.param(u"Remark"_s).isEmpty())
            coupon.insert(u"REMARK"_s, r.param(u"Remark"_s));
        // Kept in the stored record for the recipient handler; the list handler strips it from its
        // rows.
        coupon.insert(u"Recipients"_s, recipients);
        // Inserting at the front puts the newest coupon first on page 1.
        couponsOf(r).insert(0, coupon);
        return LoopbackReply::ok();
    });

    // The lists: "IsValid" 0 the coupons in issue, 1 the stopped and expired ones.
    const auto listed = [couponsOf](const LoopbackRequest& r) {
        // "1" asks for rows whose ISVALID is true, and any other value, including none, for those
        // where it is false. Despite the name, true here marks coupons out of issue.
        const bool valid = r.param(u"IsValid"_s) == u"1";
        JsonList rows;
        for (const Json& c : couponsOf(r)) {
            JsonMap row = c.mapValue().deepCopy();
            if (J::boolean(row.value(u"ISVALID"_s)) != valid)
                continue;
            row.remove(u"Recipients"_s);
            rows.append(row);
        }
        return pageOf(rows, r);
    };
    // Both calls get the same list, filter and paging.
    server.on(u"210021023_v2"_s, listed);
    server.on(u"210021023A"_s, listed);

    // Lists who received a coupon. A targeted coupon's rows are built from the members stored with
    // it; any other coupon that has been received shows the data file's sample recipients. An
    // unknown bill id gives an empty page and not a failure.
    server.on(u"210021029"_s, [st, couponsOf](const LoopbackRequest& r) {
        const QString billId = r.param(u"BillId"_s);
        JsonList rows;
        for (const Json& c : couponsOf(r)) {
            const JsonMap coupon = c.mapValue();
            if (J::str(coupon.value(u"BILLID"_s)) != billId)
                continue;
            if (J::boolean(coupon.value(u"ISLITMITVIP"_s)) && coupon.value(u"Recipients"_s).isList()) {
                // Each picked member holds its share of the coupons, named by its own record.
                const JsonList picked = coupon.value(u"Recipients"_s).listValue();
                // Whole-number share, at least one each: 10 coupons over 3 members give 3 each, so
                // 9 rows, and 2 coupons over 5 members give 0, raised to 1, so 5 rows. The inner
                // max keeps an empty list from dividing by zero.
                const qint64 each =
                    std::max<qint64>(1, J::integer(coupon.value(u"QTY"_s)) / std::max<qsizetype>(1, picked.size()));
                // Counts over all members of the coupon, not per member, so no two of its rows get
                // the same code.
                int n = 0;
                for (const Json& v : picked) {
                    const JsonMap vip = v.mapValue();
                    // A member who is not found becomes an empty map, which makes every field
                    // below fall back to what was sent when the coupon was issued.
                    const JsonMap member = memberOf(*st, J::str(vip.value(u"VipID"_s))).value_or(JsonMap());
                    // Takes the value from the member's own record when that has the key, else
                    // from the picked entry, whose field names differ; hence the two names per
                    // call.
                    const auto field = [&](const QString& key, const QString& sent) {
                        return member.contains(key) ? member.value(key) : vip.value(sent);
                    };
                    for (qint64 k = 0; k < each; ++k)
                        rows.append(
                            JsonMap{{u"COUPONCODE"_s, billId.right(6) + QString::number(++n)},
                                    {u"ISUSE"_s, false},
                                    {u"VIPNAME"_s, field(u"NAME"_s, u"MobileName"_s)},
                                    {u"VIPCODE"_s, field(u"CODE"_s, u"VipID"_s)},
                                    {u"MOBILENO"_s, field(u"MOBILENO"_s, u"MobileNo"_s)},
                                    {u"IMAGEURL"_s,
                                     member.value(u"IMAGEURL"_s).isNull() ? Json(u""_s) : member.value(u"IMAGEURL"_s)},
                                    {u"WRITETIME"_s, coupon.value(u"BEGINDATE"_s)}});
                }
            }
            // Reached with no rows by a coupon that is not targeted, or by a targeted one with no
            // stored members. RECEQTY must be above 0, so a coupon nobody has received shows
            // nobody.
            if (rows.isEmpty() && J::integer(coupon.value(u"RECEQTY"_s)) > 0)
                for (const Json& v : area(st).value(u"recipients"_s).listValue()) {
                    JsonMap row = v.mapValue().deepCopy();
                    row.insert(u"WRITETIME"_s, daysFromNow(row.value(u"Days"_s)));
                    row.remove(u"Days"_s);
                    rows.append(row);
                }
        }
        return pageOf(rows, r);
    });

    // Stopping leaves a coupon out of issue; resuming brings it back while its end is ahead.
    const auto setStopped = [couponsOf](const LoopbackRequest& r, bool stop) {
        // Iterates by reference, since the matching element is replaced in place; a loop over
        // copies would lose the change.
        for (Json& c : couponsOf(r)) {
            JsonMap coupon = c.mapValue();
            if (J::str(coupon.value(u"BILLID"_s)) != r.param(u"BillId"_s))
                continue;
            // Refused for stopping and resuming alike, as a targeted coupon is already in its
            // members' hands when it is created.
            if (J::boolean(coupon.value(u"ISLITMITVIP"_s)))
                return LoopbackReply::fail(u"定向优惠券不能停止或恢复发行"_s);
            // Only resuming looks at the end date; an expired coupon can still be stopped. An end
            // of 0 counts as expired here.
            if (!stop && J::integer(coupon.value(u"ENDDATE"_s)) < QDateTime::currentMSecsSinceEpoch())
                return LoopbackReply::fail(u"优惠券已过期，不能恢复发行"_s);
            JsonMap changed = coupon.deepCopy();
            // The two flags are kept equal: ISSTOP records the stop and ISVALID moves the coupon
            // between the two lists.
            changed.insert(u"ISSTOP"_s, stop);
            changed.insert(u"ISVALID"_s, stop);
            c = Json(changed);
            return LoopbackReply::ok();
        }
        return LoopbackReply::fail(u"优惠券不存在"_s);
    };
    server.on(u"210021025"_s, [setStopped](const LoopbackRequest& r) { return setStopped(r, true); });
    server.on(u"210021028"_s, [setStopped](const LoopbackRequest& r) { return setStopped(r, false); });

    // Discount activities: "IsValid" 0 those whose end is ahead (stopped ones too), 1 the ended.
    const auto activitiesOf = [st, store](const LoopbackRequest& r) -> JsonList& {
        const QString id = companyId(st, r);
        if (!store->activities.contains(id))
            store->activities.insert(id, seeded(st, u"activities"_s));
        return store->activities[id];
    };
    server.on(u"210021002_v1"_s, [activitiesOf](const LoopbackRequest& r) {
        // The request's "1" means ended, while the row's ISVALID is true for activities not ended,
        // hence the negated comparison below.
        const bool ended = r.param(u"IsValid"_s) == u"1";
        JsonList rows;
        for (const Json& a : activitiesOf(r)) {
            const JsonMap row = activityRow(a.mapValue());
            if (J::boolean(row.value(u"ISVALID"_s)) == !ended)
                rows.append(row);
        }
        return pageOf(rows, r);
    });
    // Lays the request's fields over the given map. All of them are overwritten, not just those
    // with a value, so an edit has to send the whole form. Keys not named here, such as BILLID and
    // ISSTOP, survive from the map passed in.
    const auto activityFrom = [](const LoopbackRequest& r, JsonMap into) {
        for (const auto& [param, key] : {std::pair{u"Caption"_s, u"CAPTION"_s}, std::pair{u"Remark1"_s, u"REMARK1"_s},
                                         std::pair{u"Remark2"_s, u"REMARK2"_s}, std::pair{u"Remark3"_s, u"REMARK3"_s},
                                         std::pair{u"Tel"_s, u"TEL"_s}, std::pair{u"Address"_s, u"ADDRESS"_s}})
            into.insert(key, r.param(param));
        into.insert(u"BEGINDATE"_s, r.param(u"BeginDate"_s).toLongLong());
        into.insert(u"ENDDATE"_s, r.param(u"EndDate"_s).toLongLong());
        return into;
    };
    server.on(u"210021001"_s, [activitiesOf, activityFrom, store](const LoopbackRequest& r) {
        if (r.param(u"Caption"_s).trimmed().isEmpty())
            return LoopbackReply::fail(u"活动主题不能为空"_s);
        JsonMap a = activityFrom(r, JsonMap{});
        a.insert(u"BILLID"_s,
                 u"HD%1"_s.arg(QDateTime::currentDateTime().toString(u"yyyyMMddHHmmss"_s))
                     + QString::number(++store->issued));
        a.insert(u"ISSTOP"_s, false);
        // The stored row carries no ISVALID or DATENAME; activityRow adds them whenever the list
        // is read.
        activitiesOf(r).insert(0, a);
        return LoopbackReply::ok();
    });
    // The stored activity of "BillId", or none.
    const auto activityAt = [activitiesOf](const LoopbackRequest& r) -> Json* {
        for (Json& a : activitiesOf(r))
            if (J::str(a.mapValue().value(u"BILLID"_s)) == r.param(u"BillId"_s))
                return &a;
        return nullptr;
    };
    // Edits a copy of the stored activity, which keeps its bill id and stopped state, then puts it
    // back in the same place.
    server.on(u"210021005"_s, [activityAt, activityFrom](const LoopbackRequest& r) {
        Json* a = activityAt(r);
        if (!a)
            return LoopbackReply::fail(u"活动不存在"_s);
        *a = Json(activityFrom(r, a->mapValue().deepCopy()));
        return LoopbackReply::ok();
    });
    // Sets only ISSTOP. The activity stays in the list it was in, because that depends on its end
    // date alone.
    const auto setActivityStopped = [activityAt](const LoopbackRequest& r, bool stop) {
        Json* a = activityAt(r);
        if (!a)
            return LoopbackReply::fail(u"活动不存在"_s);
        JsonMap changed = a->mapValue().deepCopy();
        changed.insert(u"ISSTOP"_s, stop);
        *a = Json(changed);
        return LoopbackReply::ok();
    };
    server.on(u"210021004"_s, [setActivityStopped](const LoopbackRequest& r) { return setActivityStopped(r, true); });
    server.on(u"210021006"_s, [setActivityStopped](const LoopbackRequest& r) { return setActivityStopped(r, false); });

    // Discounted goods: in force while their end is ahead (stopped ones too), over the company's goods.
    const auto entriesOf = [st, store](const LoopbackRequest& r) -> JsonList& {
        const QString id = companyId(st, r);
        if (!store->discountGoods.contains(id))
            store->discountGoods.insert(id, seeded(st, u"discountGoods"_s));
        return store->discountGoods[id];
    };
    // Same filter as for the activities: activityRow decides from the end date, and "1" asks for
    // the ended entries.
    server.on(u"210021012_v1"_s, [entriesOf](const LoopbackRequest& r) {
        const bool ended = r.param(u"IsValid"_s) == u"1";
        JsonList rows;
        for (const Json& a : entriesOf(r)) {
            const JsonMap row = activityRow(a.mapValue());
            if (J::boolean(row.value(u"ISVALID"_s)) == !ended)
                rows.append(row);
        }
        return pageOf(rows, r);
    });
    // Builds a discount entry over the given map, or gives nothing when the goods id is not in the
    // catalogue of the request's company, which is also the outcome when there is no company.
    const auto entryFrom = [st](const LoopbackRequest& r, JsonMap into) -> std::optional<JsonMap> {
        const QString goodsId = r.param(u"GoodsId"_s);
        const std::optional<JsonMap> company = companyOfShop(st->companies, r);
        std::optional<JsonMap> goods;
        // The loop does not stop at a match, so if an id occurred twice the later goods would be
        // used.
        for (const Json& g : company ? company->value(u"goods"_s).listValue() : JsonList())
            if (J::str(g.mapValue().value(u"ID"_s)) == goodsId)
                goods = g.mapValue();
        if (!goods)
            return std::nullopt;
        into.insert(u"GOODSID"_s, goodsId);
        // Name, mode and image count are taken from the catalogue at the time of saving, while
        // both prices come from the request. A later change in the catalogue shows here only after
        // the entry is saved again.
        into.insert(u"GOODSNAME"_s, goods->value(u"NAME"_s));
        into.insert(u"GOODSMODE"_s, goods->value(u"GOODSMODE"_s));
        into.insert(u"IMAGECOUNT"_s, goods->value(u"IMAGECOUNT"_s));
        into.insert(u"PRICE"_s, r.param(u"Price"_s).toDouble());
        into.insert(u"DISPRICE"_s, r.param(u"DisPrice"_s).toDouble());
        into.insert(u"GOODSREMARK"_s, r.param(u"GoodsRemark"_s));
        into.insert(u"TEL"_s, r.param(u"Tel"_s));
        into.insert(u"ADDRESS"_s, r.param(u"Address"_s));
        into.insert(u"BEGINDATE"_s, r.param(u"BeginDate"_s).toLongLong());
        into.insert(u"ENDDATE"_s, r.param(u"EndDate"_s).toLongLong());
        return into;
    };
    server.on(u"210021011"_s, [entriesOf, entryFrom, store](const LoopbackRequest& r) {
        std::optional<JsonMap> e = entryFrom(r, JsonMap{});
        if (!e)
            return LoopbackReply::fail(u"请先选择商品"_s);
        e->insert(u"BILLID"_s,
                  u"YH%1"_s.arg(QDateTime::currentDateTime().toString(u"yyyyMMddHHmmss"_s))
                      + QString::number(++store->issued));
        e->insert(u"ISSTOP"_s, false);
        entriesOf(r).insert(0, *e);
        return LoopbackReply::ok();
    });
    // Pointer to the stored entry with the request's "BillId", or null; for immediate use only, as
    // with activityAt.
    const auto entryAt = [entriesOf](const LoopbackRequest& r) -> Json* {
        for (Json& a : entriesOf(r))
            if (J::str(a.mapValue().value(u"BILLID"_s)) == r.param(u"BillId"_s))
                return &a;
        return nullptr;
    };
    server.on(u"210021015"_s, [entryAt, entryFrom](const LoopbackRequest& r) {
        Json* a = entryAt(r);
        if (!a)
            return LoopbackReply::fail(u"优惠商品不存在"_s);
        // Works on a copy, so if the goods are not found the stored entry is left as it was.
        std::optional<JsonMap> e = entryFrom(r, a->mapValue().deepCopy());
        if (!e)
            return LoopbackReply::fail(u"请先选择商品"_s);
        *a = Json(*e);
        return LoopbackReply::ok();
    });
    // Changes the flag alone; like a stopped activity, a stopped entry stays listed until its end
    // date passes.
    const auto setEntryStopped = [entryAt](const LoopbackRequest& r, bool stop) {
        Json* a = entryAt(r);
        if (!a)
            return LoopbackReply::fail(u"优惠商品不存在"_s);
        JsonMap changed = a->mapValue().deepCopy();
        changed.insert(u"ISSTOP"_s, stop);
        *a = Json(changed);
        return LoopbackReply::ok();
    };
    server.on(u"210021014"_s, [setEntryStopped](const LoopbackRequest& r) { return setEntryStopped(r, true); });
    server.on(u"210021016"_s, [setEntryStopped](const LoopbackRequest& r) { return setEntryStopped(r, false); });

    // A month's coupon use: the records fall on their days of the month asked, none in the future.
    server.on(u"210021026_v1"_s, [st](const LoopbackRequest& r) {
        // The request sends year and month, and adding "-01" makes it the first day. Text that
        // does not parse gives an invalid date, and the reply is then an empty page.
        const QDate month = QDate::fromString(r.param(u"DateStr"_s) + u"-01"_s, u"yyyy-MM-dd"_s);
        const QDate today = QDate::currentDate();
        JsonList rows;
        if (month.isValid())
            for (const Json& v : area(st).value(u"use"_s).listValue()) {
                JsonMap row = v.mapValue().deepCopy();
                // Day 1 is the first itself, so one is subtracted. Day 31 in a 30-day month lands
                // on the first of the next month, and the month comparison below drops it.
                const QDate day = month.addDays(J::integer(row.value(u"Day"_s)) - 1);
                if (day > today || day.month() != month.month())
                    continue;
                const QString at = day.toString(u"yyyy-MM-dd"_s);
                row.insert(u"RECEIVETIME"_s, at + u" 10:20:00"_s);
                // A coupon that was received but not used gets an empty use time, so the key is
                // present in each row.
                row.insert(u"USETIME"_s, J::boolean(row.value(u"Used"_s)) ? at + u" 15:42:10"_s : QString());
                row.remove(u"Day"_s);
                row.remove(u"Used"_s);
                rows.append(row);
            }
        return pageOf(rows, r);
    });

    // Recharge gift rules: the top-up's own list, so a saved rule is the one a top-up offers.
    const auto rechargeRules = [st]() {
        JsonMap recharge = st->data.value(u"recharge"_s).mapValue();
        if (!recharge.value(u"giftRules"_s).isList())
            recharge.insert(u"giftRules"_s, JsonList());
        return recharge.value(u"giftRules"_s).listValue();
    };
    server.on(u"210021050"_s,
              [rechargeRules](const LoopbackRequest& r) { return pageOf(giftRows(rechargeRules(), r), r); });
    // Creates a recharge gift rule when "BillID" is empty and edits the named one otherwise. An id
    // that is sent but unknown fails and does not create a rule.
    server.on(u"210021051"_s, [st, rechargeRules, store](const LoopbackRequest& r) {
        if (r.param(u"Name"_s).trimmed().isEmpty())
            return LoopbackReply::fail(u"活动主题不能为空"_s);
        if (J::dbl(Json(r.param(u"AddMoney"_s))) <= 0)
            return LoopbackReply::fail(u"充值金额不能小于等于零"_s);
        JsonList rules = rechargeRules();
        const QString billId = r.param(u"BillID"_s);
        std::optional<qsizetype> at;
        if (!billId.isEmpty()) {
            at = ruleIndex(rules, billId);
            if (!at)
                return LoopbackReply::fail(u"活动不存在"_s);
        }
        JsonMap rule = at ? rules.at(*at).mapValue().deepCopy() : JsonMap();
        // Names of the lines: the stored line's, else the service's in the company's catalogue.
        QHash<QString, QString> names;
        // The stored names go in first and the catalogue fills only the gaps, so editing a rule
        // keeps a line's name even if the goods were since renamed or removed.
        for (const JsonMap& line : J::mapList(rule.value(u"CalcList"_s)))
            names.insert(J::str(line.value(u"GOODSID"_s)), J::str(line.value(u"GOODSNAME"_s)));
        if (const std::optional<JsonMap> company = companyOfShop(st->companies, r))
            for (const Json& g : company->value(u"goods"_s).listValue())
                if (!names.contains(J::str(g.mapValue().value(u"ID"_s))))
                    names.insert(J::str(g.mapValue().value(u"ID"_s)), J::str(g.mapValue().value(u"NAME"_s)));
        JsonList lines;
        const std::optional<Json> sent = Json::parse(r.param(u"CalcList"_s));
        // The lines sent replace the stored ones as a whole; a line left out of the request is
        // gone from the rule.
        for (const JsonMap& entry : J::mapList(sent.value_or(Json()))) {
            const QString goodsId = J::str(entry.value(u"GoodsID"_s));
            JsonMap line;
            line.insert(u"GOODSID"_s, goodsId);
            // Goods known to neither the old lines nor the catalogue are shown by their id.
            line.insert(u"GOODSNAME"_s, names.value(goodsId, goodsId));
            line.insert(u"DAYCOUNT"_s, J::integer(entry.value(u"DayCount"_s)));
            line.insert(u"QTY"_s, J::integer(entry.value(u"Qty"_s)));
            lines.append(line);
        }
        giftFieldsFrom(r, rule);
        rule.insert(u"ADDMONEY"_s, J::dbl(Json(r.param(u"AddMoney"_s))));
        rule.insert(u"CalcList"_s, lines);
        // An edited rule keeps its position and its bill id, which came along in the copy; only a
        // new rule is given an id, and it goes to the front.
        if (at) {
            rules[*at] = Json(rule);
        } else {
            rule.insert(u"BILLID"_s,
                        u"CZ%1"_s.arg(QDateTime::currentDateTime().toString(u"yyyyMMddHHmmss"_s))
                            + QString::number(++store->issued));
            rules.insert(0, rule);
        }
        return LoopbackReply::ok();
    });
    server.on(u"210021053"_s, [rechargeRules](const LoopbackRequest& r) {
        JsonList rules = rechargeRules();
        const std::optional<qsizetype> at = ruleIndex(rules, r.param(u"BillID"_s));
        if (!at)
            return LoopbackReply::fail(u"活动不存在"_s);
        rules.removeAt(*at);
        return LoopbackReply::ok();
    });

    // Registration gift rules, per company, with their coupons from the company's coupons.
    const auto regRulesOf = [st, store, couponsOf](const LoopbackRequest& r) -> JsonList& {
        const QString id = companyId(st, r);
        if (!store->regGifts.contains(id)) {
            QHash<QString, JsonMap> coupons;
            for (const Json& c : couponsOf(r))
                coupons.insert(J::str(c.mapValue().value(u"BILLID"_s)), c.mapValue());
            JsonList rules;
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            for (const Json& item : area(st).value(u"regGifts"_s).listValue()) {
                JsonMap rule = item.mapValue().deepCopy();
                // One pass per bound: "BeginDays" is read and removed and BEGINDATE is written,
                // then the same for the end. An offset of 2 gives now plus 172800000 ms, and a
                // missing offset gives a null date, which periodState takes as no limit.
                for (const QString& key : {u"Begin"_s, u"End"_s}) {
                    const Json days = rule.value(key + u"Days"_s);
                    rule.remove(key + u"Days"_s);
                    rule.insert(key.toUpper() + u"DATE"_s,
                                days.isNull() ? Json() : Json(now + J::integer(days) * 86400000LL));
                }
                JsonList list;
                // A coupon id from the data file that the company does not have is skipped
                // silently, while the save handler refuses such an id.
                for (const Json& cid : rule.value(u"Coupons"_s).listValue())
                    if (coupons.contains(J::str(cid))) {
                        const JsonMap c = coupons.value(J::str(cid));
                        // The rule keeps its own copy of these coupon fields, so they stay as they
                        // were at seeding or saving.
                        JsonMap detail;
                        detail.insert(u"CONPONBILLID"_s, c.value(u"BILLID"_s));
                        for (const QString& key :
                             {u"MONEY"_s, u"LIMITMONEY"_s, u"BEGINDATE"_s, u"ENDDATE"_s, u"REMARK"_s})
                            detail.insert(key, c.value(key));
                        list.append(detail);
                    }
                rule.remove(u"Coupons"_s);
                rule.insert(u"CouponList"_s, list);
                rules.append(rule);
            }
            store->regGifts.insert(id, rules);
        }
        return store->regGifts[id];
    };
    server.on(u"210021040"_s, [regRulesOf](const LoopbackRequest& r) { return pageOf(giftRows(regRulesOf(r), r), r); });
    // Sends one rule whole, with the coupon list that giftRows leaves out of the list rows.
    server.on(u"210021042"_s, [regRulesOf](const LoopbackRequest& r) {
        JsonList& rules = regRulesOf(r);
        const std::optional<qsizetype> at = ruleIndex(rules, r.param(u"BillID"_s));
        if (!at)
            return LoopbackReply::fail(u"活动不存在"_s);
        return LoopbackReply::ok(JsonMap{{u"obj"_s, rules.at(*at).mapValue().deepCopy()}});
    });
    server.on(u"210021041"_s, [regRulesOf, couponsOf, store](const LoopbackRequest& r) {
        if (r.param(u"Name"_s).trimmed().isEmpty())
            return LoopbackReply::fail(u"活动主题不能为空"_s);
        // A reference to the stored list, so the assignment and insert at the end take effect in
        // the store. The couponsOf call in between touches a different hash and leaves this
        // reference valid.
        JsonList& rules = regRulesOf(r);
        const QString billId = r.param(u"BillID"_s);
        std::optional<qsizetype> at;
        if (!billId.isEmpty()) {
            at = ruleIndex(rules, billId);
            if (!at)
                return LoopbackReply::fail(u"活动不存在"_s);
        }
        QHash<QString, JsonMap> coupons;
        for (const Json& c : couponsOf(r))
            coupons.insert(J::str(c.mapValue().value(u"BILLID"_s)), c.mapValue());
        JsonList list;
        const std::optional<Json> sent = Json::parse(r.param(u"ConponList"_s));
        for (const JsonMap& entry : J::mapList(sent.value_or(Json()))) {
            const QString id = J::str(entry.value(u"CouponBillID"_s));
            // One unknown coupon refuses the whole save. Nothing has been written at this point,
            // so the stored rule stays unchanged.
            if (!coupons.contains(id))
                return LoopbackReply::fail(u"优惠券不存在"_s);
            const JsonMap c = coupons.value(id);
            JsonMap detail;
            detail.insert(u"CONPONBILLID"_s, id);
            for (const QString& key : {u"MONEY"_s, u"LIMITMONEY"_s, u"BEGINDATE"_s, u"ENDDATE"_s, u"REMARK"_s})
                detail.insert(key, c.value(key));
            list.append(detail);
        }
        // The rule is copied from storage only after all checks have passed, then filled and put
        // back, so fields the request does not cover are kept.
        JsonMap rule = at ? rules.at(*at).mapValue().deepCopy() : JsonMap();
        giftFieldsFrom(r, rule);
        rule.insert(u"CouponList"_s, list);
        if (at) {
            rules[*at] = Json(rule);
        } else {
            rule.insert(u"BILLID"_s,
                        u"ZC%1"_s.arg(QDateTime::currentDateTime().toString(u"yyyyMMddHHmmss"_s))
                            + QString::number(++store->issued));
            rules.insert(0, rule);
        }
        return LoopbackReply::ok();
    });
    // Removes the rule from the company's stored list through the reference. The company's key
    // stays in the hash, so removing the last rule does not bring the seeded ones back.
    server.on(u"210021043"_s, [regRulesOf](const LoopbackRequest& r) {
        JsonList& rules = regRulesOf(r);
        const std::optional<qsizetype> at = ruleIndex(rules, r.param(u"BillID"_s));
        if (!at)
            return LoopbackReply::fail(u"活动不存在"_s);
        rules.removeAt(*at);
        return LoopbackReply::ok();
    });
}

} // namespace demo
