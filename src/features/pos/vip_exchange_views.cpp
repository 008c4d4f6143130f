/*
 * Draws a member strip and a totals bar for exchanging points. The strip puts three labels in one
 * row or two depending on the text scale, and rearranges them when a theme change alters that
 * choice. The bar takes its state through setOptions, which rebuilds the cart icon, refreshes the
 * texts and starts a bounce if the change counter differs. As the animation's value changes it
 * calls placeCart, which moves the icon within its fixed host.
 */
#include "features/pos/vip_exchange_views.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/ui/a11y/reduced_motion.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/fmt.h"
#include "features/pos/widgets/pos_retail_bottom_bar.h"
#include "packages/talvo_ui/primary_action_button.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

QLabel* label(const QString& name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}

} // namespace

VipbExchangeHeader::VipbExchangeHeader(VipInfoModel member, QWidget* parent) : QWidget(parent), member_(member)
{
    setObjectName(u"vipbExchange.header"_s);
    setupContent();
    refresh();
    applyTheme();
}

// Both sides use the same base, so a scale above 1 decides it; a size of 0 or less counts as 16.
// Size 16 at scale 1.25 gives 20 > 16, hence two rows; scale 1 gives one.
bool VipbExchangeHeader::twoRows(double textScale, double baseSize)
{
    const double base = baseSize > 0 ? baseSize : 16;
    return base * textScale > base;
}

void VipbExchangeHeader::setupContent()
{
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(PageLayout::marginsOf(Inset::row));
    grid_->setHorizontalSpacing(PageLayout::spacingOf(Gap::item));
    grid_->setVerticalSpacing(PageLayout::spacingOf(Gap::tight));
    points_ = label(u"vipbExchange.header.points"_s, this);
    name_ = label(u"vipbExchange.header.name"_s, this);
    name_->setAlignment(Qt::AlignCenter);
    name_->setWordWrap(true);
    balance_ = label(u"vipbExchange.header.balance"_s, this);
    balance_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setMinimumHeight(44);
    arrange();
}

void VipbExchangeHeader::arrange()
{
    const AppTheme& t = AppTheme::of(this);
    twoRows_ = twoRows(UiText::scale(), t.textTheme.bodyLarge.size);
    for (QLabel* l : {points_, name_, balance_})
        grid_->removeWidget(l);
    // Column stretches outlive the widgets: without this reset, column 2 would keep its share
    // after a switch to two rows and leave a gap on the right.
    for (int c = 0; c < 4; ++c)
        grid_->setColumnStretch(c, 0);
    if (twoRows_) {
        grid_->addWidget(points_, 0, 0);
        grid_->addWidget(balance_, 0, 1);
        grid_->addWidget(name_, 1, 0, 1, 2);
        grid_->setColumnStretch(0, 1);
        grid_->setColumnStretch(1, 1);
    } else {
        grid_->addWidget(points_, 0, 0);
        grid_->addWidget(name_, 0, 1);
        grid_->addWidget(balance_, 0, 2);
        grid_->setColumnStretch(0, 1);
        grid_->setColumnStretch(1, 2);
        grid_->setColumnStretch(2, 1);
    }
}

void VipbExchangeHeader::setMember(VipInfoModel member)
{
    member_ = member;
    refresh();
}

void VipbExchangeHeader::refresh()
{
    points_->setText(L10n::text(u"当前积分 "_s, u"目前積分 "_s, u"Current points "_s)
                     + Fmt::zi(member_.raw(u"INTEGRAL"_s)));
    name_->setText(member_.NAME());
    name_->setAccessibleName(member_.NAME());
    balance_->setText(L10n::text(u"当前余额 "_s, u"目前餘額 "_s, u"Current balance "_s)
                      + Fmt::fixed(member_.raw(u"MONEY"_s)));
}

// The labels take onPrimary because paintEvent fills the strip with the primary colour. The grid
// is rearranged when the row choice has changed, so a mere colour change leaves it alone.
void VipbExchangeHeader::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    for (QLabel* l : {points_, name_, balance_})
        UiText::apply(l, t, UiText::withWeight(t.textTheme.bodyMedium, 600), t.scheme.onPrimary);
    // The text scale comes with the theme: the arrangement follows it.
    if (grid_ && twoRows(UiText::scale(), t.textTheme.bodyLarge.size) != twoRows_)
        arrange();
    update();
}

void VipbExchangeHeader::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        refresh();
    else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyTheme();
}

void VipbExchangeHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), AppTheme::of(this).scheme.primary);
}

VipbExchangeBottomBar::VipbExchangeBottomBar(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options))
{
    setObjectName(u"vipbExchange.bar"_s);
    // Made before setupContent, which reaches placeCart through rebuildCart when a count is given;
    // placeCart calls bouncing, and that dereferences bounce_.
    bounce_ = new QVariantAnimation(this);
    bounce_->setDuration(250);
    // Forward and back: 0 → 1 → 0.
    bounce_->setKeyValueAt(0, 0.0);
    bounce_->setKeyValueAt(0.5, 1.0);
    bounce_->setKeyValueAt(1, 0.0);
    connect(bounce_, &QVariantAnimation::valueChanged, this, &VipbExchangeBottomBar::placeCart);
    setupContent();
    refresh();
    applyTheme();
}

double VipbExchangeBottomBar::badgeScale(double v)
{
    // Peaks halfway: v of 0 or 1 gives 1, 0.25 gives 1.15 and 0.5 gives 1.3.
    return 1 + 0.3 * (1 - std::abs(2 * v - 1));
}

bool VipbExchangeBottomBar::bouncing() const
{
    return bounce_->state() == QAbstractAnimation::Running;
}

void VipbExchangeBottomBar::setupContent()
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(PageLayout::inset(Gap::section, Gap::tight));
    row->setSpacing(PageLayout::spacingOf(Gap::item));
    cartHost_ = new QWidget(this);
    cartHost_->setObjectName(u"vipbExchange.bar.cart"_s);
    // The extra 24 leaves 12 on each side of the icon's square, more than the shift of up to 5
    // either way.
    cartHost_->setFixedSize(PosRetailCartIcon::kSide + 24, PosRetailCartIcon::kSide + 24);
    rebuildCart();
    row->addWidget(cartHost_);
    pointsLabel_ = label(u"vipbExchange.bar.pointsLabel"_s, this);
    points_ = label(u"vipbExchange.bar.points"_s, this);
    points_->setWordWrap(true);
    row->addWidget(pointsLabel_);
    row->addWidget(points_, 1);
    auto* button = new PrimaryActionButton(options_.label, this);
    button->setObjectName(u"vipbExchange.bar.action"_s);
    // Reads onAction at press time, so setOptions can replace it without reconnecting. The test is
    // needed because calling an empty std::function throws.
    button->setOnPressed([this] {
        if (options_.onAction)
            options_.onAction();
    });
    button->setMinimumHeight(48);
    button_ = button;
    row->addWidget(button_);
    setMinimumHeight(48);
}

void VipbExchangeBottomBar::rebuildCart()
{
    delete cart_;
    cart_ = nullptr;
    // Without a count the host is hidden and takes no room in the row; a count of 0 still shows
    // the icon, but with no accessible description.
    if (!options_.count) {
        cartHost_->hide();
        return;
    }
    cart_ = new PosRetailCartIcon({.count = int(*options_.count)}, cartHost_);
    cart_->setAccessibleName(L10n::text(u"购物车"_s, u"購物車"_s, u"Cart"_s));
    if (*options_.count >= 1)
        cart_->setAccessibleDescription(QString::number(*options_.count));
    cart_->show();
    cartHost_->show();
    placeCart();
}

void VipbExchangeBottomBar::placeCart()
{
    if (!cart_)
        return;
    // A stopped animation still holds its last value, so the running state is checked first and no
    // shift applies otherwise. While running, v of 0, 0.5 and 1 moves the icon by -5, 0 and 5.
    const double v = bouncing() ? bounce_->currentValue().toDouble() : 0;
    const QMargins m = cart_->overflow();
    const int shift = bouncing() ? int(std::lround(cartShift(v))) : 0;
    cart_->move((cartHost_->width() - PosRetailCartIcon::kSide) / 2 - m.left(),
                (cartHost_->height() - PosRetailCartIcon::kSide) / 2 - m.top() + shift);
}

void VipbExchangeBottomBar::setOptions(Options options)
{
    // Compared before options_ is overwritten. Icon and texts are renewed even if the counter is
    // the same; it decides about the bounce alone.
    const bool changed = options.changeCounter != options_.changeCounter;
    options_ = std::move(options);
    rebuildCart();
    refresh();
    if (!changed)
        return;
    if (ReducedMotion::enabled()) {
        // Stopping emits no new value, so placeCart is called directly to drop the shift of a
        // bounce that was under way.
        bounce_->stop();
        placeCart();
        return;
    }
    // Calling start on a running animation does nothing, so it is stopped first to replay from the
    // beginning when changes come quickly.
    bounce_->stop();
    bounce_->start();
}

void VipbExchangeBottomBar::refresh()
{
    pointsLabel_->setText(L10n::text(u"积分"_s, u"積分"_s, u"Points"_s));
    points_->setText(QString::number(options_.points));
    points_->setAccessibleName(pointsLabel_->text());
    points_->setAccessibleDescription(points_->text());
    button_->setText(options_.label);
    button_->setEnabled(bool(options_.onAction));
    QFont f = button_->font();
    f.setPixelSize(int(std::lround(options_.labelFontSize)));
    button_->setFont(f);
    update();
}

void VipbExchangeBottomBar::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    UiText::apply(pointsLabel_, t, t.textTheme.bodyMedium, t.scheme.onSurface);
    UiText::apply(points_, t, UiText::withWeight(t.textTheme.titleMedium, 700), t.scheme.error);
    update();
}

void VipbExchangeBottomBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyTheme();
}

void VipbExchangeBottomBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The button gets 35% of the bar, rounded down: a width of 390 gives 136. The minimum of 1
    // covers a bar too narrow to yield a whole pixel.
    button_->setFixedWidth(std::max(1, int(0.35 * width())));
    placeCart();
}

void VipbExchangeBottomBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Resolved at paint time, so a bar with no background set follows the theme's surface colour.
    p.fillRect(rect(), options_.background.value_or(AppTheme::of(this).scheme.surface));
}
