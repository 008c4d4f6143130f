/*
 * Drives the sidebar's accordion through group taps, tab changes and window resizes, and checks
 * that the shell's tab, the highlighted row and the open groups agree. Control runs both ways: a
 * tap on a group can switch the tab, and a tab change moves the highlight at once but opens its
 * group only after the frame. Comparisons of the final state therefore come after the frame
 * scheduler has settled. The later tests look at the built rows themselves, for geometry, focus,
 * hover and what accessibility reports.
 */
#include "features/shell/nav_accordion.h"
#include "shell_fixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

// The sidebar's accordion on a large modern window, driven as a user would through its rows and
// through the shell's tab changes.
class AccordionTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        signIn(u"2"_s, true);
        shell = openShell(QSize(1280, 800));
    }
    // Looked up afresh on each call, because a narrower window removes the sidebar and a wider one
    // makes a new one. Without a sidebar the result is null.
    NavAccordion* accordion() const
    {
        auto* side = find<AccordionSidebar>(u"app-side-nav"_s);
        return side ? side->accordion() : nullptr;
    }
    // Calls the accordion directly instead of clicking, so a row need not be in view. It does not
    // check for null, so the sidebar must be showing.
    void tap(const QString& group)
    {
        accordion()->activateGroup(group);
        FrameScheduler::settle();
    }
    // The expanded ids must match as a whole list, so an extra open group fails as surely as a
    // missing one.
    void expectState(MainTab tab, const char* highlighted, const QStringList& expanded)
    {
        EXPECT_EQ(shell->currentTab(), tab);
        EXPECT_EQ(accordion()->highlightedId(), QString::fromLatin1(highlighted));
        EXPECT_EQ(accordion()->expandedIds(), expanded);
    }

    MainTabsPage* shell = nullptr;
};

TEST_F(AccordionTest, StartsOnTheDashboardRowWithNothingOpen)
{
    ASSERT_NE(accordion(), nullptr);
    expectState(MainTab::dashboard, "dashboard", {});
}

TEST_F(AccordionTest, OpeningAGroupOfAnotherTabSwitchesTheTab)
{
    tap(u"shop-marketing"_s);
    // The highlight goes to the tapped group, not to shop-daily, although both belong to the shop
    // tab.
    expectState(MainTab::shop, "shop-marketing", {u"shop-marketing"_s});
    tap(u"service"_s);
    expectState(MainTab::service, "service", {u"service"_s}); // one group open at a time
}

TEST_F(AccordionTest, GroupsWithoutATabKeepTheTabAndItsHighlight)
{
    tap(u"shop-marketing"_s);
    tap(u"system"_s);
    // Opening system closes shop-marketing. The tab has not changed, so the highlight moves to
    // shop-daily, the shop tab's first group, while the open group is another one.
    expectState(MainTab::shop, "shop-daily", {u"system"_s});
    tap(u"me"_s);
    expectState(MainTab::shop, "shop-daily", {u"me"_s});
}

TEST_F(AccordionTest, CollapsingTheHighlightedGroupFallsBackToTheTabsFirstGroup)
{
    tap(u"shop-marketing"_s);
    tap(u"shop-marketing"_s);
    // The highlight and the open group are separate: shop-daily is highlighted here without being
    // open.
    expectState(MainTab::shop, "shop-daily", {});
}

TEST_F(AccordionTest, TappingTheDashboardRowSelectsItAndClosesEveryGroup)
{
    tap(u"stock"_s);
    tap(u"dashboard"_s);
    expectState(MainTab::dashboard, "dashboard", {});
}

TEST_F(AccordionTest, FollowsATabChangeAfterTheFrame)
{
    tap(u"system"_s);
    // The change comes from the shell, not from a row. The next two checks must run before
    // settling, or the state between the two steps would be gone.
    shell->select(MainTab::report);
    // The highlight moves at once; the report group opens once the frame is over.
    EXPECT_EQ(accordion()->highlightedId(), u"report"_s);
    EXPECT_EQ(accordion()->expandedIds(), QStringList{u"system"_s});
    FrameScheduler::settle();
    expectState(MainTab::report, "report", {u"report"_s});
}

TEST_F(AccordionTest, ANewSidebarStartsFromTheCurrentTabsGroup)
{
    tap(u"shop-marketing"_s);
    resize(QSize(1000, 800)); // the rail replaces the sidebar and its state goes
    EXPECT_EQ(accordion(), nullptr);
    resize(QSize(1280, 800));
    ASSERT_NE(accordion(), nullptr);
    // The tab outlives the sidebar but the choice of shop-marketing does not. The new sidebar also
    // opens the tab's first group, unlike the collapse case, where that group is only highlighted.
    expectState(MainTab::shop, "shop-daily", {u"shop-daily"_s});
}

TEST_F(AccordionTest, TheScrollBarTakesItsOwnStripAndMovesNoRow)
{
    auto* area = accordion();
    ASSERT_NE(area, nullptr);
    // Positions are mapped to the scroll area rather than to its content, so they can be compared
    // with the scroll bar's. Rows that are not visible are left out.
    const auto rowsAt = [area] {
        QList<QRect> out;
        for (auto* b : area->widget()->findChildren<QAbstractButton*>())
            if (b->objectName().startsWith(u"nav-group-"_s) && b->isVisible())
                out.append(QRect(b->mapTo(area, QPoint()), b->size()));
        return out;
    };
    // Keeps only left edge and width, since opening a group rightly pushes the rows below it down.
    const auto across = [](const QList<QRect>& rows) {
        QList<std::pair<int, int>> out;
        for (const QRect& r : rows)
            out.append({r.left(), r.width()});
        return out;
    };
    // The first measurement has to be taken without a bar, or the comparison would not show what
    // its arrival does to the rows.
    ASSERT_FALSE(area->verticalScrollBar()->isVisible());
    const QList<QRect> before = rowsAt();
    ASSERT_FALSE(before.isEmpty());

    tap(u"me"_s); // the longest group: the list now scrolls
    ASSERT_TRUE(area->verticalScrollBar()->isVisible());
    const QList<QRect> after = rowsAt();
    EXPECT_EQ(across(after), across(before));
    const int barLeft = area->verticalScrollBar()->mapTo(area, QPoint()).x();
    // QRect::right() is the last pixel inside, left + width - 1. A row at 0 with width 240 ends at
    // 239, which just fits beside a bar starting at 240.
    for (const QRect& r : after)
        EXPECT_LE(r.right(), barLeft - 1) << "the bar covers a row";
    for (auto* tile : area->widget()->findChildren<QAbstractButton*>()) {
        if (tile->objectName().startsWith(u"nav-entry-me-"_s) && tile->isVisible()) {
            EXPECT_LE(tile->mapTo(area, QPoint(tile->width() - 1, 0)).x(), barLeft - 1)
                << tile->objectName().toStdString();
        }
    }
}

// A session notification rebuilds the rows: the list stays where it was scrolled, and the row that
// had the keyboard has it again.
TEST_F(AccordionTest, ARebuildKeepsTheScrollAndTheFocusedRow)
{
    auto* area = accordion();
    ASSERT_NE(area, nullptr);
    tap(u"me"_s);
    ASSERT_TRUE(area->verticalScrollBar()->isVisible());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    const int scrolled = area->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    auto* row = area->widget()->findChild<QAbstractButton*>(u"nav-group-me"_s);
    ASSERT_NE(row, nullptr);
    // A widget gets keyboard focus only in an active window, so the test waits for that before it
    // gives the row focus.
    area->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(area->window()));
    row->setFocus();
    ASSERT_TRUE(row->hasFocus());

    // Handing back the same groups rebuilds the rows without changing their content, so any
    // difference in scroll or focus comes from the rebuild alone.
    area->setGroups(area->groups());
    FrameScheduler::settle();
    QApplication::processEvents();
    EXPECT_EQ(area->verticalScrollBar()->value(), scrolled);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->objectName(), u"nav-group-me"_s);
    // Only the addresses are compared; the old row is not used after the rebuild, as it may no
    // longer exist.
    EXPECT_NE(focused, row) << "a row made anew";
}

// Scrolling moves the rows under a pointer that stands still: the highlight goes to the row now
// under it, not the one that was there before.
TEST_F(AccordionTest, AScrollMovesTheHoverToTheRowUnderThePointer)
{
    auto* area = accordion();
    ASSERT_NE(area, nullptr);
    tap(u"me"_s);
    ASSERT_TRUE(area->verticalScrollBar()->isVisible());
    area->verticalScrollBar()->setValue(0);
    FrameScheduler::settle();
    // childAt gives the innermost widget, which may be a part of a row, so the search climbs to
    // the enclosing button. Where no button encloses the point the result is null.
    const auto rowAtPointer = [area](QPoint global) -> QWidget* {
        QWidget* w = area->widget()->childAt(area->widget()->mapFromGlobal(global));
        while (w && !qobject_cast<QAbstractButton*>(w))
            w = w->parentWidget();
        return w;
    };
    const QPoint spot =
        area->viewport()->mapToGlobal(QPoint(area->viewport()->width() / 2, area->viewport()->height() / 2));
    QCursor::setPos(spot);
    QWidget* before = rowAtPointer(spot);
    ASSERT_NE(before, nullptr);
    // Puts the hover on the first row, which the assertion below confirms; otherwise losing it
    // later would prove nothing.
    QTest::mouseMove(before, before->mapFromGlobal(spot));
    QApplication::processEvents();
    ASSERT_TRUE(before->underMouse());

    // No mouse event is sent after the scroll, so the hover has to be moved in answer to the
    // scroll itself.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QApplication::processEvents();
    QWidget* after = rowAtPointer(spot);
    ASSERT_NE(after, nullptr);
    ASSERT_NE(after, before) << "the scroll moved another row under the pointer";
    EXPECT_FALSE(before->underMouse()) << before->objectName().toStdString();
    EXPECT_TRUE(after->underMouse()) << after->objectName().toStdString();
}

// A screen reader hears which group is the current one and which group is open, as the rows show.
TEST_F(AccordionTest, AScreenReaderHearsTheCurrentGroupAndWhichIsOpen)
{
    // Reads the accessible state of every group header anew and sorts the ids into three lists. A
    // header that cannot open lands in neither the expanded nor the collapsed list.
    const auto states = [this] {
        QStringList selected, expanded, collapsed;
        for (auto* header : accordion()->widget()->findChildren<QAbstractButton*>()) {
            const QString name = header->objectName();
            if (!name.startsWith(u"nav-group-"_s))
                continue;
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(header);
            EXPECT_NE(iface, nullptr);
            // The expectation above only records the failure, so the null interface still has to
            // be skipped before its state is read.
            if (!iface)
                continue;
            const QAccessible::State s = iface->state();
            const QString id = name.mid(QStringLiteral("nav-group-").size());
            EXPECT_TRUE(s.selectable) << name.toStdString();
            if (s.selected)
                selected << id;
            if (s.expandable && s.expanded)
                expanded << id;
            if (s.expandable && s.collapsed)
                collapsed << id;
            EXPECT_FALSE(s.expanded && s.collapsed) << name.toStdString();
        }
        return std::tuple{selected, expanded, collapsed};
    };
    ASSERT_NE(accordion(), nullptr);
    auto [selected, expanded, collapsed] = states();
    EXPECT_EQ(selected, QStringList{u"dashboard"_s});
    EXPECT_EQ(expanded, QStringList());
    EXPECT_TRUE(collapsed.contains(u"shop-marketing"_s));
    EXPECT_FALSE(collapsed.contains(u"dashboard"_s)) << "a row without entries opens nothing";

    // Each pair is the tapped group and the one that should be current afterwards. The order
    // matters: system has no tab of its own, so shop-daily becomes current only because the shop
    // tab was chosen in the first pass.
    for (const auto& [group, current] :
         {std::pair{u"shop-marketing"_s, u"shop-marketing"_s}, std::pair{u"system"_s, u"shop-daily"_s}}) {
        tap(group);
        std::tie(selected, expanded, collapsed) = states();
        EXPECT_EQ(selected, QStringList{current}) << group.toStdString();
        EXPECT_EQ(expanded, QStringList{group}) << group.toStdString();
        EXPECT_FALSE(collapsed.contains(group)) << group.toStdString();
    }
}
