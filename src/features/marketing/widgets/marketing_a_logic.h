#pragma once

// The helpers the coupon, activity and discounted-goods pages share with the booking pages: the
// signed-in shop, calendar steps for default end dates, date conversions and the goods pictures.

#include <QDateTime>
#include <QStringList>
#include <optional>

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
};
