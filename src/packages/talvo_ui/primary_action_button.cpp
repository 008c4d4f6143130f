#include "packages/talvo_ui/primary_action_button.h"

#include "core/ui/theme/app_style.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/paint_cache.h"
#include "core/ui/theme/paint_utils.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QtMath>

namespace {

QLinearGradient toGradient(const LinearGradientSpec& g, const QRectF& r)
{
    const auto at = [&](QPointF a) {
        return QPointF(r.center().x() + a.x() * r.width() / 2, r.center().y() + a.y() * r.height() / 2);
    };
    QLinearGradient q(at(g.begin), at(g.end));
    for (qsizetype i = 0; i < g.colors.size(); ++i) {
        const double stop =
            g.stops.isEmpty() ? (g.colors.size() == 1 ? 0.0 : double(i) / double(g.colors.size() - 1)) : g.stops[i];
        q.setColorAt(stop, g.colors[i]);
    }
    return q;
}

// The blurred sheen for one size and colour.
QImage drawSheen(double w, double H, const QColor& hl)
{
    QImage layer(QSize(qCeil(w), qCeil(H)), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        QPainterPath sheen;
        sheen.moveTo(0, H);
        sheen.quadTo(0.22 * w, -0.15 * H, w, 0);
        sheen.lineTo(0, 0);
        sheen.closeSubpath();
        QLinearGradient g(0, 0, w, H);
        g.setColorAt(0, hl);
        QColor mid = hl;
        mid.setAlphaF(hl.alphaF() * 0.24);
        g.setColorAt(0.42, mid);
        g.setColorAt(1, withAlpha(hl, 0));
        lp.fillPath(sheen, g);
    }
    return PaintUtils::blurred(layer, PrimaryActionButton::highlightBlurSigma(H));
}

// Buttons of a screen share sizes, and a theme change repaints all of them, so each sheen is
// drawn once and kept, across starts too.
QImage sheenImage(double w, double H, const QColor& hl)
{
    // The key's first part is the version of drawSheen: change it when the drawing changes.
    const QString key = QStringLiteral("button-sheen-1/%1x%2/%3").arg(w).arg(H).arg(hl.rgba(), 8, 16);
    return PaintCache::image(key, [&] { return drawSheen(w, H, hl); });
}

} // namespace

PrimaryActionButton::PrimaryActionButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    init();
}

PrimaryActionButton::PrimaryActionButton(const QIcon& icon, const QString& text, QWidget* parent)
    : QPushButton(icon, text, parent)
{
    init();
}

void PrimaryActionButton::init()
{
    setProperty(kFilledProperty, true);
    setAttribute(Qt::WA_Hover);
    setObjectName(QStringLiteral("primaryActionButton"));
    setEnabled(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (action_)
            action_();
    });
}

void PrimaryActionButton::setOnPressed(std::function<void()> action)
{
    action_ = std::move(action);
    setEnabled(static_cast<bool>(action_));
}

double PrimaryActionButton::highlightWidth(double width, const QList<double>& lefts)
{
    double w = 0.48 * width;
    for (double left : lefts)
        w = qMin(w, left - 6);
    return w;
}

double PrimaryActionButton::highlightBlurSigma(double height)
{
    return qBound(1.5, 0.12 * height, 8.0);
}

QList<QRectF> PrimaryActionButton::contentBounds() const
{
    const QFontMetricsF fm(font());
    const double textWidth = text().isEmpty() ? 0 : fm.horizontalAdvance(text());
    const double iconWidth = icon().isNull() ? 0 : iconSize().width();
    const double gap = iconWidth > 0 && textWidth > 0 ? 8 : 0;
    const double total = textWidth + iconWidth + gap;
    if (total <= 0)
        return {QRectF()};
    double x = (width() - total) / 2;
    QList<QRectF> out;
    if (iconWidth > 0) {
        out << QRectF(x, (height() - iconSize().height()) / 2.0, iconWidth, iconSize().height());
        x += iconWidth + gap;
    }
    if (textWidth > 0)
        out << QRectF(x, (height() - fm.height()) / 2, textWidth, fm.height());
    return out;
}

bool PrimaryActionButton::showsHighlight() const
{
    return isEnabled() && !hovered_ && !hasFocus() && !isDown() && !isClassicUi(AppTheme::of(this));
}

void PrimaryActionButton::enterEvent(QEnterEvent* e)
{
    hovered_ = true;
    update();
    QPushButton::enterEvent(e);
}

void PrimaryActionButton::leaveEvent(QEvent* e)
{
    hovered_ = false;
    update();
    QPushButton::leaveEvent(e);
}

void PrimaryActionButton::paintSheetButton()
{
    // The theme's filled button, drawn as a push button draws it (body, label, focus frame), but
    // its body band by band: Qt hands an antialiased fill of about a hundred spans or more (the
    // rounded body of a button this size) to its thread pool and waits for it, which costs many
    // times the fill itself. Bands of a few rows keep each fill on this thread, with the same
    // pixels; the label is drawn once.
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    for (int top = 0; top < height(); top += kSheetBandRows) {
        p.setClipRect(QRect(0, top, width(), kSheetBandRows));
        p.drawControl(QStyle::CE_PushButtonBevel, option);
    }
    p.setClipping(false);
    QStyleOptionButton label = option;
    label.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    p.drawControl(QStyle::CE_PushButtonLabel, label);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void PrimaryActionButton::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = AppTheme::of(this);
    if (isClassicUi(theme) || !isEnabled()) {
        paintSheetButton();
        return;
    }
    const ComponentLooks& c = theme.components;
    const BrandEffects effects = effectsOf(theme);
    const BrandGradients gradients = gradientsOf(theme);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double shadowRoom = effects.actionShadow.blur / 4;
    const QRectF body = QRectF(rect()).adjusted(1, 1, -1, -1 - shadowRoom);
    QPainterPath shape;
    shape.addRoundedRect(body, c.buttonRadius, c.buttonRadius);

    // Shadow: a few widening translucent outlines beneath the body.
    if (effects.actionShadow.color.alpha() > 0) {
        QColor sc = effects.actionShadow.color;
        for (int i = 3; i >= 1; --i) {
            QPainterPath sp;
            sp.addRoundedRect(body.translated(effects.actionShadow.offset / 2).adjusted(-i, -i + 2, i, i),
                              c.buttonRadius + i, c.buttonRadius + i);
            QColor layer = sc;
            layer.setAlphaF(sc.alphaF() / 2);
            p.fillPath(sp, layer);
        }
    }
    p.fillPath(shape, toGradient(gradients.cta, body));
    if (isDown())
        p.fillPath(shape, withAlpha(theme.scheme.onPrimary, 0.1));
    else if (hovered_)
        p.fillPath(shape, withAlpha(theme.scheme.onPrimary, 0.08));

    // Sheen, fitted to stop 6 before the label.
    const QList<QRectF> content = contentBounds();
    QList<double> lefts;
    for (const QRectF& r : content)
        lefts << r.left() - body.left();
    const double w = highlightWidth(body.width(), lefts);
    const QColor hl = effects.actionHighlight;
    if (showsHighlight() && w > 1 && hl.alpha() > 0) {
        const double H = body.height();
        const QImage sheen = sheenImage(w, H, hl);
        p.save();
        p.setClipPath(shape);
        p.setClipRect(QRectF(body.topLeft(), QSizeF(w, H)), Qt::IntersectClip);
        p.drawImage(body.topLeft(), sheen);
        p.restore();
    }
    if (hasFocus()) {
        p.setPen(QPen(c.buttonFocusRing.color, 2));
        p.drawPath(shape);
        // The ring's primary colour melts into the gradient: a ring in the label's colour just
        // inside the edge keeps the keyboard's place plain to see.
        QPainterPath inner;
        const double inset = 3.5;
        inner.addRoundedRect(body.adjusted(inset, inset, -inset, -inset), std::max(0.0, c.buttonRadius - inset),
                             std::max(0.0, c.buttonRadius - inset));
        p.setPen(QPen(theme.scheme.onPrimary, 1.5));
        p.drawPath(inner);
    }
    // Label and icon.
    p.setPen(theme.scheme.onPrimary);
    p.setFont(font());
    for (const QRectF& r : content) {
        if (!icon().isNull() && r.width() == iconSize().width() && r.height() == iconSize().height())
            icon().paint(&p, r.toRect());
    }
    if (!icon().isNull() && content.size() > 1)
        p.drawText(content.last(), Qt::AlignCenter, text());
    else
        p.drawText(body, Qt::AlignCenter, text());
}
