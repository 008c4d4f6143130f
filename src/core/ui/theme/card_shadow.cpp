#include "core/ui/theme/card_shadow.h"

#include "core/ui/theme/paint_cache.h"
#include "core/ui/theme/paint_utils.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The blur radius reads like a graphics effect's: the shadow fades out over about that distance.
double sigmaOf(const ShadowSpec& spec)
{
    return std::max(0.0, spec.blur) / 2.0;
}

// How far past the card the blur and the offset can carry the shadow.
int reachOf(const ShadowSpec& spec)
{
    return int(std::ceil(3 * sigmaOf(spec) + std::max(std::abs(spec.offset.x()), std::abs(spec.offset.y())))) + 1;
}

// Cards of one look share their nine-part tile, blurred once and kept across starts. The key's
// first part is the version of shadowImage: change it when the drawing changes.
QPixmap tileFor(const ShadowSpec& spec, double radius, const QSize& tileCard)
{
    static QHash<QString, QPixmap> tiles;
    const QString key = QStringLiteral("card-shadow-1/%1/%2,%3/%4/%5/%6x%7")
                            .arg(spec.color.rgba())
                            .arg(spec.offset.x())
                            .arg(spec.offset.y())
                            .arg(spec.blur)
                            .arg(radius)
                            .arg(tileCard.width())
                            .arg(tileCard.height());
    auto found = tiles.find(key);
    if (found == tiles.end())
        found = tiles.insert(key, QPixmap::fromImage(PaintCache::image(key, [&] {
                                 return CardShadow::shadowImage(tileCard, spec, radius);
                             })));
    return *found;
}

} // namespace

CardShadow* CardShadow::attach(QWidget* card, const ShadowSpec& spec, double radius)
{
    if (!card || !spec.color.isValid() || spec.color.alpha() == 0)
        return nullptr;
    if (CardShadow* existing = of(card))
        delete existing;
    return new CardShadow(card, spec, radius);
}

CardShadow* CardShadow::of(const QWidget* card)
{
    if (!card)
        return nullptr;
    return card->property("tessaroCardShadow").value<QPointer<CardShadow>>().data();
}

CardShadow::CardShadow(QWidget* card, const ShadowSpec& spec, double radius)
    : QWidget(card->parentWidget()), card_(card), spec_(spec), radius_(std::max(0.0, radius))
{
    setObjectName(QStringLiteral("CardShadow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    card->setProperty("tessaroCardShadow", QVariant::fromValue(QPointer<CardShadow>(this)));
    card->installEventFilter(this);
    // The shadow goes with its card.
    connect(card, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
}

int CardShadow::reach() const
{
    return reachOf(spec_);
}

QImage CardShadow::shadowImage(const QSize& cardSize, const ShadowSpec& spec, double radius)
{
    const double sigma = sigmaOf(spec);
    const int reach = reachOf(spec);
    const QSize size = cardSize + QSize(2 * reach, 2 * reach);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (cardSize.isEmpty())
        return image;
    // The shadow has one colour, so only its coverage is blurred: one byte a pixel.
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(QPointF(reach, reach) + spec.offset, QSizeF(cardSize)), radius, radius);
    }
    // Three box passes along each axis come close to a gaussian of sigma.
    PaintUtils::boxBlurCoverage(mask, int(std::lround(sigma)));
    const QRgb colour = spec.color.rgba();
    const int ca = qAlpha(colour), cr = qRed(colour), cg = qGreen(colour), cb = qBlue(colour);
    for (int y = 0; y < size.height(); ++y) {
        const uchar* in = mask.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int a = in[x] * ca / 255;
            out[x] = qRgba(cr * a / 255, cg * a / 255, cb * a / 255, a);
        }
    }
    // The card itself covers the middle; clearing it keeps a translucent card from looking muddy.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(QPointF(reach, reach), QSizeF(cardSize)), radius, radius);
    return image;
}

void CardShadow::setOpacity(double opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == opacity_)
        return;
    opacity_ = opacity;
    update();
}

void CardShadow::follow()
{
    if (!card_)
        return;
    if (parentWidget() != card_->parentWidget()) {
        setParent(card_->parentWidget());
        if (!parentWidget())
            return;
    }
    const int r = reach();
    setGeometry(card_->geometry().adjusted(-r, -r, r, r));
    // Shown and hidden with the card; left alone, it appears with the parent like the card does.
    const bool cardHiddenByHand = card_->testAttribute(Qt::WA_WState_ExplicitShowHide) && card_->isHidden();
    if (cardHiddenByHand)
        hide();
    else if (card_->isVisible() || (testAttribute(Qt::WA_WState_ExplicitShowHide) && isHidden()))
        show();
    stackUnder(card_);
}

bool CardShadow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == card_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::ZOrderChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CardShadow::paintEvent(QPaintEvent*)
{
    if (!card_)
        return;
    const QSize cardSize = card_->size();
    if (opacity_ <= 0 || cardSize.isEmpty())
        return;
    QPainter p(this);
    p.setOpacity(opacity_);
    // The edges of a long side are all alike: a small tile, blurred once, is stretched over them.
    const int r = reach();
    const int corner = int(std::ceil(radius_)) + r;
    const QSize tileCard(2 * corner + 1, 2 * corner + 1);
    if (cardSize.width() > tileCard.width() && cardSize.height() > tileCard.height()) {
        if (tile_.isNull())
            tile_ = tileFor(spec_, radius_, tileCard);
        const int m = corner + r;
        qDrawBorderPixmap(&p, rect(), QMargins(m, m, m, m), tile_);
        return;
    }
    if (imageFor_ != cardSize) {
        image_ = shadowImage(cardSize, spec_, radius_);
        imageFor_ = cardSize;
    }
    p.drawImage(QPoint(0, 0), image_);
}
