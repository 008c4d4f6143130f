/*
 * Tests the building blocks of the retail checkout page: raw values turned into request text, the
 * top bar, the page frame, the option and photo rows, and the wrapper that keeps a tab's state.
 * Where a size or an arrangement follows from a formula, a static function is tried with a table
 * of limits. Other tests put the widget into a Host window or a NavHarness, let the layout run and
 * then read geometry, colours or focus. Text scale and language reach beyond the widget under
 * test, so scope objects set them for one test or one pass through its cases.
 */
#include "features/pos/widgets/pos_retail_widgets.h"

#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "features/pos/widgets/pos_retail_bottom_bar.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/nav_harness.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The user's text size for one test, and 1 again afterwards.
class TextScaleScope
{
public:
    // The destructor goes back to 1 rather than to the former value, so nesting two of these would
    // end the outer one early.
    explicit TextScaleScope(double scale) { UiText::setScale(scale); }
    ~TextScaleScope() { UiText::setScale(1.0); }
};

// A top-level host of a fixed width that lays its one child out as a page would.
struct Host
{
    explicit Host(QWidget* child, int width = 600, int height = 400)
    {
        // The layout makes the child a child of window, which then deletes it. The stretch below
        // takes the spare height, so the child is not pulled to the full height of the window.
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(child);
        column->addStretch(1);
        window.resize(width, height);
        window.show();
        QApplication::processEvents();
    }
    QWidget window;
};

QLabel* valueLabel(const QString& text)
{
    return new QLabel(text);
}

// Encodes a plain image in memory, which gives the photo cell real JPEG data without a file on
// disk.
QByteArray jpeg(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

} // namespace

// ---- raw values ----------------------------------------------------------------------------------

TEST(PosRetailRawStr, TurnsRawServerValuesIntoRequestText)
{
    // Null gives no text at all. A real number loses a zero fraction, so 12.0 becomes 12, and
    // otherwise gets the fewest digits that read back as the same number; booleans become 1 and 0.
    const struct
    {
        const char* what;
        Json value;
        std::optional<QString> expected;
    } cases[] = {
        {"null", Json(), std::nullopt},
        {"integral real", Json(12.0), u"12"_s},
        {"integral real 3.0", Json(3.0), u"3"_s},
        {"real with fraction", Json(12.5), u"12.5"_s},
        {"shortest round trip", Json(0.1 + 0.2), u"0.30000000000000004"_s},
        {"true", Json(true), u"1"_s},
        {"false", Json(false), u"0"_s},
        {"text", Json(u"ID-007"_s), u"ID-007"_s},
        {"empty text stays empty, not null", Json(u""_s), u""_s},
        {"integer", Json(42), u"42"_s},
    };
    for (const auto& c : cases) {
        const std::optional<QString> got = posRetailRawStr(c.value);
        EXPECT_EQ(got.has_value(), c.expected.has_value()) << c.what;
        if (got && c.expected) {
            EXPECT_EQ(*got, *c.expected) << c.what;
        }
    }
}

// ---- top bar -------------------------------------------------------------------------------------

TEST(PosRetailTopBar, RowsGrowWithTheTextScaleButNeverBelow56)
{
    // The bar has two rows of 56 times the scale: 1.5 gives 2 × 84 = 168. A scale of 0.8 would
    // give 44.8 a row, so 56 is kept and the bar stays at 112.
    const struct
    {
        double scale;
        int height;
    } cases[] = {{1.0, 112}, {1.5, 168}, {0.8, 112}, {2.0, 224}};
    for (const auto& c : cases) {
        TextScaleScope scale(c.scale);
        auto* bar = new PosRetailTopBar({.title = u"收银结账"_s});
        Host host(bar, 800);
        EXPECT_EQ(bar->height(), c.height) << c.scale;
    }
}

TEST(PosRetailTopBar, TrailingElementIsRescaledWithinItsBounds)
{
    // Sizes and offsets are multiplied by the scale, then the width is held between 48 and 40 % of
    // the window: 100 at 1.5 gives 150, but a window of 300 allows only 120. The title keeps clear
    // by right + width + 8, so 12 + 150 + 8 = 170; with nothing given the padding is 56.
    const struct
    {
        const char* what;
        double scale, windowWidth;
        PosRetailPositioned in;
        std::optional<double> width, height, right, top;
        double titleRight;
    } cases[] = {
        {"grows with the scale", 1.5, 1000, {.right = 8, .width = 100}, 150, std::nullopt, 12, std::nullopt, 170},
        {"capped at 40 % of the window",
         1.5,
         300,
         {.right = 8, .width = 100},
         120,
         std::nullopt,
         12,
         std::nullopt,
         140},
        {"never narrower or lower than 48",
         0.5,
         1000,
         {.top = 4, .width = 60, .height = 40},
         48,
         48,
         std::nullopt,
         2,
         56},
        {"absent values stay absent", 1.5, 1000, {}, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 56},
    };
    for (const auto& c : cases) {
        const PosRetailPositioned out = PosRetailTopBar::scalePositioned(c.in, c.scale, c.windowWidth);
        EXPECT_EQ(out.width, c.width) << c.what;
        EXPECT_EQ(out.height, c.height) << c.what;
        EXPECT_EQ(out.right, c.right) << c.what;
        EXPECT_EQ(out.top, c.top) << c.what;
        EXPECT_FALSE(out.left) << c.what;
        EXPECT_DOUBLE_EQ(PosRetailTopBar::titleRightPadding(out), c.titleRight) << c.what;
    }
}

TEST(PosRetailTopBar, PlacesTitleAndTrailingElementByTheScaledOffsets)
{
    TextScaleScope scale(1.5);
    auto* held = new QLabel(u"held"_s);
    auto* tabs = new QLabel(u"tabs"_s);
    auto* bar = new PosRetailTopBar({.title = u"收银结账"_s,
                                     .trailing = PosRetailPositioned{.right = 8, .width = 100, .child = held},
                                     .bottomRow = tabs});
    Host host(bar, 1000);
    ASSERT_EQ(bar->width(), 1000);
    // QRect::right() is the last pixel inside, so 1 is added to get the edge. The offset 8 is
    // scaled to 12.
    EXPECT_EQ(held->geometry().right() + 1, 1000 - 12);
    EXPECT_EQ(held->width(), 150);
    const QRect title = bar->titleLabel()->geometry();
    // The left inset stays 56 at scale 1.5, while the row height grows from 56 to 84.
    EXPECT_EQ(title.left(), 56);
    EXPECT_EQ(title.right() + 1, 1000 - 170);
    EXPECT_EQ(title.height(), 84);
    // The second row holds the tab strip, centred.
    EXPECT_GE(tabs->y(), 84);
    EXPECT_NEAR(tabs->geometry().center().x(), 500, 1);
}

TEST(PosRetailTopBar, BackButtonPopsThePageAndSaysBackInEachLanguage)
{
    const struct
    {
        S::Kind kind;
        const char16_t* tooltip;
    } cases[] = {{S::Kind::Zh, u"返回"}, {S::Kind::ZhHant, u"返回"}, {S::Kind::En, u"Back"}};
    for (const auto& c : cases) {
        LanguageScope language(c.kind);
        // Each language gets its own navigation stack, since the click below pops the page.
        NavHarness nav(QSize(800, 600));
        nav.setRoot(u"Root"_s);
        ProbePage* page = nav.push(u"Pos2Page"_s);
        auto* column = new QVBoxLayout(page);
        column->addWidget(new PosRetailTopBar({.title = u"收银结账"_s}));
        NavHarness::settle();
        auto* back = page->findChild<QAbstractButton*>(u"posRetail.back"_s);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->toolTip(), QString::fromUtf16(c.tooltip));
        back->click();
        NavHarness::settle();
        EXPECT_EQ(nav.names(), QStringList{u"Root"_s});
    }
}

// ---- frame ---------------------------------------------------------------------------------------

TEST(PosRetailScaffold, APressBesideTheControlsEndsTyping)
{
    auto* body = new QWidget;
    auto* field = new QLineEdit(body);
    field->setObjectName(u"field"_s);
    field->setGeometry(10, 10, 200, 30);
    auto* frame = new PosRetailScaffold(new PosRetailTopBar({.title = u"T"_s}), body,
                                        new PosRetailBottomBar({.amountDue = u"1.00"_s, .actionLabel = u"Go"_s}));
    Host host(frame, 600, 500);
    // Focus needs an active window; without one hasFocus() would be false for a reason that has
    // nothing to do with the press.
    host.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window));
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));
    // The field covers x 10 to 209 and y 10 to 39, so a press at (300, 200) hits the bare body.
    QTest::mouseClick(body, Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_FALSE(field->hasFocus());
    // A press on the field itself keeps it.
    field->setFocus();
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(field->hasFocus());
}

// ---- option row ----------------------------------------------------------------------------------

TEST(PosRetailCell, ChoosesItsArrangementByTheWidestTitleWord)
{
    using A = PosRetailCell::Arrangement;
    // The title column counts as at least 80 wide, so without icon and chevron one line needs 80 +
    // 8 + 120 = 208. When one line does not fit, the widest word has the row's width less 38 and
    // 48: at 200 that is 114, so a word of 114 stays beside them and one of 150 gets its own line.
    const struct
    {
        const char* what;
        double width;
        bool icon, arrow;
        double widest;
        A expected;
    } cases[] = {
        // c + a + 8 + 120 + d = 38 + 80 + 8 + 120 + 48 = 294
        {"exactly wide enough", 294, true, true, 50, A::oneLine},
        {"one short", 293, true, true, 50, A::headRow},
        {"empty title keeps 80", 208, false, false, 0, A::oneLine},
        {"a word wider than the row", 200, true, true, 150, A::titleOwnLine},
        {"word just fits beside icon and chevron", 200, true, true, 114, A::headRow},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PosRetailCell::arrangementFor(c.width, c.icon, c.arrow, c.widest), c.expected) << c.what;
}

TEST(PosRetailCell, ALongWordPutsTitleAndValueOnLinesOfTheirOwn)
{
    auto* value = valueLabel(u"9.5折"_s);
    // In the 260 wide host, icon and chevron leave 260 - 38 - 48 = 174 for the title, and the long
    // word needs more than that.
    auto* cell = new PosRetailCell(
        {.icon = u"jz单据照片"_s, .title = u"Supercalifragilisticexpialidocious"_s, .value = value, .showArrow = true});
    Host host(cell, 260);
    ASSERT_EQ(cell->arrangement(), PosRetailCell::Arrangement::titleOwnLine);
    const QWidget* title = cell->titleView();
    // The chevron is found by elimination, as the label that is neither title nor value, so
    // another QLabel in the cell would make this pick uncertain.
    const QWidget* chevron = nullptr;
    for (QLabel* l : cell->findChildren<QLabel*>())
        if (l != title && l != value)
            chevron = l;
    ASSERT_TRUE(chevron);
    // First line icon and chevron, then the title, then the value.
    EXPECT_LT(chevron->geometry().top(), title->geometry().top());
    EXPECT_GE(title->geometry().top(), chevron->geometry().bottom());
    EXPECT_GT(value->geometry().top(), title->geometry().bottom());
    EXPECT_GE(value->height(), 48);
}

TEST(PosRetailCell, OneLineKeepsATitleColumnOf80AndCallsOnTap)
{
    int taps = 0;
    auto* value = valueLabel(u"无"_s);
    auto* cell = new PosRetailCell({.title = QString(), .value = value, .onTap = [&] { ++taps; }, .showDivider = true});
    Host host(cell, 400);
    ASSERT_EQ(cell->arrangement(), PosRetailCell::Arrangement::oneLine);
    EXPECT_EQ(cell->titleView()->width(), 80);
    EXPECT_EQ(value->x(), cell->titleView()->geometry().right() + 1 + 8);
    EXPECT_TRUE(value->alignment().testFlag(Qt::AlignRight));
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(20, cell->height() / 2));
    EXPECT_EQ(taps, 1);
}

// A row the keys reach (the checkout's discount, coupon and points rows) shows it has the focus;
// it drew nothing, so a keyboard user could not see where the keys were.
TEST(PosRetailCell, AFocusedRowShowsItsFocusAndOnlyThen)
{
    auto* cell = new PosRetailCell({.title = u"折扣类型"_s, .value = valueLabel(u"不打折"_s), .onTap = [] {}});
    auto* other = new QLineEdit;
    auto* both = new QWidget;
    auto* column = new QVBoxLayout(both);
    column->addWidget(cell);
    column->addWidget(other);
    Host host(both, 400);
    host.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window));
    const auto edge = [cell] {
        // Grabs the cell anew on each call and reads one pixel at mid-width just inside the top
        // edge, where the focus mark is expected.
        const QImage image = cell->grab().toImage();
        return image.pixelColor(image.width() / 2, 1);
    };
    // The other field takes the focus first, so the reference colour comes from a row that surely
    // lacks it.
    other->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(other->hasFocus());
    const QColor without = edge();
    cell->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(cell->hasFocus());
    const QColor ring = edge();
    const BorderSide& token = AppTheme::of(cell).components.buttonFocusRing;
    // The theme's focus ring may have no valid colour or be set to none; the primary colour is
    // then expected.
    const QColor expected = token.color.isValid() && !token.none ? token.color : AppTheme::of(cell).scheme.primary;
    EXPECT_NE(ring, without);
    // The three channel differences may add up to 24, which leaves room for slight blending at the
    // edge.
    EXPECT_LE(std::abs(ring.red() - expected.red()) + std::abs(ring.green() - expected.green())
                  + std::abs(ring.blue() - expected.blue()),
              24)
        << ring.name().toStdString() << " against " << expected.name().toStdString();
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edge(), without) << "the mark goes with the focus";
}

// The cell colours its title itself, so it must hear a theme change: for the whole application
// and for a subtree given a theme of its own.
TEST(PosRetailCell, TitleTakesTheColourOfANewTheme)
{
    const AppTheme dark = AppTheme::build(ThemePalette::blue, Brightness::dark);
    const struct
    {
        const char* what;
        bool subtree;
    } cases[] = {{"application", false}, {"subtree", true}};
    for (const auto& c : cases) {
        LookScope look(UiStyle::modern);
        auto* cell = new PosRetailCell({.title = u"备注"_s, .value = valueLabel(u"无"_s)});
        Host host(cell, 400);
        const QColor before = cell->titleView()->palette().color(QPalette::WindowText);
        // Two conditions guard the final check: the title starts in the current theme's colour,
        // and that colour differs from the dark one. Otherwise the last comparison could hold with
        // no change heard.
        ASSERT_EQ(before, LookScope::theme().scheme.onSurface) << c.what;
        ASSERT_NE(before, dark.scheme.onSurface) << c.what;
        // The subtree theme is set on the window above the cell, so the cell has to hear a change
        // made on an ancestor.
        if (c.subtree)
            ThemeManager::instance().setWidgetTheme(&host.window, dark);
        else
            ThemeManager::instance().setTheme(dark);
        EXPECT_EQ(cell->titleView()->palette().color(QPalette::WindowText), dark.scheme.onSurface) << c.what;
        ThemeManager::instance().clearWidgetTheme(&host.window);
    }
}

// ---- photo row -----------------------------------------------------------------------------------

TEST(PosRetailPhotoCell, StacksWhenNarrowOrWhenTextIsLarge)
{
    // The row stacks below 520 pixels or above scale 1.25. The limits themselves do not stack, so
    // 800 at 1.25 stays side by side and 1.26 does not.
    const struct
    {
        int width;
        double scale;
        bool stacked;
    } cases[] = {{519, 1.0, true}, {520, 1.0, false}, {800, 1.25, false}, {800, 1.26, true}};
    for (const auto& c : cases)
        EXPECT_EQ(PosRetailPhotoCell::stacksAt(c.width, c.scale), c.stacked) << c.width << " " << c.scale;
}

TEST(PosRetailPhotoCell, ShowsTheDeleteButtonOnlyWithAPhoto)
{
    // The counters span both blocks, so taps still being 1 at the end shows that pressing delete
    // does not count as a tap on the photo.
    int taps = 0, deletes = 0;
    {
        auto* cell = new PosRetailPhotoCell({.onTap = [&] { ++taps; }, .onDelete = [&] { ++deletes; }});
        Host host(cell, 600);
        auto* tile = cell->findChild<QAbstractButton*>(u"posRetail.photo"_s);
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->size(), QSize(72, 72));
        EXPECT_FALSE(cell->findChild<QAbstractButton*>(u"posRetail.photoDelete"_s));
        EXPECT_FALSE(cell->isStacked());
        tile->click();
        EXPECT_EQ(taps, 1);
    }
    {
        auto* cell = new PosRetailPhotoCell(
            {.photo = jpeg(QSize(120, 60)), .onTap = [&] { ++taps; }, .onDelete = [&] { ++deletes; }});
        Host host(cell, 400);
        auto* remove = cell->findChild<QAbstractButton*>(u"posRetail.photoDelete"_s);
        ASSERT_TRUE(remove);
        EXPECT_GE(remove->width(), 88);
        EXPECT_GE(remove->height(), 48);
        EXPECT_TRUE(cell->isStacked());
        remove->click();
        EXPECT_EQ(deletes, 1);
        EXPECT_EQ(taps, 1);
    }
}

// ---- keep-alive ----------------------------------------------------------------------------------

TEST(PosRetailKeepAlive, ATabKeepsItsStateAcrossSwitches)
{
    QStackedWidget tabs;
    auto* field = new QLineEdit;
    // The wrapper becomes the page of tabs in place of the field, while isKeptAlive() below is
    // asked about the wrapped field.
    auto* kept = new PosRetailKeepAlive(field);
    auto* other = new QWidget;
    tabs.addWidget(kept);
    tabs.addWidget(other);
    tabs.show();
    field->setText(u"6901234567890"_s);
    tabs.setCurrentWidget(other);
    tabs.setCurrentWidget(kept);
    // The right text alone could also come from a rebuilt field, so the identity of the child is
    // checked as well.
    EXPECT_EQ(kept->child(), field);
    EXPECT_EQ(field->text(), u"6901234567890"_s);
    EXPECT_TRUE(PosRetailKeepAlive::isKeptAlive(field));
    EXPECT_FALSE(PosRetailKeepAlive::isKeptAlive(other));
}
