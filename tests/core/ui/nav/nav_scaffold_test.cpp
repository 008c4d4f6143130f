// Page chrome: action measuring, bar height, the automatic back and close buttons, the brand
// header's heights, the look decisions and the focus release on body taps.

#include "../ui_sample_pages.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/nav/route_view.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/color_ops.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/nav_harness.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The actions have no parent, so the caller must delete them. They get a callback because an
// action without one is disabled, as DefaultsByKind below checks.
QList<QWidget*> textActions(int n)
{
    QList<QWidget*> out;
    for (int i = 0; i < n; ++i) {
        NavAction::Options o;
        o.label = u"Action %1"_s.arg(i);
        o.onPressed = [] {};
        out << new NavAction(o);
    }
    return out;
}

QList<QWidget*> iconActions(int n)
{
    QList<QWidget*> out;
    for (int i = 0; i < n; ++i)
        out << NavAction::add([] {});
    return out;
}

QFont plainFont()
{
    // A size in pixels, not points, keeps the measured text from depending on the screen's
    // resolution.
    QFont f;
    f.setPixelSize(14);
    return f;
}

TEST(NavActionMeasure, BudgetSharedAndMinimumsKept)
{
    struct Case
    {
        const char* name;
        int actions;
        bool text, leading;
        double width, maxEach;
    };
    // The minimum wins over the share: five text actions would get 48 each but are given 64, which
    // is 320 of the 400. In the last case two icon actions keep 48 each although the window is
    // only 100 wide.
    const Case cases[] = {
        {"five text actions, back button, 400 wide: 48 each raised to 64", 5, true, true, 400, 64},
        {"five icon actions keep 48", 5, false, true, 400, 48},
        {"one text action takes the whole budget", 1, true, false, 400, 296},
        {"a window too narrow for any budget", 2, false, true, 100, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QWidget*> actions = c.text ? textActions(c.actions) : iconActions(c.actions);
        const NavActionLayout l = NavBar::measureActions(actions, c.leading, c.width, plainFont());
        // Stops the test on a wrong count, since the loop below indexes widths and maxWidths
        // together.
        ASSERT_EQ(l.maxWidths.size(), c.actions);
        for (qsizetype i = 0; i < l.maxWidths.size(); ++i) {
            EXPECT_DOUBLE_EQ(l.maxWidths[i], c.maxEach);
            EXPECT_GE(l.widths[i], c.text ? 64 : 48);
            EXPECT_LE(l.widths[i], l.maxWidths[i]);
        }
        EXPECT_GE(l.height, 48);
        qDeleteAll(actions);
    }
    // No actions must give an empty layout of zero size even with a leading button, so the title
    // is not robbed of room.
    const NavActionLayout none = NavBar::measureActions({}, true, 400, plainFont());
    EXPECT_TRUE(none.maxWidths.isEmpty());
    EXPECT_EQ(none.totalWidth, 0);
    EXPECT_EQ(none.height, 0);
}

TEST(NavBarHeight, LongTitleWrapsAndGrowsTitleViewKeeps56)
{
    const QFont font = plainFont();
    const NavActionLayout none;
    const QString shortTitle = u"Members"_s;
    const QString longTitle = u"Supplier reconciliation statement for the current accounting period"_s;
    EXPECT_EQ(NavBar::toolbarHeight(none, false, true, shortTitle, font, 400), 56);
    // The same title at the same width is asked twice: here it wraps and passes 56, and with the
    // second argument true it stays at 56.
    const double wrapped = NavBar::toolbarHeight(none, false, true, longTitle, font, 240);
    EXPECT_GT(wrapped, 56) << "two or more lines";
    // A value equal to its own ceiling is a whole number of pixels.
    EXPECT_EQ(wrapped, std::ceil(wrapped));
    EXPECT_EQ(NavBar::toolbarHeight(none, true, true, longTitle, font, 240), 56);
    NavActionLayout tall;
    // A fraction of a pixel shows the rounding: 60.4 is above the usual 56, so the actions decide
    // the height, and it goes up to 61 so that they are not cut off.
    tall.height = 60.4;
    EXPECT_EQ(NavBar::toolbarHeight(tall, true, true, QString(), font, 400), 61);
    // The last argument adds 20 to the 56 of a bar whose title fits on one line.
    EXPECT_EQ(NavBar::toolbarHeight(none, false, false, shortTitle, font, 400, true), 56 + 20);
}

// A title set later (another language) replaces the shown one and the bar grows with it.
TEST(NavBarTitle, SetLaterReplacesTheTextAndTheHeightFollows)
{
    LookScope look(UiStyle::modern);
    NavScaffoldOptions o;
    o.title = u"Members"_s;
    NavScaffold scaffold(o);
    // 240 is narrow enough for the later title to wrap while "Members" stays on one line, so the
    // growth comes from the text alone.
    scaffold.resize(240, 600);
    scaffold.show();
    QApplication::processEvents();
    const int before = scaffold.bar()->heightForWidth(240);
    scaffold.setTitle(u"Supplier reconciliation statement for the current accounting period"_s);
    EXPECT_EQ(scaffold.bar()->titleLabel()->text(),
              u"Supplier reconciliation statement for the current accounting period"_s);
    EXPECT_EQ(scaffold.bar()->titleLabel()->accessibleName(), scaffold.bar()->titleLabel()->text());
    // No events are processed after setTitle(), so the new height must be there at once, not after
    // a later layout pass.
    EXPECT_GT(scaffold.bar()->heightForWidth(240), before);
}

class LeadingButtonTest : public ::testing::Test
{
protected:
    NavHarness nav{QSize(1000, 800)};
    // Declared after nav, so it is made second and undone first. The tests build their pages when
    // both are in place.
    LookScope look{UiStyle::modern};
};

TEST_F(LeadingButtonTest, FirstPageHasNonePushedGetsBackAdaptiveDialogGetsClose)
{
    auto* root = new SampleFormPage(u"RootPage"_s);
    AppNavigator::setRoot(root);
    nav.settle();
    EXPECT_EQ(root->scaffold->leadingButton(), nullptr);

    auto* pushed = new SampleFormPage(u"PushedPage"_s);
    AppNavigator::push(pushed);
    nav.settle();
    // qobject_cast gives null for a button of another class as well as for none, so this checks
    // the kind of button and not just that there is one.
    EXPECT_NE(qobject_cast<NavBackButton*>(pushed->scaffold->leadingButton()), nullptr);

    auto* dialog = new SampleFormPage(u"DialogPage"_s);
    AppNavigator::pushAdaptive(dialog, PresentKind::dialog);
    nav.settle();
    auto* close = qobject_cast<NavCloseButton*>(dialog->scaffold->leadingButton());
    ASSERT_NE(close, nullptr);
    // The fixture sets no language, so the tooltip is expected in the default one.
    EXPECT_EQ(close->toolTip(), u"关闭"_s);

    // Two clicks walk the stack down again: the close button takes off the dialog and leaves
    // PushedPage on top, then that page's back button leaves RootPage. The navigator must settle
    // after a click before its top is read.
    QTest::mouseClick(close, Qt::LeftButton);
    nav.settle();
    EXPECT_EQ(nav.navigator->top()->name(), u"PushedPage"_s);
    QTest::mouseClick(pushed->scaffold->leadingButton(), Qt::LeftButton);
    nav.settle();
    EXPECT_EQ(nav.navigator->top()->name(), u"RootPage"_s);
}

TEST_F(LeadingButtonTest, ShowBackOffAndOwnLeadingWin)
{
    nav.setRoot(u"HomePage"_s);
    auto* page = new PlainPage(u"NoBackPage"_s);
    NavScaffoldOptions o;
    o.title = u"Report hub"_s;
    o.body = new QLabel(u"body"_s);
    // Turns off the button that a pushed page would otherwise get, as the test above shows.
    o.showBack = false;
    auto* scaffold = new NavScaffold(o, page);
    AppNavigator::push(page);
    nav.settle();
    EXPECT_EQ(scaffold->leadingButton(), nullptr);

    auto* forced = new PlainPage(u"ForcedClosePage"_s);
    NavScaffoldOptions f;
    f.title = u"Scan"_s;
    f.body = new QLabel(u"body"_s);
    // Kept in a variable so the checks can tell that this very button is used, and not another
    // close button made by the scaffold.
    auto* close = new NavCloseButton;
    f.leading = close;
    auto* forcedScaffold = new NavScaffold(f, forced);
    AppNavigator::push(forced);
    nav.settle();
    EXPECT_EQ(forcedScaffold->leadingButton(), close);
    EXPECT_EQ(forcedScaffold->bar()->leading(), close);
}

// The stops of a page in the order Tab visits them from `from`, once round.
QStringList tabStopsFrom(QWidget* from, QWidget* page)
{
    from->setFocus();
    QStringList stops;
    // Twenty presses are more than the page has stops, and they bound the loop if the focus never
    // comes back to the start.
    for (int i = 0; i < 20; ++i) {
        QWidget* focused = QApplication::focusWidget();
        // In the first round the focus is on the starting widget itself, so coming back to it
        // counts as the end only once a stop has been noted.
        if (!focused || (!stops.isEmpty() && focused == from))
            break;
        // Stops outside the page, such as those of the window around it, are passed through but
        // not listed.
        if (page->isAncestorOf(focused))
            stops << focused->objectName();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    return stops;
}

// Header and body are made before their scaffold, and the back button only once the route is known;
// a stop above the scaffold (a tab strip of the shell, say) comes before it all.
TEST_F(LeadingButtonTest, TabReachesTheLeadingButtonBeforeTheActionsAndThePage)
{
    nav.setRoot(u"HomePage"_s);
    for (const bool ownLeading : {false, true}) {
        SCOPED_TRACE(ownLeading ? "a leading of the page's own" : "the back button");
        auto* page = new PlainPage(u"TabPage"_s);
        auto* column = new QVBoxLayout(page);
        // Made with the page as its parent before the scaffold exists, so it stands ahead of the
        // scaffold in the focus chain and must stay there.
        auto* above = new QLineEdit(page);
        above->setObjectName(u"above"_s);
        column->addWidget(above);
        NavScaffoldOptions o;
        o.title = u"Members"_s;
        auto* search = new QLineEdit;
        search->setObjectName(u"search"_s);
        o.header = search;
        auto* body = new QWidget;
        auto* fields = new QVBoxLayout(body);
        for (const QString& name : {u"first"_s, u"second"_s}) {
            auto* field = new QLineEdit;
            field->setObjectName(name);
            fields->addWidget(field);
        }
        o.body = body;
        auto* add = NavAction::add([] {});
        add->setObjectName(u"add"_s);
        o.actions = {add};
        if (ownLeading)
            o.leading = new NavCloseButton;
        auto* scaffold = new NavScaffold(o, page);
        column->addWidget(scaffold);
        AppNavigator::push(page);
        nav.settle();
        ASSERT_NE(scaffold->leadingButton(), nullptr);
        // The widgets are made in the order above, search, first, second, add, and the leading
        // button's place differs between the rounds. Qt's own focus chain follows the order of
        // arrival, so the expected order, with the leading button and the action ahead of the
        // header, has to be set up by the scaffold.
        EXPECT_EQ(tabStopsFrom(above, page),
                  (QStringList{u"above"_s, ownLeading ? u"NavCloseButton"_s : u"NavBackButton"_s, u"add"_s, u"search"_s,
                               u"first"_s, u"second"_s}));
    }
}

// A focused button of the bar (back, an action) shows a ring in the bar's foreground that hover's light
// overlay alone never draws: the keyboard's place shows on every bar.
TEST_F(LeadingButtonTest, TheBarsFocusedButtonShowsARing)
{
    nav.setRoot(u"HomePage"_s);
    auto* page = new PlainPage(u"RingPage"_s);
    NavScaffoldOptions o;
    o.title = u"Members"_s;
    o.body = new QLineEdit;
    auto* add = NavAction::add([] {});
    o.actions = {add};
    auto* scaffold = new NavScaffold(o, page);
    (new QVBoxLayout(page))->addWidget(scaffold);
    AppNavigator::push(page);
    nav.settle();
    nav.window->activateWindow();
    // Keyboard focus takes effect only in the active window; without this wait setFocus() might
    // not show in the pictures.
    ASSERT_TRUE(QTest::qWaitForWindowActive(nav.window.get()));
    QWidget* back = scaffold->leadingButton();
    ASSERT_NE(back, nullptr);
    // The cast gives both entries one type, which the braced list needs.
    for (QWidget* button : {back, static_cast<QWidget*>(add)}) {
        SCOPED_TRACE(button->metaObject()->className());
        // The middle of the left edge, where the ring runs.
        const auto edge = [button] {
            // The picture is in device pixels, so x is scaled by the ratio: at ratio 2, x = 3
            // reads pixel 6. The height is already in device pixels and is just halved.
            const QImage shot = button->grab().toImage();
            QList<QColor> out;
            for (int x = 0; x < 8; ++x)
                out << shot.pixelColor(int(x * shot.devicePixelRatio()), shot.height() / 2);
            return out;
        };
        // Moves the focus to the body first, so that the first sample shows the button without
        // focus. In the second round this also takes it from the back button.
        o.body->setFocus();
        nav.settle();
        const QList<QColor> unfocused = edge();
        button->setFocus();
        nav.settle();
        const QList<QColor> focused = edge();
        // A contrast of 1 means equal colours. The same pixel is compared with and without focus,
        // and the strongest difference counts, so the ring may be thinner than the eight pixels
        // sampled but must reach 3 to 1 somewhere among them.
        double most = 1;
        for (qsizetype x = 0; x < focused.size(); ++x)
            most = std::max(most, ColorOps::contrast(focused[x], unfocused[x]));
        EXPECT_GE(most, 3.0);
    }
}

TEST(NavBrandHeader, ExpandedHeightRules)
{
    struct Case
    {
        const char* name;
        double toolbar, subtitle;
        std::optional<double> headerHeight;
        bool artwork;
        double available;
        double expected;
    };
    // Worked through: 0.42 of 500 is 210, while 0.42 of 1000 would be 420 and 224 is given
    // instead. The least height is 56 + 30 + 16 = 102, which beats a given 88. At 400 the window
    // is compact, so even a given 224 falls to 102.
    const Case cases[] = {
        {"artwork without header height, tall window", 56, 0, std::nullopt, true, 1000, 224},
        {"artwork, window 500 high: 0.42 of it", 56, 0, std::nullopt, true, 500, 210},
        {"no artwork: 120", 56, 0, std::nullopt, false, 1000, 120},
        {"given header height", 56, 0, 88.0, false, 1000, 88},
        {"never under bar plus subtitle plus 16", 56, 30, 88.0, false, 1000, 102},
        {"compact window: the minimum", 56, 30, 224.0, true, 400, 102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Derived from the available height as its own step, so a case runs both functions
        // together: 400 is compact, 500 is not.
        const bool compact = NavScaffold::isCompactBrand(c.available, 1.0);
        EXPECT_DOUBLE_EQ(
            NavScaffold::brandExpandedHeight(c.toolbar, c.subtitle, c.headerHeight, c.artwork, c.available, compact),
            c.expected);
    }
    // The limit of 480 itself is not compact. The last check shows that a larger second argument
    // can make even a height of 800 compact.
    EXPECT_TRUE(NavScaffold::isCompactBrand(479, 1.0));
    EXPECT_FALSE(NavScaffold::isCompactBrand(480, 1.0));
    EXPECT_TRUE(NavScaffold::isCompactBrand(800, 1.41));
}

TEST(NavBrandHeader, FoldsAwayAsTheSectionsScroll)
{
    LookScope look(UiStyle::modern);
    NavHarness nav(QSize(500, 1000));
    nav.setRoot(u"HomePage"_s);
    auto* page = new PlainPage(u"BrandPage"_s);
    NavScaffoldOptions o;
    o.title = u"Shop"_s;
    o.brandHeader = true;
    o.headerHeight = 120;
    // Thirty sections of at least 60 come to 1800 or more, well over the window's 1000, so the
    // scroll bar can really reach the 400 set below.
    for (int i = 0; i < 30; ++i)
        o.scrollContent << new QLabel(u"Section %1"_s.arg(i));
    for (QWidget* s : o.scrollContent)
        s->setMinimumHeight(60);
    auto* scaffold = new NavScaffold(o, page);
    (new QVBoxLayout(page))->addWidget(scaffold);
    AppNavigator::push(page);
    nav.settle();
    ASSERT_TRUE(scaffold->isBrandLayout());
    ASSERT_NE(scaffold->brandScrollView(), nullptr);
    EXPECT_EQ(scaffold->brandScrollView()->objectName(), u"nav-brand-scroll-view"_s);
    EXPECT_EQ(scaffold->brandHeaderView()->height(), 120);
    // The header gives up a pixel for each one scrolled: 120 - 40 = 80. Nothing is settled in
    // between, so the header must follow within the call that moves the bar.
    scaffold->brandScrollView()->verticalScrollBar()->setValue(40);
    EXPECT_EQ(scaffold->brandHeaderView()->height(), 80);
    scaffold->brandScrollView()->verticalScrollBar()->setValue(400);
    // 120 - 400 would be negative, so the header stops at the bar's own height for the window's
    // width of 500. The cast is there because widget heights are whole numbers.
    EXPECT_EQ(scaffold->brandHeaderView()->height(), int(scaffold->bar()->toolbarHeightFor(500)));
}

TEST(NavScaffoldLook, ModesFollowStyleAndOptions)
{
    struct Case
    {
        const char* name;
        UiStyle style;
        bool brand;
        std::optional<QColor> background;
        bool brandLayout, ambient;
    };
    // The second and third cases differ only in the background colour, which shows that the colour
    // is what turns ambient off. The last one gives a colour too, yet stays ambient because of its
    // brand layout.
    const Case cases[] = {
        {"classic ignores the brand header", UiStyle::classic, true, std::nullopt, false, false},
        {"modern page with the theme's ambient background", UiStyle::modern, false, std::nullopt, false, true},
        {"own background colour turns ambient off", UiStyle::modern, false, QColor(Qt::black), false, false},
        {"brand layout always ambient", UiStyle::modern, true, QColor(Qt::black), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LookScope look(c.style);
        NavScaffoldOptions o;
        o.title = u"T"_s;
        o.body = new QLabel;
        o.brandHeader = c.brand;
        o.backgroundColor = c.background;
        NavScaffold scaffold(o);
        EXPECT_EQ(scaffold.isBrandLayout(), c.brandLayout);
        EXPECT_EQ(scaffold.ambientOn(), c.ambient);
        const AppTheme& t = LookScope::theme();
        // A colour given in the options comes first; only without one does the look decide between
        // the two theme colours.
        const QColor expected = c.background ? *c.background
            : c.style == UiStyle::classic    ? t.scaffoldBackground
                                             : t.scheme.surface;
        EXPECT_EQ(scaffold.pageColor(), expected);
    }
}

TEST(NavScaffoldFocus, TapOnEmptyBodyLeavesTheField)
{
    QWidget window;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    auto* field = new QLineEdit;
    // A label takes no focus when clicked, so the field can lose its focus only through the
    // scaffold. The height of 200 makes sure that the click at 10, 10 lands on the label.
    auto* space = new QLabel(u"empty space"_s);
    space->setMinimumHeight(200);
    column->addWidget(field);
    column->addWidget(space);
    NavScaffoldOptions o;
    o.title = u"Form"_s;
    o.body = body;
    auto* scaffold = new NavScaffold(o, &window);
    (new QVBoxLayout(&window))->addWidget(scaffold);
    window.resize(400, 600);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    // Without an active window the field might never have had the focus, and the last check would
    // then pass for nothing.
    ASSERT_TRUE(field->hasFocus());
    QTest::mouseClick(space, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(field->hasFocus());
}

TEST(NavActionTooltips, DefaultsByKind)
{
    LanguageScope en(S::Kind::En);
    // The values are given by position, so a change in the order of the members of Options must be
    // carried over here. The icon-only actions leave the label empty and take their tooltip from
    // the last value.
    NavAction add(NavAction::Options{{}, Glyph::add, nullptr, {}, {}, [] {}, NavActionTooltip::add});
    NavAction search(NavAction::Options{{}, Glyph::search, nullptr, {}, {}, [] {}, NavActionTooltip::search});
    // Its own tooltip wins over the default of the search kind and serves as the accessible name
    // as well.
    NavAction own(NavAction::Options{{}, Glyph::search, nullptr, u"Find goods"_s, {}, [] {}, NavActionTooltip::search});
    // With a label and no glyph it is not an icon action, and with no callback it is disabled.
    NavAction disabled(NavAction::Options{u"Save"_s, std::nullopt, nullptr, {}, {}, {}, NavActionTooltip::none});
    EXPECT_EQ(add.toolTip(), u"Add"_s);
    EXPECT_EQ(search.toolTip(), u"Search"_s);
    EXPECT_EQ(own.toolTip(), u"Find goods"_s);
    EXPECT_EQ(own.accessibleName(), u"Find goods"_s);
    EXPECT_FALSE(disabled.isEnabled());
    EXPECT_FALSE(disabled.isIconAction());
}

// The page background alone (no children), as the scaffold paints the part `area` of itself.
QImage backgroundOf(NavScaffold& scaffold, const QRect& area)
{
    // As large as the whole scaffold even for a small part, and transparent, so that pixels nobody
    // painted can be told from painted ones.
    QImage image(scaffold.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The target offset puts the part at its own place in the image, so a part at 120, 200 lands
    // at 120, 200 and can be compared pixel by pixel with the whole. The empty flags leave out the
    // children.
    scaffold.render(&image, area.topLeft(), QRegion(area), {});
    return image;
}

bool everyPixelOpaque(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 255)
                return false;
    return true;
}

// A shown modern page with the theme's ambient background: gradients over the whole page.
struct AmbientPage
{
    QWidget window;
    NavScaffold* scaffold = nullptr;
    explicit AmbientPage(QSize size)
    {
        NavScaffoldOptions o;
        o.title = u"Background"_s;
        o.body = new QLabel;
        // The window is the scaffold's parent and deletes it, so the pointer is good only as long
        // as this struct lives.
        scaffold = new NavScaffold(o, &window);
        (new QVBoxLayout(&window))->setContentsMargins(0, 0, 0, 0);
        window.layout()->addWidget(scaffold);
        window.resize(size);
        window.show();
        // Lets the layout give the scaffold its size before a test reads it or paints.
        QApplication::processEvents();
    }
};

TEST(NavScaffoldBackground, APartRepaintedHasThePixelsOfTheWholePage)
{
    LookScope look(UiStyle::modern);
    AmbientPage page(QSize(400, 600));
    ASSERT_TRUE(page.scaffold->ambientOn());
    const QImage whole = backgroundOf(*page.scaffold, page.scaffold->rect());
    ASSERT_TRUE(everyPixelOpaque(whole));
    // On a flat background a part painted with shifted gradients would look right and the
    // comparison below would prove nothing.
    ASSERT_NE(whole.pixel(200, 20), whole.pixel(200, 580)) << "the case needs a background that varies";
    // Parts in the ribbon, the middle and the bottom corner, each painted on its own.
    for (const QRect part : {QRect(0, 0, 130, 40), QRect(120, 200, 150, 90), QRect(330, 550, 70, 50)}) {
        SCOPED_TRACE(testing::Message() << part.x() << "," << part.y());
        const QImage painted = backgroundOf(*page.scaffold, part);
        // Counted rather than checked one by one, since a single fault could otherwise print up to
        // 240,000 messages for 400 by 600 pixels.
        int wrong = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x) {
                // Outside the part the image must still be transparent, so painting beyond the
                // asked region counts as wrong too.
                const QRgb expected = part.contains(x, y) ? whole.pixel(x, y) : qRgba(0, 0, 0, 0);
                wrong += painted.pixel(x, y) != expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(NavScaffoldBackground, ANewThemeOrSizeIsPaintedAnew)
{
    LookScope look(UiStyle::modern);
    AmbientPage page(QSize(400, 600));
    // Painting once in the light theme first gives the scaffold the chance to hold on to something
    // outdated; the same scaffold is then painted dark and larger.
    const QImage light = backgroundOf(*page.scaffold, page.scaffold->rect());

    LookScope::apply(UiStyle::modern, Brightness::dark);
    const QImage dark = backgroundOf(*page.scaffold, page.scaffold->rect());
    EXPECT_TRUE(everyPixelOpaque(dark));
    EXPECT_NE(dark.pixel(200, 300), light.pixel(200, 300));
    EXPECT_LT(qGray(dark.pixel(200, 300)), qGray(light.pixel(200, 300)));

    page.window.resize(500, 700);
    QApplication::processEvents();
    // Makes sure the resize has reached the scaffold, so that the pixels read below lie inside the
    // picture.
    ASSERT_EQ(page.scaffold->size(), QSize(500, 700));
    const QImage larger = backgroundOf(*page.scaffold, page.scaffold->rect());
    EXPECT_TRUE(everyPixelOpaque(larger)) << "the whole larger page is painted";
    // The reference is a new page that never had another size or theme, built while the dark theme
    // applies. The temporary lives to the end of the statement, long enough for its picture to be
    // taken.
    EXPECT_EQ(larger.pixel(250, 350), AmbientPage(QSize(500, 700)).scaffold->grab().toImage().pixel(250, 350));
}

} // namespace
