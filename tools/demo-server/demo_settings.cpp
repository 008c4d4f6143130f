// The demo's answers for the business settings: the shop records with their regions, and the staff
// (the same staff the quick sale lists). What a run adds, changes or deletes stays in memory.
#include "demo_ledger.h"
#include "demo_state.h"

#include "core/model/j.h"
#include "server/goods_query.h"
#include "server/loopback_server.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The settings branch of the demo's data: regions, shop details, further shops, page size and the
// first values of the counters.
JsonMap area(DemoService::State& st)
{
    return st.settings();
}

// The run's own records, kept beside the data files.
JsonMap run(DemoService::State& st)
{
    // The map has to be stored before it is handed out. Callers write into the returned handle,
    // and a map that was never stored would lose what they write.
    if (!st.data.value(u"settingsRun"_s).isMap())
        st.data.insert(u"settingsRun"_s, JsonMap());
    return st.data.value(u"settingsRun"_s).mapValue();
}

// Hands out the counter under `key` and moves it on. The first call starts from the value in the
// data file and later ones from the run's own copy, so a file value of 30 gives 30, then 31, while
// the file's area stays unchanged.
qint64 next(DemoService::State& st, const QString& key)
{
    JsonMap counters = run(st);
    const qint64 n = counters.contains(key) ? J::integer(counters.value(key)) : J::integer(area(st).value(key));
    counters.insert(key, n + 1);
    return n;
}

// Empty when the request's shop belongs to no company. The callers then work on the list kept
// under the empty ID instead of failing.
QString companyIdOf(const JsonList& companies, const LoopbackRequest& r)
{
    const std::optional<JsonMap> company = demo::companyOfShop(companies, r);
    return company ? J::str(company->value(u"CompanyID"_s)) : QString();
}

// Position of the row whose ID matches, or -1. Callers must test for -1 before they use it with
// at() or removeAt().
qsizetype indexById(const JsonList& rows, const QString& id)
{
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (J::str(rows.at(i).mapValue().value(u"ID"_s)) == id)
            return i;
    return -1;
}

// Finds a region's name by ID at any of the three levels. Provinces are one flat list, while
// cities and districts are maps from a parent's ID to its children, so they are all gathered into
// one series of lists and searched in turn. The first match wins, so an ID must not be used at two
// levels. An unknown ID gives an empty name.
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

// Returns the live staff list of a company, so appending to or removing from the result changes
// what the quick sale shows. The two inner levels are made when missing, but fast_sale itself is
// expected in the data.
JsonList employeesOf(DemoService::State& st, const QString& companyId)
{
    JsonMap fastSale = st.data.value(u"fast_sale"_s).mapValue();
    if (!fastSale.value(u"employees"_s).isMap())
        fastSale.insert(u"employees"_s, JsonMap());
    JsonMap employees = fastSale.value(u"employees"_s).mapValue();
    if (!employees.value(companyId).isList())
        employees.insert(companyId, JsonList());
    return employees.value(companyId).listValue();
}

// Builds a company's shop list on the first call and keeps it among the run's records. Later calls
// return that same list, which is how shops added or removed by the handlers below stay so.
JsonList settingsShops(DemoService::State& st, const QString& companyId)
{
    JsonMap lists = run(st);
    if (!lists.value(u"shops"_s).isMap())
        lists.insert(u"shops"_s, JsonMap());
    JsonMap byCompany = lists.value(u"shops"_s).mapValue();
    // Building the list again would bring deleted shops back and drop the added ones, so a list
    // once built is returned as it is.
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
            // Fills in only the fields the shop lacks, so the values of the sign-in record win
            // over those of shopDetails.
            for (const QString& key : more.keys())
                if (!shop.contains(key))
                    shop.insert(key, more.value(key));
            rows.append(shop);
        }
    }
    // Copied deeply, unlike the company's own shops above, so an edit changes the run's list and
    // leaves the data area as loaded.
    for (const Json& s : area(st).value(u"moreShops"_s).mapValue().value(companyId).listValue())
        rows.append(Json(s.mapValue().deepCopy()));
    // The stored list and the returned one share their contents, so a caller's first change is
    // already kept.
    byCompany.insert(companyId, rows);
    return rows;
}

void installSettingsHandlers(LoopbackServer& server, const StatePtr& st)
{
    // Saves a shop: an empty ShopID adds one, any other edits the shop of that ID. The checks come
    // before the first write, so a refused save neither takes an ID nor leaves a half-filled
    // record.
    server.on(u"21002060903"_s, [st](const LoopbackRequest& r) {
        if (r.param(u"ShopCode"_s).trimmed().isEmpty())
            return LoopbackReply::fail(u"店铺编码不能为空"_s);
        if (r.param(u"ShopName"_s).trimmed().isEmpty())
            return LoopbackReply::fail(u"店铺名称不能为空"_s);
        JsonList shops = settingsShops(*st, companyIdOf(st->companies, r));
        const QString id = r.param(u"ShopID"_s);
        // The code must be free among the company's shops. A row with the same ID is passed over,
        // so an edit may keep its own code; a new shop has an empty ID and therefore clashes with
        // whichever row holds the code.
        for (const Json& other : shops)
            if (J::str(other.mapValue().value(u"CODE"_s)) == r.param(u"ShopCode"_s).trimmed()
                && J::str(other.mapValue().value(u"ID"_s)) != id)
                return LoopbackReply::fail(u"店铺编码已存在"_s);
        JsonMap shop;
        if (id.isEmpty()) {
            shop.insert(u"ID"_s, QString::number(next(*st, u"nextShopId"_s)));
            shop.insert(u"REMARK"_s, QString());
            // Appended while nearly empty. The list entry shares its contents with `shop`, so the
            // fields written below reach it too.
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
        // Ties each request parameter to the two fields it fills. The request brings region IDs
        // alone, so the names are looked up here.
        const struct
        {
            QString param, id, name;
        } places[] = {{u"ProvinceID"_s, u"PROVINCEID"_s, u"PROVINCENAME"_s},
                      {u"CityID"_s, u"CITYID"_s, u"CITYNAME"_s},
                      {u"DistrictID"_s, u"DISTRICTID"_s, u"DISTRICTNAME"_s}};
        for (const auto& p : places) {
            const QString value = r.param(p.param);
            shop.insert(p.id, value);
            // An empty ID clears the name as well, so that no old region name stays beside an
            // empty ID.
            shop.insert(p.name, value.isEmpty() ? QString() : regionName(*st, value));
        }
        return LoopbackReply::ok();
    });

    server.on(u"21002060904"_s, [st](const LoopbackRequest& r) {
        const QString id = r.param(u"ID"_s);
        const std::optional<JsonMap> company = demo::companyOfShop(st->companies, r);
        // Shops in the company's own record have business data and cannot be deleted. That leaves
        // the further shops of the data file and those added in the run.
        if (company)
            for (const Json& s : company->value(u"shops"_s).listValue())
                if (J::str(s.mapValue().value(u"ID"_s)) == id)
                    return LoopbackReply::fail(u"该门店已有业务数据，不能删除"_s);
        JsonList shops = settingsShops(*st, companyIdOf(st->companies, r));
        const qsizetype at = indexById(shops, id);
        if (at < 0)
            return LoopbackReply::fail(u"门店不存在"_s);
        // Removes from the list kept by settingsShops, so the shop is gone for later requests too.
        shops.removeAt(at);
        return LoopbackReply::ok();
    });

    // Makes the handler for one level of the region picker. `level` is captured by value because
    // the handler runs long after this call has returned. Cities and districts are picked by the
    // parent in PID, and an unknown parent gives an empty list.
    const auto regions = [st](const QString& level) {
        return [st, level](const LoopbackRequest& r) {
            const JsonMap all = area(*st).value(u"regions"_s).mapValue();
            const JsonList list = level == u"provinces"_s
                ? all.value(level).listValue()
                : all.value(level).mapValue().value(r.param(u"PID"_s)).listValue();
            // The answer gets its own copy, so nothing done to it can reach the stored regions.
            return LoopbackReply::ok(JsonMap{{u"List"_s, list.deepCopy()}});
        };
    };
    server.on(u"21002060101"_s, regions(u"provinces"_s));
    server.on(u"21002060102"_s, regions(u"cities"_s));
    server.on(u"21002060103"_s, regions(u"districts"_s));

    server.on(u"21002060701_v1"_s, [st](const LoopbackRequest& r) {
        // The condition matches as a part of the name or of the code, and an empty one lists the
        // whole staff.
        const QString condition = r.param(u"Condition"_s).trimmed();
        JsonList rows;
        for (const Json& e : employeesOf(*st, companyIdOf(st->companies, r))) {
            const JsonMap employee = e.mapValue();
            if (!condition.isEmpty() && !J::str(employee.value(u"NAME"_s)).contains(condition)
                && !J::str(employee.value(u"CODE"_s)).contains(condition))
                continue;
            rows.append(Json(employee.deepCopy()));
        }
        // Kept at 1 or more, since a page size missing from the data would otherwise reach the
        // paging as 0.
        const qint64 pageSize = std::max<qint64>(1, J::integer(area(*st).value(u"employeePageSize"_s)));
        // A PN that is missing or not a number reads as 0 and becomes page 1.
        return LoopbackReply::ok(GoodsQuery::page(rows, std::max<qint64>(1, r.param(u"PN"_s).toLongLong()), pageSize));
    });

    // Adds or edits a staff member in the same way as the shop save: validate, find or append the
    // row, then write through the shared handle.
    server.on(u"21002060703"_s, [st](const LoopbackRequest& r) {
        if (r.param(u"Code"_s).trimmed().isEmpty())
            return LoopbackReply::fail(u"员工工号不能为空"_s);
        if (r.param(u"Name"_s).trimmed().isEmpty())
            return LoopbackReply::fail(u"员工姓名不能为空"_s);
        JsonList people = employeesOf(*st, companyIdOf(st->companies, r));
        const QString id = r.param(u"ID"_s);
        JsonMap employee;
        if (id.isEmpty()) {
            // The letter E and the run's counter make the ID, so a counter at 12 gives E12 and
            // then E13.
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
        // Changed only when sent, so an edit without ShopID leaves the person's shop as it was.
        // The plain fields above are overwritten on every save.
        if (r.paramNames().contains(u"ShopID"_s)) {
            const QString shopId = r.param(u"ShopID"_s);
            employee.insert(u"SHOPID"_s, shopId);
            const JsonList shops = settingsShops(*st, companyIdOf(st->companies, r));
            const qsizetype at = indexById(shops, shopId);
            // The shop's name is stored as it is now. Renaming the shop in the handler above does
            // not touch staff rows, so the new name appears here with the next save of the person.
            // An unknown shop gives an empty name.
            employee.insert(u"SHOPNAME"_s, at < 0 ? QString() : J::str(shops.at(at).mapValue().value(u"NAME"_s)));
        }
        // Returns the ID so that the client learns the one given to a new person.
        return LoopbackReply::ok(JsonMap{{u"OutId"_s, J::str(employee.value(u"ID"_s))}});
    });

    server.on(u"21002060704"_s, [st](const LoopbackRequest& r) {
        JsonList people = employeesOf(*st, companyIdOf(st->companies, r));
        const qsizetype at = indexById(people, r.param(u"ID"_s));
        if (at < 0)
            return LoopbackReply::fail(u"员工不存在"_s);
        // Takes the person out of the live list, so the quick sale loses them as well.
        people.removeAt(at);
        return LoopbackReply::ok();
    });
}

} // namespace demo

// ---- Money master data: pay types, discount and points types, count-card rules -----------------
// The same rows the sale, top-up and purchase pickers read, so a saved item shows there at once.

namespace {

// Used both to cut the pages in payAccountPage and as the PageSize told to the client, so the two
// cannot differ.
constexpr qint64 kMoneyPageSize = 20;

// The live list of pay types. It is one list for all companies, unlike the rows from companyList.
JsonList payTypeRows(DemoService::State& st)
{
    return st.data.value(u"pay_types"_s).mapValue().value(u"List"_s).listValue();
}

// The list kept under `kind` of a data area for the request's company, made when missing.
JsonList companyList(DemoService::State& st, const QString& areaName, const QString& kind, const LoopbackRequest& r)
{
    // Each missing level is stored before the next is read from it, so the list returned at the
    // end is attached to the data and can be changed through the handle.
    if (!st.data.value(areaName).isMap())
        st.data.insert(areaName, JsonMap());
    JsonMap area = st.data.value(areaName).mapValue();
    if (!area.value(kind).isMap())
        area.insert(kind, JsonMap());
    JsonMap byCompany = area.value(kind).mapValue();
    const QString companyId = companyIdOf(st.companies, r);
    if (!byCompany.value(companyId).isList())
        byCompany.insert(companyId, JsonList());
    return byCompany.value(companyId).listValue();
}

// Counts per prefix, under keys such as nextP or nextD, from 101 upwards: P101, P102. The start is
// fixed rather than read from the data, so rows in the data files must keep clear of those IDs.
QString nextMoneyId(DemoService::State& st, const QString& prefix)
{
    JsonMap counters = run(st);
    const QString key = u"next"_s + prefix;
    const qint64 n = counters.contains(key) ? J::integer(counters.value(key)) : 101;
    counters.insert(key, n + 1);
    return prefix + QString::number(n);
}

// The row of `id`, or a new one appended with a fresh ID when `id` is empty.
std::optional<JsonMap> rowToSave(DemoService::State& st, JsonList rows, const QString& id, const QString& prefix)
{
    // `rows` is passed by value, but the copy shares its contents with the stored list, so the
    // append is seen there. The returned row is shared as well, and the caller fills it in
    // afterwards; callers must therefore finish their checks before this call.
    if (id.isEmpty()) {
        JsonMap row{{u"ID"_s, nextMoneyId(st, prefix)}};
        rows.append(row);
        return row;
    }
    const qsizetype at = indexById(rows, id);
    if (at < 0)
        return std::nullopt;
    return rows.at(at).mapValue(); // shared: changed in place
}

// Deletes the row named by the request's ID, or fails with `missing`. A request without an ID
// counts as not found, so it cannot match a row whose own ID is empty.
LoopbackReply removeRow(JsonList rows, const LoopbackRequest& r, const QString& missing)
{
    const qsizetype at = r.hasParam(u"ID"_s) ? indexById(rows, r.param(u"ID"_s)) : -1;
    if (at < 0)
        return LoopbackReply::fail(missing);
    rows.removeAt(at);
    return LoopbackReply::ok();
}

// Wraps one page in the PageData form. TotalNumber counts all rows while DataArr holds just this
// page's.
JsonMap pageOfRows(const JsonList& rows, qint64 page, const JsonList& pageRows, qint64 pages)
{
    return JsonMap{{u"PageData"_s,
                    JsonMap{{u"PN"_s, page},
                            {u"PageNumber"_s, pages},
                            {u"PageSize"_s, kMoneyPageSize},
                            {u"TotalNumber"_s, rows.size()},
                            {u"DataArr"_s, pageRows}}}};
}

// Looks among the goods of the request's company. An unknown company or goods gives an empty name
// rather than a failure.
QString goodsNameOf(DemoService::State& st, const LoopbackRequest& r, const QString& goodsId)
{
    const std::optional<JsonMap> company = demo::companyOfShop(st.companies, r);
    if (!company)
        return QString();
    for (const Json& g : company->value(u"goods"_s).listValue())
        if (J::str(g.mapValue().value(u"ID"_s)) == goodsId)
            return J::str(g.mapValue().value(u"NAME"_s));
    return QString();
}

} // namespace

namespace demo {

// Builds the pay types page by page. With 45 ordinary and 2 system types the pages hold 20
// ordinary, 2 system, 20 ordinary and 5 ordinary rows: 4 pages and a TotalNumber of 47.
JsonMap payAccountPage(DemoService::State& st, qint64 page)
{
    // The system types come on a page of their own after the first, so a picker that hides them
    // meets a page of hidden rows with more pages behind it.
    JsonList ordinary, system;
    for (const Json& row : payTypeRows(st))
        (J::boolean(row.mapValue().value(u"ISSYS"_s)) ? system : ordinary).append(row.deepCopy());
    QList<JsonList> pages;
    for (qsizetype i = 0; i < ordinary.size(); i += kMoneyPageSize) {
        JsonList chunk;
        // The upper bound is cut to the list's size, so the last page may be short: with 45 rows
        // the third chunk runs from 40 to 44.
        for (qsizetype j = i; j < std::min<qsizetype>(ordinary.size(), i + kMoneyPageSize); ++j)
            chunk.append(ordinary.at(j));
        pages.append(chunk);
    }
    if (!system.isEmpty())
        pages.insert(std::min<qsizetype>(1, pages.size()), system);
    // Put together for the total alone; the rows sent come from `pages`.
    JsonList all = ordinary.shallowCopy();
    for (const Json& row : system)
        all.append(row);
    // A page below 1 is read as the first. A page past the end answers with no rows but the true
    // page count, so a client that keeps loading knows to stop.
    const qsizetype at = std::max<qint64>(1, page) - 1;
    return pageOfRows(all, at + 1, at < pages.size() ? pages.at(at) : JsonList(), pages.size());
}

void installMoneySettingsHandlers(LoopbackServer& server, const StatePtr& st)
{
    server.on(u"21002060301_v1"_s, [st](const LoopbackRequest& r) {
        JsonList rows;
        // Copied row by row, so the answer shares nothing with the live list.
        for (const Json& row : payTypeRows(*st))
            rows.append(row.deepCopy());
        return LoopbackReply::ok(GoodsQuery::page(rows, std::max<qint64>(1, r.param(u"PN"_s).toLongLong()), 20));
    });
    server.on(u"21002060303"_s, [st](const LoopbackRequest& r) {
        if (r.param(u"Name"_s).trimmed().isEmpty())
            return LoopbackReply::fail(u"支付方式不能为空"_s);
        // Reached after the name check, because rowToSave already appends the row of a new type.
        const std::optional<JsonMap> row = rowToSave(*st, payTypeRows(*st), r.param(u"ID"_s), u"P"_s);
        if (!row)
            return LoopbackReply::fail(u"支付方式不存在"_s);
        JsonMap type = *row;
        // A new row has no ISSYS yet and becomes an ordinary type. An existing flag is kept, so
        // renaming a system type does not make it deletable.
        if (!type.contains(u"ISSYS"_s))
            type.insert(u"ISSYS"_s, false);
        type.insert(u"NAME"_s, r.param(u"Name"_s));
        type.insert(u"REMARK"_s, r.param(u"Remark"_s));
        return LoopbackReply::ok(JsonMap{{u"ID"_s, type.value(u"ID"_s)}});
    });
    server.on(u"21002060304_v1"_s, [st](const LoopbackRequest& r) {
        const JsonList rows = payTypeRows(*st);
        const qsizetype at = indexById(rows, r.param(u"ID"_s));
        // An unknown ID passes this test with at below zero, and removeRow then answers that the
        // type does not exist.
        if (at >= 0 && J::boolean(rows.at(at).mapValue().value(u"ISSYS"_s)))
            return LoopbackReply::fail(u"系统支付方式不能删除"_s);
        return removeRow(rows, r, u"支付方式不存在"_s);
    });

    server.on(u"21002060203_v1"_s, [st](const LoopbackRequest& r) {
        if (r.param(u"Name"_s).trimmed().isEmpty())
            return LoopbackReply::fail(u"折扣类型不能为空"_s);
        bool rateOk = false;
        const double rate = r.param(u"Rate"_s).toDouble(&rateOk);
        // The rate is a factor above 0 and up to 1: 0.85 and 1 pass, while 0, 8.5 and text are
        // refused.
        if (!rateOk || rate <= 0 || rate > 1)
            return LoopbackReply::fail(u"折扣率须在0到1之间"_s);
        // The live list behind the discount picker, kept per company, so the same ID can exist for
        // two companies.
        const JsonList rows = companyList(*st, u"pickers"_s, u"discountTypes"_s, r);
        const std::optional<JsonMap> row = rowToSave(*st, rows, r.param(u"ID"_s), u"D"_s);
        if (!row)
            return LoopbackReply::fail(u"折扣类型不存在"_s);
        JsonMap type = *row;
        type.insert(u"NAME"_s, r.param(u"Name"_s));
        type.insert(u"RATE"_s, rate);
        type.insert(u"REMARK"_s, r.param(u"Remark"_s));
        return LoopbackReply::ok(JsonMap{{u"ID"_s, type.value(u"ID"_s)}});
    });
    server.on(u"21002060204"_s, [st](const LoopbackRequest& r) {
        return removeRow(companyList(*st, u"pickers"_s, u"discountTypes"_s, r), r, u"折扣类型不存在"_s);
    });

    server.on(u"21002060403_v1"_s, [st](const LoopbackRequest& r) {
        // Text that is not a whole number, such as 10.5, converts to 0 and is refused here too.
        const qint64 money = r.param(u"Money"_s).toLongLong();
        if (money <= 0)
            return LoopbackReply::fail(u"消费金额须大于零"_s);
        const JsonList rows = companyList(*st, u"pickers"_s, u"integralTypes"_s, r);
        const std::optional<JsonMap> row = rowToSave(*st, rows, r.param(u"ID"_s), u"I"_s);
        if (!row)
            return LoopbackReply::fail(u"积分系数不存在"_s);
        JsonMap type = *row;
        const qint64 points = r.param(u"Integral"_s).toLongLong();
        type.insert(u"MONEY"_s, money);
        type.insert(u"INTEGRAL"_s, points);
        type.insert(u"RATE"_s, r.param(u"Rate"_s).toDouble());
        // Without a name the rule names itself from its figures: a Money of 10 and an Integral of
        // 1 give 10元=1积分.
        type.insert(u"NAME"_s,
                    r.hasParam(u"Name"_s) ? r.param(u"Name"_s)
                                          : QString::number(money) + u"元="_s + QString::number(points) + u"积分"_s);
        const bool isDefault = r.param(u"IsDef"_s) == u"true"_s;
        // Clears the flag on the whole list, this row included, before it is set below, so one
        // default remains.
        if (isDefault)
            for (const Json& other : rows)
                other.mapValue().insert(u"ISDEF"_s, false);
        // A save without IsDef keeps the row's present flag. A default is therefore moved by
        // marking another row, not by unmarking this one.
        type.insert(u"ISDEF"_s, isDefault || J::boolean(type.value(u"ISDEF"_s)));
        return LoopbackReply::ok(JsonMap{{u"ID"_s, type.value(u"ID"_s)}});
    });
    server.on(u"21002060404_v1"_s, [st](const LoopbackRequest& r) {
        return removeRow(companyList(*st, u"pickers"_s, u"integralTypes"_s, r), r, u"积分系数不存在"_s);
    });

    server.on(u"21002061203"_s, [st](const LoopbackRequest& r) {
        if (r.param(u"Name"_s).trimmed().isEmpty())
            return LoopbackReply::fail(u"规则名称不能为空"_s);
        if (!r.hasParam(u"GoosID"_s))
            return LoopbackReply::fail(u"请选择服务项目"_s);
        if (r.param(u"AddMoney"_s).toDouble() <= 0)
            return LoopbackReply::fail(u"充值金额不能小等于零"_s);
        // Found or added under the recharge area, the list the count-card top-up reads.
        const JsonList rows = companyList(*st, u"recharge"_s, u"countRules"_s, r);
        const std::optional<JsonMap> row = rowToSave(*st, rows, r.param(u"ID"_s), u"R"_s);
        if (!row)
            return LoopbackReply::fail(u"充次规则不存在"_s);
        JsonMap rule = *row;
        const QString goodsId = r.param(u"GoosID"_s);
        rule.insert(u"NAME"_s, r.param(u"Name"_s));
        rule.insert(u"GOODSID"_s, goodsId);
        // The goods' name is copied into the rule at this moment. Goods the company does not have
        // leave it empty, and the rule is saved all the same.
        rule.insert(u"GOODSNAME"_s, goodsNameOf(*st, r, goodsId));
        rule.insert(u"ADDMONEY"_s, r.param(u"AddMoney"_s).toDouble());
        rule.insert(u"QTY"_s, r.param(u"Qty"_s).toLongLong());
        rule.insert(u"GETINTEGRAL"_s, r.param(u"GetIntegral"_s).toLongLong());
        rule.insert(u"DAYCOUNT"_s, r.param(u"DayCount"_s).toLongLong());
        rule.insert(u"REMARK"_s, r.param(u"Remark"_s));
        return LoopbackReply::ok(JsonMap{{u"ID"_s, rule.value(u"ID"_s)}});
    });
    server.on(u"21002061204"_s, [st](const LoopbackRequest& r) {
        return removeRow(companyList(*st, u"recharge"_s, u"countRules"_s, r), r, u"充次规则不存在"_s);
    });
}

} // namespace demo
