// How a theme reaches widgets: the builder takes the appearance choice as a value; one event
// tells every widget the change reaches; a row re-colours itself on it without any slot.

#include "core/ui/form/form_rows.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "support/look_scope.h"

#include <QLabel>
#include <QLineEdit>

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

} // namespace
