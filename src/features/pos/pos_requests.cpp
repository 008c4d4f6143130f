#include "features/pos/pos_requests.h"

#include "core/platform/server_image.h"

namespace PosRequests {

void uploadBillPhoto(QByteArray bytes, QString billId)
{
    ServerImage::uploadInBackground(std::move(bytes), kBillImageFolder, std::move(billId));
}

} // namespace PosRequests

// ---- Line editor and coupon chooser ----

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/session/session.h"

namespace PosRequests {

JsonMap employeesParams(const LoginModel& login)
{
    return JsonMap{{u"Condition"_s, QString()}, {u"ShopID"_s, login.ShopID()}};
}

QCoro::Task<QList<EmployeeModel>> shopEmployees()
{
    const JsonMap answer = co_await Api::callMap(kEmployeesCode, employeesParams(Session::instance().loginModelOrEmpty()));
    co_return J::list<EmployeeModel>(answer.value(u"List"_s));
}

JsonMap commissionRulesParams(const GoodsModel& line)
{
    return JsonMap{{u"GoodsID"_s, line.raw(u"ID"_s)}, {u"GoodsMode"_s, line.raw(u"GOODSMODE"_s)}};
}

QCoro::Task<QList<JsonMap>> commissionRules(GoodsModel line)
{
    const JsonMap answer = co_await Api::callMap(kCommissionRulesCode, commissionRulesParams(line));
    co_return J::mapList(answer.value(u"List"_s));
}

JsonMap couponListParams(const std::optional<VipInfoModel>& member, int segment, int page)
{
    JsonMap params;
    params.insert(u"PN"_s, page);
    // A key without a value is left out of the request by the client.
    params.insert(u"openID"_s, member && member->has(u"OPENID"_s) ? Json(member->OPENID()) : Json());
    params.insert(u"VipId"_s, member && member->has(u"ID"_s) ? Json(member->ID()) : Json());
    params.insert(u"Type"_s, segment == 1 ? 2 : 0);
    return params;
}

QCoro::Task<PageResult<ChooseCouponModel>> checkoutCoupons(std::optional<VipInfoModel> member, int segment, int page)
{
    const Json data = co_await Api::call(kCheckoutCouponsCode, couponListParams(member, segment, page));
    co_return PageResult<ChooseCouponModel>::fromData(data);
}

std::optional<CouponCheck> couponCheckOf(const JsonMap& answer, const QString& companyId)
{
    switch (J::integer(answer.value(u"IsUse"_s))) {
    case 1:
        return CouponCheck{.message = L10n::text(u"优惠券已被使用"_s, u"優惠券已被使用"_s,
                                                 u"This coupon has already been used."_s)};
    case 0:
        if (answer.contains(u"CompanyID"_s) && !answer.value(u"CompanyID"_s).isNull()
            && J::str(answer.value(u"CompanyID"_s)) == companyId)
            return CouponCheck{.ok = true, .money = J::dbl(answer.value(u"Money"_s))};
        return CouponCheck{.message = L10n::text(u"优惠券是别的商家的."_s, u"優惠券是別的商家的。"_s,
                                                 u"This coupon belongs to another merchant."_s)};
    case -1:
        return CouponCheck{.message = L10n::text(u"优惠券不存在"_s, u"優惠券不存在"_s, u"Coupon not found"_s)};
    default:
        return std::nullopt;
    }
}

QCoro::Task<std::optional<CouponCheck>> checkCoupon(QString code)
{
    std::optional<CouponCheck> result;
    try {
        JsonMap params;
        params.insert(u"Code"_s, code);
        const Json data = co_await Api::call(kCouponCheckCode, params);
        result = couponCheckOf(J::map(data), Session::instance().loginModelOrEmpty().CompanyID());
    } catch (const ApiException& e) {
        CouponCheck failed;
        failed.message = e.message();
        failed.error = true;
        result = failed;
    }
    co_return result;
}

} // namespace PosRequests
