/*
 * Builds the parameter maps of the marketing requests and turns their answers into pages of rows
 * or single models. The list functions differ in code, parameters and row type, and all of them go
 * through listPage, which awaits Api::call and has PageResult read the rows. An action whose
 * answer does not matter pairs a parameter builder with send. Nothing is kept here between calls,
 * and an exception from Api::call is not caught, so it reaches whoever awaits the task.
 */
#include "features/marketing/marketing_requests.h"

#include "core/model/j.h"
#include "core/net/api.h"
#include "core/utils/decimal.h"
#include "features/marketing/widgets/marketing_a_logic.h"
#include "features/marketing/widgets/marketing_b_logic.h"

using namespace Qt::StringLiterals;

namespace {

// One page of a list: the answer's rows.
template <class M> QCoro::Task<PageResult<M>> listPage(QString code, JsonMap params)
{
    // The code and parameters are taken by value, so they live in the coroutine's frame while the
    // call is suspended; references could outlive the caller's temporaries.
    const Json data = co_await Api::call(code, params);
    co_return PageResult<M>::fromData(data);
}

} // namespace

namespace MarketingRequests {

QCoro::Task<void> send(QString code, JsonMap params)
{
    co_await Api::call(code, params);
}

JsonMap directCouponParams(const DirectCoupon& c, const QList<VipInfoModel>& vips, const QString& shopId)
{
    JsonMap p;
    p.insert(u"ImgName"_s, QString());
    p.insert(u"Money"_s, J::integer(Json(c.money)));
    // The typed quantity is per member, so the helper is also given the number of chosen members.
    p.insert(u"Qty"_s, mbDirectCouponQty(c.qty, vips.size()));
    p.insert(u"Remark"_s, c.remark);
    p.insert(u"Tel"_s, QString());
    p.insert(u"Address"_s, QString());
    p.insert(u"ShopList"_s, shopId);
    p.insert(u"LimitMoney"_s, J::integer(Json(c.limitMoney)));
    // A date without a millisecond value goes as 0 here, whereas the gift rules send null through
    // msOf.
    p.insert(u"BeginDate"_s, mbDateMs(c.begin).value_or(0));
    p.insert(u"EndDate"_s, mbDateMs(c.end).value_or(0));
    // The flag goes as text, like "IsSMS" below, not as a JSON boolean. The key's spelling is part
    // of the request, so tidying it would send another parameter.
    p.insert(u"IsLitmitVip"_s, u"true"_s);
    p.insert(u"LitmitVipList"_s, Json(mbLimitVipList(vips)).encodeText());
    p.insert(u"IsSMS"_s, c.sms ? u"true"_s : u"false"_s);
    return p;
}

JsonMap smsAccountParams(const QString& companyId)
{
    JsonMap p;
    p.insert(u"Companyid"_s, companyId);
    return p;
}

QCoro::Task<std::optional<CompanyAccountModel>> smsAccount(QString companyId)
{
    const JsonMap params = smsAccountParams(companyId);
    const Json data = co_await Api::call(kSmsAccountCode, params);
    // Tested before mapValue, so a null, list or text answer gives none instead of an account with
    // empty fields.
    if (!data.isMap())
        co_return std::nullopt;
    co_return CompanyAccountModel(data.mapValue());
}

JsonMap sendSmsParams(const QList<VipInfoModel>& vips, const QString& content)
{
    JsonMap p;
    p.insert(u"MobileList"_s, Json(mbSmsMobileList(vips)).encodeText());
    p.insert(u"SmsRemark"_s, content);
    return p;
}

// ---- Self-claimed coupons -------------------------------------------------------------------------

JsonMap couponListParams(int page, int isValid)
{
    JsonMap p;
    p.insert(u"PN"_s, qint64(page));
    p.insert(u"IsValid"_s, qint64(isValid));
    return p;
}

QCoro::Task<PageResult<CouponModel>> couponList(int page, int isValid)
{
    // Not a coroutine itself: it passes on listPage's task, which holds its own copies of the
    // arguments, so nothing refers back to this call.
    return listPage<CouponModel>(kCouponListCode, couponListParams(page, isValid));
}

JsonMap couponVipsParams(int page, const QString& billId)
{
    JsonMap p;
    p.insert(u"PN"_s, qint64(page));
    p.insert(u"BillId"_s, billId);
    return p;
}

QCoro::Task<PageResult<CouponVipModel>> couponVips(int page, QString billId)
{
    return listPage<CouponVipModel>(kCouponVipsCode, couponVipsParams(page, billId));
}

JsonMap couponBillParams(const QString& billId)
{
    JsonMap p;
    p.insert(u"BillId"_s, billId);
    return p;
}

JsonMap couponUseParams(int page, const QString& month, const std::optional<QString>& shopId)
{
    JsonMap p;
    // Without a shop the key is still sent, with null as its value, which differs from both an
    // empty text and a missing key.
    p.insert(u"ShopId"_s, shopId ? Json(*shopId) : Json());
    p.insert(u"DateStr"_s, month);
    p.insert(u"UserName"_s, QString());
    p.insert(u"PN"_s, qint64(page));
    return p;
}

QCoro::Task<PageResult<CouponUseModel>> couponUse(int page, QString month)
{
    // The shop is read from MarketingA when the request is made, so callers pass only the page and
    // the month.
    return listPage<CouponUseModel>(kCouponUseCode, couponUseParams(page, month, MarketingA::shopId()));
}

JsonMap chooseCouponParams(int page)
{
    JsonMap p;
    p.insert(u"PN"_s, qint64(page));
    // Fixed at 0, so the chooser asks only for coupons in issue.
    p.insert(u"IsValid"_s, qint64(0));
    return p;
}

QCoro::Task<PageResult<CouponModel>> chooseCoupons(int page)
{
    return listPage<CouponModel>(kChooseCouponCode, chooseCouponParams(page));
}

// ---- Discount activities ---------------------------------------------------------------------------

JsonMap activityListParams(int page, int isValid)
{
    // Shares the coupon list's parameters, as the discounted goods list does, so a change to
    // couponListParams alters all three requests.
    return couponListParams(page, isValid);
}

QCoro::Task<PageResult<DiscountActivityModel>> activityList(int page, int isValid)
{
    return listPage<DiscountActivityModel>(kActivityListCode, activityListParams(page, isValid));
}

// ---- Discounted goods ------------------------------------------------------------------------------

JsonMap discountGoodsListParams(int page, int isValid)
{
    return couponListParams(page, isValid);
}

QCoro::Task<PageResult<DiscountGoodsModel>> discountGoodsList(int page, int isValid)
{
    return listPage<DiscountGoodsModel>(kDiscountGoodsListCode, discountGoodsListParams(page, isValid));
}

// ---- Recharge gifts and registration gifts ---------------------------------------------------------

JsonMap giftListParams(int page, int filterIndex)
{
    JsonMap p;
    p.insert(u"PN"_s, page);
    p.insert(u"filterIndex"_s, filterIndex);
    return p;
}

QCoro::Task<PageResult<AddGiftModel>> addGiftList(int page, int filterIndex)
{
    return listPage<AddGiftModel>(kAddGiftListCode, giftListParams(page, filterIndex));
}

QCoro::Task<PageResult<RegGiftModel>> regGiftList(int page, int filterIndex)
{
    return listPage<RegGiftModel>(kRegGiftListCode, giftListParams(page, filterIndex));
}

Json giftAmount(const QString& text)
{
    // The trimmed text is tried as a Decimal first, so " 12.50 " is parsed as "12.50" without
    // passing through a double. Only text that does not parse falls back to J::dbl, which gets it
    // untrimmed.
    if (const std::optional<Decimal> exact = Decimal::parse(text.trimmed()))
        return Json(*exact);
    return Json(J::dbl(Json(text)));
}

namespace {

Json msOf(const std::optional<QDateTime>& t)
{
    const std::optional<qint64> ms = mbDateMs(t);
    // A missing date becomes null, so an open start or end stays distinct from the timestamp 0.
    return ms ? Json(*ms) : Json();
}

// What every gift plan sends first: its bill, name, notes and period.
template <typename Gift> JsonMap giftHead(const Gift& g)
{
    // A template because AddGift and RegGift share these fields but no base type. "BillID" has
    // three cases: null when the optional is unset, "" for a new rule, and otherwise the stored
    // rule's identifier. Callers add their own keys afterwards, which keeps these first.
    JsonMap p;
    p.insert(u"BillID"_s, g.billId ? Json(*g.billId) : Json());
    p.insert(u"Name"_s, g.name);
    p.insert(u"Remark"_s, g.remark);
    p.insert(u"BeginDate"_s, msOf(g.begin));
    p.insert(u"EndDate"_s, msOf(g.end));
    return p;
}

} // namespace

JsonMap addGiftParams(const AddGift& g)
{
    JsonMap p = giftHead(g);
    p.insert(u"AddMoney"_s, giftAmount(g.addMoney));
    p.insert(u"Money"_s, giftAmount(g.money));
    p.insert(u"Integral"_s, J::integer(Json(g.integral)));
    p.insert(u"CalcList"_s, Json(g.calcList).encodeText());
    return p;
}

JsonMap regGiftParams(const RegGift& g)
{
    JsonList coupons;
    for (const Json& id : g.couponIds) {
        JsonMap entry;
        // A null identifier still yields an entry, only without the key, so the list keeps its
        // length and order: the identifiers A, null become [{"CouponBillID":"A"},{}].
        if (!id.isNull())
            entry.insert(u"CouponBillID"_s, J::str(id));
        coupons.append(entry);
    }
    JsonMap p = giftHead(g);
    p.insert(u"Money"_s, giftAmount(g.money));
    p.insert(u"Integral"_s, J::integer(Json(g.integral)));
    p.insert(u"ConponList"_s, Json(coupons).encodeText());
    return p;
}

JsonMap giftBillParams(const QString& billId)
{
    JsonMap p;
    p.insert(u"BillID"_s, billId);
    return p;
}

QCoro::Task<RegGiftModel> regGift(QString billId)
{
    const JsonMap params = giftBillParams(billId);
    const Json data = co_await Api::call(kRegGiftCode, params);
    // The rule lies one level down in the answer, under "obj", so both levels are read as maps
    // before the model is built.
    co_return RegGiftModel(J::map(J::map(data).value(u"obj"_s)));
}

} // namespace MarketingRequests
