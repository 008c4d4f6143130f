// The demo's answers for the goods catalogue: goods, categories, units, photos, stock moves.
#include "demo_ledger.h"

#include "core/model/j.h"
#include "server/goods_query.h"
#include "server/loopback_server.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Answers goods catalogue requests from company records held in memory, so an edit made by one
// request shows in the next. The install function first copies seed rows into each company's
// lists, then registers handlers that find the asking shop's company, read or change a row in its
// lists and reply, with long lists cut into pages. Counters for new IDs and codes, and the
// uploaded pictures, sit in one Catalogue shared by the handlers. Stock is read and moved through
// demo::stockOf and demo::moveStock, except a new item's opening stock, which is written into its
// row. Edits depend on JsonMap and JsonList copies sharing their contents with the stored record.
constexpr qint64 kPageSize = 20;

qint64 pageOf(const LoopbackRequest& r)
{
    // A missing or unreadable number converts to 0, and the lower bound turns that and negatives
    // into the first page: "" and "-3" give 1, "4" gives 4.
    return std::max<qint64>(1, r.param(u"PN"_s).toLongLong());
}

// A top-level category as the client expects it: no parent key at all.
JsonMap typeRow(const JsonMap& type)
{
    // The key is removed from a deep copy, so the stored category stays as it was.
    JsonMap row = type.deepCopy();
    if (J::str(row.value(u"PID"_s)).isEmpty())
        row.remove(u"PID"_s);
    return row;
}

// One company's list kept under `key` of the company record, created on first use.
JsonList listOf(JsonMap company, const QString& key)
{
    // The map arrives by value, yet the new list must land in the stored record; this works
    // because copies share their contents. Anything under the key that is not a list is replaced
    // by an empty one.
    if (!company.value(key).isList())
        company.insert(key, JsonList());
    return company.value(key).listValue();
}

// Linear search that returns the first match. The index holds until the list is next changed, so
// callers use it at once.
std::optional<qsizetype> indexById(const JsonList& rows, const QString& id)
{
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (J::str(rows.at(i).mapValue().value(u"ID"_s)) == id)
            return i;
    return std::nullopt;
}

// Each shop's stock of an item, from the books.
double shopStock(const JsonMap& goods, const QString& shopId)
{
    return demo::stockOf(goods, shopId);
}

QString shopIdOf(const LoopbackRequest& r)
{
    return r.param(u"ShopId"_s);
}

// "a.name desc", "a.price asc", "e.qty desc" ...; anything else keeps the stored order.
void sortRows(QList<JsonMap>& rows, const QString& sortText)
{
    // Needs exactly a column and a direction; an empty text or a lone column leaves the rows
    // alone.
    const QStringList parts = sortText.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return;
    // Only the exact word "desc" reverses the order; any other second word sorts ascending.
    const bool desc = parts.at(1) == u"desc"_s;
    const QString column = parts.at(0);
    // A stable sort keeps rows with equal keys in their stored order, in both directions. The
    // comparisons are strict, as std::stable_sort requires, so equal rows never count as less.
    std::stable_sort(rows.begin(), rows.end(), [&](const JsonMap& a, const JsonMap& b) {
        if (column == u"a.name"_s) {
            // Names in the order of their reading (pinyin), as a shop's staff look them up.
            static const QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
            const int c = collator.compare(J::str(a.value(u"NAME"_s)), J::str(b.value(u"NAME"_s)));
            return desc ? c > 0 : c < 0;
        }
        // Every column other than a.name and a.price ends up here as a sort by STOCKQTY, so the
        // caller must have set that value to the figure it wants compared.
        const QString key = column == u"a.price"_s ? u"PRICE"_s : u"STOCKQTY"_s;
        const double x = J::dbl(a.value(key));
        const double y = J::dbl(b.value(key));
        return desc ? x > y : x < y;
    });
}

// State that outlives a single request but belongs to no company record. The handlers that need it
// hold it through one shared pointer.
struct Catalogue
{
    demo::StatePtr st;
    QHash<QString, QByteArray> uploads; // "folder/name" → the picture last uploaded
    // One counter numbers new categories, units and goods alike; the prefix tells them apart, for
    // example TN1, then UN2.
    qint64 nextId = 1;
    qint64 nextCode = 0;
};

} // namespace

namespace demo {

// Call once per state, after its companies are loaded: seed rows are appended without a check for
// rows already there, so a second call would double them.
void installGoodsCatalogueHandlers(LoopbackServer& server, const StatePtr& st)
{
    // Handlers capture this pointer by value, which keeps the counters and pictures alive after
    // this function returns.
    auto cat = std::make_shared<Catalogue>();
    cat->st = st;
    const JsonMap seed = st->data.value(u"goods_catalogue"_s).mapValue();
    cat->nextCode = J::integer(seed.value(u"nextCode"_s));
    // Seed rows go into the company records the other areas already read.
    for (const Json& c : st->companies) {
        JsonMap company = c.mapValue();
        const QString id = J::str(company.value(u"CompanyID"_s));
        for (const QString& key : {u"goodsTypes"_s, u"goods"_s}) {
            // Going through listOf gives even a company without seed rows an empty list to append
            // to later. Rows are deep-copied so that edits do not reach back into the seed data.
            JsonList rows = listOf(company, key);
            for (const Json& row : seed.value(key).mapValue().value(id).listValue())
                rows.append(row.mapValue().deepCopy());
        }
        JsonList sub = listOf(company, u"subTypes"_s);
        for (const Json& row : seed.value(u"subTypes"_s).mapValue().value(id).listValue())
            sub.append(row.mapValue().deepCopy());
        JsonList units = listOf(company, u"units"_s);
        for (const Json& row : seed.value(u"units"_s).mapValue().value(id).listValue())
            units.append(row.mapValue().deepCopy());
    }
    // A shop that belongs to no known company yields an empty map, so its lists read as empty and
    // lookups by ID answer with a failure.
    const auto companyOf = [st](const LoopbackRequest& r) {
        return demo::companyOfShop(st->companies, r).value_or(JsonMap());
    };

    // The picker lists every level: each top-level category followed by its sub-categories.
    server.on(u"21002030105_01"_s, [companyOf](const LoopbackRequest& r) {
        const JsonMap company = companyOf(r);
        const JsonList subs = company.value(u"subTypes"_s).listValue();
        // The tree is flattened before paging, so a category that is row 20 closes the first page
        // and its sub-categories open the second. A sub-category whose PID matches no top-level ID
        // is not listed.
        JsonList rows;
        for (const Json& t : company.value(u"goodsTypes"_s).listValue()) {
            rows.append(typeRow(t.mapValue()));
            const QString id = J::str(t.mapValue().value(u"ID"_s));
            for (const Json& s : subs)
                if (J::str(s.mapValue().value(u"PID"_s)) == id)
                    rows.append(s.mapValue().deepCopy());
        }
        return LoopbackReply::ok(GoodsQuery::page(rows, pageOf(r), kPageSize));
    });

    server.on(u"21002030104_01"_s, [companyOf](const LoopbackRequest& r) {
        JsonList rows;
        for (const Json& s : companyOf(r).value(u"subTypes"_s).listValue())
            if (J::str(s.mapValue().value(u"PID"_s)) == r.param(u"PID"_s))
                rows.append(s.mapValue().deepCopy());
        return LoopbackReply::ok(GoodsQuery::page(rows, pageOf(r), kPageSize));
    });

    // Creates a category when ID is empty and edits one otherwise. PID counts only on creation,
    // where it picks the list; an edited category keeps its level and parent.
    server.on(u"21002030107"_s, [companyOf, cat](const LoopbackRequest& r) {
        if (r.param(u"Name"_s).trimmed().isEmpty())
            return LoopbackReply::fail(u"分类名称不能为空"_s);
        JsonMap company = companyOf(r);
        const QString pid = r.param(u"PID"_s);
        JsonList top = listOf(company, u"goodsTypes"_s);
        JsonList sub = listOf(company, u"subTypes"_s);
        QString id = r.param(u"ID"_s);
        JsonMap row;
        if (id.isEmpty()) {
            // The new row is appended while it holds little more than its ID, and the name and
            // other fields are set further down. They reach the stored row because the list and
            // this variable share it.
            id = u"TN"_s + QString::number(cat->nextId++);
            row.insert(u"ID"_s, id);
            if (!pid.isEmpty())
                row.insert(u"PID"_s, pid);
            (pid.isEmpty() ? top : sub).append(row);
        } else if (const auto i = indexById(top, id)) {
            row = top.at(*i).mapValue();
        } else if (const auto j = indexById(sub, id)) {
            row = sub.at(*j).mapValue();
        } else {
            return LoopbackReply::fail(u"分类不存在"_s);
        }
        row.insert(u"NAME"_s, r.param(u"Name"_s));
        row.insert(u"ORDERNO"_s, r.param(u"OrderNo"_s).toLongLong());
        row.insert(u"REMARK"_s, r.param(u"Remark"_s));
        QString parentName;
        // A sub-category's full name carries its parent's: "Cut" under "Hair" becomes "Hair/Cut".
        // A top-level row has no PID, finds no parent and keeps its bare name. Goods copy this
        // text into TYPENAME when they are saved.
        if (const auto p = indexById(top, J::str(row.value(u"PID"_s))))
            parentName = J::str(top.at(*p).mapValue().value(u"NAME"_s)) + u"/"_s;
        row.insert(u"FULLNAME"_s, parentName + r.param(u"Name"_s));
        JsonMap data;
        data.insert(u"ID"_s, id);
        return LoopbackReply::ok(data);
    });

    // Refuses while goods or sub-categories still point at the category. Both checks come before
    // the removal, so a refused request changes nothing.
    server.on(u"21002030108_v1"_s, [companyOf](const LoopbackRequest& r) {
        JsonMap company = companyOf(r);
        const QString id = r.param(u"ID"_s);
        for (const Json& g : company.value(u"goods"_s).listValue())
            if (J::str(g.mapValue().value(u"TYPEID"_s)) == id)
                return LoopbackReply::fail(u"该分类下还有商品，不能删除"_s);
        for (const QString& key : {u"goodsTypes"_s, u"subTypes"_s}) {
            JsonList rows = listOf(company, key);
            if (const auto i = indexById(rows, id)) {
                // Only top-level categories can have children, so the check is skipped for the
                // second list.
                if (key == u"goodsTypes"_s)
                    for (const Json& s : company.value(u"subTypes"_s).listValue())
                        if (J::str(s.mapValue().value(u"PID"_s)) == id)
                            return LoopbackReply::fail(u"该分类下还有子类，不能删除"_s);
                rows.removeAt(*i);
                return LoopbackReply::ok();
            }
        }
        return LoopbackReply::fail(u"分类不存在"_s);
    });

    // Two request numbers share this answer, so a change here affects both.
    const auto units = [companyOf](const LoopbackRequest& r) {
        return LoopbackReply::ok(GoodsQuery::page(companyOf(r).value(u"units"_s).listValue(), pageOf(r), kPageSize));
    };
    server.on(u"2100206101_v1"_s, units);
    server.on(u"2100206104"_s, units);

    // Works as the category save does: an empty ID adds a row first and the fields are filled in
    // afterwards through the shared contents.
    server.on(u"2100206102"_s, [companyOf, cat](const LoopbackRequest& r) {
        if (r.param(u"Name"_s).trimmed().isEmpty())
            return LoopbackReply::fail(u"单位名称不能为空"_s);
        JsonList rows = listOf(companyOf(r), u"units"_s);
        const QString id = r.param(u"ID"_s);
        JsonMap row;
        if (id.isEmpty()) {
            row.insert(u"ID"_s, u"UN"_s + QString::number(cat->nextId++));
            rows.append(row);
        } else if (const auto i = indexById(rows, id)) {
            row = rows.at(*i).mapValue();
        } else {
            return LoopbackReply::fail(u"单位不存在"_s);
        }
        row.insert(u"NAME"_s, r.param(u"Name"_s));
        row.insert(u"REMARK"_s, r.param(u"Remark"_s));
        return LoopbackReply::ok();
    });

    // Goods do not block this removal. They keep the UNITNAME text that was copied into them when
    // they were saved.
    server.on(u"2100206103_v1"_s, [companyOf](const LoopbackRequest& r) {
        JsonList rows = listOf(companyOf(r), u"units"_s);
        const auto i = indexById(rows, r.param(u"ID"_s));
        if (!i)
            return LoopbackReply::fail(u"单位不存在"_s);
        rows.removeAt(*i);
        return LoopbackReply::ok();
    });

    server.on(u"2100127_11"_s, [cat](const LoopbackRequest&) {
        JsonMap data;
        // Each request uses up a number, whether or not an item is then saved with it: at 1001 the
        // first caller gets "1001" and the next "1002".
        data.insert(u"Code"_s, QString::number(cat->nextCode++));
        return LoopbackReply::ok(data);
    });

    // Creates an item when Id is empty and edits one otherwise. The fields from CODE down are
    // rewritten from the request in both cases, so an edit must send the full form: an empty
    // parameter is stored as empty text, 0 or false.
    server.on(u"21002030103_v5"_s, [companyOf, cat](const LoopbackRequest& r) {
        JsonMap company = companyOf(r);
        JsonList goods = listOf(company, u"goods"_s);
        QString id = r.param(u"Id"_s);
        JsonMap row;
        if (id.isEmpty()) {
            for (const Json& g : goods)
                if (J::str(g.mapValue().value(u"CODE"_s)) == r.param(u"Code"_s))
                    return LoopbackReply::fail(u"商品编码已存在"_s);
            // Joins the company's ID, an N and the shared counter: company C1 at counter 5 gives
            // C1N5.
            id = J::str(company.value(u"CompanyID"_s)) + u"N"_s + QString::number(cat->nextId++);
            row.insert(u"ID"_s, id);
            // Stock is set on creation alone. An edit leaves STOCKQTY and SHOPSTOCK untouched, so
            // saving an item's details cannot undo earlier stock moves.
            row.insert(u"STOCKQTY"_s, r.param(u"stocknumber"_s).toDouble());
            // The opening stock is the head shop's, as the catalogue's is.
            const JsonList shops = company.value(u"shops"_s).listValue();
            // A company without shops has nowhere to book the opening stock per shop, so the row
            // gets no SHOPSTOCK.
            if (!shops.isEmpty())
                row.insert(
                    u"SHOPSTOCK"_s,
                    JsonMap{{J::str(shops.at(0).mapValue().value(u"ID"_s)), r.param(u"stocknumber"_s).toDouble()}});
            goods.append(row);
        } else if (const auto i = indexById(goods, id)) {
            row = goods.at(*i).mapValue();
        } else {
            return LoopbackReply::fail(u"商品不存在"_s);
        }
        const auto text = [&r](const char16_t* key) { return r.param(QString::fromUtf16(key)); };
        // Exactly "true" counts as set; "1" or "True" is stored as false.
        const auto flag = [&r](const char16_t* key) { return r.param(QString::fromUtf16(key)) == u"true"_s; };
        row.insert(u"CODE"_s, text(u"Code"));
        row.insert(u"NAME"_s, text(u"Name"));
        row.insert(u"TYPEID"_s, text(u"Typeid"));
        row.insert(u"UNITID"_s, text(u"Unitid"));
        // Names are looked up and stored beside the IDs, so the lists can show them without a
        // join. An ID that matches nothing leaves its name empty, and the item is still saved.
        QString typeName, unitName;
        for (const QString& key : {u"goodsTypes"_s, u"subTypes"_s})
            for (const Json& t : company.value(key).listValue())
                if (J::str(t.mapValue().value(u"ID"_s)) == text(u"Typeid"))
                    typeName = J::str(t.mapValue().value(u"FULLNAME"_s));
        for (const Json& u : company.value(u"units"_s).listValue())
            if (J::str(u.mapValue().value(u"ID"_s)) == text(u"Unitid"))
                unitName = J::str(u.mapValue().value(u"NAME"_s));
        row.insert(u"TYPENAME"_s, typeName);
        row.insert(u"UNITNAME"_s, unitName);
        row.insert(u"GOODSMODE"_s, text(u"GoodsMode").toLongLong());
        row.insert(u"PRICE"_s, text(u"Price").toDouble());
        row.insert(u"PURPRICE"_s, text(u"Purprice").toDouble());
        row.insert(u"SPECS"_s, text(u"Specs"));
        row.insert(u"REMARK"_s, text(u"Remark"));
        // Stored as the number 1 or 0, unlike the flags below, which stay booleans.
        row.insert(u"STATUS"_s, flag(u"Status") ? 1 : 0);
        row.insert(u"ISGIFT"_s, flag(u"Isgift"));
        row.insert(u"GIFTINTEGRAL"_s, text(u"Giftintegral").toLongLong());
        row.insert(u"ISSTOCKTIPS"_s, flag(u"Isstocktips"));
        row.insert(u"MINSTOCKNUMBER"_s, text(u"Minstocknumber").toLongLong());
        row.insert(u"MAXSTOCKNUMBER"_s, text(u"Maxstocknumber").toLongLong());
        row.insert(u"ISRETURNVISIT"_s, flag(u"IsReturnVisit"));
        row.insert(u"RETURNVISITDAY"_s, text(u"ReturnVisitDay").toLongLong());
        row.insert(u"ISMALL"_s, flag(u"IsMall"));
        row.insert(u"ISNODISCOUNT"_s, flag(u"IsNoDiscount"));
        row.insert(u"SERVICEMINUTE"_s, text(u"ServiceMinute").toLongLong());
        row.insert(u"ORDERNO"_s, text(u"OrderNo").toLongLong());
        row.insert(u"SALEQTY"_s, text(u"SaleQty").toLongLong());
        row.insert(u"IMAGECOUNT"_s, text(u"ImageCount").toLongLong());
        JsonMap data;
        data.insert(u"Outid"_s, id);
        return LoopbackReply::ok(data);
    });

    server.on(u"21002030100"_s, [companyOf](const LoopbackRequest& r) {
        JsonList goods = listOf(companyOf(r), u"goods"_s);
        const auto i = indexById(goods, r.param(u"ID"_s));
        if (!i)
            return LoopbackReply::fail(u"商品不存在"_s);
        // The per-shop stock lives inside the row, so it goes with the item.
        goods.removeAt(*i);
        return LoopbackReply::ok();
    });

    // The management list: the asking shop's stock on each row and the loaded filter's total.
    server.on(u"21002030101_v3"_s, [st, companyOf](const LoopbackRequest& r) {
        const QString shop = shopIdOf(r);
        QList<JsonMap> rows;
        for (const Json& g : companyOf(r).value(u"goods"_s).listValue())
            if (demo::goodsMatches(*st, g.mapValue(), r)) {
                // goodsRow has to return a map separate from the stored item, because the next two
                // lines drop SHOPSTOCK and overwrite STOCKQTY for this reply.
                JsonMap row = demo::goodsRow(g.mapValue());
                row.remove(u"SHOPSTOCK"_s);
                row.insert(u"STOCKQTY"_s, shopStock(g.mapValue(), shop));
                rows.append(row);
            }
        // Runs after STOCKQTY has been replaced, so a sort by quantity follows the asking shop's
        // stock.
        sortRows(rows, r.param(u"SortText"_s));
        // Summed over every matching row before paging: with 45 matches the total covers 45 while
        // a page shows at most 20.
        double total = 0;
        JsonList list;
        for (const JsonMap& row : rows) {
            total += J::dbl(row.value(u"STOCKQTY"_s));
            list.append(row);
        }
        JsonMap page = GoodsQuery::page(list, pageOf(r), kPageSize);
        page.insert(u"SumTotalInfo"_s, JsonMap{{u"STOCKQTY"_s, total}});
        return LoopbackReply::ok(page);
    });

    server.on(u"21002030102"_s, [companyOf](const LoopbackRequest& r) {
        const JsonList goods = companyOf(r).value(u"goods"_s).listValue();
        const auto i = indexById(goods, r.param(u"ID"_s));
        if (!i)
            return LoopbackReply::fail(u"商品不存在"_s);
        JsonMap row = demo::goodsRow(goods.at(*i).mapValue());
        row.remove(u"SHOPSTOCK"_s);
        // Reads the stock from the stored item, since the reply row has just lost its per-shop
        // figures.
        row.insert(u"STOCKQTY"_s, shopStock(goods.at(*i).mapValue(), shopIdOf(r)));
        // Two decimals whatever the stored precision: 12.5 becomes "12.50".
        row.insert(u"PURPRICETEXT"_s, QString::number(J::dbl(row.value(u"PURPRICE"_s)), 'f', 2));
        JsonMap data;
        data.insert(u"obj"_s, row);
        return LoopbackReply::ok(data);
    });

    // A manual move changes the named shop's stock only.
    server.on(u"21002030203"_s, [st, companyOf](const LoopbackRequest& r) {
        const JsonList goods = companyOf(r).value(u"goods"_s).listValue();
        const auto i = indexById(goods, r.param(u"GoodsId"_s));
        if (!i)
            return LoopbackReply::fail(u"商品不存在"_s);
        const qint64 qty = r.param(u"Qty"_s).toLongLong();
        const qint64 mode = r.param(u"movemode"_s).toLongLong();
        // The quantity is a positive whole number and the direction comes from the mode, 1 for in
        // and -1 for out. Text such as "2.5" does not convert, reads as 0 and is refused here.
        if (qty <= 0 || (mode != 1 && mode != -1))
            return LoopbackReply::fail(u"数量不能为零"_s);
        const QString shop = shopIdOf(r);
        // Stock goes out no further than the shop holds, as a purchase return does.
        const JsonMap item = goods.at(*i).mapValue();
        // Checked for outgoing moves only: with 3 held, taking out 3 passes and 4 is refused.
        const double held = shopStock(item, shop);
        if (mode < 0 && double(qty) > held)
            return LoopbackReply::fail(
                u"%1出库数量不能大于库存数量%2"_s.arg(J::str(item.value(u"NAME"_s)), QString::number(held)));
        // The journal names the move by the type chosen and numbers it as a bill of its own.
        const qint64 billType = r.param(u"BillType"_s).toLongLong();
        // Types 1 to 3 replace this name whatever the direction, and type 5 has one name for each
        // direction. Any other type keeps the manual name chosen here.
        QString name = mode > 0 ? u"手动入库"_s : u"手动出库"_s;
        if (billType == 1)
            name = u"采购入库"_s;
        else if (billType == 2)
            name = u"采购退货"_s;
        else if (billType == 3)
            name = u"商品丢损"_s;
        else if (billType == 5)
            name = mode > 0 ? u"调拨入库"_s : u"调拨出库"_s;
        // The reference points into the shared state, so the count lasts between requests and
        // starts at 1 when nothing is stored yet. It is raised after the checks above, so a
        // refused move uses up no number.
        Json& made = st->data[u"manualMoves"_s];
        const qint64 n = (made.isInt() ? made.intValue() : 0) + 1;
        made = Json(n);
        // Incoming and outgoing moves of all companies share the count, which does not restart
        // with the day: an RK number ending 0001 can be followed by a CK number ending 0002.
        // Padding sets a minimum width, so 12345 keeps its five digits.
        const QString billNo = (mode > 0 ? u"RK"_s : u"CK"_s) + QDate::currentDate().toString(u"yyyyMMdd"_s)
            + QString::number(n).rightJustified(4, u'0');
        // The sign carries the direction: mode -1 with quantity 3 books -3.
        demo::moveStock(*st, companyOf(r),
                        {shop, r.param(u"GoodsId"_s), double(mode * qty), 0, name, billNo, demo::operatorName(*st, r)});
        return LoopbackReply::ok();
    });

    // One card per shop of the company; "Shops" (quoted IDs, comma separated) narrows them.
    server.on(u"21002030291"_s, [companyOf](const LoopbackRequest& r) {
        const JsonMap company = companyOf(r);
        const JsonList goods = company.value(u"goods"_s).listValue();
        const auto i = indexById(goods, r.param(u"GoodsID"_s));
        if (!i)
            return LoopbackReply::fail(u"商品不存在"_s);
        const JsonMap g = goods.at(*i).mapValue();
        const QString filter = r.param(u"Shops"_s);
        JsonList rows;
        for (const Json& s : company.value(u"shops"_s).listValue()) {
            const QString id = J::str(s.mapValue().value(u"ID"_s));
            // The ID is searched for together with its quotes, so shop 1 is not taken for part of
            // '11'. An empty filter lets every shop through.
            if (!filter.isEmpty() && !filter.contains(u"'"_s + id + u"'"_s))
                continue;
            const double qty = shopStock(g, id);
            JsonMap row;
            row.insert(u"SHOPID"_s, id);
            row.insert(u"SHOPNAME"_s, s.mapValue().value(u"NAME"_s));
            row.insert(u"STOCKQTY"_s, qty);
            // The value of this shop's stock at the purchase price: 3 held at 12.5 gives "37.50".
            row.insert(u"COSTPRICETEXT"_s, QString::number(qty * J::dbl(g.value(u"PURPRICE"_s)), 'f', 2));
            rows.append(row);
        }
        return LoopbackReply::ok(GoodsQuery::page(rows, pageOf(r), kPageSize));
    });

    // Uploaded pictures stay in memory and are served back under their folder and name.
    server.onPath("POST", u"/toFileUpload/oneFileUpload"_s, [cat, &server](const LoopbackRequest& r) {
        // The parts may come in any order. The two text fields are known by name, and any other
        // part with a file name supplies the picture; if there are several, the last one wins.
        QString folder, name;
        QByteArray bytes;
        for (const LoopbackRequest::Part& p : r.parts) {
            if (p.name == u"filePath"_s)
                folder = QString::fromUtf8(p.data);
            else if (p.name == u"name"_s)
                name = QString::fromUtf8(p.data);
            else if (!p.fileName.isEmpty())
                bytes = p.data;
        }
        // The client names the file "<name>.png" and fetches it under that same name.
        if (name.endsWith(u".png"_s))
            name.chop(4);
        // Replies here are plain JSON with a success flag, not the ok and fail replies used by the
        // numbered requests.
        if (folder.isEmpty() || name.isEmpty() || bytes.isEmpty())
            return LoopbackReply::json(JsonMap{{u"success"_s, false}, {u"message"_s, u"上传失败"_s}});
        const QString key = folder + u"/"_s + name;
        // Must be read before the insert, which would make the key known in every case and leave a
        // new picture without a path.
        const bool known = cat->uploads.contains(key);
        cat->uploads.insert(key, bytes);
        if (!known)
            server.onPath("GET", u"/resources/"_s + key + u".png"_s, [cat, key](const LoopbackRequest&) {
                // The bytes are looked up at request time, not captured, so a later upload under
                // the same key replaces the picture without a second registration. Folder goods
                // and name abc are served at /resources/goods/abc.png.
                return LoopbackReply::raw(cat->uploads.value(key), 200, "image/jpeg");
            });
        return LoopbackReply::json(JsonMap{{u"success"_s, true}});
    });
}

} // namespace demo
