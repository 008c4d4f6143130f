// The demo's answers for purchase-in and purchase-return bills: lists by date, shop, state and
// supplier text, a bill with its goods, saves (held or completed), voids, and the pay accounts of
// the bill editor. Completing a bill moves the goods' stock and the supplier's balance; voiding
// undoes both. Everything lives in memory for the run.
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

constexpr qint64 kPageSize = 20;
constexpr int kSeededBills = 30;
constexpr int kSeededDays = 40;

// One direction of the trade: the four request codes its handlers answer, the prefix of its bill
// IDs and numbers, and isIn, which picks the list in the book and the sign of the stock movement.
struct Kind
{
    bool isIn;
    QString list, detail, save, voidCode, prefix;
};

const Kind kIn{true, u"21002030230"_s, u"21002030231"_s, u"21002030232"_s, u"21002030233"_s, u"CGRK"_s};
const Kind kOut{false, u"21002030240"_s, u"21002030241"_s, u"21002030242"_s, u"21002030243"_s, u"CGTH"_s};

struct Book
{
    demo::StatePtr st; // the books: stock, journal and the suppliers
    JsonList inBills;
    JsonList outBills;
    // Both kinds draw on this one count, and bills saved later continue where seeding stopped, so
    // no bill ID is given twice in a run.
    int serial = 0;
    JsonList& of(const Kind& k) { return k.isIn ? inBills : outBills; }
};

// Rounds to two decimals, for example 10.126 to 1012.6, then 1013, then 10.13.
double money(double v)
{
    return std::round(v * 100) / 100;
}

// A request that belongs to no company gives an empty map, so callers go on without a null check.
JsonMap companyOf(const demo::StatePtr& st, const LoopbackRequest& r)
{
    return demo::companyOfShop(st->companies, r).value_or(JsonMap());
}

// The stock a bill moves, a journal row per line; a void moves it back.
void moveStock(Book& book, const JsonMap& company, const JsonMap& bill, bool isIn, double sign, const QString& who)
{
    // Completing a dated bill passes the bill's own date, which puts seeded movements in the past.
    // A void or an undated bill passes 0.
    const qint64 at = sign > 0 && J::integer(bill.value(u"BILLDATE"_s)) ? J::integer(bill.value(u"BILLDATE"_s)) : 0;
    for (const JsonMap& line : J::mapList(bill.value(u"GOODSLIST"_s))) {
        // Direction and sign multiply: 5 pieces bought give +5 and voiding that gives -5, while 5
        // pieces returned give -5 and voiding that gives +5.
        const double qty = J::dbl(line.value(u"QTY"_s)) * (isIn ? 1 : -1) * sign;
        const QString name = isIn ? u"采购入库"_s : u"采购退货"_s;
        demo::moveStock(*book.st, company,
                        {J::str(bill.value(u"SHOPID"_s)), J::str(line.value(u"GOODSID"_s)), qty, isIn ? 1 : 5,
                         sign > 0 ? name : name + u"作废"_s, J::str(bill.value(u"BILLNO"_s)), who, at,
                         J::dbl(line.value(u"PRICE"_s))});
    }
}

// Completes a bill: its stock moves, and with a supplier the bill joins the supplier's statement,
// keeping the supplier's balance before it. A seeded bill was completed when it is dated; its
// balance before is filled in once every seeded bill is in the books (settleSeeded).
void complete(Book& book, const JsonMap& company, JsonMap bill, bool isIn, const QString& who, bool seeded = false)
{
    // The bill comes in by value, yet callers expect these inserts in the bill they hold: the code
    // counts on copies of a JsonMap sharing their content.
    bill.insert(u"ISCHECK"_s, true);
    const QString cid = J::str(company.value(u"CompanyID"_s));
    const QString sid = J::str(bill.value(u"SUPPLIERID"_s));
    // Without a known supplier the bill gets no CHECKTIME and joins no statement, but its stock
    // still moves.
    if (std::optional<JsonMap> supplier = demo::supplierOf(*book.st, cid, sid)) {
        // Taken before the bill is appended below, otherwise the balance before it would already
        // include it.
        if (!seeded)
            bill.insert(u"CURRMONEY"_s, demo::supplierBalance(*book.st, cid, sid).value_or(0));
        bill.insert(u"CHECKTIME"_s,
                    seeded ? J::integer(bill.value(u"BILLDATE"_s)) : QDateTime::currentMSecsSinceEpoch());
        // The first completed bill of a supplier creates the list that the append below needs.
        if (!supplier->value(u"PURCHASES"_s).isList())
            supplier->insert(u"PURCHASES"_s, JsonList());
        // The statement has to hold the same bill as the book, because voiding just sets a flag on
        // the bill and does not search this list.
        supplier->value(u"PURCHASES"_s).listValue().append(Json(bill));
    }
    moveStock(book, company, bill, isIn, 1, who);
}

// The balance each seeded bill found, from the supplier's bills completed before it.
void settleSeeded(Book& book)
{
    // Bills that are held or have no supplier carry no CHECKTIME and are passed over. For the
    // others CHECKTIME is the cut-off given to the balance, so purchases and returns must both be
    // in the books by now.
    for (const JsonList& list : {book.inBills, book.outBills})
        for (JsonMap bill : J::mapList(Json(list)))
            if (bill.contains(u"CHECKTIME"_s))
                bill.insert(u"CURRMONEY"_s,
                            demo::supplierBalance(*book.st, J::str(bill.value(u"COMPANYID"_s)),
                                                  J::str(bill.value(u"SUPPLIERID"_s)),
                                                  J::integer(bill.value(u"CHECKTIME"_s)))
                                .value_or(0));
}

// Marked voided, the bill leaves the supplier's statement; its stock moves back.
void voidBill(Book& book, const JsonMap& company, JsonMap bill, bool isIn, const QString& who)
{
    // The same lines are moved with the sign turned, so the goods rows must still be those the
    // bill was completed with.
    moveStock(book, company, bill, isIn, -1, who);
    bill.insert(u"ISCANCEL"_s, true);
    bill.insert(u"CANCELERNAME"_s, who);
    bill.insert(u"CANCELTIME"_s, QDateTime::currentMSecsSinceEpoch());
    // The lists sort by this time, so a bill just voided comes first among the voided ones.
    bill.insert(u"LASTTIME"_s, QDateTime::currentMSecsSinceEpoch());
}

// Totals and the goods rows of a bill from the save's "List".
void fillGoods(JsonMap& bill, const JsonMap& company, const JsonList& list)
{
    // Seeding and saving both come through here, so the seeded lines use the same keys as the
    // request's lines.
    JsonList rows;
    double goodsMoney = 0;
    for (const JsonMap& item : J::mapList(Json(list))) {
        const QString id = J::str(item.value(u"GoodsID"_s));
        JsonMap row{
            {u"GOODSID"_s, id}, {u"QTY"_s, J::dbl(item.value(u"Qty"_s))}, {u"PRICE"_s, J::dbl(item.value(u"Price"_s))}};
        const qint64 produce = J::integer(item.value(u"ProduceDate"_s));
        // A production date of 0 means none was given and is stored as null.
        row.insert(u"PRODUCEDATE"_s, produce == 0 ? Json() : Json(produce));
        // Code and name are written into the row, so a bill can be shown without looking the goods
        // up again. Goods the company does not have leave a row with ID, quantity and price alone.
        for (const Json& g : company.value(u"goods"_s).listValue())
            if (J::str(g.mapValue().value(u"ID"_s)) == id) {
                row.insert(u"GOODSCODE"_s, g.mapValue().value(u"CODE"_s));
                row.insert(u"GOODSNAME"_s, g.mapValue().value(u"NAME"_s));
            }
        // The sum is rounded once at the end: three lines of 0.334 make 1.002 and then 1.00, where
        // rounding line by line would give 0.99.
        goodsMoney += J::dbl(row.value(u"QTY"_s)) * J::dbl(row.value(u"PRICE"_s));
        rows.append(Json(row));
    }
    bill.insert(u"GOODSLIST"_s, rows);
    bill.insert(u"GOODSMONEY"_s, money(goodsMoney));
}

void setSupplier(JsonMap& bill, Book& book, const JsonMap& company, const QString& supplierId)
{
    const auto found = demo::supplierOf(*book.st, J::str(company.value(u"CompanyID"_s)), supplierId);
    if (!found) {
        // Nulls are written instead of leaving the keys alone, so a held bill saved again without
        // a supplier loses the earlier one.
        for (const QString& k : {u"SUPPLIERID"_s, u"SUPPLIERCODE"_s, u"SUPPLIERNAME"_s})
            bill.insert(k, Json());
        return;
    }
    const JsonMap s = *found;
    bill.insert(u"SUPPLIERID"_s, s.value(u"ID"_s));
    bill.insert(u"SUPPLIERCODE"_s, s.value(u"CODE"_s));
    bill.insert(u"SUPPLIERNAME"_s, s.value(u"NAME"_s));
}

// An unknown ID gives an empty map, which callers turn into a null pay type on the bill.
JsonMap payTypeById(const demo::StatePtr& st, const QString& id)
{
    for (const Json& row : st->data.value(u"pay_types"_s).mapValue().value(u"List"_s).listValue())
        if (J::str(row.mapValue().value(u"ID"_s)) == id)
            return row.mapValue();
    return {};
}

// Seeds the bills of the retail company: spread over the last days, in all three states.
void seed(Book& book, const demo::StatePtr& st, const Kind& kind)
{
    const JsonMap purchase = st->data.value(u"purchase"_s).mapValue();
    for (const Json& c : st->companies) {
        const JsonMap company = c.mapValue();
        const QString cid = J::str(company.value(u"CompanyID"_s));
        const JsonList suppliers =
            st->data.value(u"suppliers"_s).mapValue().value(cid).mapValue().value(u"suppliers"_s).listValue();
        const JsonList goods = company.value(u"goods"_s).listValue();
        const JsonList shops = company.value(u"shops"_s).listValue();
        // Besides having nothing to show, an empty list here would make the remainders below
        // divide by zero.
        if (suppliers.isEmpty() || goods.isEmpty() || shops.isEmpty())
            continue;
        const JsonList remarks = purchase.value(u"remarks"_s).listValue();
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < kSeededBills; ++i) {
            // 7 and 40 share no factor, so the 30 bills get 30 different day offsets. Bill 6 goes
            // back 42 % 40 = 2 days and another 6 hours.
            const QDateTime when = now.addDays(-((i * 7) % kSeededDays)).addSecs(-3600 * (i % 9));
            const JsonMap shop = shops.at(i % shops.size()).mapValue();
            JsonMap bill;
            bill.insert(u"BILLID"_s, kind.prefix + u"-"_s + cid + u"-"_s + QString::number(++book.serial));
            // Seeded numbers end in 1000 to 1029, while saved bills count from above 5000, which
            // keeps the two apart on the same date.
            bill.insert(u"BILLNO"_s, kind.prefix + when.toString(u"yyyyMMdd"_s) + QString::number(1000 + i));
            bill.insert(u"COMPANYID"_s, cid);
            bill.insert(u"SHOPID"_s, shop.value(u"ID"_s));
            bill.insert(u"SHOPNAME"_s, shop.value(u"NAME"_s));
            bill.insert(u"USERNAME"_s, u"店长 王敏"_s);
            bill.insert(u"BILLDATE"_s, when.toMSecsSinceEpoch());
            bill.insert(u"LASTTIME"_s, when.toMSecsSinceEpoch());
            // Bills 9, 19 and 29 have no supplier; by the state rule below they are completed,
            // voided and held in turn.
            if (i % 10 == 9)
                setSupplier(bill, book, company, QString());
            else
                setSupplier(bill, book, company, J::str(suppliers.at(i % suppliers.size()).mapValue().value(u"ID"_s)));
            JsonList list;
            // One to four goods are tried, wrapping around the company's list. Those with another
            // GOODSMODE than 0 are skipped, so a bill can end up with fewer lines.
            for (int k = 0; k < 1 + i % 4; ++k) {
                const JsonMap g = goods.at((i * 3 + k) % goods.size()).mapValue();
                if (J::integer(g.value(u"GOODSMODE"_s)) != 0)
                    continue;
                list.append(Json(JsonMap{{u"GoodsID"_s, g.value(u"ID"_s)},
                                         {u"Qty"_s, 6 + (i + k) % 18},
                                         {u"Price"_s, g.value(u"PURPRICE"_s)},
                                         {u"ProduceDate"_s, 0}}));
            }
            fillGoods(bill, company, list);
            const double goodsMoney = J::dbl(bill.value(u"GOODSMONEY"_s));
            // For bill 0 with goods worth 200, the discount is 10 and the other cost 8, so the
            // total is 198.
            const double favor = i % 3 == 0 ? money(goodsMoney * 0.05) : 0;
            const double other = i % 5 == 0 ? 8 : 0;
            bill.insert(u"FAVORMONEY"_s, favor);
            bill.insert(u"OTHERMONEY"_s, other);
            bill.insert(u"TOTALMONEY"_s, money(goodsMoney - favor + other));
            // Every fourth bill stays unpaid, with a payment of 0 and a null pay type.
            const bool paid = i % 4 != 3;
            bill.insert(u"PAYMONEY"_s, paid ? J::dbl(bill.value(u"TOTALMONEY"_s)) : 0.0);
            const JsonMap pay = paid ? payTypeById(st, u"1"_s) : JsonMap();
            bill.insert(u"PAYTYPEID"_s, pay.isEmpty() ? Json() : pay.value(u"ID"_s));
            bill.insert(u"PAYTYPENAME"_s, pay.isEmpty() ? Json() : pay.value(u"NAME"_s));
            bill.insert(u"REMARK"_s, remarks.isEmpty() ? Json() : remarks.at(i % remarks.size()));
            bill.insert(u"ISCHECK"_s, false);
            bill.insert(u"ISCANCEL"_s, false);
            const int state = i % 3; // 0 completed, 1 voided, 2 held
            const QString who = u"店长 王敏"_s;
            // A voided bill is completed first, so that voiding it has a stock movement to take
            // back.
            if (state != 2)
                complete(book, company, bill, kind.isIn, who, true);
            if (state == 1)
                voidBill(book, company, bill, kind.isIn, who);
            book.of(kind).append(Json(bill));
        }
    }
}

// The void flag is tested first because a voided bill keeps ISCHECK from its completion. The
// results are the values the list request sends as Status.
int statusOf(const JsonMap& bill)
{
    if (J::boolean(bill.value(u"ISCANCEL"_s)))
        return 1;
    return J::boolean(bill.value(u"ISCHECK"_s)) ? 0 : 2;
}

LoopbackReply list(Book& book, const demo::StatePtr& st, const Kind& kind, const LoopbackRequest& r)
{
    const JsonMap company = companyOf(st, r);
    const QString cid = J::str(company.value(u"CompanyID"_s));
    // The range covers whole days: the presets send the current time for both ends of today.
    const QDate from = QDateTime::fromMSecsSinceEpoch(r.param(u"begindate"_s).toLongLong()).date();
    const QDate to = QDateTime::fromMSecsSinceEpoch(r.param(u"enddate"_s).toLongLong()).date();
    const QString shops = r.param(u"shopids"_s);
    // A Status that is not a number reads as 0 and lists the completed bills.
    const int status = r.param(u"Status"_s).toInt();
    const QString filter = r.param(u"filter"_s).trimmed();
    QList<JsonMap> rows;
    for (const Json& b : book.of(kind)) {
        const JsonMap bill = b.mapValue();
        const QDate day = QDateTime::fromMSecsSinceEpoch(J::integer(bill.value(u"BILLDATE"_s))).date();
        if (J::str(bill.value(u"COMPANYID"_s)) != cid || day < from || day > to || statusOf(bill) != status)
            continue;
        // The shop IDs arrive in single quotes. Searching with the quotes keeps shop 1 from being
        // found inside '12'; an empty parameter means no limit by shop.
        if (!shops.isEmpty() && !shops.contains(u'\'' + J::str(bill.value(u"SHOPID"_s)) + u'\''))
            continue;
        if (!filter.isEmpty() && !J::str(bill.value(u"SUPPLIERNAME"_s)).contains(filter)
            && !J::str(bill.value(u"SUPPLIERCODE"_s)).contains(filter))
            continue;
        rows.append(bill);
    }
    // The bill changed last comes first, whatever its bill date.
    std::sort(rows.begin(), rows.end(), [](const JsonMap& a, const JsonMap& b) {
        return J::integer(a.value(u"LASTTIME"_s)) > J::integer(b.value(u"LASTTIME"_s));
    });
    const qint64 page = std::max<qint64>(1, r.param(u"PN"_s).toLongLong());
    JsonList out;
    // Page 2 of 45 bills covers indexes 20 to 39, numbered 21 to 40 in RN. A page past the end
    // gives no rows.
    for (qint64 i = (page - 1) * kPageSize; i < std::min<qint64>(rows.size(), page * kPageSize); ++i) {
        // The copy keeps the stored bill whole, since the goods rows are dropped and the row
        // number added for the answer alone.
        JsonMap row = rows.at(i).shallowCopy();
        row.remove(u"GOODSLIST"_s);
        row.insert(u"RN"_s, i + 1);
        out.append(Json(row));
    }
    const qint64 total = rows.size();
    // Rounds up: 45 bills give 64 / 20 = 3 pages. No bills still count as one page.
    const qint64 pages = std::max<qint64>(1, (total + kPageSize - 1) / kPageSize);
    JsonMap pageData{{u"PN"_s, page},
                     {u"PageNumber"_s, pages},
                     {u"PageSize"_s, kPageSize},
                     {u"TotalNumber"_s, total},
                     {u"DataArr"_s, out}};
    return LoopbackReply::ok(JsonMap{{u"PageData"_s, pageData}});
}

// Looks in the list of one kind, so a return's ID is not found among the purchases. Saving and
// voiding change the stored bill through the map returned here.
std::optional<JsonMap> findBill(Book& book, const Kind& kind, const QString& id)
{
    for (const Json& b : book.of(kind))
        if (J::str(b.mapValue().value(u"BILLID"_s)) == id)
            return b.mapValue();
    return std::nullopt;
}

LoopbackReply detail(Book& book, const Kind& kind, const LoopbackRequest& r)
{
    const auto bill = findBill(book, kind, r.param(u"BillID"_s));
    if (!bill)
        return LoopbackReply::fail(u"单据不存在"_s);
    // A deep copy, because CHECKTIME is removed for the answer but must stay on the stored bill.
    JsonMap obj = bill->deepCopy();
    obj.remove(u"CHECKTIME"_s);
    const auto balance =
        demo::supplierBalance(*book.st, J::str(obj.value(u"COMPANYID"_s)), J::str(obj.value(u"SUPPLIERID"_s)));
    // This is the supplier's balance now, while CURRMONEY on the bill keeps the one from before
    // its completion. It is null when no balance is found.
    obj.insert(u"SUPPLIERCURRMONEY"_s, balance ? Json(*balance) : Json());
    return LoopbackReply::ok(JsonMap{{u"obj"_s, obj}});
}

LoopbackReply save(Book& book, const demo::StatePtr& st, const Kind& kind, const LoopbackRequest& r)
{
    const JsonMap company = companyOf(st, r);
    const bool check = r.param(u"IsCheck"_s) == u"true";
    const QString billId = r.param(u"billid"_s);
    // A supplier is required only to complete a bill; a held one may be saved without.
    if (check && r.param(u"supplierid"_s).isEmpty())
        return LoopbackReply::fail(u"请选择供应商"_s);
    const QString who = demo::operatorName(*st, r);
    const JsonList lines = Json::parse(r.param(u"List"_s)).value_or(Json()).listValue();
    // Goods cannot go back to the supplier beyond what the shop holds, however many lines name them.
    if (check && !kind.isIn) {
        // Quantities are added up per goods first: lines of 3 and 4 against a stock of 5 are
        // refused as 7, though each would fit alone. Nothing has been changed yet, so a refusal
        // leaves the books as they were.
        QHash<QString, double> returned;
        for (const JsonMap& line : J::mapList(Json(lines)))
            returned[J::str(line.value(u"GoodsID"_s))] += J::dbl(line.value(u"Qty"_s));
        for (const JsonMap& line : J::mapList(Json(lines))) {
            const QString goodsId = J::str(line.value(u"GoodsID"_s));
            const auto goods = demo::goodsIn(company, goodsId);
            // Goods the company does not have count as a stock of 0.
            const double held = goods ? demo::stockOf(*goods, r.param(u"shopid"_s)) : 0;
            if (returned.value(goodsId) > held)
                return LoopbackReply::fail(u"%1退货数量不能大于库存数量%2"_s.arg(
                    goods ? J::str(goods->value(u"NAME"_s)) : QString(), QString::number(held)));
        }
    }
    JsonMap bill;
    if (!billId.isEmpty()) {
        const auto found = findBill(book, kind, billId);
        if (!found)
            return LoopbackReply::fail(u"单据不存在"_s);
        // A completed bill has already moved stock and perhaps joined a statement, so changing its
        // lines would leave those out of step with it.
        if (J::boolean(found->value(u"ISCHECK"_s)) || J::boolean(found->value(u"ISCANCEL"_s)))
            return LoopbackReply::fail(u"单据已审核，不能修改"_s);
        bill = *found;
    } else {
        bill.insert(u"BILLID"_s,
                    kind.prefix + u"-"_s + J::str(company.value(u"CompanyID"_s)) + u"-"_s
                        + QString::number(++book.serial));
        // The serial was raised just above: after 60 seeded bills the first saved one gets 61, and
        // its number ends in 5061.
        bill.insert(u"BILLNO"_s,
                    kind.prefix + QDate::currentDate().toString(u"yyyyMMdd"_s) + QString::number(5000 + book.serial));
        bill.insert(u"COMPANYID"_s, company.value(u"CompanyID"_s));
        bill.insert(u"USERNAME"_s, who);
        bill.insert(u"ISCHECK"_s, false);
        bill.insert(u"ISCANCEL"_s, false);
        // The bill is stored before its remaining fields are set; the inserts below must reach the
        // stored one, as they do for a held bill found above.
        book.of(kind).append(Json(bill));
    }
    const QString shopId = r.param(u"shopid"_s);
    bill.insert(u"SHOPID"_s, shopId);
    bill.insert(u"SHOPNAME"_s, demo::shopNameIn(company, shopId));
    setSupplier(bill, book, company, r.param(u"supplierid"_s));
    fillGoods(bill, company, lines);
    bill.insert(u"REMARK"_s, r.param(u"remark"_s));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Without a BillDate the date is null, and completing then passes no date of the bill's own to
    // the stock journal.
    bill.insert(u"BILLDATE"_s, r.hasParam(u"BillDate"_s) ? Json(r.param(u"BillDate"_s).toLongLong()) : Json());
    bill.insert(u"LASTTIME"_s, now);
    bill.insert(u"FAVORMONEY"_s, money(r.param(u"favorMoney"_s).toDouble()));
    bill.insert(u"OTHERMONEY"_s, money(r.param(u"otherMoney"_s).toDouble()));
    bill.insert(u"PAYMONEY"_s, money(r.param(u"payMoney"_s).toDouble()));
    // Discount, other cost, payment and total are taken from the request; fillGoods works out the
    // goods money alone.
    bill.insert(u"TOTALMONEY"_s, money(r.param(u"totalMoney"_s).toDouble()));
    const JsonMap pay = payTypeById(st, r.param(u"payTypeID"_s));
    bill.insert(u"PAYTYPEID"_s, pay.isEmpty() ? Json() : pay.value(u"ID"_s));
    bill.insert(u"PAYTYPENAME"_s, pay.isEmpty() ? Json() : pay.value(u"NAME"_s));
    // Completing comes last because it reads the supplier, goods rows, shop and date set above.
    if (check)
        complete(book, company, bill, kind.isIn, who);
    return LoopbackReply::ok(JsonMap{{u"BillId"_s, bill.value(u"BILLID"_s)}});
}

LoopbackReply cancel(Book& book, const demo::StatePtr& st, const Kind& kind, const LoopbackRequest& r)
{
    const auto bill = findBill(book, kind, r.param(u"BillID"_s));
    if (!bill)
        return LoopbackReply::fail(u"单据不存在"_s);
    // Tested before ISCHECK, which stays true on a voided bill. Voiding twice would move the stock
    // back twice.
    if (J::boolean(bill->value(u"ISCANCEL"_s)))
        return LoopbackReply::fail(u"单据已作废，不能重复作废"_s);
    if (!J::boolean(bill->value(u"ISCHECK"_s)))
        return LoopbackReply::fail(u"只有已审核的单据才能作废"_s);
    voidBill(book, companyOf(st, r), *bill, kind.isIn, demo::operatorName(*st, r));
    return LoopbackReply::ok();
}

} // namespace

namespace demo {

void installPurchaseHandlers(LoopbackServer& server, const StatePtr& st)
{
    // The handlers share ownership of the book, so it lives on after this function returns.
    auto book = std::make_shared<Book>();
    book->st = st;
    for (const Kind& kind : {kIn, kOut}) {
        seed(*book, st, kind);
        // The handlers capture kind by value, since the loop's reference ends with the loop.
        server.on(kind.list, [book, st, kind](const LoopbackRequest& r) { return list(*book, st, kind, r); });
        server.on(kind.detail, [book, kind](const LoopbackRequest& r) { return detail(*book, kind, r); });
        server.on(kind.save, [book, st, kind](const LoopbackRequest& r) { return save(*book, st, kind, r); });
        server.on(kind.voidCode, [book, st, kind](const LoopbackRequest& r) { return cancel(*book, st, kind, r); });
    }
    // Runs after both kinds are seeded, because a return can be older than a purchase and so count
    // in the balance that purchase found.
    settleSeeded(*book);
    // The pay accounts of the purchase bills, system types included; the editor hides what it must.
    server.on(u"21002060306_v2"_s, [st](const LoopbackRequest& r) {
        return LoopbackReply::ok(demo::payAccountPage(*st, r.param(u"PN"_s).toLongLong()));
    });
}

} // namespace demo
