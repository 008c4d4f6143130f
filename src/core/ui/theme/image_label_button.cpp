/*
 * Shows a tile that runs a callback when pressed: a child widget holds the picture, while the tile
 * paints its own background and label. The theme selects one of two layouts, a modern one with a
 * fixed height hint and a classic one that grows with its wrapped label. Painting, resizing and
 * the classic height all go through the same geometry functions, which keeps the picture clear of
 * the label band. Mouse, keyboard and accessibility presses all end in the same callback, which
 * may be empty.
 */
#include "core/ui/theme/image_label_button.h"

#include "core/ui/a11y/a11y.h"
#include "core/ui/a11y/activation_keys.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kNominal = 70;

} // namespace

ImageLabelButton::ImageLabelButton(QString image, QString label, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), image_(std::move(image)), label_(std::move(label)), onTap_(std::move(onTap))
{
    setObjectName(QStringLiteral("ImageLabelButton"));
    setAccessibleName(label_);
    // Calling an empty std::function throws, so the callback is tested at each press.
    A11y::setPress(this, [this] { onTap_ ? onTap_() : void(); });
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    ImageOptions fit;
    fit.width = kNominal - 25; // the picture's side in the nominal tile
    fit.height = kNominal - 25;
    QWidget* picture = AppImages::image(image_, fit, this);
    picture->setObjectName(QStringLiteral("ImageLabelButton.image"));
    // Mouse events over the picture reach the tile, which handles the release.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A 70 × 70 tile gets a 25 band and a picture of 45. A tile lower than 25 is all band, with no
// picture.
ImageLabelButton::Geometry ImageLabelButton::modernGeometry(const QSizeF& tile)
{
    Geometry g;
    g.labelBand = std::min(tile.height(), 25.0);
    g.imageSide = std::min(tile.width(), std::max(0.0, tile.height() - g.labelBand));
    g.tileHeight = tile.height();
    return g;
}

// The tile grows so that the picture keeps its 45 unless the width is smaller. A label 40 high
// gives a band of 44 and a tile of 89; one 17 high stays at 25 and 70.
ImageLabelButton::Geometry ImageLabelButton::classicGeometry(double tileWidth, double labelHeight)
{
    Geometry g;
    g.labelBand = std::max(25.0, labelHeight + 4);
    g.tileHeight = std::max(kNominal, 45 + g.labelBand);
    g.imageSide = std::min(tileWidth, std::max(0.0, g.tileHeight - g.labelBand));
    return g;
}

// Measuring and painting both take their font from here, so the classic band fits the text that is
// drawn.
QFont ImageLabelButton::labelFont(bool classic) const
{
    const AppTheme& t = AppTheme::of(this);
    const TextStyle& s = t.textTheme.labelMedium;
    return UiText::font(t, classic ? UiText::withWeight(UiText::withSize(s, 14), 600) : s);
}

double ImageLabelButton::classicLabelHeight(double width) const
{
    const QFontMetrics fm(labelFont(true));
    // The height of 10000 leaves the width as the limit that wraps the text.
    return fm.boundingRect(QRect(0, 0, int(width), 10000), Qt::AlignHCenter | Qt::TextWordWrap, label_).height();
}

int ImageLabelButton::heightForWidth(int width) const
{
    if (!isClassicUi(AppTheme::of(this)))
        return int(kNominal);
    // Rounded up so that a fractional label height does not lose its last pixel row.
    return int(std::ceil(classicGeometry(width, classicLabelHeight(width)).tileHeight));
}

QSize ImageLabelButton::sizeHint() const
{
    return QSize(int(kNominal), heightForWidth(int(kNominal)));
}

void ImageLabelButton::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    const ColorScheme& s = t.scheme;
    const bool classic = isClassicUi(t);
    const Geometry g = classic ? classicGeometry(width(), classicLabelHeight(width())) : modernGeometry(QSizeF(size()));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!classic) {
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), t.components.cardRadius, t.components.cardRadius);
        p.fillPath(card, ColorOps::orElse(s.surfaceContainerLow, s.surface));
    }
    // Hover and focus share one shade, laid over the card but under the label.
    if (hovered_ || hasFocus())
        p.fillRect(rect(), t.hoverColor.isValid() ? t.hoverColor : QColor(0, 0, 0, 20));
    const QRectF band(0, g.tileHeight - g.labelBand, width(), g.labelBand);
    p.setFont(labelFont(classic));
    if (classic) {
        p.setPen(s.onSurface);
        p.drawText(band, Qt::AlignCenter | Qt::TextWordWrap, label_);
    } else {
        p.setPen(ColorOps::orElse(s.onSurfaceVariant, s.onSurface));
        // The modern label stays on one line and ends in an ellipsis when wider than the tile.
        const QString text = QFontMetrics(p.font()).elidedText(label_, Qt::ElideRight, width());
        p.drawText(band, Qt::AlignCenter, text);
    }
}

void ImageLabelButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool classic = isClassicUi(AppTheme::of(this));
    const Geometry g = classic ? classicGeometry(width(), classicLabelHeight(width())) : modernGeometry(QSizeF(size()));
    // Found by the object name given in the constructor, so the two strings must stay equal.
    if (auto* picture = findChild<QWidget*>(QStringLiteral("ImageLabelButton.image"))) {
        const int side = int(g.imageSide);
        // The picture sits centred in the band above the label.
        const double imageBand = g.tileHeight - g.labelBand;
        picture->setGeometry(int((width() - side) / 2.0), int((imageBand - side) / 2.0), side, side);
    }
}

void ImageLabelButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the tile cancels the press.
    if (onTap_ && rect().contains(event->position().toPoint()))
        onTap_();
}

void ImageLabelButton::keyPressEvent(QKeyEvent* event)
{
    if (onTap_ && isActivationKey(event)) {
        onTap_();
        return;
    }
    // Other keys go to the base class, which ignores them so that they can reach the parent.
    QWidget::keyPressEvent(event);
}

void ImageLabelButton::enterEvent(QEnterEvent*)
{
    hovered_ = true;
    update();
}

void ImageLabelButton::leaveEvent(QEvent*)
{
    hovered_ = false;
    update();
}
