#include "core/ui/controls/painted_button.h"

#include "core/ui/theme/color_ops.h"

#include "core/ui/theme/app_theme.h"

#include <QPainter>
#include <QPointer>

PaintedButton::PaintedButton(const QString& text, LookFn look, QWidget* parent)
    : QPushButton(text, parent), look_(std::move(look))
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

void PaintedButton::setLook(LookFn look)
{
    look_ = std::move(look);
    update();
}

ButtonLook PaintedButton::look() const
{
    ButtonLook l = look_ ? look_(this) : ButtonLook{};
    if (!isEnabled()) {
        const AppTheme& t = AppTheme::of(this);
        if (l.fill.isValid() && l.fill.alpha() > 0)
            l.fill = withAlpha(t.scheme.onSurface, 0.12);
        if (l.outline.isValid())
            l.outline = withAlpha(t.scheme.onSurface, 0.12);
        l.text = t.disabledColor;
    }
    return l;
}

PaintedButton::LookFn PaintedButton::filledLook(std::function<QColor(const QWidget*)> background)
{
    return [background = std::move(background)](const QWidget* w) {
        const QColor bg = background(w);
        return ButtonLook{bg, foregroundOn(bg), QColor(), AppTheme::of(w).components.buttonRadius};
    };
}

PaintedButton::LookFn PaintedButton::outlinedLook(std::function<QColor(const QWidget*)> foreground,
                                                  std::function<QColor(const QWidget*)> outline)
{
    return [foreground = std::move(foreground), outline = std::move(outline)](const QWidget* w) {
        return ButtonLook{QColor(), foreground(w), outline(w), AppTheme::of(w).components.buttonRadius};
    };
}

PaintedButton::LookFn PaintedButton::textLook(std::function<QColor(const QWidget*)> foreground)
{
    return [foreground = std::move(foreground)](const QWidget* w) {
        return ButtonLook{QColor(), foreground(w), QColor(), AppTheme::of(w).components.buttonRadius};
    };
}

PaintedButton::LookFn PaintedButton::rowLook(std::function<QColor(const QWidget*)> foreground)
{
    return [foreground = std::move(foreground)](const QWidget* w) {
        return ButtonLook{QColor(), foreground(w), QColor(), 0, Qt::AlignLeft | Qt::AlignVCenter, 16};
    };
}

void PaintedButton::paintEvent(QPaintEvent*)
{
    const ButtonLook l = look();
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(l.outline.isValid() ? QPen(l.outline, 1) : QPen(Qt::NoPen));
    p.setBrush(l.fill.isValid() ? QBrush(l.fill) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(r, l.radius, l.radius);
    if (isEnabled() && (isDown() || underMouse() || isChecked())) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(l.text, isDown() ? 0.16 : isChecked() ? 0.12 : 0.08));
        p.drawRoundedRect(r, l.radius, l.radius);
    }
    if (hasFocus() && t.components.buttonFocusRing.color.isValid()) {
        const double w = std::max(1.0, t.components.buttonFocusRing.width);
        const QColor ring = ColorOps::ringOn(t.components.buttonFocusRing.color, l.fill, l.text);
        // A ring in the label's colour goes inside the fill: at the edge it melted into a light page
        // around a filled button, and the focus did not show.
        const double inset = w / 2 + (ring == t.components.buttonFocusRing.color ? 0 : 3);
        p.setPen(QPen(ring, w));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                          std::max(0.0, l.radius - inset + w / 2), std::max(0.0, l.radius - inset + w / 2));
    }
    QRect content = rect().adjusted(l.padding, 0, -l.padding, 0);
    Qt::Alignment alignment = l.alignment;
    if (!icon().isNull()) {
        const QSize s = iconSize();
        const int textWidth = fontMetrics().horizontalAdvance(text());
        const int total = s.width() + (text().isEmpty() ? 0 : 8 + textWidth);
        const int x = content.left() + std::max(0, (content.width() - total) / 2);
        icon().paint(&p, QRect(QPoint(x, (height() - s.height()) / 2), s));
        // The text starts after the icon and may take the rest: a box of the rounded measured width
        // is a fraction too narrow for the eliding, which then cuts short labels.
        content.setLeft(x + s.width() + 8);
        alignment = (alignment & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
    }
    p.setPen(l.text);
    p.setFont(font());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, content.width());
    p.drawText(content, int(alignment) | Qt::TextSingleLine | Qt::TextShowMnemonic, shown);
}

void PaintedButton::setLabelFont(const QFont& font)
{
    labelFont_ = font;
    setFont(font);
}

bool PaintedButton::event(QEvent* event)
{
    // A click may delete the button (its page rebuilds the row it stands in).
    QPointer<PaintedButton> self = this;
    const bool done = QPushButton::event(event);
    if (!self)
        return done;
    // A style-sheet polish sets the sheet's font afterwards; put the label's own back.
    if (labelFont_ && (event->type() == QEvent::FontChange || event->type() == QEvent::Polish) && font() != *labelFont_)
        setFont(*labelFont_);
    return done;
}
