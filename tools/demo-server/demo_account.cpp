// The demo's answers for member account changes: balance, points, cards, loss, debts and records.
#include "demo_ledger.h"

#include "core/model/j.h"
#include "server/goods_query.h"
#include "server/loopback_server.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Both paged lists in this file, the account history and the debt ledger, are cut to this size.
constexpr qint64 kPageSize = 20;
// At twenty rows a page, forty-five rows make two full pages and a last one of five, before
// adjustments by hand are merged in.
constexpr int kHistoryRows = 45;

JsonMap area(const demo::StatePtr& st)
{
    return st->data.value(u"account"_s).mapValue();
}

// The member's made-up history with the books' adjustments by hand of it in their places, newest
// first. The figures run back from the member's figure now, and each adjustment takes the figures
// before and after it from them, so its report and the member's record agree.
JsonList withAdjustments(DemoService::State& st, const JsonMap& member, bool balance, const JsonList& made)
{
    // The captions for adjustment rows come from the same "account" settings that accountHistory
    // reads for its made rows.
    const JsonMap texts = st.data.value(u"account"_s).mapValue();
    const std::optional<JsonMap> company = demo::companyOfShopId(st.companies, J::str(member.value(u"SHOPID"_s)));
    // Adjustments are matched by member code and by shop, so one booked in a shop outside the
    // member's company is left out even if the code is equal. With no company found the set stays
    // empty, no adjustment matches and the made rows go back unchanged.
    QSet<QString> shops;
    if (company)
        for (const Json& sh : company->value(u"shops"_s).listValue())
            shops.insert(J::str(sh.mapValue().value(u"ID"_s)));
    // One history line together with the adjustment it came from. An empty adjustment map marks a
    // made row, and the loop further down tests for that.
    struct Entry
    {
        JsonMap row, adjustment;
    };
    QList<Entry> entries;
    for (const Json& r : made)
        entries.append({r.mapValue(), JsonMap()});
    const QString changeKey = balance ? u"MONEY"_s : u"INTEGRAL"_s;
    for (const Json& a : demo::adjustments(st, balance ? demo::Adjustment::money : demo::Adjustment::points)) {
        const JsonMap adj = a.mapValue();
        if (J::str(adj.value(u"VIPCODE"_s)) != J::str(member.value(u"CODE"_s))
            || !shops.contains(J::str(adj.value(u"SHOPID"_s))))
            continue;
        // The row takes the same keys as the made rows, so both kinds can be sorted, numbered and
        // shown as one list.
        JsonMap row{{u"DATESTR"_s, adj.value(u"DATESTR"_s)},
                    {u"CAPTION"_s, texts.value(balance ? u"moneyAdjustedCaption"_s : u"pointsAdjustedCaption"_s)},
                    {u"CAPTION1"_s, texts.value(u"adjustedBy"_s)},
                    {u"SM"_s, J::str(adj.value(u"REMARK"_s))},
                    {u"USERNAME"_s, adj.value(u"USERNAME"_s)}};
        if (balance)
            row.insert(u"MONEY"_s, J::dbl(adj.value(changeKey)));
        else
            row.insert(u"GETINTEGRAL"_s, J::integer(adj.value(changeKey)));
        entries.append({row, adj});
    }
    // Nothing was added, so the figures and numbers that accountHistory gave the made rows still
    // hold and need no second run.
    if (entries.size() == made.size())
        return made;
    // The dates are compared as text, which gives time order because the year-to-second form puts
    // the largest unit first. Adjustments must use that form too. The stable sort leaves a made
    // row ahead of an adjustment of the same second, as made rows were appended first.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
        return J::str(x.row.value(u"DATESTR"_s)) > J::str(y.row.value(u"DATESTR"_s));
    });
    // The walk starts from what the member holds now and goes back in time, one row after another.
    // With 100 now and changes of 30 and 20, newest first, the first row ends at 100 and started
    // from 70, and the second ends at 70 and started from 50.
    double current = balance ? J::dbl(member.value(u"MONEY"_s)) : double(J::integer(member.value(u"INTEGRAL"_s)));
    JsonList rows;
    for (Entry& e : entries) {
        const double change = J::dbl(e.row.value(balance ? u"MONEY"_s : u"GETINTEGRAL"_s));
        const double before = balance ? demo::cents(current - change) : current - change;
        // The two kinds show different sides of the change: a balance row carries the figure after
        // it, a points row the figure before it. accountHistory follows the same rule for its made
        // rows.
        if (balance)
            e.row.insert(u"CURRMONEY"_s, demo::cents(current));
        else
            e.row.insert(u"CURRINTEGRAL"_s, qint64(std::llround(before)));
        if (!e.adjustment.isEmpty()) {
            // The key is put together from changeKey, giving OLDMONEY and NOWMONEY for the balance
            // or OLDINTEGRAL and NOWINTEGRAL for points, the names the adjustment handlers use.
            e.adjustment.insert(u"OLD"_s + changeKey, balance ? Json(before) : Json(qint64(std::llround(before))));
            e.adjustment.insert(u"NOW"_s + changeKey,
                                balance ? Json(demo::cents(current)) : Json(qint64(std::llround(current))));
        }
        // What this row started from is what the next older row ended with.
        current = before;
        // Merged rows shift the ones after them, so every row is numbered again from 1.
        e.row.insert(u"RN"_s, qint64(rows.size() + 1));
        rows.append(e.row);
    }
    return rows;
}

} // namespace

// The member's history rows, made once per member and kind and kept for the run, newest first.
JsonList demo::accountHistory(DemoService::State& st, const JsonMap& member, bool balance)
{
    // This is a reference into the state, so the empty map assigned below is stored there for
    // later calls.
    Json& store = st.data[u"account_history"_s];
    if (!store.isMap())
        store = Json(JsonMap());
    JsonMap byKey = store.mapValue();
    // The suffix keeps a member's two histories apart: for ID 7 the balance is kept under "7/1"
    // and the points under "7/0".
    const QString key = J::str(member.value(u"ID"_s)) + (balance ? u"/1"_s : u"/0"_s);
    // A kept list is returned as it stands. The rows are made and the adjustments merged just on
    // the first request for this key.
    if (byKey.value(key).isList())
        return byKey.value(key).listValue();
    const JsonMap texts = st.data.value(u"account"_s).mapValue();
    const JsonList captions = texts.value(balance ? u"balanceCaptions"_s : u"pointsCaptions"_s).listValue();
    JsonList rows;
    double current = balance ? J::dbl(member.value(u"MONEY"_s)) : double(J::integer(member.value(u"INTEGRAL"_s)));
    // A fixed moment, not the clock, so the made rows carry the same dates in every run. They lie
    // ninety minutes apart, and the last of the forty-five is sixty-six hours before the first.
    const QDateTime start = QDateTime(QDate(2026, 12, 1), QTime(18, 30, 0));
    for (int i = 0; i < kHistoryRows; ++i) {
        // The captions repeat in turn. The test for an empty list also keeps the remainder from
        // dividing by zero.
        const JsonMap caption = captions.isEmpty() ? JsonMap() : captions.at(i % captions.size()).mapValue();
        // A small step that repeats every four rows keeps equal captions from showing equal
        // amounts: 0, 0.5, 1 and 1.5 for the balance, or 0 to 3 for points. A caption change of 10
        // in row 3 becomes 11.5 or 13.
        const double change = J::dbl(caption.value(u"change"_s)) + (i % 4) * (balance ? 0.5 : 1);
        JsonMap row;
        row.insert(u"RN"_s, qint64(i + 1));
        row.insert(u"DATESTR"_s, start.addSecs(-qint64(i) * 5400).toString(u"yyyy-MM-dd HH:mm:ss"_s));
        row.insert(u"CAPTION"_s, caption.value(u"caption"_s));
        row.insert(u"CAPTION1"_s, caption.value(u"caption1"_s));
        row.insert(u"SM"_s, caption.value(u"sm"_s));
        row.insert(u"USERNAME"_s, texts.value(u"operator"_s));
        if (balance) {
            row.insert(u"MONEY"_s, change);
            row.insert(u"CURRMONEY"_s, current);
            if (i % 3 == 0)
                row.insert(u"BILLREMARK"_s, caption.value(u"remark"_s));
        } else {
            row.insert(u"GETINTEGRAL"_s, qint64(change));
            // The figure before the change: with 500 points at this place and a change of 12, the
            // row shows 488, where a balance row would show 500.
            row.insert(u"CURRINTEGRAL"_s, qint64(current - change));
        }
        // Going to an older row undoes this row's change.
        current -= change;
        rows.append(Json(row));
    }
    rows = withAdjustments(st, member, balance, rows);
    byKey.insert(key, rows);
    return rows;
}

namespace {

// The member's owed-money ledger, oldest first, read from the books: the debt the member came with,
// then every bill that moved it (DEBTMOVE) and, once voided, the void that moved it back, each
// with the debt it left. What the member owes now is where the ledger ends.
JsonList debtsOf(const demo::StatePtr& st, const JsonMap& member)
{
    // One line of the ledger before it is numbered; money is positive when the debt grows and
    // negative when it shrinks.
    struct Entry
    {
        QString at;
        QString type;
        double money = 0;
        QString user;
        Json remark;
    };
    QList<Entry> moves;
    // Sums the debt moved by bills that still stand, which is what separates the debt now from the
    // debt at the start.
    double moved = 0;
    const QString id = J::str(member.value(u"ID"_s));
    for (const Json& b : demo::bills(*st)) {
        const JsonMap bill = b.mapValue();
        const double debt = J::dbl(bill.value(u"DEBTMOVE"_s));
        if (debt == 0 || J::str(bill.value(u"VIPID"_s)) != id)
            continue;
        const QString name = J::str(bill.value(u"BILLTYPENAME"_s));
        moves.append({J::str(bill.value(u"BILLDATE"_s)), name, debt, J::str(bill.value(u"USERNAME"_s)),
                      bill.value(u"REMARK"_s)});
        // A voided bill gives two lines that cancel out, the bill and its void, so it must stay
        // out of the sum. A bill of 50 voided later shows as +50 and -50.
        if (J::boolean(bill.value(u"ISCANCEL"_s)))
            moves.append({J::str(bill.value(u"CANCELTIME"_s)), u"作废"_s + name, -debt,
                          J::str(bill.value(u"CANCELERNAME"_s)), bill.value(u"REMARK"_s)});
        else
            moved += debt;
    }
    // The bill is appended before its void, and the stable sort keeps them in that order when both
    // carry the same time.
    std::stable_sort(moves.begin(), moves.end(), [](const Entry& a, const Entry& b) { return a.at < b.at; });
    // The opening debt is worked out backwards from the debt now. A member who owes 80 after
    // standing bills of +50 and -20 came with 50, and the ledger then reads 50, 100, 80.
    const double opening = demo::cents(J::dbl(member.value(u"OWEMONEY"_s)) - moved);
    // Less than half a cent counts as no opening debt. The line is put in after the sort, so it
    // stays first even if a bill has an earlier date.
    if (std::abs(opening) >= 0.005)
        moves.prepend({u"2026-12-01 18:30:00"_s, area(st).value(u"debtCaption"_s).stringValue(), opening,
                       area(st).value(u"operator"_s).stringValue(), Json()});
    JsonList rows;
    double owed = 0;
    for (const Entry& e : moves) {
        // Rounding at each step keeps small errors of the doubles from adding up along the ledger.
        owed = demo::cents(owed + e.money);
        JsonMap row;
        row.insert(u"RN"_s, qint64(rows.size() + 1));
        row.insert(u"BILLDATESTR"_s, e.at);
        row.insert(u"BILLTYPE"_s, e.type);
        row.insert(u"MONEY"_s, demo::cents(e.money));
        row.insert(u"CURROWEMONEY"_s, owed);
        row.insert(u"USERNAME"_s, e.user);
        if (!e.remark.isNull())
            row.insert(u"REMARK"_s, e.remark);
        rows.append(Json(row));
    }
    return rows;
}

JsonList cardsOf(JsonMap& member, const QString& key)
{
    // A missing value, or one that is not a list, is replaced by an empty list in the member, so
    // callers can append the first card without a test of their own.
    if (!member.value(key).isList())
        member.insert(key, JsonList());
    return member.value(key).listValue();
}

// Takes the first card for the goods; an empty result tells the adjustment handlers to open a new
// card.
std::optional<JsonMap> cardOf(JsonList cards, const QString& goodsId)
{
    for (const Json& c : cards)
        if (J::str(c.mapValue().value(u"GOODSID"_s)) == goodsId)
            return c.mapValue();
    return std::nullopt;
}

// What a member's history calls a change by hand.
QString adjustedCaption(const demo::StatePtr& st, demo::Adjustment kind)
{
    return J::str(
        area(st).value(kind == demo::Adjustment::money ? u"moneyAdjustedCaption"_s : u"pointsAdjustedCaption"_s));
}

// A card's end date as epoch ms, none when it has none.
std::optional<qint64> cardEnd(const JsonMap& card)
{
    // The number wins over the text when both are there. The handlers below write both from one
    // value, so the two agree after an adjustment.
    if (card.contains(u"INVALIDDATE_DATE"_s))
        return J::integer(card.value(u"INVALIDDATE_DATE"_s));
    // A date kept as text counts from the start of that day in local time; text that does not
    // parse means no end date.
    const QDate end = QDate::fromString(J::str(card.value(u"INVALIDDATE"_s)), u"yyyy-MM-dd"_s);
    return end.isValid() ? std::optional(end.startOfDay().toMSecsSinceEpoch()) : std::nullopt;
}

QString adjustedBy(const demo::StatePtr& st)
{
    return J::str(area(st).value(u"adjustedBy"_s));
}

// Uses local time, as cardEnd does, so a day written here reads back as the same day.
QString day(qint64 millis)
{
    return QDateTime::fromMSecsSinceEpoch(millis).toString(u"yyyy-MM-dd"_s);
}

} // namespace

namespace demo {

void installAccountHandlers(LoopbackServer& server, const StatePtr& st)
{
    // Wraps a handler so that it runs with the member already looked up and an unknown member is
    // refused in one place. The parameter name is passed in because the requests differ: some send
    // VipId, others VipID.
    const auto withMember = [st](const QString& key, auto change) {
        return [st, key, change](const LoopbackRequest& r) {
            std::optional<JsonMap> member = memberOf(*st, r.param(key));
            if (!member)
                return LoopbackReply::fail(u"会员不存在"_s);
            return change(*member, r);
        };
    };

    server.on(u"210020120"_s, withMember(u"VipId"_s, [st](JsonMap member, const LoopbackRequest& r) {
                  // The old figure is read before the member changes, and the member changes
                  // before the adjustment is recorded and noted. A balance of 20 with Money -5 is
                  // recorded as 20, -5 and 15.
                  const double before = cents(J::dbl(member.value(u"MONEY"_s)));
                  const double change = cents(r.param(u"Money"_s).toDouble());
                  member.insert(u"MONEY"_s, cents(before + change));
                  recordAdjustment(
                      *st, r, member, Adjustment::money,
                      {{u"OLDMONEY"_s, before}, {u"MONEY"_s, change}, {u"NOWMONEY"_s, cents(before + change)}});
                  noteAccount(*st, member, true, change, adjustedCaption(st, Adjustment::money), adjustedBy(st),
                              operatorName(*st, r));
                  return LoopbackReply::ok();
              }));

    server.on(u"210020121"_s, withMember(u"VipId"_s, [st](JsonMap member, const LoopbackRequest& r) {
                  const qint64 before = J::integer(member.value(u"INTEGRAL"_s));
                  // Points are whole numbers, so they need no rounding to cents.
                  const qint64 change = r.param(u"Integral"_s).toLongLong();
                  member.insert(u"INTEGRAL"_s, before + change);
                  recordAdjustment(
                      *st, r, member, Adjustment::points,
                      {{u"OLDINTEGRAL"_s, before}, {u"INTEGRAL"_s, change}, {u"NOWINTEGRAL"_s, before + change}});
                  noteAccount(*st, member, false, double(change), adjustedCaption(st, Adjustment::points),
                              adjustedBy(st), operatorName(*st, r));
                  return LoopbackReply::ok();
              }));

    server.on(u"210020122_v1"_s, withMember(u"VipId"_s, [st](JsonMap member, const LoopbackRequest& r) {
                  JsonList cards = cardsOf(member, u"calcServicList"_s);
                  const QString goodsId = r.param(u"GoodsId"_s);
                  std::optional<JsonMap> card = cardOf(cards, goodsId);
                  if (!card) {
                      // A new card starts from a count of 0, so the steps below treat it like one
                      // the member already had.
                      card = JsonMap{{u"GOODSID"_s, goodsId},
                                     {u"GOODSNAME"_s, area(st).value(u"newServiceName"_s)},
                                     {u"CALCCOUNT"_s, qint64(0)}};
                      cards.append(Json(*card));
                  }
                  const qint64 before = J::integer(card->value(u"CALCCOUNT"_s));
                  const qint64 change = r.param(u"Qty"_s).toLongLong();
                  // The old price and end date have to be read before the card is overwritten
                  // below. A count of 3 with Qty 5 gives 3, 5 and 8.
                  JsonMap row{{u"OLDCOUNT"_s, before},
                              {u"COUNT"_s, change},
                              {u"NOWCOUNT"_s, before + change},
                              {u"OLDPRICE"_s, J::dbl(card->value(u"CALCPRICE"_s))},
                              {u"PRICE"_s, r.param(u"Price"_s).toDouble()},
                              {u"SM"_s, card->value(u"GOODSNAME"_s)}};
                  if (const std::optional<qint64> end = cardEnd(*card))
                      row.insert(u"OLDINVALIDDATE"_s, *end);
                  card->insert(u"CALCCOUNT"_s, before + change);
                  card->insert(u"CALCPRICE"_s, r.param(u"Price"_s).toDouble());
                  // The end date may be left out here. The card then keeps its old one, and the
                  // row shows the same end before and after.
                  if (r.hasParam(u"EndDate"_s)) {
                      const qint64 end = r.param(u"EndDate"_s).toLongLong();
                      card->insert(u"INVALIDDATE_DATE"_s, end);
                      card->insert(u"INVALIDDATE"_s, day(end));
                  }
                  if (const std::optional<qint64> end = cardEnd(*card))
                      row.insert(u"INVALIDDATE"_s, *end);
                  recordAdjustment(*st, r, member, Adjustment::count, row);
                  return LoopbackReply::ok();
              }));

    server.on(u"210020123"_s, withMember(u"VipId"_s, [st](JsonMap member, const LoopbackRequest& r) {
                  JsonList cards = cardsOf(member, u"timeServicList"_s);
                  const QString goodsId = r.param(u"GoodsId"_s);
                  std::optional<JsonMap> card = cardOf(cards, goodsId);
                  if (!card) {
                      const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
                      // The new card has a first day but no end yet, so its adjustment row carries
                      // no old end date.
                      card = JsonMap{{u"GOODSID"_s, goodsId},
                                     {u"GOODSNAME"_s, area(st).value(u"newServiceName"_s)},
                                     {u"BEGINDATE"_s, today}};
                      cards.append(Json(*card));
                  }
                  JsonMap row{{u"SM"_s, card->value(u"GOODSNAME"_s)}};
                  if (const std::optional<qint64> end = cardEnd(*card))
                      row.insert(u"OLDINVALIDDATE"_s, *end);
                  // Unlike the counted card above, this request has the end date as its whole
                  // purpose, so it is applied without asking whether it was sent.
                  const qint64 end = r.param(u"EndDate"_s).toLongLong();
                  card->insert(u"INVALIDDATE_DATE"_s, end);
                  card->insert(u"INVALIDDATE"_s, day(end));
                  row.insert(u"INVALIDDATE"_s, end);
                  recordAdjustment(*st, r, member, Adjustment::time, row);
                  return LoopbackReply::ok();
              }));

    server.on(u"210020125"_s, withMember(u"VipId"_s, [](JsonMap member, const LoopbackRequest& r) {
                  // Type 1 lifts the loss; 0 reports the card lost.
                  member.insert(u"STATUS"_s, r.param(u"Type"_s) == u"1"_s ? qint64(1) : qint64(2));
                  return LoopbackReply::ok();
              }));

    server.on(u"210020152_v1"_s, withMember(u"VipID"_s, [st](JsonMap member, const LoopbackRequest& r) {
                  // Type "1" asks for the balance history, anything else for the points.
                  const JsonList rows = demo::accountHistory(*st, member, r.param(u"Type"_s) == u"1"_s);
                  // A missing or unreadable page number converts to 0 and is raised to the first
                  // page.
                  const qint64 pn = std::max<qint64>(1, r.param(u"PN"_s).toLongLong());
                  return LoopbackReply::ok(GoodsQuery::page(rows, pn, kPageSize));
              }));

    server.on(u"210020154_v1"_s, withMember(u"VipID"_s, [st](JsonMap member, const LoopbackRequest& r) {
                  const qint64 pn = std::max<qint64>(1, r.param(u"PN"_s).toLongLong());
                  // The ledger is built afresh for each request, so a repayment or a void shows at
                  // once; the account history is kept instead.
                  return LoopbackReply::ok(GoodsQuery::page(debtsOf(st, member), pn, kPageSize));
              }));

    server.on(
        u"210020153_v1"_s, withMember(u"VipId"_s, [st](JsonMap member, const LoopbackRequest& r) {
            const double paid = r.param(u"Money"_s).toDouble();
            // Text that is no number converts to 0 and is refused here too.
            if (paid <= 0)
                return LoopbackReply::fail(area(st).value(u"badAmount"_s).stringValue());
            // Paid from the balance: no more than the balance holds, and taken from it.
            const QString payTypeId = demo::payTypeIdOf(r);
            // The pay type -199 means the member's own balance; other types leave MONEY untouched.
            const bool fromBalance = payTypeId == u"-199"_s;
            const double balance = demo::cents(J::dbl(member.value(u"MONEY"_s)));
            // Both sides are rounded to cents first, so a balance of 50 can pay 50 whatever tiny
            // error the doubles carry.
            if (fromBalance && balance < demo::cents(paid))
                return LoopbackReply::fail(u"会员余额不足"_s);
            const double owed = demo::cents(J::dbl(member.value(u"OWEMONEY"_s)) - paid);
            member.insert(u"OWEMONEY"_s, owed);
            if (fromBalance)
                member.insert(u"MONEY"_s, demo::cents(balance - paid));
            // The repayment is a bill of the books, listed and voidable with the others.
            JsonMap data = st->data.value(u"account"_s).mapValue();
            // The counter lives in the account settings and starts at 1 when it is missing.
            const qint64 n = std::max<qint64>(1, J::integer(data.value(u"nextRepayBill"_s)));
            data.insert(u"nextRepayBill"_s, n + 1);
            // Bill 12 becomes HK000012; a number longer than six digits is kept whole.
            const QString billId = u"HK"_s + QString::number(n).rightJustified(6, u'0');
            // The bill is opened after the member's figures have changed, and the lines below copy
            // the new balance and debt onto it.
            JsonMap bill = demo::openBill(*st, r, {billId, 9, area(st).value(u"repayCaption"_s).stringValue()}, member);
            bill.insert(u"PAYTYPEID"_s, payTypeId);
            bill.insert(u"PAYTYPENAME"_s, demo::payTypeName(*st, payTypeId));
            bill.insert(u"PAYMONEY"_s, demo::cents(paid));
            // debtsOf reads this field, so it must be negative for a repayment: paying 30 lowers
            // the ledger by 30.
            bill.insert(u"DEBTMOVE"_s, -demo::cents(paid));
            bill.insert(u"VIPMONEY"_s, member.value(u"MONEY"_s));
            bill.insert(u"CURROWEMONEY"_s, owed);
            // Only a payment from the balance records a move of the balance.
            if (fromBalance)
                bill.insert(u"BALANCEMOVE"_s, -demo::cents(paid));
            demo::bookBill(*st, bill);
            demo::markScanPaySynced(*st, r.param(u"client_sn"_s), billId);
            return LoopbackReply::ok(JsonMap{{u"BillId"_s, billId}});
        }));
}

} // namespace demo
