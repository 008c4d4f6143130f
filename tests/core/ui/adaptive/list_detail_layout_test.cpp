/*
 * Checks a list that shows the chosen item's detail, in a pane route of its own, beside the list
 * inside the layout, or as a pushed page when the window is narrow. Small pages defined here
 * supply the builders; tests then select items, resize or close, settle, and look at the navigator
 * stacks, the layout's areas and the focus. A controller attaches to one layout at a time and lets
 * outside code open pages on the right. Several tests concern lifetimes, as layouts, controllers
 * and inner navigators may go in different orders.
 */
#include "support/nav_harness.h"

#include "core/l10n/l10n.h"
#include "core/ui/adaptive/adaptive_page_pane.h"
#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/adaptive/two_pane.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A page holding a list-detail layout of member ids.
class MembersPage : public AppPage
{
public:
    // The two detail builders serve different routes: detailBuilder makes content shown inside the
    // layout, and detailPageBuilder makes a whole page for a pane or for the root stack. paneMode
    // and the window width decide which is used.
    MembersPage(LifecycleLog* log, bool paneMode, ListDetailLayoutController* controller = nullptr)
    {
        ListDetailLayout::Options options;
        options.paneMode = paneMode;
        options.controller = controller;
        options.listBuilder = [](ListDetailLayout*) { return new QLabel(QStringLiteral("members")); };
        options.detailBuilder = [](const QVariant& item) {
            return new QLabel(QStringLiteral("detail %1").arg(item.toInt()));
        };
        options.detailPageBuilder = [log](const QVariant& item) {
            return new ProbePage(QStringLiteral("MemberDetailPage"), log);
            Q_UNUSED(item);
        };
        // Counts closings, so tests can tell that a detail was reported closed once and not twice.
        options.onDetailClosed = [this](const PageResultValue&) { ++closedCount; };
        layout = new ListDetailLayout(options, this);
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(layout);
    }
    QString routeName() const override { return QStringLiteral("MembersPage"); }
    ListDetailLayout* layout = nullptr;
    int closedCount = 0;
};

TEST(ListDetailGeometry, ListWidthAndDividerByWindowClass)
{
    struct Case
    {
        int width;
        int listWidth;
        bool detailShown;
    };
    // From 1000 up the list has a fixed width, 360 or 400, and the detail area starts one divider
    // pixel later, at 361 or 401. At 800 and 500 the list fills the window and the detail area is
    // hidden.
    for (const Case c : {Case{1000, 360, true}, Case{1300, 400, true}, Case{800, 800, false}, Case{500, 500, false}}) {
        SCOPED_TRACE(c.width);
        NavHarness nav(QSize(c.width, 700));
        auto* page = new MembersPage(&nav.log, true);
        AppNavigator::setRoot(page);
        nav.settle();
        EXPECT_EQ(page->layout->listArea()->geometry(), QRect(0, 0, c.listWidth, 700));
        EXPECT_EQ(page->layout->detailArea()->isVisible(), c.detailShown);
        if (c.detailShown) {
            EXPECT_EQ(page->layout->detailArea()->geometry().left(), c.listWidth + 1);
            // Nothing has been selected yet, so a visible detail area must hold the placeholder
            // label.
            EXPECT_NE(page->layout->detailArea()->findChild<QLabel*>(QStringLiteral("ListDetailLayout.emptyText")),
                      nullptr);
        }
    }
}

TEST(ListDetailPaneMode, ChoosingTheSameItemTwiceOpensOnePane)
{
    NavHarness nav(QSize(1000, 700));
    auto* page = new MembersPage(&nav.log, true);
    AppNavigator::setRoot(page);
    nav.settle();
    page->layout->select(7);
    nav.settle();
    // The handle is kept to prove that choosing item 7 again leaves this very pane open and does
    // not stack a second one; the root stack stays at list page and pane.
    auto pane = page->layout->paneHandle();
    ASSERT_TRUE(pane);
    page->layout->select(7);
    nav.settle();
    EXPECT_EQ(nav.names().size(), 2);
    EXPECT_EQ(page->layout->paneHandle(), pane);
    // The pane's leading strip lines up with the list.
    EXPECT_EQ(pane->paneView()->paneGeometry().left(), 361);

    page->layout->select(8); // another item replaces the pane's page
    nav.settle();
    EXPECT_EQ(nav.names().size(), 2);

    // The first handle still closes the pane after item 8 took over, because choosing another item
    // swaps the page and keeps the pane.
    EXPECT_TRUE(pane->close());
    nav.settle();
    EXPECT_EQ(page->closedCount, 1);
    EXPECT_EQ(page->layout->selectedItem().toInt(), 8) << "the item stays marked after the pane closes";
}

TEST(ListDetailInLayout, WideDetailHasHeaderAndBackTooltipFollowsTheDetailStack)
{
    NavHarness nav(QSize(1000, 700));
    auto* page = new MembersPage(&nav.log, false);
    AppNavigator::setRoot(page);
    nav.settle();
    page->layout->select(3);
    nav.settle();
    QToolButton* back = page->layout->backButton();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->toolTip(),
              L10n::text(QStringLiteral("返回列表"), QStringLiteral("返回清單"), QStringLiteral("Back to list")));
    ASSERT_NE(page->layout->detailNavigator(), nullptr);
    // In this mode the detail has a navigator inside the layout, with the detail itself as its
    // bottom route.
    EXPECT_EQ(page->layout->detailNavigator()->top()->name(), QStringLiteral("ListDetailLayout.detail"));

    // Pushed straight onto the detail's navigator, so the back button has a page to pop before it
    // would close the detail.
    page->layout->detailNavigator()->push(
        new Route(RouteKind::page, QStringLiteral("MemberNotePage"), new PlainPage(QStringLiteral("MemberNotePage"))));
    EXPECT_EQ(back->toolTip(),
              L10n::text(QStringLiteral("返回列表"), QStringLiteral("返回清單"), QStringLiteral("Back to list")))
        << "published after the frame";
    nav.settle();
    EXPECT_TRUE(page->layout->detailCanPop());
    // The first click pops the note page and keeps the detail. The second one, further down, finds
    // nothing left to pop and closes it.
    back->click();
    nav.settle();
    EXPECT_FALSE(page->layout->detailCanPop());
    EXPECT_EQ(page->layout->backButton()->toolTip(),
              L10n::text(QStringLiteral("返回列表"), QStringLiteral("返回清單"), QStringLiteral("Back to list")));
    page->layout->backButton()->click(); // nothing to go back to: the detail closes
    nav.settle();
    // Closing inside the layout clears the selection, unlike pane mode, where the item stays
    // marked.
    EXPECT_FALSE(page->layout->selectedItem().isValid());
    EXPECT_EQ(page->layout->detailNavigator(), nullptr);
}

TEST(ListDetailInLayout, AnotherItemsDetailStillPublishesItsStackOnceTheOldNavigatorIsGone)
{
    NavHarness nav(QSize(1000, 700));
    auto* page = new MembersPage(&nav.log, false);
    AppNavigator::setRoot(page);
    nav.settle();
    page->layout->select(3);
    nav.settle();
    // Choosing another item builds a new navigator for its detail. The push below must be noticed
    // on the new one, even though the old one is deleted in between.
    page->layout->select(4);
    nav.settle(); // the first item's navigator is deleted here
    ASSERT_NE(page->layout->detailNavigator(), nullptr);
    page->layout->detailNavigator()->push(
        new Route(RouteKind::page, QStringLiteral("MemberNotePage"), new PlainPage(QStringLiteral("MemberNotePage"))));
    nav.settle();
    EXPECT_TRUE(page->layout->detailCanPop());
    delete page->layout; // the detail navigator outlives the layout's own members
    nav.settle();
}

TEST(ListDetailInLayout, NarrowWindowPushesTheDetailPageAndShrinkingKeepsTheDetailInPlace)
{
    NavHarness nav(QSize(700, 700));
    auto* page = new MembersPage(&nav.log, false);
    AppNavigator::setRoot(page);
    nav.settle();
    // At 700 there is no room beside the list, so the detail page goes onto the root stack, and
    // popping it there still has to reach onDetailClosed.
    page->layout->select(5);
    nav.settle();
    EXPECT_EQ(nav.names(), (QStringList{"MembersPage", "MemberDetailPage"}));
    nav.navigator->pop();
    nav.settle();
    EXPECT_EQ(page->closedCount, 1);

    nav.resize(QSize(1000, 700));
    // Chosen while the window is wide, so this detail lives inside the layout. Shrinking
    // afterwards must not turn it into a pushed page; it takes the list's place instead.
    page->layout->select(6);
    nav.settle();
    nav.resize(QSize(700, 700)); // the detail beside the list now fills the view
    EXPECT_TRUE(page->layout->isDetailShownInPlace());
    EXPECT_FALSE(page->layout->listArea()->isVisible());
    // Returns true because the layout closes its own detail. The root stack therefore still holds
    // MembersPage afterwards, and the list is visible again.
    EXPECT_TRUE(nav.navigator->maybePop()) << "the pop is taken by the layout";
    nav.settle();
    EXPECT_EQ(nav.names(), QStringList{QStringLiteral("MembersPage")});
    EXPECT_FALSE(page->layout->isDetailShownInPlace());
    EXPECT_TRUE(page->layout->listArea()->isVisible());
}

TEST(ListDetailController, OpenInRightPaneFallsBackOnNarrowWindows)
{
    struct Case
    {
        int width;
        bool fallback;
    };
    for (const Case c : {Case{800, true}, Case{1000, false}}) {
        SCOPED_TRACE(c.width);
        ListDetailLayoutController controller; // outlives the layout that attaches to it
        NavHarness nav(QSize(c.width, 700));
        auto* page = new MembersPage(&nav.log, false, &controller);
        AppNavigator::setRoot(page);
        nav.settle();
        bool usedFallback = false;
        auto* extra = nav.page(QStringLiteral("AddMemberPage"));
        // The callback runs when there is no room for a right pane, as at 800; at 1000 the page
        // goes into an adaptive pane and the callback must stay unused.
        controller.openInRightPane(extra, [&] {
            usedFallback = true;
            return AppNavigator::push(extra);
        });
        nav.settle();
        EXPECT_EQ(usedFallback, c.fallback);
        // Without a detail shown, a wide window opens an adaptive pane.
        EXPECT_EQ(AppNavigator::adaptivePanes().size(), c.fallback ? 0 : 1);
        // Holds in both cases, because a pane's route on the root stack carries the name of its
        // page.
        EXPECT_EQ(nav.names().last(), QStringLiteral("AddMemberPage"));
    }
}

TEST(ListDetailController, DetachOnlyForgetsItsOwnLayout)
{
    ListDetailLayoutController controller;
    NavHarness nav(QSize(1000, 700));
    // The layout built last takes over the controller. Deleting the first must then leave the
    // second attached, which is why detaching has to compare layouts and not simply clear the
    // pointer.
    auto* first = new MembersPage(&nav.log, true, &controller);
    auto* second = new MembersPage(&nav.log, true, &controller);
    EXPECT_EQ(controller.attached(), second->layout);
    delete first;
    EXPECT_EQ(controller.attached(), second->layout);
    delete second;
    EXPECT_EQ(controller.attached(), nullptr);
}

// A page that keeps its controller as a member: the member goes before the child layout that
// uses it, as in the back-office pages.
class OwningPage : public AppPage
{
public:
    OwningPage(LifecycleLog* log, bool paneMode)
    {
        // The controller member is already constructed when the constructor body runs, so its
        // address can be handed to the child page here.
        page = new MembersPage(log, paneMode, &controller);
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(page);
    }
    QString routeName() const override { return QStringLiteral("OwningPage"); }
    // Destroyed with the other members, before the QWidget base deletes the child pages, so the
    // layout is still alive when its controller goes.
    ListDetailLayoutController controller;
    MembersPage* page = nullptr;
};

// The layout must not reach a controller that has gone (an address sanitizer run shows the
// freed controller being written otherwise).
TEST(ListDetailController, ALayoutOutlivingItsControllerLeavesItAlone)
{
    for (bool paneMode : {true, false}) {
        SCOPED_TRACE(paneMode ? "pane" : "in layout");
        NavHarness nav(QSize(1000, 700));
        auto* owner = new OwningPage(&nav.log, paneMode);
        AppNavigator::setRoot(owner);
        nav.settle();
        ListDetailLayout* layout = owner->page->layout;
        EXPECT_EQ(owner->controller.attached(), layout);
        // Opens a detail first, so the teardown below happens with a pane or an inner navigator
        // still in use.
        layout->select(2);
        nav.settle();
        // A QPointer becomes null when its object is deleted, which confirms that replacing the
        // root really destroyed the layout and the path under test was taken.
        const QPointer<ListDetailLayout> watched = layout;
        AppNavigator::setRoot(nav.page(QStringLiteral("HomePage")));
        nav.settle();
        EXPECT_TRUE(watched.isNull());
    }

    // Two layouts share a controller that goes first; each then goes or takes another.
    NavHarness nav(QSize(1000, 700));
    // Held by a unique_ptr so that it can be destroyed at a chosen moment, while both layouts
    // still refer to it.
    auto shared = std::make_unique<ListDetailLayoutController>();
    auto* first = new MembersPage(&nav.log, true, shared.get());
    auto* second = new MembersPage(&nav.log, true, shared.get());
    shared.reset();
    ListDetailLayoutController other;
    // Changing controllers normally means leaving the old one, which no longer exists here; the
    // layout has to notice that and just attach to the new one.
    second->layout->setController(&other);
    EXPECT_EQ(other.attached(), second->layout);
    delete first;
    delete second;
    EXPECT_EQ(other.attached(), nullptr);
}

TEST(TwoPaneSplit, FlexAndStacking)
{
    struct Case
    {
        double fraction;
        int flex;
    };
    // The flex is the fraction in whole percent, rounded and kept within 1 to 99 so that neither
    // side vanishes: 0.625 gives 62.5 and then 63, 0.001 would round to 0 and becomes 1, and 0.999
    // would round to 100 and becomes 99.
    for (const Case c : {Case{0.4, 40}, Case{0.001, 1}, Case{0.625, 63}, Case{0.999, 99}, Case{0.5, 50}}) {
        SCOPED_TRACE(c.fraction);
        EXPECT_EQ(TwoPane::leadingFlex(c.fraction), c.flex);
    }
    QWidget window;
    window.resize(1000, 600);
    window.show();
    // The minimum width for two columns is 1100 here, so at 1000 the halves are stacked; the
    // second split asks for 700 and stays side by side.
    auto* split = new TwoPane(new QLabel("a"), new QLabel("b"), 0.4, 1100, &window);
    split->resize(1000, 600);
    EXPECT_FALSE(split->isSideBySide()) << "narrower than its minimum width";
    auto* wide = new TwoPane(new QLabel("a"), new QLabel("b"), 0.4, 700, &window);
    wide->resize(1000, 600);
    wide->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(wide->isSideBySide());
    // The first label is the leading side. A flex of 40 out of 100 over 1000 pixels gives it
    // exactly 400, so nothing is taken off for a gap.
    EXPECT_EQ(wide->findChildren<QLabel*>().at(0)->width(), 400);
}

} // namespace

namespace {

// A list of two rows that take the focus, each opening a detail with a control of its own.
class RowsPage : public AppPage
{
public:
    // Differs from MembersPage in having widgets that can take the focus, both in the list and in
    // the detail.
    explicit RowsPage(bool paneMode, LifecycleLog* log)
    {
        ListDetailLayout::Options options;
        options.paneMode = paneMode;
        options.listBuilder = [this](ListDetailLayout*) {
            auto* list = new QWidget;
            auto* column = new QVBoxLayout(list);
            for (int i = 0; i < 2; ++i) {
                rows[i] = new QPushButton(QStringLiteral("row %1").arg(i), list);
                column->addWidget(rows[i]);
            }
            return list;
        };
        options.detailBuilder = [](const QVariant& item) {
            auto* detail = new QWidget;
            auto* edit = new QPushButton(QStringLiteral("edit %1").arg(item.toInt()), detail);
            // The name lets the test find this button inside the detail area and move the focus to
            // it.
            edit->setObjectName(QStringLiteral("detailEdit"));
            (new QVBoxLayout(detail))->addWidget(edit);
            return detail;
        };
        options.detailPageBuilder = [log](const QVariant&) {
            auto* page = new ProbePage(QStringLiteral("RowDetailPage"), log);
            (new QVBoxLayout(page))->addWidget(new QPushButton(QStringLiteral("edit"), page));
            return page;
        };
        layout = new ListDetailLayout(options, this);
        (new QVBoxLayout(this))->addWidget(layout);
    }
    QString routeName() const override { return QStringLiteral("RowsPage"); }
    ListDetailLayout* layout = nullptr;
    // Plain pointers that are not cleared when a row is deleted, so a row must not be used after
    // the test removes it.
    QPushButton* rows[2] = {nullptr, nullptr};
};

// Closing a detail (its back button, its pane's close, Escape in the pane) leaves the focus on the
// row that opened it, so the page's keys act at once; a row rebuilt meanwhile leaves it on the list's
// first one.
TEST(ListDetailFocus, ClosingTheDetailGivesTheFocusBackToTheList)
{
    for (const bool paneMode : {false, true}) {
        SCOPED_TRACE(paneMode ? "pane" : "in place");
        NavHarness nav(QSize(1000, 700));
        auto* page = new RowsPage(paneMode, &nav.log);
        AppNavigator::setRoot(page);
        nav.settle();
        nav.window->activateWindow();
        // Qt reports a focus widget only for the active window, so without this wait the focus
        // checks below would compare against null.
        ASSERT_TRUE(QTest::qWaitForWindowActive(nav.window.get()));
        // The row must have the focus before the selection, since that is the widget the focus
        // should come back to.
        page->rows[1]->setFocus();
        page->layout->select(1);
        nav.settle();
        if (paneMode) {
            auto pane = page->layout->paneHandle();
            ASSERT_TRUE(pane);
            EXPECT_TRUE(pane->close());
        } else {
            auto* edit = page->layout->detailArea()->findChild<QPushButton*>(QStringLiteral("detailEdit"));
            ASSERT_NE(edit, nullptr);
            // Moves the focus into the detail, so closing removes the focused widget and the
            // layout really has to hand the focus on.
            edit->setFocus();
            page->layout->backButton()->click();
        }
        nav.settle();
        EXPECT_EQ(QApplication::focusWidget(), page->rows[1]);

        page->layout->select(1);
        nav.settle();
        // The row that opened the detail is gone when the detail closes, so the focus has to fall
        // back to the first row left.
        delete page->rows[1];
        if (paneMode)
            EXPECT_TRUE(page->layout->paneHandle()->close());
        else
            page->layout->backButton()->click();
        nav.settle();
        EXPECT_EQ(QApplication::focusWidget(), page->rows[0]) << "not nowhere, not the bare frame";

        // Escape pressed in the detail closes it the same way, and the page's keys work at once.
        if (!paneMode)
            continue;
        page->rows[0]->setFocus();
        page->layout->select(0);
        nav.settle();
        auto pane = page->layout->paneHandle();
        ASSERT_TRUE(pane);
        // Opening the pane moves the focus into it, so the key press goes to a widget there, as it
        // would for a user. If the focus were still on the row, Escape would not test the pane at
        // all.
        QWidget* inDetail = QApplication::focusWidget();
        ASSERT_NE(inDetail, nullptr);
        ASSERT_NE(inDetail, page->rows[0]) << "the pane takes the keys";
        QTest::keyClick(inDetail, Qt::Key_Escape);
        nav.settle();
        EXPECT_FALSE(page->layout->paneHandle()) << "Escape closes the pane";
        EXPECT_EQ(QApplication::focusWidget(), page->rows[0]);
    }
}

} // namespace
