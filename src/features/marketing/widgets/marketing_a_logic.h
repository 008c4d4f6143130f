#pragma once

// The helpers the coupon, activity and discounted-goods pages share with the booking pages: the
// signed-in shop, calendar steps for default end dates, date conversions and the goods pictures.

#include "core/model/json.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

class CouponModel;

// What a coupon's detail offers.
enum class CouponInfoAction { none, stop, resume };

class MarketingA
{
public:
    // The server folder of goods pictures.
    static inline const QString kGoodsImageFolder = QStringLiteral("goodsimage");
    // The addresses of an item's pictures: the main one named by the identifier, then the extra
    // ones identifier + "D" + 0, 1, … A count below 0 is none; a count above what the catalogue
    // keeps (GoodsImagesController::kMaxSubs) is cut there, so an untrusted count cannot build
    // millions of addresses.
    static QStringList goodsImageUrls(const QString& goodsId, int count);

    // The signed-in login's "ShopID"; none without a login or without the key.
    static std::optional<QString> shopId();
    // The same local wall-clock time so many calendar months and years later; the day is held to
    // the target month's length (31 January + 1 month is the last day of February).
    static QDateTime addCalendar(const QDateTime& t, int months = 0, int years = 0);
    // Milliseconds since the epoch; none stays none.
    static std::optional<qint64> dateMs(const std::optional<QDateTime>& t);
    // "yyyy-MM-dd" of a date row, "" for none.
    static QString dateStr(const std::optional<QDateTime>& t);

    // ---- Self-claimed coupons ----

    // What the detail offers: nothing for a targeted coupon or one without an identifier (a
    // request without "BillId" would act on no coupon); resume for a stopped one, as its card
    // reads it stopped; stop while in issue; nothing once expired.
    static CouponInfoAction couponInfoAction(const CouponModel& coupon);
    // The issue of a self-claimed coupon, keys in the server's order.
    static JsonMap couponParams(const QDateTime& begin, const QDateTime& end, const QString& limitMoney,
                                const QString& money, const QString& qty, const QString& remark,
                                const std::optional<QString>& shopId);
    // The first failed check as its simplified Chinese text, none when all pass.
    static std::optional<QString> validateCoupon(const QString& limitMoney, const QString& money, const QString& qty);
    // A check's text in the current language.
    static QString couponCheckText(const QString& key);
    // "yyyy-MM" of a date.
    static QString monthStr(const QDateTime& t);
    // The merchant's sentence written into a chosen coupon that has no rules key.
    static inline const QString kDefaultRemark = QStringLiteral("最终解释权归商家所有");
    static CouponModel withDefaultRemark(CouponModel coupon);

    // ---- Discount activities ----

    struct Activity
    {
        QString caption, remark1, remark2, remark3, tel, address;
        std::optional<QDateTime> begin, end;
    };
    // A new activity (no "BillId", "ShopList" "") or an update ("BillId", no "ShopList"), texts
    // as typed.
    static JsonMap activityParams(const Activity& a, const std::optional<QString>& billId = std::nullopt,
                                  bool edit = false);
    // The first failed check as its simplified Chinese text, none when both pass.
    static std::optional<QString> validateActivity(const QString& caption, const QString& remark1);
    // A check's text on the add page (add) or the detail (not add).
    static QString activityCheckText(const QString& key, bool add);

    // ---- Discounted goods ----

    // "原价￥" and the price to two decimals, in every language.
    static QString originalPriceText(double price);
    struct DiscountGoods
    {
        QString address;
        std::optional<QDateTime> begin;
        QString disPrice;
        std::optional<QDateTime> end;
        std::optional<QString> goodsId;
        QString price, remark, tel;
    };
    // A new entry ("ShopList" "", no "BillId") or an update ("BillId", no "ShopList").
    static JsonMap discountGoodsParams(const DiscountGoods& g, const std::optional<QString>& billId = std::nullopt,
                                       bool edit = false);
    // The first failed check as its simplified Chinese text: the original price, then the
    // discounted one; a price such as 0.5 passes.
    static std::optional<QString> validateDiscountGoods(const QString& disPrice, const QString& price);
    static QString discountGoodsCheckText(const QString& key, bool add);
};
