/*
 * Pages through an item's pictures by a virtual page number, of which the remainder by the picture
 * count gives the picture. Timer ticks and drags both end in goTo(), which sets the page, the
 * picture and the slide offset and asks for a repaint. paintEvent() draws from these and calls
 * load() for the pictures it needs, so an address is first requested when its page is drawn; a
 * finished reply stores its picture and repaints. setUp() and tearDown() frame the time spent on
 * one item.
 */
#include "features/marketing/widgets/goods_image_banner.h"

#include "core/l10n/l10n.h"
#include "core/net/net_deadline.h"
#include "core/net/net_reply.h"
#include "core/platform/server_image_view.h"
#include "core/ui/a11y/reduced_motion.h"
#include "core/ui/theme/app_theme.h"
#include "features/marketing/widgets/marketing_a_logic.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace {

// A dot takes 7 + 2 × 4 = 15 pixels of width with its margins, so three pictures need a strip 45
// wide.
constexpr int kDot = 7;
constexpr int kDotMargin = 4;
constexpr int kDotStrip = 10;
constexpr int kDotInset = 10;
// The rule under the marketing strip, in from each side.
constexpr int kRuleInset = 10;

} // namespace

GoodsImageBanner::GoodsImageBanner(Look look, QString goodsId, int imageCount, QWidget* parent)
    : QWidget(parent), look_(look), goodsId_(std::move(goodsId)), imageCount_(imageCount)
{
    setObjectName(u"goodsImageBanner"_s);
    setMinimumHeight(kSide);
    if (look_ == Look::marketing)
        setAccessibleName(L10n::text(u"优惠商品图片"_s, u"優惠商品圖片"_s, u"Discounted product images"_s));
    setUp();
}

GoodsImageBanner::~GoodsImageBanner()
{
    tearDown();
}

QSize GoodsImageBanner::sizeHint() const
{
    return {kSide, kSide};
}

void GoodsImageBanner::setGoods(const QString& goodsId, int imageCount)
{
    if (goodsId == goodsId_ && imageCount == imageCount_)
        return;
    // setUp() stores a new timer without looking at an old one, so the old one has to be deleted
    // first.
    tearDown();
    goodsId_ = goodsId;
    imageCount_ = imageCount;
    setUp();
}

void GoodsImageBanner::setUp()
{
    // A negative count is taken as zero.
    const int count = std::max(imageCount_, 0);
    if (look_ == Look::service && goodsId_.isEmpty())
        urls_.clear();
    else
        urls_ = MarketingA::goodsImageUrls(goodsId_, count);
    current_ = 0;
    slide_ = 0;
    const int n = int(urls_.size());
    // With no picture or a single one there is nothing to turn, so no timer runs and the page
    // count equals the number of pictures.
    if (n < 2) {
        page_ = 0;
        pageCount_ = n;
    } else {
        // Starts in the middle, so there is room to go back as well as forward. Three pictures
        // give page 150 of 300, and as 50 × n divides by n the first picture comes first.
        page_ = 50 * n;
        pageCount_ = 100 * n;
        timer_ = new QTimer(this);
        timer_->setInterval(kTickMs);
        connect(timer_, &QTimer::timeout, this, &GoodsImageBanner::advance);
        timer_->start();
    }
    update();
}

void GoodsImageBanner::tearDown()
{
    // The timer goes before the pages, so no tick reaches a page view that is gone.
    delete std::exchange(timer_, nullptr);
    delete std::exchange(animation_, nullptr);
    for (const QPointer<NetReply>& r : loading_)
        if (r)
            r->abort();
    loading_.clear();
}

void GoodsImageBanner::advance()
{
    const int n = int(urls_.size());
    if (n < 2)
        return;
    // Standing on the last virtual page, the view goes back to the middle one that shows the
    // same picture, so it never stops moving on.
    if (page_ >= pageCount_ - 1) {
        // With three pictures the last page, 299, shows picture 2, and 50 × 3 + 2 = 152 shows
        // picture 2 as well.
        goTo(50 * n + page_ % n, false);
    }
    // With reduced motion on, the next picture appears in place without the slide.
    goTo(page_ + 1, !ReducedMotion::enabled());
}

void GoodsImageBanner::swipe(int pages)
{
    if (urls_.size() < 2)
        return;
    // Held within the virtual pages: with three pictures, a swipe forward on page 299 stays there.
    // Swipes change the picture without a slide.
    goTo(std::clamp(page_ + pages, 0, pageCount_ - 1), false);
}

void GoodsImageBanner::goTo(int page, bool animated)
{
    const int n = int(urls_.size());
    if (n == 0)
        return;
    // A slide still playing is cut short, and slide_ goes back to 0 below, so the new picture does
    // not start from a leftover offset.
    delete std::exchange(animation_, nullptr);
    const int from = page_;
    page_ = page;
    current_ = ((page_ % n) + n) % n;
    slide_ = 0;
    // Only a single step forward slides, because paintEvent() draws the picture before the current
    // one as the one that leaves.
    if (animated && page == from + 1) {
        animation_ = new QVariantAnimation(this);
        animation_->setDuration(kSlideMs);
        animation_->setEasingCurve(QEasingCurve::InOutCubic);
        animation_->setStartValue(-1.0);
        animation_->setEndValue(0.0);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            slide_ = v.toDouble();
            update();
        });
        animation_->start();
    }
    update();
}

void GoodsImageBanner::load(int index)
{
    const QString url = urls_.value(index);
    // Painting calls this again and again, slide frames included, so an address that is stored or
    // under way must not be requested once more.
    if (url.isEmpty() || pictures_.contains(url) || loading_.contains(url) || !ServerImageView::isFetchable(url))
        return;
    NetRequest request{QUrl(url)};
    // Redirects are followed, except from https to http.
    request.setAttribute(NetRequest::RedirectPolicyAttribute, NetRequest::NoLessSafeRedirectPolicy);
    NetReply* reply = NetDeadline::get(request, NetDeadline::pictureLimit());
    reply->setParent(this);
    loading_.insert(url, reply);
    connect(reply, &NetReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        QPixmap picture;
        // A picture that cannot be loaded leaves its page empty, without a retry.
        if (!NetDeadline::timedOut(reply) && reply->error() == NetReply::NoError)
            picture.loadFromData(reply->readAll());
        // The entry is made even when the pixmap is null, and its presence is what load() tests.
        pictures_.insert(url, picture);
        update();
    });
}

QRect GoodsImageBanner::square() const
{
    // The square shrinks with the widget but never grows past kSide. A widget 500 by 200 gets a
    // square of 200 at x = 150; one 120 by 200 gets 120 at y = 40.
    const int side = std::min({kSide, width(), height()});
    return QRect((width() - side) / 2, (height() - side) / 2, side, side);
}

void GoodsImageBanner::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    if (look_ == Look::marketing) {
        p.fillRect(rect(), t.scheme.surface);
        p.fillRect(QRect(kRuleInset, height() - 1, width() - 2 * kRuleInset, 1), t.scheme.outlineVariant);
    }
    const QRect box = square();
    const QColor fill = t.scheme.surfaceContainerHighest;
    p.fillRect(box, fill);
    const int n = int(urls_.size());
    if (n == 0)
        return;
    p.save();
    p.setClipRect(box);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // While a slide plays the page before the current one leaves to the left.
    const int shift = int(slide_ * box.width());
    auto drawPage = [&](int index, int dx) {
        load(index);
        const QPixmap picture = pictures_.value(urls_.value(index));
        if (!picture.isNull())
            p.drawPixmap(box.translated(dx, 0), picture); // stretched to the square
    };
    drawPage(current_, -shift);
    // The remainder of a negative number is negative in C++, so n is added: before picture 0 of
    // three comes (-1 + 3) % 3 = 2.
    if (shift != 0)
        drawPage(((current_ - 1) % n + n) % n, -shift - box.width());
    p.restore();
    if (n < 2)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const int step = kDot + 2 * kDotMargin;
    const int stripWidth = n * step;
    // QRect::right() is the last pixel inside, hence the + 1. For a 200 square at 0 with three
    // pictures, left is 200 - 10 - 45 = 145 and the dots stand at 149, 164 and 179.
    const int left = box.right() + 1 - kDotInset - stripWidth;
    const int top = box.bottom() + 1 - kDotInset - kDotStrip + (kDotStrip - kDot) / 2;
    const bool service = look_ == Look::service;
    for (int i = 0; i < n; ++i) {
        const QColor c = i == current_ ? (service ? QColor(Qt::white) : t.scheme.primary)
                                       : (service ? fill.darker(115) : t.scheme.outlineVariant);
        p.setBrush(c);
        p.drawEllipse(QRect(left + i * step + kDotMargin, top, kDot, kDot));
    }
}

void GoodsImageBanner::mousePressEvent(QMouseEvent* event)
{
    pressX_ = int(event->position().x());
    QWidget::mousePressEvent(event);
}

void GoodsImageBanner::mouseReleaseEvent(QMouseEvent* event)
{
    const int dx = int(event->position().x()) - pressX_;
    // A drag of a fifth of the square turns the page; a tap does nothing.
    if (std::abs(dx) >= kSide / 5)
        swipe(dx < 0 ? 1 : -1);
    QWidget::mouseReleaseEvent(event);
}

MarketingAGoodsBanner::MarketingAGoodsBanner(QString goodsId, int imageCount, QWidget* parent)
    : GoodsImageBanner(Look::marketing, std::move(goodsId), imageCount, parent)
{
    // Replaces the object name that the base constructor has just set.
    setObjectName(u"marketingAGoodsBanner"_s);
}
