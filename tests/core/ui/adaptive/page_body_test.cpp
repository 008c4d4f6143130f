/*
 * Checks how a window's width, the look in force and the last pointing device shape the adaptive
 * widgets. A width is turned into a window class, and that class gives the side padding PageBody
 * takes off its child and the margin SectionCard uses when none is set. Some tests call the size
 * calculations directly; others show a window and wait, because Qt carries a changed size hint
 * upwards through posted events. The PageBody tests that depend on the look replace the shared
 * UiStyleProbe and put it back to null at their end.
 */
#include "core/ui/a11y/input_mode.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_style_probe.h"
#include "support/growing_field.h"
#include "support/look_scope.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each limit belongs to the wider class: 599 is compact and 600 already medium, and the same holds
// at 840 and 1200. NaN answers false to every less-than test, so it lands in the widest class with
// a padding of 32.
TEST(WindowClassOf, WidthBoundaries)
{
    struct Case
    {
        double width;
        WindowClass::Value expected;
        int padding;
    };
    for (const Case c :
         {Case{599, WindowClass::compact, 16}, Case{600, WindowClass::medium, 24}, Case{839, WindowClass::medium, 24},
          Case{840, WindowClass::expanded, 24}, Case{1199, WindowClass::expanded, 24},
          Case{1200, WindowClass::large, 32}, Case{std::nan(""), WindowClass::large, 32}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(WindowClass::forWidth(c.width), c.expected);
        EXPECT_EQ(WindowClass::forWidth(c.width).sidePadding(), c.padding);
    }
    QWidget window;
    window.resize(700, 500);
    // The child keeps Qt's default child size of 100 by 30, which by itself would be compact, so
    // medium can only come from the 700-wide window.
    auto* child = new QWidget(&window);
    EXPECT_EQ(WindowClass::of(child), WindowClass::medium) << "read from the window, not the widget";
}

// narrowSubtree overrides the window's width for a widget and what lies below it, here down to a
// grandchild, while a sibling goes on using the window. In a 1300-wide window, which is large, the
// drawer's subtree is compact at 360. A second call replaces the first width.
TEST(WindowClassOf, ANarrowedSubtreeIsClassedByItsWidthUntilItGoes)
{
    QWidget window;
    window.resize(1300, 800);
    auto* drawer = new QWidget(&window);
    auto* inside = new QWidget(new QWidget(drawer));
    auto* beside = new QWidget(&window);
    WindowClass::narrowSubtree(drawer, 360);
    EXPECT_EQ(WindowClass::of(inside), WindowClass::compact);
    EXPECT_EQ(WindowClass::of(drawer), WindowClass::compact);
    EXPECT_EQ(WindowClass::of(beside), WindowClass::large);
    WindowClass::narrowSubtree(drawer, 700);
    EXPECT_EQ(WindowClass::of(inside), WindowClass::medium) << "the latest width holds";
    // Takes inside with it, so neither pointer may be used after this. A later allocation can land
    // on the same address, where a width still filed under the drawer would make the new widget
    // medium.
    delete drawer;
    // A widget made where the drawer stood is classed by its window again.
    auto* next = new QWidget(&window);
    EXPECT_EQ(WindowClass::of(next), WindowClass::large);
}

// A minimum of 300 allows three columns in 1000, since four tiles would be at most 250 wide. A
// maximum of 300 demands four, since three would be about 333 before gaps. With both bounds set
// the maximum decides: the minimum of 900 alone would leave one column. No bound, a zero bound or
// a tile wider than the grid all give one column, never zero.
TEST(AdaptiveGridColumns, FromTileWidthBounds)
{
    struct Case
    {
        const char* label;
        AdaptiveGrid::Options options;
        int columns;
    };
    AdaptiveGrid::Options minTile;
    minTile.minTileWidth = 300;
    AdaptiveGrid::Options maxTile;
    maxTile.maxTileWidth = 300;
    AdaptiveGrid::Options both = maxTile;
    both.minTileWidth = 900;
    AdaptiveGrid::Options zero;
    zero.minTileWidth = 0;
    AdaptiveGrid::Options wideTile;
    wideTile.minTileWidth = 2000;
    // A width-dependent minimum wins over the fixed one: a fifth of 1000 is 200, so five columns.
    AdaptiveGrid::Options byWidth = wideTile;
    byWidth.minTileWidthOf = [](double width) { return width / 5; };
    // The count is floor((width + spacing) / (tile + spacing)), so a gap would cost the fifth
    // column: with 16 it is 1016 / 216, about 4.7.
    byWidth.spacing = 0;
    for (const Case& c :
         {Case{"min", minTile, 3}, Case{"max", maxTile, 4}, Case{"maxWins", both, 4}, Case{"none", {}, 1},
          Case{"zero", zero, 1}, Case{"atLeastOne", wideTile, 1}, Case{"byWidth", byWidth, 5}}) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(AdaptiveGrid::columnCount(1000, c.options), c.columns);
    }
    EXPECT_DOUBLE_EQ(AdaptiveGrid::tileWidth(1000, 16, 3), (1000.0 - 32) / 3);
    // Two gaps of 16 already exceed the 10 available, so the width stops at zero instead of going
    // negative.
    EXPECT_DOUBLE_EQ(AdaptiveGrid::tileWidth(10, 16, 3), 0.0);
}

// Five tiles in two columns make rows of 60, 30 and 50, each as tall as its tallest tile. With 10
// between rows the tops are 0, 70 and 110, and the total is 110 + 50 = 160. The second column
// starts at 440 + 20 = 460.
TEST(AdaptiveGridLayout, LastRowKeepsTheTileWidthAndEqualHeightStretchesRows)
{
    AdaptiveGrid::Options options;
    options.minTileWidth = 400;
    options.spacing = 20;
    options.runSpacing = 10;
    options.equalHeight = true;
    AdaptiveGrid grid(options);
    for (int h : {40, 60, 30, 30, 50}) {
        auto* tile = new QLabel;
        tile->setFixedHeight(h);
        grid.addTile(tile);
    }
    const auto rects = grid.tileRects(900); // floor(920 / 420) = 2 columns of 440
    ASSERT_EQ(rects.size(), 5);
    EXPECT_EQ(rects[0], QRect(0, 0, 440, 60)) << "stretched to the tallest of its row";
    EXPECT_EQ(rects[1], QRect(460, 0, 440, 60));
    EXPECT_EQ(rects[2].top(), 70);
    EXPECT_EQ(rects[4], QRect(0, 110, 440, 50)) << "a lone tile keeps its own height and the normal width";
    EXPECT_EQ(grid.heightForWidth(900), 160);
}

// A tile whose content grows after it was placed (a row wrapping once it is narrow) gets its new
// height, and the page around the grid makes room for it: nothing is cut off at the tile's edge.
TEST(AdaptiveGridLayout, ATileThatGrowsIsPlacedAgainAndTheGridGrowsWithIt)
{
    QWidget window;
    window.resize(700, 600);
    auto* column = new QVBoxLayout(&window);
    AdaptiveGrid::Options options;
    options.minTileWidth = 300;
    options.spacing = 20;
    auto* grid = new AdaptiveGrid(options);
    auto* growing = new QWidget;
    auto* lines = new QVBoxLayout(growing);
    auto* first = new QLabel(QStringLiteral("one line"));
    lines->addWidget(first);
    grid->addTile(growing);
    grid->addTile(new QLabel(QStringLiteral("neighbour")));
    auto* below = new QLabel(QStringLiteral("below the grid"));
    column->addWidget(grid);
    column->addWidget(below);
    // Takes up the spare height of the window, so the grid and the label below it are not
    // stretched and their positions follow from the grid's own height.
    column->addStretch(1);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    const int before = growing->height();

    for (int i = 0; i < 4; ++i)
        lines->addWidget(new QLabel(QStringLiteral("another line")));
    QApplication::processEvents(); // the new lines show in the next turn
    // Read only after the events have run: a layout leaves hidden widgets out of its size hint,
    // and labels added to a visible parent stay hidden until then.
    const int needed = growing->sizeHint().height();
    // Makes sure the content really outgrew its first height by a clear amount; otherwise the
    // waits below could pass without the grid doing anything.
    ASSERT_GT(needed, before + 40);
    // The new height arrives through posted layout requests, which may take several turns of the
    // event loop, so the check polls for up to five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return growing->height() >= needed; }, 5000))
        << "the tile kept its first height: " << growing->height() << " of " << needed;
    EXPECT_TRUE(QTest::qWaitFor([&] { return below->geometry().top() >= grid->geometry().top() + needed; }, 5000))
        << "the page did not make room below the grown tile";
}

// The class comes from the window, the rectangle from the size passed in. At 500 the padding is 16
// a side, leaving 468, but the classic look drops it on compact windows only; at 700 it still
// takes 24. Beyond the cap of 960 the rest is split evenly: (1400 - 960) / 2 = 220. With padding
// off, centring still applies, so 1000 leaves 20 a side.
TEST(PageBodyPadding, ByWindowClassAndStyle)
{
    struct Case
    {
        int width;
        bool classic;
        bool padding;
        QRect child;
    };
    for (const Case& c :
         {Case{500, false, true, QRect(16, 0, 468, 100)}, Case{500, true, true, QRect(0, 0, 500, 100)},
          Case{700, true, true, QRect(24, 0, 652, 100)}, Case{1000, false, false, QRect(20, 0, 960, 100)},
          Case{1400, false, true, QRect(220, 0, 960, 100)}}) {
        SCOPED_TRACE(c.width);
        // The probe stays installed beyond this turn of the loop, so it holds its own copy of the
        // flag and no reference to the case.
        UiStyleProbe::setProbe([classic = c.classic](const QWidget*) { return classic; });
        QWidget window;
        window.resize(c.width, 100);
        // Declared after the window so that it is destroyed first and leaves its parent's child
        // list; the window would otherwise try to delete an object on the stack.
        PageBody body(new QLabel, 960, c.padding, &window);
        EXPECT_EQ(body.childRect(QSize(c.width, 100)), c.child);
    }
    UiStyleProbe::setProbe(nullptr);
}

// A body that keeps its side padding has it in the classic look on compact windows too; the
// switch to drop the padding altogether still wins, and wider windows are as without it.
TEST(PageBodyPadding, KeptInTheClassicLookOnCompactWindows)
{
    struct Case
    {
        int width;
        bool classic;
        bool padding;
        QRect child;
    };
    // The width of 599 is the last compact one: 599 - 2 * 16 = 567. From 700 up the expected
    // rectangles equal those without the option.
    for (const Case& c :
         {Case{500, true, true, QRect(16, 0, 468, 100)}, Case{599, true, true, QRect(16, 0, 567, 100)},
          Case{500, false, true, QRect(16, 0, 468, 100)}, Case{500, true, false, QRect(0, 0, 500, 100)},
          Case{700, true, true, QRect(24, 0, 652, 100)}, Case{1400, true, true, QRect(220, 0, 960, 100)}}) {
        SCOPED_TRACE(c.width);
        UiStyleProbe::setProbe([classic = c.classic](const QWidget*) { return classic; });
        QWidget window;
        window.resize(c.width, 100);
        PageBody body(new QLabel, 960, c.padding, &window);
        body.setKeepsSidePadding(true);
        EXPECT_EQ(body.childRect(QSize(c.width, 100)), c.child);
    }
    UiStyleProbe::setProbe(nullptr);
}

// Turning the option on places the child again at once, with no resize to prompt it.
TEST(PageBodyPadding, KeepingThePaddingMovesTheChildAtOnce)
{
    UiStyleProbe::setProbe([](const QWidget*) { return true; });
    QWidget window;
    window.resize(400, 300);
    auto* child = new QLabel(QStringLiteral("form"));
    auto* body = new PageBody(child, 960, true, &window);
    body->setGeometry(0, 0, 400, 300);
    ASSERT_EQ(child->geometry().left(), 0);
    // No event is processed between this call and the checks, so the child has to be moved inside
    // the call itself. The child then has 400 - 2 * 16 = 368.
    body->setKeepsSidePadding(true);
    EXPECT_EQ(body->sidePadding(), 16);
    EXPECT_EQ(child->geometry().left(), 16);
    EXPECT_EQ(child->geometry().width(), 368);
    UiStyleProbe::setProbe(nullptr);
}

// A child that wants more height than its body has: it grows beyond the body (for the scroll area
// around it) unless the body holds it to its own height; shorter, it fills the body either way.
TEST(PageBodyHeight, AChildHeldToTheBodysHeightNeverGrowsPastIt)
{
    // Asks for the same height at whatever width it is offered. Both overrides are needed: a plain
    // QWidget without a layout takes hasHeightForWidth from its size policy and has no height to
    // give.
    class TallChild : public QWidget
    {
    public:
        explicit TallChild(int height) : height_(height) {}
        bool hasHeightForWidth() const override { return true; }
        int heightForWidth(int) const override { return height_; }

    private:
        int height_;
    };
    struct Case
    {
        int wants;
        bool fills;
        int height;
    };
    UiStyleProbe::setProbe([](const QWidget*) { return false; });
    // The body is 300 high. A wish for 500 is granted when free and cut to 300 when held; a wish
    // for 120 is raised to 300 in both modes.
    for (const Case c : {Case{500, false, 500}, Case{500, true, 300}, Case{120, false, 300}, Case{120, true, 300}}) {
        SCOPED_TRACE(testing::Message() << c.wants << (c.fills ? " held" : " free"));
        QWidget window;
        window.resize(400, 300);
        auto* child = new TallChild(c.wants);
        auto* body = new PageBody(child, 960, true, &window);
        body->setChildFillsHeight(c.fills);
        // Shown before the geometry is set, because Qt holds back the resize event of a hidden
        // widget until it appears. A visible one gets it during setGeometry, so the child can be
        // checked right away.
        window.show();
        body->setGeometry(0, 0, 400, 300);
        EXPECT_EQ(child->geometry(), QRect(16, 0, 368, c.height));
    }
    UiStyleProbe::setProbe(nullptr);
}

// In the scroll area of a page, the body gives its child what it needs and follows its growth.
TEST(PageBodyHeight, ChildKeepsItsMinimumAndGrowthInAScrollArea)
{
    struct Case
    {
        const char* name;
        int minimumHeight;
        bool messageLater;
    };
    for (const Case& c : {Case{"a minimum above the hint", 116, false}, Case{"a message shown after placing", 0, true},
                          Case{"both", 116, true}}) {
        SCOPED_TRACE(c.name);
        auto* card = new QWidget;
        auto* rows = new QVBoxLayout(card);
        rows->setContentsMargins(16, 16, 16, 16);
        auto* field = new GrowingField(c.minimumHeight);
        rows->addWidget(field);
        std::unique_ptr<QScrollArea> scroll(PageBody::scrolling(card, 720));
        // Too short on purpose: a field of at least 116 plus the two margins of 16 needs 148, more
        // than the viewport offers, so the content has to extend beyond it and not be squeezed.
        scroll->resize(400, 120);
        // Shown this early, the message is part of the first layout; shown after exposure, its
        // extra height has to travel from the field through the card and body to the scroll area.
        if (!c.messageLater)
            field->message->show();
        scroll->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(scroll.get()));
        if (c.messageLater)
            field->message->show();
        QWidget* body = scroll->widget();
        EXPECT_TRUE(QTest::qWaitFor([&] { return field->height() >= field->least(); }, 5000))
            << field->height() << " of " << field->least();
        // Both levels are checked, since a field can fit its card while the card itself is cut off
        // by the body.
        EXPECT_TRUE(QTest::qWaitFor([&] { return inside(field, card) && inside(card, body); }, 5000))
            << "card " << card->y() << "+" << card->height() << " in " << body->height();
        EXPECT_TRUE(inside(field->message, field)) << "the message is cut";
        EXPECT_GE(body->height(), card->minimumSizeHint().height()) << "the scroll area makes room";
    }
}

// Wrapped text is given its height for the width the body leaves it, narrower windows more.
TEST(PageBodyHeight, FollowsTheChildsHeightForItsWidth)
{
    QWidget window;
    window.resize(500, 100);
    // Repeated until the text is long enough to need more lines at 300 than at 500.
    auto* text = new QLabel(QStringLiteral("一段会换行的说明文字，").repeated(12));
    text->setWordWrap(true);
    PageBody body(text, 960, true, &window);
    const int narrow = body.heightForWidth(300);
    const int wide = body.heightForWidth(500);
    EXPECT_GT(narrow, wide);
    // The label is measured at the width left after padding, not at the body's full 500. Taking
    // that width from childRect keeps the check valid in either look; the height of 0 passed in
    // plays no part.
    EXPECT_EQ(wide, text->heightForWidth(body.childRect(QSize(500, 0)).width()));
}

// A revealed widget is brought a third of the way down the viewport.
TEST(PageBodyReveal, ScrollsTheWidgetIntoTheUpperThird)
{
    auto* column = new QWidget;
    auto* rows = new QVBoxLayout(column);
    // Space above and below the target keeps the scroll bar from stopping at an end before the
    // wanted position is reached.
    rows->addSpacing(1500);
    auto* target = new QLabel(QStringLiteral("target"));
    rows->addWidget(target);
    rows->addSpacing(1500);
    std::unique_ptr<QScrollArea> scroll(PageBody::scrolling(column));
    scroll->resize(400, 300);
    scroll->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(scroll.get()));
    PageBody::reveal(target);
    const int y = target->mapTo(scroll->viewport(), QPoint(0, 0)).y();
    // Read straight after reveal, so the scrolling must be complete when the call returns. The
    // share is 0.35 of the viewport, truncated: a height of 298 gives 104.
    EXPECT_EQ(y, int(scroll->viewport()->height() * 0.35));
}

// Dividers go between children only, so three rows have two. Without a margin of its own the card
// takes the side padding of its window's class, 32 at 1300, with 12 above and below.
TEST(SectionCardContent, DividersBetweenChildrenAndMarginFromWindow)
{
    QWidget window;
    window.resize(1300, 600);
    SectionCard::Options options;
    options.title = QStringLiteral("Payment");
    options.dividers = true;
    auto* card = new SectionCard(options, &window);
    for (int i = 0; i < 3; ++i)
        card->addChild(new QLabel(QStringLiteral("row %1").arg(i)));
    EXPECT_EQ(card->dividerCount(), 2);
    ASSERT_NE(card->titleLabel(), nullptr);
    EXPECT_EQ(card->titleLabel()->text(), QStringLiteral("Payment"));
    EXPECT_EQ(card->effectiveMargin(), QMargins(32, 12, 32, 12));
    // A margin set in the options is used as it stands, whatever the window class.
    options.margin = QMargins(1, 2, 3, 4);
    options.dividers = false;
    SectionCard plain(options);
    plain.addChild(new QLabel);
    plain.addChild(new QLabel);
    EXPECT_EQ(plain.dividerCount(), 0);
    EXPECT_EQ(plain.effectiveMargin(), QMargins(1, 2, 3, 4));
}

// The lines between a card's rows take the theme's divider colour in both looks, never the
// style's dark frame shadow.
TEST(SectionCardContent, DividersDrawInTheThemesDividerColour)
{
    for (const UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        SCOPED_TRACE(int(style));
        // Declared before the widgets, so it is destroyed after them and the look holds for their
        // whole life.
        LookScope look(style);
        QWidget window;
        window.resize(500, 300);
        auto* box = new QVBoxLayout(&window);
        auto* card = new SectionCard({.dividers = true});
        box->addWidget(card);
        card->addChild(new QLabel(QStringLiteral("one")));
        card->addChild(new QLabel(QStringLiteral("two")));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto* line = card->findChild<QFrame*>(QStringLiteral("SectionCard.divider"));
        ASSERT_NE(line, nullptr);
        QImage drawn(line->size(), QImage::Format_ARGB32);
        // A new QImage holds undefined pixels; starting from transparent leaves just what the line
        // paints, with its alpha intact.
        drawn.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground keeps the widget's background from mixing into
        // the colour being measured.
        line->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        const AppTheme& t = AppTheme::of(line);
        const QColor expected =
            t.components.dividerColor.isValid() ? t.components.dividerColor : t.scheme.outlineVariant;
        const QColor got = drawn.pixelColor(drawn.width() / 2, 0);
        // Storing a colour multiplied by its alpha loses precision as the alpha falls: 255 gives a
        // slack of 3, an alpha of 20 gives 14. The lower limit of 1 prevents a division by zero.
        const int slack = 2 + 255 / std::max(1, expected.alpha()); // a faint colour keeps few bits
        for (const auto& [a, b] : {std::pair{got.red(), expected.red()}, std::pair{got.green(), expected.green()},
                                   std::pair{got.blue(), expected.blue()}, std::pair{got.alpha(), expected.alpha()}})
            EXPECT_NEAR(a, b, slack) << got.name(QColor::HexArgb).toStdString() << " for "
                                     << expected.name(QColor::HexArgb).toStdString();
    }
}

TEST(InputModeScopeTest, FollowsTheLastPointerDeviceAndStillDeliversTheEvent)
{
    QWidget window;
    auto* button = new QLabel(QStringLiteral("tap"));
    auto* scope = new InputModeScope(button, &window);
    window.resize(300, 200);
    scope->resize(300, 200);
    window.show();
    EXPECT_EQ(InputMode::of(button), InputMode::pointer);

    // Stands in for a finger: the press below is an ordinary mouse event that names this device as
    // its source, and the mode follows the device, not the event type. It must outlive that event,
    // which keeps a pointer to it.
    QPointingDevice touchScreen(QStringLiteral("screen"), 42, QInputDevice::DeviceType::TouchScreen,
                                QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 1, 0);
    // Counts presses that get as far as the label and returns false to let them through; a press
    // swallowed on the way would leave the count at 0.
    struct Receiver : QObject
    {
        int presses = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::MouseButtonPress)
                ++presses;
            return false;
        }
    } receiver;
    button->installEventFilter(&receiver);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier, &touchScreen);
    QApplication::sendEvent(button, &press);
    EXPECT_EQ(InputMode::of(button), InputMode::touch);
    EXPECT_EQ(receiver.presses, 1) << "the first press still reaches its target";

    // A move with no button held is enough to switch back; no click is needed.
    QMouseEvent hover(QEvent::MouseMove, QPointF(6, 6), QPointF(6, 6), QPointF(6, 6), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier, QPointingDevice::primaryPointingDevice());
    QApplication::sendEvent(button, &hover);
    EXPECT_EQ(InputMode::of(button), InputMode::pointer);
}

// A widget without a scope above it gets an exception, not a default mode, and the wording is
// compared exactly. FAIL is reached only if nothing is thrown.
TEST(InputModeScopeTest, MissingScopeIsAnError)
{
    QWidget orphan;
    try {
        InputMode::of(&orphan);
        FAIL() << "expected an error";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "InputMode.of(context) called without an InputModeScope ancestor.");
    }
}

} // namespace
