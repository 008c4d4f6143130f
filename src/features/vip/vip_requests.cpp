#include "features/vip/vip_requests.h"

#include "core/net/api.h"
#include "core/session/session.h"

using namespace Qt::StringLiterals;

namespace VipRequests {

JsonMap vipListParams(const QString& keyword, int page)
{
    JsonMap params;
    params.insert(u"Name"_s, keyword);
    // Without a signed-in user the key still goes, empty, so the server sees the same shape.
    params.insert(u"ShopId"_s, Session::instance().loginModelOrEmpty().ShopID());
    params.insert(u"VipFlag"_s, QString());
    params.insert(u"DiscountTypeName"_s, QString());
    params.insert(u"birthday"_s, qint64(-1));
    params.insert(u"PayCount"_s, qint64(-1));
    params.insert(u"LossVip"_s, qint64(-1));
    params.insert(u"wxVip"_s, qint64(-1));
    params.insert(u"PN"_s, qint64(page));
    params.insert(u"Status"_s, qint64(-1));
    return params;
}

PageResult<VipInfoModel> vipListFrom(const Json& data)
{
    return PageResult<VipInfoModel>::fromData(data);
}

QCoro::Task<PageResult<VipInfoModel>> vipList(QString keyword, int page)
{
    const JsonMap params = vipListParams(keyword, page);
    const Json data = co_await Api::call(kVipListCode, params);
    co_return vipListFrom(data);
}

} // namespace VipRequests

// ---- Member reload ------------------------------------------------------------------------------

#include "core/model/j.h"

namespace VipRequests {

JsonMap vipReloadParams(const Json& id)
{
    JsonMap params;
    if (!id.isNull())
        params.insert(u"ID"_s, J::str(id));
    return params;
}

std::optional<VipInfoModel> vipReloadFrom(const Json& data)
{
    const Json obj = J::map(data).value(u"obj"_s);
    if (!obj.isMap())
        return std::nullopt;
    return VipInfoModel(obj.mapValue());
}

QCoro::Task<std::optional<VipInfoModel>> reloadVip(Json id)
{
    const JsonMap params = vipReloadParams(id);
    QCoro::Task<Json> call = Api::call(kVipReloadCode, params);
    const Json data = co_await std::move(call);
    co_return vipReloadFrom(data);
}

} // namespace VipRequests
