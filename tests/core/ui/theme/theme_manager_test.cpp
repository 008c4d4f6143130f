// How a theme reaches widgets: the builder takes the appearance choice as a value; one event
// tells every widget the change reaches; a row re-colours itself on it without any slot.

#include "core/ui/form/form_rows.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "support/look_scope.h"
#include "theme_sample_page.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ThemeEventCounter : public QWidget
{
public:
    using QWidget::QWidget;
    int heard = 0;

protected:
    bool event(QEvent* e) override
    {
        if (isThemeChange(e))
            ++heard;
        return QWidget::event(e);
    }
};

TEST(ThemeChoiceBuild, TheThemeFollowsTheChoiceNotTheControllers)
{
    LookScope look(UiStyle::modern); // the controllers say modern, default palette
    const auto palettes = ThemePalette::values();
    ASSERT_GE(palettes.size(), 2u);
    const ThemePalette other = palettes[1];
    struct Case
    {
        const char* name;
        ThemeChoice choice;
        Brightness brightness;
        bool classic, classicPalette;
        QColor primary;
    };
    const Case cases[] = {
        {"classic with its own palette",
         {palettes[0], UiStyle::classic, other},
         Brightness::light,
         true,
         true,
         ThemePalette::scheme(other, Brightness::light, false).primary},
        {"classic dark leaves the classic palette out",
         {palettes[0], UiStyle::classic, other},
         Brightness::dark,
         true,
         false,
         AppTheme::build(ThemeChoice{palettes[0], UiStyle::classic, std::nullopt}, Brightness::dark).scheme.primary},
        {"modern leaves the classic palette out",
         {other, UiStyle::modern, palettes[0]},
         Brightness::light,
         false,
         false,
         AppTheme::build(ThemeChoice{other, UiStyle::modern, std::nullopt}, Brightness::light).scheme.primary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AppTheme built = AppTheme::build(c.choice, c.brightness);
        EXPECT_EQ(isClassicUi(built), c.classic) << "the style of the choice, not of the controller";
        EXPECT_EQ(isClassicPalette(built), c.classicPalette);
        EXPECT_EQ(built.scheme.primary, c.primary);
    }
    EXPECT_EQ(UiStyleController::instance().value(), UiStyle::modern) << "building changed no controller";
}

TEST(ThemeChangeEvent, ReachesEveryWidgetOfTheAppOrOnlyTheSubtree)
{
    LookScope look(UiStyle::modern);
    QWidget outside;
    auto* outsideChild = new ThemeEventCounter(&outside);
    QWidget subtree;
    auto* inside = new ThemeEventCounter(new QWidget(&subtree));

    ThemeManager::instance().setTheme(AppTheme::build(ThemePalette::blue, Brightness::dark));
    EXPECT_EQ(outsideChild->heard, 1);
    EXPECT_EQ(inside->heard, 1);

    ThemeManager::instance().setWidgetTheme(&subtree, AppTheme::build(ThemePalette::blue, Brightness::light));
    EXPECT_EQ(outsideChild->heard, 1) << "a subtree theme is news to the subtree only";
    EXPECT_EQ(inside->heard, 2);
    ThemeManager::instance().clearWidgetTheme(&subtree);
    EXPECT_EQ(inside->heard, 3) << "and so is going back to the application's";
    EXPECT_EQ(outsideChild->heard, 1);
}

// A subtree theme with or without a style sheet of its own: both reach AppTheme::of, the palette
// and the theme-change event, and keep them through an application theme change; only the sheet
// form carries the theme's sheet.
TEST(ThemeChangeEvent, ASubtreeThemeKeepsItsPaletteWithOrWithoutASheet)
{
    LookScope look(UiStyle::modern);
    AppTheme own = AppTheme::build(ThemePalette::blue, Brightness::light);
    own.scheme.primary = QColor(201, 2, 4);
    own.scaffoldBackground = QColor(3, 150, 7);
    for (const bool sheet : {true, false}) {
        SCOPED_TRACE(sheet ? "with a sheet" : "painted");
        QWidget root;
        auto* inside = new ThemeEventCounter(new QWidget(&root));
        if (sheet)
            ThemeManager::instance().setWidgetTheme(&root, own);
        else
            ThemeManager::instance().setPaintedWidgetTheme(&root, own);
        EXPECT_EQ(inside->heard, 1);
        EXPECT_EQ(AppTheme::of(inside).scheme.primary, own.scheme.primary);
        EXPECT_EQ(root.styleSheet().isEmpty(), !sheet);

        ThemeManager::instance().setTheme(AppTheme::build(ThemePalette::blue, Brightness::dark));
        EXPECT_EQ(inside->heard, 2);
        EXPECT_EQ(AppTheme::of(inside).scheme.primary, own.scheme.primary) << "the subtree keeps its theme";
        EXPECT_EQ(root.palette().color(QPalette::Window), own.scaffoldBackground) << "and its palette";
        EXPECT_EQ(root.styleSheet().isEmpty(), !sheet) << "a painted subtree gets no sheet from the change";
        ThemeManager::instance().clearWidgetTheme(&root);
        EXPECT_EQ(AppTheme::of(inside).scheme.primary, ThemeManager::instance().current().scheme.primary);
    }
}

TEST(ThemeChangeEvent, ARowRecoloursItselfOnBothKindsOfChange)
{
    LookScope look(UiStyle::modern);
    QWidget root;
    FormSelectRow::Options o;
    o.placeholder = u"Please select"_s;
    auto* row = new FormSelectRow(u"Shop"_s, u"Main shop"_s, o, &root);
    auto* value = row->findChild<QLabel*>(u"formRowValue"_s);
    ASSERT_NE(value, nullptr);
    const auto shownColour = [value] { return value->palette().color(QPalette::WindowText); };

    AppTheme dark = AppTheme::build(ThemePalette::blue, Brightness::dark);
    dark.scheme.onSurface = QColor(1, 200, 3);
    ThemeManager::instance().setTheme(dark);
    EXPECT_EQ(shownColour(), dark.scheme.onSurface) << "application theme";

    AppTheme own = AppTheme::build(ThemePalette::blue, Brightness::light);
    own.scheme.onSurface = QColor(201, 2, 4);
    ThemeManager::instance().setWidgetTheme(&root, own);
    EXPECT_EQ(shownColour(), own.scheme.onSurface) << "subtree theme";
    ThemeManager::instance().clearWidgetTheme(&root);
    EXPECT_EQ(shownColour(), dark.scheme.onSurface) << "back to the application's";
    EXPECT_EQ(root.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window))
        << "clearing gives the subtree the application's palette back";
}

TEST(AppStyleFields, PasswordsAreHiddenWithALightBullet)
{
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        SCOPED_TRACE(lookName(style));
        LookScope look(style);
        QLineEdit field;
        field.setEchoMode(QLineEdit::Password);
        field.setText(u"secret"_s);
        EXPECT_EQ(field.displayText(), QString(6, QChar(0x2022)));
    }
}

// The combo box arrow comes from an image file the sheet names. The file is written when a combo
// box is first polished, not when the sheet is built (start-up has none to show), and the arrow
// is then drawn in the theme's colour, for the application's theme and for a subtree's own.
TEST(AppStyleComboArrow, WrittenWhenAComboBoxIsPolishedAndDrawnInTheThemeColour)
{
    const struct
    {
        const char* name;
        bool subtree;
        QColor arrow; // a colour no other test uses, so no earlier file exists
    } cases[] = {{"application theme", false, QColor(0x12, 0x56, 0x9a)},
                 {"subtree theme", true, QColor(0x9a, 0x12, 0x56)}};
    static const QRegularExpression named(u"url\\(([^)]*combo-arrow-[0-9a-f]+\\.png)\\)"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LookScope look(UiStyle::modern);
        AppTheme theme = AppTheme::build(ThemePalette::blue, Brightness::light);
        theme.scheme.onSurfaceVariant = c.arrow;
        QWidget holder;
        holder.resize(240, 64);
        if (c.subtree)
            ThemeManager::instance().setWidgetTheme(&holder, theme);
        else
            ThemeManager::instance().setTheme(theme);
        const QString sheet = c.subtree ? holder.styleSheet() : qApp->styleSheet();
        const QRegularExpressionMatch m = named.match(sheet);
        ASSERT_TRUE(m.hasMatch()) << "the sheet names the arrow's file";
        const QString file = m.captured(1);
        EXPECT_FALSE(QFile::exists(file)) << "building the sheet writes no image";

        auto* combo = new QComboBox(&holder);
        combo->addItem(u"Item"_s);
        combo->setGeometry(0, 8, 240, 48);
        const QImage shot = holder.grab().toImage();
        EXPECT_TRUE(QFile::exists(file)) << "the first combo box polished has its arrow written";
        int close = 0;
        for (int y = 8; y < 56; ++y)
            for (int x = 240 - 48; x < 240; ++x) {
                const QColor p = shot.pixelColor(x * shot.width() / 240, y * shot.height() / 64);
                if (std::abs(p.red() - c.arrow.red()) + std::abs(p.green() - c.arrow.green())
                        + std::abs(p.blue() - c.arrow.blue())
                    < 30)
                    ++close;
            }
        EXPECT_GT(close, 3) << "the arrow is drawn at the end of the box in the theme's colour";
        if (c.subtree)
            ThemeManager::instance().clearWidgetTheme(&holder);
    }
}

} // namespace

// A label that counts how often the style is applied to it again.
class RestyleCounter : public QLabel
{
public:
    using QLabel::QLabel;
    int restyled = 0;

protected:
    void changeEvent(QEvent* e) override
    {
        if (e->type() == QEvent::StyleChange)
            ++restyled;
        QLabel::changeEvent(e);
    }
};

TEST(ThemeChangeSheet, ADeepWidgetIsRestyledAFewTimesAndTakesTheNewSheet)
{
    LookScope look(UiStyle::modern);
    ThemeManager::instance().setTheme(AppTheme::build(ThemePalette::blue, Brightness::light));
    QWidget window;
    QWidget* parent = &window;
    for (int depth = 0; depth < 12; ++depth)
        parent = new QWidget(parent);
    auto* hint = new RestyleCounter(u"Hint"_s, parent);
    hint->setProperty("tessaroText", u"hint"_s);
    window.show();
    QCoreApplication::processEvents();
    hint->restyled = 0;

    const AppTheme dark = AppTheme::build(ThemePalette::blue, Brightness::dark);
    ASSERT_NE(dark.components.hintColor, AppTheme::build(ThemePalette::blue, Brightness::light).components.hintColor);
    ThemeManager::instance().setTheme(dark);
    // Replacing the sheet in place restyles a widget once for each of its ancestors.
    EXPECT_LE(hint->restyled, 2) << "restyled " << hint->restyled << " times";
    EXPECT_EQ(hint->palette().color(QPalette::WindowText), dark.components.hintColor);
}

namespace {

// A widget that counts the style changes it hears.
class StyleChangeCounter : public QWidget
{
public:
    using QWidget::QWidget;
    int restyled = 0;

protected:
    void changeEvent(QEvent* e) override
    {
        if (e->type() == QEvent::StyleChange)
            ++restyled;
        QWidget::changeEvent(e);
    }
};

class ThemeChangeRestyles : public ::testing::TestWithParam<int>
{};

} // namespace

// However deep a widget stands, a new sheet restyles it once, and it takes the new sheet's colour.
TEST_P(ThemeChangeRestyles, EveryWidgetOnceAtAnyDepth)
{
    LookScope look(UiStyle::modern);
    const AppTheme light = AppTheme::build(ThemePalette::blue, Brightness::light);
    const AppTheme dark = AppTheme::build(ThemePalette::blue, Brightness::dark);
    ThemeManager::instance().setTheme(light);
    auto* window = new StyleChangeCounter;
    std::unique_ptr<QWidget> owner(window);
    std::vector<StyleChangeCounter*> chain{window};
    for (int depth = 0; depth < GetParam(); ++depth)
        chain.push_back(new StyleChangeCounter(chain.back()));
    auto* hint = new RestyleCounter(u"Hint"_s, chain.back());
    hint->setProperty("tessaroText", u"hint"_s);
    window->show();
    QCoreApplication::processEvents();
    for (StyleChangeCounter* w : chain)
        w->restyled = 0;
    hint->restyled = 0;

    for (const AppTheme* theme : {&dark, &light}) {
        ThemeManager::instance().setTheme(*theme);
        EXPECT_EQ(hint->restyled, 1) << "the label is restyled once";
        for (size_t i = 0; i < chain.size(); ++i)
            EXPECT_EQ(chain[i]->restyled, 1) << "the widget at depth " << i << " is restyled once";
        EXPECT_EQ(hint->palette().color(QPalette::WindowText), theme->components.hintColor);
        for (StyleChangeCounter* w : chain)
            w->restyled = 0;
        hint->restyled = 0;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, ThemeChangeRestyles, ::testing::Values(0, 1, 3, 12));

namespace {

struct LookChange
{
    const char* name;
    UiStyle fromStyle;
    Brightness fromBrightness;
    UiStyle toStyle;
    Brightness toBrightness;
};

class ThemeChangeLooksFresh : public ::testing::TestWithParam<LookChange>
{};

// Shown with no widget focused: a focused field measures itself with its focus border, so the
// page's layout would depend on when the focus came rather than on the look.
QImage shownSamplePage(std::unique_ptr<QWidget>& page)
{
    page.reset(makeThemeSamplePage());
    page->show();
    QCoreApplication::processEvents();
    if (QWidget* focused = page->focusWidget())
        focused->clearFocus();
    QCoreApplication::processEvents();
    return page->grab().toImage();
}

} // namespace

// A page that was shown in one brightness and then re-themed draws exactly as the same page made
// in the new one: nothing of the old sheet (palettes, fonts, sizes) stays on it. (A change between
// the modern and classic styles is left out: pages build some of their parts for the style.)
TEST_P(ThemeChangeLooksFresh, ARethemedPageDrawsAsOneMadeInTheNewLook)
{
    const LookChange& c = GetParam();
    LookScope look(c.fromStyle, c.fromBrightness);
    std::unique_ptr<QWidget> rethemed;
    const QImage before = shownSamplePage(rethemed);

    LookScope::apply(c.toStyle, c.toBrightness);
    const QImage after = rethemed->grab().toImage();
    std::unique_ptr<QWidget> fresh;
    const QImage expected = shownSamplePage(fresh);

    ASSERT_EQ(after.size(), expected.size());
    EXPECT_NE(before, expected) << "the two looks differ, so the comparison can fail";
    EXPECT_EQ(after, expected) << "the re-themed page differs from one made in the new look";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ThemeChangeLooksFresh,
    ::testing::Values(
        LookChange{"lightToDark", UiStyle::modern, Brightness::light, UiStyle::modern, Brightness::dark},
        LookChange{"darkToLight", UiStyle::modern, Brightness::dark, UiStyle::modern, Brightness::light},
        LookChange{"classicLightToDark", UiStyle::classic, Brightness::light, UiStyle::classic, Brightness::dark},
        LookChange{"classicDarkToLight", UiStyle::classic, Brightness::dark, UiStyle::classic, Brightness::light}),
    [](const ::testing::TestParamInfo<LookChange>& info) { return std::string(info.param.name); });
