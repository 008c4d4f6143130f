// The demo's answers for the report pages: checkout, voided bills, shop balance with its pay-type
// takings, business overview, balance inquiry, registrations and recharges. Rows are read from
// the books: a month of history bills is added to them here, so a bill voided from a report
// reads voided on the next load.
#include "demo_ledger.h"

#include "core/model/j.h"
#include "server/goods_query.h"
#include "server/loopback_server.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <algorithm>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace demo {

namespace {

// The item at i, null past the end.
Json itemAt(const JsonList& list, qsizetype i)
{
    // Guards the index, so an empty configuration list yields a null item instead of a read out of
    // bounds.
    return i >= 0 && i < list.size() ? list.at(i) : Json();
}

JsonMap config(const StatePtr& st)
{
    return st->data.value(u"report_pages"_s).mapValue();
}

// The server counts days: a range of one moment is that moment's whole day.
struct Range
{
    // Both ends are included and compared as local days, so the time of day in a request has no
    // effect. With any set, the two dates are not looked at.
    QDate begin, end;
    bool any = true;
    bool holds(qint64 ms) const
    {
        if (any)
            return true;
        const QDate d = QDateTime::fromMSecsSinceEpoch(ms).date();
        return d >= begin && d <= end;
    }
};

Range rangeOf(const LoopbackRequest& r)
{
    // Both dates are needed to limit the range; with just one of them the other is ignored and the
    // range holds every moment.
    if (!r.hasParam(u"BeginDate"_s) || !r.hasParam(u"EndDate"_s))
        return {};
    return {QDateTime::fromMSecsSinceEpoch(r.param(u"BeginDate"_s).toLongLong()).date(),
            QDateTime::fromMSecsSinceEpoch(r.param(u"EndDate"_s).toLongLong()).date(), false};
}

// The bills of the shops and days a request asks for, newest first.
QList<JsonMap> billsFor(const StatePtr& st, const LoopbackRequest& r, const QString& shopKey,
                        const std::function<bool(const JsonMap&)>& keep)
{
    // Walks the ledger from its end and then sorts stably by time, newest first. Bills with equal
    // times therefore keep the reversed order, the one booked last on top. The keep test lets each
    // report choose its kinds of bill and decide about voided ones.
    const QStringList shops = shopsOfRequest(r, shopKey);
    const Range range = rangeOf(r);
    QList<JsonMap> out;
    const JsonList all = bills(*st);
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        const JsonMap b = all.at(i).mapValue();
        if (shops.contains(shopOfBill(*st, b)) && range.holds(billTime(b)) && keep(b))
            out << b;
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const JsonMap& a, const JsonMap& b) { return billTime(a) > billTime(b); });
    return out;
}

// Pages count from 1. An absent, zero or unreadable PN reads as the first page.
qint64 pageOf(const LoopbackRequest& r)
{
    return std::max<qint64>(1, r.param(u"PN"_s).toLongLong());
}

// Takes the full list of rows and cuts out the page asked for. Callers work out their counts and
// totals from the full list, so those figures stay the same from page to page. The size is held at
// 1 or more, whatever the configuration says.
JsonMap paged(const StatePtr& st, const JsonList& rows, const LoopbackRequest& r)
{
    const qint64 size = std::max<qint64>(1, J::integer(config(st).value(u"pageSize"_s)));
    JsonMap data;
    data.insert(u"PageData"_s, GoodsQuery::page(rows, pageOf(r), size));
    return data;
}

double money(const JsonMap& b, const QString& key)
{
    return J::dbl(b.value(key));
}

JsonMap checkoutRow(const JsonMap& b, qint64 rn)
{
    JsonMap row;
    row.insert(u"RN"_s, rn);
    row.insert(u"BILLID"_s, b.value(u"BILLID"_s));
    row.insert(u"DATESTR"_s, b.value(u"WRITETIME"_s));
    row.insert(u"BILLTYPENAME"_s, b.value(u"BILLTYPENAME"_s));
    row.insert(u"GETINTEGRAL"_s, b.value(u"GETINTEGRAL"_s));
    row.insert(u"PAYMONEY"_s, b.value(u"PAYMONEY"_s));
    row.insert(u"PAYTYPENAME"_s, b.value(u"PAYTYPENAME"_s));
    // The price before deductions is built back from its parts: 90 paid, 10 taken off, a coupon of
    // 5 and points worth 1 give 106.
    row.insert(u"TOTALMONEY"_s,
               cents(money(b, u"PAYMONEY"_s) + money(b, u"FAVORMONEY"_s) + money(b, u"COUPONMONEY"_s)
                     + money(b, u"INTEGRALMONEY"_s)));
    row.insert(u"FAVORMONEY"_s, b.value(u"FAVORMONEY"_s));
    // These fields are left out of the row when empty, so a reader must allow for their absence.
    for (const QString& key : {u"COUPONNO"_s, u"VIPCODE"_s, u"REMARK"_s})
        if (!J::str(b.value(key)).isEmpty())
            row.insert(key, b.value(key));
    row.insert(u"COUPONMONEY"_s, b.value(u"COUPONMONEY"_s));
    row.insert(u"PAYINTEGRAL"_s, b.value(u"PAYINTEGRAL"_s));
    row.insert(u"INTEGRALMONEY"_s, b.value(u"INTEGRALMONEY"_s));
    // A bill with no member name belongs to a walk-in guest and is labelled as one.
    row.insert(u"VIPNAME"_s, b.value(u"VIPNAME"_s).isNull() ? Json(u"散客"_s) : b.value(u"VIPNAME"_s));
    row.insert(u"WRITERNAME"_s, b.value(u"USERNAME"_s));
    if (!J::str(b.value(u"COMMISSIONREMARK"_s)).isEmpty())
        row.insert(u"SALEREMARK"_s, b.value(u"COMMISSIONREMARK"_s));
    row.insert(u"IMAGECOUNT"_s, J::integer(b.value(u"IMAGECOUNT"_s)));
    return row;
}

JsonMap rechargeRow(const StatePtr& st, const JsonMap& b, qint64 rn)
{
    JsonMap row;
    row.insert(u"RN"_s, rn);
    row.insert(u"BILLID"_s, b.value(u"BILLID"_s));
    row.insert(u"VIPNAME"_s, b.value(u"VIPNAME"_s));
    row.insert(u"VIPCODE"_s, b.value(u"VIPCODE"_s));
    // The picture comes from the member's present record, not from the bill. When no member is
    // found the row carries an empty text, so the field is there either way.
    const std::optional<JsonMap> member = memberOf(*st, J::str(b.value(u"VIPID"_s)));
    row.insert(u"IMAGEURL"_s, member ? member->value(u"IMAGEURL"_s) : Json(u""_s));
    row.insert(u"ADDMONEY"_s, b.value(u"ADDMONEY"_s));
    row.insert(u"ADDMONEYTYPE"_s, b.value(u"ADDMONEYTYPE"_s).isNull() ? Json(u"充值"_s) : b.value(u"ADDMONEYTYPE"_s));
    row.insert(u"GIFTMONEY"_s, b.value(u"GIFTMONEY"_s));
    row.insert(u"PAYTYPENAME"_s, b.value(u"PAYTYPENAME"_s));
    row.insert(u"GETINTEGRAL"_s, b.value(u"GETINTEGRAL"_s));
    row.insert(u"SM"_s, b.value(u"BILLTYPENAME"_s));
    row.insert(u"WRITERNAME"_s, b.value(u"USERNAME"_s));
    row.insert(u"DATESTR"_s, b.value(u"WRITETIME"_s));
    if (!J::str(b.value(u"REMARK"_s)).isEmpty())
        row.insert(u"REMARK"_s, b.value(u"REMARK"_s));
    return row;
}

// A bill's pay type: its own id, else the id of the pay type of its name (the seeded bills name theirs).
QString payIdOf(const StatePtr& st, const JsonMap& b)
{
    const QString id = J::str(b.value(u"PAYTYPEID"_s));
    if (!id.isEmpty())
        return id;
    // Matches by name, and the first pay type with that name wins. A name found nowhere gives an
    // empty id, which the shop balance then leaves out of its row.
    for (const Json& p : config(st).value(u"payTypes"_s).listValue())
        if (J::str(p.mapValue().value(u"NAME"_s)) == J::str(b.value(u"PAYTYPENAME"_s)))
            return J::str(p.mapValue().value(u"ID"_s));
    return QString();
}

struct PayTotal
{
    QString id, name;
    qint64 count = 0;
    double money = 0;
};

QList<PayTotal> payTotals(const StatePtr& st, const QList<JsonMap>& bs)
{
    // Groups the bills by pay-type name, in the order the names first turn up; the id is taken
    // from the first bill of the group. Bills that isTakingBill refuses add neither to the count
    // nor to the money.
    QList<PayTotal> out;
    for (const JsonMap& b : bs) {
        if (!isTakingBill(b))
            continue;
        const QString name = J::str(b.value(u"PAYTYPENAME"_s));
        auto it = std::find_if(out.begin(), out.end(), [&](const PayTotal& p) { return p.name == name; });
        if (it == out.end()) {
            out << PayTotal{payIdOf(st, b), name};
            // Appending may move the list's storage and invalidate the iterator, so it is taken
            // again from the new last element before it is used.
            it = out.end() - 1;
        }
        ++it->count;
        // Rounding after each addition keeps binary fractions from piling up over a long list of
        // bills.
        it->money = cents(it->money + takingOfBill(b));
    }
    return out;
}

// Repeats the list endlessly, so a short list can serve many rows: with three entries, index 7
// gives the one at position 1. An empty list gives an empty text, which also avoids a division by
// zero. The index must not be negative.
QString text(const JsonList& list, qsizetype i)
{
    return list.isEmpty() ? QString() : J::str(list.at(i % list.size()));
}

// The lines of a history sale: a goods sale sells two of the catalogue's goods, a card use one
// service, a quick sale nothing; together they come to what the bill was paid, a return's negative.
JsonList historyLines(qint64 type, int i, double paid, const QList<JsonMap>& stocked, const QList<JsonMap>& services)
{
    // Type 1 draws on the stocked goods, types 2 to 4 on the services. Type 0, higher types and a
    // company without matching goods get no lines.
    const QList<JsonMap>& from = type == 1 ? stocked : services;
    if (type == 0 || type > 4 || from.isEmpty())
        return {};
    const int count = type == 1 ? 2 : 1;
    const double sign = paid < 0 ? -1 : 1;
    QList<double> qty;
    double allQty = 0;
    for (int k = 0; k < count; ++k) {
        // Quantities run from 1 to 3. For bill 5 the two lines get 3 and 1, so together 4.
        qty << 1 + (i + k) % 3;
        allQty += qty.last();
    }
    JsonList lines;
    double left = paid;
    for (int k = 0; k < count; ++k) {
        // The steps of 7 and 13 scatter the choice over the catalogue yet give the same goods on
        // each start. Bill 5 with ten goods picks positions 5 and 8.
        const JsonMap g = from.at((i * 7 + k * 13) % from.size());
        // The amount is split by quantity, and the last line takes what is left, so the lines add
        // up to the bill in spite of rounding. Paid 10 with quantities 1 and 2 gives 3.33 and
        // 6.67.
        const double money = k + 1 == count ? cents(left) : cents(paid * qty.at(k) / allQty);
        left -= money;
        // A return keeps a positive unit price and carries its sign in the quantity and the line
        // amount. With -40 paid and quantities 3 and 1, the first line reads price 10, quantity -3
        // and amount -30.
        lines.append(JsonMap{{u"GOODSID"_s, g.value(u"ID"_s)},
                             {u"GOODSCODE"_s, g.value(u"CODE"_s)},
                             {u"GOODSNAME"_s, g.value(u"NAME"_s)},
                             {u"GOODSMODE"_s, g.value(u"GOODSMODE"_s)},
                             {u"PRICE"_s, cents(std::abs(money) / qty.at(k))},
                             {u"PAYPRICE"_s, money},
                             {u"QTY"_s, sign * qty.at(k)},
                             {u"DISCOUNT"_s, 1}});
    }
    return lines;
}

// A month of bills for each shop, made the same way on every start.
void seedHistory(const StatePtr& st)
{
    // Appends to the books each time it runs, so it must run once for a state; a second run would
    // add the same ids again. The figures come from the loop index, not from chance, and just the
    // dates follow the clock.
    const JsonMap c = config(st);
    const int days = int(std::max<qint64>(1, J::integer(c.value(u"historyDays"_s))));
    const int sales = int(J::integer(c.value(u"salesPerShop"_s)));
    const int recharges = int(J::integer(c.value(u"rechargesPerShop"_s)));
    const int voided = int(J::integer(c.value(u"voidedPerKind"_s)));
    const JsonList saleTypes = c.value(u"saleTypes"_s).listValue();
    const JsonList payTypes = c.value(u"payTypes"_s).listValue();
    const JsonList writers = c.value(u"writers"_s).listValue();
    const JsonList remarks = c.value(u"remarks"_s).listValue();
    const JsonList saleRemarks = c.value(u"saleRemarks"_s).listValue();
    const JsonList rechargeTypes = c.value(u"rechargeTypes"_s).listValue();
    const JsonList expenseItems = c.value(u"expenseItems"_s).listValue();
    JsonList ledger = bills(*st);
    // Taken once, so that the bills of one start are dated from the same moment even if midnight
    // passes meanwhile.
    const QDateTime now = QDateTime::currentDateTime();
    int shopOrdinal = 0;
    for (const Json& co : st->companies) {
        const JsonMap company = co.mapValue();
        const JsonList people = members(*st, J::str(company.value(u"CompanyID"_s)));
        // The company's own catalogue: what its history sold, goods over the counter, services on cards.
        QList<JsonMap> stocked, services;
        // GOODSMODE 0 marks goods with stock; other modes count as services.
        for (const Json& g : company.value(u"goods"_s).listValue())
            (J::integer(g.mapValue().value(u"GOODSMODE"_s)) == 0 ? stocked : services) << g.mapValue();
        for (const Json& sh : company.value(u"shops"_s).listValue()) {
            // Each shop sells a little differently, so a switch of shop shows in every figure.
            const double shopShift = 0.1 * shopOrdinal++;
            const QString shop = J::str(sh.mapValue().value(u"ID"_s));
            const QString shopName = J::str(sh.mapValue().value(u"NAME"_s));
            // One counter for the shop across sales, top-ups, card top-ups and expenses. The index
            // of each loop starts again at 0, so the ids stay distinct only because they use this
            // number.
            int n = 0;
            // Makes the fields common to every history bill and uses up one number. The index sets
            // the day, time, writer, pay type and remark, and the total says over how many bills
            // the days are spread.
            auto head = [&](qint64 type, const QString& typeName, int index, int total) {
                JsonMap b;
                // The "RP" start marks a history bill: employeesOf tests for it, and seqOf reads
                // the number after the last dash to spread made-up figures.
                const QString id = u"RP"_s + shop + u"-"_s + QString::number(n).rightJustified(3, u'0');
                // Spread over the days at shop hours; the first few of each kind are today's.
                const int day = total > 0 ? (std::max(0, index - 6) * days) / total : 0;
                // Times start at 09:00 and move on 1373 seconds per index, wrapping within eleven
                // hours. Index 1 is 09:22:53, and index 29 has wrapped round to 09:03:37.
                const QDateTime at =
                    now.addDays(-day).date().startOfDay().addSecs(9 * 3600 + (index * 1373) % (11 * 3600));
                b.insert(u"BILLID"_s, id);
                b.insert(u"BILLNO"_s,
                         u"BG"_s + at.toString(u"yyyyMMdd"_s) + QString::number(n).rightJustified(4, u'0'));
                b.insert(u"BILLTYPE"_s, type);
                b.insert(u"BILLTYPENAME"_s, typeName);
                // A bill of today whose shop hour has not come yet is written with the present
                // time, so the history holds nothing from the future.
                b.insert(u"WRITETIME"_s, timeText(std::min(at, now).toMSecsSinceEpoch()));
                b.insert(u"USERNAME"_s, text(writers, index));
                b.insert(u"SHOPID"_s, shop);
                b.insert(u"SHOPNAME"_s, shopName);
                b.insert(u"ISCANCEL"_s, false);
                // The pay types take turns. The lower bound of 1 keeps the remainder valid when
                // none are configured, and itemAt then returns null.
                const JsonMap pay = itemAt(payTypes, index % std::max<qsizetype>(1, payTypes.size())).mapValue();
                b.insert(u"PAYTYPEID"_s, pay.value(u"ID"_s));
                b.insert(u"PAYTYPENAME"_s, pay.value(u"NAME"_s));
                b.insert(u"REMARK"_s, text(remarks, index));
                ++n;
                return b;
            };
            // A member's name and card, without the member record: history changes no balances.
            auto named = [&](JsonMap& b, int index) {
                // Indexes 0, 3, 6 and so on stay without a name and read as walk-in guests in the
                // reports.
                if (index % 3 == 0 || people.isEmpty())
                    return;
                // Regulars among them: a few of the members come back on other days.
                const qsizetype regulars = std::max<qsizetype>(1, people.size() / 6);
                // Indexes with remainder 1 go to the regulars and those with remainder 2 to the
                // whole list. With 30 members there are 5 regulars: index 1 and index 16 both pick
                // the first, while index 5 picks the member at position 5.
                const JsonMap m = people.at(index % 3 == 1 ? (index / 3) % regulars : index % people.size()).mapValue();
                b.insert(u"VIPNAME"_s, m.value(u"NAME"_s));
                b.insert(u"VIPCODE"_s, m.value(u"CODE"_s));
            };
            for (int i = 0; i < sales; ++i) {
                const JsonMap type = itemAt(saleTypes, i % std::max<qsizetype>(1, saleTypes.size())).mapValue();
                JsonMap b =
                    head(J::integer(type.value(u"BILLTYPE"_s)), J::str(type.value(u"BILLTYPENAME"_s)), i, sales);
                // Has to come before the points are set, because GETINTEGRAL further down depends
                // on whether the bill got a VIPCODE.
                named(b, i);
                // Every fifteenth bill is a return.
                const double paid =
                    cents((i % 15 == 7 ? -1 : 1) * (12.5 + (i * 37) % 180 + (i % 4) * 0.35 + shopShift));
                b.insert(u"PAYMONEY"_s, paid);
                // The discount falls on indexes divisible by 5. Returns have remainder 2 there, so
                // none of them carries a discount.
                b.insert(u"FAVORMONEY"_s, i % 5 == 0 ? cents(paid * 0.1) : 0.0);
                // The amount is written as 0 for the other bills, while the coupon number is left
                // out, as checkoutRow expects.
                if (i % 9 == 4) {
                    b.insert(u"COUPONNO"_s, u"QJ"_s + QString::number(20261200 + i));
                    b.insert(u"COUPONMONEY"_s, 5.0);
                } else {
                    b.insert(u"COUPONMONEY"_s, 0.0);
                }
                // The points paid and their worth in money share one condition and must change
                // together: 100 points stand for 1.0.
                b.insert(u"PAYINTEGRAL"_s, i % 7 == 3 ? qint64(100) : qint64(0));
                b.insert(u"INTEGRALMONEY"_s, i % 7 == 3 ? 1.0 : 0.0);
                // Members earn one point per whole unit paid, so 92.55 gives 92. Returns are held
                // at 0, and guests earn nothing.
                b.insert(u"GETINTEGRAL"_s, b.contains(u"VIPCODE"_s) ? qint64(std::max(0.0, paid)) : qint64(0));
                // Where the remainder by 6 is 1, the remainder by 3 is 1 too, so the bills with
                // pictures have two.
                b.insert(u"IMAGECOUNT"_s, qint64(i % 6 == 1 ? 1 + i % 3 : 0));
                b.insert(u"GoodsList"_s, historyLines(J::integer(b.value(u"BILLTYPE"_s)), i, paid, stocked, services));
                b.insert(u"COMMISSIONREMARK"_s, text(saleRemarks, i));
                // The voided ones are among today's and yesterday's.
                if (i >= 4 && i < 4 + voided) {
                    // With three to void, these are the bills at indexes 4, 5 and 6. The void is
                    // dated at the bill's own time, and the next writer in the list is named as
                    // the one who did it.
                    b.insert(u"ISCANCEL"_s, true);
                    b.insert(u"CANCELTIME"_s, J::str(b.value(u"WRITETIME"_s)));
                    b.insert(u"CANCELERNAME"_s, text(writers, i + 1));
                }
                ledger.append(Json(b));
            }
            // Top-ups count their index from 0 again, so the newest of them are today's too.
            // Unlike the sales, all of them get a member when the company has one.
            for (int i = 0; i < recharges; ++i) {
                JsonMap b = head(6, u"会员充值"_s, i, recharges);
                if (!people.isEmpty()) {
                    const JsonMap m = people.at((i * 7) % people.size()).mapValue();
                    b.insert(u"VIPNAME"_s, m.value(u"NAME"_s));
                    b.insert(u"VIPCODE"_s, m.value(u"CODE"_s));
                }
                // Amounts step from 100 to 500 and start over. Index 3 in the third shop gives 400
                // + 2 = 402, which earns 40 points. Even indexes get a tenth on top as a gift.
                const double add = double(100 * (1 + i % 5)) + 10 * shopShift;
                b.insert(u"ADDMONEY"_s, add);
                b.insert(u"GIFTMONEY"_s, i % 2 == 0 ? cents(add * 0.1) : 0.0);
                b.insert(u"ADDMONEYTYPE"_s, text(rechargeTypes, i));
                b.insert(u"GETINTEGRAL"_s, qint64(add / 10));
                // The paid amount is stored as PAYMONEY as well, because the employee report adds
                // up that field for sales and top-ups alike.
                b.insert(u"PAYMONEY"_s, add);
                // Starts at index 2, so the two newest entries by index stay valid.
                if (i >= 2 && i < 2 + voided) {
                    b.insert(u"ISCANCEL"_s, true);
                    b.insert(u"CANCELTIME"_s, J::str(b.value(u"WRITETIME"_s)));
                    b.insert(u"CANCELERNAME"_s, text(writers, i + 2));
                }
                ledger.append(Json(b));
            }
            // A few card top-ups: a count card, then a time card, each of one of the services.
            for (int i = 0; i < 4 && !services.isEmpty() && !people.isEmpty(); ++i) {
                const bool count = i % 2 == 0;
                JsonMap b = head(count ? 7 : 8, count ? u"充次"_s : u"充时"_s, i, 4);
                const JsonMap m = people.at((i * 5 + 1) % people.size()).mapValue();
                const JsonMap service = services.at(i % services.size());
                // The count card costs 200 for 10 uses and the time card 600 for a quantity of 1,
                // which earn 20 and 60 points.
                const double paid = count ? 200.0 : 600.0;
                b.insert(u"VIPNAME"_s, m.value(u"NAME"_s));
                b.insert(u"VIPCODE"_s, m.value(u"CODE"_s));
                b.insert(u"ADDMONEY"_s, paid);
                b.insert(u"PAYMONEY"_s, paid);
                b.insert(u"GETINTEGRAL"_s, qint64(paid / 10));
                b.insert(u"GOODSNAME"_s, service.value(u"NAME"_s));
                b.insert(u"GoodsList"_s,
                         JsonList{JsonMap{{u"GOODSID"_s, service.value(u"ID"_s)},
                                          {u"GOODSNAME"_s, service.value(u"NAME"_s)},
                                          {u"GOODSMODE"_s, service.value(u"GOODSMODE"_s)},
                                          {u"QTY"_s, count ? 10 : 1}}});
                ledger.append(Json(b));
            }
            // One bill of type 10 for each configured expense: 80, 230, 380 and so on, plus the
            // shop's shift. The money stands in EXPENDMONEY, and no PAYMONEY is set here.
            for (int i = 0; i < int(expenseItems.size()); ++i) {
                JsonMap b = head(10, u"店铺支出"_s, i, int(expenseItems.size()));
                b.insert(u"ITEMNAME"_s, expenseItems.at(i));
                b.insert(u"EXPENDMONEY"_s, double(80 + 150 * i) + shopShift);
                ledger.append(Json(b));
            }
        }
    }
}

// Copies just the fields the balance inquiry shows, so other fields of the member record do not
// reach the reply.
JsonMap memberRow(const JsonMap& m)
{
    JsonMap row;
    for (const QString& key :
         {u"ID"_s, u"NAME"_s, u"CODE"_s, u"IMAGEURL"_s, u"VIPFLAG"_s, u"MOBILENO"_s, u"OWEMONEY"_s, u"ADDMONEY"_s,
          u"GIFTMONEY"_s, u"CHANGEMONEY"_s, u"PAYCOUNT"_s, u"PAYMONEY"_s, u"MONEY"_s, u"CHANGECOUNT"_s,
          u"GETINTEGRAL"_s, u"CHANGEINTEGRAL"_s, u"EXCHANGECOUNT"_s, u"EXCHANGEINTEGRAL"_s, u"INTEGRAL"_s})
        row.insert(key, m.value(key));
    // A member with no last visit gets null for both the time and the kind. Otherwise the kind is
    // a purchase as soon as the member has paid once, and a top-up if not.
    const qint64 last = J::integer(m.value(u"LASTTIME"_s));
    row.insert(u"LASTTIME"_s, last > 0 ? Json(last) : Json());
    row.insert(u"LASTMODE"_s, last > 0 ? Json(J::integer(m.value(u"PAYCOUNT"_s)) > 0 ? u"消费"_s : u"充值"_s) : Json());
    return row;
}

// Who joined the company on each of the last days, newest first, in the shops named (every shop of
// the company when none are).
QList<std::pair<QDate, QList<JsonMap>>> registrations(DemoService::State& st, const JsonMap& company,
                                                      const QStringList& shops = {})
{
    // Members are first collected by day and then read out for the last 75 days, today included. A
    // day without new members still gives an entry with an empty list, so the daily report shows
    // it with 0. Older registrations are not returned.
    QMap<QDate, QList<JsonMap>> byDay;
    for (const JoinedMember& j : joinedMembers(st, company))
        if (shops.isEmpty() || shops.contains(J::str(j.member.value(u"SHOPID"_s))))
            byDay[j.day] << j.member;
    QList<std::pair<QDate, QList<JsonMap>>> out;
    const QDate today = QDate::currentDate();
    for (int d = 0; d < 75; ++d) {
        const QDate day = today.addDays(-d);
        QList<JsonMap> ofDay = byDay.value(day);
        // Those added in the run first, the latest on top.
        std::stable_sort(ofDay.begin(), ofDay.end(), [](const JsonMap& x, const JsonMap& y) {
            return J::integer(x.value(u"REGTIME"_s)) > J::integer(y.value(u"REGTIME"_s));
        });
        out << std::pair{day, ofDay};
    }
    return out;
}

} // namespace

// Counts the members who joined the named shops from begin to end, both days included. The company
// is found through the first shop, so the shops should belong to one company; if none is found the
// result is 0. Days further back than registrations() reaches add nothing.
qint64 registrationsBetween(DemoService::State& st, const QStringList& shops, QDate begin, QDate end)
{
    const std::optional<JsonMap> company = companyOfShopId(st.companies, shops.value(0));
    if (!company)
        return 0;
    qint64 n = 0;
    for (const auto& [day, joined] : registrations(st, *company, shops))
        if (day >= begin && day <= end)
            n += joined.size();
    return n;
}

// Declared ahead because the definition stands below, after the helpers it needs, while
// installReportPageHandlers has to call it.
void installAnalysisReportHandlers(LoopbackServer& server, const StatePtr& st);

// Fills the books before it installs a handler, so the first request already sees the whole month.
// Call it once for a state, since the seeding adds its rows again on each call.
void installReportPageHandlers(LoopbackServer& server, const StatePtr& st)
{
    seedHistory(st);
    installAnalysisReportHandlers(server, st);

    server.on(u"21002070201_v4"_s, [st](const LoopbackRequest& r) {
        const qint64 saleType = r.param(u"SaleTypes"_s).toLongLong();
        // Just the exact text "true" asks for returns; any other value lists ordinary sales.
        const bool back = r.param(u"isBack"_s) == u"true"_s;
        const QList<JsonMap> bs = billsFor(st, r, u"ShopID"_s, [saleType, back](const JsonMap& b) {
            const qint64 t = J::integer(b.value(u"BILLTYPE"_s));
            // Turns the stored bill type into the number the page filters by: 0 stays 0, 3 becomes
            // 2, 4 becomes 3, and the remaining sale types fall under 1. Type 5 is refused below
            // and so does not land in that group.
            const qint64 kind = t == 0 ? 0 : (t == 3 ? 2 : (t == 4 ? 3 : 1));
            // A bill paid with exactly 0 is not below zero and is listed with the ordinary sales.
            return isSaleType(t) && t != 5 && kind == saleType && !J::boolean(b.value(u"ISCANCEL"_s))
                && (J::dbl(b.value(u"PAYMONEY"_s)) < 0) == back;
        });
        JsonList rows;
        double total = 0;
        for (const JsonMap& b : bs) {
            rows.append(Json(checkoutRow(b, rows.size() + 1)));
            total = cents(total + money(b, u"PAYMONEY"_s));
        }
        // Count and total cover all matching bills, while PageData holds one page of them.
        JsonMap data = paged(st, rows, r);
        data.insert(u"billcount"_s, qint64(rows.size()));
        data.insert(u"totalmoney"_s, total);
        return LoopbackReply::ok(data);
    });

    server.on(u"210020714"_s, [st](const LoopbackRequest& r) {
        const qint64 kind = r.param(u"BillType"_s).toLongLong();
        const QList<JsonMap> bs = billsFor(st, r, u"Shops"_s, [kind](const JsonMap& b) {
            const qint64 t = J::integer(b.value(u"BILLTYPE"_s));
            // Kind 0 lists voided sales of every sale type, type 5 among them. Another kind lists
            // voided top-ups, types 6 to 8.
            return J::boolean(b.value(u"ISCANCEL"_s)) && (kind == 0 ? isSaleType(t) : (t >= 6 && t <= 8));
        });
        JsonList rows;
        double total = 0;
        for (const JsonMap& b : bs) {
            // The two kinds have different row layouts and keep their money in different fields,
            // so the total below has to pick its field by the same test.
            JsonMap row = kind == 0 ? checkoutRow(b, rows.size() + 1) : rechargeRow(st, b, rows.size() + 1);
            row.insert(u"CANCELDATESTR"_s, b.value(u"CANCELTIME"_s));
            row.insert(u"CANCELERNAME"_s, b.value(u"CANCELERNAME"_s));
            rows.append(Json(row));
            total = cents(total + (kind == 0 ? money(b, u"PAYMONEY"_s) : money(b, u"ADDMONEY"_s)));
        }
        JsonMap data = paged(st, rows, r);
        data.insert(u"billcount"_s, qint64(rows.size()));
        data.insert(u"totalmoney"_s, total);
        return LoopbackReply::ok(data);
    });

    server.on(u"21002071201"_s, [st](const LoopbackRequest& r) {
        // The filter lets voided bills through as well; bookSums and isTakingBill decide which
        // ones count.
        const QList<JsonMap> bs = billsFor(st, r, u"ShipIDList"_s, [](const JsonMap&) { return true; });
        const BookSums s = bookSums(bs);
        JsonMap data;
        // Sales of 1000 with 300 in saleVip, 500 added and 200 spent give 1000 - 300 + 500 - 200 =
        // 1000.
        data.insert(u"GainMoney"_s, cents(s.sale - s.saleVip + s.add - s.expense));
        data.insert(u"SaleMoney"_s, s.sale);
        data.insert(u"ExpMoney"_s, s.expense);
        data.insert(u"SaleVipMoney"_s, s.saleVip);
        data.insert(u"AddMoney"_s, s.add);
        JsonList pays;
        for (const PayTotal& p : payTotals(st, bs)) {
            JsonMap row;
            // A pay type whose id could not be found is sent by name alone.
            if (!p.id.isEmpty())
                row.insert(u"PAYTYPEID"_s, p.id);
            row.insert(u"PAYTYPENAME"_s, p.name);
            row.insert(u"FCOUNT"_s, p.count);
            row.insert(u"MONEY"_s, p.money);
            pays.append(Json(row));
        }
        data.insert(u"PayList"_s, pays);
        return LoopbackReply::ok(data);
    });

    server.on(u"21002071201_05_v2"_s, [st](const LoopbackRequest& r) {
        const QString payType = r.param(u"PayTypeId"_s);
        // Uses the same isTakingBill test as payTotals, so the list opened from a pay type holds
        // bills of the sort that made up its total.
        const QList<JsonMap> bs = billsFor(st, r, u"ShipIDList"_s, [st, payType](const JsonMap& b) {
            return isTakingBill(b) && payIdOf(st, b) == payType;
        });
        JsonList rows;
        for (const JsonMap& b : bs) {
            const bool recharge = J::integer(b.value(u"BILLTYPE"_s)) == 6;
            JsonMap row;
            row.insert(u"RN"_s, qint64(rows.size() + 1));
            row.insert(u"BILLID"_s, b.value(u"BILLID"_s));
            // The kind of bill page the row opens: 0 a sale, 1 a top-up.
            row.insert(u"BILLTYPE"_s, qint64(recharge ? 1 : 0));
            row.insert(u"DATESTR"_s, b.value(u"WRITETIME"_s));
            row.insert(u"CAPTION"_s, b.value(u"BILLTYPENAME"_s));
            row.insert(u"CAPTION1"_s, b.value(u"PAYTYPENAME"_s));
            row.insert(u"SM"_s, b.value(u"VIPNAME"_s).isNull() ? Json(u"散客"_s) : b.value(u"VIPNAME"_s));
            row.insert(u"CAPTION2"_s, QString::number(takingOfBill(b), 'f', 2));
            row.insert(u"CAPTION3"_s, b.value(u"BILLNO"_s));
            row.insert(u"USERNAME"_s, b.value(u"USERNAME"_s));
            rows.append(Json(row));
        }
        return LoopbackReply::ok(paged(st, rows, r));
    });

    server.on(u"21002070901_v1"_s, [st](const LoopbackRequest& r) {
        // Sums and pay types are worked out from the same bills in the same way as for the shop
        // balance, so the two reports agree for equal shops and days.
        const QList<JsonMap> bs = billsFor(st, r, u"ShipIDList"_s, [](const JsonMap&) { return true; });
        const BookSums s = bookSums(bs);
        const Range range = rangeOf(r);
        qint64 registered = 0;
        const QStringList shops = shopsOfRequest(r, u"ShipIDList"_s);
        // The company comes from the first shop asked for, and registrations() then narrows its
        // members to the shops named. Without dates in the request, the range lets through all the
        // days it returns.
        if (const std::optional<JsonMap> company = companyOfShopId(st->companies, shops.value(0)))
            for (const auto& [day, joined] : registrations(*st, *company, shops))
                if (range.holds(day.startOfDay().toMSecsSinceEpoch()))
                    registered += joined.size();
        // Adds up the stock of each shop asked for, counting goods of mode 0 and leaving services
        // out. A negative stock counts as 0, so 5, -2 and 3 make 8.
        double stock = 0;
        for (const QString& shop : shopsOfRequest(r, u"ShipIDList"_s))
            if (const std::optional<JsonMap> company = companyOfShopId(st->companies, shop))
                for (const Json& g : company->value(u"goods"_s).listValue())
                    if (J::integer(g.mapValue().value(u"GOODSMODE"_s)) == 0)
                        stock += std::max(0.0, stockOf(g.mapValue(), shop));
        JsonMap data;
        data.insert(u"AddMoney"_s, s.add);
        data.insert(u"SaleMoney"_s, s.sale);
        data.insert(u"RegCount"_s, registered);
        // This rate stands directly in the report configuration; the employee report reads its own
        // from the analysis section.
        data.insert(u"CommisstionMoney"_s, cents(s.sale * J::dbl(config(st).value(u"commissionRate"_s))));
        data.insert(u"StockQty"_s, stock);
        data.insert(u"OutMoney"_s, s.expense);
        data.insert(u"SaleVipMoney"_s, s.saleVip);
        data.insert(u"SaleGuestMoney"_s, cents(s.sale - s.saleVip));
        JsonList pays;
        for (const PayTotal& p : payTotals(st, bs)) {
            JsonMap row;
            row.insert(u"PAYTYPENAME"_s, p.name);
            row.insert(u"MONEY"_s, p.money);
            pays.append(Json(row));
        }
        data.insert(u"InMoneyPayTypeList"_s, pays);
        return LoopbackReply::ok(data);
    });

    server.on(u"21002070601_v2"_s, [st](const LoopbackRequest& r) {
        // Shops holds a single shop id here and is compared as it is, not split into a list.
        const QString shop = r.param(u"Shops"_s);
        const QString code = r.param(u"VipCode"_s).trimmed();
        const qint64 sort = r.param(u"SortType"_s).toLongLong();
        QList<JsonMap> rows;
        double money = 0, owed = 0, points = 0;
        if (const std::optional<JsonMap> company = companyOfShopId(st->companies, shop))
            for (const Json& m : members(*st, J::str(company->value(u"CompanyID"_s)))) {
                const JsonMap member = m.mapValue();
                if (J::str(member.value(u"SHOPID"_s)) != shop)
                    continue;
                // The search text may stand anywhere in the name, the phone number or the card
                // code, and upper and lower case differ. An empty text lets all members of the
                // shop through.
                if (!code.isEmpty() && !J::str(member.value(u"NAME"_s)).contains(code)
                    && !J::str(member.value(u"MOBILENO"_s)).contains(code)
                    && !J::str(member.value(u"CODE"_s)).contains(code))
                    continue;
                rows << memberRow(member);
                // The totals follow the search: they cover the members that passed the tests
                // above, not the whole shop.
                money = cents(money + J::dbl(member.value(u"MONEY"_s)));
                owed = cents(owed + J::dbl(member.value(u"OWEMONEY"_s)));
                points += J::dbl(member.value(u"INTEGRAL"_s));
            }
        // The position in this list is the SortType the request sends: 0 last visit, 1 balance, 2
        // points, 3 money owed. A number outside the list falls back to the last visit. The sort
        // runs from high to low.
        static const QStringList sortKeys{u"LASTTIME"_s, u"MONEY"_s, u"INTEGRAL"_s, u"OWEMONEY"_s};
        const QString key = sortKeys.value(int(sort), sortKeys.first());
        std::stable_sort(rows.begin(), rows.end(), [key](const JsonMap& a, const JsonMap& b) {
            return J::dbl(a.value(key)) > J::dbl(b.value(key));
        });
        JsonList list;
        for (const JsonMap& row : rows)
            list.append(Json(row));
        JsonMap data = paged(st, list, r);
        data.insert(u"TotalMoney"_s, money);
        data.insert(u"TotalIntegral"_s, points);
        data.insert(u"TotalOweMoney"_s, owed);
        return LoopbackReply::ok(data);
    });

    // Registrations of the asking company, by day or by month, and who joined in a range.
    server.on(u"210020710_v1"_s, [st](const LoopbackRequest& r) {
        const bool monthly = r.param(u"Type"_s) == u"1"_s;
        JsonList rows;
        QList<std::pair<QString, qint64>> periods;
        if (const std::optional<JsonMap> company = companyOfShop(st->companies, r))
            for (const auto& [day, joined] : registrations(*st, *company)) {
                const QString label = monthly ? day.toString(u"yyyy-MM"_s) : day.toString(u"yyyy-MM-dd"_s);
                // The days come newest first without gaps, so the days of one month lie next to
                // each other and comparing with the last period is enough. In the monthly view the
                // oldest month may be cut short by the 75 days registrations() covers.
                if (!periods.isEmpty() && periods.last().first == label)
                    periods.last().second += joined.size();
                else
                    periods << std::pair{label, qint64(joined.size())};
            }
        for (const auto& [label, count] : periods) {
            JsonMap row;
            row.insert(u"BILLDATE"_s, label);
            row.insert(u"VIPCOUNT"_s, count);
            rows.append(Json(row));
        }
        return LoopbackReply::ok(paged(st, rows, r));
    });

    server.on(u"210020710_01_v1"_s, [st](const LoopbackRequest& r) {
        const Range range = rangeOf(r);
        JsonList rows;
        if (const std::optional<JsonMap> company = companyOfShop(st->companies, r))
            for (const auto& [day, joined] : registrations(*st, *company)) {
                // The range compares whole days, so testing the first moment of the day decides
                // for everyone who joined on it.
                if (!range.holds(day.startOfDay().toMSecsSinceEpoch()))
                    continue;
                for (const JsonMap& m : joined) {
                    const qint64 at = J::integer(m.value(u"REGTIME"_s));
                    JsonMap row;
                    row.insert(u"RN"_s, qint64(rows.size() + 1));
                    // A member without a registration time is shown at 10:00:00 on the day of
                    // joining.
                    row.insert(u"DATESTR"_s, at > 0 ? timeText(at) : day.toString(u"yyyy-MM-dd"_s) + u" 10:00:00"_s);
                    row.insert(u"CAPTION"_s, m.value(u"NAME"_s));
                    row.insert(u"CAPTION1"_s, m.value(u"CODE"_s));
                    row.insert(u"SM"_s, m.value(u"MOBILENODISPLAY"_s));
                    row.insert(u"CAPTION2"_s, m.value(u"VIPFLAG"_s));
                    row.insert(u"USERNAME"_s, u"管理员"_s);
                    rows.append(Json(row));
                }
            }
        return LoopbackReply::ok(paged(st, rows, r));
    });

    server.on(u"21002070101_v2"_s, [st](const LoopbackRequest& r) {
        // Only type 6 is listed, so card top-ups of types 7 and 8 do not appear here or in the
        // daily sums.
        const QList<JsonMap> bs = billsFor(st, r, u"Shops"_s, [](const JsonMap& b) {
            return J::integer(b.value(u"BILLTYPE"_s)) == 6 && !J::boolean(b.value(u"ISCANCEL"_s));
        });
        JsonList rows;
        QList<std::pair<QString, double>> days;
        for (const JsonMap& b : bs) {
            rows.append(Json(rechargeRow(st, b, rows.size() + 1)));
            // The day is the first ten characters of the written time, so the sums depend on that
            // text starting with a date of that length.
            const QString day = J::str(b.value(u"WRITETIME"_s)).left(10);
            auto it = std::find_if(days.begin(), days.end(), [&](const auto& d) { return d.first == day; });
            if (it == days.end())
                days << std::pair{day, money(b, u"ADDMONEY"_s)};
            else
                it->second = cents(it->second + money(b, u"ADDMONEY"_s));
        }
        // Sorts by the day text, so year-first dates run from oldest to newest, the reverse of the
        // rows.
        std::sort(days.begin(), days.end());
        JsonList sums;
        for (const auto& [day, amount] : days) {
            JsonMap d;
            d.insert(u"DATESTR"_s, day);
            d.insert(u"ADDMONEY"_s, amount);
            sums.append(Json(d));
        }
        JsonMap data = paged(st, rows, r);
        data.insert(u"SumList"_s, sums);
        return LoopbackReply::ok(data);
    });
}

// ---- The analysis reports: sold items, employees, customers, adjustments, count-card uses, points
// changes and gifts, all read from the same month of bills, so a bill opened from them is a real one.

namespace {

JsonMap analysis(const StatePtr& st)
{
    return config(st).value(u"analysis"_s).mapValue();
}

// The not voided sales of the request's shops and days, newest first.
QList<JsonMap> salesFor(const StatePtr& st, const LoopbackRequest& r, const QString& shopKey)
{
    // Type 5 is the exchange of points for gifts. It passes isSaleType but has its own report, so
    // it is taken out here.
    return billsFor(st, r, shopKey, [](const JsonMap& b) {
        const qint64 t = J::integer(b.value(u"BILLTYPE"_s));
        return isSaleType(t) && t != 5 && !J::boolean(b.value(u"ISCANCEL"_s));
    });
}

// A bill's position among the seeded ones ("RP12-007" is 7), for the demo's own spreading.
int seqOf(const JsonMap& b)
{
    // Takes the part after the last dash. If that is not a number the result is 0, so a bill
    // without such an ending is treated like the first one.
    return J::str(b.value(u"BILLID"_s)).section(u'-', -1).toInt();
}

// The order matters: employeesOf returns positions in this list, and the handlers use them to
// index lists of the same length.
QList<JsonMap> employees(const StatePtr& st)
{
    QList<JsonMap> out;
    for (const Json& e : analysis(st).value(u"employees"_s).listValue())
        out << e.mapValue();
    return out;
}

// The employees a bill's commission goes to: a history bill's one, spread by its position, and the
// salespeople a bill of the run named; a bill without staff gives no one.
QList<int> employeesOf(const StatePtr& st, const JsonMap& b)
{
    const QList<JsonMap> emps = employees(st);
    // With three employees, the history bill with number 7 goes to position 1. The remainder makes
    // the assignment the same in the totals and in the detail list.
    if (J::str(b.value(u"BILLID"_s)).startsWith(u"RP"_s))
        return {seqOf(b) % int(std::max<qsizetype>(1, emps.size()))};
    // Names in a bill are matched by EMPID. An id that no employee has is skipped, and one named
    // twice counts once, so a bill's amount is not shared with the same person twice.
    QList<int> out;
    for (const Json& id : b.value(u"SALEEMPIDS"_s).listValue())
        for (int e = 0; e < emps.size(); ++e)
            if (J::str(emps.at(e).value(u"EMPID"_s)) == J::str(id) && !out.contains(e))
                out << e;
    return out;
}

// The shared row for the bill lists behind the analysis reports. billType is not the ledger's own
// type but the number the calling report uses for a sale or a top-up, and it differs from report
// to report.
JsonMap billRow(const JsonMap& b, qint64 rn, qint64 billType, const QString& caption)
{
    JsonMap row;
    row.insert(u"RN"_s, rn);
    row.insert(u"BILLID"_s, b.value(u"BILLID"_s));
    row.insert(u"BILLTYPE"_s, billType);
    row.insert(u"DATESTR"_s, b.value(u"WRITETIME"_s));
    row.insert(u"CAPTION"_s, caption);
    row.insert(u"CAPTION1"_s, b.value(u"PAYTYPENAME"_s));
    row.insert(u"CAPTION2"_s, u"¥"_s + QString::number(J::dbl(b.value(u"PAYMONEY"_s)), 'f', 2));
    row.insert(u"CAPTION3"_s, b.value(u"BILLNO"_s));
    row.insert(u"SM"_s, b.value(u"VIPNAME"_s).isNull() ? Json(u"散客"_s) : b.value(u"VIPNAME"_s));
    row.insert(u"USERNAME"_s, b.value(u"USERNAME"_s));
    row.insert(u"REMARK"_s, b.value(u"REMARK"_s));
    return row;
}

// A moment of the history: row i of n spread over the days, the first ones today.
qint64 spreadAt(const StatePtr& st, int i, int n)
{
    // Works like the dating of the history bills, with the first three rows on today. With 30 days
    // and 20 rows, row 12 gives 10 * 30 / 20, so 15 days ago. Hours run from 09:00 within ten
    // hours, and a later moment than now is cut back to now.
    const int days = int(std::max<qint64>(1, J::integer(config(st).value(u"historyDays"_s))));
    const int day = n > 0 ? (std::max(0, i - 2) * days) / n : 0;
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime at = now.addDays(-day).date().startOfDay().addSecs(9 * 3600 + (i * 2417) % (10 * 3600));
    return std::min(at, now).toMSecsSinceEpoch();
}

// A month of adjustments by hand for each company, spread over its shops and members, kept in the
// books beside those the run makes.
void seedAdjustments(const StatePtr& st)
{
    // Fills the four kinds in turn: 0 balance, 1 points, 2 card counts, 3 time-card dates. The
    // same numbers choose the store here and the report that reads it. It adds rows on each run,
    // so it must run once.
    const JsonMap a = analysis(st);
    const int n = int(J::integer(a.value(u"adjustmentsPerKind"_s)));
    const JsonList writers = config(st).value(u"writers"_s).listValue();
    const JsonList notes = a.value(u"adjustmentNotes"_s).listValue();
    for (int kind = 0; kind < 4; ++kind) {
        JsonList store = adjustments(*st, Adjustment(kind));
        QList<JsonMap> seeded;
        for (const Json& co : st->companies) {
            const JsonMap company = co.mapValue();
            const JsonList people = members(*st, J::str(company.value(u"CompanyID"_s)));
            const JsonList shops = company.value(u"shops"_s).listValue();
            for (int i = 0; i < n && !people.isEmpty() && !shops.isEmpty(); ++i) {
                // Shifting by the kind keeps the four lists from having the same times.
                const qint64 at = spreadAt(st, i + kind, n);
                const JsonMap m = people.at((i * 3 + kind) % people.size()).mapValue();
                const QString shop = J::str(shops.at(i % shops.size()).mapValue().value(u"ID"_s));
                JsonMap row;
                row.insert(u"VIPNAME"_s, m.value(u"NAME"_s));
                row.insert(u"VIPCODE"_s, m.value(u"CODE"_s));
                row.insert(u"IMAGEURL"_s, m.value(u"IMAGEURL"_s).isNull() ? Json(u""_s) : m.value(u"IMAGEURL"_s));
                // Row 1 starts from 87 and changes by -21, because every third row from there on
                // is a deduction, so the balance afterwards is 66.
                const double before = double(50 + (i * 37) % 300);
                const double change = (i % 3 == 1 ? -1 : 1) * double(10 + (i * 11) % 60);
                const QString key = kind == 0 ? u"MONEY"_s : kind == 1 ? u"INTEGRAL"_s : u"COUNT"_s;
                if (kind < 3) {
                    // Card counts use a tenth of these figures. Row 1 becomes 9 and -2, and the
                    // new value is added up from the rounded parts, so old plus change equals new
                    // in the row shown.
                    const double scale = kind == 2 ? 0.1 : 1;
                    row.insert(u"OLD"_s + key, std::round(before * scale));
                    row.insert(key, std::round(change * scale));
                    row.insert(u"NOW"_s + key, std::round(before * scale) + std::round(change * scale));
                }
                if (kind == 2) {
                    row.insert(u"OLDPRICE"_s, 30.0);
                    row.insert(u"PRICE"_s, i % 2 == 0 ? 30.0 : 28.0);
                }
                // Both card kinds carry dates, set three and six months after the adjustment.
                // Every fourth row has no old date and so reads as a card that had no end before.
                if (kind >= 2) {
                    const QDate day = QDateTime::fromMSecsSinceEpoch(at).date();
                    if (i % 4 != 0)
                        row.insert(u"OLDINVALIDDATE"_s, day.addMonths(3).startOfDay().toMSecsSinceEpoch());
                    row.insert(u"INVALIDDATE"_s, day.addMonths(6).startOfDay().toMSecsSinceEpoch());
                    row.insert(u"SM"_s, kind == 2 ? u"计次卡调整"_s : u"时段卡延期"_s);
                }
                // SHOPID and AT are there for filtering and sorting; the report takes them out
                // before it replies.
                row.insert(u"SHOPID"_s, shop);
                row.insert(u"SHOPNAME"_s, shopNameIn(company, shop));
                row.insert(u"USERNAME"_s, text(writers, i));
                row.insert(u"DATESTR"_s, timeText(at));
                row.insert(u"AT"_s, at);
                const QString note = text(notes, i);
                if (!note.isEmpty())
                    row.insert(u"REMARK"_s, note);
                seeded << row;
            }
        }
        // Sorted from oldest to newest, since the report reads the store from its end to show the
        // newest first.
        std::stable_sort(seeded.begin(), seeded.end(), [](const JsonMap& x, const JsonMap& y) {
            return J::integer(x.value(u"AT"_s)) < J::integer(y.value(u"AT"_s));
        });
        // Seeded rows go to the front in order, so rows already in the store stay behind them and
        // count as newer.
        for (qsizetype i = 0; i < seeded.size(); ++i)
            store.insert(i, Json(seeded.at(i)));
    }
    // The members' records take the balance and points adjustments in now, and with them the
    // figures before and after each.
    for (const Json& co : st->companies)
        for (const Json& m : members(*st, J::str(co.mapValue().value(u"CompanyID"_s)))) {
            // Comes after all four kinds are filled, so that each member's account is worked out
            // with the whole month of adjustments in place.
            accountHistory(*st, m.mapValue(), true);
            accountHistory(*st, m.mapValue(), false);
        }
}

// Tells whether one of the fields holds the text, ignoring upper and lower case and spaces around
// the text. A blank text matches every row, which is how an unused search field lets everything
// through.
bool contains(const JsonMap& row, const QStringList& keys, const QString& text)
{
    if (text.trimmed().isEmpty())
        return true;
    for (const QString& k : keys)
        if (J::str(row.value(k)).contains(text.trimmed(), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

void installAnalysisReportHandlers(LoopbackServer& server, const StatePtr& st)
{
    // Sales analysis: the lines the shops' sales sold, by goods; some items keep their profit hidden.
    server.on(u"21002070701_v3"_s, [st](const LoopbackRequest& r) {
        // With 5 configured, the goods at index 4, 9, 14 and so on show asterisks for cost and
        // profit. The lower bound of 1 keeps the remainder valid.
        const int masked = int(std::max<qint64>(1, J::integer(analysis(st).value(u"maskedEvery"_s))));
        struct Sold
        {
            JsonMap line;
            double qty = 0, amount = 0;
        };
        // The map orders the goods by id, so both the order of the rows and the choice of hidden
        // ones stay stable between requests for the same sales.
        QMap<QString, Sold> sold;
        for (const JsonMap& b : salesFor(st, r, u"Shops"_s))
            for (const JsonMap& line : J::mapList(b.value(u"GoodsList"_s))) {
                Sold& s = sold[J::str(line.value(u"GOODSID"_s))];
                // The sales come newest first, so name and code are those of the latest line sold.
                if (s.line.isEmpty())
                    s.line = line;
                s.qty += J::dbl(line.value(u"QTY"_s));
                s.amount = cents(s.amount + J::dbl(line.value(u"PAYPRICE"_s)));
            }
        // Cost and list price are looked up in the company of the first shop asked for.
        const std::optional<JsonMap> company = companyOfShopId(st->companies, shopsOfRequest(r, u"Shops"_s).value(0));
        JsonList rows;
        double qty = 0, amount = 0, profit = 0;
        int index = 0;
        // The index also moves on for goods the search leaves out, so whether an item is hidden
        // does not depend on the search text.
        for (auto it = sold.cbegin(); it != sold.cend(); ++it, ++index) {
            const JsonMap& line = it->line;
            JsonMap row;
            for (const QString& key : {u"GOODSID"_s, u"GOODSNAME"_s, u"GOODSCODE"_s, u"GOODSMODE"_s})
                row.insert(key, line.value(key));
            if (!contains(row, {u"GOODSNAME"_s, u"GOODSCODE"_s}, r.param(u"GoodCode"_s)))
                continue;
            const JsonMap goods = company ? goodsIn(*company, it.key()).value_or(JsonMap()) : JsonMap();
            const double cost = J::dbl(goods.value(u"PURPRICE"_s));
            // Three pieces sold for 45 at a cost of 10 each leave 45 - 30 = 15.
            const double gain = cents(it->amount - it->qty * cost);
            // The list price comes from the present catalogue; goods no longer in it show the
            // price of the line sold.
            row.insert(u"PRICE"_s, goods.contains(u"PRICE"_s) ? goods.value(u"PRICE"_s) : line.value(u"PRICE"_s));
            row.insert(u"IMAGECOUNT"_s, qint64(0));
            row.insert(u"DETAILQTY"_s, it->qty);
            row.insert(u"SALEMONEY"_s, it->amount);
            // Returns can cancel sales to a quantity of 0, and the average price is then given as
            // 0 instead of dividing by it.
            row.insert(u"DETAILPRICE"_s, it->qty != 0 ? cents(it->amount / it->qty) : 0.0);
            const bool hidden = index % masked == masked - 1;
            row.insert(u"PURPRICE"_s, hidden ? Json(u"***"_s) : Json(cost));
            row.insert(u"GROSSPROFITMONEY"_s, hidden ? Json(u"***"_s) : Json(gain));
            rows.append(Json(row));
            qty += it->qty;
            amount = cents(amount + it->amount);
            profit = cents(profit + gain);
        }
        JsonMap data = paged(st, rows, r);
        JsonMap sums;
        sums.insert(u"SALEQTY"_s, qty);
        sums.insert(u"SALEMONEY"_s, amount);
        sums.insert(u"GROSSPROFITMONEY"_s, profit);
        // The rate is a percentage: 15 gained on 45 gives 33.33. When returns bring the amount to
        // 0 or below, the rate is 0.
        sums.insert(u"GROSSPROFITRATE"_s, amount > 0 ? cents(profit / amount * 100) : 0.0);
        data.insert(u"GrossProfitData"_s, sums);
        return LoopbackReply::ok(data);
    });

    // The sales that sold the goods.
    server.on(u"21002070702_v2"_s, [st](const LoopbackRequest& r) {
        const QString goods = r.param(u"Goodsid"_s);
        JsonList rows;
        for (const JsonMap& b : salesFor(st, r, u"Shops"_s)) {
            const QList<JsonMap> lines = J::mapList(b.value(u"GoodsList"_s));
            // A sale gives one row even if several of its lines hold the goods. Without a goods
            // id, each sale that has lines is listed, which leaves out quick sales.
            if (goods.isEmpty() ? !lines.isEmpty() : std::any_of(lines.begin(), lines.end(), [&](const JsonMap& l) {
                    return J::str(l.value(u"GOODSID"_s)) == goods;
                }))
                rows.append(Json(billRow(b, rows.size() + 1, 1, J::str(b.value(u"BILLTYPENAME"_s)))));
        }
        return LoopbackReply::ok(paged(st, rows, r));
    });

    // Employee performance: sales and recharges each give their employee a commission.
    auto performed = [st](const LoopbackRequest& r) {
        return billsFor(st, r, u"ShopID"_s, [](const JsonMap& b) {
            const qint64 t = J::integer(b.value(u"BILLTYPE"_s));
            return ((isSaleType(t) && t != 5) || t == 6) && !J::boolean(b.value(u"ISCANCEL"_s));
        });
    };
    server.on(u"21002070801_v6"_s, [st, performed](const LoopbackRequest& r) {
        const double rate = J::dbl(analysis(st).value(u"commissionRate"_s));
        const QList<JsonMap> emps = employees(st);
        QList<double> amounts(emps.size(), 0);
        QList<int> sales(emps.size(), 0), recharges(emps.size(), 0);
        double total = 0;
        for (const JsonMap& b : performed(r)) {
            const QList<int> staff = employeesOf(st, b);
            const double paid = std::abs(J::dbl(b.value(u"PAYMONEY"_s)));
            // Several salespeople share the bill's amount.
            double left = paid;
            for (qsizetype k = 0; k < staff.size(); ++k) {
                const int e = staff.at(k);
                // Each share is rounded and the last person takes the rest, so nothing is lost:
                // 100 among three gives 33.33, 33.33 and 33.34.
                const double share = k + 1 == staff.size() ? cents(left) : cents(paid / double(staff.size()));
                left -= share;
                amounts[e] = cents(amounts.at(e) + share);
                // The bill counts once for each person who shares it, so these counts can add up
                // to more than the number of bills.
                ++(J::integer(b.value(u"BILLTYPE"_s)) == 6 ? recharges : sales)[e];
            }
            // A bill without staff earns no commission and stays out of the total.
            if (!staff.isEmpty())
                total = cents(total + paid);
        }
        JsonList rows;
        for (int e = 0; e < emps.size(); ++e) {
            if (sales.at(e) + recharges.at(e) == 0)
                continue;
            JsonMap row = emps.at(e);
            row.insert(u"TOTALMONEY"_s, amounts.at(e));
            row.insert(u"CALCCOUNT"_s, qint64(sales.at(e) + recharges.at(e)));
            row.insert(u"SM"_s, u"销售提成%1笔 充值提成%2笔"_s.arg(sales.at(e)).arg(recharges.at(e)));
            rows.append(Json(row));
        }
        JsonMap data = paged(st, rows, r);
        JsonMap info;
        info.insert(u"TOTALPAYMONEY"_s, total);
        info.insert(u"TOTALCOMMISSMONEY"_s, cents(total * rate));
        info.insert(u"TOTALCOMMISSRATE"_s, rate * 100);
        data.insert(u"Info"_s, info);
        return LoopbackReply::ok(data);
    });

    server.on(u"21002070802_v4"_s, [st, performed](const LoopbackRequest& r) {
        const QList<JsonMap> emps = employees(st);
        const QString emp = r.param(u"SaleEmpID"_s);
        JsonList rows;
        for (const JsonMap& b : performed(r)) {
            const QList<int> staff = employeesOf(st, b);
            // Without an employee id, every bill that has staff is listed. Bills without staff are
            // left out in both cases, as in the totals.
            if (staff.isEmpty() || (!emp.isEmpty() && std::none_of(staff.begin(), staff.end(), [&](int e) {
                    return J::str(emps.value(e).value(u"EMPID"_s)) == emp;
                })))
                continue;
            const bool recharge = J::integer(b.value(u"BILLTYPE"_s)) == 6;
            // In this report a top-up is 0 and a sale 1, unlike the pay-type list, where a sale is
            // 0 and a top-up 1.
            rows.append(Json(billRow(b, rows.size() + 1, recharge ? 0 : 1, J::str(b.value(u"BILLTYPENAME"_s)))));
        }
        return LoopbackReply::ok(paged(st, rows, r));
    });

    // Member analysis: members by card, the walk-in guests as one row.
    server.on(u"21002070501_v1"_s, [st](const LoopbackRequest& r) {
        struct Customer
        {
            QString id, name, code;
            double qty = 0, amount = 0;
            int bills = 0;
        };
        QList<Customer> customers;
        // Guests share one record under the id "-1", which the customer's bill list understands in
        // turn.
        Customer guests{u"-1"_s, u"散客"_s, u""_s};
        for (const JsonMap& b : salesFor(st, r, u"Shops"_s)) {
            // Customers are told apart by card code, since the history bills carry no member id.
            // The code serves as the row's id as well.
            const QString code = J::str(b.value(u"VIPCODE"_s));
            Customer* c = &guests;
            if (!code.isEmpty()) {
                auto it =
                    std::find_if(customers.begin(), customers.end(), [&](const Customer& x) { return x.code == code; });
                if (it == customers.end()) {
                    customers << Customer{code, J::str(b.value(u"VIPNAME"_s)), code};
                    it = customers.end() - 1;
                }
                // The pointer is taken after the append, because growing the list may move its
                // elements. It is used within this pass of the loop and not kept.
                c = &*it;
            }
            // What its goods lines took, returns taking away; a quick sale names no goods.
            for (const JsonMap& line : J::mapList(b.value(u"GoodsList"_s)))
                c->qty += J::dbl(line.value(u"QTY"_s));
            c->amount = cents(c->amount + J::dbl(b.value(u"PAYMONEY"_s)));
            ++c->bills;
        }
        JsonList rows;
        double memberQty = 0, memberAmount = 0;
        int memberBills = 0;
        // Runs before the guests are put into the list; afterwards their figures would be added to
        // the members' as well.
        for (const Customer& c : customers) {
            memberQty += c.qty;
            memberAmount = cents(memberAmount + c.amount);
            memberBills += c.bills;
        }
        // Guests stand first in the list and get a row only if they bought something in the range.
        if (guests.bills > 0)
            customers.prepend(guests);
        for (const Customer& c : customers) {
            JsonMap row;
            row.insert(u"VIPID"_s, c.id);
            row.insert(u"VIPNAME"_s, c.name);
            row.insert(u"VIPCODE"_s, c.code);
            row.insert(u"IMAGEURL"_s, u""_s);
            row.insert(u"DETAILQTY"_s, c.qty);
            row.insert(u"SALEMONEY"_s, c.amount);
            // One shop in six keeps its profit hidden.
            row.insert(u"GROSSPROFIT"_s, c.bills % 6 == 5 ? Json(u"***"_s) : Json(cents(c.amount * 0.3)));
            rows.append(Json(row));
        }
        // The profit here is a flat 30 percent of the amount, not worked out from costs: an amount
        // of 200 gives 60.
        auto kind = [](const QString& title, double qty, double amount, int bills) {
            JsonMap m;
            m.insert(u"VIPTYPE"_s, title);
            m.insert(u"DETAILQTY"_s, qty);
            m.insert(u"SALEMONEY"_s, amount);
            m.insert(u"BILLCOUNT"_s, qint64(bills));
            m.insert(u"GROSSPROFIT"_s, cents(amount * 0.3));
            return Json(m);
        };
        // Sends the amounts themselves, not percentages.
        auto share = [](const QString& label, double amount) {
            JsonMap m;
            m.insert(u"AMOUNT"_s, label);
            m.insert(u"PAYMONEY"_s, amount);
            return Json(m);
        };
        JsonMap data = paged(st, rows, r);
        data.insert(u"AmountPercent"_s,
                    JsonList{share(u"散客消费"_s, guests.amount), share(u"会员消费"_s, memberAmount)});
        data.insert(u"GrossProfit"_s,
                    JsonList{kind(u"会员"_s, memberQty, memberAmount, memberBills),
                             kind(u"散客"_s, guests.qty, guests.amount, guests.bills)});
        return LoopbackReply::ok(data);
    });

    server.on(u"21002070502_v2"_s, [st](const LoopbackRequest& r) {
        const QString vip = r.param(u"vipid"_s);
        JsonList rows;
        const QList<JsonMap> bs = billsFor(st, r, u"Shops"_s, [](const JsonMap& b) {
            const qint64 t = J::integer(b.value(u"BILLTYPE"_s));
            return ((isSaleType(t) && t != 5) || t == 6) && !J::boolean(b.value(u"ISCANCEL"_s));
        });
        for (const JsonMap& b : bs) {
            const QString code = J::str(b.value(u"VIPCODE"_s));
            // The id "-1" asks for bills without a card code, the guests of the list above; other
            // ids are card codes and must match exactly.
            if (vip == u"-1"_s ? !code.isEmpty() : code != vip)
                continue;
            const bool recharge = J::integer(b.value(u"BILLTYPE"_s)) == 6;
            // Here a sale is 1 and a top-up 4.
            rows.append(Json(billRow(b, rows.size() + 1, recharge ? 4 : 1, J::str(b.value(u"BILLTYPENAME"_s)))));
        }
        return LoopbackReply::ok(paged(st, rows, r));
    });

    // Adjustments by hand of the four kinds, the seeded month and the run's, newest first.
    seedAdjustments(st);
    for (int kind = 0; kind < 4; ++kind) {
        // The position is the kind used by seedAdjustments, so the order must stay balance,
        // points, card count, time card.
        static const QStringList codes{u"21002071101_v2"_s, u"21002071102_v2"_s, u"21002071103"_s, u"21002071104"_s};
        server.on(codes.at(kind), [st, kind](const LoopbackRequest& r) {
            const Range range = rangeOf(r);
            const QStringList shops = shopsOfRequest(r, u"Shops"_s);
            const JsonList made = adjustments(*st, Adjustment(kind));
            JsonList rows;
            for (qsizetype i = made.size() - 1; i >= 0; --i) {
                // The copy is needed because two fields are removed below. Taking them out of the
                // stored row would leave later requests nothing to filter by.
                JsonMap row = made.at(i).mapValue().deepCopy();
                if (!range.holds(J::integer(row.value(u"AT"_s))) || !shops.contains(J::str(row.value(u"SHOPID"_s))))
                    continue;
                row.remove(u"AT"_s);
                row.remove(u"SHOPID"_s);
                rows.append(Json(row));
            }
            JsonMap data = paged(st, rows, r);
            data.insert(u"billcount"_s, qint64(rows.size()));
            return LoopbackReply::ok(data);
        });
    }

    // Count-card uses: the count-card sales of the books, one service each.
    server.on(u"210020713"_s, [st](const LoopbackRequest& r) {
        const JsonList services = analysis(st).value(u"services"_s).listValue();
        const QList<JsonMap> bs = billsFor(st, r, u"Shops"_s, [](const JsonMap& b) {
            return J::integer(b.value(u"BILLTYPE"_s)) == 3 && !J::boolean(b.value(u"ISCANCEL"_s));
        });
        JsonList rows;
        double money = 0;
        qint64 visits = 0;
        for (const JsonMap& b : bs) {
            const int i = seqOf(b);
            JsonMap row;
            row.insert(u"RN"_s, qint64(rows.size() + 1));
            row.insert(u"BILLID"_s, b.value(u"BILLID"_s));
            row.insert(u"BILLDATE"_s, billTime(b));
            row.insert(u"VIPNAME"_s, b.value(u"VIPNAME"_s).isNull() ? Json(u"散客"_s) : b.value(u"VIPNAME"_s));
            row.insert(u"VIPCODE"_s, b.value(u"VIPCODE"_s).isNull() ? Json(u""_s) : b.value(u"VIPCODE"_s));
            // The service the bill used, from its line; a bill without one keeps the demo's own.
            const JsonMap line = J::mapList(b.value(u"GoodsList"_s)).value(0);
            // Decides between real and made-up values for the whole row. A line counts when it
            // names its goods.
            const bool lined = !J::str(line.value(u"GOODSID"_s)).isEmpty();
            row.insert(u"GOODSID"_s,
                       lined ? line.value(u"GOODSID"_s)
                             : Json(u"SV"_s + QString::number(i % std::max<qsizetype>(1, services.size()))));
            row.insert(u"GOODSNAME"_s, lined ? line.value(u"GOODSNAME"_s) : Json(text(services, i)));
            row.insert(u"GOODSCODE"_s,
                       lined ? line.value(u"GOODSCODE"_s)
                             : Json(u"S"_s + QString::number(2001 + i % std::max<qsizetype>(1, services.size()))));
            // The count is taken without its sign and is at least 1. Without a line it switches
            // between 1 and 2.
            const qint64 used =
                lined ? std::max<qint64>(1, std::llround(std::abs(J::dbl(line.value(u"QTY"_s))))) : 1 + i % 2;
            // Without a usable price on the line, bill number 3 gets 60 + 3 * 20 = 120, and a
            // visit is then worth 80 percent of it, 96.
            const double price = lined && J::dbl(line.value(u"PRICE"_s)) > 0 ? J::dbl(line.value(u"PRICE"_s))
                                                                             : double(60 + (i % 4) * 20);
            // A use of the run carries its card's per-visit price and the visits it left.
            const double per =
                lined && line.contains(u"CALCPRICE"_s) ? J::dbl(line.value(u"CALCPRICE"_s)) : cents(price * 0.8);
            // For bill number 3 without a line this gives 7 visits left, worth 7 * 96 = 672.
            const qint64 left =
                lined && line.contains(u"CURCOUNT"_s) ? J::integer(line.value(u"CURCOUNT"_s)) : qint64(10 - i % 10);
            row.insert(u"PRICE"_s, QString::number(price, 'f', 1));
            row.insert(u"CALCPRICE"_s, QString::number(per, 'f', 2));
            row.insert(u"PAYCOUNT"_s, used);
            row.insert(u"PAYMONEY"_s, cents(per * used));
            row.insert(u"CURRCOUNT"_s, left);
            row.insert(u"CURRMONEY"_s, cents(per * double(left)));
            if (!J::str(b.value(u"REMARK"_s)).isEmpty())
                row.insert(u"REMARK"_s, b.value(u"REMARK"_s));
            // The search comes after the row is filled, because it also has to find the made-up
            // service names. Rows it leaves out add nothing to the money or the visits.
            if (!contains(row, {u"VIPNAME"_s, u"VIPCODE"_s}, r.param(u"VipCode"_s))
                || !contains(row, {u"GOODSNAME"_s, u"GOODSCODE"_s}, r.param(u"GoodsCode"_s)))
                continue;
            rows.append(Json(row));
            money = cents(money + cents(per * used));
            visits += used;
        }
        JsonMap data = paged(st, rows, r);
        data.insert(u"billcount"_s, qint64(rows.size()));
        data.insert(u"totalCount"_s, visits);
        data.insert(u"totalMoney"_s, money);
        return LoopbackReply::ok(data);
    });

    // Points: what each bill of the books moved, of the kind its bill is: sales earn, exchanges and
    // sales paid with points spend, top-ups give.
    struct PointMove
    {
        qint64 kind; // the BillType the client filters by; -1 a stored-value top-up, listed under all kinds
        JsonMap row;
        qint64 points;
    };
    // Turns bills into points movements for both the points report and the gifts report. The rows
    // keep the newest-first order of the bills.
    auto pointRows = [st](const LoopbackRequest& r, const QString& shopKey) {
        QList<PointMove> out;
        const QList<JsonMap> bs = billsFor(st, r, shopKey, [](const JsonMap& b) {
            const qint64 t = J::integer(b.value(u"BILLTYPE"_s));
            return (isSaleType(t) || (t >= 6 && t <= 8)) && !J::boolean(b.value(u"ISCANCEL"_s));
        });
        for (const JsonMap& b : bs) {
            const qint64 t = J::integer(b.value(u"BILLTYPE"_s));
            const qint64 got = J::integer(b.value(u"GETINTEGRAL"_s));
            const qint64 paid = J::integer(b.value(u"PAYINTEGRAL"_s));
            // Bills that neither earned nor spent points are no movement and are dropped.
            if (got == 0 && paid == 0)
                continue;
            // Spending is tested first, so a sale that earned 92 points and was paid with 100 is
            // listed as an exchange. After that the bill type decides.
            const qint64 kind = paid > 0 ? 1 : (t == 7 ? 2 : (t == 8 ? 3 : (t == 6 ? -1 : 0)));
            // Signed: earned points are positive and spent ones negative. The points before follow
            // by subtraction, so a member with 500 after spending 100 had 500 + 100 = 600.
            const qint64 points = paid > 0 ? -paid : got;
            JsonMap row;
            row.insert(u"BILLID"_s, b.value(u"BILLID"_s));
            row.insert(u"VIPNAME"_s, b.value(u"VIPNAME"_s).isNull() ? Json(u"散客"_s) : b.value(u"VIPNAME"_s));
            row.insert(u"VIPCODE"_s, b.value(u"VIPCODE"_s).isNull() ? Json(u""_s) : b.value(u"VIPCODE"_s));
            row.insert(u"IMAGEURL"_s, u""_s);
            row.insert(u"DATESTR"_s, b.value(u"WRITETIME"_s));
            // The points before: a bill of the run knows the member's points after it; the
            // history names no member record.
            row.insert(u"CURRINTEGRAL"_s,
                       b.contains(u"CURRINTEGRAL"_s) ? J::integer(b.value(u"CURRINTEGRAL"_s)) - points
                                                     : qint64(200 + (seqOf(b) * 53) % 900));
            if (!J::str(b.value(u"REMARK"_s)).isEmpty())
                row.insert(u"REMARK"_s, b.value(u"REMARK"_s));
            out << PointMove{kind, row, points};
        }
        return out;
    };
    server.on(u"21002070301_v2"_s, [st, pointRows](const LoopbackRequest& r) {
        const JsonList gifts = analysis(st).value(u"gifts"_s).listValue();
        const QString type = r.param(u"BillType"_s);
        static const QStringList names{u"消费结帐"_s, u"兑换礼品"_s, u"计次充值"_s, u"时段充值"_s};
        JsonList rows;
        qint64 total = 0;
        int g = 0;
        for (auto [kind, row, points] : pointRows(r, u"Shops"_s)) {
            // Written before the type filter, so that the gift counter moves on for each exchange
            // and the same request range gives a bill the same gift under any filter.
            const QString memo =
                kind == 1 ? u"兑换"_s + text(gifts, g++) : (kind == 0 ? u"消费获得积分"_s : u"充值赠送积分"_s);
            // An empty type lists everything. Stored-value top-ups have kind -1, which none of the
            // four named kinds matches, so they show up in the unfiltered list.
            if (!type.isEmpty() && type != QString::number(kind))
                continue;
            row.insert(u"GETINTEGRAL"_s, points);
            // The names are indexed by kind 0 to 3, so the negative kind has to be handled before
            // the lookup.
            row.insert(u"EXCHANGETYPENAME"_s, kind < 0 ? u"会员充值"_s : names.at(int(kind)));
            row.insert(u"EXCHANGEMEMO"_s, memo);
            rows.append(Json(row));
            total += points;
        }
        JsonMap data = paged(st, rows, r);
        data.insert(u"billcount"_s, qint64(rows.size()));
        data.insert(u"totalintegral"_s, total);
        return LoopbackReply::ok(data);
    });

    // Gifts: the bills that paid with points. An exchange lists the goods it gave, a row each; a sale
    // paid with points names no gift and takes one of the demo's.
    server.on(u"21002070401_v2"_s, [st, pointRows](const LoopbackRequest& r) {
        const JsonList gifts = analysis(st).value(u"gifts"_s).listValue();
        JsonList rows;
        qint64 total = 0, bills = 0;
        int g = 0;
        // Holds just the exchanges of the same shops and days. A sale paid with points is not
        // found in it and therefore ends up without lines.
        const QList<JsonMap> books = billsFor(st, r, u"Shops"_s, [](const JsonMap& b) {
            return J::integer(b.value(u"BILLTYPE"_s)) == 5 && !J::boolean(b.value(u"ISCANCEL"_s));
        });
        for (auto [kind, row, points] : pointRows(r, u"Shops"_s)) {
            if (kind != 1)
                continue;
            // Counts bills, not rows: an exchange that gave three goods adds 1 here and three rows
            // to the list.
            ++bills;
            const QString id = J::str(row.value(u"BILLID"_s));
            const auto bill = std::find_if(books.begin(), books.end(),
                                           [&](const JsonMap& b) { return J::str(b.value(u"BILLID"_s)) == id; });
            const QList<JsonMap> lines =
                bill == books.end() ? QList<JsonMap>() : J::mapList(bill->value(u"GoodsList"_s));
            if (lines.isEmpty()) {
                row.insert(u"GOODSNAME"_s, text(gifts, g));
                row.insert(u"QTY"_s, qint64(1 + g % 2));
                row.insert(u"PAYINTEGRAL"_s, qint64(100 * (1 + g % 2)));
                total += 100 * (1 + g % 2);
                ++g;
                rows.append(Json(row));
                continue;
            }
            for (const JsonMap& line : lines) {
                // Each line gets its own copy of the bill's row, so that filling in one gift does
                // not change the rows already added.
                JsonMap each = row.deepCopy();
                const double qty = J::dbl(line.value(u"QTY"_s));
                // The points on a line are per piece, so 50 points with a quantity of 2 make 100.
                // The sums in this report are positive, unlike the signed points of the movements.
                const qint64 paid = std::llround(J::dbl(line.value(u"PAYINTEGRAL"_s)) * qty);
                each.insert(u"GOODSNAME"_s, line.value(u"GOODSNAME"_s));
                each.insert(u"QTY"_s, qty);
                each.insert(u"PAYINTEGRAL"_s, paid);
                total += paid;
                rows.append(Json(each));
            }
        }
        JsonMap data = paged(st, rows, r);
        data.insert(u"billcount"_s, bills);
        data.insert(u"totalintegral"_s, total);
        return LoopbackReply::ok(data);
    });
}

} // namespace demo
