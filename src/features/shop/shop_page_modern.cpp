// The shop home's modern look: the header over the list, today's figures, the quick actions,
// support, the broadcast and the entry sections.
#include "features/shop/shop_page.h"

#include "core/l10n/l10n.h"
#include "core/session/session.h"
#include "core/ui/a11y/focus_walk.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/stat_tile.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/menu_tile.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/brand_artwork.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/theme_palette.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "features/shop/shop_nav_entries.h"
#include "features/shop/shop_page_parts.h"
#include "features/shop/shop_requests.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace ShopParts {
namespace {
// A rounded card on the low surface container, painted.
class ShopCard : public QWidget
{
public:
    explicit ShopCard(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& s = AppTheme::of(this).scheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Half a pixel of inset puts the 1 wide outline on pixel centres, so it is drawn crisp and
        // is not cut off at the widget's edge.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        p.fillPath(path, ColorOps::orElse(s.surfaceContainerLow, s.surface));
        p.setPen(QPen(withAlpha(ColorOps::orElse(s.outlineVariant, s.outline), 0.6), 1));
        p.drawPath(path);
    }
};

// A quick action of the modern look: a round icon, title and subtitle, a chevron where there is
// room, and the key text for pointer input on a wide window.
class QuickCard : public TapArea
{
public:
    // Whether the key text shows is fixed here and there is no setter, so a change needs a new
    // card. With the key text, the tooltip and the accessible name read, for a label "Checkout",
    // "Quick action: Checkout; keyboard shortcut Ctrl+2"; without it they are the label alone. The
    // text is built from keyText_, because the argument has already been moved from.
    QuickCard(Glyph icon, QString title, QString subtitle, QString label, QString keyText, bool showKey,
              std::function<void()> onTap)
        : TapArea(std::move(onTap), {.keys = true, .pressedLook = true}), icon_(icon), title_(std::move(title)),
          subtitle_(std::move(subtitle)), keyText_(std::move(keyText)), showKey_(showKey)
    {
        const QString tip = showKey_ ? L10n::text(u"快捷操作："_s, u"快速操作："_s, u"Quick action: "_s) + label
                + L10n::text(u"；键盘快捷键 "_s, u"；鍵盤快速鍵 "_s, u"; keyboard shortcut "_s) + keyText_
                                     : label;
        setToolTip(tip);
        setAccessibleName(tip);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(kHeight);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Together with heightForWidth this tells a layout that asks for the height at a given
        // width to use 76 at any width. The texts are shortened to fit instead of wrapping.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool showsKey() const { return showKey_; }
    QSize sizeHint() const override { return {240, kHeight}; }
    QSize minimumSizeHint() const override { return {120, kHeight}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return kHeight; }
    // The chevron goes first when room is short: at a width of 140 or less, or once the text scale
    // reaches 1.4, its space is left to the texts.
    bool showsChevron() const { return width() > 140 && UiText::scale() < 1.4; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintFrame(p, t.scheme);
        const QRectF disc = paintDisc(p, t.scheme);
        // The parts are laid out from both ends, and each painter on the right returns where the
        // next one must stop. For a card 240 wide, the disc covers 16 to 60 and the texts start at
        // 72; the right edge starts at 224, the chevron moves it to 200, and a key chip 50 wide
        // takes 150 to 200 and moves it to 142. The texts then have 70. The order also matters for
        // the painter's state, see the chip.
        int right = width() - kPad;
        right = paintChevron(p, t.scheme, right);
        right = paintKeyChip(p, t, right);
        paintTexts(p, t, int(disc.right()) + 12, right);
    }

private:
    static constexpr int kPad = 16;

    // The card, shaded while pressed, its outline primary while it has the focus.
    void paintFrame(QPainter& p, const ColorScheme& s) const
    {
        // Drawn first, since it fills the whole card and would cover whatever was painted before
        // it. The pressed shade lies over the fill but under the outline.
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        p.fillPath(card, ColorOps::orElse(s.surfaceContainerLow, s.surface));
        if (isPressed())
            p.fillPath(card, withAlpha(s.onSurface, 0.08));
        p.setPen(QPen(hasFocus() ? s.primary : withAlpha(ColorOps::orElse(s.outlineVariant, s.outline), 0.6),
                      hasFocus() ? 2 : 1));
        p.drawPath(card);
    }

    // The icon on its round disc; the disc is where the texts start from.
    QRectF paintDisc(QPainter& p, const ColorScheme& s) const
    {
        const int circle = 44;
        // In a card 76 high the disc of 44 leaves 16 above and below, the same as the padding at
        // its left.
        const QRectF disc(kPad, (height() - circle) / 2.0, circle, circle);
        // Clears the outline pen left by the frame, which would otherwise draw a ring around the
        // disc. The key chip relies on this too.
        p.setPen(Qt::NoPen);
        p.setBrush(ColorOps::orElse(s.primaryContainer, s.primary));
        p.drawEllipse(disc);
        p.drawPixmap(disc.center() - QPointF(12, 12),
                     UiGlyphs::pixmap(icon_, ColorOps::orElse(s.onPrimaryContainer, s.onPrimary), 24));
        return disc;
    }

    // The chevron where there is room; returns where the next part ends.
    int paintChevron(QPainter& p, const ColorScheme& s, int right) const
    {
        if (!showsChevron())
            return right;
        p.drawPixmap(QPointF(right - 20, height() / 2.0 - 10),
                     UiGlyphs::pixmap(Glyph::chevronRight, s.onSurfaceVariant, 20));
        // The chevron is 20 wide and ends at the given edge; the other 4 are the gap to the next
        // part.
        return right - 24;
    }

    // The key text on its chip, when shown; returns where the texts end.
    int paintKeyChip(QPainter& p, const AppTheme& t, int right) const
    {
        if (!showKey_)
            return right;
        const QFont kf = UiText::font(t, t.textTheme.labelSmall);
        // The chip is as wide as its text in this font plus 6 on either side, so longer key texts
        // take their room from the title and subtitle.
        const int kw = QFontMetrics(kf).horizontalAdvance(keyText_) + 12;
        const QRectF chip(right - kw, height() / 2.0 - 11, kw, 22);
        // Only the brush is set, because the pen is still off from paintDisc. If the chip were
        // painted straight after the frame, it would get the card's outline.
        p.setBrush(withAlpha(t.scheme.primary, 0.1));
        p.drawRoundedRect(chip, 6, 6);
        p.setFont(kf);
        p.setPen(t.scheme.primary);
        p.drawText(chip, Qt::AlignCenter, keyText_);
        return int(chip.left()) - 8;
    }

    // The title over the subtitle, each cut to the room between left and right.
    void paintTexts(QPainter& p, const AppTheme& t, int left, int right) const
    {
        const QFont tf = UiText::font(t, UiText::withWeight(t.textTheme.titleMedium, 600));
        const QFont sf = UiText::font(t, t.textTheme.bodySmall);
        const int th = QFontMetrics(tf).height(), sh = QFontMetrics(sf).height();
        // Centres the two lines as a block with 2 between them. With lines of 20 and 16 in a
        // height of 76 this gives 19, so the title covers 19 to 39, the subtitle 41 to 57, and 19
        // remain below.
        const int top = (height() - th - 2 - sh) / 2;
        // On a very narrow card the chip can end to the left of where the texts begin. Zero keeps
        // the rectangles and the shortening from working with a negative width.
        const int room = std::max(0, right - left);
        p.setFont(tf);
        p.setPen(t.scheme.onSurface);
        p.drawText(QRect(left, top, room, th), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(tf).elidedText(title_, Qt::ElideRight, room));
        p.setFont(sf);
        p.setPen(t.scheme.onSurfaceVariant);
        p.drawText(QRect(left, top + th + 2, room, sh), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(sf).elidedText(subtitle_, Qt::ElideRight, room));
    }

    static constexpr int kHeight = 76;
    Glyph icon_;
    QString title_, subtitle_, keyText_;
    bool showKey_;
};

// The motto, tilted at the header's top right. A layer of its own above the artwork, since a
// parent paints under its children and the artwork would hide it.
class BrandMotto : public QWidget
{
public:
    explicit BrandMotto(QWidget* parent) : QWidget(parent)
    {
        setObjectName(u"shop-brand-motto"_s);
        // The layer is stretched over the whole header, so it has to let pointer input through to
        // whatever lies under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Each language has one line break. The drawing rectangle below has room for two lines, so
        // a translation with three would not fit it.
        const QString motto = L10n::text(u"让每一次经营\n都更简单"_s, u"讓每一次經營\n都更簡單"_s,
                                         u"Make every day\nof business simpler"_s);
        const TextStyle style = brandMottoTextStyle(t, QLocale().name());
        const QFont f = UiText::font(t, style);
        p.setFont(f);
        p.setPen(style.color.isValid() ? style.color : t.scheme.onSurface);
        const QFontMetrics fm(f);
        // The wider of the two lines decides where the block starts; measuring the whole string at
        // once would add up both lines.
        int w = 0;
        for (const QString& line : motto.split(u'\n'))
            w = std::max(w, fm.horizontalAdvance(line));
        // Moves the origin to the block's top left corner, so that its right edge would stand 20
        // from the header's edge before the tilt. It must come before the rotation, which then
        // turns the text around that corner and not around the header's.
        p.translate(width() - 20 - w, 42);
        // Turns 0.15 radians, about 8.6 degrees, counterclockwise. A motto 120 wide rises by about
        // 18 at its right end, so its top goes from 42 on the left to about 24 on the right.
        p.rotate(-0.15 * 180 / M_PI);
        p.drawText(QRect(0, 0, w + 4, fm.height() * 2 + 4), Qt::AlignLeft | Qt::AlignTop, motto);
    }
};

// The modern header: on wide windows a bar of 56 that takes the surface colour once content
// scrolls under it; on narrower ones a collapsing header that shows the artwork, the motto and
// the slogan while it stands open.
class ModernHeader : public QWidget
{
public:
    // Takes over the title button, which arrives without a parent, and builds the artwork, the
    // slogan and the motto for a collapsing header only. On wide windows those three pointers stay
    // null, and the other methods depend on that.
    ModernHeader(bool collapsing, ShopTitleButton* title, QWidget* parent) : QWidget(parent), collapsing_(collapsing)
    {
        setObjectName(u"shop-brand-header"_s);
        title_ = title;
        title_->setParent(this);
        if (collapsing_) {
            artwork_ = new BrandArtwork(u"assets/salon_ambient.png"_s, BrandArtwork::Fit::contain,
                                        Qt::AlignRight | Qt::AlignBottom, this);
            // The slogan is created without a text style, which is applied below from the parent's
            // theme, so its ink is the one in force at this moment.
            slogan_ = new QLabel(L10n::text(u"专注店铺 · 让经营更简单"_s, u"專注店鋪 · 讓經營更簡單"_s,
                                            u"Focused on shops · Simpler business"_s),
                                 this);
            slogan_->setObjectName(u"shop-brand-slogan"_s);
            motto_ = new BrandMotto(this);
            const AppTheme& t = AppTheme::of(parent);
            UiText::apply(slogan_, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
            // The title stays tappable above the artwork.
            title_->raise();
        }
        // Gives the header its first height and places the title. It stands last because an open
        // header places the slogan too, which must exist by then.
        setOffset(0);
    }
    // 132 at the normal text scale and 72 more for each full step of it, so 168 at a scale of 1.5.
    // It is static because headerSpace needs the same number without having a header.
    static double expandedHeight() { return 132 + 72 * (UiText::scale() - 1); }
    double collapsedHeight() const { return collapsing_ ? 64 : 56; }
    double fullHeight() const { return collapsing_ ? expandedHeight() : 56; }
    void setOffset(int offset)
    {
        offset_ = offset;
        // The header loses one unit of height for each unit scrolled and stops at the collapsed
        // height: from 132, an offset of 40 gives 92, and from 68 on it stays at 64. On wide
        // windows both heights are 56, so the bar does not change.
        const int h = int(std::ceil(std::max(collapsedHeight(), fullHeight() - offset)));
        setFixedHeight(h);
        // Placed here directly as well as on a resize, because the height set above decides
        // whether the brand shows, and a widget that is not visible yet gets its resize event
        // later.
        place();
        // On wide windows the height stays at 56 while the fill depends on the offset, so no
        // resize would bring about the repaint.
        update();
    }
    // The artwork, motto and slogan show while the header stands open.
    bool showsBrand() const { return collapsing_ && height() >= collapsedHeight() + 36; }

protected:
    // Catches changes of width, which do not pass through setOffset but move the title, the slogan
    // and the motto.
    void resizeEvent(QResizeEvent*) override { place(); }
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The brand needs a height of 100, so at the normal text scale it goes once the list has
        // scrolled more than 32, and from then on the header is filled so that the list does not
        // show through behind the title. The wide bar is filled from the first unit scrolled.
        // Until then nothing is painted here.
        const bool scrolledUnder = collapsing_ ? !showsBrand() : offset_ > 0;
        if (scrolledUnder) {
            p.fillRect(rect(), t.scheme.surface);
            return;
        }
    }

private:
    void place()
    {
        // Visibility comes first and the title second. Both ask showsBrand, so the title moves
        // into the collapsed position in the same pass in which the slogan and the artwork
        // disappear.
        showBrandLayers();
        placeTitle();
    }

    // The artwork, the slogan and the motto stand only while the header is open.
    void showBrandLayers()
    {
        // The three layers are null on wide windows, hence the tests. The artwork and the motto
        // cover the whole header, while the slogan gets its place from placeTitle.
        if (artwork_) {
            artwork_->setVisible(showsBrand());
            artwork_->setGeometry(rect());
        }
        if (slogan_)
            slogan_->setVisible(showsBrand());
        if (motto_) {
            // The motto needs more than an open header: a text scale under 1.4, a width over 350
            // and a theme that shows its artwork. Larger text or a narrow header would push the
            // tilted lines into the rest.
            motto_->setVisible(showsBrand() && UiText::scale() < 1.4 && width() > 350
                               && ambientOf(AppTheme::of(this)).artworkOpacity > 0);
            motto_->setGeometry(rect());
        }
    }

    // The title over the slogan at the bottom while open, else centred in the collapsed bar.
    void placeTitle()
    {
        const int side = WindowClass::of(this).sidePadding();
        // Kept at zero or more, since the header can be laid out before it has a real width and
        // twice the padding would then exceed it.
        const int w = std::max(0, width() - 2 * side);
        const int titleHeight = title_->sizeHint().height();
        // The slogan is used here without a null test. That holds because showsBrand is true only
        // for a collapsing header, and the constructor gives each of those a slogan.
        if (showsBrand()) {
            const int sloganHeight = slogan_->sizeHint().height();
            const int bottom = height() - 12;
            // Worked upwards from 12 above the bottom: with a height of 132 and a slogan of 16,
            // the slogan starts at 104, and a title of 28 starts 2 higher up at 74. While the
            // header shrinks, both move up with its lower edge.
            slogan_->setGeometry(side, bottom - sloganHeight, w, sloganHeight);
            // The title is only as wide as it asks to be, so a tap beside the name does not open
            // the store switch; a long name is held to the padded width.
            title_->setGeometry(side, bottom - sloganHeight - 2 - titleHeight, std::min(w, title_->sizeHint().width()),
                                titleHeight);
        } else {
            const int h = int(collapsedHeight());
            // The title is centred in the lowest 64 of the header, not in its whole height. At a
            // height of 92 with a title of 28 this gives 28 + 18 = 46, and at 64 it gives 18, so
            // the title glides into its final place.
            title_->setGeometry(side, height() - h + (h - titleHeight) / 2, std::min(w, title_->sizeHint().width()),
                                titleHeight);
        }
    }

    bool collapsing_;
    // The last scroll position. Only the wide bar's painting reads it; the collapsing header goes
    // by its height.
    int offset_ = 0;
    ShopTitleButton* title_ = nullptr;
    BrandArtwork* artwork_ = nullptr;
    QLabel* slogan_ = nullptr;
    BrandMotto* motto_ = nullptr;
};

// Tab in the modern look reads as the page does: the store title (built with the header, after the
// list), the reports button and the figures (rebuilt on every load), then the rest as built.
void orderModernFocus(QWidget* page)
{
    FocusWalk::orderChain(page, [](const QWidget* w) -> std::pair<int, int> {
        // The order hangs on object names, so renaming the title, the reports button or the figure
        // tiles moves them in the Tab order.
        const QString name = w->objectName();
        if (name == u"shop-home-switch-shop")
            return {0, 0};
        if (name == u"shop-reports-button")
            return {1, 0};
        // Figures are recognised by the start of their name, so a new one has to begin the same
        // way to come before the rest. Widgets that share a rank keep the order in which they were
        // built.
        return {name.startsWith(u"shop-stat-") ? 2 : 3, 0};
    });
}

// The header follows the list's viewport: as wide as it, over its top.
struct HeaderFollow : QObject
{
    // The stack is the parent, so this filter goes away together with the widget it watches and
    // needs no other owner.
    HeaderFollow(QWidget* stack, QScrollArea* scroll, ModernHeader* header)
        : QObject(stack), scroll_(scroll), header_(header)
    {
        stack->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The header is in no layout, so nothing else gives it a width. It takes the viewport's
        // width and not the stack's, which leaves the scroll bar uncovered, and keeps its own
        // height, which belongs to setOffset.
        if (e->type() == QEvent::Resize || e->type() == QEvent::Show)
            header_->setGeometry(0, 0, scroll_->viewport()->width(), header_->height());
        // The event is only observed; returning true would keep the stack from handling its own
        // resize.
        return false;
    }
    QScrollArea* scroll_;
    ModernHeader* header_;
};

// The sections span the window inside its side padding.
QScrollArea* shopScroll(QWidget* column)
{
    QScrollArea* scroll = PageBody::scrolling(column, QWIDGETSIZE_MAX);
    scroll->setObjectName(u"shop-scroll"_s);
    // It scrolls even when everything fits.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return scroll;
}

// A section's heading in the modern look.
QLabel* modernHeading(const QWidget* page, const QString& text, const QString& key)
{
    const AppTheme& t = AppTheme::of(page);
    return UiText::label(text, UiText::withWeight(t.textTheme.titleMedium, 700), t.scheme.onSurface, key,
                         {.plain = true});
}

// The accent colours both the icon and the value. The tap handlers guard the page, as a tile is
// replaced on each load and belongs to the grid, not to the page's own state.
QWidget* figureTile(ShopPage* page, const ShownFigure& f, const QColor& accent)
{
    QPointer<ShopPage> self = page;
    // Looked up by the figure's number, so the order here must be that of the figure texts: day
    // sales, expense, recharge, member sales, balance. Swapping two would open the wrong detail
    // for a tile without any error.
    const QList<std::function<void()>> taps = {
        [self] { self ? self->openDaySale() : void(); },     [self] { self ? self->openShopExpense() : void(); },
        [self] { self ? self->openVipRecharge() : void(); }, [self] { self ? self->openVipSale() : void(); },
        [self] { self ? self->openGain() : void(); },
    };
    // Empty when there are no texts yet. The masked text shown in place of a figure is compared
    // below, so that the tile does not treat it as an amount of money.
    const QString text = page->figureTexts().value(int(f.figure));
    auto* tile = new StatTile({.label = L10n::text(f.zh, f.zhHant, f.en),
                               .value = text,
                               .onTap = taps.value(int(f.figure)),
                               .money = text != ShopRequests::kMasked,
                               .icon = UiGlyphs::icon(f.icon, accent, 20),
                               .valueColor = accent});
    tile->setObjectName(f.key);
    tile->setFocusPolicy(Qt::StrongFocus);
    tile->setCursor(Qt::PointingHandCursor);
    return tile;
}

// Five tiles a row where they fit, each at least as wide as the widest figure needs.
AdaptiveGrid* figuresGrid(ShopPage* page, const AppTheme& theme, bool wide)
{
    const QFont valueFont = UiText::font(theme, wide ? theme.textTheme.headlineMedium : theme.textTheme.headlineSmall);
    // The longest figure is measured in the font chosen for this window, so one long amount widens
    // all the tiles and may reduce how many stand in a row.
    double widest = 0;
    for (const QString& text : page->figureTexts())
        widest = std::max(widest, QFontMetricsF(valueFont).horizontalAdvance(text));
    auto* grid = new AdaptiveGrid(
        {.spacing = 12, .runSpacing = 12, .equalHeight = true, .minTileWidthOf = [widest](double width) {
             // The largest of three wishes. In a width of 1000 the middle one gives 190.3, and
             // five such tiles with four gaps take 999.5, so the 0.1 taken off each leaves some
             // slack for rounding. In a width of 600 it gives only 110.3, so 150 rules: three
             // tiles take 474 and four would need 636. A long figure can ask for more through the
             // last one.
             return std::max({150.0, (width + 12) / 5 - 12.1, widest + 88});
         }});
    grid->setObjectName(u"shop-figures-grid"_s);
    // Given out in the order the figures are shown, not by their number, so reordering the shown
    // figures also changes their colours. The remainder below starts over if there are ever more
    // than five.
    const QColor accents[] = {theme.scheme.primary, theme.scheme.tertiary, theme.scheme.secondary,
                              semanticColorsOf(theme).success, theme.scheme.error};
    int n = 0;
    for (const ShownFigure& f : shownFigures())
        grid->addTile(figureTile(page, f, accents[n++ % 5]));
    return grid;
}

// A reload replaces the tiles: the keyboard keeps its place on the same figure.
void fillFigures(ShopPage* page, QWidget* holder, QVBoxLayout* holderBox)
{
    // Noted before the old tiles go, as hiding the focused one moves the focus away. The object
    // name is kept and not the pointer, since the tile itself is about to be deleted. Focus
    // anywhere outside the holder gives an empty key and is left alone.
    const QWidget* focused = QApplication::focusWidget();
    const QString focusedKey = focused && holder->isAncestorOf(focused) ? focused->objectName() : QString();
    while (QLayoutItem* item = holderBox->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden at once, because deleteLater removes the tile only when control is back in
            // the event loop, and until then it would show among the new ones.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the layout item over to the caller. Deleting it frees the item only; the
        // tile it pointed to is deleted separately.
        delete item;
    }
    // Theme and window class are asked for again on each refill, so a reload picks up a change of
    // either.
    AdaptiveGrid* grid = figuresGrid(page, AppTheme::of(holder), WindowClass::of(holder).isWide());
    holderBox->addWidget(grid);
    // New tiles join the end of the focus chain; the page puts them back in reading order.
    orderModernFocus(page);
    // Only the new grid is searched, because the old tiles still exist under the same names until
    // they are deleted. This comes after the reordering, so the focus lands in a chain that is
    // already right.
    for (QWidget* tile : grid->tiles())
        if (!focusedKey.isEmpty() && tile->objectName() == focusedKey)
            tile->setFocus(Qt::OtherFocusReason);
}

// Today's figures: the heading with the reports button, and the tiles, filled on every load.
QWidget* figuresSection(ShopPage* page, std::function<void()>& refill)
{
    QPointer<ShopPage> self = page;
    QWidget* heading =
        PageLayout::row({modernHeading(page, L10n::text(u"今日概况"_s, u"今日概況"_s, u"Today's overview"_s),
                                       u"shop-figures-heading"_s),
                         PageLayout::stretch(), reportsButton({}, [self] { self ? self->openGain() : void(); })});
    // The holder stays for the life of the section and only its contents are exchanged, so a
    // reload does not disturb the heading or the sections below.
    auto* holder = new QWidget;
    holder->setObjectName(u"shop-figures"_s);
    auto* holderBox = new QVBoxLayout(holder);
    holderBox->setContentsMargins(0, 0, 0, 0);
    auto* section = new QWidget;
    section->setObjectName(u"shop-figures-section"_s);
    PageLayout::column({heading, holder}, Gap::card, PageLayout::Inset::none, section);
    // Stored and not run, so the section has no tiles until the first call. It keeps plain
    // pointers to the holder and its layout, so it may be called only while this section exists;
    // the next build of the content replaces it.
    refill = [self, holder, holderBox] {
        if (self)
            fillFigures(self, holder, holderBox);
    };
    return section;
}

// The two quick actions, always side by side.
QWidget* quickSection(ShopPage* page, bool keyTexts)
{
    QPointer<ShopPage> self = page;
    // A least width of 1 means that two columns fit at practically any width, and the limit of two
    // stops the grid there.
    auto* grid = new AdaptiveGrid({.minTileWidth = 1, .spacing = 16, .runSpacing = 16, .maxColumns = 2});
    grid->setObjectName(u"shop-quick-grid"_s);
    auto* recharge =
        new QuickCard(Glyph::ticket, rechargeShownTitle(),
                      L10n::text(u"便捷会员储值"_s, u"便捷會員儲值"_s, u"Easy member recharges"_s), rechargeLabel(),
                      u"Ctrl+1"_s, keyTexts, [self] { self ? self->openCard(0, self) : void(); });
    auto* checkout = new QuickCard(
        Glyph::shop, checkoutLabel(), L10n::text(u"快速收银结账"_s, u"快速收銀結帳"_s, u"Quick checkout"_s),
        checkoutLabel(), u"Ctrl+2"_s, keyTexts, [self] { self ? self->openCard(1, self) : void(); });
    // The index in the name is the one passed to openCard: 0 for the recharge and 1 for the
    // checkout, matching Ctrl+1 and Ctrl+2.
    recharge->setObjectName(u"shop-shortcut-0"_s);
    checkout->setObjectName(u"shop-shortcut-1"_s);
    grid->addTile(recharge);
    grid->addTile(checkout);
    return PageLayout::column(
        {modernHeading(page, L10n::text(u"快捷操作"_s, u"快速操作"_s, u"Quick actions"_s), u"shop-quick-heading"_s),
         grid},
        Gap::card);
}

// Both lines wrap, so in a narrow card the text grows downwards and does not force the card wider.
QWidget* supportTexts(const AppTheme& t)
{
    QLabel* head = UiText::label(
        L10n::text(u"有问题，随时联系我们"_s, u"有問題，隨時聯繫我們"_s, u"Questions? We are here to help"_s),
        UiText::withWeight(t.textTheme.titleSmall, 600), t.scheme.onSurface, {}, {.wrap = true, .plain = true});
    QLabel* line = UiText::label(
        L10n::text(u"在线客服，为您提供帮助"_s, u"線上客服，為您提供幫助"_s, u"Contact our customer support team"_s),
        t.textTheme.bodySmall, t.scheme.onSurfaceVariant, {}, {.wrap = true, .plain = true});
    return PageLayout::column({head, line}, Gap::hair);
}

// Both colours are given as functions of the widget, so they can be asked for again under another
// theme, unlike the fixed inks of the labels beside the button.
QWidget* supportButton(ShopPage* page)
{
    auto* button =
        new PaintedButton(L10n::text(u"联系客服"_s, u"聯繫客服"_s, u"Contact support"_s),
                          PaintedButton::outlinedLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; },
                                                      [](const QWidget* w) { return AppTheme::of(w).scheme.outline; }));
    button->setObjectName(u"shop-support-button"_s);
    QPointer<ShopPage> self = page;
    QObject::connect(button, &QPushButton::clicked, page, [self] {
        if (self)
            launchDetached([self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->contactCustomerService();
            });
    });
    return button;
}

// Contact support: texts and button side by side when there is room.
QWidget* supportCard(ShopPage* page, int side)
{
    const AppTheme& t = AppTheme::of(page);
    auto* card = new ShopCard;
    card->setObjectName(u"shop-support-card"_s);
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::card, page));
    grid->setHorizontalSpacing(PageLayout::spacingOf(Gap::card, page));
    grid->setVerticalSpacing(PageLayout::spacingOf(Gap::item, page));
    auto* icon = new QLabel;
    // Drawn at the page's pixel ratio, so the icon stays sharp on high-density screens.
    icon->setPixmap(UiGlyphs::pixmap(Glyph::support, t.scheme.primary, 28, page->devicePixelRatioF()));
    grid->addWidget(icon, 0, 0, Qt::AlignTop);
    grid->addWidget(supportTexts(t), 0, 1);
    // Where it goes is settled once, from the page's width, because the card has no width of its
    // own yet. With a side padding of 16, a page of 360 leaves 328 and gets one row, while a page
    // of 320 leaves 288 and puts the button under the texts. A later change of width needs a
    // rebuild to move it.
    QWidget* button = supportButton(page);
    // Wide enough: one row; else the button under the texts.
    if (page->width() - 2 * side > 300 && UiText::scale() < 1.4)
        grid->addWidget(button, 0, 2, Qt::AlignVCenter);
    else
        grid->addWidget(button, 1, 1, Qt::AlignLeft);
    // The text column takes the spare width; without this the icon's column would share in it and
    // the texts would start further in.
    grid->setColumnStretch(1, 1);
    return card;
}

// The company's broadcast, only when there is one.
QWidget* broadcastCard(const QWidget* page)
{
    // Null for an empty text. The caller passes the result on as it is, and the column leaves a
    // null part out along with its gap.
    const QString said = Session::instance().loginModelOrEmpty().Broadcast();
    if (said.isEmpty())
        return nullptr;
    const AppTheme& t = AppTheme::of(page);
    auto* icon = new QLabel;
    icon->setPixmap(UiGlyphs::pixmap(Glyph::list, t.scheme.tertiary, 24, page->devicePixelRatioF()));
    auto* card = new ShopCard;
    card->setObjectName(u"shop-broadcast"_s);
    // The text takes all the width beside the icon, which stays at the top next to the first line
    // of a long message.
    PageLayout::row(
        {PageLayout::part(icon, 0, Qt::AlignTop), PageLayout::part(broadcastText(t, said, t.scheme.onSurface), 1)},
        Gap::item, PageLayout::Inset::card, card);
    return card;
}

QWidget* menuEntry(ShopPage* page, const NavEntry& entry, bool english, bool tertiary)
{
    QPointer<ShopPage> self = page;
    // The tap handler needs the tile it belongs to, which is not built yet when the handler is
    // written. The holder is shared between them and filled straight afterwards.
    auto from = std::make_shared<QPointer<QWidget>>();
    auto* tile = new MenuTile({.image = shopNavImage(entry.id),
                               .title = entry.title(L10n::current()),
                               .style = AppTheme::of(page).textTheme.labelLarge,
                               .wrap = english,
                               .tertiary = tertiary,
                               .onTap = [self, from, entry] { self ? self->openEntry(*from, entry) : void(); }});
    *from = tile;
    tile->setObjectName(u"shop-menu-entry-"_s + entry.id);
    // Names the first widget inside the icon box after its image. It is used without a test, so
    // the tile must have put a widget there by the time its constructor returns.
    tile->iconBox()->findChild<QWidget*>()->setObjectName(u"shop-icon-"_s + shopNavImage(entry.id));
    return tile;
}

QWidget* menuSection(ShopPage* page, const QString& key, const QString& title, const QList<NavEntry>& entries,
                     bool tertiary)
{
    const AppTheme& t = AppTheme::of(page);
    const bool english = MenuTile::englishInForce();
    // All the titles are collected first, because the least width has to suit the whole grid and
    // not a single tile.
    QStringList titles;
    for (const NavEntry& e : entries)
        titles << e.title(L10n::current());
    const double least = MenuTile::leastWidth(titles, UiText::font(t, t.textTheme.labelLarge), english, 8, 96);
    auto* tiles = new AdaptiveGrid({.minTileWidth = least, .spacing = 4, .runSpacing = 12});
    for (const NavEntry& e : entries)
        tiles->addTile(menuEntry(page, e, english, tertiary));
    // The card gets no margin of its own, since the grid around the sections already spaces them.
    auto* card = new SectionCard({.title = title, .margin = QMargins()});
    card->setObjectName(key);
    card->addChild(PageLayout::column({tiles}, Gap::none, PageLayout::Inset::page));
    return card;
}

// The two grids of entries, side by side where two of 420 fit.
QWidget* menuSections(ShopPage* page)
{
    auto* sections = new AdaptiveGrid({.spacing = 24, .runSpacing = 24, .minTileWidthOf = [](double width) {
                                           // Half the width less the gap, but at least 420. A
                                           // width of 900 gives 438, and two of those with the gap
                                           // fill it exactly; a width of 800 gives 420, two would
                                           // need 864, and the sections stand one above the other.
                                           return std::max(420.0, (width - 24) / 2);
                                       }});
    sections->setObjectName(u"shop-menu-sections"_s);
    sections->addTile(menuSection(page, u"shop-menu-section-daily"_s,
                                  L10n::text(u"日常管理"_s, u"日常管理"_s, u"Daily management"_s),
                                  shopDailyNavEntries(), false));
    sections->addTile(
        menuSection(page, u"shop-menu-section-marketing"_s, marketingTitle(), shopMarketingNavEntries(), true));
    return sections;
}

// Returned without a parent; the header takes it over in its constructor.
ShopTitleButton* shopTitle(ShopPage* page)
{
    const AppTheme& t = AppTheme::of(page);
    QPointer<ShopPage> self = page;
    return new ShopTitleButton(Session::instance().loginModelOrEmpty().ShopName(),
                               UiText::withWeight(t.textTheme.titleLarge, 700), [self] {
                                   if (self)
                                       launchDetached([self]() -> QCoro::Task<void> {
                                           if (self)
                                               co_await self->switchShop();
                                       });
                               });
}

// The list scrolls under the header, which stands over its top and collapses as it scrolls.
QWidget* modernFrame(ShopPage* page, QWidget* column, bool collapsing)
{
    QScrollArea* scroll = shopScroll(column);
    auto* stack = new QWidget;
    auto* stackBox = new QVBoxLayout(stack);
    stackBox->setContentsMargins(0, 0, 0, 0);
    // Only the list goes into the layout and fills the stack. The header is a child of the stack
    // outside the layout, which is what lets it lie over the list.
    stackBox->addWidget(scroll);
    auto* header = new ModernHeader(collapsing, shopTitle(page), stack);
    // Keeps the header above the list, which would otherwise cover it wherever the stacking order
    // put the list on top.
    header->raise();
    new HeaderFollow(stack, scroll, header);
    // The header is the context object, so the connection ends with it and the plain pointers are
    // not used afterwards.
    QObject::connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, header, [header, scroll](int v) {
        // The offset comes first because it changes the height that the next line reads. The other
        // way round, the header would be laid out with the height of the previous scroll step.
        header->setOffset(v);
        header->setGeometry(0, 0, scroll->viewport()->width(), header->height());
    });
    NavScaffoldOptions o;
    o.title = Session::instance().loginModelOrEmpty().ShopName();
    o.body = stack;
    // An empty bar of height 0 is handed to the scaffold, so the header in the stack is the one
    // that shows.
    o.topBar = new QWidget;
    o.topBar->setFixedHeight(0);
    o.showBack = false;
    return new NavScaffold(o);
}

// Room for the header that stands over the top of the list.
QWidget* headerSpace(bool collapsing)
{
    auto* space = new QWidget;
    space->setObjectName(u"shop-brand-header-space"_s);
    // Must equal the header's full height at offset 0, or the first section would start under the
    // header or leave a gap. As the list scrolls by 30, the space's end moves from 132 to 102 and
    // the header shrinks to 102 as well, so the two edges travel together until the header stops
    // at 64.
    space->setFixedHeight(int(std::ceil(collapsing ? ModernHeader::expandedHeight() : 56)));
    return space;
}

} // namespace
} // namespace ShopParts

// The parts in the braces are built from left to right, and orderModernFocus leaves the widgets it
// does not name in that order, so moving a section also moves it for the Tab key. Building the
// figures section replaces refillFigures_, which has to be called afterwards to fill in the tiles.
// keyTexts_ is read here once, so a change of it shows only on newly built cards.
QWidget* ShopPage::modernContent()
{
    using namespace ShopParts;
    const WindowClass wc = WindowClass::of(this);
    // One flag serves both the space and the header. If they disagreed, the space would keep 56
    // free for a header of 132, or the reverse.
    const bool collapsing = !wc.isWide();
    // A section the shop does not offer is absent (a null part).
    QWidget* column =
        PageLayout::column({headerSpace(collapsing), figuresSection(this, refillFigures_),
                            quickSection(this, keyTexts_), supportCard(this, wc.sidePadding()), broadcastCard(this),
                            menuSections(this), PageLayout::stretch(), PageLayout::space(Gap::loose)},
                           Gap::loose);
    column->setObjectName(u"shop-brand-page-background"_s);
    return modernFrame(this, column, collapsing);
}
