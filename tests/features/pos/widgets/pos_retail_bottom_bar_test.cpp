/*
 * Checks the arithmetic, layout and state of the checkout's bottom bar and its cart icon. The
 * static functions for arrangement and motion are tried with plain numbers, and other tests
 * measure built widgets. BarHost shows a bar in a window and settles its layout, so geometry can
 * be read straight after construction. Scale, look and language are set by scope objects, which
 * have to stand before the BarHost so that the bar is built under them.
 */
#include "features/pos/widgets/pos_retail_bottom_bar.h"

#include "core/ui/controls/painted_button.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "packages/talvo_ui/primary_action_button.h"
#include "support/language_scope.h"
#include "support/look_scope.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The text scale is static state that outlives a test, so the destructor resets it for the tests
// that follow. It returns to 1.0 rather than to the previous value, so an inner scope would also
// end an outer one.
class TextScaleScope
{
public:
    explicit TextScaleScope(double scale) { UiText::setScale(scale); }
    ~TextScaleScope() { UiText::setScale(1.0); }
};

// The bar alone in a window of the given width, laid out as a page's last row.
struct BarHost
{
    // Zero margins make the bar as wide as the window. Showing the window and running the events
    // applies the layout before a test measures anything. The window owns the bar through the
    // layout; the pointer is just for access.
    BarHost(PosRetailBottomBar::Options options, int width)
    {
        bar = new PosRetailBottomBar(std::move(options));
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addStretch(1);
        column->addWidget(bar);
        window.resize(width, 300);
        window.show();
        QApplication::processEvents();
    }
    QWidget window;
    PosRetailBottomBar* bar = nullptr;
};

// The default action does nothing but isn't empty, which matters because a bar without an action
// has a disabled button.
PosRetailBottomBar::Options shortTexts(std::function<void()> onAction = [] {})
{
    return {.amountDue = u"58.00"_s, .actionLabel = u"结账"_s, .onAction = std::move(onAction)};
}

} // namespace

TEST(PosRetailBottomBar, ArrangementFollowsWidthTextsAndScale)
{
    using A = PosRetailBottomBar::Arrangement;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* what;
        // At 600 the sum 140 + 150 + 310 is exactly 600 and stays on one line; a label of 141
        // makes 601 and stacks. The limits themselves are inclusive: 64 is still usable and a
        // scale of 1.25 still allows one line.
        double width, label, amount, scale16;
        A expected;
    } cases[] = {
        {"unbounded", inf, 30, 40, 1, A::none},
        {"not a number", nan, 30, 40, 1, A::none},
        {"below 64", 63, 0, 0, 1, A::none},
        {"64 is usable", 64, 0, 0, 1, A::stacked},
        // 600: b = 210, so one line needs label + amount + 310 <= 600
        {"fits exactly", 600, 140, 150, 1, A::oneLine},
        {"one pixel over", 600, 141, 150, 1, A::stacked},
        {"large text always stacks", 1200, 30, 40, 1.26, A::stacked},
        {"1.25 still one line", 1200, 30, 40, 1.25, A::oneLine},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PosRetailBottomBar::arrangementFor(c.width, c.label, c.amount, c.scale16), c.expected) << c.what;
}

TEST(PosRetailBottomBar, SixHundredWideIsOneLineWithA210WideButton)
{
    BarHost host(shortTexts(), 600);
    ASSERT_EQ(host.bar->width(), 600);
    EXPECT_EQ(host.bar->arrangement(), PosRetailBottomBar::Arrangement::oneLine);
    QAbstractButton* submit = host.bar->findChild<QAbstractButton*>(u"posRetail.submit"_s);
    ASSERT_TRUE(submit);
    EXPECT_EQ(submit->width(), 210);
    // QRect::right() is x + width − 1, hence the + 1. The button ends at 592 and, being 210 wide,
    // starts at 382, so the amount has to end at 374.
    EXPECT_EQ(submit->geometry().right() + 1, 600 - 8);
    EXPECT_GE(submit->height(), 48);
    EXPECT_GE(host.bar->height(), 56);
    auto* amount = host.bar->findChild<QLabel*>(u"posRetail.shopMoney"_s);
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->text(), u"58.00"_s);
    // The amount fills what the label and the button leave.
    EXPECT_EQ(amount->geometry().right() + 1 + 8, submit->x());
}

TEST(PosRetailBottomBar, LargeTextStacksOverAFullWidthButton)
{
    TextScaleScope scale(1.3);
    BarHost host(shortTexts(), 600);
    EXPECT_EQ(host.bar->arrangement(), PosRetailBottomBar::Arrangement::stacked);
    QAbstractButton* submit = host.bar->actionButton();
    // 600 less 8 on either side leaves 584. The button's own y and height go into the expected
    // rectangle, so just x and width are really tested.
    EXPECT_EQ(submit->geometry(), QRect(8, submit->y(), 584, submit->height()));
    auto* amount = host.bar->findChild<QLabel*>(u"posRetail.shopMoney"_s);
    EXPECT_LT(amount->geometry().bottom(), submit->y());
}

TEST(PosRetailBottomBar, TooNarrowShowsNothing)
{
    BarHost host(shortTexts(), 50);
    EXPECT_EQ(host.bar->arrangement(), PosRetailBottomBar::Arrangement::none);
    EXPECT_EQ(host.bar->height(), 0);
    EXPECT_FALSE(host.bar->actionButton()->isVisible());
}

TEST(PosRetailBottomBar, ActionRunsOnlyWhileNotBusy)
{
    int runs = 0;
    {
        BarHost host(shortTexts([&] { ++runs; }), 600);
        QTest::mouseClick(host.bar->actionButton(), Qt::LeftButton);
        EXPECT_EQ(runs, 1);
    }
    {
        BarHost host({.amountDue = u"58.00"_s, .actionLabel = u"结账"_s}, 600);
        EXPECT_FALSE(host.bar->actionButton()->isEnabled());
    }
}

TEST(PosRetailBottomBar, LabelAndAmountColourPerLanguageAndLook)
{
    const struct
    {
        S::Kind kind;
        const char16_t* label;
    } languages[] = {{S::Kind::Zh, u"收款"}, {S::Kind::ZhHant, u"收款"}, {S::Kind::En, u"Amount due"}};
    for (const auto& lang : languages) {
        LanguageScope language(lang.kind);
        BarHost host(shortTexts(), 600);
        auto* label = host.bar->findChild<QLabel*>(u"posRetail.amountLabel"_s);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), QString::fromUtf16(lang.label));
    }
    LookScope look(UiStyle::modern);
    BarHost host(shortTexts(), 600);
    const AppTheme& t = AppTheme::of(host.bar);
    ASSERT_TRUE(t.semanticColors.has_value());
    auto* amount = host.bar->findChild<QLabel*>(u"posRetail.shopMoney"_s);
    EXPECT_EQ(amount->palette().color(QPalette::WindowText), t.semanticColors->money);
}

TEST(PosRetailBottomBar, BrandButtonOnlyWhenAskedAndNotClassic)
{
    // The brand button needs both the request and a look other than classic. The object name has
    // to be the same for either button, as lookups by posRetail.submit depend on it.
    const struct
    {
        UiStyle style;
        bool usePrimary;
        bool brand;
    } cases[] = {{UiStyle::modern, true, true}, {UiStyle::modern, false, false}, {UiStyle::classic, true, false}};
    for (const auto& c : cases) {
        LookScope look(c.style);
        auto options = shortTexts();
        options.usePrimaryButton = c.usePrimary;
        BarHost host(options, 600);
        QAbstractButton* submit = host.bar->actionButton();
        EXPECT_EQ(qobject_cast<PrimaryActionButton*>(submit) != nullptr, c.brand) << uiStyleName(c.style).toStdString();
        EXPECT_EQ(submit->objectName(), u"posRetail.submit"_s);
    }
}

TEST(PosRetailBottomBar, ActionLabelTakesTheGivenSizeAtWeight600)
{
    for (double size : {16.0, 18.0}) {
        auto options = shortTexts();
        options.actionFontSize = size;
        BarHost host(options, 600);
        const QFont f = host.bar->actionButton()->font();
        // pixelSize() returns an int, so the sizes tried here have to be whole numbers.
        EXPECT_DOUBLE_EQ(f.pixelSize(), size);
        EXPECT_EQ(f.weight(), QFont::DemiBold);
    }
}

// ---- cart icon -----------------------------------------------------------------------------------

TEST(PosRetailCartIcon, MotionOfImageAndBadge)
{
    // While running, the shake fits 10 × value − 5, and the badge rises from −10 to −14 at the
    // halfway point and comes back. When not running the value is ignored: 0.7 gives the resting 0
    // and −10.
    const struct
    {
        bool running;
        double value, shake, badgeTop;
    } cases[] = {
        {false, 0.7, 0, -10},
        {true, 0, -5, -10},
        {true, 0.5, 0, -14},
        {true, 1, 5, -10},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(PosRetailCartIcon::shakeOffset(c.running, c.value), c.shake, 1e-9) << c.value;
        EXPECT_NEAR(PosRetailCartIcon::badgeTop(c.running, c.value), c.badgeTop, 1e-9) << c.value;
    }
}

TEST(PosRetailCartIcon, BadgeOnlyAboveZeroAndWidensForLongCounts)
{
    PosRetailCartIcon none({.count = 0});
    EXPECT_FALSE(none.badge());
    EXPECT_FALSE(none.findChild<QWidget*>(u"posRetail.hub"_s));

    PosRetailCartIcon one({.count = 1});
    ASSERT_TRUE(one.badge());
    EXPECT_EQ(one.badge()->size(), QSize(20, 20));
    // Measured from the box, not the widget: the badge starts 20 to the right and 10 above, so it
    // overhangs the 30 wide box by 10 on the right as well.
    EXPECT_EQ(one.badge()->pos() - one.boxRect().topLeft(), QPoint(20, -10));

    PosRetailCartIcon many({.count = 123});
    ASSERT_TRUE(many.badge());
    EXPECT_GT(many.badge()->width(), 20);
    EXPECT_EQ(many.badge()->height(), 20);
    // The widget takes in the badge that stands outside the 30 × 30 box.
    EXPECT_TRUE(QRect(QPoint(), many.size()).contains(many.badge()->geometry()));
}

TEST(PosRetailCartIcon, FollowsTheRunningControllers)
{
    QVariantAnimation shake, bump;
    for (QVariantAnimation* a : {&shake, &bump}) {
        a->setStartValue(0.0);
        a->setEndValue(1.0);
        // The long duration keeps the time that really passes between setting a position and
        // checking it from moving the value noticeably.
        a->setDuration(100000);
    }
    PosRetailCartIcon icon({.count = 3, .shake = &shake, .bump = &bump});
    const QRect box = icon.boxRect();
    EXPECT_EQ(icon.cartImage()->geometry(), box);
    shake.start();
    bump.start();
    shake.setCurrentTime(100000 * 3 / 4); // 10 × 0.75 − 5 = 2.5 down
    bump.setCurrentTime(100000 / 2); // the top of the hop
    // Widgets sit on whole pixels, so the offset of 2.5 is expected rounded up to 3.
    EXPECT_EQ(icon.cartImage()->y() - box.y(), 3);
    EXPECT_EQ(icon.badge()->y() - box.y(), -14);
    // Stopping leaves the animations' values where they were, so the return to rest has to come
    // from their no longer running.
    shake.stop();
    bump.stop();
    EXPECT_EQ(icon.cartImage()->geometry(), box);
    EXPECT_EQ(icon.badge()->y() - box.y(), -10);
}

TEST(PosRetailCartIcon, TheBarPlacesTheGivenIconByItsBox)
{
    auto* icon = new PosRetailCartIcon({.count = 12});
    BarHost host({.amountDue = u"9.90"_s, .actionLabel = u"结账"_s, .onAction = [] {}, .cartIcon = icon}, 600);
    EXPECT_EQ(icon->parentWidget(), host.bar);
    // The badge makes the widget larger than its box, so the margin of 8 and the vertical centring
    // are measured on the box.
    EXPECT_EQ(icon->x() + icon->boxRect().x(), 8);
    EXPECT_NEAR(icon->y() + icon->boxRect().center().y(), host.bar->height() / 2.0, 1);
    EXPECT_TRUE(host.bar->findChild<QWidget*>(u"posRetail.hub"_s));
}

// A keyboard cashier sees which button Enter presses: the focused action looks different from the
// unfocused one in every look, also where the theme's ring is the fill's own colour.
TEST(PosRetailBottomBar, TheFocusedActionShowsItsFocus)
{
    for (const bool classic : {false, true}) {
        SCOPED_TRACE(classic);
        LookScope look(classic ? UiStyle::classic : UiStyle::modern);
        BarHost host(shortTexts(), 600);
        // A widget has keyboard focus only in the active window, so hasFocus() below would fail
        // without this.
        host.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window));
        QAbstractButton* action = host.bar->actionButton();
        // The button might already hold focus once the window is active; clearing it makes the
        // first picture an unfocused one.
        action->clearFocus();
        QApplication::processEvents();
        const QImage plain = action->grab().toImage();
        action->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(action->hasFocus());
        QApplication::processEvents();
        const QImage focused = action->grab().toImage();
        // Just inside the ring, on the left edge's middle: the fill without focus.
        const QPoint probe(4, plain.height() / 2);
        EXPECT_NE(plain.pixelColor(probe), focused.pixelColor(probe));
    }
}
