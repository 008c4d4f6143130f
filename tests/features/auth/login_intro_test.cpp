/*
 * Tests the login intro from the inside out: the pure time functions, then a widget that follows a
 * scope's progress, then the layers the scope draws with. Progress runs from 0 to 1 over 2300 time
 * units, so a moment is written as a fraction such as 1890.0 / 2300. A reveal takes its opacity
 * and offset from the scope it stands in, while the layers depend on whether that scope is active.
 */
#include "features/auth/login_intro.h"

#include <QGraphicsEffect>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <cmath>

namespace {

TEST(LoginIntroTimelineTest, TimeFunctionsRunFromZeroToOneOverTheirSlots)
{
    struct Case
    {
        const char* name;
        double (*fn)(double);
        double t;
        double expected;
    };
    const auto buttons = [](double t) { return LoginIntroTimeline::reveal(LoginIntroTimeline::kHeroButtons, t); };
    const auto card = [](double t) { return LoginIntroTimeline::reveal(LoginIntroTimeline::kFormCard, t); };
    // The expected values are worked out by hand: ease-out cubic is 1 - (1 - x)^3, so half a slot
    // gives 1 - 0.125 = 0.875. The card's slot is 380 long and ends at 2300, so it starts at 1920
    // and 2200 lies 280 into it.
    const Case cases[] = {
        {"reveal before its slot", buttons, 1700.0 / 2300, 0.0},
        {"reveal half way: ease-out cubic of 0.5", buttons, 1890.0 / 2300, 0.875},
        {"reveal after its slot", buttons, 2100.0 / 2300, 1.0},
        {"slot ending at the end is complete at the end", card, 1.0, 1.0},
        {"slot ending at the end is not complete before", card, 2200.0 / 2300, 1 - std::pow(1 - 280.0 / 380, 3)},
        {"waves at the start", LoginIntroTimeline::waves, 0.0, 0.0},
        {"waves half way: ease-in-out of 0.5", LoginIntroTimeline::waves, 1625.0 / 2300, 0.5},
        {"waves complete", LoginIntroTimeline::waves, 1.0, 1.0},
        {"ken burns at the start", LoginIntroTimeline::kenBurns, 0.0, 0.0},
        {"ken burns complete", LoginIntroTimeline::kenBurns, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.fn(c.t), c.expected, 1e-9);
    }
    EXPECT_DOUBLE_EQ(LoginIntroTimeline::span(1000, 2000, 1500.0 / 2300), 0.5);
}

TEST(LoginIntroRevealTest, OutsideAnyScopeTheChildIsShownInPlace)
{
    auto* child = new QWidget;
    LoginIntroReveal reveal(LoginIntroTimeline::kFormCard, 16, child);
    EXPECT_EQ(LoginIntroScope::progressOf(&reveal), 1.0);
    EXPECT_EQ(reveal.opacity(), 1.0);
    EXPECT_EQ(reveal.offset(), 0.0);
    EXPECT_EQ(reveal.graphicsEffect(), nullptr);
}

TEST(LoginIntroRevealTest, FollowsTheProgressOfItsScope)
{
    LoginIntroScope scope;
    // Set before the reveal is made, so the checks right below show that a reveal reads its
    // scope's progress on construction and does not wait for the next change.
    scope.setProgress(0);
    auto* reveal = new LoginIntroReveal(LoginIntroTimeline::kHeroText, 12, new QWidget, &scope);
    EXPECT_EQ(reveal->opacity(), 0.0);
    EXPECT_EQ(reveal->offset(), 12.0);
    EXPECT_NE(reveal->graphicsEffect(), nullptr);
    // The offset is carried out as a top margin: 12 at progress 0, none at progress 1.
    EXPECT_EQ(reveal->layout()->contentsMargins().top(), 12);

    scope.setProgress(1);
    EXPECT_EQ(reveal->opacity(), 1.0);
    EXPECT_EQ(reveal->layout()->contentsMargins().top(), 0);
    EXPECT_EQ(reveal->graphicsEffect(), nullptr);
}

TEST(LoginIntroLayerTest, LayersDrawNothingAndLetClicksThrough)
{
    LoginIntroScope scope;
    scope.resize(300, 200);
    auto* layers = new QStackedLayout(&scope);
    layers->setStackingMode(QStackedLayout::StackAll);
    auto* backdrop = new LoginIntroBackdrop;
    auto* button = new QPushButton(QStringLiteral("Sign in"));
    auto* overlay = new LoginIntroOverlay;
    layers->addWidget(backdrop);
    layers->addWidget(button);
    layers->addWidget(overlay);
    // StackAll lowers a widget added after the first, so the overlay would start beneath the
    // others. Raised, it covers the button, and the childAt() check below means something.
    overlay->raise();
    scope.show();

    EXPECT_FALSE(scope.active());
    EXPECT_FALSE(backdrop->drawsSomething());
    EXPECT_FALSE(overlay->drawsSomething());
    EXPECT_EQ(scope.childAt(button->geometry().center()), button) << "the overlay must not take the click";
    scope.setActive(true);
    EXPECT_TRUE(overlay->drawsSomething());
}

// The scope makes its layers only when the sequence first plays: behind the content, over it, and
// over a content built anew later, never taking its clicks.
TEST(LoginIntroLayerTest, AScopeLaysItsLayersAroundItsContentOnceActivated)
{
    LoginIntroScope scope;
    scope.resize(300, 200);
    auto* column = new QVBoxLayout(&scope);
    column->setContentsMargins(0, 0, 0, 0);
    auto* button = new QPushButton(QStringLiteral("Sign in"), &scope);
    column->addWidget(button);
    scope.show();
    EXPECT_EQ(scope.backdrop(), nullptr);
    EXPECT_EQ(scope.overlay(), nullptr);
    EXPECT_TRUE(scope.findChildren<LoginIntroLayer*>().isEmpty()) << "no layers before the sequence plays";

    scope.setActive(true);
    ASSERT_NE(scope.backdrop(), nullptr);
    ASSERT_NE(scope.overlay(), nullptr);
    EXPECT_TRUE(scope.overlay()->drawsSomething());
    EXPECT_EQ(scope.backdrop()->geometry(), scope.rect());
    EXPECT_EQ(scope.overlay()->geometry(), scope.rect());
    // A parent's child list is also the stacking order of its child widgets, the first at the
    // bottom, so positions in it tell what covers what. The reference follows later changes.
    const QObjectList& order = scope.children();
    EXPECT_LT(order.indexOf(scope.backdrop()), order.indexOf(button));
    EXPECT_EQ(order.last(), scope.overlay());
    EXPECT_EQ(scope.childAt(button->geometry().center()), button) << "the overlay must not take the click";

    // Made after the overlay, the new button enters the child list behind it and so on top; the
    // scope has to bring its overlay back above it.
    auto* rebuilt = new QPushButton(QStringLiteral("Sign in"), &scope);
    delete button;
    column->addWidget(rebuilt);
    rebuilt->show();
    scope.resize(400, 260);
    EXPECT_EQ(scope.children().last(), scope.overlay()) << "a new content went over the overlay";
    EXPECT_EQ(scope.overlay()->geometry(), scope.rect());
    EXPECT_EQ(scope.childAt(rebuilt->geometry().center()), rebuilt);

    scope.setActive(false);
    scope.setActive(true);
    EXPECT_EQ(scope.findChildren<LoginIntroLayer*>().size(), 2) << "made once";
}

} // namespace
