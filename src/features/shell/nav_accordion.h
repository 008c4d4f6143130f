#pragma once

#include "core/ui/theme/theme_follower.h"
#include "core/utils/queued_once.h"
#include "features/shell/nav_registry.h"

#include <QHash>
#include <QList>
#include <QScrollArea>
#include <optional>

class QVBoxLayout;
class NavGroupRow;

// The sidebar's groups as expandable rows. At most one row is open; the group of the current tab
// is highlighted; opening a group of another tab switches the shell to it, and a change of tab
// opens that tab's first group.
class NavAccordion : public QScrollArea
{
    Q_OBJECT
public:
    NavAccordion(QList<NavGroup> groups, QString currentTab, QWidget* parent = nullptr);
    ~NavAccordion() override;

    // Rebuilds the rows (new language, new entries); which row is open stays.
    void setGroups(QList<NavGroup> groups);
    // The shell's tab changed.
    void setCurrentTab(const QString& tab);

    const QList<NavGroup>& groups() const { return groups_; }
    QString currentTab() const { return currentTab_; }
    std::optional<QString> highlightedId() const;
    std::optional<QString> selectedGroupId() const { return selectedGroupId_; }
    bool isExpanded(const QString& groupId) const { return expanded_.value(groupId, false); }
    QStringList expandedIds() const;

    // What a tap on a group's row does: toggles a row with entries, selects a row without.
    void activateGroup(const QString& groupId);

signals:
    void selectTab(const QString& tab);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void refreshRows();
    // Rows that move under a still pointer (a scroll, a group opening) keep the hover they had
    // until the pointer moves; a move where the pointer stands hands it to the row now under it.
    void refreshHover();
    void onExpansionChanged(const NavGroup& group, bool expanded);
    void onSingleTap(const NavGroup& group);
    void collapseOthers(const QString& groupId);
    void revealRow(const QString& groupId);
    void selectTabOf(const NavGroup& group);
    const NavGroup* group(const QString& id) const;
    const NavGroup* firstGroupOfTab(const QString& tab) const;

    QList<NavGroup> groups_;
    QString currentTab_;
    QHash<QString, bool> expanded_; // a row's expansion, made on first use
    std::optional<QString> selectedGroupId_;
    std::optional<QString> initialGroupId_;
    QWidget* content_ = nullptr;
    QueuedOnce hoverLater_;
    QVBoxLayout* column_ = nullptr;
    QList<NavGroupRow*> rows_;
    std::shared_ptr<bool> alive_;
};

// The large-window sidebar: the application title, the accordion and the account footer.
class AccordionSidebar : public ThemeFollower<QWidget>
{
    Q_OBJECT
public:
    AccordionSidebar(QList<MainTabItem> items, int selectedIndex, QWidget* parent = nullptr);

    void setSelectedIndex(int index);
    NavAccordion* accordion() const { return accordion_; }

signals:
    void selected(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    void applyTheme() override;
    void retranslate();

    QList<MainTabItem> items_;
    int selected_;
    class QLabel* brand_ = nullptr;
    NavAccordion* accordion_ = nullptr;
};
