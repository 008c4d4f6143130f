/*
 * Checks the stat tile and the action bar in two ways. Their static rules for spoken text,
 * colours, padding, compactness and button kind run on plain option values, without building the
 * widget. Real widgets are then shown, sized and clicked to see that geometry and callbacks agree.
 * The widget tests fix the size first and let events or frames settle before they read geometry or
 * results, because layout and submitted actions may finish later than the call that starts them.
 */
#include "support/nav_harness.h"

#include "core/l10n/s_en.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/stat_tile.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/utils/a11y_format.h"
#include "packages/talvo_ui/primary_action_button.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The tests only depend on a gradient being set; its colours are not compared.
LinearGradientSpec someGradient()
{
    LinearGradientSpec g;
    g.colors = {QColor(Qt::red), QColor(Qt::blue)};
    return g;
}

// ---- StatTile ----------------------------------------------------------------------------

TEST(StatTile, SpeaksLabelAndValueAndStripsMoneyText)
{
    const SEn set;
    StatTile::Options plain;
    plain.label = QStringLiteral("Orders");
    plain.value = QStringLiteral("12");
    // Label and value are joined by a line break, and a value not marked as money is spoken as it
    // stands.
    EXPECT_EQ(StatTile::spokenText(plain, set), QStringLiteral("Orders\n12"));

    StatTile::Options money = plain;
    money.label = QStringLiteral("Takings");
    money.value = QStringLiteral("¥ 1,234.50 元");
    money.money = true;
    // Only digits, the point and signs reach the amount reader.
    EXPECT_EQ(StatTile::spokenText(money, set),
              QStringLiteral("Takings\n") + A11yFormat::money(Json(QStringLiteral("1234.50")), set));
    // The minus sign has to survive the stripping, or a negative amount would be read as a
    // positive one.
    money.value = QStringLiteral("-8.2");
    EXPECT_EQ(StatTile::spokenText(money, set),
              QStringLiteral("Takings\n") + A11yFormat::money(Json(QStringLiteral("-8.2")), set));
}

TEST(StatTile, ValueColourFollowsGivenGradientMoneyThenSurface)
{
    AppTheme theme = AppTheme::build(ThemePalette::blue, Brightness::light);
    ASSERT_TRUE(theme.semanticColors.has_value());
    AppTheme bare = theme;
    // Takes away both optional sources of colour: the semantic colours are unset, and the
    // container role becomes an invalid QColor, which stands for a missing role. The fallbacks to
    // onPrimary and error are reached this way.
    bare.semanticColors.reset();
    bare.scheme.onPrimaryContainer = QColor();

    // The rows follow the precedence. The first has a given colour, a gradient and money together
    // and the given colour wins; the second drops the given colour and the gradient still beats
    // money.
    struct Case
    {
        const char* label;
        bool money, gradient;
        std::optional<QColor> given;
        const AppTheme* theme;
        QColor expected;
    } cases[] = {
        {"given colour wins", true, true, QColor(1, 2, 3), &theme, QColor(1, 2, 3)},
        {"gradient", true, true, std::nullopt, &theme, theme.scheme.onPrimaryContainer},
        {"gradient without container role", false, true, std::nullopt, &bare, bare.scheme.onPrimary},
        {"money", true, false, std::nullopt, &theme, theme.semanticColors->money},
        {"money without semantic colours", true, false, std::nullopt, &bare, bare.scheme.error},
        {"plain", false, false, std::nullopt, &theme, theme.scheme.onSurface},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StatTile::Options o;
        o.money = c.money;
        o.valueColor = c.given;
        if (c.gradient)
            o.gradient = someGradient();
        EXPECT_EQ(StatTile::valueColorFor(o, *c.theme), c.expected);
    }
}

TEST(StatTile, CurrencyPrefixAndPaddingByLayout)
{
    // Padding is 12 for a leading layout that is not transparent, even with a gradient; otherwise
    // 10 with a gradient and 16 without. The prefix needs money, no currency sign in the value, no
    // large icon, and either that leading layout or a gradient. So "5" as money with a gradient
    // gets the prefix and 10, and adding a large icon removes the prefix but keeps the 10.
    struct Case
    {
        const char* label;
        QString value;
        bool money, leading, transparent, gradient, largeIcon;
        bool prefix;
        int padding;
    } cases[] = {
        {"leading money", QStringLiteral("1,200"), true, true, false, false, false, true, 12},
        {"leading money with its own sign", QStringLiteral(" $5"), true, true, false, false, false, false, 12},
        {"full-width yen counts as a sign", QStringLiteral("￥5"), true, true, false, false, false, false, 12},
        {"default layout without gradient", QStringLiteral("5"), true, false, false, false, false, false, 16},
        {"default layout with gradient", QStringLiteral("5"), true, false, false, true, false, true, 10},
        {"transparent leading falls back to default", QStringLiteral("5"), true, true, true, false, false, false, 16},
        {"large icon never prefixes", QStringLiteral("5"), true, false, false, true, true, false, 10},
        {"not money", QStringLiteral("5"), false, true, false, true, false, false, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StatTile::Options o;
        o.value = c.value;
        o.money = c.money;
        o.leading = c.leading;
        o.transparent = c.transparent;
        if (c.gradient)
            o.gradient = someGradient();
        // A pixmap with a size is enough to make the icon non-null; what it shows plays no part
        // here.
        if (c.largeIcon)
            o.largeIcon = QIcon(QPixmap(8, 8));
        EXPECT_EQ(StatTile::showsCurrencyPrefix(o), c.prefix);
        EXPECT_EQ(StatTile::innerPadding(o), c.padding);
    }
}

TEST(StatTile, DecoratedSurfaceOnlyWhereTheAmbientArtworkShows)
{
    const AppTheme modern = AppTheme::build(ThemePalette::blue, Brightness::light);
    AppTheme subdued = modern;
    // The true argument gives an ambient background whose artwork opacity is 0, which the
    // assertion below confirms before the test relies on it.
    subdued.ambient = AmbientBackground::fromScheme(modern.scheme, true);
    AppTheme none = modern;
    none.ambient.reset();
    ASSERT_EQ(subdued.ambient->artworkOpacity, 0);

    StatTile::Options o;
    o.decoratedSurface = true;
    o.gradient = someGradient();
    // Compared with the theme's own opacity, so the expectation holds whether or not this palette
    // shows artwork.
    EXPECT_EQ(StatTile::paintsDecoratedSurface(o, modern), modern.ambient->artworkOpacity != 0);
    EXPECT_FALSE(StatTile::paintsDecoratedSurface(o, subdued));
    EXPECT_TRUE(StatTile::paintsDecoratedSurface(o, none)) << "a theme without ambient background gets the painting";
    o.transparent = true;
    EXPECT_FALSE(StatTile::paintsDecoratedSurface(o, modern));
    // Transparency is switched back off before the gradient goes, so the last check fails for the
    // missing gradient alone.
    o.transparent = false;
    o.gradient.reset();
    EXPECT_FALSE(StatTile::paintsDecoratedSurface(o, modern));
}

TEST(StatTile, LargeIconNeedsRoomAndTapRuns)
{
    int taps = 0;
    StatTile::Options o;
    o.label = QStringLiteral("Members");
    o.value = QStringLiteral("356");
    o.largeIcon = QIcon(QPixmap(24, 24));
    o.onTap = [&taps] { ++taps; };
    QWidget host;
    auto* tile = new StatTile(o, &host);
    host.resize(400, 200);
    // Shown before the tile is resized: a hidden widget gets its resize event only when it is
    // shown, so the tile would not react to each width in turn.
    host.show();
    // 240 is the first width with room for the large icon; 239 and 240 pin both sides of that
    // limit at the same height.
    tile->resize(239, 100);
    EXPECT_FALSE(tile->showsLargeIcon());
    tile->resize(240, 100);
    EXPECT_TRUE(tile->showsLargeIcon());
    EXPECT_NE(tile->findChild<QWidget*>(QStringLiteral("StatTile.chevron")), nullptr);
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(taps, 1);
}

// ---- AdaptiveActions ------------------------------------------------------------------------

TEST(AdaptiveActions, CompactLayoutRule)
{
    // A popup is decided first, so 300 wide in a compact window is still not compact. Next a
    // compact window wins whatever the bar's width, as with 900. Otherwise the bar is compact
    // below 600, and a missing width counts as wide.
    struct Case
    {
        const char* label;
        bool popup;
        WindowClass windowClass;
        std::optional<double> width;
        bool compact;
    } cases[] = {
        {"compact window", false, WindowClass::compact, 900.0, true},
        {"narrow bar in a wide window", false, WindowClass::expanded, 599.0, true},
        {"600 wide is wide", false, WindowClass::medium, 600.0, false},
        {"unbounded width in a medium window", false, WindowClass::medium, std::nullopt, false},
        {"a popup is never compact", true, WindowClass::compact, 300.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(AdaptiveActions::usesCompactLayout(c.popup, c.windowClass, c.width), c.compact);
    }
}

TEST(AdaptiveActions, ButtonKinds)
{
    using K = AdaptiveActions::ButtonKind;
    // Prominence matters only for a primary action: alone on a secondary one it still gives
    // outlined. Destructive outranks prominent, so a primary with both flags is filledDestructive,
    // not brandPrimary.
    struct Case
    {
        bool primary, destructive, prominent;
        K kind;
    } cases[] = {
        {false, false, false, K::outlined}, {false, true, false, K::outlinedDestructive},
        {false, false, true, K::outlined},  {true, false, true, K::brandPrimary},
        {true, false, false, K::filled},    {true, true, true, K::filledDestructive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.primary << c.destructive << c.prominent);
        ActionSpec spec{QStringLiteral("x"), {}, c.destructive, c.prominent};
        EXPECT_EQ(AdaptiveActions::kindOf(spec, c.primary), c.kind);
    }
}

// The co_return makes this a coroutine, giving Delete a real callback that finishes at once, while
// Later is left with an empty one.
QCoro::Task<void> noop()
{
    co_return;
}

// Builds a prominent Save as primary, then a destructive Delete and a callback-less Later, in that
// order; the tests index the secondary buttons by it. The flag is captured as a pointer, so it
// must outlive the action's run, and null means nobody is watching.
AdaptiveActions* makeBar(QWidget* parent, bool* ran = nullptr)
{
    ActionSpec save{QStringLiteral("Save"),
                    [ran]() -> QCoro::Task<void> {
                        if (ran)
                            *ran = true;
                        co_return;
                    },
                    false, true};
    QList<ActionSpec> others{{QStringLiteral("Delete"), noop, true, false},
                             {QStringLiteral("Later"), {}, false, false}};
    return new AdaptiveActions(save, others, parent);
}

// The label becomes part of the test's name, so it may hold only letters, digits and underscores.
struct LayoutCase
{
    const char* label;
    int windowWidth;
    bool compact;
};

class AdaptiveActionsLayout : public ::testing::TestWithParam<LayoutCase>
{};

TEST_P(AdaptiveActionsLayout, PlacesButtonsByWidth)
{
    const LayoutCase& c = GetParam();
    QWidget window;
    auto* bar = makeBar(&window);
    window.resize(c.windowWidth, 400);
    window.show();
    // The window has no layout, so the bar is sized by hand, with the height it asks for at this
    // width.
    bar->resize(c.windowWidth, bar->heightForWidth(c.windowWidth));
    QApplication::processEvents();
    ASSERT_EQ(bar->isCompact(), c.compact);
    const int side = WindowClass::forWidth(c.windowWidth).sidePadding();
    const QRect primary = bar->primaryButton()->geometry();
    const auto secondary = bar->secondaryButtons();
    ASSERT_EQ(secondary.size(), 2);
    EXPECT_FALSE(secondary[1]->isEnabled()) << "an action without a callback is disabled";
    // Save is prominent and primary, the combination that gives the brand button.
    EXPECT_NE(qobject_cast<PrimaryActionButton*>(bar->primaryButton()), nullptr);
    if (c.compact) {
        // Stacked layout: the primary spans the window between the side paddings and lies below
        // the secondaries.
        EXPECT_EQ(primary.left(), side);
        EXPECT_EQ(primary.width(), c.windowWidth - 2 * side) << "full width";
        EXPECT_GE(primary.top(), secondary[0]->geometry().bottom() + 8);
        EXPECT_EQ(secondary[0]->geometry().left(), side);
    } else {
        // One row: secondaries then the primary, ending at the right of a centred row of at most 720.
        const int row = std::min(720, c.windowWidth - 2 * side);
        // The row is centred in the space between the paddings. At 1400 wide and capped at 720,
        // the padding cancels out: side + (680 - 2 * side) / 2 + 720 = 1060. QRect::right() is the
        // last pixel inside, hence the + 1 in the comparison.
        const int rowRight = side + (c.windowWidth - 2 * side - row) / 2 + row;
        EXPECT_EQ(primary.right() + 1, rowRight);
        EXPECT_EQ(secondary[0]->geometry().top(), primary.top());
        EXPECT_LT(secondary[1]->geometry().right(), primary.left());
        for (QPushButton* b : {bar->primaryButton(), secondary[0], secondary[1]}) {
            EXPECT_GE(b->width(), 120);
            EXPECT_GE(b->height(), 48);
        }
    }
    // Holds for both layouts, since the primary is in the bottom row either way.
    EXPECT_EQ(primary.top(), bar->height() - 16 - primary.height()) << "16 below the last row";
}

INSTANTIATE_TEST_SUITE_P(Widths, AdaptiveActionsLayout,
                         ::testing::Values(LayoutCase{"compact", 480, true}, LayoutCase{"medium", 700, false},
                                           LayoutCase{"large", 1400, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(AdaptiveActions, InsidePopupUsesWideLayoutPaddedSixteen)
{
    NavHarness nav(QSize(700, 800));
    nav.setRoot(QStringLiteral("HomePage"));
    // The page asks for 520, under the 600 limit, so only the popup rule can keep this bar wide.
    ProbePage* page = nav.page(QStringLiteral("EditPage"), QSize(520, 300));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    AdaptiveActions* bar = makeBar(page);
    layout->addWidget(bar);
    // The bar was built before its page became a dialog, so its popup state is read only after the
    // push has settled.
    AppNavigator::pushAdaptive(page, PresentKind::dialog);
    NavHarness::settle();
    ASSERT_TRUE(bar->isInPopup());
    EXPECT_FALSE(bar->isCompact());
    EXPECT_EQ(bar->padding(), QMargins(16, 16, 16, 16));
    EXPECT_EQ(bar->primaryButton()->geometry().right() + 1, bar->width() - 16);
}

TEST(AdaptiveActions, PressWaitsForTheFormSubmit)
{
    QWidget window;
    auto* field = new QLineEdit(&window);
    bool ran = false;
    auto* bar = makeBar(&window, &ran);
    window.resize(480, 400);
    window.show();
    bar->resize(480, bar->heightForWidth(480));
    window.activateWindow();
    // A widget has the focus only while its window is active; without this wait the focus check
    // below could fail before the press is tested.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    bar->primaryButton()->click();
    // Checked between the click and the settling: the click returns with the focus already taken
    // from the field but the action not yet run. Settling the frames first would hide that order.
    EXPECT_FALSE(ran) << "the action waits for the end of the frame and pending edits";
    EXPECT_FALSE(field->hasFocus()) << "the focused field gives up the focus first";
    FrameScheduler::settle();
    EXPECT_TRUE(ran);
}

} // namespace
