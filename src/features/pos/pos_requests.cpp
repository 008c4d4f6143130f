/*
 * Turns forms, members and payments into the parameters of the cashier's server calls, and the
 * answers into models. Most calls are split into a plain function that builds the parameters and a
 * coroutine that sends them, so the request can be checked without a network. Quick and goods
 * sales, for guests and members, all pass through one builder: the form is first reduced to a
 * common body, then the payment and the member's fields are added. Shop and company come from the
 * session or the login passed in, and nothing is kept between calls.
 */
#include "features/pos/pos_requests.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/pay/pay_requests.h"
#include "core/platform/server_image.h"
#include "core/session/session.h"
#include "shared/sale/pos_retail_calc.h"

using namespace Qt::StringLiterals;

namespace {

// A scan payment's recorded quick sale or goods sale may be sent again from payment recovery.
[[maybe_unused]] const bool kReplayable = PayRequests::addReplayableBizInterfaces([] {
    // These are the four codes that goodsSaleCode and fastSaleCode choose from. Held sales and
    // card use are not registered here.
    return QStringList{PosRequests::kGuestFastSaleCode, PosRequests::kMemberFastSaleCode,
                       PosRequests::kGuestGoodsSaleCode, PosRequests::kMemberGoodsSaleCode};
});

} // namespace

namespace PosRequests {

// The sale request only announces a photo through ImageCount; the picture itself goes up here
// under the bill's ID, so the bill has to exist first. Both arguments are taken by value and moved
// on, so the caller need not keep them.
void uploadBillPhoto(QByteArray bytes, QString billId)
{
    ServerImage::uploadInBackground(std::move(bytes), kBillImageFolder, std::move(billId));
}

} // namespace PosRequests

// ---- Line editor and coupon chooser ----

namespace PosRequests {

JsonMap employeesParams(const LoginModel& login)
{
    return JsonMap{{u"Condition"_s, QString()}, {u"ShopID"_s, login.ShopID()}};
}

QCoro::Task<QList<EmployeeModel>> shopEmployees()
{
    // The session is read when the call starts, and an empty login stands in when nobody is signed
    // in, so this needs no check for a missing one.
    const JsonMap answer =
        co_await Api::callMap(kEmployeesCode, employeesParams(Session::instance().loginModelOrEmpty()));
    co_return J::list<EmployeeModel>(answer.value(u"List"_s));
}

JsonMap commissionRulesParams(const GoodsModel& line)
{
    // Both fields are passed on raw, in the type they arrived in, instead of being turned into
    // text or numbers.
    return JsonMap{{u"GoodsID"_s, line.raw(u"ID"_s)}, {u"GoodsMode"_s, line.raw(u"GOODSMODE"_s)}};
}

QCoro::Task<QList<JsonMap>> commissionRules(GoodsModel line)
{
    const JsonMap answer = co_await Api::callMap(kCommissionRulesCode, commissionRulesParams(line));
    co_return J::mapList(answer.value(u"List"_s));
}

// A walk-in has neither openID nor VipId. A member added by hand has the VipId alone, because the
// openID needs the OPENID field.
JsonMap couponListParams(const std::optional<VipInfoModel>& member, int segment, int page)
{
    JsonMap params;
    params.insert(u"PN"_s, page);
    // A key without a value is left out of the request by the client.
    params.insert(u"openID"_s, member && member->has(u"OPENID"_s) ? Json(member->OPENID()) : Json());
    params.insert(u"VipId"_s, member && member->has(u"ID"_s) ? Json(member->ID()) : Json());
    // Segment 1 asks for type 2, every other segment for type 0; the segment's number is not the
    // server's type.
    params.insert(u"Type"_s, segment == 1 ? 2 : 0);
    return params;
}

QCoro::Task<PageResult<ChooseCouponModel>> checkoutCoupons(std::optional<VipInfoModel> member, int segment, int page)
{
    const Json data = co_await Api::call(kCheckoutCouponsCode, couponListParams(member, segment, page));
    co_return PageResult<ChooseCouponModel>::fromData(data);
}

// Reads the coupon's state. An answer with a known state gives a check that either passes with its
// value or says why not; any other state gives no check at all, which callers must tell apart from
// a refusal.
std::optional<CouponCheck> couponCheckOf(const JsonMap& answer, const QString& companyId)
{
    switch (J::integer(answer.value(u"IsUse"_s))) {
    case 1:
        return CouponCheck{
            .message = L10n::text(u"优惠券已被使用"_s, u"優惠券已被使用"_s, u"This coupon has already been used."_s)};
    case 0:
        // The company must be present, not null and equal as text. The explicit null test keeps an
        // answer without a company from being matched with the empty company of an empty login.
        // With company 7 signed in, a coupon of company 7 worth 5 passes with 5, and one of
        // company 8 gets the message below.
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

// A refusal by the server comes back as a check with the error flag set, so the caller can show
// its message like the others. Only ApiException is turned into a result; other exceptions reach
// the caller.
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

// ---- Goods sale and its completion ---------------------------------------------------------------

namespace PosRequests {

namespace {

// The pay type's ID as text, absent when the pay type has none.
void insertPayTypeId(JsonMap& params, const PayTypeModel& payType)
{
    if (payType.has(u"ID"_s))
        params.insert(u"PaytypeId"_s, payType.ID());
}

// What every sale sends besides the payment, in the order the server takes it.
struct SaleBody
{
    QString shopId;
    // The discount as text; saleParams turns it into a number.
    QString discountMoneyText;
    QString couponNo;
    QString remark;
    // The first is the parameter's name and the second its value, as the kinds of sale use
    // different names.
    std::optional<std::pair<QString, QString>> staff; // the salespeople entry after the remark
    bool sms = false;
    // Set for goods sales alone; a quick sale has no lines and leaves the key out.
    std::optional<QString> goodsDetail;
    bool hasPhoto = false;
    std::optional<QString> tempBillId;
};

// A guest sale names no customer; a member sale earns points on what is paid after the points
// deduction and may debit the member's balance.
JsonMap saleParams(const SaleBody& body, const GoodsSalePayment& pay, const VipInfoModel* member,
                   const Json& integralRate)
{
    // Fields are inserted in the order the server takes them, which is why the member's part comes
    // in two separate blocks. An optional field without a value adds no key.
    JsonMap params;
    params.insert(u"ShopId"_s, body.shopId);
    params.insert(u"Money"_s, pay.amount);
    params.insert(u"DiscountMoney"_s, J::dbl(body.discountMoneyText));
    params.insert(u"CouponNo"_s, body.couponNo);
    insertPayTypeId(params, pay.payType);
    if (member) {
        // The amount paid is the base for the points. With no member the rate is not read, so
        // guest calls may pass an empty one.
        params.insert(u"GetIntegral"_s, PosRetailCalc::getIntegral(pay.amount, integralRate));
        if (member->has(u"ID"_s))
            params.insert(u"VipId"_s, member->ID());
    } else {
        params.insert(u"CustomerName"_s, QString());
        params.insert(u"CustomerPhone"_s, QString());
    }
    params.insert(u"Remark"_s, body.remark);
    // A quick sale sends commissionList, a member's goods sale SaleEmpList, and a guest's goods
    // sale neither.
    if (body.staff)
        params.insert(body.staff->first, body.staff->second);
    params.insert(u"IsSms"_s, body.sms);
    if (body.goodsDetail)
        params.insert(u"goodsdetail"_s, *body.goodsDetail);
    if (member) {
        // Tells the server whether to debit the balance, by comparing the pay type's ID with the
        // balance type. Guests have no balance, so the key is left out for them.
        params.insert(u"IsPayVipMoney"_s, pay.payType.ID() == kBalancePayTypeId);
        params.insert(u"PayIntegral"_s, pay.payIntegral);
        params.insert(u"IntegralMoney"_s, pay.integralMoney);
    }
    // Either 1 or 0: the form knows only whether there is a photo. The file itself is sent by
    // uploadBillPhoto.
    params.insert(u"ImageCount"_s, body.hasPhoto ? 1 : 0);
    if (body.tempBillId)
        params.insert(u"TempBillID"_s, *body.tempBillId);
    if (pay.clientSn)
        params.insert(u"client_sn"_s, *pay.clientSn);
    return params;
}

SaleBody goodsBody(const GoodsSaleForm& form, bool withMember)
{
    // A member sale carries an empty list of salespeople: the lines carry their own.
    std::optional<std::pair<QString, QString>> staff;
    // The key is sent with an empty value, which is not the same as leaving it out. Guest sales
    // leave it out.
    if (withMember)
        staff = std::pair(u"SaleEmpList"_s, QString());
    // The values are matched to SaleBody's fields by position. Several neighbours are plain
    // strings, so a changed field order would still compile and send them under the wrong keys;
    // change this and fastBody together with the struct.
    return {form.shopId, form.discountMoneyText, form.couponNo, form.remark,    staff,
            form.sms,    form.goodsDetail,       form.hasPhoto, form.tempBillId};
}

SaleBody fastBody(const FastSaleForm& form)
{
    // Filled by position like goodsBody. The two empty values are the goods detail and the held
    // bill, which a quick sale does not have. The commission list is sent for guests as well as
    // members.
    return {form.shopId,
            form.discountMoneyText,
            form.couponNo,
            form.remark,
            std::pair(u"commissionList"_s, form.commissionList),
            form.sms,
            std::nullopt,
            form.hasPhoto,
            std::nullopt};
}

} // namespace

// Must be asked with the same answer to "is there a member" that goodsSaleParams gets, or the code
// and the parameters would belong to different calls.
QString goodsSaleCode(bool withMember)
{
    return withMember ? kMemberGoodsSaleCode : kGuestGoodsSaleCode;
}

JsonMap guestGoodsSaleParams(const GoodsSaleForm& form, const GoodsSalePayment& pay)
{
    return saleParams(goodsBody(form, false), pay, nullptr, Json());
}

JsonMap memberGoodsSaleParams(const GoodsSaleForm& form, const GoodsSalePayment& pay, const VipInfoModel& member,
                              const Json& integralRate)
{
    return saleParams(goodsBody(form, true), pay, &member, integralRate);
}

// The member alone decides the form of the request, and the rate is ignored without one.
JsonMap goodsSaleParams(const GoodsSaleForm& form, const GoodsSalePayment& pay,
                        const std::optional<VipInfoModel>& member, const Json& integralRate)
{
    return member ? memberGoodsSaleParams(form, pay, *member, integralRate) : guestGoodsSaleParams(form, pay);
}

JsonMap shopQrParams(const LoginModel& login)
{
    return JsonMap{{u"ShopID"_s, login.ShopID()}};
}

std::optional<QString> shopQrFrom(const Json& data)
{
    // A code must be text of at least two characters. A number, a missing field or "0" gives no
    // code instead of an error.
    const Json code = J::map(data).value(u"BarCode"_s);
    // A code of one character is no code; the page keeps its empty square.
    if (code.isString() && code.stringValue().size() >= 2)
        return code.stringValue();
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> shopQr(LoginModel login)
{
    // A local of the coroutine lives in its frame, so the parameters stay valid until the awaited
    // call has finished.
    const JsonMap params = shopQrParams(login);
    QCoro::Task<Json> call = Api::call(kShopQrCode, params);
    const Json data = co_await std::move(call);
    co_return shopQrFrom(data);
}

} // namespace PosRequests

// ---- Quick sale ----------------------------------------------------------------------------------

namespace PosRequests {

QString fastSaleCode(bool withMember)
{
    return withMember ? kMemberFastSaleCode : kGuestFastSaleCode;
}

// Gives one row for each salesperson, all with the same company rate. Shares of 30 and 70 at a
// rate of 5 give two rows with CalcValue 5 and Money 30 and 70. The result is JSON text, because
// the request carries it as a single string field.
QString fastSaleCommissionList(const QList<SalerShare>& shares, double companyRate)
{
    JsonList rows;
    for (const SalerShare& s : shares)
        rows.append(Json(JsonMap{{u"EmpID"_s, s.id}, {u"CalcValue"_s, companyRate}, {u"Money"_s, s.money}}));
    return Json(rows).encodeText();
}

JsonMap guestFastSaleParams(const FastSaleForm& form, const GoodsSalePayment& pay)
{
    return saleParams(fastBody(form), pay, nullptr, Json());
}

JsonMap memberFastSaleParams(const FastSaleForm& form, const GoodsSalePayment& pay, const VipInfoModel& member,
                             const Json& integralRate)
{
    return saleParams(fastBody(form), pay, &member, integralRate);
}

// Choose the code with fastSaleCode for the same member, as guest and member requests differ in
// both code and fields.
JsonMap fastSaleParams(const FastSaleForm& form, const GoodsSalePayment& pay, const std::optional<VipInfoModel>& member,
                       const Json& integralRate)
{
    return member ? memberFastSaleParams(form, pay, *member, integralRate) : guestFastSaleParams(form, pay);
}

} // namespace PosRequests

// ---- Held sales --------------------------------------------------------------------------------

namespace PosRequests {

JsonMap heldSalesParams(const QString& shopId, int page)
{
    JsonMap params;
    params.insert(u"ShopID"_s, shopId);
    params.insert(u"PN"_s, qint64(page));
    return params;
}

PageResult<TempSaleModel> heldSalesFrom(const Json& data)
{
    return PageResult<TempSaleModel>::fromData(data);
}

QCoro::Task<PageResult<TempSaleModel>> heldSales(int page)
{
    // The shop is read from the session for each page, so a list that goes on loading follows the
    // current login.
    const JsonMap params = heldSalesParams(Session::instance().loginModelOrEmpty().ShopID(), page);
    QCoro::Task<Json> call = Api::call(kHeldSalesCode, params);
    const Json data = co_await std::move(call);
    co_return heldSalesFrom(data);
}

// Names the bill for both opening and deleting a held sale. Without a BILLID the key is left out,
// not sent as empty text.
JsonMap heldSaleBillParams(const TempSaleModel& sale)
{
    JsonMap params;
    const Json bill = sale.raw(u"BILLID"_s);
    if (!bill.isNull())
        params.insert(u"BillID"_s, J::str(bill));
    return params;
}

TempSaleModel heldSaleFrom(const Json& data)
{
    // The bill lies one level down, under "obj", unlike the paged list, which is read from the
    // answer itself.
    return TempSaleModel(J::map(J::map(data).value(u"obj"_s)));
}

QCoro::Task<TempSaleModel> heldSale(TempSaleModel row)
{
    const JsonMap params = heldSaleBillParams(row);
    QCoro::Task<Json> call = Api::call(kHeldSaleCode, params);
    const Json data = co_await std::move(call);
    co_return heldSaleFrom(data);
}

// Collects every field first and drops those without a value at the end, so the inserts need no
// checks of their own.
JsonMap holdParams(const HoldForm& form)
{
    JsonMap params;
    params.insert(u"BillID"_s, form.billId);
    params.insert(u"ShopID"_s, form.shopId);
    params.insert(u"VipID"_s, form.vipId);
    params.insert(u"DiscountRate"_s, form.discountRate);
    params.insert(u"DiscountRateText"_s, Json(form.discountRateText));
    params.insert(u"CouponNo"_s, form.couponNo);
    params.insert(u"CouponMoney"_s, form.couponMoney);
    // Converted from the form's text to a number here, so unlike the rate texts it is sent as a
    // number.
    params.insert(u"DiscountMoney"_s, J::dbl(form.discountMoneyText));
    params.insert(u"IntegralRate"_s, form.integralRate);
    params.insert(u"IntegralRateText"_s, Json(form.integralRateText));
    params.insert(u"Remark"_s, form.remark);
    // This call takes its switches as words, unlike the sale calls' "1" and "0".
    params.insert(u"IsPrint"_s, form.print ? u"true"_s : u"false"_s);
    params.insert(u"IsSms"_s, form.sms ? u"true"_s : u"false"_s);
    params.insert(u"GoodsList"_s, form.goodsList);
    // The copy holds what is really sent. It leaves out the null values itself, so a test of this
    // function sees the same keys as the request.
    JsonMap sent;
    for (const auto& [key, value] : params)
        if (!value.isNull())
            sent.insert(key, value);
    return sent;
}

QCoro::Task<void> holdSale(HoldForm form)
{
    const JsonMap params = holdParams(form);
    QCoro::Task<Json> call = Api::call(kHoldSaleCode, params);
    // The answer's content is not used. Returning normally means the sale was held; an exception
    // from the call passes on to the caller.
    co_await std::move(call);
}

QCoro::Task<void> deleteHeldSale(TempSaleModel sale)
{
    const JsonMap params = heldSaleBillParams(sale);
    QCoro::Task<Json> call = Api::call(kDeleteHeldSaleCode, params);
    co_await std::move(call);
}

} // namespace PosRequests

// ---- Service-shop cashier ----------------------------------------------------------------------

namespace PosRequests {} // namespace PosRequests

// ---- Count-card and time-card use --------------------------------------------------------------

namespace PosRequests {

QString serviceCardUseCode(ServiceCardKind kind)
{
    // Every kind other than calc takes the time-card code.
    return kind == ServiceCardKind::calc ? kCountCardUseCode : kTimeCardUseCode;
}

// Flattens the rules and their salespeople into one row for each pair: a rule with two people and
// a rule with one give three rows. A rule without people adds nothing, and no rules at all give an
// empty list, not a missing field.
QString serviceCardCommissionList(const std::optional<QList<JsonMap>>& rows)
{
    JsonList list;
    for (const JsonMap& rule : rows.value_or(QList<JsonMap>{})) {
        for (const JsonMap& share : J::mapList(rule.value(u"saleArr"_s))) {
            JsonMap entry;
            // Leaves a key out when its value is null, so the rows may have different keys.
            auto put = [&entry](const QString& key, const Json& v) {
                if (!v.isNull())
                    entry.insert(key, v);
            };
            put(u"EmpID"_s, share.value(u"ID"_s));
            // The name is the rule's, while the ID above is the salesperson's; the two do not
            // describe the same thing.
            put(u"Name"_s, rule.value(u"NAME"_s));
            // The null test has to come before the conversion. J::integer returns a number, so put
            // could no longer see that the value was missing.
            if (!rule.value(u"GOODSMODE"_s).isNull())
                put(u"GoodsMode"_s, Json(J::integer(rule.value(u"GOODSMODE"_s))));
            if (!rule.value(u"CALCTYPE"_s).isNull())
                put(u"CalcType"_s, Json(J::integer(rule.value(u"CALCTYPE"_s))));
            if (!rule.value(u"CALCVALUE"_s).isNull())
                put(u"CalcValue"_s, tidyNum(J::dbl(rule.value(u"CALCVALUE"_s))));
            const Json money = share.value(u"MONEY"_s);
            // Only a real number is tidied; an integer or a text is passed on as it came.
            put(u"Money"_s, money.isReal() ? tidyNum(money.realValue()) : money);
            list.append(Json(entry));
        }
    }
    return Json(list).encodeText();
}

// Shared by count cards and time cards; send it with the code serviceCardUseCode gives for the
// same kind. IDs missing from the login, the member or the line leave their keys out.
JsonMap serviceCardUseParams(const ServiceCardSale::Bill& bill, const LoginModel& login)
{
    JsonMap p;
    if (const Json shop = login.raw(u"ShopID"_s); !shop.isNull())
        p.insert(u"ShopId"_s, J::str(shop));
    if (const Json vip = bill.member.raw(u"ID"_s); !vip.isNull())
        p.insert(u"VipId"_s, J::str(vip));
    p.insert(u"Remark"_s, bill.remark);
    p.insert(u"commissionList"_s, serviceCardCommissionList(bill.commissionRows));
    p.insert(u"IsSms"_s, bill.sms);
    p.insert(u"Qty"_s, J::integer(Json(bill.count)));
    if (bill.line && !bill.line->raw(u"ID"_s).isNull())
        p.insert(u"GoodsId"_s, bill.line->str(u"ID"_s));
    // Tests the kind in the same way as serviceCardUseCode, so a time-card request has no
    // ImageCount, even when the bill has a photo.
    if (bill.kind == ServiceCardKind::calc)
        p.insert(u"ImageCount"_s, bill.photo ? 1 : 0);
    return p;
}

} // namespace PosRequests
