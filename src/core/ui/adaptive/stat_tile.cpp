/*
 * Shows a label and a value in one of three arrangements and draws the tile's background itself.
 * The static helpers turn the options and theme into layout, padding, colours and spoken text, and
 * build() uses them once, from the constructor, to create the child widgets. After that, resizing
 * only fits the decoration and shows or hides the large icon, while painting reads the theme
 * afresh. Children let mouse events through, so the tile handles taps as a whole, by mouse or by
 * key.
 */
#include "core/ui/adaptive/stat_tile.h"

#include "core/l10n/s.h"
#include "core/ui/a11y/activation_keys.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/brand_painters.h"
#include "core/ui/theme/card_shadow.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/paint_utils.h"
#include "core/ui/theme/shape_painter.h"
#include "core/utils/a11y_format.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Without an explicit weight the style's own weight is kept.
QFont fontOf(const AppTheme& t, const TextStyle& s, std::optional<int> weight = std::nullopt)
{
    return UiText::font(t, UiText::withWeight(s, weight.value_or(s.weight)));
}

QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, const char* name)
{
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    // A click on the text must reach the tile, which holds the tap handler.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// An icon in a tinted circle.
class IconBadge : public QWidget
{
public:
    IconBadge(QIcon icon, int radius, int iconSize, QColor fg, QColor bg)
        : icon_(std::move(icon)), iconSize_(iconSize), fg_(fg), bg_(bg)
    {
        // The circle fills the widget: a radius of 18 gives 36 by 36 pixels.
        setFixedSize(2 * radius, 2 * radius);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        ShapePainter p(this);
        p.setBrush(bg_);
        p.drawEllipse(rect());
        QPixmap pm = icon_.pixmap(iconSize_, iconSize_);
        // Tint the glyph to the foreground colour.
        QPainter tint(&pm);
        // SourceIn keeps the glyph's alpha and replaces its colour, so the fill shows only where
        // the icon has pixels. Painting on the pixmap has to end before it is drawn on the badge.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pm.rect(), fg_);
        tint.end();
        // Centres the glyph: in a 36-pixel badge a 20-pixel icon starts at 8.
        p.drawPixmap((width() - iconSize_) / 2, (height() - iconSize_) / 2, iconSize_, iconSize_, pm);
    }

private:
    QIcon icon_;
    int iconSize_;
    QColor fg_, bg_;
};

class Chevron : public QWidget
{
public:
    explicit Chevron(QColor color) : color_(color)
    {
        setObjectName(QStringLiteral("StatTile.chevron"));
        setFixedSize(16, 16);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(color_, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(6, 3.5), QPointF(10.5, 8), QPointF(6, 12.5)}));
    }

private:
    QColor color_;
};

} // namespace

StatTile::StatTile(Options options, QWidget* parent) : QFrame(parent), options_(std::move(options))
{
    setObjectName(QStringLiteral("StatTile"));
    // Without a handler the tile is no Tab stop and keeps the ordinary cursor.
    if (options_.onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    build();
}

QString StatTile::spokenText(const Options& o, const S& set)
{
    QString value = o.value;
    // Reduces the shown text to digits, points and signs before it is formatted as money:
    // "¥1,234.50" becomes "1234.50".
    if (o.money) {
        value.remove(QLatin1Char(','));
        QString amount;
        for (QChar ch : std::as_const(value))
            if (ch.isDigit() || ch == QLatin1Char('.') || ch == QLatin1Char('+') || ch == QLatin1Char('-'))
                amount += ch;
        // A value with no figure in it (the dash, "***") is said as it shows.
        value = A11yFormat::money(Json(amount.isEmpty() ? value : amount), set);
    }
    return o.label + QLatin1Char('\n') + value;
}

// The first match wins: the caller's colour, then the gradient's contrast colour, then the money
// colour, then plain text. A money value on a gradient therefore takes the gradient's colour.
QColor StatTile::valueColorFor(const Options& o, const AppTheme& t)
{
    if (o.valueColor)
        return *o.valueColor;
    if (o.gradient)
        return ColorOps::orElse(t.scheme.onPrimaryContainer, t.scheme.onPrimary);
    if (o.money)
        return t.semanticColors ? t.semanticColors->money : t.scheme.error;
    return t.scheme.onSurface;
}

StatTile::Layout StatTile::layoutFor(const Options& o)
{
    // The leading arrangement goes before a large icon, but a transparent tile ignores the leading
    // flag and is laid out by its large icon alone.
    if (o.leading && !o.transparent)
        return Layout::leading;
    return o.largeIcon.isNull() ? Layout::standard : Layout::largeIcon;
}

int StatTile::innerPadding(const Options& o)
{
    // The same test as in layoutFor(), so the leading arrangement gets 12 even with a gradient;
    // change both together.
    if (o.leading && !o.transparent)
        return 12;
    return o.gradient ? 10 : 16;
}

bool StatTile::showsCurrencyPrefix(const Options& o)
{
    if (!o.money)
        return false;
    const Layout layout = layoutFor(o);
    // This leaves the leading arrangement and the standard one on a gradient as the places where a
    // sign is added.
    if (layout == Layout::largeIcon || (layout == Layout::standard && !o.gradient))
        return false;
    static const QString kSigns = QStringLiteral("¥￥$€£");
    const QString v = o.value.trimmed();
    // A value that already opens with a sign gets no second one: "120" is prefixed, "¥120" is not.
    // An empty value is prefixed too.
    return v.isEmpty() || !kSigns.contains(v.front());
}

bool StatTile::paintsDecoratedSurface(const Options& o, const AppTheme& t)
{
    // Decoration needs the flag, a gradient and an opaque tile together. A theme without ambient
    // settings counts as decorated.
    if (!o.decoratedSurface || !o.gradient || o.transparent)
        return false;
    // The subdued background has no artwork, and no decoration either.
    return !t.ambient || t.ambient->artworkOpacity != 0;
}

QColor StatTile::cardColorFor(const Options& o, const AppTheme& t)
{
    if (o.transparent)
        return Qt::transparent;
    if (o.largeIcon.isNull())
        return ColorOps::orElse(t.scheme.surfaceContainerLow, t.scheme.surface);
    return ColorOps::orElse(t.components.cardColor, t.scheme.surface);
}

bool StatTile::showsLargeIcon() const
{
    // Asks for visibility relative to the tile, so the answer follows the choice made in
    // resizeEvent() even while the tile itself is not on screen.
    return largeIcon_ && largeIcon_->isVisibleTo(this);
}

void StatTile::build()
{
    // Fonts, text colours and the wide or narrow value size are settled here for the life of the
    // child widgets; only what paintEvent() draws follows the theme later.
    const AppTheme& t = AppTheme::of(parentWidget() ? parentWidget() : this);
    const ColorScheme& s = t.scheme;
    const Layout layout = layoutFor(options_);
    const QColor valueColor = valueColorFor(options_, t);
    const bool wide = WindowClass::of(this).isWide();
    QFont valueFont = layout == Layout::leading
        ? fontOf(t, t.textTheme.titleLarge, 700)
        : fontOf(t, wide ? t.textTheme.headlineMedium : t.textTheme.headlineSmall);
    const int pad = innerPadding(options_);
    const QColor iconBg = withAlpha(s.primary, 0.1);

    // Shared by the leading and standard arrangements. The small currency sign and the larger
    // figure are aligned at the bottom, and the stretch pushes the chevron to the far edge.
    auto valueRow = [&] {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        if (showsCurrencyPrefix(options_)) {
            row->addWidget(
                textLabel(QStringLiteral("¥"), fontOf(t, t.textTheme.titleMedium), valueColor, "StatTile.currency"), 0,
                Qt::AlignBottom);
            row->addSpacing(3);
        }
        QLabel* value = textLabel(options_.value, valueFont, valueColor, "StatTile.value");
        row->addWidget(value, 0, Qt::AlignBottom);
        row->addStretch(1);
        if (options_.onTap)
            row->addWidget(new Chevron(ColorOps::orElse(s.onSurfaceVariant, s.onSurface)), 0, Qt::AlignVCenter);
        return row;
    };

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(pad, pad, pad, pad);
    outer->setSpacing(0);
    if (layout == Layout::leading) {
        // The gap belongs to the icon, so a tile without one starts its text right at the padding.
        if (!options_.icon.isNull()) {
            outer->addWidget(new IconBadge(options_.icon, 18, 20, s.primary, iconBg), 0, Qt::AlignVCenter);
            outer->addSpacing(12);
        }
        auto* column = new QVBoxLayout;
        column->setSpacing(0);
        column->addWidget(textLabel(options_.label, fontOf(t, t.textTheme.labelMedium), s.onSurface, "StatTile.label"));
        column->addSpacing(4);
        column->addLayout(valueRow());
        outer->addLayout(column, 1);
    } else if (layout == Layout::standard) {
        auto* column = new QVBoxLayout;
        column->setSpacing(0);
        auto* top = new QHBoxLayout;
        top->setSpacing(0);
        if (!options_.icon.isNull()) {
            top->addWidget(new IconBadge(options_.icon, 16, 20, s.primary, iconBg));
            top->addSpacing(8);
        }
        const QColor labelColor = options_.gradient ? s.onSurface : ColorOps::orElse(s.onSurfaceVariant, s.onSurface);
        QLabel* label = textLabel(options_.label, fontOf(t, t.textTheme.labelLarge), labelColor, "StatTile.label");
        label->setWordWrap(true);
        top->addWidget(label, 1);
        column->addLayout(top);
        // With a gradient the label and value stand 8 apart, otherwise 4.
        column->addSpacing(options_.gradient ? 8 : 4);
        column->addLayout(valueRow());
        outer->addLayout(column, 1);
    } else {
        auto* column = new QVBoxLayout;
        column->setSpacing(0);
        QLabel* label = textLabel(options_.label, fontOf(t, t.textTheme.titleMedium), s.onSurface, "StatTile.label");
        label->setWordWrap(true);
        column->addWidget(label);
        column->addSpacing(8);
        // The value is added directly rather than through valueRow(), so no sign can appear here,
        // in step with showsCurrencyPrefix(). The chevron is added after the icon instead.
        QLabel* value = textLabel(options_.value, valueFont, valueColor, "StatTile.value");
        column->addWidget(value);
        outer->addLayout(column, 1);
        largeIcon_ = new IconBadge(options_.largeIcon, 24, 24, s.primary,
                                   withAlpha(ColorOps::orElse(s.primaryContainer, s.primary), 0.35));
        largeIcon_->setObjectName(QStringLiteral("StatTile.largeIcon"));
        outer->addSpacing(8);
        outer->addWidget(largeIcon_, 0, Qt::AlignVCenter);
        if (options_.onTap) {
            outer->addSpacing(8);
            outer->addWidget(new Chevron(ColorOps::orElse(s.onSurfaceVariant, s.onSurface)), 0, Qt::AlignVCenter);
        }
    }

    if (paintsDecoratedSurface(options_, t)) {
        // The surface is a child outside the layout, so resizeEvent() has to size it. It is
        // created after the labels and would cover them, hence lower().
        surface_ = new PainterLayer<StatisticSurfacePainter>(StatisticSurfacePainter(s.primary), this);
        surface_->setObjectName(QStringLiteral("StatTile.surface"));
        surface_->lower();
    }
    // The shadow is for gradient tiles only; plain and transparent ones stay flat.
    if (options_.gradient && !options_.transparent) {
        CardShadow::attach(this, effectsOf(t).cardShadow, t.components.cardRadius);
    }
    setAccessibleName(spokenText(options_, S::of(this)));
    setAccessibleDescription(options_.onTap ? QStringLiteral("button") : QString());
}

// Sizes what the layout does not decide. The large icon shows from a width of 240 upward; at 239
// it is hidden, and the layout gives its width to the text.
void StatTile::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (surface_)
        surface_->setGeometry(rect());
    // The large icon needs room beside the text.
    if (largeIcon_)
        largeIcon_->setVisible(width() >= 240);
}

void StatTile::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // The strings are looked up through the tile, so a new parent can bring another set and the
    // spoken name is composed again. When the parent is removed, the old name stays.
    if (event->type() == QEvent::ParentChange && parentWidget())
        setAccessibleName(spokenText(options_, S::of(this)));
}

void StatTile::paintEvent(QPaintEvent*)
{
    if (options_.transparent)
        return;
    const AppTheme& t = AppTheme::of(this);
    const double radius = options_.transparent ? 12 : t.components.cardRadius;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius, radius);
    if (options_.gradient)
        p.fillPath(path, PaintUtils::gradient(*options_.gradient, QRectF(rect())));
    else
        p.fillPath(path, cardColorFor(options_, t));
    // A tappable tile is reached by Tab too: show where the keyboard stands.
    if (options_.onTap && hasFocus()) {
        const BorderSide& ring = t.components.buttonFocusRing;
        // The ring is at least 2 wide, even where the theme asks for less. Its colour falls back
        // to the primary one when the theme's ring is switched off, has no valid colour or is
        // fully transparent.
        const double w = std::max(2.0, ring.width);
        const bool own = !ring.none && ring.color.isValid() && ring.color.alpha() > 0;
        p.setPen(QPen(own ? ring.color : t.scheme.primary, w));
        p.setBrush(Qt::NoBrush);
        // Moves the ring inward by half its width so the tile's edge does not cut it: a width of 3
        // is inset by 1.5.
        p.drawRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), radius, radius);
    }
}

void StatTile::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // The tap counts on release, so dragging off the tile before letting go cancels it.
    if (options_.onTap && rect().contains(event->position().toPoint()))
        options_.onTap();
}

void StatTile::keyPressEvent(QKeyEvent* event)
{
    // A handled key stops here. Other keys go to the base class, which leaves them for the parent.
    if (options_.onTap && isActivationKey(event)) {
        options_.onTap();
        return;
    }
    QFrame::keyPressEvent(event);
}
