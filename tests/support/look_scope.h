#pragma once

#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_controllers.h"
#include "core/ui/theme/theme_manager.h"
#include "support/await_task.h"

#include <QApplication>
#include <optional>

// Puts a UI style, a brightness and (for the classic look) its own palette in force for a test,
// and the modern light look back afterwards. The controllers' choices are not stored.
class LookScope
{
public:
    explicit LookScope(UiStyle style, Brightness brightness = Brightness::light,
                       std::optional<ThemePalette> classicPalette = std::nullopt)
    {
        apply(style, brightness, classicPalette);
    }
    ~LookScope()
    {
        UiStyleController::instance().resetForTests();
        ClassicThemePaletteController::instance().resetForTests();
        ThemeManager::instance().setTheme(AppTheme::build(ThemePalette::blue, Brightness::light));
        QApplication::processEvents();
    }
    LookScope(const LookScope&) = delete;
    LookScope& operator=(const LookScope&) = delete;

    // Changes the look inside a scope, for tests that switch it while widgets are shown.
    static void apply(UiStyle style, Brightness brightness = Brightness::light,
                      std::optional<ThemePalette> classicPalette = std::nullopt)
    {
        UiStyleController& styles = UiStyleController::instance();
        styles.setWriter([](UiStyle) -> QCoro::Task<void> { co_return; });
        awaitTask(styles.setStyle(style));
        ClassicThemePaletteController& palettes = ClassicThemePaletteController::instance();
        palettes.setWriter([](std::optional<ThemePalette>) -> QCoro::Task<void> { co_return; });
        awaitTask(palettes.setPalette(classicPalette));
        ThemeManager::instance().setTheme(AppTheme::build(ThemePalette::blue, brightness));
        QApplication::processEvents();
    }

    static const AppTheme& theme() { return ThemeManager::instance().current(); }
};

inline const char* lookName(UiStyle style)
{
    return style == UiStyle::classic ? "classic" : "modern";
}
