/*
 * Switches two process-wide singletons, the style controller and the theme manager, for the
 * lifetime of a scope object. Scopes should not be nested, since the inner one's end resets both
 * to the defaults and not to the outer look.
 */
#pragma once

#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_controllers.h"
#include "core/ui/theme/theme_manager.h"
#include "support/await_task.h"

#include <QApplication>

// Puts a UI style and brightness in force for a test, and the modern light look back afterwards.
class LookScope
{
public:
    explicit LookScope(UiStyle style, Brightness brightness = Brightness::light)
    {
        UiStyleController& c = UiStyleController::instance();
        // The writer is replaced by one that finishes at once, so the style change saves nothing
        // through it.
        c.setWriter([](UiStyle) -> QCoro::Task<void> { co_return; });
        awaitTask(c.setStyle(style));
        ThemeManager::instance().setTheme(AppTheme::build(ThemePalette::blue, brightness));
        QApplication::processEvents();
    }
    ~LookScope()
    {
        UiStyleController::instance().resetForTests();
        ThemeManager::instance().setTheme(AppTheme::build(ThemePalette::blue, Brightness::light));
        QApplication::processEvents();
    }
    LookScope(const LookScope&) = delete;
    LookScope& operator=(const LookScope&) = delete;

    static const AppTheme& theme() { return ThemeManager::instance().current(); }
};

inline const char* lookName(UiStyle style) { return style == UiStyle::classic ? "classic" : "modern"; }
