/*
 * Checks a detail page shown in a pane to the right of its host page. The pane is one route on the
 * root navigator and holds a navigator of its own, whose stack starts with a sentinel route below
 * the detail page. Pushes made from inside the pane stay in that inner stack, while dialogs and
 * full pages go to the root stack above it. Window width decides whether the host shows beside the
 * pane or is covered by it. Tests therefore look at both stacks, and call settle() where a result
 * appears only after pending work has run.
 */
#include "support/nav_harness.h"

#include "core/ui/adaptive/adaptive_page_pane.h"
#include "support/shots.h"

#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The divider takes one pixel, which shows in the trailing limits: at width 1000 a minimum
// trailing width of 700 leaves 1000 - 1 - 700 = 299 for the list, and a maximum of 500 leaves 499.
// A fraction applies to the whole width, so 0.4 of 1400 is 560. With default options the list gets
// 360 in the expanded class and 400 in the large one.
TEST(PaneLeadingWidth, FollowsWindowClassFractionAndTrailingBounds)
{
    struct Case
    {
        const char* label;
        double width;
        AdaptivePaneOptions options;
        double leading;
    };
    AdaptivePaneOptions fraction;
    fraction.leadingFraction = 0.4;
    AdaptivePaneOptions minTrailing;
    minTrailing.minTrailingWidth = 700;
    AdaptivePaneOptions maxTrailing;
    maxTrailing.maxTrailingWidth = 500;
    AdaptivePaneOptions custom;
    custom.expandedLeadingWidth = 300;
    custom.largeLeadingWidth = 420;
    for (const Case& c : {Case{"expanded", 1000, {}, 360}, Case{"large", 1400, {}, 400},
                          Case{"fractionExpanded", 1000, fraction, 400}, Case{"fractionLarge", 1400, fraction, 560},
                          Case{"minTrailing", 1000, minTrailing, 299}, Case{"maxTrailing", 1000, maxTrailing, 499},
                          Case{"customExpanded", 1000, custom, 300}, Case{"customLarge", 1400, custom, 420}}) {
        SCOPED_TRACE(c.label);
        EXPECT_DOUBLE_EQ(AdaptivePagePane::leadingWidthFor(c.width, WindowClass::forWidth(c.width), c.options),
                         c.leading);
    }
}

// Starts each test with the list as root and the detail open in a pane at width 1000, wide enough
// for both. The handle is declared after the harness, so it is released before the navigator it
// refers to goes.
class PaneTest : public ::testing::Test
{
protected:
    NavHarness nav{QSize(1000, 800)};
    ProbePage* list = nullptr;
    ProbePage* detail = nullptr;
    std::shared_ptr<AdaptivePagePaneHandle> pane;
    void SetUp() override
    {
        list = nav.setRoot(QStringLiteral("MemberListPage"));
        detail = nav.page(QStringLiteral("MemberDetailPage"));
        pane = AppNavigator::pushAdaptivePane(detail);
        nav.settle();
    }
    // Lists the inner stack from bottom to top, sentinel included, so a pane showing just its
    // detail has two names.
    QStringList nestedNames() const
    {
        QStringList names;
        for (Route* r : pane->nestedNavigator()->routes())
            names.append(r->name());
        return names;
    }
};

TEST_F(PaneTest, PlacesThePaneRightOfTheDividerAndLeavesTheListVisible)
{
    // The list takes 360 pixels and the divider one, so the pane starts at 361 and has 1000 - 361
    // = 639 left. At 1400 the list grows to 400, giving 401 and 999.
    EXPECT_EQ(pane->paneView()->paneGeometry(), QRect(361, 0, 639, 800));
    EXPECT_TRUE(list->isVisible()) << "the host shows through at the left";
    // The route must not be opaque here, or the navigator would hide the list below it.
    EXPECT_FALSE(pane->paneRoute()->opaque());
    EXPECT_EQ(nav.window->childAt(100, 100), list) << "clicks at the left reach the list";

    nav.resize(QSize(1400, 800));
    EXPECT_EQ(pane->paneView()->paneGeometry(), QRect(401, 0, 999, 800));

    nav.resize(QSize(800, 800)); // medium: the pane covers the window
    EXPECT_TRUE(pane->paneRoute()->opaque());
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(pane->paneView()->paneGeometry(), QRect(0, 0, 800, 800));

    nav.resize(QSize(1000, 800));
    EXPECT_TRUE(list->isVisible()) << "widening shows the list again without a push or pop";
}

TEST_F(PaneTest, NestedStackStartsWithTheSentinelAndDetail)
{
    EXPECT_EQ(nestedNames(), (QStringList{"AdaptivePagePane.sentinel", "MemberDetailPage"}));
    EXPECT_TRUE(pane->isDetailRouteCurrent());
    EXPECT_EQ(AppNavigator::presencePage()->value(), QStringLiteral("MemberDetailPage"));
    // Passing the detail as context is what sends the new page to the pane's navigator; the root
    // stack still holds two routes, the list and the pane.
    nav.push(QStringLiteral("MemberEditPage"), detail);
    EXPECT_EQ(AppNavigator::presencePage()->value(), QStringLiteral("MemberEditPage"));
    EXPECT_EQ(nav.names().size(), 2) << "the sub-page stays inside the pane";
}

TEST_F(PaneTest, PoppingTheFirstPageClosesThePaneWithItsResult)
{
    // Taken while the pane is open; it completes with the value given to the pop. Popping the
    // detail would leave the sentinel alone, and that is what closes the pane.
    auto closed = pane->closed();
    AppNavigator::pop(detail, QStringLiteral("saved"));
    EXPECT_EQ(QCoro::waitFor(closed).toString(), QStringLiteral("saved"));
    nav.settle();
    EXPECT_EQ(nav.names(), QStringList{QStringLiteral("MemberListPage")});
    EXPECT_TRUE(AppNavigator::adaptivePanes().isEmpty());
}

TEST_F(PaneTest, CloseRefusesWhileADialogCoversThePane)
{
    // The dialog goes on the root stack although it is opened from the detail, so that stack
    // becomes list, pane, dialog. With the pane no longer on top, both close() and pushPopup()
    // refuse and leave the three routes in place.
    AppNavigator::pushAdaptive(nav.page(QStringLiteral("NoteDialogPage")), PresentKind::dialog, true, detail);
    nav.settle();
    EXPECT_FALSE(pane->close());
    EXPECT_FALSE(pane->pushPopup(nav.page(QStringLiteral("PopupPage"))).has_value());
    EXPECT_EQ(nav.names().size(), 3);
}

TEST_F(PaneTest, CloseWithAPopupInsideClosesTheWholePane)
{
    // A popup goes on the inner stack, unlike a dialog, so the pane is still the top root route
    // and close() is allowed. The value 42 becomes the pane's result even though the popup was on
    // top.
    auto popup = pane->pushPopup(nav.page(QStringLiteral("PopupPage")));
    ASSERT_TRUE(popup.has_value());
    nav.settle();
    EXPECT_EQ(pane->nestedNavigator()->top()->name(), QStringLiteral("PopupPage"));
    EXPECT_TRUE(pane->close(42));
    EXPECT_EQ(QCoro::waitFor(pane->closed()).toInt(), 42);
    EXPECT_FALSE(pane->close()) << "a closed pane's handle does nothing";
}

TEST_F(PaneTest, ReplacePageLeavesTheSentinelAndTheNewPage)
{
    // A second page is pushed first to show that replacing clears everything above the sentinel,
    // not just the top page.
    nav.push(QStringLiteral("MemberEditPage"), detail);
    EXPECT_TRUE(pane->replacePage(nav.page(QStringLiteral("OtherMemberPage"))));
    nav.settle();
    EXPECT_EQ(nestedNames(), (QStringList{"AdaptivePagePane.sentinel", "OtherMemberPage"}));
    EXPECT_TRUE(pane->isDetailRouteCurrent());
    EXPECT_EQ(nav.names().size(), 2) << "the pane stays open";
}

TEST_F(PaneTest, PopToInsideThePane)
{
    nav.push(QStringLiteral("MemberEditPage"), detail);
    // The context is now the edit page, so the inner stack grows to four: sentinel, detail, edit,
    // note. A name that is not found must leave all four alone; the detail's name removes the two
    // above it.
    nav.push(QStringLiteral("MemberNotePage"), pane->nestedNavigator()->top()->content());
    EXPECT_FALSE(AppNavigator::popTo(QStringLiteral("UnknownPage")));
    EXPECT_EQ(nestedNames().size(), 4);
    EXPECT_TRUE(AppNavigator::popTo(QStringLiteral("MemberDetailPage")));
    EXPECT_EQ(nestedNames(), (QStringList{"AdaptivePagePane.sentinel", "MemberDetailPage"}));
}

TEST_F(PaneTest, FullPresentationFromThePaneGoesToTheRoot)
{
    // A full presentation covers the whole window, so it skips the inner stack even when the
    // context lies inside the pane.
    AppNavigator::pushAdaptive(nav.page(QStringLiteral("ScanPage")), PresentKind::full, true, detail);
    nav.settle();
    EXPECT_EQ(nav.names().last(), QStringLiteral("ScanPage"));
    EXPECT_EQ(nestedNames().size(), 2);
}

TEST(PaneHandle, ReplaceBeforeTheViewIsBuiltShowsTheNewPage)
{
    NavHarness nav;
    nav.setRoot(QStringLiteral("MemberListPage"));
    // No view has been built for this handle, so it has a page but neither route nor navigator.
    // Replacing the page works on the stored page alone, while close() has nothing to close and
    // returns false.
    AdaptivePagePaneHandle handle(new PlainPage(QStringLiteral("FirstPage")));
    EXPECT_TRUE(handle.replacePage(new PlainPage(QStringLiteral("SecondPage"))));
    EXPECT_EQ(handle.currentPage()->routeName(), QStringLiteral("SecondPage"));
    EXPECT_FALSE(handle.close());
    EXPECT_FALSE(handle.hasRouteNamed(QStringLiteral("SecondPage"))) << "no navigator yet";
}

// calls is how many returns to the detail the callback should report at the given window width.
struct DetailReturnCase
{
    const char* label;
    int width;
    int calls;
};

class DetailReturnTest : public ::testing::TestWithParam<DetailReturnCase>
{};

// Closes a sub-page and then a dialog over the detail. At 1000 both returns are reported, giving
// 2; at 700 the pane covers the list, and neither is, giving 0.
TEST_P(DetailReturnTest, SubPageReturnIsHeardOnlyBesideTheList)
{
    NavHarness nav(QSize(GetParam().width, 800));
    nav.setRoot(QStringLiteral("MemberListPage"));
    int calls = 0;
    AdaptivePaneOptions options;
    options.onDetailSubpageReturn = [&] { ++calls; };
    auto* detail = nav.page(QStringLiteral("MemberDetailPage"));
    auto pane = AppNavigator::pushAdaptivePane(detail, options);
    nav.settle();
    auto* sub = nav.push(QStringLiteral("MemberEditPage"), detail);
    AppNavigator::pop(sub);
    nav.settle();
    // An adaptive dialog of the same pane closing is a return too.
    AppNavigator::pushAdaptive(nav.page(QStringLiteral("NoteDialogPage")), PresentKind::dialog, true, detail);
    nav.settle();
    // Pops the root navigator, where the dialog is; the pane's own stack has no part in this.
    nav.navigator->pop();
    nav.settle();
    EXPECT_EQ(calls, GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(Widths, DetailReturnTest,
                         ::testing::Values(DetailReturnCase{"expanded", 1000, 2}, DetailReturnCase{"medium", 700, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace

namespace {

// The host route is reported when the page asked about sits directly below a pane that leaves it
// visible. Without a pane, from inside the pane, or with the pane covering the window, the answer
// is null.
TEST(HostRouteCoveredByPane, OnlyWhileTheTwoPaneRouteDirectlyAboveShowsBeside)
{
    NavHarness nav(QSize(1000, 800));
    auto* list = nav.setRoot(QStringLiteral("MemberListPage"));
    EXPECT_EQ(AppNavigator::hostRouteCoveredByPane(list), nullptr) << "no pane yet";
    auto* detail = nav.page(QStringLiteral("MemberDetailPage"));
    auto pane = AppNavigator::pushAdaptivePane(detail);
    nav.settle();
    // Looked up once and compared again after the resizes, which shows that the host keeps the
    // same route throughout.
    Route* listRoute = Route::of(list);
    EXPECT_EQ(AppNavigator::hostRouteCoveredByPane(list), listRoute);
    EXPECT_EQ(AppNavigator::hostRouteCoveredByPane(detail), nullptr) << "a context inside the pane has no host";

    nav.resize(QSize(800, 800)); // medium: the pane covers the list
    EXPECT_EQ(AppNavigator::hostRouteCoveredByPane(list), nullptr);
    nav.resize(QSize(1000, 800));
    EXPECT_EQ(AppNavigator::hostRouteCoveredByPane(list), listRoute);

    // A route opened from the host remembers it.
    AppNavigator::pushAdaptive(nav.page(QStringLiteral("FilterDialogPage")), PresentKind::dialog, true, list);
    nav.settle();
    EXPECT_EQ(nav.navigator->top()->hostRoute(), listRoute);
}

TEST(PaneReturnCheck, TwoPresentationsClosingInOneFrameNotifyOnce)
{
    NavHarness nav(QSize(1000, 800));
    nav.setRoot(QStringLiteral("MemberListPage"));
    int returns = 0;
    AdaptivePaneOptions options;
    options.onDetailSubpageReturn = [&] { ++returns; };
    auto* detail = nav.page(QStringLiteral("MemberDetailPage"));
    auto pane = AppNavigator::pushAdaptivePane(detail, options);
    nav.settle();
    auto* first = nav.page(QStringLiteral("NoteDialogPage"));
    AppNavigator::pushAdaptive(first, PresentKind::dialog, true, detail);
    // Opened from the first dialog and not from the detail, so the two are stacked and both lie
    // above the pane.
    AppNavigator::pushAdaptive(nav.page(QStringLiteral("TagDialogPage")), PresentKind::dialog, true, first);
    nav.settle();
    // Both pops happen before settle() runs. The check for a return is put off to the end of the
    // frame, so it finds the detail uncovered once and reports one return, not two.
    nav.navigator->pop();
    nav.navigator->pop();
    EXPECT_EQ(returns, 0) << "checked at the end of the frame";
    nav.settle();
    EXPECT_EQ(returns, 1);
}

TEST(PopToAcrossPanes, OnlyTheTopmostActivePaneIsSearched)
{
    NavHarness nav(QSize(1000, 800));
    nav.setRoot(QStringLiteral("HomePage"));
    auto* olderDetail = nav.page(QStringLiteral("OlderDetailPage"));
    auto older = AppNavigator::pushAdaptivePane(olderDetail);
    nav.settle();
    nav.push(QStringLiteral("OlderNotePage"), olderDetail); // only inside the older pane
    // The root stack is now home, older pane, newer pane. The search covers the newer pane and
    // then the root stack, so a page inside the older pane is not found and nothing is popped.
    auto newer = AppNavigator::pushAdaptivePane(nav.page(QStringLiteral("NewerDetailPage")));
    nav.settle();
    EXPECT_TRUE(older->hasRouteNamed(QStringLiteral("OlderNotePage")));
    EXPECT_FALSE(AppNavigator::popTo(QStringLiteral("OlderNotePage")))
        << "held only by the older pane and not by the root stack";
    EXPECT_EQ(nav.names().size(), 3);
    // Home is on the root stack, so going back to it takes both panes away.
    EXPECT_TRUE(AppNavigator::popTo(QStringLiteral("HomePage")));
    nav.settle();
    EXPECT_EQ(nav.names(), QStringList{QStringLiteral("HomePage")});
}

} // namespace

namespace {

// The pane beside its host, written to the temporary folder for a look by eye: the host's own colour
// must show left of the divider, the pane's right of it.
TEST(PaneRendering, HostShowsLeftOfTheDivider)
{
    NavHarness nav(QSize(1000, 600));
    auto* list = nav.setRoot(QStringLiteral("MemberListPage"));
    QPalette listPalette = list->palette();
    // List and detail get different window colours so that a single pixel tells which of them was
    // drawn there.
    listPalette.setColor(QPalette::Window, QColor(0xDDE8F5));
    list->setPalette(listPalette);
    auto* label = new QLabel(QStringLiteral("Member list"), list);
    label->move(16, 16);
    // The list is already on screen, and a child added to a visible widget stays hidden until it
    // is shown.
    label->show();
    auto* detail = nav.page(QStringLiteral("MemberDetailPage"));
    QPalette detailPalette = detail->palette();
    detailPalette.setColor(QPalette::Window, QColor(0xFFFFFF));
    detail->setPalette(detailPalette);
    auto* column = new QVBoxLayout(detail);
    column->addWidget(new QLabel(QStringLiteral("Member detail")));
    column->addStretch();
    auto pane = AppNavigator::pushAdaptivePane(detail);
    nav.settle();
    const QImage image = nav.window->grab().toImage();
    saveShot(image, QStringLiteral("nav_pane"));
    // At width 1000 the list covers columns 0 to 359, the divider is column 360 and the pane
    // starts at 361. The sample points at x 200 and 700 are well inside each side and clear of the
    // labels near the top.
    EXPECT_EQ(image.pixelColor(200, 300), QColor(0xDDE8F5));
    EXPECT_EQ(image.pixelColor(700, 300), QColor(0xFFFFFF));
    EXPECT_NE(image.pixelColor(360, 300), QColor(0xDDE8F5)) << "the divider";
}

} // namespace
