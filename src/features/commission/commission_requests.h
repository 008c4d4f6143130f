#pragma once

// The server work of the commission pages: what is sent, under which names, and what comes back.

#include "core/model/json.h"
#include "shared/models/shop_model.h"

#include <QList>
#include <qcoro/qcorotask.h>

namespace CommissionRequests {

// The employees a salesperson split offers (every employee of the company).
inline const QString kSalerEmployeesCode = QStringLiteral("21002060701");

JsonMap salerEmployeesParams();
QList<EmployeeModel> salerEmployeesFrom(const Json& data);
QCoro::Task<QList<EmployeeModel>> salerEmployees();

} // namespace CommissionRequests
