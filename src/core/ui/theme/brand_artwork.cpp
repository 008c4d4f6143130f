/*
 * Paints a decorative picture tinted with the theme's primary colour. Each paint event asks the
 * ambient theme for a strength, loads the picture, recolours it through a matrix and draws it
 * where fit and alignment put it. Nothing is kept between paints, so a new theme or size takes
 * effect at the next one. The steps before drawing are static and need no widget.
 */
#include "core/ui/theme/brand_artwork.h"

#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/svg_picture.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

QString resourcePath(const QString& assetName)
{
    return QStringLiteral(":/packages/talvo_ui/") + assetName;
}

} // namespace

BrandArtwork::BrandArtwork(QString assetName, Fit fit, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent), assetName_(std::move(assetName)), fit_(fit), alignment_(alignment)
{
    setObjectName(QStringLiteral("BrandArtwork"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

BrandArtwork::ColorMatrix BrandArtwork::tintFilter(const QColor& c)
{
    const double ch[3] = {c.redF(), c.greenF(), c.blueF()};
    ColorMatrix m{};
    // Each channel becomes (1 - c) * luminance + c * 255. With c = 0.2, black gives 51 and white
    // gives 204 + 51 = 255; the three weights add up to 1, so greys keep their order.
    for (int i = 0; i < 3; ++i)
        m[i] = {(1 - ch[i]) * 0.2126, (1 - ch[i]) * 0.7152, (1 - ch[i]) * 0.0722, 0, ch[i] * 255};
    m[3] = {0, 0, 0, 1, 0};
    return m;
}

QImage BrandArtwork::applyMatrix(const QImage& image, const ColorMatrix& m)
{
    // The matrix needs straight colour values: in a premultiplied image, as the vector path of
    // load returns, the offset would be added to channels already scaled by alpha.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const double in[4] = {double(qRed(line[x])), double(qGreen(line[x])), double(qBlue(line[x])),
                                  double(qAlpha(line[x]))};
            int v[4];
            for (int r = 0; r < 4; ++r) {
                const double s = m[r][0] * in[0] + m[r][1] * in[1] + m[r][2] * in[2] + m[r][3] * in[3] + m[r][4];
                v[r] = std::clamp(int(std::lround(s)), 0, 255);
            }
            line[x] = qRgba(v[0], v[1], v[2], v[3]);
        }
    }
    return out;
}

QImage BrandArtwork::load(const QString& assetName, const QSize& size)
{
    const QString path = resourcePath(assetName);
    // A bitmap comes back at its own size, whatever size was asked for; one that exists but cannot
    // be decoded falls through to the vector drawing.
    if (QFile::exists(path)) {
        QImage image(path);
        if (!image.isNull())
            return image;
    }
    QString vector = path;
    vector.replace(QRegularExpression(QStringLiteral("\\.(png|jpg|jpeg|webp)$")), QStringLiteral(".svg"));
    SvgPicture renderer(vector);
    if (!renderer.isValid())
        return {};
    // The drawing is rasterised large enough to cover the asked size, so placement need not
    // enlarge it: 200x100 for a 300x300 widget becomes 600x300. An empty size keeps the default.
    QSize target = renderer.defaultSize();
    if (!size.isEmpty())
        target.scale(size, Qt::KeepAspectRatioByExpanding);
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

QRectF BrandArtwork::placement(const QSizeF& picture, const QRectF& box, Fit fit, Qt::Alignment alignment)
{
    if (picture.isEmpty() || box.isEmpty())
        return {};
    const double sx = box.width() / picture.width(), sy = box.height() / picture.height();
    // Cover takes the larger scale and may overhang the box; contain takes the smaller. A 200x100
    // picture in a 100x100 box is 100x50 when contained; covered and right-aligned, it stays
    // 200x100 and starts at x = -100.
    const double s = fit == Fit::cover ? std::max(sx, sy) : std::min(sx, sy);
    const QSizeF size = picture * s;
    double x = box.left() + (box.width() - size.width()) / 2;
    double y = box.top() + (box.height() - size.height()) / 2;
    if (alignment & Qt::AlignLeft)
        x = box.left();
    else if (alignment & Qt::AlignRight)
        x = box.right() - size.width();
    if (alignment & Qt::AlignTop)
        y = box.top();
    else if (alignment & Qt::AlignBottom)
        y = box.bottom() - size.height();
    return QRectF(QPointF(x, y), size);
}

double BrandArtwork::opacity() const
{
    return ambientOf(AppTheme::of(this)).artworkOpacity;
}

void BrandArtwork::paintEvent(QPaintEvent*)
{
    const double strength = opacity();
    // Leaving before load spares the decoding and tinting when nothing would show.
    if (strength <= 0)
        return;
    const QImage picture = load(assetName_, size());
    if (picture.isNull())
        return;
    const QImage tinted = applyMatrix(picture, tintFilter(AppTheme::of(this).scheme.primary));
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(rect());
    painter.setOpacity(strength);
    painter.drawImage(placement(tinted.size(), QRectF(rect()), fit_, alignment_), tinted);
}
