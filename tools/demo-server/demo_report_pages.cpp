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
#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace demo {

namespace {

// The item at i, null past the end.
Json itemAt(const JsonList& list, qsizetype i)
{
    return i >= 0 && i < list.size() ? list.at(i) : Json();
}

JsonMap config(const StatePtr& st)
{
    return st->data.value(u"report_pages"_s).mapValue();
}

// Seeded bills name no shop: they are the first shop's.
QString shopOfBill(const StatePtr& st, const JsonMap& bill)
{
    const QString shop = J::str(bill.value(u"SHOPID"_s));
    if (!shop.isEmpty())
        return shop;
    const JsonList shops = itemAt(st->companies, 0).mapValue().value(u"shops"_s).listValue();
    return J::str(itemAt(shops, 0).mapValue().value(u"ID"_s));
}

qint64 billTime(const JsonMap& bill)
{
    const QDateTime t = QDateTime::fromString(J::str(bill.value(u"WRITETIME"_s)), u"yyyy-MM-dd HH:mm:ss"_s);
    return t.isValid() ? t.toMSecsSinceEpoch() : 0;
}

// The server counts days: a range of one moment is that moment's whole day.
struct Range
{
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
    if (!r.hasParam(u"BeginDate"_s) || !r.hasParam(u"EndDate"_s))
        return {};
    return {QDateTime::fromMSecsSinceEpoch(r.param(u"BeginDate"_s).toLongLong()).date(),
            QDateTime::fromMSecsSinceEpoch(r.param(u"EndDate"_s).toLongLong()).date(), false};
}

bool isSale(qint64 t)
{
    return (t >= 0 && t <= 5) || t == 9;
}

// The bills of the shops and days a request asks for, newest first.
QList<JsonMap> billsFor(const StatePtr& st, const LoopbackRequest& r, const QString& shopKey,
                        const std::function<bool(const JsonMap&)>& keep)
{
    const QStringList shops = shopsOfRequest(r, shopKey);
    const Range range = rangeOf(r);
    QList<JsonMap> out;
    const JsonList all = bills(*st);
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        const JsonMap b = all.at(i).mapValue();
        if (shops.contains(shopOfBill(st, b)) && range.holds(billTime(b)) && keep(b))
            out << b;
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const JsonMap& a, const JsonMap& b) { return billTime(a) > billTime(b); });
    return out;
}

qint64 pageOf(const LoopbackRequest& r)
{
    return std::max<qint64>(1, r.param(u"PN"_s).toLongLong());
}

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
    row.insert(u"TOTALMONEY"_s,
               cents(money(b, u"PAYMONEY"_s) + money(b, u"FAVORMONEY"_s) + money(b, u"COUPONMONEY"_s)
                     + money(b, u"INTEGRALMONEY"_s)));
    row.insert(u"FAVORMONEY"_s, b.value(u"FAVORMONEY"_s));
    for (const QString& key : {u"COUPONNO"_s, u"VIPCODE"_s, u"REMARK"_s})
        if (!J::str(b.value(key)).isEmpty())
            row.insert(key, b.value(key));
    row.insert(u"COUPONMONEY"_s, b.value(u"COUPONMONEY"_s));
    row.insert(u"PAYINTEGRAL"_s, b.value(u"PAYINTEGRAL"_s));
    row.insert(u"INTEGRALMONEY"_s, b.value(u"INTEGRALMONEY"_s));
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

// Sales and stored-value top-ups are takings; what a sale paid from the balance is not new money.
bool isTaking(const JsonMap& b)
{
    const qint64 t = J::integer(b.value(u"BILLTYPE"_s));
    return (isSale(t) || t == 6) && !J::boolean(b.value(u"ISCANCEL"_s));
}

double takingOf(const JsonMap& b)
{
    return J::integer(b.value(u"BILLTYPE"_s)) == 6 ? money(b, u"ADDMONEY"_s) : money(b, u"PAYMONEY"_s);
}

// A bill's pay type: its own id, else the id of the pay type of its name (the seeded bills name theirs).
QString payIdOf(const StatePtr& st, const JsonMap& b)
{
    const QString id = J::str(b.value(u"PAYTYPEID"_s));
    if (!id.isEmpty())
        return id;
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
    QList<PayTotal> out;
    for (const JsonMap& b : bs) {
        if (!isTaking(b))
            continue;
        const QString name = J::str(b.value(u"PAYTYPENAME"_s));
        auto it = std::find_if(out.begin(), out.end(), [&](const PayTotal& p) { return p.name == name; });
        if (it == out.end()) {
            out << PayTotal{payIdOf(st, b), name};
            it = out.end() - 1;
        }
        ++it->count;
        it->money = cents(it->money + takingOf(b));
    }
    return out;
}

struct Sums
{
    double sale = 0, saleVip = 0, add = 0, expense = 0;
};

Sums sumsOf(const QList<JsonMap>& bs)
{
    Sums s;
    for (const JsonMap& b : bs) {
        if (J::boolean(b.value(u"ISCANCEL"_s)))
            continue;
        const qint64 t = J::integer(b.value(u"BILLTYPE"_s));
        if (isSale(t)) {
            s.sale = cents(s.sale + money(b, u"PAYMONEY"_s));
            if (!J::str(b.value(u"VIPCODE"_s)).isEmpty())
                s.saleVip = cents(s.saleVip + money(b, u"PAYMONEY"_s));
        } else if (t == 6) {
            s.add = cents(s.add + money(b, u"ADDMONEY"_s));
        } else if (t == 10) {
            s.expense = cents(s.expense + money(b, u"EXPENDMONEY"_s));
        }
    }
    return s;
}

QString text(const JsonList& list, qsizetype i)
{
    return list.isEmpty() ? QString() : J::str(list.at(i % list.size()));
}

// A month of bills for each shop, made the same way on every start.
void seedHistory(const StatePtr& st)
{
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
    const QDateTime now = QDateTime::currentDateTime();
    for (const Json& co : st->companies) {
        const JsonMap company = co.mapValue();
        const JsonList people = members(*st, J::str(company.value(u"CompanyID"_s)));
        for (const Json& sh : company.value(u"shops"_s).listValue()) {
            const QString shop = J::str(sh.mapValue().value(u"ID"_s));
            const QString shopName = J::str(sh.mapValue().value(u"NAME"_s));
            int n = 0;
            auto head = [&](qint64 type, const QString& typeName, int index, int total) {
                JsonMap b;
                const QString id = u"RP"_s + shop + u"-"_s + QString::number(n).rightJustified(3, u'0');
                // Spread over the days at shop hours; the first few of each kind are today's.
                const int day = total > 0 ? (std::max(0, index - 6) * days) / total : 0;
                const QDateTime at =
                    now.addDays(-day).date().startOfDay().addSecs(9 * 3600 + (index * 1373) % (11 * 3600));
                b.insert(u"BILLID"_s, id);
                b.insert(u"BILLNO"_s,
                         u"BG"_s + at.toString(u"yyyyMMdd"_s) + QString::number(n).rightJustified(4, u'0'));
                b.insert(u"BILLTYPE"_s, type);
                b.insert(u"BILLTYPENAME"_s, typeName);
                b.insert(u"WRITETIME"_s, timeText(std::min(at, now).toMSecsSinceEpoch()));
                b.insert(u"USERNAME"_s, text(writers, index));
                b.insert(u"SHOPID"_s, shop);
                b.insert(u"SHOPNAME"_s, shopName);
                b.insert(u"ISCANCEL"_s, false);
                const JsonMap pay = itemAt(payTypes, index % std::max<qsizetype>(1, payTypes.size())).mapValue();
                b.insert(u"PAYTYPEID"_s, pay.value(u"ID"_s));
                b.insert(u"PAYTYPENAME"_s, pay.value(u"NAME"_s));
                b.insert(u"REMARK"_s, text(remarks, index));
                ++n;
                return b;
            };
            // A member's name and card, without the member record: history changes no balances.
            auto named = [&](JsonMap& b, int index) {
                if (index % 3 == 0 || people.isEmpty())
                    return;
                const JsonMap m = people.at(index % people.size()).mapValue();
                b.insert(u"VIPNAME"_s, m.value(u"NAME"_s));
                b.insert(u"VIPCODE"_s, m.value(u"CODE"_s));
            };
            for (int i = 0; i < sales; ++i) {
                const JsonMap type = itemAt(saleTypes, i % std::max<qsizetype>(1, saleTypes.size())).mapValue();
                JsonMap b =
                    head(J::integer(type.value(u"BILLTYPE"_s)), J::str(type.value(u"BILLTYPENAME"_s)), i, sales);
                named(b, i);
                // Every fifteenth bill is a return.
                const double paid = cents((i % 15 == 7 ? -1 : 1) * (12.5 + (i * 37) % 180 + (i % 4) * 0.35));
                b.insert(u"PAYMONEY"_s, paid);
                b.insert(u"FAVORMONEY"_s, i % 5 == 0 ? cents(paid * 0.1) : 0.0);
                if (i % 9 == 4) {
                    b.insert(u"COUPONNO"_s, u"QJ"_s + QString::number(20261200 + i));
                    b.insert(u"COUPONMONEY"_s, 5.0);
                } else {
                    b.insert(u"COUPONMONEY"_s, 0.0);
                }
                b.insert(u"PAYINTEGRAL"_s, i % 7 == 3 ? qint64(100) : qint64(0));
                b.insert(u"INTEGRALMONEY"_s, i % 7 == 3 ? 1.0 : 0.0);
                b.insert(u"GETINTEGRAL"_s, b.contains(u"VIPCODE"_s) ? qint64(std::max(0.0, paid)) : qint64(0));
                b.insert(u"IMAGECOUNT"_s, qint64(i % 6 == 1 ? 1 + i % 3 : 0));
                b.insert(u"COMMISSIONREMARK"_s, text(saleRemarks, i));
                // The voided ones are among today's and yesterday's.
                if (i >= 4 && i < 4 + voided) {
                    b.insert(u"ISCANCEL"_s, true);
                    b.insert(u"CANCELTIME"_s, J::str(b.value(u"WRITETIME"_s)));
                    b.insert(u"CANCELERNAME"_s, text(writers, i + 1));
                }
                ledger.append(Json(b));
            }
            for (int i = 0; i < recharges; ++i) {
                JsonMap b = head(6, u"会员充值"_s, i, recharges);
                if (!people.isEmpty()) {
                    const JsonMap m = people.at((i * 7) % people.size()).mapValue();
                    b.insert(u"VIPNAME"_s, m.value(u"NAME"_s));
                    b.insert(u"VIPCODE"_s, m.value(u"CODE"_s));
                }
                const double add = double(100 * (1 + i % 5));
                b.insert(u"ADDMONEY"_s, add);
                b.insert(u"GIFTMONEY"_s, i % 2 == 0 ? cents(add * 0.1) : 0.0);
                b.insert(u"ADDMONEYTYPE"_s, text(rechargeTypes, i));
                b.insert(u"GETINTEGRAL"_s, qint64(add / 10));
                b.insert(u"PAYMONEY"_s, add);
                if (i >= 2 && i < 2 + voided) {
                    b.insert(u"ISCANCEL"_s, true);
                    b.insert(u"CANCELTIME"_s, J::str(b.value(u"WRITETIME"_s)));
                    b.insert(u"CANCELERNAME"_s, text(writers, i + 2));
                }
                ledger.append(Json(b));
            }
            for (int i = 0; i < int(expenseItems.size()); ++i) {
                JsonMap b = head(10, u"店铺支出"_s, i, int(expenseItems.size()));
                b.insert(u"ITEMNAME"_s, expenseItems.at(i));
                b.insert(u"EXPENDMONEY"_s, double(80 + 150 * i));
                ledger.append(Json(b));
            }
        }
    }
}

JsonMap memberRow(const JsonMap& m)
{
    JsonMap row;
    for (const QString& key :
         {u"ID"_s, u"NAME"_s, u"CODE"_s, u"IMAGEURL"_s, u"VIPFLAG"_s, u"MOBILENO"_s, u"OWEMONEY"_s, u"ADDMONEY"_s,
          u"GIFTMONEY"_s, u"CHANGEMONEY"_s, u"PAYCOUNT"_s, u"PAYMONEY"_s, u"MONEY"_s, u"CHANGECOUNT"_s,
          u"GETINTEGRAL"_s, u"CHANGEINTEGRAL"_s, u"EXCHANGECOUNT"_s, u"EXCHANGEINTEGRAL"_s, u"INTEGRAL"_s})
        row.insert(key, m.value(key));
    const qint64 last = J::integer(m.value(u"LASTTIME"_s));
    row.insert(u"LASTTIME"_s, last > 0 ? Json(last) : Json());
    row.insert(u"LASTMODE"_s, last > 0 ? Json(J::integer(m.value(u"PAYCOUNT"_s)) > 0 ? u"消费"_s : u"充值"_s) : Json());
    return row;
}

// The registrations of the last days, newest first: a day and its count.
QList<std::pair<QDate, qint64>> registrations(const StatePtr& st)
{
    const JsonList counts = config(st).value(u"registrationsPerDay"_s).listValue();
    QList<std::pair<QDate, qint64>> out;
    const QDate today = QDate::currentDate();
    for (int d = 0; d < 75; ++d)
        out << std::pair{today.addDays(-d), counts.isEmpty() ? 0 : J::integer(counts.at(d % counts.size()))};
    return out;
}

} // namespace

void installReportPageHandlers(LoopbackServer& server, const StatePtr& st)
{
    seedHistory(st);

    server.on(u"21002070201_v4"_s, [st](const LoopbackRequest& r) {
        const qint64 saleType = r.param(u"SaleTypes"_s).toLongLong();
        const bool back = r.param(u"isBack"_s) == u"true"_s;
        const QList<JsonMap> bs = billsFor(st, r, u"ShopID"_s, [saleType, back](const JsonMap& b) {
            const qint64 t = J::integer(b.value(u"BILLTYPE"_s));
            const qint64 kind = t == 0 ? 0 : (t == 3 ? 2 : (t == 4 ? 3 : 1));
            return isSale(t) && t != 5 && kind == saleType && !J::boolean(b.value(u"ISCANCEL"_s))
                && (J::dbl(b.value(u"PAYMONEY"_s)) < 0) == back;
        });
        JsonList rows;
        double total = 0;
        for (const JsonMap& b : bs) {
            rows.append(Json(checkoutRow(b, rows.size() + 1)));
            total = cents(total + money(b, u"PAYMONEY"_s));
        }
        JsonMap data = paged(st, rows, r);
        data.insert(u"billcount"_s, qint64(rows.size()));
        data.insert(u"totalmoney"_s, total);
        return LoopbackReply::ok(data);
    });

    server.on(u"210020714"_s, [st](const LoopbackRequest& r) {
        const qint64 kind = r.param(u"BillType"_s).toLongLong();
        const QList<JsonMap> bs = billsFor(st, r, u"Shops"_s, [kind](const JsonMap& b) {
            const qint64 t = J::integer(b.value(u"BILLTYPE"_s));
            return J::boolean(b.value(u"ISCANCEL"_s)) && (kind == 0 ? isSale(t) : (t >= 6 && t <= 8));
        });
        JsonList rows;
        double total = 0;
        for (const JsonMap& b : bs) {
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
        const QList<JsonMap> bs = billsFor(st, r, u"ShipIDList"_s, [](const JsonMap&) { return true; });
        const Sums s = sumsOf(bs);
        JsonMap data;
        data.insert(u"GainMoney"_s, cents(s.sale - s.saleVip + s.add - s.expense));
        data.insert(u"SaleMoney"_s, s.sale);
        data.insert(u"ExpMoney"_s, s.expense);
        data.insert(u"SaleVipMoney"_s, s.saleVip);
        data.insert(u"AddMoney"_s, s.add);
        JsonList pays;
        for (const PayTotal& p : payTotals(st, bs)) {
            JsonMap row;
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
        const QList<JsonMap> bs = billsFor(st, r, u"ShipIDList"_s, [st, payType](const JsonMap& b) {
            return isTaking(b) && payIdOf(st, b) == payType;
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
            row.insert(u"CAPTION2"_s, QString::number(takingOf(b), 'f', 2));
            row.insert(u"CAPTION3"_s, b.value(u"BILLNO"_s));
            row.insert(u"USERNAME"_s, b.value(u"USERNAME"_s));
            rows.append(Json(row));
        }
        return LoopbackReply::ok(paged(st, rows, r));
    });

    server.on(u"21002070901_v1"_s, [st](const LoopbackRequest& r) {
        const QList<JsonMap> bs = billsFor(st, r, u"ShipIDList"_s, [](const JsonMap&) { return true; });
        const Sums s = sumsOf(bs);
        const Range range = rangeOf(r);
        qint64 registered = 0;
        for (const auto& [day, count] : registrations(st))
            if (range.holds(day.startOfDay().toMSecsSinceEpoch()))
                registered += count;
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
                if (!code.isEmpty() && !J::str(member.value(u"NAME"_s)).contains(code)
                    && !J::str(member.value(u"MOBILENO"_s)).contains(code)
                    && !J::str(member.value(u"CODE"_s)).contains(code))
                    continue;
                rows << memberRow(member);
                money = cents(money + J::dbl(member.value(u"MONEY"_s)));
                owed = cents(owed + J::dbl(member.value(u"OWEMONEY"_s)));
                points += J::dbl(member.value(u"INTEGRAL"_s));
            }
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

    server.on(u"210020710_v1"_s, [st](const LoopbackRequest& r) {
        const bool monthly = r.param(u"Type"_s) == u"1"_s;
        JsonList rows;
        QList<std::pair<QString, qint64>> periods;
        for (const auto& [day, count] : registrations(st)) {
            const QString label = monthly ? day.toString(u"yyyy-MM"_s) : day.toString(u"yyyy-MM-dd"_s);
            if (!periods.isEmpty() && periods.last().first == label)
                periods.last().second += count;
            else
                periods << std::pair{label, count};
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
        JsonList people = members(*st, J::str(itemAt(st->companies, 0).mapValue().value(u"CompanyID"_s)));
        JsonList rows;
        qsizetype next = 0;
        for (const auto& [day, count] : registrations(st)) {
            if (!range.holds(day.startOfDay().toMSecsSinceEpoch()))
                continue;
            for (qint64 i = 0; i < count && !people.isEmpty(); ++i, ++next) {
                const JsonMap m = people.at(next % people.size()).mapValue();
                JsonMap row;
                row.insert(u"RN"_s, qint64(rows.size() + 1));
                row.insert(u"DATESTR"_s, day.toString(u"yyyy-MM-dd"_s) + u" 10:00:00"_s);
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
        const QList<JsonMap> bs = billsFor(st, r, u"Shops"_s, [](const JsonMap& b) {
            return J::integer(b.value(u"BILLTYPE"_s)) == 6 && !J::boolean(b.value(u"ISCANCEL"_s));
        });
        JsonList rows;
        QList<std::pair<QString, double>> days;
        for (const JsonMap& b : bs) {
            rows.append(Json(rechargeRow(st, b, rows.size() + 1)));
            const QString day = J::str(b.value(u"WRITETIME"_s)).left(10);
            auto it = std::find_if(days.begin(), days.end(), [&](const auto& d) { return d.first == day; });
            if (it == days.end())
                days << std::pair{day, money(b, u"ADDMONEY"_s)};
            else
                it->second = cents(it->second + money(b, u"ADDMONEY"_s));
        }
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

} // namespace demo
