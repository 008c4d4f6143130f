/*
 * Builds a menu page out of sections of tiles and opens the chosen entry on a tap. MenuHubPage
 * supplies the titled frame and puts a MenuHubBody inside it. The body asks a callback for its
 * sections, turns each into a card with a tile grid, and puts the cards in a scrolling outer grid.
 * A language change or a switch between the classic and modern styles rebuilds the whole content,
 * so nothing may keep pointers to old tiles. The style is read once at the start of a build and
 * shared through classic_.
 */
#include "shared/nav/menu_hub.h"

#include "core/l10n/l10n.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/count_badge.h"
#include "core/ui/controls/menu_tile.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/image_label_button.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_style_probe.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Inset;

namespace {

// Tiles at least a given width, or a quarter of the section's width when that is more.
AdaptiveGrid* tileGrid(double least, bool quarter, double spacing, double runSpacing)
{
    // With quarter set, the minimum follows the width: for a least of 120, a width of 800 gives
    // max(120, 200) = 200, and a width of 400 gives max(120, 100) = 120. The lambda copies least
    // because it runs after this function has returned.
    AdaptiveGrid::Options o{.spacing = spacing, .runSpacing = runSpacing};
    if (quarter)
        o.minTileWidthOf = [least](double width) { return std::max(least, width / 4.0); };
    else
        o.minTileWidth = least;
    return new AdaptiveGrid(o);
}

} // namespace

MenuHubBody::MenuHubBody(std::function<QList<MenuHubSection>()> sections, MenuHubLook look, QWidget* parent)
    : QWidget(parent), sections_(std::move(sections)), look_(look)
{
    setObjectName(u"MenuHubBody"_s);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    // Comes last because build() adds its content to column_.
    build();
}

bool MenuHubBody::event(QEvent* event)
{
    // classic_ still holds the style of the last build, so a theme change that keeps the style
    // does not trigger a rebuild.
    const bool styleChanged = isThemeChange(event) && UiStyleProbe::isClassic(this) != classic_;
    if (event->type() == QEvent::LanguageChange || styleChanged)
        build();
    // The base call comes after the rebuild; Qt passes a language change on to child widgets
    // there, so the new content receives it too.
    return QWidget::event(event);
}

// Measures all titles of the section together, giving its tiles one common minimum width. The text
// style must be chosen as in sectionCard(), or the width would be measured in a font the tiles do
// not use.
double MenuHubBody::tileWidth(const MenuHubSection& section) const
{
    const AppTheme& t = AppTheme::of(this);
    const bool classic = UiStyleProbe::isClassic(this);
    const TextStyle style = classic && look_.classicBodyStyle ? t.textTheme.bodyMedium : t.textTheme.labelLarge;
    QStringList titles;
    for (const MenuHubItem& item : section.items)
        titles << item.entry.title(L10n::current());
    return MenuTile::leastWidth(titles, UiText::font(t, style), MenuTile::englishInForce(), look_.pad,
                                classic ? look_.classicFloor : look_.modernFloor);
}

// Relies on classic_ being current, so build() sets it first. The card is returned without a
// parent, and the caller must place it.
QWidget* MenuHubBody::sectionCard(const MenuHubSection& section)
{
    const AppTheme& t = AppTheme::of(this);
    const bool english = MenuTile::englishInForce();
    auto* card = new SectionCard({.title = section.title(L10n::current()), .margin = QMargins()});
    card->setObjectName(section.key);
    if (!classic_ && section.description) {
        auto* line = new QLabel(section.description(L10n::current()));
        line->setObjectName(section.key + u"-description"_s);
        line->setWordWrap(true);
        line->setContentsMargins(PageLayout::marginsOf(Inset::page, this).left(), 0,
                                 PageLayout::marginsOf(Inset::page, this).right(), 0);
        UiText::apply(line, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
        card->addChild(line);
    }
    const double least = tileWidth(section);
    auto* grid = tileGrid(least, classic_ && look_.classicQuarter,
                          classic_ ? look_.classicSpacing : look_.modernSpacing, classic_ ? 8 : 12);
    const TextStyle style = classic_ && look_.classicBodyStyle ? t.textTheme.bodyMedium : t.textTheme.labelLarge;
    for (const MenuHubItem& item : section.items) {
        const QString title = item.entry.title(L10n::current());
        const NavEntry entry = item.entry;
        // The tile opens from its own context, so inside a pane the page opens in that pane.
        auto from = std::make_shared<QPointer<QWidget>>();
        // The tile does not exist yet when this lambda is made, so it shares a cell that is filled
        // once the tile is built. The QPointer turns null when the tile is destroyed, and a late
        // call then does nothing. The entry is copied because the section list is gone after the
        // build.
        const auto open = [from, entry] {
            if (*from)
                openNavEntry(*from, entry);
        };
        QWidget* tile = nullptr;
        if (classic_ && look_.classicImageButton) {
            auto* button = new ImageLabelButton(item.image, title, open);
            button->setToolTip(title);
            tile = button;
        } else {
            // English titles may wrap in any case; other languages wrap unless wrapOnlyEnglish is
            // set.
            tile = new MenuTile({.image = item.image,
                                 .title = title,
                                 .classic = classic_,
                                 .style = style,
                                 .wrap = english || !look_.wrapOnlyEnglish,
                                 .onTap = open});
        }
        *from = tile;
        tile->setObjectName(item.key);
        // The icon name and the badge need a MenuTile's icon box, so a tile that is not one skips
        // both.
        if (auto* menuTile = qobject_cast<MenuTile*>(tile)) {
            if (!item.iconKey.isEmpty())
                menuTile->iconBox()->setObjectName(item.iconKey);
            // Zero or a negative count shows no badge. A count of 3 also sets the accessible
            // description to "3".
            if (item.badge > 0) {
                new CountBadge(item.badge, menuTile->iconBox());
                menuTile->setAccessibleDescription(QString::number(item.badge));
            }
        }
        grid->addTile(tile);
    }
    auto* inset = new QWidget;
    auto* box = new QVBoxLayout(inset);
    box->setContentsMargins(classic_ ? look_.classicGridInset : PageLayout::marginsOf(Inset::page));
    box->addWidget(grid);
    card->addChild(inset);
    return card;
}

void MenuHubBody::build()
{
    // Must come first, since the spacing below and sectionCard() read it.
    classic_ = UiStyleProbe::isClassic(this);
    // Taking the old content out of the layout does not remove it as a child, so it is hidden at
    // once. Deletion is deferred so that an event still running in it can finish.
    if (content_) {
        column_->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    // One column when the classic look asks for it, otherwise two at most. Classic cards touch,
    // with no gap between them.
    auto* sectionsGrid = new AdaptiveGrid({.minTileWidth = kSectionMinWidth,
                                           .spacing = classic_ ? 0.0 : kSectionSpacing,
                                           .runSpacing = classic_ ? 0.0 : kSectionSpacing,
                                           .maxColumns = classic_ && look_.classicColumn ? 1 : 2});
    sectionsGrid->setObjectName(u"menu-hub-sections"_s);
    // The callback runs again on each build, so titles and badge counts are taken afresh.
    for (const MenuHubSection& section : sections_())
        sectionsGrid->addTile(sectionCard(section));
    auto* inner = new QWidget;
    auto* innerBox = new QVBoxLayout(inner);
    innerBox->setContentsMargins(0, classic_ ? 0 : look_.modernTop, 0, classic_ ? 0 : look_.modernBottom);
    innerBox->addWidget(sectionsGrid);
    // A maxWidth of 0 or less means no limit: 1e6 is passed instead, more than a window will
    // reach.
    QScrollArea* scroll = PageBody::scrolling(inner, look_.maxWidth > 0 ? look_.maxWidth : 1e6, !classic_);
    content_ = scroll;
    column_->addWidget(scroll);
}

// Keeps the title as a function, not as text, so that it can be asked again after a language
// change.
MenuHubPage::MenuHubPage(NavTitle title, std::function<QList<MenuHubSection>()> sections, MenuHubLook look,
                         QWidget* parent)
    : AppPage(parent), title_(std::move(title))
{
    NavScaffoldOptions o;
    o.title = title_(L10n::current());
    o.showBack = false;
    o.body = new MenuHubBody(std::move(sections), look);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scaffold_ = new NavScaffold(o);
    layout->addWidget(scaffold_);
}

bool MenuHubPage::event(QEvent* event)
{
    // Updates the frame's title; the body handles the same event for its own content. The pointer
    // is checked because the constructor sets scaffold_ near its end.
    if (event->type() == QEvent::LanguageChange && scaffold_)
        scaffold_->setTitle(title_(L10n::current()));
    return AppPage::event(event);
}
