// The action frame: unchanged on compact windows and in popups, else centred at a bounded width
// with the window class's side margin.

#include "core/ui/adaptive/wide_actions_frame.h"

#include <gtest/gtest.h>

TEST(WideActionsFrame, FrameByWindowClassAndPresentation)
{
    const struct
    {
        double window;
        bool popup;
        double available;
        WideActionsFrame::Frame expected;
        WideActionsMargins margins = {};
    } cases[] = {
        {599, false, 599, {false, 599, 0, 0}}, // compact: the actions as they are
        {1300, true, 560, {false, 560, 0, 0}}, // inside a dialog, even on a large window
        {700, false, 700, {true, 652, 24, 16}}, // medium: 24 each side, narrower than the bound
        {1000, false, 1000, {true, 720, 140, 16}}, // expanded: bounded and centred
        {1300, false, 1300, {true, 720, 290, 16}}, // large: 32 at least each side
        {1300, false, 760, {true, 696, 32, 16}}, // large window, narrow area: the side margin wins
        {1000, false, 1000, {true, 720, 140, 8, 16}, {8, 16}}, // the stock bills' margins
        {599, false, 599, {false, 599, 0, 0, 0}, {8, 16}}, // compact: no margins whatever was asked
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        const WideActionsFrame::Frame f = WideActionsFrame::frameFor(c.window, c.popup, c.available, 720, c.margins);
        EXPECT_EQ(f.framed, c.expected.framed);
        EXPECT_EQ(f.width, c.expected.width);
        EXPECT_EQ(f.side, c.expected.side);
        EXPECT_EQ(f.vertical, c.expected.vertical);
        EXPECT_EQ(f.below, c.expected.framed ? c.margins.below : 0);
    }
}
