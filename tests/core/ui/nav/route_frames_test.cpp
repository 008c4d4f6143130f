// Frames of the common dialog and sheet routes: 16 from each side, at most 0.85 of the height,
// against the 24 inset of page dialogs.

#include "core/ui/nav/route.h"
#include "core/ui/nav/route_view.h"
#include "support/nav_harness.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Content that would like more room than any frame gives, so the limits show.
class Greedy : public QWidget
{
public:
    QSize sizeHint() const override { return {2000, 2000}; }
};

QRect frameOf(NavHarness& nav, RouteKind kind, RouteFrame frame)
{
    auto* big = new Greedy;
    auto* route = new Route(kind, u"Framed"_s, big);
    route->setFrame(frame);
    nav.navigator->push(route);
    nav.settle();
    return qobject_cast<RouteView*>(nav.navigator->top()->view())->frameWidget()->geometry();
}

TEST(RouteFrames, DialogsAndSheetsUseTheirOwnLimits)
{
    struct Case
    {
        const char* name;
        RouteKind kind;
        RouteFrame frame;
        QSize window;
        int width, height;
    };
    const Case cases[] = {
        {"common dialog, narrow window: 16 each side", RouteKind::popup, RouteFrame::dialog, {400, 800}, 368, 680},
        {"common dialog, wide window: 560", RouteKind::popup, RouteFrame::dialog, {1000, 800}, 560, 680},
        {"page dialog keeps its 24 inset", RouteKind::adaptivePresentation, RouteFrame::dialog, {400, 800}, 352, 632},
        {"sheet: 0.85 of the height", RouteKind::bottomSheet, RouteFrame::sheet, {700, 800}, 640, 680},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavHarness nav(c.window);
        nav.setRoot(u"HomePage"_s);
        const QRect frame = frameOf(nav, c.kind, c.frame);
        EXPECT_EQ(frame.width(), c.width);
        EXPECT_EQ(frame.height(), c.height);
    }
}

} // namespace
