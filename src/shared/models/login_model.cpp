#include "shared/models/login_model.h"

CompanyConfigModel LoginModel::CompanyConfig() const
{
    const Json stored = raw(u"CompanyConfig"_s);
    if (stored.isMap())
        return CompanyConfigModel(stored.mapValue());
    const JsonMap decoded = J::map(stored);
    // The wrapped map is shared, so storing back needs no mutable model.
    values().insert(u"CompanyConfig"_s, decoded);
    return CompanyConfigModel(decoded);
}
