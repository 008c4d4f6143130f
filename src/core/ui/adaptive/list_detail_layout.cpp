/*
 * Shows a list beside the detail of the selected item on wide windows, and one of the two at a
 * time on narrow ones. A selection takes one of three paths: a separate two-pane route in pane
 * mode, a nested navigator inside this widget when wide, or a pushed page when narrow. selected_
 * is what the list highlights and detail_ is the item the detail was built for; the two may differ
 * for a while, and reconcile brings them together after routes close. Post-frame callbacks and
 * coroutines finish later, so they check that the layout is still alive before touching it.
 */
#include "core/ui/adaptive/list_detail_layout.h"

#include "core/l10n/l10n.h"
#include "core/ui/a11y/focus_walk.h"
#include "core/ui/adaptive/adaptive_page_pane.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/text/ui_text.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

// ---- controller ------------------------------------------------------------------------------

QCoro::Task<PageResultValue>
ListDetailLayoutController::openInRightPane(AppPage* page,
                                            const std::function<QCoro::Task<PageResultValue>()>& fallback)
{
    // On a narrow window the opener gives nothing back and has not touched the page, so the
    // fallback can still open it.
    if (layout_ && open_) {
        if (auto opened = open_(page))
            return std::move(*opened);
    }
    return fallback();
}

void ListDetailLayoutController::attach(ListDetailLayout* layout, Opener open)
{
    layout_ = layout;
    open_ = std::move(open);
}

void ListDetailLayoutController::detach(ListDetailLayout* layout)
{
    // A layout that was already replaced must not disconnect its successor: if B attached after A,
    // A's late detach changes nothing.
    if (layout_ != layout)
        return;
    layout_ = nullptr;
    open_ = nullptr;
}

// ---- inner pieces ----------------------------------------------------------------------------

class ListDetailLayout::DetailObserver : public PageRouteObserver
{
public:
    explicit DetailObserver(ListDetailLayout* layout) : layout_(layout) {}
    void didPush(Route* route, Route* previous) override
    {
        PageRouteObserver::didPush(route, previous);
        publishCanPop();
    }
    void didPop(Route* route, Route* previous) override
    {
        PageRouteObserver::didPop(route, previous);
        publishCanPop();
    }
    void didRemove(Route*, Route*) override { publishCanPop(); }

private:
    // Several changes in one frame publish once.
    void publishCanPop()
    {
        if (scheduled_)
            return;
        scheduled_ = true;
        // The callback captures this observer, which the layout owns, so the layout's alive token
        // covers both of them.
        std::weak_ptr<bool> alive = layout_->alive_;
        FrameScheduler::instance().addPostFrameCallback([this, alive] {
            if (alive.expired())
                return;
            scheduled_ = false;
            // canPop is read when the callback runs, not when it was scheduled, so one call
            // reports the outcome of all the changes in that frame.
            layout_->onDetailNavigatorChanged(navigator() && navigator()->canPop());
        });
    }
    ListDetailLayout* layout_;
    bool scheduled_ = false;
};

// Ties pages in the nested navigator to two sources of route events: the navigator's own observer,
// and the app's observer for the route that holds the whole layout. That route is bridged only if
// it is a page route.
class ListDetailLayout::DetailArea : public QWidget, public PageLifecycleObserverScope
{
public:
    explicit DetailArea(ListDetailLayout* layout) : QWidget(layout), layout_(layout)
    {
        setObjectName(QStringLiteral("ListDetailLayout.detailArea"));
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        setAutoFillBackground(true);
    }
    PageRouteObserver* lifecycleRouteObserver() const override { return layout_->detailObserver_.get(); }
    PageRouteObserver* lifecycleBridgeObserver() const override { return AppNavigator::routeObserver(); }
    Route* lifecycleBridgedRoute() const override
    {
        Route* route = Route::of(layout_);
        return route && route->isPageRoute() ? route : nullptr;
    }
    void clear()
    {
        while (QLayoutItem* item = layout()->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                // deleteLater leaves the widget alive until the event loop runs, so the lifecycle
                // code gets the subtree first, while its objects still exist.
                PageLifecycle::disposeSubtree(w);
                w->deleteLater();
            }
            delete item;
        }
    }

private:
    ListDetailLayout* layout_;
};

namespace {

QWidget* defaultEmptyDetail()
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("ListDetailLayout.emptyDetail"));
    auto* column = new QVBoxLayout(box);
    column->addStretch();
    auto* art = new QLabel;
    art->setAlignment(Qt::AlignCenter);
    const QString asset = QStringLiteral(":/assets/images/empty_select_left.svg");
    if (QFile::exists(asset)) {
        art->setPixmap(QIcon(asset).pixmap(240, 165));
    } else {
        art->setFont(UiText::font(art, UiText::withSize(AppTheme::of(art).textTheme.bodyLarge, 64)));
        art->setText(QStringLiteral("\u261D"));
    }
    column->addWidget(art);
    column->addSpacing(16);
    auto* text = new QLabel(L10n::text(QStringLiteral("请选择左侧项目"), QStringLiteral("請選擇左側項目"),
                                       QStringLiteral("Select an item from the list")));
    text->setObjectName(QStringLiteral("ListDetailLayout.emptyText"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addStretch();
    return box;
}

// Turns the built detail into a page under a fixed route name, so it can be the first route of the
// nested navigator. Null content gives an empty page.
class DetailContentPage : public AppPage
{
public:
    explicit DetailContentPage(QWidget* content)
    {
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        if (content)
            box->addWidget(content);
    }
    QString routeName() const override { return QString::fromLatin1(ListDetailLayout::kDetailRouteName); }
};

} // namespace

// ---- layout ----------------------------------------------------------------------------------

ListDetailLayout::ListDetailLayout(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options))
{
    setObjectName(QStringLiteral("ListDetailLayout"));
    // The observer and the area come first because rebuildDetail, at the end of the constructor,
    // empties the area and hands the observer to the new navigator.
    detailObserver_ = std::make_unique<DetailObserver>(this);
    detailArea_ = new DetailArea(this);
    list_ = options_.listBuilder ? options_.listBuilder(this) : new QWidget;
    list_->setParent(this);
    list_->setObjectName(list_->objectName().isEmpty() ? QStringLiteral("ListDetailLayout.list") : list_->objectName());
    divider_ = new QWidget(this);
    divider_->setObjectName(QStringLiteral("ListDetailLayout.divider"));
    divider_->setAutoFillBackground(true);
    QPalette dividerPalette = divider_->palette();
    dividerPalette.setColor(QPalette::Window, palette().color(QPalette::Mid));
    divider_->setPalette(dividerPalette);
    if (options_.controller)
        setController(options_.controller);
    rebuildDetail();
}

ListDetailLayout::~ListDetailLayout()
{
    *alive_ = false;
    // The controller holds an opener that captures this layout, so it has to let go of it now. It
    // may also have been destroyed first, which liveController detects.
    if (ListDetailLayoutController* controller = liveController())
        controller->detach(this);
    AppNavigator::routeObserver()->unsubscribe(this);
    if (route_)
        route_->setWillPop(nullptr);
    // The detail navigator is a child and outlives the observer member.
    if (detailNavigator_)
        detailNavigator_->removeObserver(detailObserver_.get());
    // The area reaches detailObserver_ through this layout, so it is emptied while the members
    // still exist.
    detailArea_->clear();
}

void ListDetailLayout::setController(ListDetailLayoutController* controller)
{
    ListDetailLayoutController* previous = liveController();
    if (previous && previous != controller)
        previous->detach(this);
    options_.controller = controller;
    controllerAlive_ = controller ? controller->lifetime() : std::weak_ptr<void>();
    if (controller)
        controller->attach(this, [this](AppPage* page) { return openInRightPaneNow(page); });
}

// The controller is kept as a raw pointer, so its lifetime token decides whether that pointer may
// still be used.
ListDetailLayoutController* ListDetailLayout::liveController() const
{
    return controllerAlive_.expired() ? nullptr : options_.controller;
}

bool ListDetailLayout::isWide() const
{
    return WindowClass::of(this).isWide();
}

double ListDetailLayout::listWidth() const
{
    const WindowClass windowClass = WindowClass::of(this);
    if (!windowClass.isWide())
        return width();
    return windowClass == WindowClass::large ? options_.largeListWidth.value_or(400)
                                             : options_.expandedListWidth.value_or(360);
}

bool ListDetailLayout::sameItem(const QVariant& a, const QVariant& b) const
{
    // An invalid value matches nothing, not even another invalid one. With no detail open, a
    // selected item therefore counts as different and gets built.
    if (!b.isValid() || !a.isValid())
        return false;
    if (options_.itemIdentity)
        return options_.itemIdentity(a) == options_.itemIdentity(b);
    return a == b;
}

// Returns the entry from the list, not the item passed in, so that callers pick up newer data
// stored under the same identity.
std::optional<QVariant> ListDetailLayout::findMatchingItem(const QVariant& item, const QVariantList& items) const
{
    for (const QVariant& candidate : items)
        if (sameItem(item, candidate))
            return candidate;
    return std::nullopt;
}

void ListDetailLayout::setSelected(const QVariant& item)
{
    // This compares whole values rather than identities, so an item with the same identity but new
    // content may still be announced. The field is set before the signal, so a slot that reads it
    // sees the new value.
    const bool changed = selected_ != item;
    selected_ = item;
    if (changed)
        emit selectionChanged(selected_);
}

void ListDetailLayout::ensureSubscribed()
{
    Route* route = Route::of(this);
    // The widget may not be inside a route yet, so showing and resizing both call this again until
    // one is found. Once subscribed to that route, further calls return here.
    if (route == route_ || !route)
        return;
    AppNavigator::routeObserver()->unsubscribe(this);
    if (route_)
        route_->setWillPop(nullptr);
    route_ = route;
    AppNavigator::routeObserver()->subscribe(this, route);
    // While the detail fills the view in place, a pop goes back inside it or to the list.
    route->setWillPop([this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired() || !inPlace_)
            return true;
        if (detailNavigator_ && detailNavigator_->canPop())
            detailNavigator_->maybePop();
        else
            closePaneDetail();
        return false;
    });
}

void ListDetailLayout::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ensureSubscribed();
    windowClassMayHaveChanged();
}

void ListDetailLayout::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ensureSubscribed();
    // This must run before relayout, because it may switch to the in-place detail and relayout
    // reads that flag.
    windowClassMayHaveChanged();
    relayout();
}

void ListDetailLayout::windowClassMayHaveChanged()
{
    const bool wide = isWide();
    // wasWide_ is empty on the first call, which only records the state. Later, going from wide to
    // narrow with an item open keeps its detail on screen by letting it fill the view.
    if (wasWide_ && *wasWide_ != wide) {
        compactWanted_ = false;
        if (!options_.paneMode && !wide && selected_.isValid() && detail_.isValid()) {
            inPlace_ = true;
            rebuildDetail();
        }
    }
    wasWide_ = wide;
}

void ListDetailLayout::relayout()
{
    const bool wide = isWide();
    const int listW = int(listWidth());
    if (wide) {
        list_->setGeometry(0, 0, listW, height());
        divider_->setGeometry(listW, 0, 1, height());
        divider_->show();
        // The divider takes one pixel: in a view 1000 wide with a 360 list it sits at x 360, and
        // the detail starts at 361 with 639 left.
        detailArea_->setGeometry(listW + 1, 0, std::max(0, width() - listW - 1), height());
    } else {
        list_->setGeometry(0, 0, width(), height());
        divider_->hide();
        // When narrow, the list and the detail share the same rectangle, so the visibility and
        // stacking set below decide which one the user meets.
        detailArea_->setGeometry(0, 0, width(), height());
    }
    const bool detailLive = wide || inPlace_;
    list_->setVisible(!inPlace_);
    detailArea_->setVisible(detailLive);
    detailArea_->setAttribute(Qt::WA_TransparentForMouseEvents, !detailLive);
    if (detailLive)
        detailArea_->raise();
}

// Throws away the current detail and builds a new one from detail_: a header, a line and a nested
// navigator with its first page. In pane mode, or without an item, the placeholder takes their
// place. Both ways end in relayout, so callers set inPlace_ beforehand.
void ListDetailLayout::rebuildDetail()
{
    // The old navigator dies later; it must not reset the observer once the new one holds it.
    if (detailNavigator_)
        detailNavigator_->removeObserver(detailObserver_.get());
    detailArea_->clear();
    // The old widgets are still alive after clear(), so these pointers are reset by hand;
    // otherwise a canPop check could still reach the old navigator.
    detailNavigator_ = nullptr;
    backButton_ = nullptr;
    auto* box = static_cast<QVBoxLayout*>(detailArea_->layout());
    if (options_.paneMode || !detail_.isValid()) {
        box->addWidget(options_.emptyDetail ? options_.emptyDetail() : defaultEmptyDetail());
        relayout();
        return;
    }
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("ListDetailLayout.header"));
    header->setFixedHeight(56);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 0, 16, 0);
    backButton_ = new QToolButton;
    backButton_->setObjectName(QStringLiteral("ListDetailLayout.back"));
    backButton_->setArrowType(Qt::LeftArrow);
    backButton_->setAutoRaise(true);
    connect(backButton_, &QToolButton::clicked, this, [this] {
        // The button first steps back through subpages of the detail; on the first page it closes
        // the detail instead.
        if (detailNavigator_ && detailNavigator_->canPop())
            detailNavigator_->maybePop();
        else
            closePaneDetail();
    });
    row->addWidget(backButton_);
    row->addSpacing(8);
    auto* title = new QLabel(L10n::text(QStringLiteral("详情"), QStringLiteral("詳細資料"), QStringLiteral("Details")));
    title->setObjectName(QStringLiteral("ListDetailLayout.title"));
    title->setFont(UiText::font(this, UiText::withWeight(AppTheme::of(this).textTheme.titleLarge, 600)));
    row->addWidget(title, 1);
    box->addWidget(header);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    box->addWidget(line);
    auto* navigator = new Navigator;
    navigator->setObjectName(QStringLiteral("ListDetailLayout.detailNavigator"));
    // The observer is added before the first push, so it sees that page arrive as well.
    navigator->addObserver(detailObserver_.get());
    box->addWidget(navigator, 1);
    detailNavigator_ = navigator;
    detailCanPop_ = false;
    // The new button gets its tooltip at once, as the observer reports only after the frame.
    onDetailNavigatorChanged(false);
    auto* page = new DetailContentPage(options_.detailBuilder ? options_.detailBuilder(detail_) : nullptr);
    navigator->push(new Route(RouteKind::page, page->routeName(), page));
    relayout();
}

void ListDetailLayout::onDetailNavigatorChanged(bool canPop)
{
    if (canPop != detailCanPop_)
        detailCanPop_ = canPop;
    // The placeholder has no back button, and a report scheduled before a rebuild can arrive while
    // it is showing.
    if (backButton_)
        backButton_->setToolTip(
            canPop
                ? L10n::text(QStringLiteral("返回"), QStringLiteral("返回"), QStringLiteral("Back"))
                : L10n::text(QStringLiteral("返回列表"), QStringLiteral("返回清單"), QStringLiteral("Back to list")));
}

void ListDetailLayout::select(const QVariant& item)
{
    if (options_.paneMode) {
        // The comparison has to come before detail_ is overwritten below. Selecting the same item
        // again leaves an active pane alone, but opens a new one if the pane has been closed.
        const bool different = !sameItem(item, detail_);
        setSelected(item);
        detail_ = item;
        if (different || !pane_ || !pane_->isRouteActive()) {
            AppPage* page = options_.detailPageBuilder(item);
            // An open pane keeps its route and just swaps the page; if it declines, the same page
            // goes into a new pane.
            if (pane_ && pane_->isRouteActive() && pane_->replacePage(page))
                return;
            openAdaptivePane(page);
        }
        return;
    }
    if (!isWide()) {
        // detail_ stays as it is on this path, because the pushed page shows the item and the
        // nested detail is not rebuilt for it.
        setSelected(item);
        compactWanted_ = true;
        pushCompactDetail(item);
        return;
    }
    const bool different = !sameItem(item, detail_);
    // Remembers which widget in the list had the focus, so that closePaneDetail can give it back.
    if (QWidget* focused = QApplication::focusWidget(); focused && list_ && list_->isAncestorOf(focused))
        opener_ = focused;
    setSelected(item);
    detail_ = item;
    // Selecting the same item again keeps the navigator, and with it any subpages already open
    // there.
    if (different)
        resetDetailNavigator();
}

void ListDetailLayout::openAdaptivePane(AppPage* page)
{
    AdaptivePaneOptions paneOptions;
    paneOptions.expandedLeadingWidth = options_.expandedListWidth.value_or(360);
    paneOptions.largeLeadingWidth = options_.largeListWidth.value_or(400);
    paneOptions.onDetailSubpageReturn = options_.onDetailSubpageReturn;
    pane_ = AppNavigator::pushAdaptivePane(page, paneOptions);
    observePaneClose(pane_);
}

void ListDetailLayout::observePaneClose(std::shared_ptr<AdaptivePagePaneHandle> handle)
{
    runPaneClose(std::move(handle));
}

QCoro::Task<> ListDetailLayout::runPaneClose(std::shared_ptr<AdaptivePagePaneHandle> handle)
{
    QPointer<ListDetailLayout> self = this;
    // The coroutine waits here until the pane route is popped. The handle is taken by value, so it
    // lives as long as the wait, while the layout may be gone by then.
    const PageResultValue result = co_await handle->closed();
    if (!self)
        co_return;
    // Another pane may have been opened in the meantime, so only the handle that has just closed
    // is cleared.
    if (pane_ == handle)
        pane_ = nullptr;
    covering_ = 0;
    compactWanted_ = false;
    if (options_.onDetailClosed)
        options_.onDetailClosed(result);
    if (!options_.paneMode)
        scheduleNavigationReconcile();
}

void ListDetailLayout::pushCompactDetail(const QVariant& item)
{
    // One compact page is open at a time; selecting again meanwhile changes the selection but
    // pushes nothing.
    if (compactOpen_)
        return;
    AppPage* page = options_.detailPageBuilder(item);
    // The flag and the name are set before the push, so that whatever the push sets off already
    // sees the page as open. reconcile later looks for this name on top of the stack.
    compactOpen_ = true;
    compactName_ = page->routeName();
    runCompactDetail(page);
}

QCoro::Task<> ListDetailLayout::runCompactDetail(AppPage* page)
{
    QPointer<ListDetailLayout> self = this;
    const PageResultValue result = co_await AppNavigator::pushFrom(page, this);
    if (!self)
        co_return;
    compactOpen_ = false;
    compactName_.clear();
    covering_ = 0;
    compactWanted_ = false;
    // If the window became wide while the page was open, the selection goes back to the item that
    // the wide view has built, or to none.
    if (isWide())
        setSelected(detail_);
    if (options_.onDetailClosed)
        options_.onDetailClosed(result);
    scheduleNavigationReconcile();
}

void ListDetailLayout::closePaneDetail()
{
    QWidget* focused = QApplication::focusWidget();
    // Focus is examined before the reset discards the detail's widgets. No focus at all counts as
    // coming from the detail, while focus elsewhere is left where it is.
    const bool fromDetail = !focused || (detailArea() && detailArea()->isAncestorOf(focused)) || focused == backButton_;
    setSelected(QVariant());
    detail_ = QVariant();
    compactWanted_ = false;
    inPlace_ = false;
    // With the item cleared this builds the placeholder, and its relayout makes the list visible
    // again, which the isVisible check below depends on.
    resetDetailNavigator();
    if (!fromDetail || !list_)
        return;
    // Back to the row that opened the detail, else into the list: the detail's widgets are gone and
    // the page's shortcuts would hear nothing until a Tab.
    if (opener_ && opener_->isVisible() && opener_->isEnabled()) {
        opener_->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QList<QWidget*> stops = FocusWalk::chainStops(list_, list_);
    if (!stops.isEmpty())
        stops.front()->setFocus(Qt::OtherFocusReason);
}

void ListDetailLayout::resetDetailNavigator()
{
    detailCanPop_ = false;
    rebuildDetail();
}

void ListDetailLayout::scheduleNavigationReconcile()
{
    // Requests made before the callback runs share one pass. Pane mode needs none, since its
    // detail lives in a separate route.
    if (options_.paneMode || reconcileScheduled_)
        return;
    reconcileScheduled_ = true;
    std::weak_ptr<bool> alive = alive_;
    FrameScheduler::instance().addPostFrameCallback([this, alive] {
        if (alive.expired())
            return;
        reconcileScheduled_ = false;
        reconcile();
    });
}

void ListDetailLayout::reconcile()
{
    if (!isWide()) {
        const QStringList names = AppNavigator::stackObserver()->names();
        // The selection has vanished while its compact page is open, so that page is popped. It
        // must be the sole route above this one and the top of the stack, or the pop would hit
        // something else.
        if (!selected_.isValid() && compactOpen_ && covering_ == 1 && !names.isEmpty()
            && names.last() == compactName_) {
            if (Navigator* navigator = Navigator::of(this))
                navigator->maybePop();
            return;
        }
        // A detail that is still wanted is pushed only when no route covers this page.
        if (compactWanted_ && selected_.isValid() && !compactOpen_ && covering_ == 0)
            pushCompactDetail(selected_);
        return;
    }
    if (!compactOpen_ && selected_.isValid()) {
        // On a wide window the detail follows the selection. A new identity rebuilds it, while the
        // same identity just stores the newer value and keeps the open subpages.
        const bool same = sameItem(selected_, detail_);
        detail_ = selected_;
        if (!same)
            resetDetailNavigator();
    }
}

void ListDetailLayout::setItems(const QVariantList& items)
{
    if (options_.paneMode) {
        const QVariant wanted = detail_.isValid() ? detail_ : selected_;
        if (auto match = findMatchingItem(wanted, items)) {
            setSelected(*match);
            detail_ = *match;
        } else {
            // Only the highlight goes; detail_ and the open pane stay, so a later list that has
            // the item again can restore the selection.
            setSelected(QVariant());
        }
        return;
    }
    // The stored item is refreshed without a rebuild, and it stays in place if the new list lacks
    // it, so the detail on screen is not disturbed.
    if (detail_.isValid())
        if (auto match = findMatchingItem(detail_, items))
            detail_ = *match;
    auto match = selected_.isValid() ? findMatchingItem(selected_, items) : std::nullopt;
    if (!isWide()) {
        if (!match) {
            setSelected(QVariant());
            compactWanted_ = false;
            // The reconcile that follows pops the compact page of the item that has gone.
            scheduleNavigationReconcile();
        } else {
            setSelected(*match);
        }
    } else {
        setSelected(match ? *match : QVariant());
    }
}

// Tries the places for a page in order: a popup in the active pane, a popup over the nested
// detail, and finally a pane of its own. A narrow window gets none of them.
std::optional<QCoro::Task<PageResultValue>> ListDetailLayout::openInRightPaneNow(AppPage* page)
{
    if (!isWide())
        return std::nullopt;
    if (options_.paneMode && pane_ && pane_->isRouteActive()) {
        if (auto popup = pane_->pushPopup(page))
            return popup;
    }
    // An open detail has its own navigator, so the page becomes a popup there and the task
    // completes with that route's result.
    if (!options_.paneMode && detail_.isValid() && detailNavigator_) {
        auto* route = new Route(RouteKind::popup, page->routeName(), page);
        route->setFrame(RouteFrame::popup);
        route->setBarrierAlpha(0.54);
        route->setBindsEscape(true);
        detailNavigator_->push(route);
        return route->result();
    }
    AdaptivePaneOptions paneOptions;
    // The leading strip gets the same widths as the list, 360 and 400 by default, so the pane's
    // edge lines up with the list's.
    paneOptions.expandedLeadingWidth = options_.expandedListWidth.value_or(360);
    paneOptions.largeLeadingWidth = options_.largeListWidth.value_or(400);
    paneOptions.onDetailSubpageReturn = options_.onDetailSubpageReturn;
    auto handle = AppNavigator::pushAdaptivePane(page, paneOptions);
    if (options_.paneMode)
        pane_ = handle;
    observePaneClose(handle);
    return handle->closed();
}

void ListDetailLayout::didPushNext()
{
    // Counts the routes that lie over this page; reconcile acts on a compact page only at a count
    // of zero or one.
    ++covering_;
}

void ListDetailLayout::didPopNext()
{
    // A finished detail may already have set the count back to zero, so it must not fall below
    // that.
    if (covering_ > 0)
        --covering_;
    if (!options_.paneMode)
        scheduleNavigationReconcile();
}

QWidget* ListDetailLayout::detailArea() const
{
    return detailArea_;
}
