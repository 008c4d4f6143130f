#pragma once

#include "core/storage/prefs.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_controllers.h"
#include "core/ui/theme/theme_manager.h"

#include <QApplication>
#include <optional>
#include <qcoro/qcorotask.h>

// Puts one UI style, brightness and classic palette in force for a test and the modern light
// look back afterwards. Needs an open Prefs (the controllers store their choice).
class StyleScope
{
public:
    explicit StyleScope(UiStyle style, Brightness brightness = Brightness::light,
                        std::optional<ThemePalette> classicPalette = std::nullopt)
    {
        if (!Prefs::isOpen())
            QCoro::waitFor(Prefs::init());
        apply(style, brightness, classicPalette);
    }
    ~StyleScope()
    {
        UiStyleController::instance().resetForTests();
        ClassicThemePaletteController::instance().resetForTests();
        ThemeManager::instance().setTheme(AppTheme::build(ThemePalette::blue, Brightness::light));
        QApplication::processEvents();
    }
    StyleScope(const StyleScope&) = delete;
    StyleScope& operator=(const StyleScope&) = delete;

    static void apply(UiStyle style, Brightness brightness = Brightness::light,
                      std::optional<ThemePalette> classicPalette = std::nullopt)
    {
        QCoro::waitFor(UiStyleController::instance().setStyle(style));
        QCoro::waitFor(ClassicThemePaletteController::instance().setPalette(classicPalette));
        ThemeManager::instance().setTheme(AppTheme::build(ThemePalette::blue, brightness));
        QApplication::processEvents();
    }
};
