/*
 * Runs a checkout page with three tabs: a keypad amount, a goods grid and a scan list, the last
 * two writing to one shared cart. The pager and its views are created once, while the frame around
 * them is rebuilt for the classic or modern look and for wide or narrow windows. Cart edits go
 * through PosRetailCalc and then totalShop, which refreshes the count and amount that the cart
 * panel or bottom bar shows. A tap or swipe ends in select, which settles the old tab before
 * starting the new one. Checkout opens a pushed page or a side pane, and cartReturned then reads
 * the cart again.
 */
#include "features/pos/pos2_page.h"

#include "core/ui/adaptive/page_layout.h"
#include "core/ui/theme/theme_follower.h"
#include "features/pos/fast_sale_page.h"
#include "features/pos/goods_sale_page.h"
#include "features/pos/temp_sale_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/a11y/focus_walk.h"
#include "core/ui/a11y/reduced_motion.h"
#include "core/ui/adaptive/adaptive_page_pane.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/divider.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/nav/route.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/classic_theme.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/pos/widgets/pos_cart_host.h"
#include "features/pos/widgets/pos_retail_bottom_bar.h"
#include "features/pos/widgets/pos_retail_scan_sale_view.h"
#include "features/pos/widgets/pos_retail_widgets.h"
#include "shared/sale/pos_retail_calc.h"
#include "shared/widgets/calculator.h"
#include "shared/widgets/goods_sale_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

QString checkoutTitle()
{
    return L10n::text(u"收银结账"_s, u"收銀結帳"_s, u"Checkout"_s);
}
QString heldSaleText()
{
    return L10n::text(u"挂单列表"_s, u"掛單列表"_s, u"Held transactions"_s);
}
QString quickSaleText()
{
    return L10n::text(u"快速销售"_s, u"快速銷售"_s, u"Quick sale"_s);
}
QString productSaleText()
{
    return L10n::text(u"商品销售"_s, u"商品銷售"_s, u"Product sale"_s);
}
QString scanSaleText()
{
    return L10n::text(u"扫码销售"_s, u"掃碼銷售"_s, u"Scan sale"_s);
}
QString selectFirstText()
{
    return L10n::text(u"请先选择商品"_s, u"請先選擇商品"_s, u"Select at least one item first."_s);
}
QString walkInText()
{
    return L10n::text(u"散客"_s, u"散客"_s, u"Walk-in customer"_s);
}
QString cartText()
{
    return L10n::text(u"购物车"_s, u"購物車"_s, u"Cart"_s);
}
QString cartEmptyText()
{
    return L10n::text(u"购物车为空"_s, u"購物車為空"_s, u"The cart is empty"_s);
}
QString amountReceivedText()
{
    return L10n::text(u"收款金额"_s, u"收款金額"_s, u"Amount received"_s);
}
QString decreaseText()
{
    return L10n::text(u"减少数量"_s, u"減少數量"_s, u"Decrease quantity"_s);
}
QString increaseText()
{
    return L10n::text(u"增加数量"_s, u"增加數量"_s, u"Increase quantity"_s);
}

// Shared by the fit test, the size hint, the icon placement and the slot reserved in the classic
// top bar, so a change here moves all four together.
constexpr int kHeldSaleWidth = 92;
constexpr int kHeldSaleMaxHeight = 48;
constexpr int kPagerAnimationMs = 250;
constexpr double kModernMaxContent = 1180;
constexpr int kModernCartMinHeight = 420;

// The label's lines when laid out at a width.
QStringList wrappedLines(const QString& text, const QFont& font, int width)
{
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // createLine returns an invalid line once the text is used up, which ends the loop. The width
    // has to be set before textLength is read, because it decides how much text the line takes.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// The classic bar's held-sale entry: two centred lines of text when they fit, else the receipt
// image, in the foreground of the primary bar.
class HeldSaleButton : public ThemeFollower<QAbstractButton>
{
public:
    explicit HeldSaleButton(QWidget* parent = nullptr) : ThemeFollower(parent)
    {
        setObjectName(u"Pos2Page.heldSales"_s);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setText(heldSaleText());
        setToolTip(text());
        setAccessibleName(text());
        applyTheme();
    }
    bool isTextButton() const { return textButton_; }
    QSize sizeHint() const override { return {kHeldSaleWidth, kHeldSaleMaxHeight}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        const QColor fg = foreground(t);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown() || underMouse())
            p.fillRect(rect(), withAlpha(fg, isDown() ? 0.16 : 0.08));
        if (hasFocus()) {
            p.setPen(QPen(fg, 2));
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        }
        // In icon mode the child widget draws the image, so only the hover fill and the focus ring
        // are painted here.
        if (!textButton_)
            return;
        p.setFont(font());
        p.setPen(fg);
        const QFontMetrics fm(font());
        const QStringList lines = wrappedLines(text(), font(), width() - 4);
        int y = (height() - int(lines.size()) * fm.lineSpacing()) / 2;
        for (const QString& line : lines) {
            p.drawText(QRect(0, y, width(), fm.lineSpacing()), Qt::AlignCenter, line);
            y += fm.lineSpacing();
        }
    }

private:
    QColor foreground(const AppTheme& t) const
    {
        return isClassicDark(t) ? t.scheme.onSurface : ClassicColors::foregroundOn(t.scheme.primary);
    }
    void applyTheme()
    {
        const AppTheme& t = AppTheme::of(this);
        // The font is set before the fit test below, which measures the label with font(). In the
        // other order the choice between text and icon would follow the previous theme's font.
        setFont(UiText::font(t, t.textTheme.labelLarge));
        textButton_ = Pos2Page::heldSaleLabelFits(text(), font());
        // The icon gets its colour when it is created, so it is replaced rather than recoloured.
        // Resetting the pointer keeps the next call from deleting it twice when the label now fits
        // as text.
        delete icon_;
        icon_ = nullptr;
        if (!textButton_) {
            icon_ = AppImages::image(u"g打印小票"_s, {.width = 24.0, .height = 24.0, .color = foreground(t)}, this);
            // Clicks on the image have to reach the button beneath it.
            icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
            // Placed from the constants because the constructor also comes through here, before a
            // layout has given the button its size: (92 - 24) / 2 = 34 from the left and (48 - 24)
            // / 2 = 12 from the top.
            icon_->setGeometry((kHeldSaleWidth - 24) / 2, (kHeldSaleMaxHeight - 24) / 2, 24, 24);
            // A child added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            icon_->show();
        }
        update();
    }

    bool textButton_ = true;
    QWidget* icon_ = nullptr;
};

// A small square button of the cart panel's quantity row, painted from the theme; not a push
// button, whose sheet sizes would make it a wide bar.
class StepButton : public QAbstractButton
{
public:
    StepButton(const QString& symbol, const QString& tooltip, const QString& name)
    {
        setText(symbol);
        setObjectName(name);
        setToolTip(tooltip);
        setAccessibleName(tooltip);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Makes Qt repaint the button when the pointer enters or leaves, which the underMouse()
        // fill in paintEvent depends on.
        setAttribute(Qt::WA_Hover);
        setFixedSize(kSide, kSide);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset of 1 leaves room for the 2-pixel focus pen, which is centred on the outline
        // and would otherwise be cut off at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        const double radius = t.components.buttonRadius;
        if (isDown() || underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(t.scheme.primary, isDown() ? 0.16 : 0.08));
            p.drawRoundedRect(r, radius, radius);
        }
        p.setPen(QPen(hasFocus() ? t.scheme.primary : t.scheme.outlineVariant, hasFocus() ? 2 : 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, radius, radius);
        p.setPen(t.scheme.primary);
        p.setFont(UiText::font(t, t.textTheme.titleMedium));
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    static constexpr int kSide = 40;
};

QAbstractButton* cartStepButton(const QString& symbol, const QString& tooltip, const QString& name)
{
    return new StepButton(symbol, tooltip, name);
}

// The tab strip's card in the modern look: at most 540 wide at large text, else 360 on wide
// windows and 300 on others, centred.
class TabStripCard : public QWidget
{
public:
    explicit TabStripCard(QWidget* strip) : card_(new QFrame(this)), strip_(strip)
    {
        card_->setObjectName(u"Pos2Page.tabCard"_s);
        card_->setProperty("tessaroCard", true);
        strip_->setParent(card_);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    static int maxWidthFor(const QWidget* context)
    {
        if (UiText::scale() > 1.4)
            return 540;
        return WindowClass::of(context).isWide() ? 360 : 300;
    }
    QSize sizeHint() const override { return {maxWidthFor(this) + 2 * kOuter, heightForWidth(width())}; }
    bool hasHeightForWidth() const override { return true; }
    // The strip's height may depend on its width, so the width is first reduced to what the strip
    // will get. The 24 added pixels are the inner and outer margins of 6, above and below.
    int heightForWidth(int width) const override
    {
        return strip_->heightForWidth(stripWidth(width)) + 2 * (kInner + kOuter);
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // Centres the strip and draws the card 6 pixels beyond it on each side. With a limit of
        // 300 and a widget 400 wide, the strip gets min(300, 376) = 300, and the card starts at 50
        // - 6 = 44 and is 312 wide.
        const int w = stripWidth(width());
        const int h = strip_->heightForWidth(w);
        card_->setGeometry((width() - w) / 2 - kInner, kOuter, w + 2 * kInner, h + 2 * kInner);
        strip_->setGeometry(kInner, kInner, w, h);
        // Setting the height triggers another resize. The comparison ends that chain, since the
        // second pass computes the same height for the same width.
        if (height() != h + 2 * (kInner + kOuter))
            setFixedHeight(h + 2 * (kInner + kOuter));
    }

private:
    static constexpr int kOuter = 6;
    static constexpr int kInner = 6;
    // The floor of 48 keeps the width positive when the widget is narrower than its margins, for
    // example before its first layout.
    int stripWidth(int width) const { return std::min(maxWidthFor(this), std::max(48, width - 2 * (kOuter + kInner))); }

    QFrame* card_;
    QWidget* strip_;
};

// The pager and the cart panel side by side, split by Pos2Page::pagerPercent.
} // namespace

// The horizontal pager of the three tabs: a tap slides to a page in 250 ms; pages away from the
// shown one are hidden, so Tab never reaches them, and keep their state.
class Pos2Page::Pager : public QWidget
{
public:
    // Takes the pages as children and works with two values: offset_, the fractional scroll
    // position in pages, and target_, the page being headed for. Every movement changes these and
    // then calls place(), which alone sets geometry and visibility.
    explicit Pager(QList<QWidget*> pages) : pages_(std::move(pages))
    {
        setObjectName(u"Pos2Page.pager"_s);
        for (QWidget* p : pages_)
            p->setParent(this);
        anim_.setDuration(kPagerAnimationMs);
        anim_.setEasingCurve(QEasingCurve::OutCubic);
        QObject::connect(&anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            offset_ = v.toDouble();
            place();
        });
        place();
    }
    int current() const { return int(std::lround(offset_)); }
    const QList<QWidget*>& pages() const { return pages_; }
    // Shows the page a slide is about to reach, so it can take the focus at once.
    void reveal(int index)
    {
        target_ = index;
        place();
    }
    void animateTo(int index)
    {
        target_ = index;
        anim_.stop();
        // Without motion, or while the pager is hidden, the position is set at once instead of
        // being animated.
        if (ReducedMotion::enabled() || !isVisible()) {
            offset_ = index;
            place();
            return;
        }
        // Starts from the current offset rather than from a whole page, so a tap during a slide or
        // after a drag continues from where the pages stand.
        anim_.setStartValue(offset_);
        anim_.setEndValue(double(index));
        anim_.start();
    }
    void jumpTo(int index)
    {
        // A running slide has to stop first, or its next tick would overwrite the offset set here.
        anim_.stop();
        target_ = index;
        offset_ = index;
        place();
    }
    // Called with the page a swipe came to rest on.
    std::function<void(int)> onScrollEnded;

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

    // A horizontal swipe (a touchpad's two-finger scroll, a tilted wheel) moves the pages with it
    // and settles on the nearest one when it ends; vertical scrolling stays with the page.
    void wheelEvent(QWheelEvent* event) override
    {
        const QPoint pixels = event->pixelDelta();
        const QPoint angle = event->angleDelta();
        const bool horizontal =
            std::abs(pixels.x()) > std::abs(pixels.y()) || std::abs(angle.x()) > std::abs(angle.y());
        // Ending events pass the check below even without a horizontal delta, because a ScrollEnd
        // often carries none and the pages would be left standing between two tabs. Momentum
        // events are accepted but move nothing, and only ScrollEnd settles.
        const bool ending = event->phase() == Qt::ScrollEnd || event->phase() == Qt::ScrollMomentum;
        if ((!horizontal && !ending) || width() <= 0 || pages_.isEmpty()) {
            event->ignore();
            return;
        }
        event->accept();
        const double last = double(pages_.size() - 1);
        if (event->phase() == Qt::NoScrollPhase) {
            // A wheel notch without phases is one step to the next page.
            const int step = (angle.x() != 0 ? angle.x() : pixels.x()) < 0 ? 1 : -1;
            settle(int(std::clamp(double(current() + step), 0.0, last)));
            return;
        }
        if (!ending) {
            anim_.stop();
            // angleDelta counts eighths of a degree, so without pixel deltas one degree moves the
            // pages by one pixel.
            const double dx = pixels.x() != 0 ? pixels.x() : angle.x() / 8.0;
            // The distance is turned into a fraction of a page: -200 pixels in a pager 800 wide
            // raises the offset by 0.25. The clamp stops the drag at the first and last page.
            offset_ = std::clamp(offset_ - dx / width(), 0.0, last);
            target_ = int(std::lround(offset_));
            place();
            return;
        }
        if (event->phase() == Qt::ScrollEnd)
            settle(int(std::lround(offset_)));
    }

private:
    // The callback runs as soon as the slide has been started, not when it is over, so the page
    // switches tabs while the pages are still moving. It is also called when the swipe falls back
    // to the same page, where select returns early.
    void settle(int index)
    {
        animateTo(index);
        if (onScrollEnded)
            onScrollEnded(index);
    }

    void place()
    {
        // At offset 0.4 and width 800, page 0 lies at -320 and page 1 at 480, both visible, while
        // page 2 at shift 1.6 is hidden. The limit just below 1 also hides a direct neighbour at
        // rest, and the target stays visible however far away it is.
        for (int i = 0; i < pages_.size(); ++i) {
            const double shift = i - offset_;
            pages_[i]->setGeometry(int(std::lround(shift * width())), 0, width(), height());
            pages_[i]->setVisible(i == target_ || std::abs(shift) < 0.999);
        }
    }
    QList<QWidget*> pages_;
    QVariantAnimation anim_;
    double offset_ = 0;
    int target_ = 0;
};

Pos2Page::Pos2Page() : PageLifecycle(this)
{
    setObjectName(u"Pos2Page"_s);
    // The controllers have to exist before setupContent, which hands them to the views.
    keypad_ = new CalculatorController(this);
    goods_ = new GoodsSaleController(this);
    scan_ = new PosRetailScanSaleController(this);
    pulse_ = new PosCartPulse(this);
    // Keys reach the page from its focused descendants; the page itself never takes focus.
    setFocusPolicy(Qt::NoFocus);
    setupContent();
    // Enter is checkout on the whole page outside text fields, also where a control of the tabs
    // (a goods picture) would take the key itself; the focused control keeps Space.
    qApp->installEventFilter(this);
}

Pos2Page::~Pos2Page()
{
    // The views also hold the cart as a raw pointer, and members such as cart_ are destroyed
    // before the base class deletes remaining child widgets. Deleting the pager here keeps the
    // views from outliving what they point to.
    pulse_->stop();
    // The views hold their controllers by plain pointer: they go first.
    delete pager_;
    delete frame_;
}

// Gives the pager's share of the width in whole percent, from the panel width PosCartHost asks
// for. If that were 380 of 1000, the result would be 62, and the split in rebuildFrame would give
// the pager 620 pixels.
int Pos2Page::pagerPercent(double width)
{
    // Avoids dividing by zero before the page has a width.
    if (width <= 0)
        return 62;
    const double target = PosCartHost::trailingWidth(width);
    int c = int(std::lround((width - target) / width * 100));
    // Whole percents miss the panel's bounds by a little; one step corrects it.
    const double panel = width * (100 - c) / 100;
    // A lower pager percentage widens the panel and a higher one narrows it. Rounding is off by at
    // most half a percent of the width, so one step is enough.
    if (panel < PosCartHost::kPaneMinTrailing)
        c -= 1;
    else if (panel > PosCartHost::kPaneMaxTrailing)
        c += 1;
    return c;
}

bool Pos2Page::heldSaleLabelFits(const QString& label, const QFont& font)
{
    const QStringList lines = wrappedLines(label, font, kHeldSaleWidth);
    const QFontMetrics fm(font);
    for (const QString& line : lines)
        if (fm.horizontalAdvance(line) > kHeldSaleWidth)
            return false; // a word wider than the button
    // Both limits count: two lines of 20 pixels take 40 of the 48 and fit, while two of 25 need 50
    // and lead to the icon.
    return lines.size() <= 2 && lines.size() * fm.lineSpacing() <= kHeldSaleMaxHeight;
}

bool Pos2Page::isWide() const
{
    return WindowClass::of(this).isWide();
}

void Pos2Page::setupContent()
{
    Calculator::Options keypadOptions;
    keypadOptions.maxWidth = 560;
    calculator_ = new Calculator(
        keypad_,
        [this](const QString& result) {
            // On the keypad tab the amount is whatever the calculator reports, kept as text. It is
            // parsed only when checkout starts.
            amountText_ = result;
            refreshTotals();
        },
        keypadOptions);
    QWidget* keypadPage = PageLayout::column({calculator_});
    keypadPage->setObjectName(u"Pos2Page.keypadTab"_s);

    GoodsSaleView::Options gridOptions;
    gridOptions.cart = cart_.get();
    gridOptions.onChanged = [this](const GoodsModel& line) { goodsChanged(line); };
    gridOptions.controller = goods_;
    grid_ = new GoodsSaleView(gridOptions);

    PosRetailScanSaleView::Options scanOptions;
    scanOptions.cart = cart_.get();
    scanOptions.onChanged = [this](const GoodsModel& line) { scanChanged(line); };
    scanOptions.controller = scan_;
    scanView_ = new PosRetailScanSaleView(scanOptions);

    pager_ = new Pager({keypadPage, new PosRetailKeepAlive(grid_), new PosRetailKeepAlive(scanView_)});
    // A swipe has already moved the pager, so only the tab state has to follow. A tap goes through
    // tapTitle, which moves the pager as well.
    pager_->onScrollEnded = [this](int index) { select(index); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Comes last because the frame places pager_ and sets the keyboard state of calculator_, so
    // both must exist.
    rebuildFrame();
}

// Replaces everything around the pager for the current look and width. The pager itself is carried
// over into the new frame, so the tabs keep their contents, while the tab strip, cart panel,
// bottom bar and held-sales action are created again from the current state.
void Pos2Page::rebuildFrame()
{
    const AppTheme& t = AppTheme::of(this);
    clearFrame(pager_);

    tabs_ = new SegmentedControl({.labels = {quickSaleText(), productSaleText(), scanSaleText()},
                                  .selected = tab_,
                                  .maxLines = 2,
                                  .tone = SegmentTone::secondary,
                                  .onSelected = [this](int i) { tapTitle(i); }});
    tabs_->setObjectName(u"Pos2Page.tabs"_s);

    QWidget* body = pager_;
    cartPanel_ = nullptr;
    split_ = nullptr;
    // A wide frame has the cart panel and a narrow one the bottom bar. The pointer of the one not
    // in use is null, and other code has to expect that.
    if (frameWide_) {
        cartPanel_ = buildCartPanel();
        split_ = new PosCartSplit(
            pager_, cartPanel_, [](int w) { return w * pagerPercent(w) / 100; },
            frameClassic_ ? 1e9 : kModernMaxContent);
        split_->setObjectName(u"Pos2Page.split"_s);
        body = split_;
    }
    bottomBar_ = frameWide_ ? nullptr : buildBottomBar();

    QWidget* frame = nullptr;
    if (frameClassic_) {
        auto* held = new HeldSaleButton;
        connect(held, &QAbstractButton::clicked, this, [this] { openHeldSales(); });
        auto* strip = new QWidget;
        auto* stripRow = new QHBoxLayout(strip);
        stripRow->setContentsMargins(PageLayout::inset(Gap::section, Gap::none, Gap::section, Gap::snug));
        stripRow->addWidget(tabs_);
        auto* top = new PosRetailTopBar(
            {.title = checkoutTitle(),
             .trailing = PosRetailPositioned{.right = 8, .width = double(kHeldSaleWidth), .child = held},
             .bottomRow = strip});
        // The cast relies on checkoutBar giving a PosRetailBottomBar in the classic look. In a
        // wide frame the pointer is null and stays null through the cast.
        frame = new PosRetailScaffold(top, body, static_cast<PosRetailBottomBar*>(bottomBar_.data()));
    } else {
        // The bar's own action: a text action when the label fits, else the receipt icon.
        const bool fits = heldSaleLabelFits(heldSaleText(), UiText::font(t, t.textTheme.labelLarge));
        auto open = [this] { openHeldSales(); };
        auto* held = fits
            ? new NavAction({.label = heldSaleText(), .onPressed = open})
            : new NavAction({.iconView = AppImages::image(u"g打印小票"_s, {.width = 24.0, .height = 24.0}),
                             .tooltip = heldSaleText(),
                             .onPressed = open});
        held->setObjectName(u"Pos2Page.heldSales"_s);
        NavScaffoldOptions o;
        o.title = checkoutTitle();
        o.header = new TabStripCard(tabs_);
        o.body = body;
        if (bottomBar_) {
            // The modern look puts the checkout bar in a card.
            auto* card = new QFrame;
            card->setObjectName(u"Pos2Page.checkoutCard"_s);
            card->setProperty("tessaroCard", true);
            auto* column = new QVBoxLayout(card);
            column->setContentsMargins(PageLayout::inset(Gap::item, Gap::tight));
            column->addWidget(bottomBar_);
            o.bottomBar = card;
        }
        o.actions = {held};
        frame = new NavScaffold(o);
    }
    setFrame(frame, u"Pos2Page.frame"_s);
    // Qt hides a widget when its parent changes, so the pager has to be shown again. The jump then
    // puts it on the current tab without a slide.
    pager_->show();
    pager_->jumpTo(tab_);
    // Keys of the keypad only while no checkout pane is open.
    calculator_->setKeyboardEnabled(!checkoutPaneOpen_);
}

QWidget* Pos2Page::buildBottomBar()
{
    return checkoutBar(itemCount_);
}

// Builds the panel from the cart as it stands, one block per line. Nothing in it updates itself,
// so the quantities and amounts shown are those of the moment it was built.
QWidget* Pos2Page::buildCartPanel()
{
    const CartPanel panel = startCartPanel(u"Pos2Page.cartPanel"_s, 8);
    if (!frameClassic_)
        panel.card->setMinimumHeight(kModernCartMinHeight);
    QVBoxLayout* column = panel.column;

    column->addWidget(UiText::label(walkInText(), AppTheme::of(nullptr).textTheme.bodyMedium));
    auto* header =
        UiText::label(u"%1 (%2)"_s.arg(cartText()).arg(itemCount_), AppTheme::of(nullptr).textTheme.titleMedium);
    header->setObjectName(u"Pos2Page.cartHeader"_s);
    column->addWidget(header);

    QVBoxLayout* linesColumn = panel.linesColumn;
    if (cart_->isEmpty()) {
        if (!frameClassic_) {
            QWidget* art = AppImages::image(u"g购物车"_s, {.width = 64.0, .height = 64.0});
            linesColumn->addWidget(art, 0, Qt::AlignHCenter);
        }
        auto* empty = UiText::label(cartEmptyText(), AppTheme::of(nullptr).textTheme.bodyMedium);
        empty->setObjectName(u"Pos2Page.cartEmpty"_s);
        empty->setAlignment(Qt::AlignCenter);
        linesColumn->addWidget(empty);
    }
    for (int i = 0; i < cart_->size(); ++i) {
        const GoodsModel line = (*cart_)[i];
        if (i > 0)
            linesColumn->addWidget(divider(QString(), DividerTone::style));
        auto* item = new QWidget;
        item->setObjectName(u"Pos2Page.cartLine"_s);
        auto* itemColumn = new QVBoxLayout(item);
        itemColumn->setContentsMargins(0, 0, 0, 0);
        itemColumn->setSpacing(PageLayout::spacingOf(Gap::tight));
        auto* top = new QHBoxLayout;
        auto* name = new ElidedLabel(line.NAME(), 2);
        UiText::apply(name, AppTheme::of(this), AppTheme::of(this).textTheme.bodyLarge);
        top->addWidget(name, 1);
        const qint64 qty = line.SALEQTY();
        top->addWidget(UiText::label(u"× %1"_s.arg(qty), AppTheme::of(nullptr).textTheme.bodyMedium));
        // The line amount is the discounted unit price times the quantity: 12.50 at quantity 3
        // gives 37.50.
        const Decimal amount = posMoney(line.raw(u"DISCOUNTPRICE"_s)) * Decimal(qty);
        auto* money = UiText::label(u"¥"_s + Fmt::fixed(Json(amount)), AppTheme::of(nullptr).textTheme.bodyLarge);
        const AppTheme& t = AppTheme::of(this);
        UiText::apply(money, t, t.textTheme.bodyLarge, semanticColorsOf(t).money);
        money->setObjectName(u"Pos2Page.cartLineAmount"_s);
        top->addWidget(money);
        // The widgets added to this row get their parent only now, when the row joins the layout
        // installed on item. The same holds for the quantity row below.
        itemColumn->addLayout(top);
        auto* steps = new QHBoxLayout;
        steps->addStretch(1);
        auto* minus = cartStepButton(u"−"_s, A11y::forItem(decreaseText(), line.NAME()), u"Pos2Page.cartMinus"_s);
        auto* count = UiText::label(QString::number(qty), AppTheme::of(nullptr).textTheme.bodyLarge);
        count->setAlignment(Qt::AlignCenter);
        count->setMinimumWidth(32);
        auto* plus = cartStepButton(u"+"_s, A11y::forItem(increaseText(), line.NAME()), u"Pos2Page.cartPlus"_s);
        // The line is captured by value, since the handler runs long after this loop variable is
        // gone. The step is later applied to the quantity held in that capture.
        connect(minus, &QAbstractButton::clicked, this, [this, line] { changeDesktopCartQuantity(line, -1); });
        connect(plus, &QAbstractButton::clicked, this, [this, line] { changeDesktopCartQuantity(line, 1); });
        steps->addWidget(minus);
        steps->addWidget(count);
        steps->addWidget(plus);
        itemColumn->addLayout(steps);
        linesColumn->addWidget(item);
    }
    // Shows amountText_ and not a sum of the lines above: on the keypad tab it is the entered
    // amount, on the others the cart's total due.
    auto* amount = UiText::label(amountText_, AppTheme::of(nullptr).textTheme.titleMedium);
    const AppTheme& t = AppTheme::of(this);
    UiText::apply(amount, t, t.textTheme.titleMedium, semanticColorsOf(t).money);
    amount->setObjectName(u"Pos2Page.cartAmount"_s);
    const PosCartHost::CartFoot foot =
        finishCartPanel(panel, UiText::label(amountReceivedText(), AppTheme::of(nullptr).textTheme.bodyLarge), amount);
    foot.lines->setObjectName(u"Pos2Page.cartLines"_s);
    foot.checkout->setObjectName(u"Pos2Page.cartCheckout"_s);
    return panel.card;
}

// Shows itemCount_ and amountText_ as they are and computes nothing, so callers have to update
// both first.
void Pos2Page::refreshTotals()
{
    refreshCart();
}

void Pos2Page::themeChanged()
{
    // The two looks use different scaffolds, so switching between them needs a new frame. A change
    // within the same look only needs the totals drawn again.
    if (isClassicUi(AppTheme::of(this)) != frameClassic_)
        rebuildFrame();
    else
        refreshTotals();
}

bool Pos2Page::focusNextPrevChild(bool next)
{
    // The bar and the tabs, the open tab (the goods grid keeps its own order beside its sidebar),
    // then the cart and the checkout button.
    QList<FocusWalk::Area> areas;
    // Tabs other than the open one are marked as skipped, since a neighbouring page can still be
    // visible during a slide. Index 1 is the goods grid, the one page not walked by rows.
    for (int i = 0; i < pager_->pages().size(); ++i)
        areas.append({.widget = pager_->pages()[i], .byRows = i != 1, .skipped = i != tab_});
    areas.append({.widget = cartPanel_});
    areas.append({.widget = bottomBar_});
    const QList<QWidget*> stops = FocusWalk::order(this, areas);
    // When the walk has no stop to move to, the base class decides.
    return FocusWalk::step(this, stops, next) || AppPage::focusNextPrevChild(next);
}

void Pos2Page::showEvent(QShowEvent* event)
{
    AppPage::showEvent(event);
    // The count is passed as a function, so it is read when the guard asks and not when the page
    // is shown.
    PosCartHost::guardLeave(this, [this] { return cart_->isEmpty() ? 0 : itemCount_; });
}

void Pos2Page::viewWillAppear()
{
    // Goods are reloaded only when the page comes back. The first time is left to select, which
    // loads them when the goods tab is opened.
    if (appearedBefore_)
        loadGoodsLater(goods_);
    appearedBefore_ = true;
    scan_->loadData();
    // On the keypad tab amountText_ holds the entered amount, which totalShop would overwrite with
    // the cart's total.
    if (tab_ != 0)
        totalShop();
    if (tab_ == 2)
        scan_->beginScanning();
}

void Pos2Page::viewWillDisappear()
{
    // Stops scanning whichever tab is open. viewWillAppear starts it again only when the scan tab
    // is current.
    scan_->stopScanning();
}

void Pos2Page::select(int index)
{
    // Swipes that fall back and taps on the open tab end here, so the steps for leaving a tab run
    // only on a real change.
    if (index == tab_)
        return;
    // Has to run while tab_ still names the tab being left. Its result tells whether the cart was
    // emptied, in which case the grid must drop its quantities.
    const bool emptied = leaveTab(tab_, keypad_, *cart_, itemCount_);
    tab_ = index;
    if (tabs_)
        tabs_->setSelected(index);
    if (emptied)
        grid_->syncFromCart(); // its rows drop the quantities of the lines that left
    if (index == 1)
        loadGoodsLater(goods_);
    if (index == 2) {
        scan_->beginScanning();
        scan_->loadData();
    } else {
        scan_->stopScanning();
    }
    refreshTotals();
}

// The order matters: the page is made visible first, so select can work with a page able to take
// focus, and the slide starts last. On the open tab select does nothing and the pager just returns
// to its place.
void Pos2Page::tapTitle(int index)
{
    pager_->reveal(index);
    select(index);
    pager_->animateTo(index);
}

void Pos2Page::goodsChanged(const GoodsModel& line)
{
    PosRetailCalc::cartChanged(*cart_, line);
    totalShop();
}

void Pos2Page::scanChanged(const GoodsModel& line)
{
    // Unlike the goods tab, the scan tab uses the result of cartChanged, to decide whether its own
    // list has to be loaded again.
    if (PosRetailCalc::cartChanged(*cart_, line))
        scan_->loadData();
    totalShop();
}

void Pos2Page::changeDesktopCartQuantity(const GoodsModel& line, int delta)
{
    GoodsModel target = line;
    // The new quantity is not limited here: 3 with a step of -1 becomes 2, and 1 becomes 0. What
    // happens to a line at 0 is up to cartChanged.
    target.setSALEQTY(J::integer(target.raw(u"SALEQTY"_s)) + delta);
    if (tab_ == 2)
        scanChanged(target);
    else
        goodsChanged(target);
    // The grid shows the quantity written here.
    grid_->syncFromCart();
}

// Called after each cart edit. It replaces amountText_ without looking at the tab, whereas
// cartReturned spares the keypad amount and plays no pulse.
void Pos2Page::totalShop()
{
    const PosRetailCalc::Totals totals = PosRetailCalc::totals(*cart_);
    itemCount_ = totals.count;
    amountText_ = Fmt::fixed(totals.due);
    refreshTotals();
    pulse_->play();
}

void Pos2Page::checkout()
{
    if (tab_ == 0) {
        if (checkoutPaneOpen_ && isWide())
            return;
        const std::optional<Decimal> amount = Decimal::parse(amountText_.trimmed());
        // quickSaleProblem gets the optional itself, so text that is not a number is judged there
        // too. The later *amount relies on an empty optional having been reported as a problem.
        if (const QString problem = PosRetailCalc::quickSaleProblem(amount); !problem.isEmpty()) {
            launchDetached([problem] { return Hud::toast(problem); });
            return;
        }
        // The page can be gone by the time the coroutine body runs, so self is checked before any
        // member is touched.
        launchDetached([this, self = QPointer<Pos2Page>(this), amount]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            auto* page = new FastSalePage(*amount);
            // A paid amount is not the start of the next customer's.
            connect(page, &PosCheckoutPage::saleCompleted, this, [this] {
                keypad_->clear();
                // Set after the keypad is cleared, so that this text stands whatever the keypad
                // reports while clearing.
                amountText_ = u"0.00"_s;
                refreshTotals();
            });
            QCoro::Task<void> opening = openCheckoutPage(page);
            co_await std::move(opening);
        });
        return;
    }
    if (cart_->isEmpty()) {
        launchDetached([] { return Hud::toast(selectFirstText()); });
        return;
    }
    if (checkoutPaneOpen_ && isWide())
        return;
    // A discount left by an abandoned checkout does not carry over.
    PosRetailCalc::setGoodsDiscount(*cart_, Json(1.0));
    const Decimal total = PosRetailCalc::totals(*cart_).due;
    launchDetached([this, self = QPointer<Pos2Page>(this), total]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        // Named before the await: g++ 12 destroys braced temporaries of a co_await expression twice,
        // which would release the shared cart once too often.
        GoodsSalePage::Args args{.cart = cart_, .cartTotal = total};
        auto* page = new GoodsSalePage(std::move(args));
        // The sold cart is empty at once; its amount behind the completion page follows it.
        connect(page, &PosCheckoutPage::saleCompleted, this, [this] { cartReturned(); });
        QCoro::Task<void> opening = openCheckoutPage(page);
        co_await std::move(opening);
    });
}

// Opens the page over this one in a narrow window and as a side pane in a wide one, then waits
// until it closes. This page may be destroyed during either wait, so members are reached through
// self only after checking it.
QCoro::Task<void> Pos2Page::openCheckoutPage(AppPage* page)
{
    QPointer<Pos2Page> self = this;
    if (!isWide()) {
        co_await AppNavigator::push(page, this);
        if (self)
            self->cartReturned();
        co_return;
    }
    // A pane is already open, so the new page is never shown or handed to a navigator and has to
    // be deleted here.
    if (checkoutPaneOpen_) {
        delete page;
        co_return;
    }
    // Set before the pane is pushed, so that a second checkout request and the keypad's keys are
    // already held off while it opens.
    setPaneOpen(true);
    const std::shared_ptr<AdaptivePagePaneHandle> handle =
        AppNavigator::pushAdaptivePane(page, PosCartHost::checkoutPaneOptions());
    // Without a handle there is nothing to wait for, and the open state is taken back at once.
    if (handle)
        co_await handle->closed();
    if (self) {
        self->setPaneOpen(false);
        self->cartReturned();
    }
}

// Runs on a completed sale and again when the checkout closes. It derives everything from the
// cart, so the repeated call does no harm.
void Pos2Page::cartReturned()
{
    // Checkout edits the lines in place and empties the cart after a sale.
    const PosRetailCalc::Totals totals = PosRetailCalc::totals(*cart_);
    itemCount_ = totals.count;
    // The keypad amount does not come from the cart and must survive a checkout that was closed
    // without a sale.
    if (tab_ != 0)
        amountText_ = Fmt::fixed(totals.due);
    grid_->syncFromCart();
    if (tab_ == 2)
        scan_->loadData();
    refreshTotals();
}

// Keeps the flag and the keypad's keyboard in step, so the flag should be changed only here.
// rebuildFrame applies it again to the keypad.
void Pos2Page::setPaneOpen(bool open)
{
    checkoutPaneOpen_ = open;
    calculator_->setKeyboardEnabled(!open);
}

void Pos2Page::openHeldSales()
{
    launchDetached([this, self = QPointer<Pos2Page>(this)]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        co_await AppNavigator::pushAdaptive(new TempSalePage, PresentKind::dialog, true, this);
    });
}

bool Pos2Page::handleHostKey(const QKeyEvent* event) const
{
    return !checkoutPaneOpen_ && PosCartHost::isCheckoutKey(this, event);
}

bool Pos2Page::eventFilter(QObject* watched, QEvent* event)
{
    // The filter is installed on the application and sees events for all its objects, so it
    // narrows them to key presses on widgets inside this page. The type check has to precede the
    // cast. Events for the page itself are left to keyPressEvent.
    if (event->type() == QEvent::KeyPress && watched != this && watched->isWidgetType()
        && isAncestorOf(static_cast<QWidget*>(watched)) && handleHostKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        checkout();
        // Returning true keeps the key from the focused control and from travelling up to the
        // page, so one press starts one checkout.
        return true;
    }
    return AppPage::eventFilter(watched, event);
}

void Pos2Page::keyPressEvent(QKeyEvent* event)
{
    if (handleHostKey(event)) {
        event->accept();
        checkout();
        return;
    }
    AppPage::keyPressEvent(event);
}
