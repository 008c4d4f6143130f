/*
 * Draws vector graphics in colours taken from the theme. ThemedGraphic works out its colours on
 * each paint from the scheme in force, its own settings and the background role found for it.
 * ThemedGraphics picks ink, accent and fill by contrast, writes them into the SVG text in place of
 * the reserved colours and renders the result to a pixmap. Finished pixmaps are kept twice: in the
 * widget for repeated paints, and in the application-wide QPixmapCache for graphics that look the
 * same.
 */
#include "core/ui/theme/themed_graphic.h"

#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/svg_picture.h"
#include "core/ui/theme/theme_manager.h"
#include "core/utils/object_tag.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>

QString toString(ThemedGraphicBackground b)
{
    // Indexed by the enum value, so the names must stay in the order of ThemedGraphicBackground.
    static const char* names[] = {"surface",           "primaryContainer", "secondaryContainer",
                                  "tertiaryContainer", "primary",          "secondary"};
    return QStringLiteral("ThemedGraphicBackground.") + QLatin1String(names[int(b)]);
}

namespace {
// The colour must reach a ratio of 3 against each background; an empty list passes.
bool sufficient(const QColor& c, const QList<QColor>& bgs)
{
    for (const QColor& bg : bgs)
        if (ThemedGraphics::contrastRatio(c, bg) < 3)
            return false;
    return true;
}
// Leaves the alpha out; recolour() writes it as a separate opacity attribute.
QString svgHex(const QColor& c)
{
    return c.name(QColor::HexRgb).toUpper();
}
} // namespace

double ThemedGraphics::contrastRatio(const QColor& fg, const QColor& bg)
{
    return ColorOps::contrast(fg, bg);
}

// The order of the candidates is the order of preference: the first that passes wins, even if a
// later one contrasts more.
std::optional<QColor> ThemedGraphics::firstWithSufficientContrast(const QList<QColor>& candidates,
                                                                  const QList<QColor>& backgrounds)
{
    for (const QColor& c : candidates)
        if (sufficient(c, backgrounds))
            return c;
    return std::nullopt;
}

QColor ThemedGraphics::backgroundColor(const ColorScheme& s, ThemedGraphicBackground role)
{
    switch (role) {
    case ThemedGraphicBackground::surface:
        return s.surface;
    case ThemedGraphicBackground::primaryContainer:
        return ColorOps::orElse(s.primaryContainer, s.primary);
    case ThemedGraphicBackground::secondaryContainer:
        return ColorOps::orElse(s.secondaryContainer, s.secondary);
    case ThemedGraphicBackground::tertiaryContainer:
        return ColorOps::orElse(s.tertiaryContainer, ColorOps::orElse(s.secondaryContainer, s.secondary));
    case ThemedGraphicBackground::primary:
        return s.primary;
    case ThemedGraphicBackground::secondary:
        return s.secondary;
    }
    return s.surface;
}

// C is the background, N the wanted ink, A the wanted accent, B the accent's substitute and D the
// fill. A colour that fails the contrast test is replaced by the next candidate or, when none is
// left, by transparent, which removes that part of the drawing.
GraphicColors ThemedGraphics::resolveColors(const ColorScheme& s, ThemedGraphicBackground role, bool illustration,
                                            std::optional<QColor> preferred, bool goodsOrService)
{
    const QColor C = backgroundColor(s, role);
    QColor N, A, B, D;
    switch (role) {
    case ThemedGraphicBackground::surface:
        N = s.primary;
        A = s.tertiary;
        B = s.onSurface;
        // Only on surface does the fill take a colour of its own; for the other roles it equals
        // the background.
        D = ColorOps::orElse(s.primaryContainer, s.primary);
        break;
    case ThemedGraphicBackground::primaryContainer:
        N = ColorOps::orElse(s.onPrimaryContainer, s.onPrimary);
        A = s.tertiary;
        B = N;
        D = C;
        break;
    case ThemedGraphicBackground::secondaryContainer:
        N = ColorOps::orElse(s.onSecondaryContainer, s.onSecondary);
        A = s.tertiary;
        B = N;
        D = C;
        break;
    case ThemedGraphicBackground::tertiaryContainer:
        N = ColorOps::orElse(s.onTertiaryContainer, ColorOps::orElse(s.onSecondaryContainer, s.onSecondary));
        A = s.primary;
        B = N;
        D = C;
        break;
    case ThemedGraphicBackground::primary:
        N = s.onPrimary;
        A = s.tertiary;
        B = N;
        D = C;
        break;
    case ThemedGraphicBackground::secondary:
        N = s.onSecondary;
        A = s.tertiary;
        B = N;
        D = C;
        break;
    }
    const QColor none = Qt::transparent;
    const QColor opc = ColorOps::orElse(s.onPrimaryContainer, s.onPrimary);
    // An illustration on surface shows its fill against the background, so its ink and accent must
    // stand out from both C and D.
    const bool spot = illustration && role == ThemedGraphicBackground::surface;
    QColor ink = spot ? firstWithSufficientContrast({N, opc, s.onSurface}, {C, D}).value_or(none)
                      : (sufficient(N, {C}) ? N : none);
    QColor accent;
    if (spot)
        accent = firstWithSufficientContrast({A, opc, s.onSurface}, {C, D}).value_or(ink);
    else
        accent = firstWithSufficientContrast({A, B}, {C}).value_or(none);
    // When no ink suits both colours, the fill is given up and only the background counts. The
    // preferred colour is tried first here, and the accent may fall back to the new ink.
    if (goodsOrService && spot && ink.alpha() == 0) {
        QList<QColor> inks;
        if (preferred)
            inks << *preferred;
        inks << N << s.onSurface;
        ink = firstWithSufficientContrast(inks, {C}).value_or(none);
        accent = firstWithSufficientContrast({A, B, ink}, {C}).value_or(none);
        return {ink, accent, none};
    }
    // A preferred colour that lacks contrast is passed over for the ink chosen above. The accent
    // is already settled and does not follow the preferred colour.
    if (preferred) {
        const QList<QColor> bgs = spot ? QList<QColor>{C, D} : QList<QColor>{C};
        ink = firstWithSufficientContrast({*preferred, ink}, bgs).value_or(none);
    }
    return {ink, accent, D};
}

// Tests ink against accent rather than against a background, and takes the first pair that reaches
// 3. Without such a pair the whole decoration is transparent.
GraphicColors ThemedGraphics::cameraDecorationColors(const ColorScheme& s)
{
    const QColor pf = ColorOps::orElse(s.primaryFixed, s.primary), pfd = ColorOps::orElse(s.primaryFixedDim, s.primary);
    const QColor opf = ColorOps::orElse(s.onPrimaryFixed, s.onPrimary),
                 opfv = ColorOps::orElse(s.onPrimaryFixedVariant, s.onPrimary);
    const QColor sfd = ColorOps::orElse(s.secondaryFixedDim, s.secondary),
                 osf = ColorOps::orElse(s.onSecondaryFixed, s.onSecondary);
    const QColor tfd = ColorOps::orElse(s.tertiaryFixedDim, s.tertiary),
                 otf = ColorOps::orElse(s.onTertiaryFixed, s.onTertiary);
    const std::pair<QColor, QColor> pairs[] = {{pfd, opf}, {pf, opf}, {pf, opfv}, {sfd, osf}, {tfd, otf}};
    for (const auto& [ink, accent] : pairs)
        if (contrastRatio(ink, accent) >= 3)
            return {ink, accent, Qt::transparent};
    return {Qt::transparent, Qt::transparent, Qt::transparent};
}

QByteArray ThemedGraphics::recolour(const QByteArray& svg, const GraphicColors& colors)
{
    QString text = QString::fromUtf8(svg);
    const std::pair<const char*, QColor> map[] = {
        {"#FF0001", colors.ink}, {"#FF0002", colors.accent}, {"#FF0003", colors.fill}};
    for (const auto& [reserved, colour] : map) {
        // A transparent colour becomes "none" so the part disappears instead of turning black.
        const QString with = colour.alpha() == 0 ? QStringLiteral("none") : svgHex(colour);
        // The plain colour goes in first, because the opacity step below searches for the
        // attributes by that new value.
        text.replace(QLatin1String(reserved), with, Qt::CaseInsensitive);
        // An alpha of 128 is written as an opacity of about 0.5. It is added only where the colour
        // is the entire value of a double-quoted fill or stroke attribute.
        if (colour.alpha() > 0 && colour.alpha() < 255) {
            // Partial opacity: carry it on the attribute that uses the colour.
            text.replace(QStringLiteral("fill=\"%1\"").arg(with),
                         QStringLiteral("fill=\"%1\" fill-opacity=\"%2\"").arg(with).arg(colour.alphaF()));
            text.replace(QStringLiteral("stroke=\"%1\"").arg(with),
                         QStringLiteral("stroke=\"%1\" stroke-opacity=\"%2\"").arg(with).arg(colour.alphaF()));
        }
    }
    return text.toUtf8();
}

QPixmap ThemedGraphics::render(const QString& path, const QSize& size, const std::optional<GraphicColors>& colors,
                               qreal dpr)
{
    // The rows of a long list draw the same few pictures at one size.
    QString key = QStringLiteral("graphic:%1:%2x%3:%4").arg(path).arg(size.width()).arg(size.height()).arg(dpr);
    // Whatever changes the pixels must be part of the key, or a graphic could get another one's
    // pixmap.
    if (colors)
        key += QStringLiteral(":%1:%2:%3").arg(colors->ink.rgba()).arg(colors->accent.rgba()).arg(colors->fill.rgba());
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    QFile f(path);
    // Failures return before the insert below, so they are not cached and the next call tries the
    // file again.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = f.readAll();
    if (colors)
        data = recolour(data, *colors);
    SvgPicture renderer(data);
    if (!renderer.isValid())
        return {};
    // Allocates device pixels but paints in logical units: a size of 24x24 at a ratio of 2 gives
    // 48x48 pixels, still addressed as 24x24.
    QPixmap pm(size * dpr);
    pm.setDevicePixelRatio(dpr);
    // A new pixmap has undefined contents, and the drawing may not cover all of it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QSizeF vb = renderer.viewBoxF().size();
    if (vb.isEmpty())
        vb = renderer.defaultSize();
    // A 48x24 view box in a 24x24 size is scaled to 24x12 and centred, leaving 6 units above and
    // below.
    const QSizeF fitted = vb.scaled(QSizeF(size), Qt::KeepAspectRatio);
    renderer.render(
        &p, QRectF(QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted));
    // Painting must end before the pixmap is copied into the cache, so that the copy can share the
    // finished pixels.
    p.end();
    QPixmapCache::insert(key, pm);
    return pm;
}

namespace {
// Asked by every graphic as it paints.
ObjectTag<ThemedGraphicBackground>& backgrounds()
{
    // Created on first use and never deleted, so it stays usable while other static objects are
    // destroyed at exit.
    static auto* tags = new ObjectTag<ThemedGraphicBackground>;
    return *tags;
}
} // namespace

void ThemedGraphicTheme::set(QWidget* w, ThemedGraphicBackground role)
{
    backgrounds().set(w, role);
}

// An empty result leaves the default to the caller; ThemedGraphic then uses surface.
std::optional<ThemedGraphicBackground> ThemedGraphicTheme::maybeOf(const QWidget* w)
{
    if (const ThemedGraphicBackground* role = backgrounds().findUp(w))
        return *role;
    return std::nullopt;
}

ThemedGraphic::ThemedGraphic(Kind kind, QString path, QSize size, QWidget* parent)
    : QWidget(parent), kind_(kind), path_(std::move(path)), size_(size)
{
    // Lets the parent show through wherever the drawing is transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    // The pixmap is rendered for exactly this size and drawn at the origin, so a layout must not
    // stretch the widget.
    setFixedSize(size);
}

// A camera decoration applies to icons only and ignores the background, the preferred colour and
// the goods setting. Otherwise the widget's own background comes before the one set on a
// surrounding widget.
GraphicColors ThemedGraphic::colors() const
{
    const ColorScheme& s = AppTheme::of(this).scheme;
    if (kind_ == Kind::icon && camera_)
        return ThemedGraphics::cameraDecorationColors(s);
    const auto role =
        background_ ? *background_ : ThemedGraphicTheme::maybeOf(this).value_or(ThemedGraphicBackground::surface);
    return ThemedGraphics::resolveColors(s, role, kind_ == Kind::illustration, color_, goods_);
}

void ThemedGraphic::paintEvent(QPaintEvent*)
{
    std::optional<GraphicColors> c;
    // The classicDark kind leaves the colours unset, so the file is drawn with the colours it
    // contains.
    if (kind_ != Kind::classicDark)
        c = colors();
    // An unchanged drawing with unchanged colours is not rendered again.
    if (cache_.isNull() || cachedColors_ != c) {
        cache_ = ThemedGraphics::render(path_, size_, c, devicePixelRatioF());
        cachedColors_ = c;
        // The fallback is kept like a rendered drawing until the colours change. Without one, the
        // cache stays null and the next paint tries to render again.
        if (cache_.isNull() && fallback_)
            cache_ = fallback_(size_);
    }
    if (!cache_.isNull()) {
        QPainter p(this);
        p.drawPixmap(0, 0, cache_);
    }
}

bool ThemedGraphic::event(QEvent* event)
{
    // Requesting a repaint is enough, since paintEvent() works out the colours afresh and renders
    // again only if they differ.
    if (isThemeChange(event))
        update();
    return QWidget::event(event);
}
