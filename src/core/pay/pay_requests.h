#pragma once

// The server requests of the payment chain that are not payment business orders: what is sent,
// under which names, and what the answers become.

#include "core/model/json.h"
#include "shared/models/bill_models.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace PayRequests {

// The company's pay types, all of them in one answer.
inline const QString kPayTypesCode = QStringLiteral("21002060306");

JsonMap payTypesParams();
// "List" of the answer, in the server's order.
QList<PayTypeModel> payTypesFrom(const Json& data);
QCoro::Task<QList<PayTypeModel>> payTypes();

// Payment recovery: the shop's payment business orders page by page, one order's payment state
// and detail, and the replay of an order's recorded business call.

inline const QString kPayBizOrderListCode = QStringLiteral("000330_13");
inline const QString kPayBizOrderDetailCode = QStringLiteral("000330_14");

// One page of orders in the server's order, with the server's count of all that match.
struct PayBizOrderPage
{
    QList<JsonMap> items;
    qint64 total = 0;
};
// The answer's "obj" map, an empty one when there is none.
JsonMap payBizOrderObj(const Json& data);
PayBizOrderPage payBizOrderPageFrom(const Json& data);
// params: PayBizOrder::listParams.
QCoro::Task<PayBizOrderPage> payBizOrders(JsonMap params);

// "client_sn" alone, for the state query and the detail.
JsonMap payBizOrderSnParams(const QString& clientSn);
// The order's payment state now: the entries to write over its row.
QCoro::Task<JsonMap> payBizOrderState(QString clientSn);
// The detail answer as it came; the detail alert reads all of it.
QCoro::Task<Json> payBizOrderDetail(QString clientSn);

// What a synchronisation reads of the detail; statuses in upper case.
struct PayBizOrderReplay
{
    QString bizInterface;
    QString clientSn;
    QString payStatus;
    QString syncStatus;
    std::optional<JsonMap> params; // the recorded parameters; none when they are no map
};
PayBizOrderReplay payBizOrderReplayFrom(const Json& detail);

// The business calls a scan payment pays for. A recorded order may name any code; replaying one
// that is not a payment's business would send an arbitrary call with the shop's credentials. Each
// area's requests unit names its own at load (a sale's, a top-up's, a repayment's codes); the
// codes are read when asked for, so they may be any constants of that unit.
bool addReplayableBizInterfaces(std::function<QStringList()> codes);
QStringList replayableBizInterfaces();
bool canReplayBizInterface(const QString& code);
QString unreplayableBizMessage();
// Sends the recorded call again; a code outside the list sends nothing and fails with
// unreplayableBizMessage.
QCoro::Task<void> replayBizCall(QString bizInterface, JsonMap params);

} // namespace PayRequests
