#pragma once

// The body of a function menu page (the stock hub, the report menu): titled sections of icon
// tiles, two sections side by side once two 420-wide ones fit. A tile opens its entry through its
// permission gate. It builds itself again on a language or style change, so titles and
// tile widths follow at once.

#include "core/ui/adaptive/page_layout.h"
#include "core/ui/nav/app_page.h"
#include "shared/nav/nav_entry.h"

#include <QMargins>
#include <QWidget>

class QVBoxLayout;

struct MenuHubItem
{
    QString image; // app image of the tile
    QString key; // object name of the tile
    NavEntry entry;
    qint64 badge = 0; // a count over the picture when above 0
    QString iconKey; // object name of the picture box; empty: none
};

struct MenuHubSection
{
    QString key; // object name of the section's card
    NavTitle title;
    QList<MenuHubItem> items;
    NavTitle description; // a line under the title in the modern look; empty: none
};

// What tells the two menus apart.
struct MenuHubLook
{
    bool classicColumn = false; // classic: the sections one under another, whatever the width
    double maxWidth = 0; // 0: the full width
    int modernTop = 12, modernBottom = 12;
    double pad = 8; // added to the widest title piece
    double modernFloor = 96, classicFloor = 74;
    bool classicBodyStyle = true; // classic titles measured in bodyMedium, else labelLarge
    bool classicQuarter = true; // classic tiles at least a quarter of the section wide
    bool classicImageButton = false; // classic tiles are image-and-label buttons
    bool wrapOnlyEnglish = true; // else modern titles wrap in every language
    int modernSpacing = 4, classicSpacing = 0;
    QMargins classicGridInset = PageLayout::inset(PageLayout::Gap::tight, PageLayout::Gap::item);
};

class MenuHubBody : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kSectionMinWidth = 420;
    static constexpr double kSectionSpacing = 24;

    MenuHubBody(std::function<QList<MenuHubSection>()> sections, MenuHubLook look, QWidget* parent = nullptr);

    // The least tile width of a section's titles in the style in force.
    double tileWidth(const MenuHubSection& section) const;
    // Builds the sections again, for counts that changed.
    void rebuild() { build(); }

protected:
    bool event(QEvent* event) override;

private:
    void build();
    QWidget* sectionCard(const MenuHubSection& section);

    std::function<QList<MenuHubSection>()> sections_;
    MenuHubLook look_;
    QVBoxLayout* column_ = nullptr;
    QWidget* content_ = nullptr;
    bool classic_ = false;
};

// A menu page: the standard chrome without a back button, titled, over a MenuHubBody.
class MenuHubPage : public AppPage
{
    Q_OBJECT
public:
    MenuHubPage(NavTitle title, std::function<QList<MenuHubSection>()> sections, MenuHubLook look,
                QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    NavTitle title_;
    class NavScaffold* scaffold_ = nullptr;
};
