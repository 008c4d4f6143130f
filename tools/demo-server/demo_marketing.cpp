// The demo's marketing: coupons, self-claimed and issued to members, kept in memory per company,
// with their recipients and a month of coupon use; stops and resumes change the records.
#include "demo_state.h"

#include "core/model/j.h"
#include "server/loopback_server.h"

#include <QDateTime>
#include <memory>

using namespace Qt::StringLiterals;

namespace demo {

namespace {

constexpr qint64 kPageSize = 20;

JsonMap area(const StatePtr& st)
{
    return st->data.value(u"marketing"_s).mapValue();
}

QString companyId(const StatePtr& st, const LoopbackRequest& r)
{
    const std::optional<JsonMap> company = companyOfShop(st->companies, r);
    return company ? J::str(company->value(u"CompanyID"_s)) : QString();
}

qint64 daysFromNow(const Json& days)
{
    return QDateTime::currentDateTime().addDays(J::integer(days)).toMSecsSinceEpoch();
}

// The data file's coupons with their dates counted from today.
JsonList seedCoupons(const StatePtr& st)
{
    JsonList out;
    for (const Json& c : area(st).value(u"coupons"_s).listValue()) {
        JsonMap row = c.mapValue().deepCopy();
        row.insert(u"BEGINDATE"_s, daysFromNow(row.value(u"BeginDays"_s)));
        row.insert(u"ENDDATE"_s, daysFromNow(row.value(u"EndDays"_s)));
        row.remove(u"BeginDays"_s);
        row.remove(u"EndDays"_s);
        out.append(row);
    }
    return out;
}

LoopbackReply pageOf(const JsonList& all, const LoopbackRequest& r)
{
    const qint64 page = std::max<qint64>(1, r.param(u"PN"_s).toLongLong());
    JsonList rows;
    for (qint64 i = (page - 1) * kPageSize; i < all.size() && i < page * kPageSize; ++i) {
        JsonMap row = all.at(i).mapValue().deepCopy();
        row.insert(u"RN"_s, i + 1);
        rows.append(row);
    }
    JsonMap data;
    data.insert(u"PageNumber"_s, std::max<qint64>(1, (all.size() + kPageSize - 1) / kPageSize));
    data.insert(u"PN"_s, page);
    data.insert(u"PageSize"_s, kPageSize);
    data.insert(u"TotalNumber"_s, qint64(all.size()));
    data.insert(u"DataArr"_s, rows);
    return LoopbackReply::ok(JsonMap{{u"PageData"_s, data}});
}

struct Coupons
{
    QHash<QString, JsonList> byCompany;
    QHash<QString, JsonList> activities;
    QHash<QString, JsonList> discountGoods;
    int issued = 0;
};

// An activity as the list sends it: running while its end is ahead and it is not stopped.
JsonMap activityRow(const JsonMap& stored)
{
    JsonMap row = stored.deepCopy();
    const qint64 end = J::integer(row.value(u"ENDDATE"_s));
    const bool ended = end > 0 && end < QDateTime::currentMSecsSinceEpoch();
    row.insert(u"ISVALID"_s, !ended);
    const auto day = [](const Json& ms) {
        return QDateTime::fromMSecsSinceEpoch(J::integer(ms)).date().toString(u"yyyy-MM-dd"_s);
    };
    row.insert(u"DATENAME"_s, day(row.value(u"BEGINDATE"_s)) + u" 至 "_s + day(row.value(u"ENDDATE"_s)));
    return row;
}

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

} // namespace

void installMarketingHandlers(LoopbackServer& server, const StatePtr& st)
{
    auto store = std::make_shared<Coupons>();
    // The company's coupons, seeded from the data file on first use.
    const auto couponsOf = [st, store](const LoopbackRequest& r) -> JsonList& {
        const QString id = companyId(st, r);
        if (!store->byCompany.contains(id))
            store->byCompany.insert(id, seedCoupons(st));
        return store->byCompany[id];
    };
    server.on(u"210021021_01"_s, [couponsOf, store](const LoopbackRequest& r) {
        if (J::integer(Json(r.param(u"Money"_s))) <= 0)
            return LoopbackReply::fail(u"优惠金额不能为零"_s);
        if (J::integer(Json(r.param(u"Qty"_s))) <= 0)
            return LoopbackReply::fail(u"发行数量不能小等于零"_s);
        JsonList recipients;
        if (r.param(u"IsLitmitVip"_s) == u"true") {
            const std::optional<Json> list = Json::parse(r.param(u"LitmitVipList"_s));
            if (!list || !list->isList() || list->listValue().isEmpty())
                return LoopbackReply::fail(u"请先选择会员"_s);
            recipients = list->listValue();
        }
        const bool targeted = r.param(u"IsLitmitVip"_s) == u"true";
        const qint64 qty = J::integer(Json(r.param(u"Qty"_s)));
        JsonMap coupon;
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
        coupon.insert(u"ISVALID"_s, false);
        coupon.insert(u"BEGINDATE"_s, r.param(u"BeginDate"_s).toLongLong());
        coupon.insert(u"ENDDATE"_s, r.param(u"EndDate"_s).toLongLong());
        if (!r.param(u"Remark"_s).isEmpty())
            coupon.insert(u"REMARK"_s, r.param(u"Remark"_s));
        coupon.insert(u"Recipients"_s, recipients);
        couponsOf(r).insert(0, coupon);
        return LoopbackReply::ok();
    });

    // The lists: "IsValid" 0 the coupons in issue, 1 the stopped and expired ones.
    const auto listed = [couponsOf](const LoopbackRequest& r) {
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
    server.on(u"210021023_v2"_s, listed);
    server.on(u"210021023A"_s, listed);

    server.on(u"210021029"_s, [st, couponsOf](const LoopbackRequest& r) {
        const QString billId = r.param(u"BillId"_s);
        JsonList rows;
        for (const Json& c : couponsOf(r)) {
            const JsonMap coupon = c.mapValue();
            if (J::str(coupon.value(u"BILLID"_s)) != billId)
                continue;
            if (J::boolean(coupon.value(u"ISLITMITVIP"_s)) && coupon.value(u"Recipients"_s).isList()) {
                int n = 0;
                for (const Json& v : coupon.value(u"Recipients"_s).listValue()) {
                    const JsonMap vip = v.mapValue();
                    rows.append(JsonMap{{u"COUPONCODE"_s, billId.right(6) + QString::number(++n)},
                                        {u"ISUSE"_s, false},
                                        {u"VIPNAME"_s, vip.value(u"MobileName"_s)},
                                        {u"VIPCODE"_s, vip.value(u"VipID"_s)},
                                        {u"MOBILENO"_s, vip.value(u"MobileNo"_s)},
                                        {u"IMAGEURL"_s, u""_s},
                                        {u"WRITETIME"_s, coupon.value(u"BEGINDATE"_s)}});
                }
            }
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
        for (Json& c : couponsOf(r)) {
            JsonMap coupon = c.mapValue();
            if (J::str(coupon.value(u"BILLID"_s)) != r.param(u"BillId"_s))
                continue;
            if (J::boolean(coupon.value(u"ISLITMITVIP"_s)))
                return LoopbackReply::fail(u"定向优惠券不能停止或恢复发行"_s);
            if (!stop && J::integer(coupon.value(u"ENDDATE"_s)) < QDateTime::currentMSecsSinceEpoch())
                return LoopbackReply::fail(u"优惠券已过期，不能恢复发行"_s);
            JsonMap changed = coupon.deepCopy();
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
        const bool ended = r.param(u"IsValid"_s) == u"1";
        JsonList rows;
        for (const Json& a : activitiesOf(r)) {
            const JsonMap row = activityRow(a.mapValue());
            if (J::boolean(row.value(u"ISVALID"_s)) == !ended)
                rows.append(row);
        }
        return pageOf(rows, r);
    });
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
    server.on(u"210021005"_s, [activityAt, activityFrom](const LoopbackRequest& r) {
        Json* a = activityAt(r);
        if (!a)
            return LoopbackReply::fail(u"活动不存在"_s);
        *a = Json(activityFrom(r, a->mapValue().deepCopy()));
        return LoopbackReply::ok();
    });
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
    const auto entryFrom = [st](const LoopbackRequest& r, JsonMap into) -> std::optional<JsonMap> {
        const QString goodsId = r.param(u"GoodsId"_s);
        const std::optional<JsonMap> company = companyOfShop(st->companies, r);
        std::optional<JsonMap> goods;
        for (const Json& g : company ? company->value(u"goods"_s).listValue() : JsonList())
            if (J::str(g.mapValue().value(u"ID"_s)) == goodsId)
                goods = g.mapValue();
        if (!goods)
            return std::nullopt;
        into.insert(u"GOODSID"_s, goodsId);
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
        std::optional<JsonMap> e = entryFrom(r, a->mapValue().deepCopy());
        if (!e)
            return LoopbackReply::fail(u"请先选择商品"_s);
        *a = Json(*e);
        return LoopbackReply::ok();
    });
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
        const QDate month = QDate::fromString(r.param(u"DateStr"_s) + u"-01"_s, u"yyyy-MM-dd"_s);
        const QDate today = QDate::currentDate();
        JsonList rows;
        if (month.isValid())
            for (const Json& v : area(st).value(u"use"_s).listValue()) {
                JsonMap row = v.mapValue().deepCopy();
                const QDate day = month.addDays(J::integer(row.value(u"Day"_s)) - 1);
                if (day > today || day.month() != month.month())
                    continue;
                const QString at = day.toString(u"yyyy-MM-dd"_s);
                row.insert(u"RECEIVETIME"_s, at + u" 10:20:00"_s);
                row.insert(u"USETIME"_s, J::boolean(row.value(u"Used"_s)) ? at + u" 15:42:10"_s : QString());
                row.remove(u"Day"_s);
                row.remove(u"Used"_s);
                rows.append(row);
            }
        return pageOf(rows, r);
    });
}

} // namespace demo
