/*
 * Draws the classic theme's push button and a wrapper that picks between it and a styled
 * QPushButton. The surface button keeps its options for life and works out its colours from them
 * and the current theme at each paint, so a theme change shows at the next repaint. Size hints and
 * painting share one font and the same padding, which keeps the wrapped label inside the height
 * that the layout was told. The wrapper reads the theme once, in its constructor, to choose the
 * child and its colours.
 */
#include "core/ui/theme/classic_buttons.h"

#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/classic_theme.h"
#include "core/ui/theme/color_ops.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

namespace {

constexpr int kPadH = 12, kPadV = 10;

} // namespace

// The base class is initialised before options_, so the label is read before options is moved
// from.
ClassicButtonSurface::ClassicButtonSurface(Options options, QWidget* parent)
    : QPushButton(options.label, parent), options_(std::move(options))
{
    setObjectName(QStringLiteral("ClassicButtonSurface"));
    // A missing callback is what disables the button; lookFor tests the same condition, so the
    // state and the colours agree.
    setEnabled(static_cast<bool>(options_.onPressed));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(this, &QPushButton::clicked, this, [this] {
        if (options_.onPressed)
            options_.onPressed();
    });
}

ClassicButtonSurface::Look ClassicButtonSurface::lookFor(const Options& o, const AppTheme& t)
{
    const ColorScheme& s = t.scheme;
    const bool enabled = static_cast<bool>(o.onPressed);
    Look look;
    look.base = enabled ? o.color : ColorOps::orElse(s.surfaceContainerHighest, s.surface);
    if (enabled)
        look.text = o.textColor.value_or(ClassicColors::foregroundOn(look.base));
    else
        look.text = ColorOps::orElse(s.onSurfaceVariant, s.onSurface);
    // The sheen moves the base a tenth of the way towards the colour that contrasts with the text.
    // White text gives a slightly darker top edge and black text a lighter one, so the gradient
    // moves away from the text colour.
    look.sheen = lerpColor(look.base, ClassicColors::foregroundOn(look.text), 0.1, BlendPrecision::exact);
    look.gradient = o.gradient && enabled;
    return look;
}

QFont ClassicButtonSurface::labelFont() const
{
    const AppTheme& t = AppTheme::of(this);
    return UiText::font(t, UiText::withWeight(UiText::withSize(t.textTheme.labelLarge, options_.fontSize), 600));
}

// Wraps the label in the width left between the side paddings; the 10000 px box only leaves room
// to grow downwards. At width 100 the text gets 76 px, and the height exceeds 48 once the text is
// taller than 28 px.
int ClassicButtonSurface::heightForWidth(int width) const
{
    const QFontMetrics fm(labelFont());
    const QRect text = fm.boundingRect(QRect(0, 0, std::max(1, width - 2 * kPadH), 10000),
                                       Qt::AlignCenter | Qt::TextWordWrap, options_.label);
    return std::max(48, text.height() + 2 * kPadV);
}

// Asks for the label on one line; a layout that gives less width gets the wrapped height from
// heightForWidth.
QSize ClassicButtonSurface::sizeHint() const
{
    const QFontMetrics fm(labelFont());
    const int w = std::max(48, fm.horizontalAdvance(options_.label) + 2 * kPadH);
    return QSize(w, heightForWidth(w));
}

QSize ClassicButtonSurface::minimumSizeHint() const
{
    return QSize(48, 48);
}

void ClassicButtonSurface::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    const Look look = lookFor(options_, t);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), options_.radius, options_.radius);
    if (look.gradient) {
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, look.sheen);
        g.setColorAt(1, look.base);
        p.fillPath(path, g);
    } else {
        p.fillPath(path, look.base);
    }
    // The ring goes on after the fill, which would otherwise cover its inner half.
    if (hasFocus()) {
        p.setPen(QPen(t.scheme.onSurface, 2));
        p.drawPath(path);
    }
    p.setPen(look.text);
    p.setFont(labelFont());
    p.drawText(rect().adjusted(kPadH, kPadV, -kPadH, -kPadV), Qt::AlignCenter | Qt::TextWordWrap, options_.label);
}

LegacyButton::LegacyButton(const QString& label, std::function<void()> onPressed, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LegacyButton"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const AppTheme& t = AppTheme::of(parent);
    const ColorScheme& s = t.scheme;
    if (isClassicUi(t)) {
        ClassicButtonSurface::Options o;
        o.label = label;
        o.onPressed = std::move(onPressed);
        o.radius = 0;
        o.fontSize = 16;
        if (isClassicDark(t)) {
            o.color = ColorOps::orElse(s.primaryContainer, s.primary);
            o.textColor = ColorOps::orElse(s.onPrimaryContainer, s.onPrimary);
        } else {
            // With textColor left unset, lookFor picks black or white by the luminance of the
            // primary colour.
            o.color = s.primary;
        }
        button_ = new ClassicButtonSurface(std::move(o));
    } else {
        button_ = new QPushButton(label);
        button_->setProperty("tessaroFilled", true);
        button_->setMinimumHeight(48);
        // The sheet sizes button labels; this one asks for its larger label by property.
        button_->setProperty("tessaroLargeLabel", true);
        button_->setFont(UiText::font(t, UiText::withSize(t.textTheme.labelLarge, t.textTheme.titleMedium.size)));
        // Must run before the next statement, which moves onPressed into the handler and leaves
        // nothing dependable to test.
        button_->setEnabled(static_cast<bool>(onPressed));
        QObject::connect(button_, &QPushButton::clicked, button_, [action = std::move(onPressed)] {
            if (action)
                action();
        });
    }
    // Both kinds of child end up with this name; it replaces the one ClassicButtonSurface gives
    // itself.
    button_->setObjectName(QStringLiteral("LegacyButton.button"));
    layout->addWidget(button_);
}
