// The shop home's classic look: the header of figures on its gradient, the two shortcut blocks,
// the broadcast strip and the two entry grids.
#include "features/shop/shop_page.h"

#include "core/l10n/l10n.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/menu_tile.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/classic_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "features/shop/shop_nav_entries.h"
#include "features/shop/shop_page_parts.h"
#include "features/shop/shop_requests.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace ShopParts {
namespace {
// The header gradient and the block colours of the classic look.
struct ClassicColorsSet
{
    QColor headerTop, headerBottom, headerText, recharge, checkout, marketing;
};
// Dark is tested before the palette, so a dark theme takes the first branch whatever its palette.
// The painters of the header, the blocks and the heading call this on every paint and so follow
// the theme in force. Label inks are read once, when a label is built.
ClassicColorsSet classicColorsOf(const AppTheme& t)
{
    const ColorScheme& s = t.scheme;
    ClassicColorsSet c;
    if (isClassicDark(t)) {
        // Both ends of the gradient get the same colour, so the header paints flat here. Only the
        // last branch has two different ends.
        c.headerTop = c.headerBottom = ColorOps::orElse(s.surfaceContainerLow, s.surface);
        c.headerText = s.onSurface;
        c.recharge = s.secondaryContainer;
        c.checkout = s.primaryContainer;
        c.marketing = ColorOps::orElse(s.surfaceContainerHigh, s.surface);
    } else if (isClassicPalette(t)) {
        c.headerTop = c.headerBottom = s.primaryContainer;
        c.headerText = s.onPrimaryContainer;
        c.recharge = s.secondary;
        c.checkout = s.primary;
        c.marketing = s.primary;
    } else {
        // The classic look's own colours, where no palette of the theme replaces them.
        c.headerTop = QColor(0xF2, 0xDA, 0x47);
        c.headerBottom = QColor(0xE1, 0x9F, 0x27);
        c.headerText = QColor(0x40, 0x27, 0x00);
        c.recharge = QColor(0x00, 0x8D, 0xD8);
        c.checkout = QColor(0xFF, 0x85, 0x48);
        c.marketing = QColor(0xFF, 0x85, 0x48);
    }
    // White text must stay readable on each block.
    c.recharge = ClassicColors::emphasisBackground(c.recharge);
    // All three blocks go through the same adjustment, after the branches, so a colour added to
    // any branch is covered as well. The header is left out, because it brings its own text
    // colour.
    c.checkout = ClassicColors::emphasisBackground(c.checkout);
    c.marketing = ClassicColors::emphasisBackground(c.marketing);
    return c;
}

// Paints the gradient behind the store title, the figures and the reports button, which are its
// children and draw on top of it.
class ClassicHeader : public QWidget
{
public:
    explicit ClassicHeader(QWidget* parent = nullptr) : QWidget(parent) { setObjectName(u"classic-shop-header"_s); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ClassicColorsSet c = classicColorsOf(AppTheme::of(this));
        // The gradient runs over the current height, so both end colours stay at the edges when
        // wrapped titles or larger text make the header taller.
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, c.headerTop);
        g.setColorAt(1, c.headerBottom);
        QPainter(this).fillRect(rect(), g);
    }
};

// A coloured block of the classic look with a white picture beside its title.
class ClassicShortcut : public TapArea
{
public:
    // The title is what the block shows, while the label goes to the tooltip and the accessible
    // name; for the recharge block the two come from different functions. The index only chooses
    // the fill colour in paintEvent. The label's colour is a fixed white, which is why
    // classicColorsOf adjusts the block colours.
    ClassicShortcut(int index, QString image, QString title, QString label, std::function<void()> onTap)
        : TapArea(std::move(onTap), {.keys = true, .pressedLook = true}), index_(index), title_(std::move(title))
    {
        setAccessibleName(label);
        setToolTip(label);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(90);
        auto* row = new QHBoxLayout(this);
        // This stretch and the one at the end share the spare width, so the picture and the title
        // stay centred as a pair.
        row->addStretch(1);
        picture_ = AppImages::image(image, {.width = 48, .height = 48});
        row->addWidget(picture_);
        row->addSpacing(PageLayout::spacingOf(Gap::item, this));
        const AppTheme& t = AppTheme::of(this);
        title_label_ = UiText::label(title_, t, UiText::withSize(UiText::withWeight(t.textTheme.titleMedium, 700), 20),
                                     Qt::white, u"shop-shortcut-title"_s);
        // A long title ("Member recharge") wraps in a narrow block rather than running out of it.
        title_label_->setWordWrap(true);
        // The vertical Minimum policy makes the label's size hint its least height, so the layout
        // does not squeeze a title that has wrapped.
        title_label_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        row->addWidget(title_label_);
        row->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        const ClassicColorsSet c = classicColorsOf(t);
        // Index 0 takes the recharge colour and any other index the checkout colour. A third block
        // would need its own case here.
        QColor fill = index_ == 0 ? c.recharge : c.checkout;
        if (isPressed())
            fill = fill.darker(112);
        QPainter p(this);
        p.fillRect(rect(), fill);
        if (hasFocus()) {
            p.setPen(QPen(Qt::white, 2, Qt::DashLine));
            // The pen is 2 wide and centred on the line, so an inset of 3 puts the dashes between
            // 2 and 4 pixels from the edge, wholly inside the block.
            p.drawRect(QRectF(rect()).adjusted(3, 3, -3, -3));
        }
    }

private:
    int index_;
    QString title_;
    QWidget* picture_ = nullptr;
    QLabel* title_label_ = nullptr;
};

// A figure of the classic header: its label in bold above its text.
class ClassicFigure : public TapArea
{
public:
    // Starts with an empty value. The text arrives through setValue, which the header's refill
    // calls, so the tile can be built before any figures are loaded. The key becomes the object
    // name.
    ClassicFigure(const QString& key, const QString& name, std::function<void()> onTap)
        : TapArea(std::move(onTap), {.keys = true})
    {
        setObjectName(key);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(PageLayout::inset(Gap::item, Gap::tight, this));
        column->setSpacing(PageLayout::spacingOf(Gap::hair, this));
        const AppTheme& t = AppTheme::of(this);
        // The ink is taken once for both labels, while the focus frame below looks its colour up
        // at each paint.
        const QColor ink = classicColorsOf(t).headerText;
        name_ = UiText::label(name, UiText::withWeight(t.textTheme.bodyMedium, 700), ink, u"shop-stat-label"_s,
                              {.plain = true});
        value_ = UiText::label(QString(), UiText::withWeight(t.textTheme.titleLarge, 600), ink, u"shop-stat-value"_s,
                               {.plain = true});
        name_->setAlignment(Qt::AlignCenter);
        value_->setAlignment(Qt::AlignCenter);
        column->addWidget(name_);
        column->addWidget(value_);
    }
    void setValue(const QString& v)
    {
        value_->setText(v);
        // The accessible name is rebuilt with every value, as the name, a line break and the
        // value, for example "Day sales" over "120.00". Setting the label's text alone would leave
        // a screen reader with the old figure.
        setAccessibleName(name_->text() + u'\n' + v);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Without the focus nothing is drawn, and the header's gradient shows through behind the
        // two labels.
        if (!hasFocus())
            return;
        QPainter p(this);
        p.setPen(QPen(classicColorsOf(AppTheme::of(this)).headerText, 1.5, Qt::DashLine));
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

private:
    QLabel* name_ = nullptr;
    QLabel* value_ = nullptr;
};

// The store's name in the header's ink; a tap switches the store.
QWidget* classicTitle(ShopPage* page, const QColor& ink)
{
    const AppTheme& t = AppTheme::of(page);
    // The tap handler holds a guarded pointer, which turns null when the page is destroyed. A
    // plain pointer would dangle if the handler ran after that.
    QPointer<ShopPage> self = page;
    auto* title = new ShopTitleButton(Session::instance().loginModelOrEmpty().ShopName(),
                                      UiText::withSize(UiText::withWeight(t.textTheme.titleLarge, 700), 20), [self] {
                                          if (self)
                                              launchDetached([self]() -> QCoro::Task<void> {
                                                  // Tested again inside the task, because the check in
                                                  // the tap handler says nothing about the moment when
                                                  // the task's body runs.
                                                  if (self)
                                                      co_await self->switchShop();
                                              });
                                      });
    title->setColor(ink);
    return title;
}

// The support icon in the header's ink.
QWidget* classicSupport(ShopPage* page, const QColor& ink)
{
    QPointer<ShopPage> self = page;
    // The button has no text, only an icon, so the tooltip set below is also given as the
    // accessible name; otherwise a screen reader would have nothing to read.
    auto* support = new PaintedButton(QString(), PaintedButton::textLook([ink](const QWidget*) { return ink; }));
    support->setObjectName(u"classic-shop-customer-service"_s);
    support->setIcon(UiGlyphs::icon(Glyph::support, ink, 24));
    support->setToolTip(L10n::text(u"联系客服"_s, u"聯絡客服"_s, u"Contact customer service"_s));
    support->setAccessibleName(support->toolTip());
    // The page is the context object, so Qt drops the connection when the page is destroyed, even
    // if the button were still there.
    QObject::connect(support, &QPushButton::clicked, page, [self] {
        if (self)
            launchDetached([self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->contactCustomerService();
            });
    });
    return support;
}

// The store (tap to switch) and the support button over the classic header.
QHBoxLayout* classicTop(ShopPage* page, const QColor& ink)
{
    auto* top = new QHBoxLayout;
    // The title takes all the spare width, which pushes the support icon to the right edge.
    top->addWidget(classicTitle(page, ink), 1);
    top->addWidget(classicSupport(page, ink));
    return top;
}

using ShownClassicFigures = QList<std::pair<Figure, ClassicFigure*>>;

// Two figures side by side, of equal width.
QHBoxLayout* figurePair(QWidget* left, QWidget* right)
{
    auto* row = new QHBoxLayout;
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    return row;
}

// The balance over two pairs of figures, built left to right, so Tab reads them in that order.
ShownClassicFigures addClassicFigures(QVBoxLayout* hv, ShopPage* page)
{
    QPointer<ShopPage> self = page;
    ShownClassicFigures shown;
    // Builds one tile, notes it with its figure in the returned list and hands it back for the
    // layout. It captures the local list by reference, so it must not be kept beyond this
    // function; the tap handlers capture only the guarded page pointer.
    const auto figure = [&](Figure f, std::function<void()> tap) {
        auto* w = new ClassicFigure(shownFigure(f).key, labelOf(f), std::move(tap));
        shown.append({f, w});
        return w;
    };
    hv->addWidget(figure(Figure::gain, [self] { self ? self->openGain() : void(); }));
    // The two tiles of a pair are made in statements of their own. Made as arguments of
    // figurePair, they could be built in either order, since C++ does not fix the order in which
    // arguments are evaluated, and the Tab order would follow.
    QWidget* daySale = figure(Figure::daySale, [self] { self ? self->openDaySale() : void(); });
    QWidget* vipSale = figure(Figure::vipSale, [self] { self ? self->openVipSale() : void(); });
    hv->addLayout(figurePair(daySale, vipSale));
    QWidget* expense = figure(Figure::shopExpense, [self] { self ? self->openShopExpense() : void(); });
    QWidget* recharge = figure(Figure::vipRecharge, [self] { self ? self->openVipRecharge() : void(); });
    hv->addLayout(figurePair(expense, recharge));
    return shown;
}

// The classic header: the store and support, then the figures, then the reports button.
QWidget* classicHeader(ShopPage* page, const QColor& ink, std::function<void()>& refill)
{
    QPointer<ShopPage> self = page;
    auto* header = new ClassicHeader;
    auto* hv = new QVBoxLayout(header);
    hv->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::card, page));
    hv->setSpacing(PageLayout::spacingOf(Gap::item, page));
    hv->addLayout(classicTop(page, ink));
    const ShownClassicFigures shown = addClassicFigures(hv, page);
    hv->addWidget(reportsButton(ink, [self] { self ? self->openGain() : void(); }), 0, Qt::AlignHCenter);
    // The closure keeps plain pointers to the tiles of this header and guards only the page. It is
    // therefore good for as long as this header lives, and each new build of the content has to
    // overwrite it, as classicContent does by passing refillFigures_. It is stored here and not
    // run, so the values stay empty until it is called.
    refill = [self, shown] {
        if (!self)
            return;
        // The figure's number is its place in figureTexts: day sales is 0 and the net balance 4,
        // though the balance is shown first. Before the texts are there, value() gives an empty
        // string instead of reading past the end.
        for (const auto& [f, w] : shown)
            w->setValue(self->figureTexts().value(int(f)));
    };
    return header;
}

// The two shortcut blocks, side by side.
QHBoxLayout* classicShortcuts(ShopPage* page)
{
    QPointer<ShopPage> self = page;
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    // The 0 and 1 given to the blocks must agree with those given to openCard: the first pair
    // picks the colour, the second the page that opens.
    auto* recharge = new ClassicShortcut(0, u"n会员充值-白"_s, rechargeShownTitle(), rechargeLabel(),
                                         [self] { self ? self->openCard(0, self) : void(); });
    auto* checkout = new ClassicShortcut(1, u"n收银结帐-白"_s, checkoutLabel(), checkoutLabel(),
                                         [self] { self ? self->openCard(1, self) : void(); });
    // The modern look gives its two cards the same object names, so a lookup by name works in
    // either look.
    recharge->setObjectName(u"shop-shortcut-0"_s);
    checkout->setObjectName(u"shop-shortcut-1"_s);
    row->addWidget(recharge, 1);
    row->addWidget(checkout, 1);
    return row;
}

// The company's broadcast on a tinted strip, only when there is one.
QWidget* classicBroadcast(const QWidget* page)
{
    // Read when the content is built, so a changed broadcast shows after the next build. The null
    // returned for an empty text makes classicContent leave the strip out.
    const QString said = Session::instance().loginModelOrEmpty().Broadcast();
    if (said.isEmpty())
        return nullptr;
    auto* strip = new FillStrip([](const AppTheme& theme) { return theme.scheme.secondaryContainer; });
    strip->setObjectName(u"shop-broadcast"_s);
    const AppTheme& t = AppTheme::of(page);
    PageLayout::column({broadcastText(t, said, t.scheme.onSecondaryContainer)}, Gap::none, PageLayout::Inset::card,
                       strip);
    return strip;
}

// An entry's own image wins; without one the image is looked up by the entry's id. The tap handler
// gets a copy of the entry, so it does not depend on the list it came from.
QWidget* classicEntry(ShopPage* page, const NavEntry& entry)
{
    QPointer<ShopPage> self = page;
    // The handler has to name the tile it was tapped on, but it is written before the tile exists.
    // It shares this holder, which is filled right after the tile is built, and the guarded
    // pointer inside turns null when the tile is destroyed.
    auto from = std::make_shared<QPointer<QWidget>>();
    auto* tile = new MenuTile({.image = entry.image ? *entry.image : shopNavImage(entry.id),
                               .title = entry.title(L10n::current()),
                               .classic = true,
                               .classicSide = 45,
                               .style = UiText::withSize(AppTheme::of(page).textTheme.bodyMedium, 14),
                               .wrap = true,
                               .onTap = [self, from, entry] { self ? self->openEntry(*from, entry) : void(); }});
    *from = tile;
    tile->setObjectName(u"shop-menu-entry-"_s + entry.id);
    return tile;
}

// A grid of four equal columns; the last row is filled with empty cells.
QWidget* classicGrid(ShopPage* page, const QString& key, const QList<NavEntry>& entries)
{
    auto* holder = new QWidget;
    holder->setObjectName(key);
    auto* g = new QGridLayout(holder);
    g->setContentsMargins(PageLayout::inset(Gap::tight, Gap::item, page));
    g->setHorizontalSpacing(0);
    g->setVerticalSpacing(PageLayout::spacingOf(Gap::item, page));
    // Hidden entries are dropped before the cells are counted, so the ones after them move up and
    // no gap is left in a row.
    QList<NavEntry> shown;
    for (const NavEntry& e : entries)
        if (e.visible())
            shown.append(e);
    // Rounds up to whole rows of four: 5 entries give (5 + 3) / 4 = 2 rows and 8 cells, 8 entries
    // also give 8 cells, and none give 0, an empty grid.
    const int cells = int((shown.size() + 3) / 4) * 4;
    for (int i = 0; i < cells; ++i) {
        QWidget* cell = i < shown.size() ? classicEntry(page, shown.at(i)) : new QWidget;
        if (i >= shown.size())
            cell->setObjectName(u"shop-menu-empty-cell"_s);
        // Top-aligned, so a row's pictures stand level when one title takes two lines.
        g->addWidget(cell, i / 4, i % 4, Qt::AlignTop);
    }
    // Equal stretch on the four columns shares the width evenly, also in a last row that holds
    // empty cells.
    for (int c = 0; c < 4; ++c)
        g->setColumnStretch(c, 1);
    return holder;
}

// The marketing grid's heading on its own colour.
QWidget* classicMarketingHeading(const QWidget* page)
{
    const AppTheme& t = AppTheme::of(page);
    // The strip asks for its colour through a function of the theme, so it is not tied to the
    // theme in force when it was built.
    auto* strip = new FillStrip([](const AppTheme& theme) { return classicColorsOf(theme).marketing; });
    strip->setObjectName(u"shop-marketing-heading"_s);
    QLabel* text =
        UiText::label(marketingTitle(), UiText::withSize(UiText::withWeight(t.textTheme.titleMedium, 700), 18),
                      Qt::white, {}, {.plain = true});
    text->setAlignment(Qt::AlignCenter);
    auto* sv = new QVBoxLayout(strip);
    sv->setContentsMargins(PageLayout::inset(Gap::card, Gap::item, page));
    sv->addWidget(text);
    return strip;
}

// The classic column, scrolling on the surface colour.
QWidget* classicSurface(QWidget* content)
{
    auto* surface = new FillStrip([](const AppTheme& theme) { return theme.scheme.surface; });
    auto* sb = new QVBoxLayout(surface);
    sb->setContentsMargins(0, 0, 0, 0);
    sb->addWidget(PageBody::scrolling(content, 960, false));
    return surface;
}

} // namespace
} // namespace ShopParts

// Builds the page from top to bottom and returns it without a parent, for the caller to place. The
// header replaces refillFigures_ on the way, so any earlier closure, with its pointers to old
// tiles, is gone once this returns. The figures still have to be filled by calling the new one.
QWidget* ShopPage::classicContent()
{
    using namespace ShopParts;
    auto* content = new QWidget;
    auto* box = new QVBoxLayout(content);
    box->setContentsMargins(0, 0, 0, PageLayout::spacingOf(Gap::card, this));
    // No spacing, so the coloured bands of the header, the shortcuts, the broadcast and the grids
    // meet without a strip of background between them.
    box->setSpacing(0);
    box->addWidget(classicHeader(this, classicColorsOf(AppTheme::of(this)).headerText, refillFigures_));
    box->addLayout(classicShortcuts(this));
    if (QWidget* broadcast = classicBroadcast(this))
        box->addWidget(broadcast);
    box->addWidget(classicGrid(this, u"shop-menu-section-daily"_s, shopDailyNavEntries()));
    box->addWidget(classicMarketingHeading(this));
    box->addWidget(classicGrid(this, u"shop-menu-section-marketing"_s, shopMarketingNavEntries()));
    // Takes up the spare height when the window is taller than the sections, which would otherwise
    // be spread apart.
    box->addStretch(1);
    return classicSurface(content);
}
