#include "shared/widgets/goods_thumbnail.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/platform/photo_browser.h"
#include "core/platform/server_image.h"
#include "core/platform/server_image_view.h"
#include "core/ui/list/lazy_row_block.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "shared/sale/pos_retail_calc.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

const QString kFolder = QStringLiteral("goodsimage");

class FocusRing : public QWidget
{
public:
    FocusRing(double radius, QWidget* parent) : QWidget(parent), radius_(radius)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        const QColor ring =
            t.components.buttonFocusRing.color.isValid() ? t.components.buttonFocusRing.color : t.scheme.primary;
        const double w = std::max(2.0, t.components.buttonFocusRing.width);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ring, w));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), radius_, radius_);
        // A picture (or the placeholder) may be the ring's own colour: a surface line inside it.
        const double inner = w + 1;
        p.setPen(QPen(t.scheme.surface, 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(inner, inner, -inner, -inner), std::max(0.0, radius_ - inner),
                          std::max(0.0, radius_ - inner));
    }

private:
    double radius_;
};

} // namespace

GoodsThumb::GoodsThumb(const GoodsModel& goods, double size, double radius, bool browsable, QWidget* parent)
    : TapArea(browsable ? std::function<void()>([this] { browse(); }) : std::function<void()>(), {.keys = true},
              parent),
      goods_(goods), browsable_(browsable)
{
    setObjectName(QStringLiteral("GoodsThumb"));
    const int side = int(std::lround(size));
    setFixedSize(side, side);
    radius_ = radius;
    // A long list builds its rows a screen beyond the view, and a picture's request costs a row's
    // step more than the row itself: there the picture waits until the thumbnail is painted, with
    // the placeholder standing until then.
    if (!LazyRowBlock::buildingRows())
        loadImage();
    setAccessibleName(
        L10n::text(QStringLiteral("商品图片："), QStringLiteral("商品圖片："), QStringLiteral("Product image: "))
        + goods.NAME());
    if (browsable_) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
}

void GoodsThumb::paintEvent(QPaintEvent* event)
{
    TapArea::paintEvent(event);
    // The placeholder is the themed drawing beneath: the server view would show the vector's
    // reserved colours as they are. A loaded picture covers it. Painted here rather than as a
    // child: a widget more in every row of a long list is one more styled under the sheet.
    QPainter p(this);
    AppImages::paint(p, placeholderFor(goods_), size(), this, {.width = double(width()), .height = double(height())});
    p.end();
    // Not inside the paint: a widget made there is shown in the next frame anyway.
    if (!image_)
        loadLater_.ask(this, [this] { loadImage(); });
}

bool GoodsThumb::event(QEvent* event)
{
    // The placeholder's colours are the theme's, read as it is painted.
    if (isThemeChange(event))
        update();
    return TapArea::event(event);
}

void GoodsThumb::loadImage()
{
    if (image_)
        return;
    const int side = width();
    image_ = new ServerImageView({.folder = kFolder,
                                  .name = goods_.ID(),
                                  .width = side,
                                  .height = side,
                                  .fit = ImageFit::cover,
                                  .cornerRadius = radius_},
                                 this);
    image_->setGeometry(0, 0, side, side);
    if (focusRing_)
        image_->stackUnder(focusRing_);
    if (isVisible())
        image_->show();
}

void GoodsThumb::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Made on the first focus: few of a list's thumbnails ever take it.
    if (browsable_ && !focusRing_) {
        focusRing_ = new FocusRing(radius_, this);
        focusRing_->setObjectName(QStringLiteral("GoodsThumb.focusRing"));
        focusRing_->setGeometry(rect());
    }
    if (focusRing_) {
        focusRing_->raise();
        focusRing_->show();
    }
}

void GoodsThumb::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (focusRing_)
        focusRing_->hide();
}

QString GoodsThumb::placeholderFor(const GoodsModel& goods)
{
    return GoodsText::isGoods(goods) ? QStringLiteral("g商品") : QStringLiteral("g服务");
}

QStringList GoodsThumb::photoUrls(const GoodsModel& goods)
{
    return photoUrlsOf(goods.ID(), goods.raw(QStringLiteral("IMAGECOUNT")));
}

QStringList GoodsThumb::photoUrlsOf(const QString& id, const Json& imageCount)
{
    QStringList urls{ServerImage::url(kFolder, id)};
    const qint64 extra = std::clamp<qint64>(J::integer(imageCount), 0, kMaxSubPhotos);
    for (qint64 i = 0; i < extra; ++i)
        urls << ServerImage::url(kFolder, id + QLatin1Char('D') + QString::number(i));
    return urls;
}

void GoodsThumb::browse()
{
    PhotoBrowser::show(this, photoUrls(goods_));
}
