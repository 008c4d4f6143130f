// The demo's answers for stock count and transfer bills, over in-memory bills and per-shop stock:
// lists by date, shop and state, a bill with its goods, the goods a count has not counted yet,
// saves (held or completed) and voids. Completing a count sets the shop's stock to the counted
// quantities; completing a transfer moves stock between the two shops; a void undoes either.
#include "demo_ledger.h"

#include "core/model/j.h"
#include "server/loopback_server.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Both paged answers, the bill lists and the uncounted goods, cut their rows by this size and
// report it to the client as "PageSize".
constexpr qint64 kPageSize = 20;
constexpr int kSeededBills = 20;
constexpr int kSeededDays = 30;

// The state that the handlers share for the whole run. Bills are stored as JSON maps that act as
// shared handles, so a bill taken from one of the lists and changed is changed in the book too.
struct Book
{
    demo::StatePtr st; // the books the stock lives in
    JsonList checks;
    JsonList transfers;
    // Counts bills of both kinds and all companies together, so no two bill ids end in the same
    // number. It is raised before use, which makes the first id end in 1.
    int serial = 0;
    JsonList& of(bool transfer) { return transfer ? transfers : checks; }
};

// Rounds to two decimals with halves going away from zero: 0.125 becomes 0.13 and -0.125 becomes
// -0.13. The negative case matters because a count's difference can be a loss.
double money(double v)
{
    return std::round(v * 100) / 100;
}

// Falls back to an empty map when no company answers, so callers read empty values from it instead
// of testing an optional.
JsonMap companyOf(const demo::StatePtr& st, const LoopbackRequest& r)
{
    return demo::companyOfShop(st->companies, r).value_or(JsonMap());
}

// The stock held now, read from the shared company data. A shop that belongs to no company, or
// goods the company lacks, count as 0.
double stockOf(Book& book, const QString& shopId, const QString& goodsId)
{
    const auto company = demo::companyOfShopId(book.st->companies, shopId);
    const auto goods = company ? demo::goodsIn(*company, goodsId) : std::nullopt;
    return goods ? demo::stockOf(*goods, shopId) : 0;
}

// The date a stock movement is booked under when a bill completes. A bill saved without a date
// reads as 0 here and takes the current time.
qint64 billTime(const JsonMap& bill)
{
    const qint64 at = J::integer(bill.value(u"BILLDATE"_s));
    return at ? at : QDateTime::currentMSecsSinceEpoch();
}

// A count books, per line, the counted quantity less the stock shown when the count began; a void
// takes that difference back.
void applyCheck(Book& book, const JsonMap& bill, double sign, const QString& who)
{
    const QString shop = J::str(bill.value(u"SHOPID"_s));
    const JsonMap company = demo::companyOfShopId(book.st->companies, shop).value_or(JsonMap());
    for (const JsonMap& line : J::mapList(bill.value(u"GOODSLIST"_s))) {
        // With 10 shown and 8 counted the difference is -2: completing moves -2, and voiding, with
        // sign -1, moves +2. Booking the difference, not the counted figure, keeps whatever else
        // moved the stock since the count began.
        const double diff = J::dbl(line.value(u"NEWQTY"_s)) - J::dbl(line.value(u"OLDQTY"_s));
        demo::moveStock(*book.st, company,
                        {shop, J::str(line.value(u"GOODSID"_s)), sign * diff, 4, sign > 0 ? u"盘点"_s : u"盘点作废"_s,
                         J::str(bill.value(u"BILLNO"_s)), who, sign > 0 ? billTime(bill) : 0,
                         J::dbl(line.value(u"NEWCOSTPRICE"_s))});
    }
}

// Books each line twice, once per shop, with opposite quantities. Both moves use the company found
// through the sending shop, so the two shops have to belong to the same company.
void applyTransfer(Book& book, const JsonMap& bill, double sign, const QString& who)
{
    const QString out = J::str(bill.value(u"OUTSHOPID"_s));
    const QString in = J::str(bill.value(u"INSHOPID"_s));
    const JsonMap company = demo::companyOfShopId(book.st->companies, out).value_or(JsonMap());
    // Only a completion is booked under the bill's own date; a void passes 0 in its place.
    const qint64 at = sign > 0 ? billTime(bill) : 0;
    const QString billNo = J::str(bill.value(u"BILLNO"_s));
    for (const JsonMap& line : J::mapList(bill.value(u"GOODSLIST"_s))) {
        const QString id = J::str(line.value(u"GOODSID"_s));
        // For a line of 5, completing gives -5 to the sending shop and +5 to the receiving one. A
        // void turns the sign here, so the same two calls below give +5 and -5.
        const double qty = J::dbl(line.value(u"QTY"_s)) * sign;
        const double price = J::dbl(line.value(u"PRICE"_s));
        demo::moveStock(*book.st, company,
                        {out, id, -qty, 3, sign > 0 ? u"调拨出库"_s : u"调拨作废"_s, billNo, who, at, price, out, in});
        demo::moveStock(*book.st, company,
                        {in, id, qty, 2, sign > 0 ? u"调拨入库"_s : u"调拨作废"_s, billNo, who, at, price, out, in});
    }
}

// Moves the stock first and then marks the bill. The bill comes by value, but it is a handle, so
// the mark lands on the stored bill. Nothing here tests whether the bill was completed before; a
// second call would move the stock twice, so callers must check the state.
void complete(Book& book, JsonMap bill, bool transfer, const QString& who)
{
    if (transfer)
        applyTransfer(book, bill, 1, who);
    else
        applyCheck(book, bill, 1, who);
    bill.insert(u"ISCHECK"_s, true);
}

// Reverses the stock movement of a completed bill. Callers must pass only bills that are completed
// and not yet voided, since a held bill has moved nothing that could be taken back.
void voidBill(Book& book, JsonMap bill, bool transfer, const QString& who)
{
    if (transfer)
        applyTransfer(book, bill, -1, who);
    else
        applyCheck(book, bill, -1, who);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // ISCHECK stays true on a voided bill, so code that asks for a bill's state has to look at
    // ISCANCEL first.
    bill.insert(u"ISCANCEL"_s, true);
    bill.insert(u"CANCELERNAME"_s, who);
    bill.insert(u"CANCELTIME"_s, now);
    // The lists sort by this time, so a bill just voided comes to the top of its list.
    bill.insert(u"LASTTIME"_s, now);
}

// Writes three keys from one prefix: "OUTSHOP" gives OUTSHOPID, OUTSHOPCODE and OUTSHOPNAME, with
// the id serving as the code too. An empty shop id writes empty values, which a held transfer may
// have because only completing one demands both shops.
void setShop(JsonMap& bill, const QString& prefix, const JsonMap& company, const QString& shopId)
{
    bill.insert(prefix + u"ID"_s, shopId.isEmpty() ? Json() : Json(shopId));
    bill.insert(prefix + u"CODE"_s, shopId.isEmpty() ? Json() : Json(shopId));
    bill.insert(prefix + u"NAME"_s, shopId.isEmpty() ? Json() : Json(demo::shopNameIn(company, shopId)));
}

// The goods rows of a bill from a save's "List".
void fillGoods(JsonMap& bill, const JsonMap& company, const JsonList& list, bool transfer, Book& book)
{
    // The rows are built anew and replace the bill's former GOODSLIST, so a save must send every
    // line it wants to keep, not just the changed ones.
    JsonList rows;
    double qtySum = 0, moneySum = 0, oldSum = 0, diffMoney = 0;
    // The bill's SHOPID must be set before this call, because a count line without "OldQty" looks
    // up its stock in that shop.
    const QString shop = J::str(bill.value(u"SHOPID"_s));
    for (const JsonMap& item : J::mapList(Json(list))) {
        const QString id = J::str(item.value(u"GoodsID"_s));
        JsonMap row{{u"GOODSID"_s, id}};
        // Goods the company does not know still get a row, with the id but no code or name.
        if (const auto g = demo::goodsIn(company, id)) {
            row.insert(u"GOODSCODE"_s, g->value(u"CODE"_s));
            row.insert(u"GOODSNAME"_s, g->value(u"NAME"_s));
        }
        const qint64 produce = J::integer(item.value(u"ProduceDate"_s));
        row.insert(u"PRODUCEDATE"_s, produce == 0 ? Json() : Json(produce));
        if (transfer) {
            row.insert(u"QTY"_s, J::dbl(item.value(u"Qty"_s)));
            row.insert(u"PRICE"_s, J::dbl(item.value(u"Price"_s)));
            qtySum += J::dbl(item.value(u"Qty"_s));
            moneySum += J::dbl(item.value(u"Qty"_s)) * J::dbl(item.value(u"Price"_s));
        } else {
            // The stock the client saw when it counted wins over the present stock, so the
            // difference is measured against what the person counting had in view. Only a line
            // without "OldQty", as the seeded ones are, takes the stock of this moment.
            const double old = item.contains(u"OldQty"_s) ? J::dbl(item.value(u"OldQty"_s)) : stockOf(book, shop, id);
            const double counted = J::dbl(item.value(u"NewQty"_s));
            row.insert(u"OLDQTY"_s, old);
            row.insert(u"NEWQTY"_s, counted);
            row.insert(u"DIFFQTY"_s, counted - old);
            row.insert(u"OLDCOSTPRICE"_s, J::dbl(item.value(u"OldCostPrice"_s)));
            row.insert(u"NEWCOSTPRICE"_s, J::dbl(item.value(u"NewCostPrice"_s)));
            oldSum += old;
            qtySum += counted;
            // The difference is valued at the new cost price: 10 shown, 8 counted and a price of
            // 2.5 add -5.
            diffMoney += (counted - old) * J::dbl(item.value(u"NewCostPrice"_s));
        }
        rows.append(Json(row));
    }
    bill.insert(u"GOODSLIST"_s, rows);
    if (transfer) {
        bill.insert(u"QTY"_s, qtySum);
        bill.insert(u"MONEY"_s, money(moneySum));
    } else {
        bill.insert(u"OLDQTY"_s, oldSum);
        bill.insert(u"NEWQTY"_s, qtySum);
        bill.insert(u"DIFFQTY"_s, qtySum - oldSum);
        bill.insert(u"DIFFMONEY"_s, money(diffMoney));
    }
}

// Seeds each company with a catalogue and two shops or more: stock in every shop, then the bills.
void seed(Book& book, const demo::StatePtr& st)
{
    const JsonMap data = st->data.value(u"stock_bills"_s).mapValue();
    const JsonList remarks = data.value(u"remarks"_s).listValue();
    const QString who = J::str(data.value(u"operator"_s));
    for (const Json& c : st->companies) {
        const JsonMap company = c.mapValue();
        const QString cid = J::str(company.value(u"CompanyID"_s));
        JsonList goods;
        // Only goods of mode 0 go on stock bills; the uncounted list applies the same test.
        for (const Json& g : company.value(u"goods"_s).listValue())
            if (J::integer(g.mapValue().value(u"GOODSMODE"_s)) == 0)
                goods.append(g);
        const JsonList shops = company.value(u"shops"_s).listValue();
        // A transfer needs two different shops, so a company with fewer gets no bills at all, not
        // even counts.
        if (goods.isEmpty() || shops.size() < 2)
            continue;
        const QDateTime now = QDateTime::currentDateTime();
        for (bool transfer : {false, true})
            for (int i = 0; i < kSeededBills; ++i) {
                // Spreads the bills over the past month, in steps of five days and a few hours.
                // Bill 8 lies 40 % 30 = 10 days and 8 % 7 = 1 hour back.
                const QDateTime when = now.addDays(-((i * 5) % kSeededDays)).addSecs(-3600 * (i % 7));
                const QString prefix = transfer ? u"DB"_s : u"PD"_s;
                JsonMap bill;
                bill.insert(u"BILLID"_s, prefix + u"-"_s + cid + u"-"_s + QString::number(++book.serial));
                bill.insert(u"BILLNO"_s, prefix + when.toString(u"yyyyMMdd"_s) + QString::number(1000 + i));
                bill.insert(u"COMPANYID"_s, cid);
                bill.insert(u"USERNAME"_s, who);
                bill.insert(u"BILLDATE"_s, when.toMSecsSinceEpoch());
                bill.insert(u"LASTTIME"_s, when.toMSecsSinceEpoch());
                const QString first = J::str(shops.at(i % shops.size()).mapValue().value(u"ID"_s));
                // The next shop in the ring. With at least two shops it never equals the first, so
                // no seeded transfer goes from a shop to itself.
                const QString second = J::str(shops.at((i + 1) % shops.size()).mapValue().value(u"ID"_s));
                if (transfer) {
                    setShop(bill, u"OUTSHOP"_s, company, first);
                    setShop(bill, u"INSHOP"_s, company, second);
                    bill.insert(u"SHOPID"_s, first);
                } else {
                    bill.insert(u"SHOPID"_s, first);
                    bill.insert(u"SHOPNAME"_s, demo::shopNameIn(company, first));
                }
                JsonList list;
                // One to four lines a bill. The goods index wraps around, so a small catalogue can
                // name the same goods more than once on a bill.
                for (int k = 0; k < 1 + i % 4; ++k) {
                    const JsonMap g = goods.at((i * 3 + k) % goods.size()).mapValue();
                    const Json id = g.value(u"ID"_s);
                    if (transfer)
                        list.append(Json(JsonMap{{u"GoodsID"_s, id},
                                                 {u"Qty"_s, 1 + (i + k) % 5},
                                                 {u"Price"_s, g.value(u"PURPRICE"_s)},
                                                 {u"ProduceDate"_s, 0}}));
                    else
                        list.append(Json(JsonMap{{u"GoodsID"_s, id},
                                                 {u"NewQty"_s, stockOf(book, first, J::str(id)) + ((i + k) % 3) - 1},
                                                 {u"OldCostPrice"_s, g.value(u"PURPRICE"_s)},
                                                 {u"NewCostPrice"_s, g.value(u"PURPRICE"_s)}}));
                }
                fillGoods(bill, company, list, transfer, book);
                bill.insert(u"REMARK"_s, remarks.isEmpty() ? Json() : remarks.at(i % remarks.size()));
                bill.insert(u"ISCHECK"_s, false);
                bill.insert(u"ISCANCEL"_s, false);
                // Of the 20 bills of each kind, 7 end completed, 7 voided and 6 held.
                const int state = i % 3; // 0 completed, 1 voided, 2 held
                if (state != 2)
                    complete(book, bill, transfer, who);
                // A voided bill is completed first and then undone, so its two movements cancel
                // out and the stock ends where it was.
                if (state == 1)
                    voidBill(book, bill, transfer, who);
                book.of(transfer).append(Json(bill));
            }
    }
}

// The number the client filters by in "Status": 0 completed, 1 voided, 2 held. ISCANCEL is tested
// first because a voided bill also still carries ISCHECK.
int statusOf(const JsonMap& bill)
{
    if (J::boolean(bill.value(u"ISCANCEL"_s)))
        return 1;
    return J::boolean(bill.value(u"ISCHECK"_s)) ? 0 : 2;
}

// The shop filter is a text of ids in single quotes, and an empty one lets every bill through.
// Searching for the id with its quotes keeps 'S1' from matching inside 'S12'. A transfer passes
// when either of its shops is named.
bool inShops(const QString& shops, const JsonMap& bill, bool transfer)
{
    if (shops.isEmpty())
        return true;
    auto named = [&](const QString& key) { return shops.contains(u'\'' + J::str(bill.value(key)) + u'\''); };
    return transfer ? named(u"OUTSHOPID"_s) || named(u"INSHOPID"_s) : named(u"SHOPID"_s);
}

LoopbackReply list(Book& book, const demo::StatePtr& st, bool transfer, const LoopbackRequest& r)
{
    const QString cid = J::str(companyOf(st, r).value(u"CompanyID"_s));
    // Whole days: the presets send the current time for both ends of today.
    const QDate from = QDateTime::fromMSecsSinceEpoch(r.param(u"begindate"_s).toLongLong()).date();
    const QDate to = QDateTime::fromMSecsSinceEpoch(r.param(u"enddate"_s).toLongLong()).date();
    const QString shops = r.param(u"shopids"_s);
    // A missing or unreadable status becomes 0, so such a request lists the completed bills.
    const int status = r.param(u"Status"_s).toInt();
    const QString filter = r.param(u"filter"_s).trimmed();
    QList<JsonMap> rows;
    for (const Json& b : book.of(transfer)) {
        const JsonMap bill = b.mapValue();
        const QDate day = QDateTime::fromMSecsSinceEpoch(J::integer(bill.value(u"BILLDATE"_s))).date();
        if (J::str(bill.value(u"COMPANYID"_s)) != cid || day < from || day > to || statusOf(bill) != status
            || !inShops(shops, bill, transfer))
            continue;
        if (!filter.isEmpty() && !J::str(bill.value(u"BILLNO"_s)).contains(filter)
            && !J::str(bill.value(u"REMARK"_s)).contains(filter))
            continue;
        rows.append(bill);
    }
    // The bills changed last come first. Sorting works on a list of its own, so the book keeps the
    // order in which bills were added.
    std::sort(rows.begin(), rows.end(), [](const JsonMap& a, const JsonMap& b) {
        return J::integer(a.value(u"LASTTIME"_s)) > J::integer(b.value(u"LASTTIME"_s));
    });
    const qint64 page = std::max<qint64>(1, r.param(u"PN"_s).toLongLong());
    JsonList out;
    // With 45 rows, page 2 covers indexes 20 to 39 and page 3 covers 40 to 44. A page past the end
    // gives an empty list, not an error.
    for (qint64 i = (page - 1) * kPageSize; i < std::min<qint64>(rows.size(), page * kPageSize); ++i) {
        // The row is a handle on the stored bill, so removing the goods without a copy would strip
        // them from the book. A shallow copy is enough because only top-level keys change.
        JsonMap row = rows.at(i).shallowCopy();
        row.remove(u"GOODSLIST"_s);
        // The row number runs on across pages: page 2 starts at 21.
        row.insert(u"RN"_s, i + 1);
        out.append(Json(row));
    }
    const qint64 total = rows.size();
    // Rounds up, so 45 rows make (45 + 19) / 20 = 3 pages; an empty result still reports one page.
    const qint64 pages = std::max<qint64>(1, (total + kPageSize - 1) / kPageSize);
    JsonMap pageData{{u"PN"_s, page},
                     {u"PageNumber"_s, pages},
                     {u"PageSize"_s, kPageSize},
                     {u"TotalNumber"_s, total},
                     {u"DataArr"_s, out}};
    return LoopbackReply::ok(JsonMap{{u"PageData"_s, pageData}});
}

// Searches only the bills of the given kind, so a count's id is not found among transfers. The
// result is a handle on the stored bill, which save and cancel rely on to change the book.
std::optional<JsonMap> findBill(Book& book, bool transfer, const QString& id)
{
    for (const Json& b : book.of(transfer))
        if (J::str(b.mapValue().value(u"BILLID"_s)) == id)
            return b.mapValue();
    return std::nullopt;
}

LoopbackReply detail(Book& book, bool transfer, const LoopbackRequest& r)
{
    const auto bill = findBill(book, transfer, r.param(u"BillID"_s));
    if (!bill)
        return LoopbackReply::fail(u"单据不存在"_s);
    // The deep copy also separates the goods rows, so the reply shares nothing with the book.
    return LoopbackReply::ok(JsonMap{{u"obj"_s, bill->deepCopy()}});
}

LoopbackReply save(Book& book, const demo::StatePtr& st, bool transfer, const LoopbackRequest& r)
{
    const JsonMap company = companyOf(st, r);
    const bool check = r.param(u"IsCheck"_s) == u"true";
    const QString billId = r.param(u"billid"_s);
    const QString who = demo::operatorName(*st, r);
    // Only completing a transfer needs both shops, and they must differ; a held one may be
    // unfinished. The test comes before the book is touched, so a refusal leaves no new bill
    // behind and uses up no serial.
    if (transfer && check) {
        if (r.param(u"OutShopID"_s).isEmpty() || r.param(u"InShopID"_s).isEmpty())
            return LoopbackReply::fail(u"请选择调出和调入门店"_s);
        if (r.param(u"OutShopID"_s) == r.param(u"InShopID"_s))
            return LoopbackReply::fail(u"调入调出不能是同个门店"_s);
    }
    JsonMap bill;
    if (!billId.isEmpty()) {
        const auto found = findBill(book, transfer, billId);
        if (!found)
            return LoopbackReply::fail(u"单据不存在"_s);
        // Completed and voided bills have had their effect on the stock. Changing their lines
        // would make a later void take back quantities other than those that were moved.
        if (J::boolean(found->value(u"ISCHECK"_s)) || J::boolean(found->value(u"ISCANCEL"_s)))
            return LoopbackReply::fail(u"单据已审核，不能修改"_s);
        bill = *found;
    } else {
        const QString prefix = transfer ? u"DB"_s : u"PD"_s;
        bill.insert(u"BILLID"_s,
                    prefix + u"-"_s + J::str(company.value(u"CompanyID"_s)) + u"-"_s + QString::number(++book.serial));
        // Numbers start from 5000 plus the serial, clear of the seeded bills' 1000 to 1019, so a
        // bill saved today cannot share a number with one seeded for today.
        bill.insert(u"BILLNO"_s,
                    prefix + QDate::currentDate().toString(u"yyyyMMdd"_s) + QString::number(5000 + book.serial));
        bill.insert(u"COMPANYID"_s, company.value(u"CompanyID"_s));
        bill.insert(u"USERNAME"_s, who);
        bill.insert(u"ISCHECK"_s, false);
        bill.insert(u"ISCANCEL"_s, false);
        // The bill joins the book while still nearly empty; the inserts below reach it through the
        // shared handle. An existing bill is already in the list and must not be appended again.
        book.of(transfer).append(Json(bill));
    }
    if (transfer) {
        setShop(bill, u"OUTSHOP"_s, company, r.param(u"OutShopID"_s));
        setShop(bill, u"INSHOP"_s, company, r.param(u"InShopID"_s));
        bill.insert(u"SHOPID"_s, r.param(u"OutShopID"_s));
    } else {
        const QString shopId = r.param(u"shopid"_s);
        bill.insert(u"SHOPID"_s, shopId);
        bill.insert(u"SHOPNAME"_s, demo::shopNameIn(company, shopId));
    }
    // "List" arrives as JSON text. Text that does not parse falls back to an empty value and does
    // not refuse the save.
    fillGoods(bill, company, Json::parse(r.param(u"List"_s)).value_or(Json()).listValue(), transfer, book);
    bill.insert(u"REMARK"_s, r.param(u"remark"_s));
    bill.insert(u"BILLDATE"_s, r.hasParam(u"BillDate"_s) ? Json(r.param(u"BillDate"_s).toLongLong()) : Json());
    bill.insert(u"LASTTIME"_s, QDateTime::currentMSecsSinceEpoch());
    // Completing comes last because it reads the shops, the goods rows and the date written above;
    // any earlier, it would move the stock by the lines of the previous save.
    if (check)
        complete(book, bill, transfer, who);
    return LoopbackReply::ok(JsonMap{{u"BillId"_s, bill.value(u"BILLID"_s)}});
}

LoopbackReply cancel(Book& book, const demo::StatePtr& st, bool transfer, const LoopbackRequest& r)
{
    const auto bill = findBill(book, transfer, r.param(u"BillID"_s));
    if (!bill)
        return LoopbackReply::fail(u"单据不存在"_s);
    // This test is needed beside the next one: a voided bill still has ISCHECK set, so without it
    // a second void would pass and take the stock back twice.
    if (J::boolean(bill->value(u"ISCANCEL"_s)))
        return LoopbackReply::fail(u"单据已作废，不能重复作废"_s);
    if (!J::boolean(bill->value(u"ISCHECK"_s)))
        return LoopbackReply::fail(u"只有已审核的单据才能作废"_s);
    voidBill(book, *bill, transfer, demo::operatorName(*st, r));
    return LoopbackReply::ok();
}

// The shop's goods that the bill's "GoodsList" does not name, matching "FilterStr", with the shop's stock.
LoopbackReply uncounted(Book& book, const demo::StatePtr& st, const LoopbackRequest& r)
{
    const JsonMap company = companyOf(st, r);
    const QString shop = r.param(u"shopid"_s);
    const QString listed = r.param(u"GoodsList"_s);
    const QString filter = r.param(u"FilterStr"_s).trimmed();
    JsonList rows;
    for (const Json& g : company.value(u"goods"_s).listValue()) {
        const JsonMap goods = g.mapValue();
        if (J::integer(goods.value(u"GOODSMODE"_s)) != 0)
            continue;
        const QString id = J::str(goods.value(u"ID"_s));
        // The ids on the bill come in single quotes, as in the shop filter, so goods 1 are not
        // taken for listed because 11 is.
        if (listed.contains(u'\'' + id + u'\''))
            continue;
        if (!filter.isEmpty() && !J::str(goods.value(u"NAME"_s)).contains(filter)
            && !J::str(goods.value(u"CODE"_s)).contains(filter))
            continue;
        JsonMap row = demo::goodsRow(goods, shop);
        rows.append(Json(row));
    }
    // Pages work as in the bill lists, but the page is the reply itself here, not wrapped in
    // "PageData".
    const qint64 page = std::max<qint64>(1, r.param(u"PN"_s).toLongLong());
    JsonList out;
    for (qint64 i = (page - 1) * kPageSize; i < std::min<qint64>(rows.size(), page * kPageSize); ++i)
        out.append(rows.at(i));
    const qint64 total = rows.size();
    const qint64 pages = std::max<qint64>(1, (total + kPageSize - 1) / kPageSize);
    return LoopbackReply::ok(JsonMap{{u"PN"_s, page},
                                     {u"PageNumber"_s, pages},
                                     {u"PageSize"_s, kPageSize},
                                     {u"TotalNumber"_s, total},
                                     {u"DataArr"_s, out}});
}

} // namespace

namespace demo {

void installStockBillHandlers(LoopbackServer& server, const StatePtr& st)
{
    // Each handler's lambda holds this pointer, so the book lives as long as the handlers do, and
    // bills saved by one request are there for the next.
    auto book = std::make_shared<Book>();
    book->st = st;
    // Runs at installation and changes the shared stock through the completed bills, so other
    // areas see the stock after these movements.
    seed(*book, st);
    // The interface codes of the two kinds. The same four functions serve both, told apart by the
    // flag alone.
    const struct
    {
        bool transfer;
        QString list, detail, save, voidCode;
    } kinds[] = {{false, u"21002030220"_s, u"21002030220_01"_s, u"21002030221"_s, u"21002030223"_s},
                 {true, u"21002030250"_s, u"21002030251"_s, u"21002030252"_s, u"21002030253"_s}};
    for (const auto& k : kinds) {
        // Copied into a local so that the lambdas capture the value; the table itself is gone once
        // this function returns.
        const bool transfer = k.transfer;
        server.on(k.list, [book, st, transfer](const LoopbackRequest& r) { return list(*book, st, transfer, r); });
        server.on(k.detail, [book, transfer](const LoopbackRequest& r) { return detail(*book, transfer, r); });
        server.on(k.save, [book, st, transfer](const LoopbackRequest& r) { return save(*book, st, transfer, r); });
        server.on(k.voidCode,
                  [book, st, transfer](const LoopbackRequest& r) { return cancel(*book, st, transfer, r); });
    }
    server.on(u"21002030222"_s, [book, st](const LoopbackRequest& r) { return uncounted(*book, st, r); });
}

} // namespace demo
