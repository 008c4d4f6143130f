/*
 * Builds and swaps the parts the tabbed cashier pages have in common, while the subclass supplies
 * the contents through the virtual build and checkout methods. A rebuild runs between clearFrame
 * and setFrame; frameWide_ and frameClassic_ keep the conditions that frame was built for.
 * Afterwards refreshCart replaces just the cart panel or the bottom bar, as frameWide_ says, and
 * the button in either one ends in checkout(). resizeEvent and event ask for a new frame once
 * those conditions no longer hold.
 */
#include "features/pos/pos_cart_page.h"

#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/style_card.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/utils/detached_task.h"
#include "features/pos/widgets/pos_retail_bottom_bar.h"
#include "features/pos/widgets/pos_retail_widgets.h"
#include "shared/models/goods_models.h"
#include "shared/widgets/calculator_engine.h"
#include "shared/widgets/goods_sale_view.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

PosCartSplit::PosCartSplit(QWidget* leading, QWidget* panel, std::function<int(int)> leadingWidth, double maxWidth)
    : leading_(leading), panel_(panel), leadingWidth_(std::move(leadingWidth)), maxWidth_(maxWidth)
{
    leading_->setParent(this);
    panel_->setParent(this);
}

void PosCartSplit::setPanel(QWidget* panel)
{
    panel_ = panel;
    panel_->setParent(this);
    // A child given to a parent that is already on screen stays hidden until it is shown.
    panel_->show();
    place();
}

void PosCartSplit::place()
{
    // With a width of 1600 and a limit of 1200, x0 is 200; if leadingWidth_ answers 700 for 1200,
    // the panel starts at 900 and takes the other 500. Giving the panel the remainder leaves no
    // gap from rounding.
    const int w = int(std::min<double>(width(), maxWidth_));
    const int x0 = (width() - w) / 2;
    const int leading = leadingWidth_(w);
    leading_->setGeometry(x0, 0, leading, height());
    if (panel_)
        panel_->setGeometry(x0 + leading, 0, w - leading, height());
}

void PosCartPage::themeChanged()
{
    if (frame_)
        rebuildFrame();
}

void PosCartPage::clearFrame(QWidget* kept)
{
    frameWide_ = isWide();
    frameClassic_ = isClassicUi(AppTheme::of(this));
    // Moved out before the delete: a widget deletes its children, so `kept` would otherwise go
    // with the old frame.
    kept->setParent(this);
    kept->hide();
    if (frame_)
        delete frame_;
}

void PosCartPage::setFrame(QWidget* frame, const QString& name)
{
    frame->setObjectName(name);
    frame_ = frame;
    layout()->addWidget(frame);
}

void PosCartPage::refreshCart()
{
    if (!frame_)
        return;
    if (frameWide_) {
        if (split_) {
            // The old panel is hidden at once but deleted only when control is back in the event
            // loop, so a handler of one of its own widgets may be what led here. The QPointer
            // covers a panel that is already gone.
            QPointer<QWidget> old = cartPanel_;
            cartPanel_ = buildCartPanel();
            split_->setPanel(cartPanel_);
            if (old) {
                old->hide();
                old->deleteLater();
            }
        }
        return;
    }
    QWidget* bar = buildBottomBar();
    PosCartHost::replaceInLayout(bottomBar_, bar);
    bottomBar_ = bar;
}

PosRetailBottomBar* PosCartPage::checkoutBar(qint64 count, const QString& iconName)
{
    auto* cartIcon = new PosRetailCartIcon({.count = int(count), .shake = pulse_->shake(), .bump = pulse_->bump()});
    if (!iconName.isEmpty())
        cartIcon->setObjectName(iconName);
    return new PosRetailBottomBar({.amountDue = amountText_,
                                   .actionLabel = checkoutText(),
                                   .onAction = [this] { checkout(); },
                                   .cartIcon = cartIcon,
                                   .actionFontSize = 16,
                                   .usePrimaryButton = !frameClassic_});
}

PosCartPage::CartPanel PosCartPage::startCartPanel(const QString& name, int lineSpacing) const
{
    CartPanel p;
    auto* card = new StyleCard(PageLayout::marginsOf(Inset::page), PageLayout::spacingOf(Gap::item));
    card->setObjectName(name);
    p.card = card;
    p.column = card->column();
    p.lines = new QWidget;
    p.linesColumn = new QVBoxLayout(p.lines);
    p.linesColumn->setContentsMargins(0, 0, 0, 0);
    p.linesColumn->setSpacing(lineSpacing);
    return p;
}

PosCartHost::CartFoot PosCartPage::finishCartPanel(const CartPanel& panel, QLabel* caption, QLabel* amount)
{
    panel.linesColumn->addStretch(1);
    return PosCartHost::addCartFoot(panel.column, panel.lines, caption, amount, checkoutText(), [this] { checkout(); });
}

QString PosCartPage::checkoutText()
{
    return L10n::text(u"结账"_s, u"結帳"_s, u"Checkout"_s);
}

void PosCartPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    // Compared with the class noted in clearFrame, so resizing within one window class keeps the
    // frame and only a crossing rebuilds it.
    if (isWide() != frameWide_)
        rebuildFrame();
}

void PosCartPage::mousePressEvent(QMouseEvent* event)
{
    // A press on the background ends typing.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    AppPage::mousePressEvent(event);
}

bool PosCartPage::event(QEvent* event)
{
    if (isThemeChange(event))
        themeChanged();
    if (event->type() == QEvent::LanguageChange && frame_)
        rebuildFrame();
    return AppPage::event(event);
}

bool PosCartPage::leaveTab(int from, CalculatorController* keypad, QList<GoodsModel>& cart, qint64& count)
{
    keypad->clear();
    // Must be read before the cart is cleared below, or it could never be true.
    const bool emptied = from == 0 && !cart.isEmpty();
    if (from == 0) {
        amountText_ = QStringLiteral("0.00");
        cart.clear();
        count = 0;
    }
    return emptied;
}

void PosCartPage::loadGoodsLater(GoodsSaleController* goods)
{
    launchDetached([goods = QPointer<GoodsSaleController>(goods)]() -> QCoro::Task<void> {
        if (goods)
            co_await goods->loadData();
    });
}
