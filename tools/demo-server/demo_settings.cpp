// The demo's answers for the business settings: the shop records with their regions, and the staff
// (the same staff the quick sale lists). What a run adds, changes or deletes stays in memory.
#include "demo_state.h"

#include "core/model/j.h"
#include "server/goods_query.h"
#include "server/loopback_server.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

JsonMap area(DemoService::State& st)
{
    return st.settings();
}

// The run's own records, kept beside the data files.
JsonMap run(DemoService::State& st)
{
    if (!st.data.value(u"settingsRun"_s).isMap())
        st.data.insert(u"settingsRun"_s, JsonMap());
    return st.data.value(u"settingsRun"_s).mapValue();
}

qint64 next(DemoService::State& st, const QString& key)
{
    JsonMap counters = run(st);
    const qint64 n = counters.contains(key) ? J::integer(counters.value(key)) : J::integer(area(st).value(key));
    counters.insert(key, n + 1);
    return n;
}

QString companyIdOf(const JsonList& companies, const LoopbackRequest& r)
{
    const std::optional<JsonMap> company = demo::companyOfShop(companies, r);
    return company ? J::str(company->value(u"CompanyID"_s)) : QString();
}

qsizetype indexById(const JsonList& rows, const QString& id)
{
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (J::str(rows.at(i).mapValue().value(u"ID"_s)) == id)
            return i;
    return -1;
}

// The staff of one company: the very list the quick sale's salesperson list reads.
JsonList staff(DemoService::State& st, const QString& companyId)
{
    JsonMap fastSale = st.data.value(u"fast_sale"_s).mapValue();
    if (!fastSale.value(u"employees"_s).isMap())
        fastSale.insert(u"employees"_s, JsonMap());
    JsonMap employees = fastSale.value(u"employees"_s).mapValue();
    if (!employees.value(companyId).isList())
        employees.insert(companyId, JsonList());
    return employees.value(companyId).listValue();
}

QString regionName(DemoService::State& st, const QString& id)
{
    const JsonMap regions = area(st).value(u"regions"_s).mapValue();
    QList<JsonList> lists{regions.value(u"provinces"_s).listValue()};
    for (const QString& key : {u"cities"_s, u"districts"_s}) {
        const JsonMap byParent = regions.value(key).mapValue();
        for (const QString& parent : byParent.keys())
            lists.append(byParent.value(parent).listValue());
    }
    for (const JsonList& list : lists)
        for (const Json& e : list)
            if (J::str(e.mapValue().value(u"ID"_s)) == id)
                return J::str(e.mapValue().value(u"NAME"_s));
    return QString();
}

} // namespace

namespace demo {

JsonList settingsShops(DemoService::State& st, const QString& companyId)
{
    JsonMap lists = run(st);
    if (!lists.value(u"shops"_s).isMap())
        lists.insert(u"shops"_s, JsonMap());
    JsonMap byCompany = lists.value(u"shops"_s).mapValue();
    if (byCompany.value(companyId).isList())
        return byCompany.value(companyId).listValue();
    // The company's own shops first, the very records sign-in and the stock pages read, so an edit
    // shows there too; then the further shops of the data file.
    JsonList rows;
    const JsonMap details = area(st).value(u"shopDetails"_s).mapValue();
    for (const Json& c : st.companies) {
        if (J::str(c.mapValue().value(u"CompanyID"_s)) != companyId)
            continue;
        for (const Json& s : c.mapValue().value(u"shops"_s).listValue()) {
            JsonMap shop = s.mapValue();
            const JsonMap more = details.value(J::str(shop.value(u"ID"_s))).mapValue();
            for (const QString& key : more.keys())
                if (!shop.contains(key))
                    shop.insert(key, more.value(key));
            rows.append(shop);
        }
    }
    for (const Json& s : area(st).value(u"moreShops"_s).mapValue().value(companyId).listValue())
        rows.append(Json(s.mapValue().deepCopy()));
    byCompany.insert(companyId, rows);
    return rows;
}

void installSettingsHandlers(LoopbackServer& server, const StatePtr& st)
{
    server.on(u"21002060903"_s, [st](const LoopbackRequest& r) {
        if (r.param(u"ShopCode"_s).trimmed().isEmpty())
            return LoopbackReply::fail(u"店铺编码不能为空"_s);
        if (r.param(u"ShopName"_s).trimmed().isEmpty())
            return LoopbackReply::fail(u"店铺名称不能为空"_s);
        JsonList shops = settingsShops(*st, companyIdOf(st->companies, r));
        const QString id = r.param(u"ShopID"_s);
        JsonMap shop;
        if (id.isEmpty()) {
            shop.insert(u"ID"_s, QString::number(next(*st, u"nextShopId"_s)));
            shop.insert(u"REMARK"_s, QString());
            shops.append(shop);
        } else {
            const qsizetype at = indexById(shops, id);
            if (at < 0)
                return LoopbackReply::fail(u"门店不存在"_s);
            shop = shops.at(at).mapValue(); // shared: changed in place
        }
        shop.insert(u"CODE"_s, r.param(u"ShopCode"_s));
        shop.insert(u"NAME"_s, r.param(u"ShopName"_s));
        shop.insert(u"MANAGER"_s, r.param(u"Manager"_s));
        shop.insert(u"PHONENO"_s, r.param(u"PhoneNo"_s));
        shop.insert(u"ADDRESS"_s, r.param(u"Address"_s));
        const struct
        {
            QString param, id, name;
        } places[] = {{u"ProvinceID"_s, u"PROVINCEID"_s, u"PROVINCENAME"_s},
                      {u"CityID"_s, u"CITYID"_s, u"CITYNAME"_s},
                      {u"DistrictID"_s, u"DISTRICTID"_s, u"DISTRICTNAME"_s}};
        for (const auto& p : places) {
            const QString value = r.param(p.param);
            shop.insert(p.id, value);
            shop.insert(p.name, value.isEmpty() ? QString() : regionName(*st, value));
        }
        return LoopbackReply::ok();
    });

    server.on(u"21002060904"_s, [st](const LoopbackRequest& r) {
        const QString id = r.param(u"ID"_s);
        const std::optional<JsonMap> company = demo::companyOfShop(st->companies, r);
        if (company)
            for (const Json& s : company->value(u"shops"_s).listValue())
                if (J::str(s.mapValue().value(u"ID"_s)) == id)
                    return LoopbackReply::fail(u"该门店已有业务数据，不能删除"_s);
        JsonList shops = settingsShops(*st, companyIdOf(st->companies, r));
        const qsizetype at = indexById(shops, id);
        if (at < 0)
            return LoopbackReply::fail(u"门店不存在"_s);
        shops.removeAt(at);
        return LoopbackReply::ok();
    });

    const auto regions = [st](const QString& level) {
        return [st, level](const LoopbackRequest& r) {
            const JsonMap all = area(*st).value(u"regions"_s).mapValue();
            const JsonList list = level == u"provinces"_s
                ? all.value(level).listValue()
                : all.value(level).mapValue().value(r.param(u"PID"_s)).listValue();
            return LoopbackReply::ok(JsonMap{{u"List"_s, list.deepCopy()}});
        };
    };
    server.on(u"21002060101"_s, regions(u"provinces"_s));
    server.on(u"21002060102"_s, regions(u"cities"_s));
    server.on(u"21002060103"_s, regions(u"districts"_s));

    server.on(u"21002060701_v1"_s, [st](const LoopbackRequest& r) {
        const QString condition = r.param(u"Condition"_s).trimmed();
        JsonList rows;
        for (const Json& e : staff(*st, companyIdOf(st->companies, r))) {
            const JsonMap employee = e.mapValue();
            if (!condition.isEmpty() && !J::str(employee.value(u"NAME"_s)).contains(condition)
                && !J::str(employee.value(u"CODE"_s)).contains(condition))
                continue;
            rows.append(Json(employee.deepCopy()));
        }
        const qint64 pageSize = std::max<qint64>(1, J::integer(area(*st).value(u"employeePageSize"_s)));
        return LoopbackReply::ok(GoodsQuery::page(rows, std::max<qint64>(1, r.param(u"PN"_s).toLongLong()), pageSize));
    });

    server.on(u"21002060703"_s, [st](const LoopbackRequest& r) {
        if (r.param(u"Code"_s).trimmed().isEmpty())
            return LoopbackReply::fail(u"员工工号不能为空"_s);
        if (r.param(u"Name"_s).trimmed().isEmpty())
            return LoopbackReply::fail(u"员工姓名不能为空"_s);
        JsonList people = staff(*st, companyIdOf(st->companies, r));
        const QString id = r.param(u"ID"_s);
        JsonMap employee;
        if (id.isEmpty()) {
            employee.insert(u"ID"_s, u"E"_s + QString::number(next(*st, u"nextEmployee"_s)));
            people.append(employee);
        } else {
            const qsizetype at = indexById(people, id);
            if (at < 0)
                return LoopbackReply::fail(u"员工不存在"_s);
            employee = people.at(at).mapValue(); // shared: changed in place
        }
        employee.insert(u"CODE"_s, r.param(u"Code"_s));
        employee.insert(u"NAME"_s, r.param(u"Name"_s));
        employee.insert(u"MOBILENO"_s, r.param(u"MobileNo"_s));
        employee.insert(u"SEX"_s, r.param(u"Sex"_s).toLongLong());
        employee.insert(u"POSITION"_s, r.param(u"Position"_s));
        employee.insert(u"IDCARDNO"_s, r.param(u"IDCardNo"_s));
        employee.insert(u"REMARK"_s, r.param(u"Remark"_s));
        // The client sends whole seconds and reads milliseconds back.
        if (r.paramNames().contains(u"BirthDate"_s))
            employee.insert(u"BIRTHDATE"_s, r.param(u"BirthDate"_s).toLongLong() * 1000);
        if (r.paramNames().contains(u"ShopID"_s)) {
            const QString shopId = r.param(u"ShopID"_s);
            employee.insert(u"SHOPID"_s, shopId);
            const JsonList shops = settingsShops(*st, companyIdOf(st->companies, r));
            const qsizetype at = indexById(shops, shopId);
            employee.insert(u"SHOPNAME"_s, at < 0 ? QString() : J::str(shops.at(at).mapValue().value(u"NAME"_s)));
        }
        return LoopbackReply::ok(JsonMap{{u"OutId"_s, J::str(employee.value(u"ID"_s))}});
    });

    server.on(u"21002060704"_s, [st](const LoopbackRequest& r) {
        JsonList people = staff(*st, companyIdOf(st->companies, r));
        const qsizetype at = indexById(people, r.param(u"ID"_s));
        if (at < 0)
            return LoopbackReply::fail(u"员工不存在"_s);
        people.removeAt(at);
        return LoopbackReply::ok();
    });
}

} // namespace demo
