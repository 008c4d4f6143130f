#include "features/pos/pos_requests.h"

#include "core/platform/server_image.h"

namespace PosRequests {

void uploadBillPhoto(QByteArray bytes, QString billId)
{
    ServerImage::uploadInBackground(std::move(bytes), kBillImageFolder, std::move(billId));
}

} // namespace PosRequests

// ---- Goods sale and its completion ---------------------------------------------------------------

#include "core/model/j.h"
#include "core/net/api.h"
#include "features/pos/widgets/pos_retail_calc.h"

using namespace Qt::StringLiterals;

namespace PosRequests {

namespace {

// The pay type's ID as text, absent when the pay type has none.
void insertPayTypeId(JsonMap& params, const PayTypeModel& payType)
{
    if (payType.has(u"ID"_s))
        params.insert(u"PaytypeId"_s, payType.ID());
}

void insertTail(JsonMap& params, const GoodsSaleForm& form, const GoodsSalePayment& pay)
{
    params.insert(u"ImageCount"_s, form.hasPhoto ? 1 : 0);
    if (form.tempBillId)
        params.insert(u"TempBillID"_s, *form.tempBillId);
    if (pay.clientSn)
        params.insert(u"client_sn"_s, *pay.clientSn);
}

} // namespace

QString goodsSaleCode(bool withMember)
{
    return withMember ? kMemberGoodsSaleCode : kGuestGoodsSaleCode;
}

JsonMap guestGoodsSaleParams(const GoodsSaleForm& form, const GoodsSalePayment& pay)
{
    JsonMap params;
    params.insert(u"ShopId"_s, form.shopId);
    params.insert(u"Money"_s, pay.amount);
    params.insert(u"DiscountMoney"_s, J::dbl(form.discountMoneyText));
    params.insert(u"CouponNo"_s, form.couponNo);
    insertPayTypeId(params, pay.payType);
    params.insert(u"CustomerName"_s, QString());
    params.insert(u"CustomerPhone"_s, QString());
    params.insert(u"Remark"_s, form.remark);
    params.insert(u"IsSms"_s, form.sms);
    params.insert(u"goodsdetail"_s, form.goodsDetail);
    insertTail(params, form, pay);
    return params;
}

JsonMap memberGoodsSaleParams(const GoodsSaleForm& form, const GoodsSalePayment& pay, const VipInfoModel& member,
                              const Json& integralRate)
{
    JsonMap params;
    params.insert(u"ShopId"_s, form.shopId);
    params.insert(u"Money"_s, pay.amount);
    params.insert(u"DiscountMoney"_s, J::dbl(form.discountMoneyText));
    params.insert(u"CouponNo"_s, form.couponNo);
    insertPayTypeId(params, pay.payType);
    // Points are earned on what is paid after the points deduction.
    params.insert(u"GetIntegral"_s, PosRetailCalc::getIntegral(pay.amount, integralRate));
    if (member.has(u"ID"_s))
        params.insert(u"VipId"_s, member.ID());
    params.insert(u"Remark"_s, form.remark);
    params.insert(u"SaleEmpList"_s, QString());
    params.insert(u"IsSms"_s, form.sms);
    params.insert(u"goodsdetail"_s, form.goodsDetail);
    params.insert(u"IsPayVipMoney"_s, pay.payType.ID() == kBalancePayTypeId);
    params.insert(u"PayIntegral"_s, pay.payIntegral);
    params.insert(u"IntegralMoney"_s, pay.integralMoney);
    insertTail(params, form, pay);
    return params;
}

QCoro::Task<QString> submitGoodsSale(QString interfaceCode, JsonMap params)
{
    const Json data = co_await Api::call(interfaceCode, params);
    co_return J::str(J::map(data).value(u"BillId"_s));
}

JsonMap shopQrParams(const LoginModel& login)
{
    return JsonMap{{u"ShopID"_s, login.ShopID()}};
}

std::optional<QString> shopQrFrom(const Json& data)
{
    const Json code = J::map(data).value(u"BarCode"_s);
    // A code of one character is no code; the page keeps its empty square.
    if (code.isString() && code.stringValue().size() >= 2)
        return code.stringValue();
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> shopQr(LoginModel login)
{
    const Json data = co_await Api::call(kShopQrCode, shopQrParams(login));
    co_return shopQrFrom(data);
}

JsonMap wechatQrcodeQuery(const LoginModel& login, const VipInfoModel& member)
{
    const std::pair<QString, Json> entries[] = {
        {u"CompanyID"_s, login.raw(u"CompanyID"_s)}, {u"CompanyName"_s, login.raw(u"CompanyName"_s)},
        {u"ShopID"_s, login.raw(u"ShopID"_s)},       {u"VipID"_s, member.raw(u"ID"_s)},
        {u"VipName"_s, member.raw(u"NAME"_s)},       {u"BarCodeType"_s, u"2"_s},
    };
    JsonMap query;
    for (const auto& [key, value] : entries)
        if (!value.isNull())
            query.insert(key, J::str(value));
    return query;
}

std::optional<QString> wechatQrFrom(const Json& answer)
{
    if (!answer.isMap())
        return std::nullopt;
    const Json code = answer.mapValue().value(u"data"_s);
    if (code.isString() && code.stringValue().size() >= 2)
        return code.stringValue();
    return std::nullopt;
}

} // namespace PosRequests
