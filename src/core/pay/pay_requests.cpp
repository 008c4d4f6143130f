// The payment chain's plain requests.

#include "core/pay/pay_requests.h"

#include "core/model/j.h"
#include "core/net/api.h"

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

} // namespace PayRequests
