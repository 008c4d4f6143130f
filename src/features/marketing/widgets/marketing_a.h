#pragma once

// The helpers the coupon, activity and discounted-goods pages share with the booking pages.

#include <QStringList>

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
};
