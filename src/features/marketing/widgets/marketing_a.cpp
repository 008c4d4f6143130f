/*
 * Builds the picture addresses of one goods item: with a count of 2 the list holds the main
 * picture, then those ending in D0 and D1.
 */
#include "features/marketing/widgets/marketing_a.h"

#include "core/platform/server_image.h"
#include "features/goods/goods_images.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QStringList MarketingA::goodsImageUrls(const QString& goodsId, int count)
{
    QStringList urls{ServerImage::url(kGoodsImageFolder, goodsId)};
    const int subs = std::clamp(count, 0, GoodsImagesController::kMaxSubs);
    for (int i = 0; i < subs; ++i)
        urls << ServerImage::url(kGoodsImageFolder, goodsId + u'D' + QString::number(i));
    return urls;
}
