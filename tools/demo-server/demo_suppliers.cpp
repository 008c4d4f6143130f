// The demo's answers for suppliers and their reconciliation. Suppliers live in the run's state,
// seeded from suppliers.json per company, so saves and deletes show in the next list. A supplier's
// statement and balance are the purchase bills of the books that name it (demo_purchase.cpp).
#include "demo_ledger.h"

#include "core/model/j.h"
#include "server/loopback_server.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Answers the supplier list, save, delete, reconciliation and statement calls from records held in
// the run's state. Each handler finds the area of the request's company and works on the supplier
// list inside it. Nothing is written back after an edit, so the code depends on JsonMap and
// JsonList handles sharing their contents with the state. Balances are worked out anew on each
// call: the supplier's bills are replayed in order of completion from the opening balance, and the
// list, reconciliation, statement and balance lookup all read that replay.
constexpr qint64 kPageSize = 20;

// Rounds to two decimals with halves going away from zero: 12.346 becomes 1234.6, then 1235, then
// 12.35.
double money2(double v)
{
    return std::round(v * 100) / 100;
}

// A page number that is missing or not a number parses as 0 and is raised to 1, as is a negative
// one, so page() never starts at a negative index.
qint64 pageOf(const LoopbackRequest& r)
{
    return std::max<qint64>(1, r.param(u"PN"_s).toLongLong());
}

// The supplier area of the request's company: "suppliers", "nextId".
JsonMap areaOf(const demo::StatePtr& st, const LoopbackRequest& r)
{
    // A request that resolves to no company is not refused: it gets the area kept under the empty
    // id.
    const auto company = demo::companyOfShop(st->companies, r);
    const QString id = company ? J::str(company->value(u"CompanyID"_s)) : QString();
    // This has to be a reference, so that replacing a value that is not a map lands in the run's
    // state and not in a local copy.
    Json& all = st->data[u"suppliers"_s];
    if (!all.isMap())
        all = Json(JsonMap());
    JsonMap byCompany = all.mapValue();
    if (!byCompany.value(id).isMap())
        byCompany.insert(id, JsonMap{{u"suppliers"_s, JsonList()}});
    return byCompany.value(id).mapValue();
}

// A missing list is first stored in the area and then read back, so what a caller appends or
// removes acts on the area's own list.
JsonList suppliersOf(JsonMap& area)
{
    if (!area.value(u"suppliers"_s).isList())
        area.insert(u"suppliers"_s, JsonList());
    return area.value(u"suppliers"_s).listValue();
}

// Gives the position of the first record with this id, or -1, which callers must check before they
// use it as an index.
qsizetype indexOf(const JsonList& list, const QString& id)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (J::str(list.at(i).mapValue().value(u"ID"_s)) == id)
            return i;
    return -1;
}

bool matches(const JsonMap& s, const QString& filter)
{
    return filter.isEmpty() || J::str(s.value(u"NAME"_s)).contains(filter, Qt::CaseInsensitive)
        || J::str(s.value(u"CODE"_s)).contains(filter, Qt::CaseInsensitive);
}

// PageNumber is the count of pages and PN the page asked for. With 45 rows there are (45 + 19) /
// 20 = 3 pages, and page 3 holds indexes 40 to 44, numbered 41 to 45. No rows still count as one
// page, and a page past the end returns an empty DataArr. pn must be at least 1.
JsonMap page(const QList<JsonMap>& rows, qint64 pn)
{
    const qint64 total = rows.size();
    const qint64 pages = std::max<qint64>(1, (total + kPageSize - 1) / kPageSize);
    JsonList out;
    for (qint64 i = (pn - 1) * kPageSize; i < std::min(total, pn * kPageSize); ++i) {
        // RN goes into a copy, so the numbering of one answer does not end up in the caller's row.
        JsonMap row = rows.at(i).shallowCopy();
        row.insert(u"RN"_s, i + 1);
        out.append(row);
    }
    return JsonMap{{u"PageNumber"_s, pages},
                   {u"PN"_s, pn},
                   {u"PageSize"_s, kPageSize},
                   {u"TotalNumber"_s, total},
                   {u"DataArr"_s, out}};
}

struct Bill
{
    // The statement row as it is sent out; its CURRMONEY is the balance after the bill.
    JsonMap row;
    // The completion time in milliseconds, used to sort and to test date ranges.
    qint64 at = 0;
    double before = 0; // the balance before the bill
};

// The supplier's purchase-in and return bills of the books that were completed and not voided,
// the seeded ones included, oldest first: each raises what the shop owes by its amount less what
// was paid on it, a return lowers it. Only bills completed before `until` count.
QList<Bill> billsOf(const JsonMap& supplier, qint64 until = std::numeric_limits<qint64>::max())
{
    QList<JsonMap> done;
    // The limit is exclusive: a bill completed exactly at `until` is left out.
    for (const JsonMap& bill : J::mapList(supplier.value(u"PURCHASES"_s)))
        if (J::boolean(bill.value(u"ISCHECK"_s)) && !J::boolean(bill.value(u"ISCANCEL"_s))
            && J::integer(bill.value(u"CHECKTIME"_s)) < until)
            done.append(bill);
    // The running balance depends on this order; bills completed at the same moment keep their
    // stored order.
    std::stable_sort(done.begin(), done.end(), [](const JsonMap& a, const JsonMap& b) {
        return J::integer(a.value(u"CHECKTIME"_s)) < J::integer(b.value(u"CHECKTIME"_s));
    });
    QList<Bill> bills;
    double balance = J::dbl(supplier.value(u"FIRSTMONEY"_s));
    for (const JsonMap& bill : done) {
        // Returns are told from purchases only by the prefix of their BILLID.
        const bool back = J::str(bill.value(u"BILLID"_s)).startsWith(u"CGTH"_s);
        const double total = J::dbl(bill.value(u"TOTALMONEY"_s));
        const double pay = J::dbl(bill.value(u"PAYMONEY"_s));
        Bill b;
        b.before = balance;
        // From an opening 100, a purchase of 50 with 20 paid gives 130; a return of 30 with 10
        // paid back then gives 110. Rounding at each step keeps floating-point error from building
        // up over many bills.
        balance = money2(back ? balance - total + pay : balance + total - pay);
        b.at = J::integer(bill.value(u"CHECKTIME"_s));
        b.row = JsonMap{{u"BILLDATE"_s, b.at},
                        {u"BILLNO"_s, bill.value(u"BILLNO"_s)},
                        {u"BILLTYPENAME"_s, back ? u"采购退货"_s : u"采购进货"_s},
                        {u"BILLTYPE"_s, back},
                        {u"CURRMONEY"_s, balance},
                        {u"GOODSMONEY"_s, bill.value(u"GOODSMONEY"_s)},
                        {u"TOTALMONEY"_s, total},
                        {u"FAVORMONEY"_s, bill.value(u"FAVORMONEY"_s)},
                        {u"PAYMONEY"_s, pay},
                        {u"OTHERMONEY"_s, bill.value(u"OTHERMONEY"_s)},
                        {u"SHOPNAME"_s, bill.value(u"SHOPNAME"_s)},
                        {u"REMARK"_s, bill.value(u"REMARK"_s)}};
        if (!bill.value(u"PAYTYPENAME"_s).isNull())
            b.row.insert(u"PAYTYPENAME"_s, bill.value(u"PAYTYPENAME"_s));
        bills.append(b);
    }
    return bills;
}

// The reconciliation row: the record with its running totals.
JsonMap accountOf(const JsonMap& supplier)
{
    // The copy matters: removing PURCHASES from the supplier itself would drop its bills from the
    // state.
    JsonMap row = supplier.shallowCopy();
    row.remove(u"PURCHASES"_s);
    double in = 0, inPay = 0, out = 0, outPay = 0;
    double balance = J::dbl(supplier.value(u"FIRSTMONEY"_s));
    qint64 last = 0;
    for (const Bill& b : billsOf(supplier)) {
        const bool back = J::boolean(b.row.value(u"BILLTYPE"_s));
        (back ? out : in) += J::dbl(b.row.value(u"TOTALMONEY"_s));
        (back ? outPay : inPay) += J::dbl(b.row.value(u"PAYMONEY"_s));
        // Each bill already carries the running balance, so the last one stands; without bills the
        // opening balance remains.
        balance = J::dbl(b.row.value(u"CURRMONEY"_s));
        last = b.at;
    }
    row.insert(u"PURCHASEMONEY"_s, money2(in));
    row.insert(u"PAYMONEY"_s, money2(inPay));
    row.insert(u"RETURNGOODSMONEY"_s, money2(out));
    row.insert(u"RETURNPAYMONEY"_s, money2(outPay));
    row.insert(u"CURRMONEY"_s, money2(balance));
    // Zero means no bill was counted, and LASTTIME is then left as the record has it.
    if (last)
        row.insert(u"LASTTIME"_s, last);
    return row;
}

// The codes are those the reconciliation filter sends as its type: 1 settled, 2 the shop owes the
// supplier, 3 the balance is below zero. Anything under half a cent either way counts as settled.
int settlementOf(const JsonMap& account)
{
    const double balance = J::dbl(account.value(u"CURRMONEY"_s));
    if (std::abs(balance) < 0.005)
        return 1;
    return balance > 0 ? 2 : 3;
}

} // namespace

namespace demo {

// Reads without creating an area, unlike areaOf. An empty id finds nothing, even if a record has
// no ID.
std::optional<JsonMap> supplierOf(DemoService::State& st, const QString& companyId, const QString& supplierId)
{
    const JsonMap area = st.data.value(u"suppliers"_s).mapValue().value(companyId).mapValue();
    for (const Json& s : area.value(u"suppliers"_s).listValue())
        if (!supplierId.isEmpty() && J::str(s.mapValue().value(u"ID"_s)) == supplierId)
            return s.mapValue();
    return std::nullopt;
}

// Gives the balance after the last bill completed before `before`, or after all bills when it is
// not set. A supplier without such bills has its opening balance; an unknown supplier gives
// nullopt, which callers must tell apart from a balance of zero.
std::optional<double> supplierBalance(DemoService::State& st, const QString& companyId, const QString& supplierId,
                                      std::optional<qint64> before)
{
    const std::optional<JsonMap> supplier = supplierOf(st, companyId, supplierId);
    if (!supplier)
        return std::nullopt;
    const QList<Bill> bills = billsOf(*supplier, before.value_or(std::numeric_limits<qint64>::max()));
    return bills.isEmpty() ? money2(J::dbl(supplier->value(u"FIRSTMONEY"_s)))
                           : J::dbl(bills.last().row.value(u"CURRMONEY"_s));
}

void installSupplierHandlers(LoopbackServer& server, const StatePtr& st)
{
    server.on(u"21002061101"_s, [st](const LoopbackRequest& r) {
        JsonMap area = areaOf(st, r);
        const QString filter = r.param(u"FilterStr"_s);
        const auto company = demo::companyOfShop(st->companies, r);
        const QString companyId = company ? J::str(company->value(u"CompanyID"_s)) : QString();
        QList<JsonMap> rows;
        for (const Json& s : suppliersOf(area))
            if (matches(s.mapValue(), filter)) {
                // PURCHASES is taken off a copy, since the stored record needs its bills for the
                // next balance.
                JsonMap row = s.mapValue().shallowCopy();
                row.remove(u"PURCHASES"_s);
                // What is owed now, as the statement ends: the opening balance and the bills since.
                if (const auto balance = supplierBalance(*st, companyId, J::str(row.value(u"ID"_s))))
                    row.insert(u"CURRMONEY"_s, *balance);
                rows.append(row);
            }
        return LoopbackReply::ok(page(rows, pageOf(r)));
    });

    server.on(u"21002061102"_s, [st](const LoopbackRequest& r) {
        JsonMap area = areaOf(st, r);
        JsonList list = suppliersOf(area);
        const QString id = r.param(u"Id"_s);
        const QString code = r.param(u"Code"_s);
        if (code.trimmed().isEmpty() || r.param(u"Name"_s).trimmed().isEmpty())
            return LoopbackReply::fail(u"编码和名称不能为空"_s);
        // The record being edited is skipped by its id. A new supplier has an empty id, so a match
        // with any stored supplier's code refuses it. The comparison is exact, including case.
        for (const Json& s : list)
            if (J::str(s.mapValue().value(u"CODE"_s)) == code && J::str(s.mapValue().value(u"ID"_s)) != id)
                return LoopbackReply::fail(u"供应商编码已存在"_s);
        JsonMap record;
        if (id.isEmpty()) {
            // A reference, so the raised counter stays in the area. It starts at 1 and only goes
            // up, so ids run NEW1, NEW2 and a deleted one is not handed out again.
            Json& next = area[u"nextId"_s];
            const qint64 n = next.isInt() ? next.intValue() : 1;
            next = Json(n + 1);
            record.insert(u"ID"_s, u"NEW"_s + QString::number(n));
            // The record joins the list while it holds only its ID; the fields set below reach the
            // list through the shared handle.
            list.append(record);
        } else {
            const qsizetype i = indexOf(list, id);
            if (i < 0)
                return LoopbackReply::fail(u"供应商不存在"_s);
            record = list.at(i).mapValue();
        }
        const std::pair<const char16_t*, const char16_t*> fields[] = {
            {u"CODE", u"Code"},       {u"NAME", u"Name"},
            {u"LINKER", u"Linker"},   {u"LINKERPHONENO", u"Linkerphoneno"},
            {u"REMARK", u"Remark"},   {u"ADDRESS", u"Address"},
            {u"TEL", u"Tel"},         {u"FAX", u"Fax"},
            {u"PHONENO", u"Phoneno"}, {u"EMAIL", u"Email"},
            {u"QQ", u"Qq"},           {u"WEIXIN", u"Weixin"}};
        // An edit overwrites each of these fields from the request; there is no partial update.
        for (const auto& [key, param] : fields)
            record.insert(QString::fromUtf16(key), r.param(QString::fromUtf16(param)));
        record.insert(u"ISSTOP"_s, r.param(u"IsStop"_s) == u"true"_s);
        // Text that is not a number becomes 0. As each replay starts from this amount, changing it
        // shifts all of the supplier's later balances.
        record.insert(u"FIRSTMONEY"_s, money2(r.param(u"FirstMoney"_s).toDouble()));
        return LoopbackReply::ok();
    });

    server.on(u"21002061103"_s, [st](const LoopbackRequest& r) {
        JsonMap area = areaOf(st, r);
        JsonList list = suppliersOf(area);
        const qsizetype i = indexOf(list, r.param(u"ID"_s));
        if (i < 0)
            return LoopbackReply::fail(u"供应商不存在"_s);
        // The supplier's bills go with it, as they are kept inside its record.
        list.removeAt(i);
        return LoopbackReply::ok();
    });

    server.on(u"21002061111"_s, [st](const LoopbackRequest& r) {
        JsonMap area = areaOf(st, r);
        const QString filter = r.param(u"filter"_s);
        // A missing or unreadable type parses as 0, which lists suppliers of any settlement.
        const int type = r.param(u"type"_s).toInt();
        const JsonList list = suppliersOf(area);
        QList<JsonMap> rows;
        for (qsizetype i = 0; i < list.size(); ++i) {
            const JsonMap s = list.at(i).mapValue();
            if (!matches(s, filter))
                continue;
            const JsonMap account = accountOf(s);
            if (type == 0 || settlementOf(account) == type)
                rows.append(account);
        }
        return LoopbackReply::ok(page(rows, pageOf(r)));
    });

    server.on(u"21002061111_01"_s, [st](const LoopbackRequest& r) {
        JsonMap area = areaOf(st, r);
        const JsonList list = suppliersOf(area);
        const qsizetype index = indexOf(list, r.param(u"supplierId"_s));
        if (index < 0)
            return LoopbackReply::fail(u"供应商不存在"_s);
        const JsonMap supplier = list.at(index).mapValue();
        // Whole days: the page sends the first moment of the last chosen day as the end, or the
        // moment it opened, and a bill of later today belongs to the range all the same.
        const qint64 from = QDateTime::fromMSecsSinceEpoch(r.param(u"beginDate"_s).toLongLong())
                                .date()
                                .startOfDay()
                                .toMSecsSinceEpoch();
        const qint64 to =
            QDateTime::fromMSecsSinceEpoch(r.param(u"endDate"_s).toLongLong()).date().endOfDay().toMSecsSinceEpoch();
        // Both start at the opening balance, which is the answer for a supplier without bills up
        // to the end of the range.
        double first = J::dbl(supplier.value(u"FIRSTMONEY"_s)), last = first;
        double in = 0, inPay = 0, out = 0, outPay = 0;
        bool before = true;
        QList<JsonMap> rows;
        for (const Bill& b : billsOf(supplier)) {
            if (b.at < from) {
                // Bills before the range only carry the balance forward, so a range without bills
                // opens and closes on the same amount. If earlier bills leave 130 and a return
                // inside the range brings it to 110, FIRSTMONEY is 130 and LASTMONEY 110.
                first = last = J::dbl(b.row.value(u"CURRMONEY"_s));
                continue;
            }
            // Stopping here relies on billsOf returning the oldest bill first.
            if (b.at > to)
                break;
            if (before)
                first = b.before;
            before = false;
            const bool back = J::boolean(b.row.value(u"BILLTYPE"_s));
            (back ? out : in) += J::dbl(b.row.value(u"TOTALMONEY"_s));
            (back ? outPay : inPay) += J::dbl(b.row.value(u"PAYMONEY"_s));
            last = J::dbl(b.row.value(u"CURRMONEY"_s));
            rows.prepend(b.row); // newest first
        }
        JsonMap answer = page(rows, pageOf(r));
        // These totals cover the whole date range, not just the rows of the page returned.
        answer.insert(u"TotalObj"_s,
                      JsonMap{{u"FIRSTMONEY"_s, money2(first)},
                              {u"INTOTALMONEY"_s, money2(in)},
                              {u"INPAYMONEY"_s, money2(inPay)},
                              {u"OUTTOTALMONEY"_s, money2(out)},
                              {u"OUTPAYMONEY"_s, money2(outPay)},
                              {u"LASTMONEY"_s, money2(last)}});
        return LoopbackReply::ok(answer);
    });
}

} // namespace demo
