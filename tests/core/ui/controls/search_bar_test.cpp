// The list pages' search bar searches on submit and on emptying, never while typing; the clear
// and scan buttons; its border; and the modern search field's fill.

#include "core/ui/controls/search_bar.h"
#include "support/look_scope.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Shows a search bar above a plain line edit in the look given by the parameter. Each test starts
// with an empty, focused field and reads what the callbacks have put in searches and scans; the
// line edit is there to take the focus away.
class SearchBarTest : public ::testing::TestWithParam<UiStyle>
{
protected:
    SearchBarTest()
    {
        LegacySearchBar::Options o;
        o.hint = u"Name or phone"_s;
        // Both callbacks write to this fixture through the captured pointer; the window, and the
        // bar in it, are destroyed with the fixture.
        o.onSearch = [this](const QString& t) { searches << t; };
        o.onScan = [this] { ++scans; };
        bar = new LegacySearchBar(o);
        other = new QLineEdit;
        auto* column = new QVBoxLayout(&window);
        // The layout makes both widgets children of the window, which owns them; the raw pointers
        // are just for access.
        column->addWidget(bar);
        column->addWidget(other);
        window.resize(400, 200);
        window.show();
        window.activateWindow();
        // Focus works only in the active window. This sets it on Qt's side at once, so the
        // setFocus() below need not wait for the window system.
        QApplication::setActiveWindow(&window);
        bar->field()->setFocus();
    }
    void backspaces(int n)
    {
        for (int i = 0; i < n; ++i)
            QTest::keyClick(bar->field(), Qt::Key_Backspace);
    }

    // Declared first, so the look is in force before the window and bar are built and is undone
    // after the window is destroyed.
    LookScope look{GetParam()};
    QWidget window;
    LegacySearchBar* bar = nullptr;
    QLineEdit* other = nullptr;
    QStringList searches;
    int scans = 0;
};

TEST_P(SearchBarTest, SearchesOnSubmitAndOnceWhenEmptied)
{
    QTest::keyClicks(bar->field(), u"abc"_s);
    EXPECT_TRUE(searches.isEmpty()) << "typing never searches";
    QTest::keyClick(bar->field(), Qt::Key_Return);
    QTest::keyClick(bar->field(), Qt::Key_Return);
    EXPECT_EQ(searches, QStringList({u"abc"_s, u"abc"_s})) << "the same text searches twice";
    backspaces(3);
    // Three deletions pass through "ab" and "a" to the empty text, and just the last one searches,
    // with an empty string.
    EXPECT_EQ(searches, QStringList({u"abc"_s, u"abc"_s, QString()}));
}

TEST_P(SearchBarTest, TypingAndDeletingWithoutSubmitDoesNotSearch)
{
    QTest::keyClicks(bar->field(), u"abc"_s);
    backspaces(3);
    // Nothing was submitted before, so coming back to the empty text changes nothing that was
    // searched and is not reported, unlike in the test above.
    EXPECT_TRUE(searches.isEmpty());
}

TEST_P(SearchBarTest, AfterAScanEmptyingSearchesAgain)
{
    QTest::mouseClick(bar->scanButton(), Qt::LeftButton);
    EXPECT_EQ(scans, 1);
    // A scan forgets the last searched text. That is why emptying the field below searches, though
    // "x" was never submitted.
    EXPECT_FALSE(bar->lastSearched().has_value());
    bar->field()->setFocus();
    QTest::keyClicks(bar->field(), u"x"_s);
    backspaces(1);
    EXPECT_EQ(searches, QStringList({QString()}));
}

TEST_P(SearchBarTest, ClearButtonOnlyWhileFocusedAndItSearchesEmpty)
{
    QTest::keyClicks(bar->field(), u"abc"_s);
    QTest::keyClick(bar->field(), Qt::Key_Return);
    EXPECT_TRUE(bar->clearButton()->isVisible());
    other->setFocus();
    EXPECT_FALSE(bar->clearButton()->isVisible()) << "not offered while unfocused, even with text";
    // The focus is given back first because the clear button has to be visible to be clicked; the
    // click then empties the field and searches once.
    bar->field()->setFocus();
    QTest::mouseClick(bar->clearButton(), Qt::LeftButton);
    EXPECT_EQ(bar->text(), QString());
    EXPECT_EQ(searches, QStringList({u"abc"_s, QString()}));
}

TEST_P(SearchBarTest, BorderFollowsFocusAndHover)
{
    const AppTheme& t = LookScope::theme();
    EXPECT_EQ(bar->borderColor(), t.scheme.primary);
    EXPECT_EQ(bar->borderWidth(), 2);
    other->setFocus();
    // Moving the focus takes the border from the primary colour at 2 wide to the input border
    // colour at 1; hovering after that changes the colour again.
    EXPECT_EQ(bar->borderColor(), AppTokens::inputBorder(t.scheme));
    EXPECT_EQ(bar->borderWidth(), 1);
    QEvent enter(QEvent::Enter);
    // The enter event is sent straight to the box, so the test does not depend on where the real
    // pointer is.
    QApplication::sendEvent(bar->findChild<QWidget*>(u"searchBarBox"_s), &enter);
    EXPECT_EQ(bar->borderColor(), t.scheme.outline);
}

// The focus changes the outline only: the bar above a list, laid out at the height it asks for,
// does not move the list as the focus comes and goes.
TEST_P(SearchBarTest, KeepsItsHeightAsTheFocusComesAndGoes)
{
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* above = new LegacySearchBar({});
    auto* below = new QLineEdit;
    column->addWidget(above);
    column->addWidget(below);
    // The stretch takes the free height, so the bar stands at the height it asks for and any
    // change in that would show.
    column->addStretch(1);
    page.resize(400, 300);
    page.show();
    QCoreApplication::processEvents();
    const int first = above->height();
    // Both directions of the change are covered. The round ends with the focus in the bar, which
    // the typing after the loop needs for the clear button to show.
    for (const bool toTheBar : {true, false, true}) {
        (toTheBar ? static_cast<QWidget*>(above->field()) : below)->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(above->height(), first) << (toTheBar ? "focused" : "unfocused");
    }
    QTest::keyClicks(above->field(), u"abc"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(above->height(), first) << "with text and its clear button";
}

TEST_P(SearchBarTest, ScanButtonInsideModernOutsideClassic)
{
    // Modern places the scan button within the bordered box and classic beside it, so ancestry
    // tells the two apart without comparing positions.
    const bool inside = bar->findChild<QWidget*>(u"searchBarBox"_s)->isAncestorOf(bar->scanButton());
    EXPECT_EQ(inside, GetParam() == UiStyle::modern);
}

// Runs each TEST_P of this fixture once per look, with the look's name as the suffix. The one
// defined below is included too, since googletest expands the parameters when the run starts, not
// here.
INSTANTIATE_TEST_SUITE_P(Looks, SearchBarTest, ::testing::Values(UiStyle::classic, UiStyle::modern),
                         [](const auto& info) { return std::string(lookName(info.param)); });

// A bar deleted while its field holds the focus: the focus moves away as the field goes, and that
// must not reach the half-destroyed bar.
TEST_P(SearchBarTest, DeletingTheBarWhileItsFieldHasTheFocusIsSafe)
{
    QTest::keyClicks(bar->field(), u"abc"_s);
    bar->field()->setFocus();
    // The case is about a field that really holds the focus at deletion, so the test stops here if
    // the focus does not arrive within five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->field()->hasFocus(); }, 5000));
    // Deleting a child takes it out of its parent and layout, so the window will not delete it a
    // second time.
    delete bar;
    bar = nullptr;
    other->setFocus();
    EXPECT_TRUE(other->hasFocus());
}

TEST(SearchBarWithoutScan, HasNoScanButton)
{
    // The third option, the scan action, is empty, so there is no button. The last one is a
    // starting text, which counts as already searched: lastSearched() holds it though no search
    // was run.
    LegacySearchBar bar(LegacySearchBar::Options{u"Search"_s, [](const QString&) {}, {}, false, u"milk"_s});
    EXPECT_EQ(bar.scanButton(), nullptr);
    EXPECT_EQ(bar.text(), u"milk"_s);
    EXPECT_EQ(bar.lastSearched(), std::optional<QString>(u"milk"_s));
}

TEST(AppSearchFieldLook, FilledAndRoundedWithoutThemeBorder)
{
    AppTheme bordered = AppTheme::build(ThemePalette::blue, Brightness::light);
    AppTheme plain = bordered;
    // The two themes differ in this one colour, so every difference checked below comes from
    // whether the theme has a visible input border.
    plain.components.inputBorder = Qt::transparent;
    QWidget holder;
    auto* field = new AppSearchField(AppSearchField::Options{u"Search goods"_s, {}, {}, {}, 56, {}}, &holder);

    // The theme is set on the holder, and the field takes it as its child. Without a border the
    // field uses its own radius of 10 and a surface fill; with one it uses the theme's input
    // radius and fill.
    ThemeManager::instance().setWidgetTheme(&holder, plain);
    EXPECT_FALSE(field->drawsOutline());
    EXPECT_EQ(field->cornerRadius(), 10);
    EXPECT_EQ(field->fillColor(), plain.scheme.surfaceContainerHigh);

    ThemeManager::instance().setWidgetTheme(&holder, bordered);
    EXPECT_TRUE(field->drawsOutline());
    EXPECT_EQ(field->cornerRadius(), bordered.components.inputRadius);
    EXPECT_EQ(field->fillColor(), bordered.components.inputFill);
    ThemeManager::instance().clearWidgetTheme(&holder);
    EXPECT_GE(field->minimumHeight(), 56);
}

TEST(AppSearchFieldCallbacks, EveryChangeAndTheSearchKey)
{
    QStringList changed, submitted;
    AppSearchField field(AppSearchField::Options{
        u"Search"_s, {}, [&](const QString& t) { changed << t; }, [&](const QString& t) { submitted << t; }});
    // Unlike the list bar above, this field reports each keystroke: "a", then "ab". Return adds
    // nothing to changed and reports the whole text to submitted.
    QTest::keyClicks(field.field(), u"ab"_s);
    QTest::keyClick(field.field(), Qt::Key_Return);
    EXPECT_EQ(changed, QStringList({u"a"_s, u"ab"_s}));
    EXPECT_EQ(submitted, QStringList({u"ab"_s}));
}

} // namespace

// The field leads with a magnifier; its scan button shows the scan picture, never a second one.
TEST(AppSearchFieldScan, TheScanButtonShowsTheScanPictureAndRunsTheScan)
{
    int scans = 0;
    AppSearchField::Options o;
    o.hint = u"Search"_s;
    o.onScan = [&] { ++scans; };
    o.scanName = u"page-scan"_s;
    AppSearchField field(o);
    QToolButton* scan = field.scanButton();
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->objectName(), u"page-scan"_s);
    EXPECT_TRUE(scan->icon().isNull()) << "a glyph icon would be drawn beside the picture";
    // The picture is a child widget of the button rather than its icon, so it is found by object
    // name, and there must be exactly one.
    EXPECT_EQ(scan->findChildren<QWidget*>(u"appImage"_s).size(), 1);
    EXPECT_FALSE(scan->toolTip().isEmpty());
    scan->click();
    EXPECT_EQ(scans, 1);

    AppSearchField plain(AppSearchField::Options{u"Search"_s});
    EXPECT_EQ(plain.scanButton(), nullptr) << "no scan asked, no button";
}
