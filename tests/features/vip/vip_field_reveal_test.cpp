// Bringing a field into view: where it lands for an alignment, that it glides there in the set
// time unless motion is reduced, and that what follows waits for the end.

#include "features/vip/vip_field_reveal.h"

#include "core/ui/a11y/reduced_motion.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The wanted scroll value is top − alignment × (viewport − height), held between 0 and maximum.
// With 400 − 40 = 360 of room, centring a field at 1000 gives 1000 − 180 = 820. A field at 100
// would give −80, so 0, and one at 1900 would give 1720, cut to the maximum of 1500.
TEST(VipFieldRevealTarget, PutsTheFieldAtItsAlignmentWithinTheContent)
{
    const struct
    {
        const char* name;
        int top, height, viewport;
        double alignment;
        int maximum, expected;
    } cases[] = {
        {"centred", 1000, 40, 400, 0.5, 2000, 1000 - 180},
        {"four tenths down", 1000, 40, 400, 0.4, 2000, 1000 - 144},
        {"at the top", 1000, 40, 400, 0.0, 2000, 1000},
        {"at the bottom", 1000, 40, 400, 1.0, 2000, 1000 - 360},
        {"near the start: no scrolling past the top", 100, 40, 400, 0.5, 2000, 0},
        {"near the end: no scrolling past the bottom", 1900, 40, 400, 0.5, 1500, 1500},
        {"content shorter than the view", 50, 40, 400, 0.5, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VipFieldReveal::targetValue(c.top, c.height, c.viewport, c.alignment, c.maximum), c.expected);
    }
}

namespace {

// A tall column in a scroll area with one field far down.
struct TallForm
{
    QScrollArea scroll;
    QWidget* field = nullptr;
    TallForm()
    {
        // setWidget below hands the content to the scroll area, which deletes it, so field is a
        // borrowed pointer that lives as long as scroll does.
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        // The 1200 on either side keeps the ends out of play: centring wants about 1200 − 180 =
        // 1020, well inside the scroll range.
        column->addSpacing(1200);
        field = new QWidget;
        field->setFixedHeight(40);
        column->addWidget(field);
        column->addSpacing(1200);
        scroll.setWidgetResizable(true);
        scroll.setFrameShape(QFrame::NoFrame);
        scroll.setWidget(content);
        scroll.resize(300, 400);
        scroll.show();
        // The layout and the scroll bar's range settle through events; without this turn reveal
        // could measure a form not yet laid out.
        QApplication::processEvents();
    }
    // Where the field stands in the visible part, as a fraction of the room around it.
    double alignment() const
    {
        // Undoes the target's arithmetic: a field 180 below the viewport's top gives 180 / 360 =
        // 0.5.
        const int y = field->mapTo(scroll.viewport(), QPoint(0, 0)).y();
        return double(y) / (scroll.viewport()->height() - field->height());
    }
    QVariantAnimation* glide() const { return scroll.verticalScrollBar()->findChild<QVariantAnimation*>(); }
};

} // namespace

TEST(VipFieldReveal, GlidesToTheFieldAndThenRunsWhatFollows)
{
    for (const double alignment : {0.5, 0.4}) {
        SCOPED_TRACE(alignment);
        TallForm form;
        bool followed = false;
        VipFieldReveal::reveal(form.field, alignment, [&] { followed = true; });
        QVariantAnimation* glide = form.glide();
        ASSERT_NE(glide, nullptr) << "it glides rather than jumps";
        EXPECT_EQ(glide->duration(), VipFieldReveal::kDurationMs);
        // Holds because no event has run since reveal returned; the wait below turns the event
        // loop that drives the animation.
        EXPECT_EQ(form.scroll.verticalScrollBar()->value(), 0) << "nothing has moved yet";
        EXPECT_FALSE(followed) << "what follows waits for the end";
        ASSERT_TRUE(QTest::qWaitFor([&] { return followed; }, 5000));
        // 0.01 allows 3.6 pixels out of 360, room for scrolling in whole pixels.
        EXPECT_NEAR(form.alignment(), alignment, 0.01);
    }
}

TEST(VipFieldReveal, ReducedMotionJumpsAtOnce)
{
    // The setting outlasts the test, so the last line puts it back. The checks between are
    // EXPECTs, which carry on after a failure, so that line is still reached.
    ReducedMotion::setEnabled(true);
    TallForm form;
    bool followed = false;
    VipFieldReveal::reveal(form.field, 0.5, [&] { followed = true; });
    EXPECT_EQ(form.glide(), nullptr);
    // No wait here: the jump and the callback must both be done when reveal returns.
    EXPECT_TRUE(followed);
    EXPECT_NEAR(form.alignment(), 0.5, 0.01);
    ReducedMotion::setEnabled(false);
}

TEST(VipFieldReveal, OutsideAScrollAreaOnlyWhatFollowsRuns)
{
    QWidget lone;
    bool followed = false;
    VipFieldReveal::reveal(&lone, 0.5, [&] { followed = true; });
    EXPECT_TRUE(followed);
}
