#pragma once

// The server requests of the payment chain that are not payment business orders: what is sent,
// under which names, and what the answers become.

#include "core/model/json.h"
#include "shared/models/bill_models.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

namespace PayRequests {

// The company's pay types, all of them in one answer.
inline const QString kPayTypesCode = QStringLiteral("21002060306");

JsonMap payTypesParams();
// "List" of the answer, in the server's order.
QList<PayTypeModel> payTypesFrom(const Json& data);
QCoro::Task<QList<PayTypeModel>> payTypes();

} // namespace PayRequests
