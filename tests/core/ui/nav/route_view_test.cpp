/*
 * Checks how pages and dialogs are presented over a root page: the route kind and frame chosen for
 * a window width, the frame's size and place, what closes it, the result handed back and the
 * pixels painted around it. A test builds a harness of a given size, sets a root, pushes through
 * AppNavigator or AdaptiveDialog and settles, because geometry is only meaningful after layout. It
 * then reads the top route or the frame inside that route's view. Results travel through the task
 * returned by the push, which completes once the page is popped.
 */
#include "support/nav_harness.h"

#include "core/ui/adaptive/adaptive_dialog.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/nav/route_view.h"
#include "support/shots.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The cast gives null for a view of another type, so use this only when the top route is shown in
// a RouteView.
RouteView* topView(Navigator* navigator)
{
    return qobject_cast<RouteView*>(navigator->top()->view());
}

// One row of the presentation table: a window size and requested kind, then the route, frame and
// size limits they must lead to. Equal minWidth and maxWidth pin the width exactly.
struct AdaptiveCase
{
    const char* label;
    int width;
    int height;
    PresentKind kind;
    RouteKind expectedRoute;
    RouteFrame expectedFrame;
    int minWidth; // frame width bounds
    int maxWidth;
    // Only an upper bound; the side frame alone is also checked for its exact height.
    int maxHeight;
};

class PushAdaptiveTest : public ::testing::TestWithParam<AdaptiveCase>
{};

TEST_P(PushAdaptiveTest, PresentsByKindAndWindowClass)
{
    const AdaptiveCase& c = GetParam();
    NavHarness nav(QSize(c.width, c.height));
    nav.setRoot(QStringLiteral("HomePage"));
    // A page that would like to be larger than any frame, so the limits show.
    auto* page = nav.page(QStringLiteral("EditGoodsPage"), QSize(2000, 2000));
    AppNavigator::pushAdaptive(page, c.kind);
    nav.settle();

    Route* route = nav.navigator->top();
    EXPECT_EQ(route->name(), QStringLiteral("EditGoodsPage"));
    EXPECT_EQ(route->kind(), c.expectedRoute);
    EXPECT_EQ(route->frame(), c.expectedFrame);
    const QRect frame = topView(nav.navigator)->frameWidget()->geometry();
    EXPECT_GE(frame.width(), c.minWidth);
    EXPECT_LE(frame.width(), c.maxWidth);
    EXPECT_LE(frame.height(), c.maxHeight);
    if (c.expectedFrame == RouteFrame::side) {
        // QRect::right() is the last column inside the rectangle, hence the - 1: a 400 wide sheet
        // in a 1300 wide window starts at 900 and ends at 1299.
        EXPECT_EQ(frame.right(), c.width - 1) << "side sheet sits at the right edge";
        EXPECT_EQ(frame.height(), c.height);
    }
    // A page counts as an adaptive popup unless it was turned into a full page route, so the
    // compact rows and the full row expect false.
    EXPECT_EQ(AppNavigator::isAdaptivePopup(page), c.expectedRoute != RouteKind::hostOriginPage);
}

// Follow one kind through the widths to read the table: side is a full page at 599, a dialog at
// 700 and 1000, and a 400 wide side sheet at 1300. The 652 limit for the large dialog is 700 less
// 24 on each side, and the 680 for the bottom sheet is 0.85 of 800. Every compact row gives a full
// page whatever kind was asked for.
INSTANTIATE_TEST_SUITE_P(
    Table, PushAdaptiveTest,
    ::testing::Values(AdaptiveCase{"compactDialogIsFullPage", 599, 800, PresentKind::dialog, RouteKind::hostOriginPage,
                                   RouteFrame::fill, 599, 599, 800},
                      AdaptiveCase{"compactSideIsFullPage", 599, 800, PresentKind::side, RouteKind::hostOriginPage,
                                   RouteFrame::fill, 599, 599, 800},
                      AdaptiveCase{"compactSheetIsFullPage", 599, 800, PresentKind::bottomSheet,
                                   RouteKind::hostOriginPage, RouteFrame::fill, 599, 599, 800},
                      AdaptiveCase{"fullStaysFullOnWide", 1300, 800, PresentKind::full, RouteKind::hostOriginPage,
                                   RouteFrame::fill, 1300, 1300, 800},
                      AdaptiveCase{"mediumDialog", 700, 800, PresentKind::dialog, RouteKind::adaptivePresentation,
                                   RouteFrame::dialog, 320, 560, 632},
                      AdaptiveCase{"mediumLargeDialog", 700, 800, PresentKind::largeDialog,
                                   RouteKind::adaptivePresentation, RouteFrame::dialog, 320, 652, 632},
                      AdaptiveCase{"mediumSideIsDialog", 700, 800, PresentKind::side, RouteKind::adaptivePresentation,
                                   RouteFrame::dialog, 320, 560, 632},
                      AdaptiveCase{"expandedSideIsDialog", 1000, 800, PresentKind::side,
                                   RouteKind::adaptivePresentation, RouteFrame::dialog, 560, 560, 632},
                      AdaptiveCase{"largeSideSheet", 1300, 800, PresentKind::side, RouteKind::adaptivePresentation,
                                   RouteFrame::side, 400, 400, 800},
                      AdaptiveCase{"largeDialogOnLarge", 1300, 800, PresentKind::largeDialog,
                                   RouteKind::adaptivePresentation, RouteFrame::dialog, 720, 720, 632},
                      AdaptiveCase{"bottomSheet", 700, 800, PresentKind::bottomSheet, RouteKind::bottomSheet,
                                   RouteFrame::sheet, 640, 700, 680}),
    [](const auto& info) { return std::string(info.param.label); });

// A hint of 100 by 80 is widened to the minimum of 320, while the height stays at 80 since no
// minimum applies to it here. Centred in 700 by 800, the frame starts at 190, 360.
TEST(PushAdaptiveDialogSize, SmallPageKeepsTheMinimumWidth)
{
    NavHarness nav(QSize(700, 800));
    nav.setRoot(QStringLiteral("HomePage"));
    AppNavigator::pushAdaptive(nav.page(QStringLiteral("TinyPage"), QSize(100, 80)), PresentKind::dialog);
    nav.settle();
    const QRect frame = topView(nav.navigator)->frameWidget()->geometry();
    EXPECT_EQ(frame.width(), 320);
    EXPECT_EQ(frame.height(), 80);
    EXPECT_EQ(frame.left(), (700 - 320) / 2) << "centred";
    EXPECT_EQ(frame.top(), (800 - 80) / 2);
}

// A page whose hint is its layout's.
class LaidOutPage : public AppPage
{
public:
    QString routeName() const override { return QStringLiteral("LaidOutPage"); }
};

// Content that grows after it is shown (rows arriving, a section opening) takes the dialog with it,
// up to the dialog's highest.
TEST(PushAdaptiveDialogSize, TheDialogFollowsItsContentAsItGrows)
{
    NavHarness nav(QSize(700, 800));
    nav.setRoot(QStringLiteral("HomePage"));
    auto* page = new LaidOutPage;
    auto* column = new QVBoxLayout(page);
    // Without margins the dialog is exactly as high as the label, which lets the checks below
    // compare with 80 and 400 directly.
    column->setContentsMargins(0, 0, 0, 0);
    auto* body = new QLabel(QStringLiteral("rows"));
    body->setMinimumSize(300, 80);
    column->addWidget(body);
    AppNavigator::pushAdaptive(page, PresentKind::dialog);
    nav.settle();
    // The same frame is watched through both changes, so it has to be resized in place.
    QWidget* frame = topView(nav.navigator)->frameWidget();
    ASSERT_EQ(frame->height(), 80);

    // Only the label's minimum changes. The dialog must pick that up through the page's layout,
    // with no call to the navigator.
    body->setMinimumHeight(400);
    nav.settle();
    EXPECT_EQ(frame->height(), 400);
    // Growing from 80 to 400 moves the top from 360 to 200, so the frame has to be placed again
    // and not just stretched downwards.
    EXPECT_EQ(frame->y(), (800 - 400) / 2) << "still centred";

    body->setMinimumHeight(2000);
    nav.settle();
    // Asks only that the frame stays lower than the 800 high window, leaving the exact limit to
    // the table above.
    EXPECT_LT(frame->height(), 800) << "past the dialog's highest the content scrolls";
}

// dismissible is what the push is told, byEscape chooses between the key and a tap on the scrim,
// and closes is the expected outcome.
struct DismissCase
{
    const char* label;
    PresentKind kind;
    bool dismissible;
    bool byEscape;
    bool closes;
};

class DismissTest : public ::testing::TestWithParam<DismissCase>
{};

TEST_P(DismissTest, BarrierTapAndEscapeFollowDismissibility)
{
    const DismissCase& c = GetParam();
    // Wide enough for the side kind to get a real side frame; in a narrower window it would be
    // tested as a dialog.
    NavHarness nav(QSize(1300, 800));
    nav.setRoot(QStringLiteral("HomePage"));
    auto* page = nav.page(QStringLiteral("PickPage"));
    auto* field = new QLabel(page);
    AppNavigator::pushAdaptive(page, c.kind, c.dismissible);
    nav.settle();
    RouteView* view = topView(nav.navigator);
    if (c.byEscape) {
        QTest::keyClick(view->frameWidget(), Qt::Key_Escape);
    } else {
        // The top left corner is clear of each shape tapped in the table: a centred dialog and a
        // sheet at the bottom.
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, 5)); // on the scrim, outside the frame
    }
    nav.settle();
    Q_UNUSED(field);
    // One name left means only HomePage remains; two mean the presentation is still open.
    EXPECT_EQ(nav.names().size(), c.closes ? 1 : 2);
}

// In each row closes equals dismissible: Escape and the scrim obey the same flag, and neither gets
// past a locked presentation.
INSTANTIATE_TEST_SUITE_P(Table, DismissTest,
                         ::testing::Values(DismissCase{"dialogTap", PresentKind::dialog, true, false, true},
                                           DismissCase{"dialogEscape", PresentKind::dialog, true, true, true},
                                           DismissCase{"lockedDialogTap", PresentKind::dialog, false, false, false},
                                           DismissCase{"lockedDialogEscape", PresentKind::dialog, false, true, false},
                                           DismissCase{"sideEscape", PresentKind::side, true, true, true},
                                           DismissCase{"lockedSideEscape", PresentKind::side, false, true, false},
                                           DismissCase{"sheetTap", PresentKind::bottomSheet, true, false, true},
                                           DismissCase{"sheetEscape", PresentKind::bottomSheet, true, true, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(PushResult, PushCompletesWithWhatThePageIsPoppedWith)
{
    NavHarness nav(QSize(1000, 800));
    nav.setRoot(QStringLiteral("HomePage"));
    auto* picker = nav.page(QStringLiteral("ShopPickerPage"));
    // The task is kept before the pop because it is the only way to the result. The page is popped
    // by pointer together with its value.
    auto task = AppNavigator::pushAdaptive(picker, PresentKind::dialog);
    nav.settle();
    AppNavigator::pop(picker, QStringLiteral("shop-7"));
    // Runs the event loop until the task is done, so a push that never completes would hang here.
    const PageResultValue result = QCoro::waitFor(task);
    EXPECT_EQ(result.toString(), QStringLiteral("shop-7"));
}

TEST(PushResult, DismissedPresentationCompletesWithoutResult)
{
    NavHarness nav(QSize(1000, 800));
    nav.setRoot(QStringLiteral("HomePage"));
    auto task = AppNavigator::push(nav.page(QStringLiteral("ShopPickerPage")));
    nav.settle();
    // Closes the page without giving a value. The task must still complete, with an invalid result
    // that callers can tell from a real one.
    nav.navigator->maybePop();
    EXPECT_FALSE(QCoro::waitFor(task).isValid());
}

TEST(PushWithoutRoot, FailsLoudly)
{
    {
        // The harness is created and destroyed at once, so the case tested is a navigator that has
        // gone away and not one that never existed.
        NavHarness nav;
    } // the navigator is gone
    auto* page = new PlainPage(QStringLiteral("OrphanPage"));
    // The exception has to leave the call itself. The returned task is not awaited, so an error
    // stored in it would go unnoticed.
    EXPECT_THROW(AppNavigator::pushAdaptive(page, PresentKind::dialog), std::logic_error);
    // The failed push took no ownership, so the page still belongs to the test.
    delete page;
}

// Renders each presentation over a page and checks the scrim darkens only what lies outside
// the frame. The grabs are written to the temporary folder for a look by eye.
TEST(PresentationRendering, ScrimDarkensAroundTheFrame)
{
    // The width decides how the kind is presented. The first entry asks for a dialog at 599 and
    // gets a full page, which takes the early exit in the loop.
    struct Shot
    {
        const char* file;
        int width;
        PresentKind kind;
    };
    for (const Shot& shot :
         {Shot{"nav_full.png", 599, PresentKind::dialog}, Shot{"nav_dialog.png", 700, PresentKind::dialog},
          Shot{"nav_large_dialog.png", 1000, PresentKind::largeDialog}, Shot{"nav_side.png", 1300, PresentKind::side},
          Shot{"nav_sheet.png", 800, PresentKind::bottomSheet}}) {
        SCOPED_TRACE(shot.file);
        NavHarness nav(QSize(shot.width, 600));
        auto* root = nav.setRoot(QStringLiteral("HomePage"));
        // A light background of known colour gives the scrim check a fixed value to compare with,
        // whatever palette the platform uses.
        QPalette light = root->palette();
        light.setColor(QPalette::Window, QColor(0xF4F6FA));
        root->setPalette(light);
        auto* label = new QLabel(QStringLiteral("Home page content"), root);
        label->move(24, 24);
        // Qt does not show a child that is added to an already visible parent, so the label needs
        // its own call.
        label->show();
        auto* page = nav.page(QStringLiteral("SamplePage"), QSize(480, 300));
        auto* column = new QVBoxLayout(page);
        column->addWidget(new QLabel(QStringLiteral("Sample page")));
        column->addStretch();
        AppNavigator::pushAdaptive(page, shot.kind);
        nav.settle();
        const QImage image = nav.window->grab().toImage();
        // Cuts the four characters of ".png", so "nav_side.png" is saved under the name
        // "nav_side".
        saveShot(image, QString::fromLatin1(shot.file).chopped(4));
        RouteView* view = topView(nav.navigator);
        const QRect frame = view->frameWidget()->geometry();
        // A filling frame leaves no scrim to sample, so its size is compared with the window's and
        // the pixel checks are skipped.
        if (nav.navigator->top()->frame() == RouteFrame::fill) {
            EXPECT_EQ(frame.size(), nav.window->size());
            continue;
        }
        // Two pixels from the left edge at the frame's middle height, which lies beside the frame
        // for the dialog, side and sheet shapes.
        const QColor outside = image.pixelColor(2, frame.center().y());
        EXPECT_LT(outside.lightness(), QColor(0xF4F6FA).lightness()) << "scrim over the page beneath";
        EXPECT_TRUE(frame.contains(frame.center()));
        // Compared with the scrim pixel and not with a fixed colour, so the check holds for any
        // page background lighter than the darkened root.
        const QColor inside = image.pixelColor(frame.center());
        EXPECT_GT(inside.lightness(), outside.lightness()) << "the frame is not under the scrim";
    }
}

} // namespace

namespace {

// Unlike pushAdaptive, which makes a full page of a dialog in a compact window,
// AdaptiveDialog::show gives a bottom sheet at 500 and a popup dialog at 900. In both cases
// isAdaptivePopup is false for the content.
TEST(AdaptiveDialogShow, SheetOnCompactDialogOtherwiseAndEscapeCloses)
{
    struct Case
    {
        int width;
        RouteKind kind;
        RouteFrame frame;
    };
    for (const Case c :
         {Case{500, RouteKind::bottomSheet, RouteFrame::sheet}, Case{900, RouteKind::popup, RouteFrame::dialog}}) {
        SCOPED_TRACE(c.width);
        NavHarness nav(QSize(c.width, 800));
        auto* root = nav.setRoot(QStringLiteral("HomePage"));
        auto task = AdaptiveDialog::show(root, [] { return new QLabel(QStringLiteral("Note")); });
        nav.settle();
        Route* route = nav.navigator->top();
        EXPECT_EQ(route->kind(), c.kind);
        EXPECT_EQ(route->frame(), c.frame);
        EXPECT_FALSE(AppNavigator::isAdaptivePopup(route->content()));
        QTest::keyClick(topView(nav.navigator)->frameWidget(), Qt::Key_Escape);
        // Waiting for the task first makes sure the close is complete before the routes are
        // counted.
        EXPECT_FALSE(QCoro::waitFor(task).isValid());
        EXPECT_EQ(nav.navigator->routes().size(), 1);
    }
}

// A dialog whose page has a bottom bar keeps all four corners rounded: the bar's fill must not be
// painted past the frame's rounded clip.
TEST(PresentationRendering, ADialogWithABottomBarKeepsItsBottomCornersRounded)
{
    NavHarness nav(QSize(900, 600));
    nav.setRoot(QStringLiteral("HomePage"));
    auto task = AdaptiveDialog::show(nullptr, [] {
        NavScaffoldOptions o;
        o.title = QStringLiteral("Pick");
        o.body = new QLabel(QStringLiteral("Body"));
        // The bar needs an action, but the button is never pressed, so the coroutine does nothing.
        o.bottomBar = BottomButtonBar::single(QStringLiteral("OK"), []() -> QCoro::Task<void> { co_return; });
        return new NavScaffold(o);
    });
    nav.settle();
    const QRect frame = topView(nav.navigator)->frameWidget()->geometry();
    const QImage image = nav.window->grab().toImage();
    // Two pixels above the frame's last row at its centre, which is inside the bar and gives the
    // fill colour the corners must not have.
    const QColor inside = image.pixelColor(frame.center().x(), frame.bottom() - 2);
    // These four points are the outermost pixels inside the frame, where a square fill would show.
    // Each must differ from the bar's fill and match the pixel three columns left of the frame in
    // the same row, which is plain scrim.
    for (const QPoint corner : {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()}) {
        SCOPED_TRACE(testing::Message() << corner.x() << "," << corner.y());
        EXPECT_NE(image.pixelColor(corner).rgb(), inside.rgb());
        EXPECT_EQ(image.pixelColor(corner).rgb(), image.pixelColor(frame.left() - 3, corner.y()).rgb())
            << "the corner shows the scrim beside the frame";
    }
    nav.navigator->pop();
    // Lets the dialog's coroutine finish while the harness still exists.
    QCoro::waitFor(task);
}

TEST(PushCupertino, ScanPageRouteHasAFixedName)
{
    NavHarness nav;
    auto* root = nav.setRoot(QStringLiteral("HomePage"));
    AppNavigator::pushCupertinoFrom(nav.page(QStringLiteral("CameraScanPage")), root);
    nav.settle();
    // The page calls itself CameraScanPage, yet the route carries another name, so code that looks
    // the route up by name must use the fixed one.
    EXPECT_EQ(nav.names().last(), QStringLiteral("DIYScanPage"));
    EXPECT_EQ(nav.navigator->top()->kind(), RouteKind::hostOriginCupertino);
}

} // namespace
