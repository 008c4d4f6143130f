/*
 * Shows the cart image with its count badge, the amount due and the action button in one bar,
 * placing the children by hand without a layout. The cart icon follows two animations handed to it
 * and reserves room around its box for their movement; the bar reads that overflow so that the box
 * itself, not the padded widget, lines up with the text. A single function both measures the bar's
 * height and places its children, so the height told to the parent layout and the real placement
 * come from the same sums. Those sums depend on the fonts, so a theme or font change has to ask
 * for the geometry again.
 */
#include "features/pos/widgets/pos_retail_bottom_bar.h"

#include "core/l10n/l10n.h"
#include "core/ui/controls/count_pill.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_palette.h"
#include "packages/talvo_ui/primary_action_button.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBarGap = 8;
constexpr int kBadgeHeight = 20;
constexpr int kBadgeLeft = 20;
// Relative to the top of the icon's box: at rest the badge stands 10 above it.
constexpr int kBadgeRestTop = -10;
constexpr int kHop = 4;
constexpr int kShake = 5; // how far the shaken image moves either way

constexpr int kButtonMinHeight = 48;

bool running(const QVariantAnimation* a)
{
    // A missing animation counts as one at rest.
    return a && a->state() == QAbstractAnimation::Running;
}

double valueOf(const QVariantAnimation* a)
{
    return a ? a->currentValue().toDouble() : 0;
}

} // namespace

// The count in a pill on the primary colour.
class CartBadge : public QWidget
{
public:
    CartBadge(int count, QWidget* parent) : QWidget(parent), text_(QString::number(count))
    {
        setObjectName(u"posRetail.hub"_s);
        // Clicks on the badge pass through to the icon beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(text_);
    }
    QString text() const { return text_; }
    QFont badgeFont() const
    {
        // Looked up at each use, so size and painting follow the current theme without a stored
        // font.
        const AppTheme& t = AppTheme::of(this);
        return UiText::font(t, UiText::withSize(t.textTheme.labelSmall, 13));
    }
    QSize sizeHint() const override { return {CountPill::width(badgeFont(), text_, kBadgeHeight), kBadgeHeight}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        CountPill::paint(p, this, QRectF(rect()), badgeFont(), text_);
    }

private:
    QString text_;
};

// The plain action button. Not a push button: the application sheet gives every push button one
// label size, and this label takes the size its page asks for and wraps when narrow.
class ActionButton : public QAbstractButton
{
public:
    ActionButton(const QString& text, QWidget* parent) : QAbstractButton(parent)
    {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // The look is a function run at each paint, so the fill follows a theme change by itself.
        look_ = PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; });
    }
    QSize sizeHint() const override
    {
        // The preferred width is that of the unwrapped label plus 32; wrapping comes in only when
        // the button is given less.
        const QFontMetrics m(font());
        return {m.horizontalAdvance(text()) + 32, std::max(kButtonMinHeight, m.height() + 20)};
    }
    int heightForWidth(int width) const override
    {
        // The 24 taken off is the 12 on each side that paintEvent leaves around the text; change
        // both together or the measured wrapping will differ from the painted one. The 10000 only
        // gives the text room to grow downwards. A label 60 high asks for 80, one 20 high stays at
        // the minimum of 48.
        const QRect r = QFontMetrics(font()).boundingRect(QRect(0, 0, std::max(1, width - 24), 10000),
                                                          Qt::AlignCenter | Qt::TextWordWrap, text());
        return std::max(kButtonMinHeight, r.height() + 20);
    }
    bool hasHeightForWidth() const override { return true; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ButtonLook l = look_(this);
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() ? l.fill : withAlpha(t.scheme.onSurface, 0.12));
        p.drawRoundedRect(r, l.radius, l.radius);
        // Hover and press are a thin veil of the label's colour over the fill, twice as strong
        // while pressed.
        if (isEnabled() && (isDown() || underMouse())) {
            p.setBrush(withAlpha(l.text, isDown() ? 0.16 : 0.08));
            p.drawRoundedRect(r, l.radius, l.radius);
        }
        if (hasFocus() && t.components.buttonFocusRing.color.isValid()) {
            // A stroke is centred on its path, so moving in by half its width keeps the whole ring
            // inside the widget.
            const double w = std::max(1.0, t.components.buttonFocusRing.width);
            p.setPen(QPen(t.components.buttonFocusRing.color, w));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), l.radius, l.radius);
            // The ring is the fill's own colour on a primary button: a line in the label's colour
            // inside it keeps the focus in sight.
            p.setPen(QPen(l.text, w));
            // With a ring 2 wide, the outer stroke covers 0 to 2 from the edge and this one,
            // centred at 4, covers 3 to 5, which leaves 1 of the fill showing between them. The
            // radius shrinks by the same distance, down to 0, so that the corners stay parallel.
            const double inner = w * 1.5 + 1;
            p.drawRoundedRect(QRectF(rect()).adjusted(inner, inner, -inner, -inner), std::max(0.0, l.radius - inner),
                              std::max(0.0, l.radius - inner));
        }
        p.setPen(isEnabled() ? l.text : withAlpha(t.scheme.onSurface, 0.38));
        p.setFont(font());
        p.drawText(rect().adjusted(12, 4, -12, -4), Qt::AlignCenter | Qt::TextWordWrap, text());
    }

private:
    PaintedButton::LookFn look_;
};

// ---- PosRetailCartIcon ---------------------------------------------------------------------------

double PosRetailCartIcon::shakeOffset(bool isRunning, double value)
{
    // A value running from 0 to 1 moves the image from -5 through 0 to 5. kShake has to match this
    // reach, as it is the room the overflow keeps for it.
    return isRunning ? 10 * value - 5 : 0;
}

double PosRetailCartIcon::badgeTop(bool isRunning, double value)
{
    // Half a sine wave: -10 at value 0, -14 at 0.5 and -10 again at 1, so the hop starts and ends
    // at the resting place without a jump.
    return isRunning ? kBadgeRestTop - kHop * std::sin(std::numbers::pi * value) : kBadgeRestTop;
}

PosRetailCartIcon::PosRetailCartIcon(Options options, QWidget* parent) : QWidget(parent), options_(options)
{
    setObjectName(u"posRetail.cartIcon"_s);
    image_ = AppImages::image(u"g购物车"_s, {.width = double(kSide), .height = double(kSide)}, this);
    image_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without a count there is no badge, and the room kept around the box is smaller too.
    if (options_.count > 0)
        badge_ = new CartBadge(options_.count, this);
    for (QVariantAnimation* a : {options_.shake, options_.bump})
        if (a) {
            connect(a, &QVariantAnimation::valueChanged, this, &PosRetailCartIcon::arrange);
            // The last value leaves the image 5 off its place. The change to the stopped state
            // runs arrange once more, with an offset of 0, and brings it back to rest.
            connect(a, &QAbstractAnimation::stateChanged, this, &PosRetailCartIcon::arrange);
        }
    // Only after the badge is made, since the size includes the badge's overflow.
    setFixedSize(sizeHint());
    arrange();
}

QWidget* PosRetailCartIcon::badge() const
{
    return badge_;
}

QMargins PosRetailCartIcon::overflow() const
{
    const int badgeWidth = badge_ ? badge_->sizeHint().width() : 0;
    // Only the part of the badge that reaches past the box's right edge counts; a badge that ends
    // within the box adds nothing.
    const int right = badge_ ? std::max(0, kBadgeLeft + badgeWidth - kSide) : 0;
    // The shaken image moves 5 either way; the hopping badge stands up to 14 above the box.
    return QMargins(0, badge_ ? -kBadgeRestTop + kHop : kShake, right, kShake);
}

QRect PosRetailCartIcon::boxRect() const
{
    // The box is where the resting image sits within this larger widget. The bar adds the same
    // overflow around its own icon place, so the two must agree.
    const QMargins m = overflow();
    return QRect(m.left(), m.top(), kSide, kSide);
}

QSize PosRetailCartIcon::sizeHint() const
{
    const QMargins m = overflow();
    return {kSide + m.left() + m.right(), kSide + m.top() + m.bottom()};
}

void PosRetailCartIcon::arrange()
{
    const QRect box = boxRect();
    // Only the image shakes; the badge is placed from the resting box, so the two animations can
    // run together without adding up.
    const double dy = shakeOffset(running(options_.shake), valueOf(options_.shake));
    image_->setGeometry(box.translated(0, int(std::lround(dy))));
    if (badge_) {
        const double top = badgeTop(running(options_.bump), valueOf(options_.bump));
        badge_->setGeometry(box.left() + kBadgeLeft, box.top() + int(std::lround(top)), badge_->sizeHint().width(),
                            kBadgeHeight);
        badge_->raise();
    }
}

// ---- PosRetailBottomBar --------------------------------------------------------------------------

QString PosRetailBottomBar::amountLabelText()
{
    return L10n::text(u"收款"_s, u"收款"_s, u"Amount due"_s);
}

PosRetailBottomBar::Arrangement PosRetailBottomBar::arrangementFor(double width, double labelWidth, double amountWidth,
                                                                   double scale16)
{
    // Too narrow, or a width that is not a finite number: nothing is shown.
    if (!std::isfinite(width) || width < kMinUsableWidth)
        return Arrangement::none;
    // Text scaled above 1.25 stacks at any usable width. Otherwise the three widths plus 100 must
    // fit: with a label of 60, an amount of 90 and an action of 150, one line needs 400.
    if (scale16 > 1.25 || width < labelWidth + amountWidth + actionWidth(width) + 100)
        return Arrangement::stacked;
    return Arrangement::oneLine;
}

PosRetailBottomBar::PosRetailBottomBar(Options options, QWidget* parent)
    : ThemeFollower(parent), options_(std::move(options))
{
    setObjectName(u"posRetail.bottomBar"_s);
    setupContent();
}

void PosRetailBottomBar::setupContent()
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Lets a parent layout ask heightForWidth, as the bar grows when it stacks or when the
    // action's label wraps.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (options_.cartIcon) {
        cart_ = options_.cartIcon;
        // The bar becomes the owner of the icon passed in. Changing the parent also hides a
        // widget; arrange shows it again when it places the children.
        cart_->setParent(this);
    } else {
        icon_ = AppImages::image(
            u"g购物车"_s, {.width = double(PosRetailCartIcon::kSide), .height = double(PosRetailCartIcon::kSide)},
            this);
        icon_->setFixedSize(PosRetailCartIcon::kSide, PosRetailCartIcon::kSide);
    }
    label_ = new QLabel(amountLabelText(), this);
    label_->setObjectName(u"posRetail.amountLabel"_s);
    amount_ = new ElidedLabel(options_.amountDue, 1, this);
    amount_->setObjectName(u"posRetail.shopMoney"_s);

    // The brand button is the modern look's; the classic look keeps its plain filled one.
    if (options_.usePrimaryButton && !isClassicUi(AppTheme::of(this))) {
        auto* primary = new PrimaryActionButton(options_.actionLabel, this);
        primary->setOnPressed(options_.onAction);
        action_ = primary;
    } else {
        auto* filled = new ActionButton(options_.actionLabel, this);
        // Without a callback the plain button is disabled, and it then paints in the faded
        // colours.
        filled->setEnabled(bool(options_.onAction));
        connect(filled, &QAbstractButton::clicked, this, [this] {
            if (options_.onAction)
                options_.onAction();
        });
        action_ = filled;
    }
    action_->setObjectName(u"posRetail.submit"_s);
    // Comes last because it sets fonts on the label, the amount and the button, which must all
    // exist by now.
    applyTheme();
}

void PosRetailBottomBar::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    UiText::apply(label_, t, t.textTheme.bodyLarge, t.scheme.onSurface);
    // A theme without semantic colours shows the amount in its error colour.
    const QColor money = t.semanticColors ? t.semanticColors->money : t.scheme.error;
    UiText::apply(amount_, t, t.textTheme.bodyLarge, money);
    action_->setFont(
        UiText::font(t, UiText::withWeight(UiText::withSize(t.textTheme.labelLarge, options_.actionFontSize), 600)));
    updateGeometry();
    // New fonts can change the arrangement while the bar's size stays the same, and then no resize
    // event would come to place the children.
    if (isVisible())
        arrange(width(), true);
    update();
}

int PosRetailBottomBar::arrange(int width, bool place)
{
    const double labelWidth = QFontMetricsF(label_->font()).horizontalAdvance(label_->text());
    // Measured from the full amount rather than from what the label shows, so an amount already
    // cut short does not make the bar seem roomy enough for one line.
    const double amountWidth = QFontMetricsF(amount_->font()).horizontalAdvance(options_.amountDue);
    const Arrangement arrangement = arrangementFor(width, labelWidth, amountWidth, UiText::scale());
    QWidget* icon = cart_ ? static_cast<QWidget*>(cart_) : icon_;
    const int side = PosRetailCartIcon::kSide;
    // The height at the one-line action width, where the label may wrap; a button whose height
    // does not depend on its width gives its size hint instead.
    const int buttonHeight =
        std::max(kButtonMinHeight,
                 action_->hasHeightForWidth() ? action_->heightForWidth(int(std::lround(actionWidth(width))))
                                              : action_->sizeHint().height());
    const int lineHeight = std::max({side, label_->sizeHint().height(), amount_->sizeHint().height()});

    auto placeIcon = [&](int x, int centreY) {
        const QRect box(x, centreY - side / 2, side, side);
        if (cart_) {
            // The widget is larger than the box by its overflow, so the box lands exactly where
            // the plain icon would. Raised because that overflow may reach over the neighbouring
            // label, which was created later.
            cart_->setGeometry(box.marginsAdded(cart_->overflow()));
            cart_->raise();
        } else {
            icon_->setGeometry(box);
        }
    };

    int height = 0;
    // While only measuring, neither the stored arrangement nor the children may change.
    if (place) {
        arrangement_ = arrangement;
        const bool shown = arrangement != Arrangement::none;
        for (QWidget* w :
             {icon, static_cast<QWidget*>(label_), static_cast<QWidget*>(amount_), static_cast<QWidget*>(action_)})
            w->setVisible(shown);
    }
    switch (arrangement) {
    case Arrangement::none:
        break;
    case Arrangement::oneLine: {
        // A button of 48 needs at least 56, which leaves 4 above and below it.
        height = std::max(int(kMinHeight), buttonHeight + kBarGap);
        if (!place)
            break;
        const int b = int(std::lround(actionWidth(width)));
        const int cy = height / 2;
        int x = kBarGap;
        placeIcon(x, cy);
        x += side + kBarGap;
        const int lw = int(std::ceil(labelWidth));
        label_->setGeometry(x, 0, lw, height);
        x += lw + kBarGap;
        // The button keeps its place at the right edge, and the amount gets what lies between it
        // and the label, down to a width of 0.
        const int amountRight = width - kBarGap - b - kBarGap;
        amount_->setGeometry(x, 0, std::max(0, amountRight - x), height);
        action_->setGeometry(width - kBarGap - b, (height - buttonHeight) / 2, b, buttonHeight);
        break;
    }
    case Arrangement::stacked: {
        // The button has the full inner width here but is never lower than at its one-line width,
        // so stacking does not make it shrink.
        const int stackedButtonHeight =
            std::max(buttonHeight, action_->hasHeightForWidth() ? action_->heightForWidth(width - 2 * kBarGap) : 0);
        // With a line of 40 and a button of 48 this gives 8 + 40 + 8 + 48 + 8 = 112.
        height = kBarGap + lineHeight + kBarGap + stackedButtonHeight + kBarGap;
        if (!place)
            break;
        const int inner = width - 2 * kBarGap;
        const int cy = kBarGap + lineHeight / 2;
        int x = kBarGap;
        placeIcon(x, cy);
        x += side + kBarGap;
        // What does not fit comes off the amount twice as fast as off the label.
        const double room = std::max(0, inner - side - 2 * kBarGap);
        // With a label of 60, an amount of 300 and room for 300, the excess is 60: the label gives
        // up 20 and gets 40, the amount gives up 40 and gets 260. Without an excess the label
        // keeps its width and the amount takes all the rest.
        const double excess = std::max(0.0, labelWidth + amountWidth - room);
        const int lw = int(std::max(0.0, std::ceil(labelWidth - excess / 3)));
        const int aw = int(std::max(0.0, std::floor(room - lw)));
        label_->setGeometry(x, kBarGap, lw, lineHeight);
        amount_->setGeometry(x + lw + kBarGap, kBarGap, aw, lineHeight);
        action_->setGeometry(kBarGap, kBarGap + lineHeight + kBarGap, inner, stackedButtonHeight);
        break;
    }
    }
    return height;
}

int PosRetailBottomBar::heightForWidth(int width) const
{
    // The cast holds only because arrange with place false changes no member and no child.
    // Anything added there that does must stay behind the place checks, or a layout's question
    // would alter the bar.
    return const_cast<PosRetailBottomBar*>(this)->arrange(width, false);
}

QSize PosRetailBottomBar::sizeHint() const
{
    // A nominal width for the hint; the real height is asked for again at the width the bar gets.
    const int w = 600;
    return {w, heightForWidth(w)};
}

void PosRetailBottomBar::resizeEvent(QResizeEvent*)
{
    arrange(width(), true);
}

void PosRetailBottomBar::changeEvent(QEvent* event)
{
    // The height comes from font metrics, so the parent layout has to ask for it again.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}
