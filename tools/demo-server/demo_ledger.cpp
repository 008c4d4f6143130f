// The demo company's books: sessions, bills, stock per shop, the journal and the member records
// the bills change.
#include "demo_ledger.h"

#include "core/model/j.h"
#include "server/loopback_server.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace demo {

namespace {

// The list under the key, put in place when missing; shared with the parent.
JsonList childList(JsonMap parent, const QString& key)
{
    // A value of another type under the key is replaced by an empty list too. The result is read
    // back from the parent instead of returning the new list, so the caller holds the one the
    // parent holds.
    if (!parent.value(key).isList())
        parent.insert(key, JsonList());
    return parent.value(key).listValue();
}

// The same for maps. The calls nest, as in bills and adjustments, to reach a list two levels down
// and create whatever is absent on the way.
JsonMap childMap(JsonMap parent, const QString& key)
{
    if (!parent.value(key).isMap())
        parent.insert(key, JsonMap());
    return parent.value(key).mapValue();
}

// Searches the users of every company, since a session stores a user id without its company.
std::optional<JsonMap> userById(const JsonList& companies, const QString& userId)
{
    for (const Json& c : companies)
        for (const Json& u : c.mapValue().value(u"users"_s).listValue())
            if (J::str(u.mapValue().value(u"UserID"_s)) == userId)
                return u.mapValue();
    return std::nullopt;
}

// Text with two decimals at all times: 12.5 gives "12.50".
QString money2(double v)
{
    return QString::number(cents(v), 'f', 2);
}

// Narrower than isSaleType: points exchanges (5) and debt repayments (9) sell, but do not count
// towards a member's spending and visits.
bool isSpending(qint64 type)
{
    return type >= 0 && type <= 4;
}

// A voided time-card top-up gives the card its dates from before, or takes away a card it made.
void undoTimeTopUp(JsonMap& member, const JsonMap& line)
{
    const QString goodsId = J::str(line.value(u"GOODSID"_s));
    // The card list is rebuilt: cards of other goods pass unchanged, and the topped-up card is
    // either restored or left out.
    JsonList kept;
    for (const Json& c : member.value(u"timeServicList"_s).listValue()) {
        JsonMap card = c.mapValue();
        if (J::str(card.value(u"GOODSID"_s)) != goodsId) {
            kept.append(c);
            continue;
        }
        // No earlier end date on the line means the top-up created the card, so it is not carried
        // over.
        if (line.value(u"PREVINVALIDDATE"_s).isNull())
            continue;
        card.insert(u"BEGINDATE"_s, line.value(u"PREVBEGINDATE"_s));
        card.insert(u"INVALIDDATE"_s, line.value(u"PREVINVALIDDATE"_s));
        kept.append(Json(card));
    }
    member.insert(u"timeServicList"_s, kept);
}

} // namespace

// ---- Who is asking --------------------------------------------------------------------------------

QByteArray openSession(DemoService::State& st, const QString& userId)
{
    JsonMap sessions = childMap(st.data, u"sessions"_s);
    // The number is one more than the sessions stored: with two open, user U7 gets demo3-U7. It
    // stays unique as long as sessions are only added.
    const QString token = u"demo%1-%2"_s.arg(sessions.size() + 1).arg(userId);
    sessions.insert(token, userId);
    return "JSESSIONID=" + token.toUtf8() + "; Path=/";
}

std::optional<JsonMap> requestUser(DemoService::State& st, const LoopbackRequest& r)
{
    const QString token = r.cookie(u"JSESSIONID"_s);
    if (!token.isEmpty()) {
        // find gives a null pointer for an unknown token. That case, and a session whose user is
        // in no company, go on to the fallback below.
        const Json* userId = childMap(st.data, u"sessions"_s).find(token);
        if (userId)
            if (auto user = userById(st.companies, J::str(*userId)))
                return user;
    }
    // The loop returns on its first pass, so it takes the first user; a company without users
    // leaves it and gives nullopt.
    if (const auto company = companyOfShop(st.companies, r))
        for (const Json& u : company->value(u"users"_s).listValue())
            return u.mapValue();
    return std::nullopt;
}

JsonList shopsOfUser(const JsonList& shops, const std::optional<JsonMap>& user)
{
    // A missing list and an empty one differ: a user without a "shops" list gets every row, a user
    // whose list is empty gets none.
    if (!user || J::boolean(user->value(u"IsAdmin"_s)) || !user->value(u"shops"_s).isList())
        return shops;
    QSet<QString> allowed;
    for (const Json& id : user->value(u"shops"_s).listValue())
        allowed.insert(J::str(id));
    JsonList out;
    for (const Json& s : shops)
        if (allowed.contains(J::str(s.mapValue().value(u"ID"_s))))
            out.append(s);
    return out;
}

QString operatorName(DemoService::State& st, const LoopbackRequest& r)
{
    const auto user = requestUser(st, r);
    return user ? J::str(user->value(u"UserName"_s)) : QString();
}

// ---- Shops and goods -----------------------------------------------------------------------------

QString shopOfRequest(const LoopbackRequest& r)
{
    // The spellings are tried in this order and an empty one is passed over, so the first that
    // holds text wins.
    for (const QString& key : {u"ShopId"_s, u"ShopID"_s, u"shopid"_s})
        if (!r.param(key).isEmpty())
            return r.param(key);
    return QString::fromUtf8(r.header("client-shopId"));
}

QStringList shopsOfRequest(const LoopbackRequest& r, const QString& key)
{
    const QString text = r.param(key);
    QStringList shops;
    // Takes what stands between each pair of quotes: 'A','B' gives A and B, whatever separates
    // them.
    static const QRegularExpression quoted(u"'([^']*)'"_s);
    for (auto it = quoted.globalMatch(text); it.hasNext();)
        shops.append(it.next().captured(1));
    // Plain text counts as one shop only when it has no quote at all. A lone quote, as in 'A,
    // names no shop and leads to the header below.
    if (shops.isEmpty() && !text.trimmed().isEmpty() && !text.contains(u'\''))
        shops.append(text.trimmed());
    if (shops.isEmpty())
        shops.append(QString::fromUtf8(r.header("client-shopId")));
    return shops;
}

// The map returned shares its content with the state. moveStock and clearCompanyData rely on this
// to change the company's goods through it.
std::optional<JsonMap> companyOfShopId(const JsonList& companies, const QString& shopId)
{
    for (const Json& c : companies)
        for (const Json& s : c.mapValue().value(u"shops"_s).listValue())
            if (J::str(s.mapValue().value(u"ID"_s)) == shopId)
                return c.mapValue();
    return std::nullopt;
}

QString shopNameIn(const JsonMap& company, const QString& shopId)
{
    for (const Json& s : company.value(u"shops"_s).listValue())
        if (J::str(s.mapValue().value(u"ID"_s)) == shopId)
            return J::str(s.mapValue().value(u"NAME"_s));
    return QString();
}

std::optional<JsonMap> goodsIn(const JsonMap& company, const QString& goodsId)
{
    for (const Json& g : company.value(u"goods"_s).listValue())
        if (J::str(g.mapValue().value(u"ID"_s)) == goodsId)
            return g.mapValue();
    return std::nullopt;
}

QString timeText(qint64 ms)
{
    // Local time to the second. billTime reads the same pattern back, so the two must change
    // together.
    return QDateTime::fromMSecsSinceEpoch(ms).toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// ---- Stock and its journal ------------------------------------------------------------------------

double stockOf(const JsonMap& goods, const QString& shopId)
{
    // A shop the goods never moved in holds none of it; goods of no shop yet keep their one count.
    if (!goods.value(u"SHOPSTOCK"_s).isMap())
        return J::dbl(goods.value(u"STOCKQTY"_s));
    return J::dbl(goods.value(u"SHOPSTOCK"_s).mapValue().value(shopId));
}

JsonMap goodsRowAt(const JsonMap& goods, const QString& shopId)
{
    return goodsRow(goods, shopId);
}

JsonList journal(DemoService::State& st)
{
    return childList(st.data, u"journal"_s);
}

void moveStock(DemoService::State& st, const JsonMap& company, const StockMove& move)
{
    // Unknown goods, goods whose GOODSMODE is not 0 and an empty shop end the move silently: no
    // stock change and no journal row.
    std::optional<JsonMap> goods = goodsIn(company, move.goodsId);
    // Services hold no stock.
    if (!goods || J::integer(goods->value(u"GOODSMODE"_s)) != 0 || move.shopId.isEmpty())
        return;
    // Must be read before SHOPSTOCK is written. With STOCKQTY 10 and no SHOPSTOCK yet, a move of
    // -2 in shop A finds 10 and leaves 8; from then on STOCKQTY is no longer consulted and any
    // other shop reads 0.
    const double before = stockOf(*goods, move.shopId);
    const double after = before + move.qty;
    // Creates the per-shop map at the first move and writes into the catalogue's own row, which
    // goods shares.
    childMap(*goods, u"SHOPSTOCK"_s).insert(move.shopId, after);
    // A price of 0 means none was given, and the goods' purchase price stands in.
    const double price = move.price != 0 ? move.price : J::dbl(goods->value(u"PURPRICE"_s));
    JsonMap row;
    row.insert(u"GOODSID"_s, move.goodsId);
    row.insert(u"SHOPID"_s, move.shopId);
    row.insert(u"BILLDATE"_s, move.at ? move.at : QDateTime::currentMSecsSinceEpoch());
    row.insert(u"BILLNO"_s, move.billNo);
    row.insert(u"BILLTYPE"_s, move.type);
    row.insert(u"BILLTYPENAME"_s, move.typeName);
    row.insert(u"USERNAME"_s, move.user);
    row.insert(u"SHOPNAME"_s, shopNameIn(company, move.shopId));
    // Only a transfer names an outgoing shop, so only its rows carry the two shop names.
    if (!move.outShopId.isEmpty()) {
        row.insert(u"OUTSHOPNAME"_s, shopNameIn(company, move.outShopId));
        row.insert(u"INSHOPNAME"_s, shopNameIn(company, move.inShopId));
    }
    row.insert(u"QTY"_s, move.qty);
    // The amount has no sign, while QTY keeps its own. A move of -2 at price 5 from a stock of 10
    // writes "10.00" here, then "50.00" and "40.00" as the stock's cost before and after.
    row.insert(u"PRICETEXT"_s, money2(std::abs(move.qty) * price));
    row.insert(u"OLDQTY"_s, before);
    row.insert(u"NEWQTY"_s, after);
    row.insert(u"OLDCOSTPRICETEXT"_s, money2(before * price));
    row.insert(u"NEWCOSTPRICETEXT"_s, money2(after * price));
    journal(st).append(Json(row));
}

// ---- Bills ----------------------------------------------------------------------------------------

JsonList bills(DemoService::State& st)
{
    // The list sits under "bills" inside a map that is itself stored under "bills".
    return childList(childMap(st.data, u"bills"_s), u"bills"_s);
}

std::optional<JsonMap> billById(DemoService::State& st, const QString& billId)
{
    for (const Json& b : bills(st))
        if (J::str(b.mapValue().value(u"BILLID"_s)) == billId)
            return b.mapValue();
    return std::nullopt;
}

QString shopOfBill(const DemoService::State& st, const JsonMap& bill)
{
    const QString shop = J::str(bill.value(u"SHOPID"_s));
    if (!shop.isEmpty() || st.companies.isEmpty())
        return shop;
    // A state whose first company has no shops gives an empty id.
    const JsonList shops = st.companies.at(0).mapValue().value(u"shops"_s).listValue();
    return shops.isEmpty() ? QString() : J::str(shops.at(0).mapValue().value(u"ID"_s));
}

qint64 billTime(const JsonMap& bill)
{
    // Read as local time, as timeText writes it.
    const QDateTime t = QDateTime::fromString(J::str(bill.value(u"WRITETIME"_s)), u"yyyy-MM-dd HH:mm:ss"_s);
    return t.isValid() ? t.toMSecsSinceEpoch() : 0;
}

bool isSaleType(qint64 t)
{
    return (t >= 0 && t <= 5) || t == 9;
}

bool isTakingBill(const JsonMap& b)
{
    const qint64 t = J::integer(b.value(u"BILLTYPE"_s));
    // Of the top-ups only money (6) counts; count and time card top-ups (7, 8) are left out here
    // and in bookSums alike.
    return (isSaleType(t) || t == 6) && !J::boolean(b.value(u"ISCANCEL"_s));
}

double takingOfBill(const JsonMap& b)
{
    // Picks the amount by kind only; whether the bill is a taking at all, and not voided, is for
    // isTakingBill to say.
    return J::dbl(b.value(J::integer(b.value(u"BILLTYPE"_s)) == 6 ? u"ADDMONEY"_s : u"PAYMONEY"_s));
}

BookSums bookSums(const QList<JsonMap>& bs)
{
    // A goods sale of 30 with a VIPCODE, a money top-up of 100, a count top-up of 50 and an
    // expense of 20 give sale 30, saleVip 30, add 100 and expense 20.
    BookSums s;
    for (const JsonMap& b : bs) {
        if (J::boolean(b.value(u"ISCANCEL"_s)))
            continue;
        const qint64 t = J::integer(b.value(u"BILLTYPE"_s));
        if (isSaleType(t)) {
            s.sale = cents(s.sale + J::dbl(b.value(u"PAYMONEY"_s)));
            // Member sales are a part of sale, not an amount on top of it.
            if (!J::str(b.value(u"VIPCODE"_s)).isEmpty())
                s.saleVip = cents(s.saleVip + J::dbl(b.value(u"PAYMONEY"_s)));
        } else if (t == 6) {
            s.add = cents(s.add + J::dbl(b.value(u"ADDMONEY"_s)));
        } else if (t == 10) {
            s.expense = cents(s.expense + J::dbl(b.value(u"EXPENDMONEY"_s)));
        }
    }
    return s;
}

QList<JsonMap> billsOfDays(DemoService::State& st, const QStringList& shops, QDate begin, QDate end)
{
    QList<JsonMap> out;
    for (const Json& item : bills(st)) {
        const JsonMap b = item.mapValue();
        // The local calendar day. A bill without a readable time has time 0 and so falls around
        // the start of 1970, outside any current range.
        const QDate day = QDateTime::fromMSecsSinceEpoch(billTime(b)).date();
        if (shops.contains(shopOfBill(st, b)) && day >= begin && day <= end)
            out << b;
    }
    return out;
}

QList<JoinedMember> joinedMembers(DemoService::State& st, const JsonMap& company)
{
    QSet<QString> shops;
    for (const Json& sh : company.value(u"shops"_s).listValue())
        shops.insert(J::str(sh.mapValue().value(u"ID"_s)));
    const JsonList people = members(st, J::str(company.value(u"CompanyID"_s)));
    // The earliest bill day per member. A bill is filed under its VIPID, or under its VIPCODE only
    // when it has no id, so both maps must be asked later.
    QHash<QString, QDate> firstById, firstByCode;
    for (const Json& item : bills(st)) {
        const JsonMap b = item.mapValue();
        if (!shops.contains(shopOfBill(st, b)))
            continue;
        const QDate day = QDateTime::fromMSecsSinceEpoch(billTime(b)).date();
        const QString id = J::str(b.value(u"VIPID"_s));
        QHash<QString, QDate>& first = id.isEmpty() ? firstByCode : firstById;
        const QString key = id.isEmpty() ? J::str(b.value(u"VIPCODE"_s)) : id;
        if (!key.isEmpty() && (!first.contains(key) || day < first.value(key)))
            first.insert(key, day);
    }
    QList<JoinedMember> out;
    for (qsizetype i = 0; i < people.size(); ++i) {
        const JsonMap m = people.at(i).mapValue();
        QDate day;
        // A recorded registration time settles the day; neither the place in the list nor the
        // bills are considered then.
        if (const qint64 at = J::integer(m.value(u"REGTIME"_s)); at > 0) {
            day = QDateTime::fromMSecsSinceEpoch(at).date();
        } else {
            // The place in the data file, by the number the record's id ends with: members added at the
            // top of the list in the run do not move it.
            static const QRegularExpression trailing(u"(\\d+)$"_s);
            const QRegularExpressionMatch n = trailing.match(J::str(m.value(u"ID"_s)));
            // An id ending in 003 gives place 2. An id without a final number falls back on the
            // index in the list.
            const qint64 place = n.hasMatch() ? std::max(0, n.captured(1).toInt() - 1) : i;
            // Place 2 is 5 + 22 = 27 days before today.
            day = QDate::currentDate().addDays(-(5 + 11 * place));
            // Moves the day back to the first bill if that is earlier: with a first bill 40 days
            // ago, the 27 days above become 40.
            for (const QDate& first :
                 {firstById.value(J::str(m.value(u"ID"_s))), firstByCode.value(J::str(m.value(u"CODE"_s)))})
                if (first.isValid() && first < day)
                    day = first;
        }
        out.append({m, day});
    }
    return out;
}

void clearCompanyData(DemoService::State& st, const JsonMap& company, const DataClear& clear)
{
    QSet<QString> shops;
    for (const Json& s : company.value(u"shops"_s).listValue())
        shops.insert(J::str(s.mapValue().value(u"ID"_s)));
    JsonList all = bills(st);
    // Runs from the end, because removeAt shifts the rows behind it; going forward would skip the
    // row after each one removed. The list is shared, so the removals reach the books.
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        const JsonMap b = all.at(i).mapValue();
        const bool expense = J::integer(b.value(u"BILLTYPE"_s)) == 10;
        // Expense bills (10) survive unless their flag is set, while other kinds of the company's
        // shops go regardless of the flags.
        if (shops.contains(shopOfBill(st, b)) && (!expense || clear.expenses))
            all.removeAt(i);
    }
    // Journal rows carry their shop themselves, so there is no fallback to the first shop as for
    // bills.
    JsonList moves = journal(st);
    for (qsizetype i = moves.size() - 1; i >= 0; --i)
        if (shops.contains(J::str(moves.at(i).mapValue().value(u"SHOPID"_s))))
            moves.removeAt(i);
    // Both clears empty the shared list in place, so whoever fetches it next finds it empty.
    if (clear.members)
        members(st, J::str(company.value(u"CompanyID"_s))).clear();
    if (clear.goods)
        childList(company, u"goods"_s).clear();
}

QString payTypeIdOf(const LoopbackRequest& r)
{
    // Presence decides, not content: a PaytypeId sent empty is returned empty and PayTypeID is not
    // tried.
    return r.hasParam(u"PaytypeId"_s) ? r.param(u"PaytypeId"_s) : r.param(u"PayTypeID"_s);
}

QString payTypeName(DemoService::State& st, const QString& payTypeId)
{
    // An empty id matches no row, not even one that lacks an ID itself.
    for (const Json& row : st.data.value(u"pay_types"_s).mapValue().value(u"List"_s).listValue())
        if (!payTypeId.isEmpty() && J::str(row.mapValue().value(u"ID"_s)) == payTypeId)
            return J::str(row.mapValue().value(u"NAME"_s));
    return QString();
}

void recordAdjustment(DemoService::State& st, const LoopbackRequest& r, const JsonMap& member, Adjustment kind,
                      JsonMap row)
{
    const QString shopId = shopOfRequest(r);
    // An unknown shop gives an empty map, so the row is still written, with an empty shop name.
    const JsonMap company = companyOfShopId(st.companies, shopId).value_or(JsonMap());
    // Taken once, so that DATESTR and AT show the same moment.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    row.insert(u"VIPNAME"_s, member.value(u"NAME"_s));
    row.insert(u"VIPCODE"_s, member.value(u"CODE"_s));
    // A member without a picture gets empty text here, not null.
    row.insert(u"IMAGEURL"_s, member.value(u"IMAGEURL"_s).isNull() ? Json(u""_s) : member.value(u"IMAGEURL"_s));
    row.insert(u"SHOPID"_s, shopId);
    row.insert(u"SHOPNAME"_s, shopNameIn(company, shopId));
    row.insert(u"USERNAME"_s, operatorName(st, r));
    row.insert(u"DATESTR"_s, timeText(now));
    row.insert(u"AT"_s, now);
    if (!r.param(u"Remark"_s).isEmpty())
        row.insert(u"REMARK"_s, r.param(u"Remark"_s));
    adjustments(st, kind).append(Json(row));
}

JsonList adjustments(DemoService::State& st, Adjustment kind)
{
    // The enum's number as text is the key, "0" for money up to "3" for time. Renumbering
    // Adjustment would cut off the rows already stored.
    return childList(childMap(st.data, u"adjustments"_s), QString::number(int(kind)));
}

JsonMap openBill(DemoService::State& st, const LoopbackRequest& r, const BillHead& head,
                 const std::optional<JsonMap>& member)
{
    const QString shopId = shopOfRequest(r);
    const JsonMap company = companyOfShopId(st.companies, shopId).value_or(JsonMap());
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    JsonMap bill;
    bill.insert(u"BILLID"_s, head.billId);
    // Cashier bills have no number of their own: the id serves as both.
    bill.insert(u"BILLNO"_s, head.billId);
    bill.insert(u"BILLTYPE"_s, head.type);
    bill.insert(u"BILLTYPENAME"_s, head.typeName);
    // WRITETIME is the field that billTime, and with it every selection by day, reads.
    bill.insert(u"WRITETIME"_s, timeText(now));
    bill.insert(u"BILLDATE"_s, timeText(now));
    bill.insert(u"USERNAME"_s, operatorName(st, r));
    bill.insert(u"ISCANCEL"_s, false);
    bill.insert(u"COMPANYID"_s, company.value(u"CompanyID"_s));
    bill.insert(u"COMPANYNAME"_s, company.value(u"CompanyName"_s));
    bill.insert(u"SHOPID"_s, shopId);
    bill.insert(u"SHOPNAME"_s, shopNameIn(company, shopId));
    const JsonMap contact = st.data.value(u"shopContacts"_s).mapValue().value(shopId).mapValue();
    bill.insert(u"SHOPTEL"_s, contact.value(u"SHOPTEL"_s));
    bill.insert(u"SHOPADDRESS"_s, contact.value(u"SHOPADDRESS"_s));
    bill.insert(u"REMARK"_s, r.param(u"Remark"_s));
    bill.insert(u"IMAGECOUNT"_s, r.param(u"ImageCount"_s).toLongLong());
    // The salespeople the bill's commission goes to, by employee id.
    JsonList staff;
    // Both parameters are read and their employees joined. One that is absent or not valid JSON
    // adds nobody.
    for (const QString& key : {u"commissionList"_s, u"SaleEmpList"_s})
        for (const JsonMap& row : J::mapList(Json::parse(r.param(key)).value_or(Json())))
            if (!J::str(row.value(u"EmpID"_s)).isEmpty())
                staff.append(J::str(row.value(u"EmpID"_s)));
    bill.insert(u"SALEEMPIDS"_s, staff);
    if (member) {
        bill.insert(u"VIPID"_s, member->value(u"ID"_s));
        bill.insert(u"VIPCODE"_s, member->value(u"CODE"_s));
        bill.insert(u"VIPNAME"_s, member->value(u"NAME"_s));
        bill.insert(u"VIPED"_s, false);
    }
    // Stored before it has any amounts. The returned map shares its content with the stored bill,
    // so what the caller inserts afterwards reaches the books; a deep copy here would lose it.
    bills(st).append(Json(bill));
    return bill;
}

void bookBill(DemoService::State& st, JsonMap bill, double sign)
{
    // A bill without a known member changes nothing here.
    const std::optional<JsonMap> found = memberOf(st, J::str(bill.value(u"VIPID"_s)));
    if (!found)
        return;
    JsonMap member = *found;
    const qint64 type = J::integer(bill.value(u"BILLTYPE"_s));
    // Adds on booking and subtracts on a void: PAYMONEY 80 raises the member's total by 80 with
    // sign 1 and lowers it by 80 with -1.
    auto add = [&](const QString& key, double by) { member.insert(key, cents(J::dbl(member.value(key)) + sign * by)); };
    if (isSpending(type)) {
        add(u"PAYMONEY"_s, J::dbl(bill.value(u"PAYMONEY"_s)));
        member.insert(u"PAYCOUNT"_s, J::integer(member.value(u"PAYCOUNT"_s)) + qint64(sign));
    } else if (type >= 6 && type <= 8) { // every top-up, cards too, as the recharge records count them
        add(u"ADDMONEY"_s, J::dbl(bill.value(u"ADDMONEY"_s)));
    } else if (type == 5) {
        // Points redeemed are summed as whole numbers. Kinds 9 and 10 match no branch and leave
        // the totals alone.
        member.insert(u"EXCHANGEINTEGRAL"_s,
                      J::integer(member.value(u"EXCHANGEINTEGRAL"_s))
                          + qint64(sign) * J::integer(bill.value(u"PAYINTEGRAL"_s)));
    }
    // A void is no visit, so it leaves the last time as it was.
    if (sign > 0)
        member.insert(u"LASTTIME"_s, QDateTime::currentMSecsSinceEpoch());

    // The balance and points rows: what the bill moved, at the member's figures after it.
    const QString name =
        sign > 0 ? J::str(bill.value(u"BILLTYPENAME"_s)) : u"作废"_s + J::str(bill.value(u"BILLTYPENAME"_s));
    const QString billNo = J::str(bill.value(u"BILLNO"_s));
    // A void is noted under whoever cancelled, so CANCELERNAME has to be on the bill by then;
    // undoBill sets it first.
    const QString user = J::str(bill.value(sign > 0 ? u"USERNAME"_s : u"CANCELERNAME"_s));
    // Only the history row is written here. The member's MONEY and INTEGRAL must already hold the
    // figures after the move, since noteAccount works back from them.
    double moneyMove = J::dbl(bill.value(u"BALANCEMOVE"_s));
    if (moneyMove != 0)
        noteAccount(st, member, true, sign * moneyMove, name, billNo, user);
    // Earned and spent points make one row with the net: 10 earned and 30 spent give -20. A net of
    // zero writes none.
    const double pointsMove = J::dbl(bill.value(u"GETINTEGRAL"_s)) - J::dbl(bill.value(u"PAYINTEGRAL"_s));
    if (pointsMove != 0)
        noteAccount(st, member, false, sign * pointsMove, name, billNo, user);
}

// ---- Member records -------------------------------------------------------------------------------

void startEmptyHistory(DemoService::State& st, const QString& memberId)
{
    JsonMap byKey = childMap(st.data, u"account_history"_s);
    // Replaces whatever is stored under the two keys, so this suits only a member that has just
    // been added.
    byKey.insert(memberId + u"/1"_s, JsonList());
    byKey.insert(memberId + u"/0"_s, JsonList());
}

JsonMap billAnswer(const JsonMap& bill)
{
    // The copy has to come first: removing the keys from the shared bill would take away
    // BALANCEMOVE and DEBTMOVE, which undoBill needs later.
    JsonMap out = bill.deepCopy();
    for (const QString& key : {u"BALANCEMOVE"_s, u"DEBTMOVE"_s, u"COMPANYID"_s, u"SALEEMPIDS"_s})
        out.remove(key);
    return out;
}

void noteAccount(DemoService::State& st, const JsonMap& member, bool balance, double change, const QString& caption,
                 const QString& billNo, const QString& user)
{
    // A history first made now starts from the figure before this change.
    JsonMap before = member.deepCopy();
    // The member already has the new figure, so the change is taken off again, in the copy only:
    // MONEY 150 after a change of 50 gives 100.
    if (balance)
        before.insert(u"MONEY"_s, cents(J::dbl(member.value(u"MONEY"_s)) - change));
    else
        before.insert(u"INTEGRAL"_s, J::integer(member.value(u"INTEGRAL"_s)) - qint64(std::llround(change)));
    JsonList rows = accountHistory(st, before, balance);
    JsonMap row;
    row.insert(u"DATESTR"_s, timeText(QDateTime::currentMSecsSinceEpoch()));
    row.insert(u"CAPTION"_s, caption);
    row.insert(u"CAPTION1"_s, billNo);
    row.insert(u"SM"_s, billNo);
    row.insert(u"USERNAME"_s, user);
    if (balance) {
        // A balance row shows the figure after the change: a change of 50 that led to 150 writes
        // 50 and 150.
        row.insert(u"MONEY"_s, cents(change));
        row.insert(u"CURRMONEY"_s, cents(J::dbl(member.value(u"MONEY"_s))));
    } else {
        // The points history shows the points a change started from, as its made-up rows do.
        row.insert(u"GETINTEGRAL"_s, qint64(std::llround(change)));
        // With 120 points after a gain of 20, the row shows 20 and 100.
        row.insert(u"CURRINTEGRAL"_s, qint64(std::llround(J::dbl(member.value(u"INTEGRAL"_s)) - change)));
    }
    // The new row goes on top, so every row moves down by one and RN is numbered again from 1.
    rows.insert(0, Json(row));
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].mapValue().insert(u"RN"_s, qint64(i + 1));
}

void undoBill(DemoService::State& st, JsonMap bill, const QString& user)
{
    // Set before anything else because bookBill, called last, names this user in the history rows.
    // Nothing here looks at ISCANCEL, so a bill must be passed only once or its effects are
    // reversed twice.
    bill.insert(u"CANCELERNAME"_s, user);
    const std::optional<JsonMap> company = companyOfShopId(st.companies, J::str(bill.value(u"SHOPID"_s)));
    if (company)
        for (const JsonMap& line : J::mapList(bill.value(u"GoodsList"_s))) {
            const double qty = J::dbl(line.value(u"QTY"_s));
            // Only kinds up to 5 give stock back; the lines of top-ups and debt repayments are
            // skipped, as are services.
            if (J::integer(line.value(u"GOODSMODE"_s)) != 0 || qty == 0 || J::integer(bill.value(u"BILLTYPE"_s)) > 5)
                continue;
            // The quantity goes in as a positive move, and price 0 makes moveStock use the
            // purchase price.
            moveStock(st, *company,
                      {J::str(bill.value(u"SHOPID"_s)), J::str(line.value(u"GOODSID"_s)), qty, 0, u"销售作废"_s,
                       J::str(bill.value(u"BILLNO"_s)), user});
        }
    if (std::optional<JsonMap> member = memberOf(st, J::str(bill.value(u"VIPID"_s)))) {
        // BALANCEMOVE has a sign: a sale that paid 30 from the balance holds -30, so a balance of
        // 100 becomes 130.
        member->insert(u"MONEY"_s, cents(J::dbl(member->value(u"MONEY"_s)) - J::dbl(bill.value(u"BALANCEMOVE"_s))));
        const double points = J::dbl(bill.value(u"GETINTEGRAL"_s)) - J::dbl(bill.value(u"PAYINTEGRAL"_s));
        // Points stop at zero: if the bill earned 50 and only 20 are left, the member ends with 0.
        member->insert(u"INTEGRAL"_s, std::max(0.0, J::dbl(member->value(u"INTEGRAL"_s)) - points));
        member->insert(u"OWEMONEY"_s, cents(J::dbl(member->value(u"OWEMONEY"_s)) - J::dbl(bill.value(u"DEBTMOVE"_s))));
        // Card uses come back, card top-ups go.
        const qint64 type = J::integer(bill.value(u"BILLTYPE"_s));
        for (const JsonMap& line : J::mapList(bill.value(u"GoodsList"_s))) {
            const QString goodsId = J::str(line.value(u"GOODSID"_s));
            // Kinds 3 and 7 concern count cards, the others that get past the checks below time
            // cards.
            const QString listKey = (type == 3 || type == 7) ? u"calcServicList"_s : u"timeServicList"_s;
            if (type == 8) {
                undoTimeTopUp(*member, line);
                continue;
            }
            if (type != 3 && type != 4 && type != 7)
                continue;
            for (const JsonMap& card : J::mapList(member->value(listKey))) {
                if (J::str(card.value(u"GOODSID"_s)) != goodsId)
                    continue;
                // A second handle on the same card, as the loop variable is const; inserting
                // through it changes the member's card.
                JsonMap c = card;
                // Voiding a use (3) of QTY 2 on a card with 5 left and 3 used gives 7 left and 1
                // used. Voiding a top-up (7) of 10 with 8 left stops at 0. A time card use (4)
                // only lowers the used count.
                const qint64 qty = J::integer(line.value(u"QTY"_s));
                if (type == 3)
                    c.insert(u"CALCCOUNT"_s, J::integer(c.value(u"CALCCOUNT"_s)) + qty);
                if (type == 7)
                    c.insert(u"CALCCOUNT"_s, std::max<qint64>(0, J::integer(c.value(u"CALCCOUNT"_s)) - qty));
                if (type == 3 || type == 4)
                    c.insert(u"PAYCALCCOUNT"_s, std::max<qint64>(0, J::integer(c.value(u"PAYCALCCOUNT"_s)) - qty));
            }
        }
    }
    // Has to come last: its history rows take the member's balance and points as the figures after
    // the void, which the steps above have just set.
    bookBill(st, bill, -1);
}

} // namespace demo
