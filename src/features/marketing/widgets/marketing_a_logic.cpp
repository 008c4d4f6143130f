/*
 * Checks form input, words the failed checks and builds the request maps for coupons, activities
 * and discounted goods. A validate method returns the simplified Chinese text of the first
 * failure, and that text is also the key by which the matching check-text method finds its
 * translation. The params methods convert what they are given without checking it, so a caller has
 * to validate first. Nothing is stored between calls; only the signed-in shop is read from the
 * session.
 */
#include "features/marketing/widgets/marketing_a_logic.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/platform/server_image.h"
#include "core/print/legacy_format.h"
#include "core/session/session.h"
#include "core/utils/fmt.h"
#include "features/goods/goods_images.h"
#include "shared/models/marketing_models.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QStringList MarketingA::goodsImageUrls(const QString& goodsId, int count)
{
    // The main picture goes in before the count is looked at, so the list holds at least one
    // address even for a count of 0.
    QStringList urls{ServerImage::url(kGoodsImageFolder, goodsId)};
    const int subs = std::clamp(count, 0, GoodsImagesController::kMaxSubs);
    for (int i = 0; i < subs; ++i)
        urls << ServerImage::url(kGoodsImageFolder, goodsId + u'D' + QString::number(i));
    return urls;
}

std::optional<QString> MarketingA::shopId()
{
    const std::optional<LoginModel> login = Session::instance().loginModel();
    // The key is tested before it is read, so a login without it gives none rather than whatever
    // the getter returns for a missing key.
    if (!login || !login->has(u"ShopID"_s))
        return std::nullopt;
    return login->ShopID();
}

// Folds date and steps into one month number, splits it again, then shortens the day. 31 January
// 2024 plus one month: n = 12 * 2024 + 0 + 1 = 24289, year 2024, month 24289 - 24288 + 1 = 2, day
// min(31, 29) = 29.
QDateTime MarketingA::addCalendar(const QDateTime& t, int months, int years)
{
    const QDate d = t.date();
    // Months counted from year 0, so a negative step borrows years as the calendar does.
    const qint64 n = 12LL * d.year() + (d.month() - 1) + 12LL * years + months;
    // C++ division cuts toward zero, so a negative n is rounded down by hand. n = -1 gives year -1
    // and month -1 + 12 + 1 = 12; plain division would give year 0 and month 0.
    const qint64 year = n >= 0 ? n / 12 : -((-n + 11) / 12);
    const int month = int(n - year * 12) + 1;
    // Without the limit a day such as 31 in a 30-day month would make an invalid QDate.
    const int day = std::min(d.day(), QDate(int(year), month, 1).daysInMonth());
    return QDateTime(QDate(int(year), month, day), t.time());
}

std::optional<qint64> MarketingA::dateMs(const std::optional<QDateTime>& t)
{
    if (!t)
        return std::nullopt;
    return t->toMSecsSinceEpoch();
}

QString MarketingA::dateStr(const std::optional<QDateTime>& t)
{
    return t ? Fmt::dateToDateStr(*t) : QString();
}

CouponInfoAction MarketingA::couponInfoAction(const CouponModel& coupon)
{
    if (coupon.ISLITMITVIP() || coupon.raw(u"BILLID"_s).isNull())
        return CouponInfoAction::none;
    // Tested before ISVALID, so a stopped coupon offers resume whatever its validity says.
    if (coupon.ISSTOP())
        return CouponInfoAction::resume;
    // ISVALID counts here as true once the coupon has run out, the reverse of what its name
    // suggests.
    if (!coupon.ISVALID())
        return CouponInfoAction::stop;
    return CouponInfoAction::none;
}

JsonMap MarketingA::couponParams(const QDateTime& begin, const QDateTime& end, const QString& limitMoney,
                                 const QString& money, const QString& qty, const QString& remark,
                                 const std::optional<QString>& shopId)
{
    JsonMap p;
    p.insert(u"ImgName"_s, QString());
    // The typed amounts go through the same integer conversion as in validateCoupon, so the number
    // tested there is the number sent.
    p.insert(u"Money"_s, J::integer(Json(money)));
    p.insert(u"Qty"_s, J::integer(Json(qty)));
    p.insert(u"Remark"_s, remark);
    p.insert(u"Tel"_s, QString());
    p.insert(u"Address"_s, QString());
    // Without a shop the key is still sent, with null as its value.
    p.insert(u"ShopList"_s, shopId ? Json(*shopId) : Json());
    p.insert(u"LimitMoney"_s, J::integer(Json(limitMoney)));
    p.insert(u"BeginDate"_s, begin.toMSecsSinceEpoch());
    p.insert(u"EndDate"_s, end.toMSecsSinceEpoch());
    // The flags and the empty member list travel as text, not as JSON booleans or an array.
    p.insert(u"IsLitmitVip"_s, u"false"_s);
    p.insert(u"LitmitVipList"_s, u"[]"_s);
    p.insert(u"IsSMS"_s, u"false"_s);
    return p;
}

// The order decides which message is seen: with both money and qty at zero, only the money message
// comes back.
std::optional<QString> MarketingA::validateCoupon(const QString& limitMoney, const QString& money, const QString& qty)
{
    if (J::integer(Json(money)) == 0)
        return u"优惠金额不能为零"_s;
    if (J::integer(Json(limitMoney)) == 0)
        return u"限定金额不能为零"_s;
    if (J::integer(Json(qty)) == 0)
        return u"发行数量不能为零"_s;
    return std::nullopt;
}

// The literals have to equal those in validateCoupon character for character; a text changed in
// only one place falls through to the end and is shown untranslated.
QString MarketingA::couponCheckText(const QString& key)
{
    if (key == u"优惠金额不能为零")
        return L10n::text(key, u"優惠金額不能為零"_s, u"Discount amount must be greater than zero"_s);
    if (key == u"限定金额不能为零")
        return L10n::text(key, u"限定金額不能為零"_s, u"Minimum spend must be greater than zero"_s);
    if (key == u"发行数量不能为零")
        return L10n::text(key, u"發行數量不能為零"_s, u"Quantity must be greater than zero"_s);
    return key;
}

QString MarketingA::monthStr(const QDateTime& t)
{
    // The day is cut from the date text: "2024-03-15" becomes "2024-03".
    return Fmt::dateToDateStr(t).left(7);
}

CouponModel MarketingA::withDefaultRemark(CouponModel coupon)
{
    if (!coupon.has(u"REMARK"_s))
        coupon.setREMARK(Json(kDefaultRemark));
    return coupon;
}

JsonMap MarketingA::activityParams(const Activity& a, const std::optional<QString>& billId, bool edit)
{
    // A date that is none becomes JSON null, so both date keys are present in either kind of
    // request.
    const auto ms = [](const std::optional<QDateTime>& t) {
        const std::optional<qint64> v = dateMs(t);
        return v ? Json(*v) : Json();
    };
    JsonMap p;
    p.insert(u"ImgName"_s, QString());
    p.insert(u"Caption"_s, a.caption);
    p.insert(u"Remark1"_s, a.remark1);
    p.insert(u"Remark2"_s, a.remark2);
    p.insert(u"Remark3"_s, a.remark3);
    p.insert(u"Tel"_s, a.tel);
    p.insert(u"Address"_s, a.address);
    // An update carries the key even when billId is none, then as null; the caller has to supply
    // the identifier.
    if (edit)
        p.insert(u"BillId"_s, billId ? Json(*billId) : Json());
    p.insert(u"BeginDate"_s, ms(a.begin));
    p.insert(u"EndDate"_s, ms(a.end));
    if (!edit)
        p.insert(u"ShopList"_s, QString());
    return p;
}

// Only the title and the first offer text are required; remark2 and remark3 may stay empty.
std::optional<QString> MarketingA::validateActivity(const QString& caption, const QString& remark1)
{
    if (LegacyFormat::blank(caption))
        return u"活动主题不能为空"_s;
    if (LegacyFormat::blank(remark1))
        return u"优惠内容1不能为空"_s;
    return std::nullopt;
}

// The flag changes only the wording. For the title both translations differ between the pages, for
// the offer text only the traditional Chinese one does.
QString MarketingA::activityCheckText(const QString& key, bool add)
{
    if (key == u"活动主题不能为空")
        return add ? L10n::text(key, u"活動主題不得為空"_s, u"Activity title is required"_s)
                   : L10n::text(key, u"活動主題不能為空"_s, u"Activity name is required"_s);
    if (key == u"优惠内容1不能为空")
        return L10n::text(key, add ? u"優惠內容1不得為空"_s : u"優惠內容1不能為空"_s,
                          u"Offer details 1 are required"_s);
    return key;
}

QString MarketingA::originalPriceText(double price)
{
    return u"原价￥"_s + Fmt::fixed(price, 2);
}

JsonMap MarketingA::discountGoodsParams(const DiscountGoods& g, const std::optional<QString>& billId, bool edit)
{
    const auto ms = [](const std::optional<QDateTime>& t) {
        const std::optional<qint64> v = dateMs(t);
        return v ? Json(*v) : Json();
    };
    JsonMap p;
    p.insert(u"ImgName"_s, QString());
    p.insert(u"GoodsId"_s, g.goodsId ? Json(*g.goodsId) : Json());
    // Prices are read as doubles and keep their decimals, unlike the coupon amounts, which are
    // integers.
    p.insert(u"Price"_s, J::dbl(Json(g.price)));
    p.insert(u"DisPrice"_s, J::dbl(Json(g.disPrice)));
    p.insert(u"GoodsRemark"_s, g.remark);
    p.insert(u"Tel"_s, g.tel);
    p.insert(u"Address"_s, g.address);
    if (edit)
        p.insert(u"BillId"_s, billId ? Json(*billId) : Json());
    else
        p.insert(u"ShopList"_s, QString());
    p.insert(u"GoodsBrand"_s, QString());
    p.insert(u"BeginDate"_s, ms(g.begin));
    p.insert(u"EndDate"_s, ms(g.end));
    return p;
}

// The chosen goods are not looked at here, so a caller has to test goodsId itself;
// discountGoodsCheckText has a text for that case as well.
std::optional<QString> MarketingA::validateDiscountGoods(const QString& disPrice, const QString& price)
{
    if (J::dbl(Json(price)) == 0)
        return u"商品原价不能为零"_s;
    if (J::dbl(Json(disPrice)) == 0)
        return u"优惠价不能为零"_s;
    return std::nullopt;
}

QString MarketingA::discountGoodsCheckText(const QString& key, bool add)
{
    if (key == u"商品原价不能为零")
        return L10n::text(key, u"商品原價不能為零"_s,
                          add ? u"Original price cannot be zero"_s : u"Original price must be greater than zero"_s);
    if (key == u"优惠价不能为零")
        return L10n::text(key, u"優惠價不能為零"_s,
                          add ? u"Discount price cannot be zero"_s : u"Discounted price must be greater than zero"_s);
    if (key == u"请先选择商品")
        return L10n::text(key, u"請先選擇商品"_s, u"Select a product first"_s);
    return key;
}
