#pragma once

// The shell area holds the signed-in window: the tabs and their bars, the sidebar and its groups,
// the account sheet and footer, the pages each menu row opens and the notice of pages not built
// yet. This file is the window's root page, the tabs.

#include "core/ui/nav/app_page.h"
#include "core/ui/theme/theme_follower.h"
#include "features/shell/main_tab.h"
#include "features/shell/shell_bars.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <qcoro/qcorotask.h>

class LifecycleVisibility;
class QHBoxLayout;
class QStackedWidget;
class QVBoxLayout;
class AccordionSidebar;

// The frame the signed-in user works in: one tab per area (trade type "1" has no stock), each
// tab's root page made when the tab is first shown and kept after, and the navigation laid out by
// UI style and window width: classic bottom bar, modern bottom bar, rail, or the sidebar.
class MainTabsPage : public ThemeFollower<AppPage>
{
    Q_OBJECT
public:
    explicit MainTabsPage(QWidget* parent = nullptr);
    ~MainTabsPage() override;
    QString routeName() const override { return QStringLiteral("MainTabsPage"); }

    static QList<MainTabItem> itemsFor(const QString& tradeType);
    // A new root page of a tab.
    static AppPage* pageFor(MainTab tab);
    // The class name of a tab's root page, as presence reports it.
    static QString rootPageName(MainTab tab);

    MainTab currentTab() const { return currentTab_; }
    const QList<MainTabItem>& allItems() const { return allItems_; }
    // All items but "me": the destinations of the bars and the sidebar.
    QList<MainTabItem> visibleItems() const;
    void select(MainTab tab);
    bool isLoaded(MainTab tab) const { return loadedTabs_.contains(tab); }
    // The root page shown in a tab, once made (the dashboard once the permissions have loaded).
    AppPage* rootPage(MainTab tab) const;
    ShellNavKind navKind() const { return navKind_; }
    QWidget* sideNavigation() const { return sideNav_; }
    QWidget* bottomBar() const { return bottomBar_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyTheme() override;
    void buildStack();
    void ensureRootPage(MainTab tab);
    void showDashboard();
    QCoro::Task<void> waitForPermissionsThenDashboard();
    void applyNavigation(bool force = false);
    void syncSelection();
    void reportPresence();
    int visibleIndexOf(MainTab tab) const;
    int stackIndexOf(MainTab tab) const;

    QList<MainTabItem> allItems_;
    MainTab currentTab_ = MainTab::dashboard;
    QSet<MainTab> loadedTabs_;
    QHash<MainTab, LifecycleVisibility*> holders_;
    QHash<MainTab, QPointer<AppPage>> pages_;
    QPointer<QWidget> dashboardWait_;
    bool permissionsDone_ = false;

    QVBoxLayout* column_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* sideNav_ = nullptr;
    QWidget* sideBorder_ = nullptr;
    QWidget* bottomBar_ = nullptr;
    ShellNavKind navKind_ = ShellNavKind::classicBar;
    bool navBuilt_ = false;
};
