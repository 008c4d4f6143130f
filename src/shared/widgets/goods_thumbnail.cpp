#include "shared/widgets/goods_thumbnail.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/platform/photo_browser.h"
#include "core/platform/server_image.h"
#include "core/platform/server_image_view.h"
#include "core/ui/activation_keys.h"
#include "core/ui/theme/app_images.h"
#include "shared/sale/pos_retail_calc.h"

#include <QKeyEvent>
#include <cmath>
#include <QMouseEvent>

namespace {

const QString kFolder = QStringLiteral("goodsimage");

} // namespace

GoodsThumb::GoodsThumb(const GoodsModel& goods, double size, double radius, bool browsable, QWidget* parent)
    : QWidget(parent), goods_(goods), browsable_(browsable)
{
    setObjectName(QStringLiteral("GoodsThumb"));
    const int side = int(std::lround(size));
    setFixedSize(side, side);
    // The placeholder is the themed drawing beneath: the server view would show the vector's
    // reserved colours as they are. A loaded picture covers it.
    placeholder_ = AppImages::image(placeholderFor(goods), {.width = double(side), .height = double(side)}, this);
    placeholder_->setObjectName(QStringLiteral("GoodsThumb.placeholder"));
    placeholder_->setGeometry(0, 0, side, side);
    image_ = new ServerImageView({.folder = kFolder,
                                  .name = goods.ID(),
                                  .width = side,
                                  .height = side,
                                  .fit = ImageFit::cover,
                                  .cornerRadius = radius},
                                 this);
    image_->setGeometry(0, 0, side, side);
    setAccessibleName(L10n::text(QStringLiteral("商品图片："), QStringLiteral("商品圖片："),
                                 QStringLiteral("Product image: "))
                      + goods.NAME());
    if (browsable_) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
}

QString GoodsThumb::placeholderFor(const GoodsModel& goods)
{
    return GoodsText::isGoods(goods) ? QStringLiteral("g商品") : QStringLiteral("g服务");
}

QStringList GoodsThumb::photoUrls(const GoodsModel& goods)
{
    const QString id = goods.ID();
    QStringList urls{ServerImage::url(kFolder, id)};
    const qint64 extra = J::integer(goods.raw(QStringLiteral("IMAGECOUNT")));
    for (qint64 i = 0; i < extra; ++i)
        urls << ServerImage::url(kFolder, id + QLatin1Char('D') + QString::number(i));
    return urls;
}

void GoodsThumb::browse()
{
    PhotoBrowser::show(this, photoUrls(goods_));
}

void GoodsThumb::mouseReleaseEvent(QMouseEvent* event)
{
    if (browsable_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        browse();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void GoodsThumb::keyPressEvent(QKeyEvent* event)
{
    if (browsable_ && isActivationKey(event)) {
        browse();
        return;
    }
    QWidget::keyPressEvent(event);
}
