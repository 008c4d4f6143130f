// The demo's answers for the service shop's cashier: count-card and time-card uses.
#include "demo_ledger.h"

#include "core/model/j.h"
#include "server/loopback_server.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace demo {

namespace {

// A use lowers the count card's uses left and counts the uses made; a time card only counts them.
LoopbackReply useCard(DemoService::State& st, const LoopbackRequest& r, bool countCard, qint64& nextBill)
{
    // The member is looked up by the request's VipId, and without one there is no card to charge,
    // so the use ends here.
    std::optional<JsonMap> member = memberOf(st, r.param(u"VipId"_s));
    if (!member)
        return LoopbackReply::fail(u"会员不存在"_s);
    // A STATUS of 2 is refused as a lost card, before any count is touched.
    if (J::integer(member->value(u"STATUS"_s)) == 2)
        return LoopbackReply::fail(u"会员卡已挂失"_s);
    // A negative quantity would add uses back to the card, so whatever reads below 1 is refused by
    // the next check.
    const qint64 qty = J::integer(Json(r.param(u"Qty"_s)));
    if (qty < 1)
        return LoopbackReply::fail(u"消费次数不能为空或为零"_s);
    const QString goodsId = r.param(u"GoodsId"_s);
    // The two kinds of card sit in separate lists of the member. The first row of the goods
    // decides the answer, and a second row for the same goods is not tried.
    for (const JsonMap& item : J::mapList(member->value(countCard ? u"calcServicList"_s : u"timeServicList"_s))) {
        if (J::str(item.value(u"GOODSID"_s)) != goodsId)
            continue;
        // JsonMap shares its contents, so the inserts below change the member's own card and the
        // next request meets the lowered count.
        JsonMap card = item;
        if (countCard) {
            const qint64 left = J::integer(card.value(u"CALCCOUNT"_s));
            // Checked before the write, so the count cannot go below zero: with 3 left, a Qty of 3
            // leaves 0 and a Qty of 4 is refused.
            if (left < qty)
                return LoopbackReply::fail(u"剩余次数不足"_s);
            card.insert(u"CALCCOUNT"_s, left - qty);
        }
        card.insert(u"PAYCALCCOUNT"_s, J::integer(card.value(u"PAYCALCCOUNT"_s)) + qty);
        // Taken after the checks, so a refused use spends no number. Both kinds draw on one
        // counter: JC000001 may be followed by SD000002.
        const QString billId = (countCard ? u"JC"_s : u"SD"_s) + QString::number(nextBill++).rightJustified(6, u'0');
        // The use as a bill of the books, with what its receipt prints.
        JsonMap bill = openBill(st, r, {billId, countCard ? 3 : 4, countCard ? u"计次消费"_s : u"计时消费"_s}, member);
        const QString name = J::str(card.value(u"GOODSNAME"_s));
        // Read again after the insert, so the receipt shows what remains after this use: 10 left
        // and a Qty of 2 print 8.
        const qint64 left = J::integer(card.value(u"CALCCOUNT"_s));
        bill.insert(u"GOODSNAME"_s, name);
        bill.insert(u"QTY"_s, qty);
        bill.insert(u"CURCOUNT"_s, left);
        bill.insert(u"INVALIDDATE"_s, card.value(u"INVALIDDATE"_s));
        bill.insert(u"PAYMONEY"_s, 0);
        bill.insert(u"VIPMONEY"_s, member->value(u"MONEY"_s));
        bill.insert(u"CURRINTEGRAL"_s, member->value(u"INTEGRAL"_s));
        bill.insert(u"GoodsList"_s,
                    JsonList{JsonMap{{u"GOODSID"_s, goodsId},
                                     {u"GOODSNAME"_s, name},
                                     {u"GOODSMODE"_s, 1},
                                     {u"QTY"_s, qty},
                                     {u"PRICE"_s, card.value(u"PRICE"_s)},
                                     {u"CALCPRICE"_s, card.value(u"CALCPRICE"_s)},
                                     {u"CURCOUNT"_s, left},
                                     {u"BEGINDATE"_s, card.value(u"BEGINDATE"_s)},
                                     {u"INVALIDDATE"_s, card.value(u"INVALIDDATE"_s)}}});
        // Booked last, once the bill carries all its receipt fields.
        bookBill(st, bill);
        JsonMap data;
        data.insert(u"BillId"_s, billId);
        return LoopbackReply::ok(data);
    }
    return LoopbackReply::fail(u"会员没有该服务项目"_s);
}

} // namespace

void installServiceCashierHandlers(LoopbackServer& server, const StatePtr& st)
{
    // The handlers outlive this function, so the counter is held by shared_ptr and both lambdas
    // advance the same one.
    auto nextBill = std::make_shared<qint64>(1);
    server.on(u"210020507_v1"_s, [st, nextBill](const LoopbackRequest& r) { return useCard(*st, r, true, *nextBill); });
    server.on(u"210020511_v1"_s,
              [st, nextBill](const LoopbackRequest& r) { return useCard(*st, r, false, *nextBill); });
}

} // namespace demo
