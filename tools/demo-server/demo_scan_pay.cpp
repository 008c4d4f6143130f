// Payment business orders and scan-to-pay charges, kept in memory for the run: an order is made
// once per request id, a valid payment code is paid at the second query, a code beginning 25 is
// refused for want of balance, and a sale carrying the order's serial marks it synced. The orders
// are shared with the recovery handlers (demo_pay_recovery.cpp).

#include "demo_state.h"

#include "core/model/j.h"
#include "core/pay/payment_code.h"
#include "core/utils/decimal.h"
#include "server/loopback_server.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Where the run's orders live in the shared data, so the sales and the recovery handlers see them.
const QString kRunOrders = u"runOrders"_s;

struct OrderBook
{
    JsonList orders; // records, oldest first; changed in place; shared under kRunOrders
    QHash<QString, QString> serialOfRequest;
    QHash<QString, int> queries; // pending charges: queries answered so far
    int next = 1;
    int paidAtQuery = 2;
};
using BookPtr = std::shared_ptr<OrderBook>;

std::optional<JsonMap> orderOf(const OrderBook& book, const QString& serial)
{
    for (const Json& o : book.orders)
        if (J::str(o.mapValue().value(u"client_sn"_s)) == serial)
            return o.mapValue();
    return std::nullopt;
}

LoopbackReply answer(const JsonMap& obj)
{
    return LoopbackReply::ok(JsonMap{{u"obj"_s, obj}});
}

std::optional<Decimal> amountOf(const QString& text)
{
    return Decimal::parse(text.trimmed());
}

// Seeded records hold plain JSON numbers; the orders of the run hold exact decimals.
Decimal recordedAmount(const JsonMap& order)
{
    const Json value = order.value(u"amount"_s);
    return value.isDecimal() ? value.decimalValue() : amountOf(J::str(value)).value_or(Decimal());
}

QString newSerial(OrderBook& book)
{
    return u"SP%1%2"_s.arg(QDateTime::currentDateTime().toString(u"yyyyMMddHHmmss"_s))
        .arg(book.next++, 4, 10, QLatin1Char('0'));
}

QString channelOf(const QString& code)
{
    return code.left(2).toInt() >= 25 ? u"ALIPAY"_s : u"WECHAT"_s;
}

// The state words of a record as a charge or a query answers them.
JsonMap stateAnswer(const JsonMap& order, const QString& payCode, const QString& message = {})
{
    JsonMap obj{{u"client_sn"_s, order.value(u"client_sn"_s)},
                {u"PAY_CODE"_s, payCode},
                {u"pay_status"_s, order.value(u"pay_status"_s)}};
    if (!message.isEmpty())
        obj.insert(u"PAY_MESSAGE"_s, message);
    return obj;
}

QString payCodeOf(const JsonMap& order)
{
    const QString state = J::str(order.value(u"pay_status"_s));
    if (state == u"PAID"_s)
        return u"SUCCESS"_s;
    if (state == u"FAILED"_s)
        return u"FAIL"_s;
    return u"WAITING"_s;
}

// Seed records of data/scan_pay.json: "minutesAgo" becomes the creation time of this run.
void seed(OrderBook& book, const JsonMap& data)
{
    if (const qint64 at = J::integer(data.value(u"paidAtQuery"_s)); at > 0)
        book.paidAtQuery = int(at);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const JsonMap& s : J::mapList(data.value(u"orders"_s))) {
        JsonMap order = s.deepCopy();
        order.insert(u"created_at"_s, now - J::integer(order.value(u"minutesAgo"_s)) * 60'000);
        order.remove(u"minutesAgo"_s);
        book.orders.append(order);
    }
}

} // namespace

void demo::installScanPayHandlers(LoopbackServer& server, const StatePtr& st)
{
    auto book = std::make_shared<OrderBook>();
    JsonMap scanPay = st->data.value(u"scan_pay"_s).mapValue();
    seed(*book, scanPay);
    scanPay.insert(kRunOrders, book->orders);
    st->data.insert(u"scan_pay"_s, scanPay);

    server.on(u"000330_10"_s, [book](const LoopbackRequest& r) {
        const QString requestId = r.param(u"request_id"_s);
        if (requestId.isEmpty())
            return LoopbackReply::fail(u"缺少请求编号"_s);
        // The same request is the same order: a client retrying after a lost answer.
        if (const QString known = book->serialOfRequest.value(requestId); !known.isEmpty())
            return answer(*orderOf(*book, known));
        const std::optional<Decimal> amount = amountOf(r.param(u"amount"_s));
        if (!amount || amount->sign() <= 0)
            return LoopbackReply::fail(u"支付金额必须大于0"_s);
        JsonMap order{
            {u"client_sn"_s, newSerial(*book)},
            {u"request_id"_s, requestId},
            {u"biz_interface"_s, r.param(u"biz_interface"_s)},
            {u"shop_id"_s, r.param(u"shop_id"_s)},
            {u"amount"_s, *amount},
            {u"channel"_s, u""_s},
            {u"pay_status"_s, u"PENDING"_s},
            {u"sync_status"_s, u"UNSYNCED"_s},
            {u"params_json"_s, r.param(u"params_json"_s)},
            {u"created_at"_s, QDateTime::currentMSecsSinceEpoch()},
        };
        book->orders.append(order);
        book->serialOfRequest.insert(requestId, J::str(order.value(u"client_sn"_s)));
        return answer(order);
    });

    server.on(u"000330_11"_s, [book](const LoopbackRequest& r) {
        std::optional<JsonMap> order = orderOf(*book, r.param(u"client_sn"_s));
        if (!order)
            return LoopbackReply::fail(u"支付订单不存在"_s);
        const QString state = J::str(order->value(u"pay_status"_s));
        if (state != u"PENDING"_s)
            return answer(stateAnswer(*order, payCodeOf(*order)));
        const QString code = r.param(u"auth_code"_s).trimmed();
        if (!isPaymentCode(code))
            return LoopbackReply::fail(u"付款码错误：不是有效的付款码"_s);
        const std::optional<Decimal> amount = amountOf(r.param(u"amount"_s));
        if (!amount || *amount != recordedAmount(*order))
            return LoopbackReply::fail(u"支付金额与订单金额不一致"_s);
        order->insert(u"channel"_s, channelOf(code));
        if (code.startsWith(u"25"_s)) {
            order->insert(u"pay_status"_s, u"FAILED"_s);
            return answer(stateAnswer(*order, u"FAIL"_s, u"余额不足"_s));
        }
        book->queries.insert(J::str(order->value(u"client_sn"_s)), 0);
        return answer(stateAnswer(*order, u"WAITING"_s, u"等待顾客确认付款"_s));
    });

    server.on(u"000330_12"_s, [book](const LoopbackRequest& r) {
        const QString serial = r.param(u"client_sn"_s);
        std::optional<JsonMap> order = orderOf(*book, serial);
        if (!order)
            return LoopbackReply::fail(u"支付订单不存在"_s);
        // Paid at the configured query after the charge; an order never charged stays pending.
        if (book->queries.contains(serial) && J::str(order->value(u"pay_status"_s)) == u"PENDING"_s) {
            const int asked = ++book->queries[serial];
            if (asked >= book->paidAtQuery) {
                order->insert(u"pay_status"_s, u"PAID"_s);
                order->insert(u"pay_time"_s, QDateTime::currentMSecsSinceEpoch());
                book->queries.remove(serial);
            }
        }
        return answer(stateAnswer(*order, payCodeOf(*order)));
    });
}

JsonList demo::scanPayOrders(const DemoService::State& st)
{
    return st.data.value(u"scan_pay"_s).mapValue().value(kRunOrders).listValue();
}

void demo::markScanPaySynced(DemoService::State& st, const QString& clientSn, const QString& billId)
{
    if (clientSn.isEmpty())
        return;
    for (const Json& o : scanPayOrders(st)) {
        JsonMap order = o.mapValue();
        if (J::str(order.value(u"client_sn"_s)) != clientSn)
            continue;
        order.insert(u"sync_status"_s, u"SYNCED"_s);
        order.insert(u"biz_result"_s, Json(JsonMap{{u"BillId"_s, billId}}).encodeText());
        order.insert(u"updated_at"_s, QDateTime::currentMSecsSinceEpoch());
        return;
    }
}
