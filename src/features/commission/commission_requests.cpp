#include "features/commission/commission_requests.h"

#include "core/model/j.h"
#include "core/net/api.h"

using namespace Qt::StringLiterals;

namespace CommissionRequests {

JsonMap salerEmployeesParams()
{
    return JsonMap{{u"Condition"_s, QString()}};
}

QList<EmployeeModel> salerEmployeesFrom(const Json& data)
{
    QList<EmployeeModel> out;
    for (const JsonMap& m : J::mapList(J::map(data).value(u"List"_s)))
        out.append(EmployeeModel(m));
    return out;
}

QCoro::Task<QList<EmployeeModel>> salerEmployees()
{
    // Named before the await: g++ 12 destroys temporaries of a throwing co_await expression twice.
    QCoro::Task<Json> call = Api::call(kSalerEmployeesCode, salerEmployeesParams());
    const Json data = co_await std::move(call);
    co_return salerEmployeesFrom(data);
}

} // namespace CommissionRequests
