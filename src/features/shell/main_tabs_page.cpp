/*
 * Runs the main shell: a stack with one holder per tab, beside or above a navigation widget chosen
 * by the interface style and the window class. A tap arrives as an index into the visible items,
 * becomes a tab, and select then switches the page, the lifecycle flags, the highlight and the
 * reported page name. Pages are made on the first visit and kept; the dashboard also waits for the
 * permission load. Stack positions count allItems_ while navigation positions count
 * visibleItems(), so an index of one kind must not be used as the other.
 */
#include "features/shell/main_tabs_page.h"
#include "features/me/my_page.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"
#include "core/l10n/s.h"
#include "core/session/session.h"
#include "core/session/session_permissions.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/nav/page_lifecycle.h"
#include "core/ui/retire_widget.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/utils/detached_task.h"
#include "features/dashboard/dashboard_page.h"
#include "features/reports/report_main_page.h"
#include "features/service/service_center_page.h"
#include "features/shell/nav_accordion.h"
#include "features/shell/nav_catalog.h"
#include "features/shell/unavailable_page.h"
#include "features/shop/shop_page.h"
#include "features/stock/stock_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The one-pixel line between the side navigation and the content.
class SideBorder : public QWidget
{
public:
    explicit SideBorder(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("app-side-nav-border"));
        setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The colour is looked up at every paint, so the line keeps no theme colour of its own
        // that could go stale.
        const ColorScheme& c = AppTheme::of(this).scheme;
        QPainter(this).fillRect(rect(),
                                ColorOps::orElse(c.outlineVariant, ColorOps::orElse(c.onBackground, c.onSurface)));
    }
};

// A spinner-like busy bar, centred, while the dashboard waits for the permissions.
QWidget* makeDashboardWait(QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("dashboard-permission-wait"));
    auto* layout = new QVBoxLayout(box);
    auto* bar = new QProgressBar(box);
    bar->setObjectName(QStringLiteral("dashboard-permission-progress"));
    // Equal limits of 0 put the bar in its busy state, which moves without showing a progress
    // value.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(160, 4);
    layout->addStretch(1);
    layout->addWidget(bar, 0, Qt::AlignCenter);
    layout->addStretch(1);
    return box;
}

// The sign-in page opens the shell by its route name.
[[maybe_unused]] const bool kShellRoute =
    PageRoutes::add(u"MainTabsPage"_s, [](const JsonMap&) -> AppPage* { return new MainTabsPage; });

} // namespace

QList<MainTabItem> MainTabsPage::itemsFor(const QString& tradeType)
{
    return mainTabItemsFor(tradeType);
}

// reportPresence passes these names to the navigator, so a changed name also changes the page
// reported there.
QString MainTabsPage::rootPageName(MainTab tab)
{
    switch (tab) {
    case MainTab::shop:
        return QStringLiteral("ShopPage");
    case MainTab::dashboard:
        return QStringLiteral("DashboardPage");
    case MainTab::service:
        return QStringLiteral("ServiceCenterPage");
    case MainTab::stock:
        return QStringLiteral("StockPage");
    case MainTab::report:
        return QStringLiteral("ReportMainPage");
    case MainTab::me:
        return QStringLiteral("MyPage");
    }
    return {};
}

// Makes a new page on each call, without a parent. ensureRootPage limits this to one page per tab
// and hands the page to the tab's holder.
AppPage* MainTabsPage::pageFor(MainTab tab)
{
    if (tab == MainTab::stock)
        return new StockPage;
    if (tab == MainTab::report)
        return new ReportMainPage;
    if (tab == MainTab::shop)
        return new ShopPage;
    if (tab == MainTab::dashboard)
        return new DashboardPage;
    if (tab == MainTab::service)
        return new ServiceCenterPage;
    if (tab == MainTab::me)
        return new MyPage;
    // The areas behind the other tabs are not built yet: each shows the notice in its page's place.
    const MainTabItem item = [tab] {
        for (const MainTabItem& i : mainTabItemsFor(QString()))
            if (i.tab() == tab)
                return i;
        return mainTabItemsFor(QString()).first();
    }();
    auto* page = new UnavailablePage(
        rootPageName(tab), [item](const S& s) { return item.localizedTitle(s); }, false);
    return page;
}

MainTabsPage::MainTabsPage(QWidget* parent) : ThemeFollower(parent)
{
    setObjectName(QStringLiteral("MainTabsPage"));
    // The trade type is read once here. The stack and the navigation both rest on this list, so a
    // later change of the session does not add or remove tabs in this page.
    allItems_ = itemsFor(Session::instance().loginModelOrEmpty().TradeType());
    loadedTabs_.insert(MainTab::dashboard);

    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    row_ = new QHBoxLayout;
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    column_->addLayout(row_, 1);
    stack_ = new QStackedWidget(this);
    stack_->setObjectName(QStringLiteral("main-tabs-content"));
    row_->addWidget(stack_, 1);
    // The stack must be filled before applyNavigation, which may call select and so needs the
    // holders.
    buildStack();

    applyNavigation(true);
    reportPresence();
    // The coroutine starts at once and carries on after this Task object is dropped; its own
    // guarded pointer covers a page that is destroyed first.
    [[maybe_unused]] auto waiting = waitForPermissionsThenDashboard();
}

// Runs without force, so a theme change replaces the navigation only when it leads to another
// kind.
void MainTabsPage::applyTheme()
{
    applyNavigation();
}

MainTabsPage::~MainTabsPage() = default;

QList<MainTabItem> MainTabsPage::visibleItems() const
{
    QList<MainTabItem> out;
    // The side navigations carry the Me menu in their own group and footer; the bottom bars show
    // it as the last tab.
    const bool bar = navKind_ == ShellNavKind::classicBar || navKind_ == ShellNavKind::modernBar;
    // For trade type "1" a bottom bar gets all five tabs, while a rail or sidebar gets four.
    for (const MainTabItem& i : allItems_)
        if (bar || i.tab() != MainTab::me)
            out.append(i);
    return out;
}

// Gives the position the navigation widget uses, or -1 for a tab it does not show, such as Me
// beside a side navigation.
int MainTabsPage::visibleIndexOf(MainTab tab) const
{
    const QList<MainTabItem> items = visibleItems();
    for (int i = 0; i < items.size(); ++i)
        if (items[i].tab() == tab)
            return i;
    return -1;
}

// Gives the holder's position in the stack, or -1 when the company has no such tab, such as stock
// for trade type "1". It relies on buildStack adding the holders in the order of allItems_.
int MainTabsPage::stackIndexOf(MainTab tab) const
{
    for (int i = 0; i < allItems_.size(); ++i)
        if (allItems_[i].tab() == tab)
            return i;
    return -1;
}

// Every tab gets its holder now, so stack positions are fixed from the start although the pages
// come later. Only the dashboard's holder is filled here.
void MainTabsPage::buildStack()
{
    for (const MainTabItem& item : allItems_) {
        auto* holder = new LifecycleVisibility(item.tab() == currentTab_, stack_);
        holder->setObjectName(QStringLiteral("main-tab-root-") + mainTabName(item.tab()));
        holders_.insert(item.tab(), holder);
        stack_->addWidget(holder);
    }
    stack_->setCurrentIndex(stackIndexOf(currentTab_));
    ensureRootPage(MainTab::dashboard);
}

// May be called repeatedly: it does nothing for a tab without a holder, for one whose page was
// already made, or while the dashboard's busy bar is up.
void MainTabsPage::ensureRootPage(MainTab tab)
{
    LifecycleVisibility* holder = holders_.value(tab);
    if (!holder || pages_.contains(tab) || (tab == MainTab::dashboard && dashboardWait_))
        return;
    // The busy bar is not entered in pages_, so a later call can still make the real dashboard.
    if (tab == MainTab::dashboard && !permissionsDone_) {
        dashboardWait_ = makeDashboardWait(holder);
        holder->setChild(dashboardWait_);
        return;
    }
    AppPage* page = pageFor(tab);
    pages_.insert(tab, page);
    holder->setChild(page);
}

// The order matters. The flag has to be set first, or ensureRootPage would put up another busy
// bar; dashboardWait_ has to be null, or ensureRootPage would return before making the page.
void MainTabsPage::showDashboard()
{
    permissionsDone_ = true;
    if (dashboardWait_) {
        retireWidget(dashboardWait_.data());
        dashboardWait_ = nullptr;
    }
    ensureRootPage(MainTab::dashboard);
}

QCoro::Task<void> MainTabsPage::waitForPermissionsThenDashboard()
{
    // The shell can be destroyed while the load is awaited, so nothing after the co_await may
    // touch members except through this pointer.
    QPointer<MainTabsPage> self = this;
    try {
        co_await ensureSessionPermissions();
    } catch (...) {
        // The dashboard shows whether or not the load worked; gated entries wait for the list.
    }
    if (self)
        self->showDashboard();
}

AppPage* MainTabsPage::rootPage(MainTab tab) const
{
    return pages_.value(tab).data();
}

void MainTabsPage::select(MainTab tab)
{
    // Refuses the current tab, a tab the navigation does not show and a tab the company lacks.
    // Selecting Me beside a rail therefore changes nothing.
    if (tab == currentTab_ || visibleIndexOf(tab) < 0 || stackIndexOf(tab) < 0)
        return;
    const MainTab previous = currentTab_;
    currentTab_ = tab;
    loadedTabs_.insert(tab);
    // The page is made before the stack turns to its holder, so the holder is not shown empty on a
    // first visit.
    ensureRootPage(tab);
    stack_->setCurrentIndex(stackIndexOf(tab));
    // The tab being left is told that it is hidden before the new one is told that it is visible.
    if (LifecycleVisibility* old = holders_.value(previous))
        old->setLifecycleVisible(false);
    if (LifecycleVisibility* now = holders_.value(tab))
        now->setLifecycleVisible(true);
    syncSelection();
    reportPresence();
}

void MainTabsPage::reportPresence()
{
    AppNavigator::setPresenceTabPage(rootPageName(currentTab_));
}

void MainTabsPage::syncSelection()
{
    // applyNavigation leaves either the side navigation or the bottom bar set. The cast gives null
    // for an AccordionSidebar, which the second test handles, so one of the two blocks acts.
    if (auto* bar = qobject_cast<ShellBar*>(sideNav_ ? sideNav_ : bottomBar_))
        bar->setSelectedIndex(visibleIndexOf(currentTab_));
    if (auto* sidebar = qobject_cast<AccordionSidebar*>(sideNav_))
        sidebar->setSelectedIndex(visibleIndexOf(currentTab_));
}

void MainTabsPage::applyNavigation(bool force)
{
    const ShellNavKind kind = shellNavKindFor(isClassicUi(AppTheme::of(this)), WindowClass::of(this));
    // Resizing calls this method again and again; while the kind stays the same, the existing
    // widget and its state are kept.
    if (!force && navBuilt_ && kind == navKind_)
        return;
    // Has to be stored before visibleItems() is called below, because that method reads navKind_
    // to decide whether Me is included.
    navKind_ = kind;
    navBuilt_ = true;
    retireWidget(sideNav_);
    sideNav_ = nullptr;
    retireWidget(sideBorder_);
    sideBorder_ = nullptr;
    retireWidget(bottomBar_);
    bottomBar_ = nullptr;

    const QList<MainTabItem> items = visibleItems();
    const int selected = visibleIndexOf(currentTab_);
    // The visible items are read again at the tap and the index is checked against them, so an
    // index outside the list is ignored.
    auto onSelected = [this](int index) {
        const QList<MainTabItem> visible = visibleItems();
        if (index >= 0 && index < visible.size())
            select(visible[index].tab());
    };
    switch (kind) {
    case ShellNavKind::sidebar: {
        auto* sidebar = new AccordionSidebar(items, selected, this);
        connect(sidebar, &AccordionSidebar::selected, this, onSelected);
        sideNav_ = sidebar;
        break;
    }
    case ShellNavKind::rail: {
        auto* rail = new ShellBar(kind, items, selected, this);
        connect(rail, &ShellBar::selected, this, onSelected);
        sideNav_ = rail;
        break;
    }
    // Every kind other than the sidebar and the rail becomes a bar at the bottom.
    default: {
        auto* bar = new ShellBar(kind, items, selected, this);
        connect(bar, &ShellBar::selected, this, onSelected);
        bottomBar_ = bar;
        break;
    }
    }
    if (sideNav_) {
        sideNav_->setObjectName(kind == ShellNavKind::sidebar ? QStringLiteral("app-side-nav")
                                                              : QStringLiteral("navigation-rail"));
        // Positions 0 and 1 put the navigation and then its line ahead of the stack, which is
        // already in the row; a plain append would place them after the content.
        row_->insertWidget(0, sideNav_);
        sideBorder_ = new SideBorder(this);
        row_->insertWidget(1, sideBorder_);
    }
    if (bottomBar_)
        column_->addWidget(bottomBar_);
    // A window widened past the bottom bars leaves the Me tab for the side navigation's Me group.
    if (currentTab_ == MainTab::me && visibleIndexOf(MainTab::me) < 0)
        select(MainTab::dashboard);
}

void MainTabsPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    applyNavigation();
}

void MainTabsPage::showEvent(QShowEvent* event)
{
    AppPage::showEvent(event);
    // The window class may differ once the page is shown in its window, so the kind is worked out
    // again here.
    applyNavigation();
}

void MainTabsPage::changeEvent(QEvent* event)
{
    AppPage::changeEvent(event);
}
