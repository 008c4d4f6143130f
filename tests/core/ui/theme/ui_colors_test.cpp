// The shared controls' colours come from the theme in force for the widget, never its palette.

#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_colors.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Sets a theme on the root alone and asks for colours through the child, so a match proves that
// the lookup climbs to the parent.
TEST(UiColorsFromTheme, EveryRoleReadsTheSubtreeTheme)
{
    AppTheme theme = AppTheme::build(ThemePalette::blue, Brightness::light);
    // Roles set apart from anything the palette could hold.
    theme.scheme.primary = QColor(1, 2, 3);
    theme.scheme.error = QColor(4, 5, 6);
    theme.scheme.secondary = QColor(7, 8, 9);
    // Each made-up colour differs from the others, so a getter that reads the wrong one of these
    // roles fails its row.
    theme.scheme.surfaceContainerHigh = QColor(10, 11, 12);
    theme.scheme.scrim = QColor(13, 14, 15);
    theme.scheme.outline = QColor(200, 0, 0);
    theme.scheme.outlineVariant = QColor(0, 0, 200);
    AppSemanticColors semantic = AppSemanticColors::lightSet();
    semantic.success = QColor(16, 17, 18);
    theme.semanticColors = semantic;

    QWidget root;
    auto* child = new QWidget(&root);
    ThemeManager::instance().setWidgetTheme(&root, theme);
    struct Case
    {
        const char* role;
        QColor got, expected;
    };
    // The getters run while this array is built, so the root's theme must already be set. Roles
    // not changed above are compared with what the build gave this same theme object.
    const Case cases[] = {
        {"primary", UiColors::primary(child), theme.scheme.primary},
        {"onPrimary", UiColors::onPrimary(child), theme.scheme.onPrimary},
        {"surface", UiColors::surface(child), theme.scheme.surface},
        {"onSurfaceVariant", UiColors::onSurfaceVariant(child), theme.scheme.onSurfaceVariant},
        {"error", UiColors::error(child), theme.scheme.error},
        {"onError", UiColors::onError(child), theme.scheme.onError},
        {"secondary", UiColors::secondary(child), theme.scheme.secondary},
        {"surfaceContainerHigh", UiColors::surfaceContainerHigh(child), theme.scheme.surfaceContainerHigh},
        {"scrim", UiColors::scrim(child), theme.scheme.scrim},
        {"success", UiColors::success(child), semantic.success},
        {"inputBorder", UiColors::inputBorder(child), AppTokens::inputBorder(theme.scheme)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        // rgba() compares plain 8-bit channels, so two colours stored in different QColor forms
        // still match.
        EXPECT_EQ(c.got.rgba(), c.expected.rgba());
    }
    // The manager is a singleton that outlives the root, so the theme is taken off before the
    // widget goes. The child must then fall back to the application's theme.
    ThemeManager::instance().clearWidgetTheme(&root);
    EXPECT_EQ(UiColors::primary(child), ThemeManager::instance().current().scheme.primary);
}

// Here the widget that carries the theme is also the one asked, with no parent in between.
TEST(UiColorsFromTheme, DarkThemeErrorIsTheDarkSchemes)
{
    const AppTheme dark = AppTheme::build(ThemePalette::blue, Brightness::dark);
    QWidget w;
    ThemeManager::instance().setWidgetTheme(&w, dark);
    EXPECT_EQ(UiColors::error(&w), dark.scheme.error);
    EXPECT_EQ(UiColors::success(&w), AppSemanticColors::darkSet().success);
    ThemeManager::instance().clearWidgetTheme(&w);
}

} // namespace

#include "core/ui/theme/ui_style_probe.h"
#include "support/look_scope.h"

namespace {

// Checks the probe's answer under both styles, with no probe function set in this test.
TEST(UiStyleFromTheme, SharedControlsFollowTheStyleInForce)
{
    QWidget w;
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        SCOPED_TRACE(lookName(style));
        // Declared inside the loop, so one style is undone before the next is put in force.
        LookScope look(style);
        EXPECT_EQ(UiStyleProbe::isClassic(&w), style == UiStyle::classic);
    }
}

} // namespace
