// The payment chain's plain requests, and those of payment recovery.

#include "core/pay/pay_requests.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/pay/pay_json.h"
#include "core/pay/scan_bar_code_pay.h"

using namespace Qt::StringLiterals;

namespace PayRequests {

JsonMap payTypesParams()
{
    // An empty name asks for every pay type.
    JsonMap params;
    params.insert(u"Name"_s, QString());
    return params;
}

QList<PayTypeModel> payTypesFrom(const Json& data)
{
    QList<PayTypeModel> payTypes;
    for (const JsonMap& row : J::mapList(J::map(data).value(u"List"_s)))
        payTypes.append(PayTypeModel(row));
    return payTypes;
}

QCoro::Task<QList<PayTypeModel>> payTypes()
{
    const Json data = co_await Api::call(kPayTypesCode, payTypesParams());
    co_return payTypesFrom(data);
}

JsonMap payBizOrderObj(const Json& data)
{
    const Json obj = J::map(data).value(u"obj"_s);
    // Callers can look up keys without a check of their own: a missing or malformed "obj" reads as
    // a map without entries.
    return obj.isMap() ? obj.mapValue() : JsonMap();
}

PayBizOrderPage payBizOrderPageFrom(const Json& data)
{
    const JsonMap obj = payBizOrderObj(data);
    PayBizOrderPage page;
    const Json items = obj.value(u"items"_s);
    if (items.isList()) {
        // Entries that are not maps are dropped, so a page can hold fewer rows than the server
        // sent; total stays the server's own count.
        for (const Json& item : items.listValue())
            if (item.isMap())
                page.items.append(item.mapValue());
    }
    page.total = J::integer(obj.value(u"total"_s));
    return page;
}

// The parameters are taken by value so that the coroutine frame owns them across the await; a
// reference could outlive the caller's map.
QCoro::Task<PayBizOrderPage> payBizOrders(JsonMap params)
{
    const Json data = co_await Api::call(kPayBizOrderListCode, params);
    co_return payBizOrderPageFrom(data);
}

JsonMap payBizOrderSnParams(const QString& clientSn)
{
    JsonMap params;
    params.insert(u"client_sn"_s, clientSn);
    return params;
}

QCoro::Task<JsonMap> payBizOrderState(QString clientSn)
{
    const Json data = co_await Api::call(ScanPayRequests::kQueryCode, payBizOrderSnParams(clientSn));
    // An answer without "obj" gives an empty map, and writing that over a row changes nothing.
    co_return payBizOrderObj(data);
}

QCoro::Task<Json> payBizOrderDetail(QString clientSn)
{
    co_return co_await Api::call(kPayBizOrderDetailCode, payBizOrderSnParams(clientSn));
}

PayBizOrderReplay payBizOrderReplayFrom(const Json& detail)
{
    const JsonMap obj = payBizOrderObj(detail);
    // The interface code and the serial count only when they are strings; anything else reads as
    // empty and is not converted.
    auto text = [&obj](const QString& key) {
        const Json v = obj.value(key);
        return v.isString() ? v.stringValue() : QString();
    };
    // Upper-casing lets statuses be compared without regard to case. The recorded parameters may
    // be a map or the JSON text of one, since decodeMap takes both.
    return {.bizInterface = text(u"biz_interface"_s),
            .clientSn = text(u"client_sn"_s),
            .payStatus = J::str(obj.value(u"pay_status"_s)).toUpper(),
            .syncStatus = J::str(obj.value(u"sync_status"_s)).toUpper(),
            .params = PayJson::decodeMap(obj.value(u"params_json"_s))};
}

namespace {

QList<std::function<QStringList()>>& replayableSources()
{
    // Built on first use, because units register while the program loads and may do so before this
    // unit's own globals are initialised.
    static QList<std::function<QStringList()>> sources;
    return sources;
}

} // namespace

bool addReplayableBizInterfaces(std::function<QStringList()> codes)
{
    replayableSources().append(std::move(codes));
    // The constant result lets a unit register by initialising a variable with this call.
    return true;
}

QStringList replayableBizInterfaces()
{
    QStringList codes;
    // Each source is asked again on every call, so nothing is cached. With no source registered
    // the list is empty and replayBizCall refuses every code.
    for (const auto& source : replayableSources())
        codes.append(source());
    return codes;
}

bool canReplayBizInterface(const QString& code)
{
    return replayableBizInterfaces().contains(code);
}

QString unreplayableBizMessage()
{
    return L10n::text(u"订单业务无法同步"_s, u"訂單業務無法同步"_s, u"This order's business cannot be synced here."_s);
}

QCoro::Task<void> replayBizCall(QString bizInterface, JsonMap params)
{
    // The check stands before the call so that a refused code never reaches the server. The
    // exception is raised inside the coroutine, so it reaches the caller when the task is awaited.
    if (!canReplayBizInterface(bizInterface))
        throw ApiException(unreplayableBizMessage());
    // The answer is not read: the server records the business and marks the order itself.
    co_await Api::call(bizInterface, params);
}

} // namespace PayRequests
