#pragma once

#include "core/ui/theme/app_theme.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

class AppStyle;
class QWidget;

// Whether an event is the theme change: `if (isThemeChange(e)) applyTheme();` in event().
inline bool isThemeChange(const QEvent* event);

// Holds the theme in force and brings it to every live widget: one palette, one style sheet
// and one style for the whole application. Subtrees may carry a theme of their own.
class ThemeManager : public QObject
{
    Q_OBJECT
public:
    static ThemeManager& instance();

    const AppTheme& current() const { return current_; }
    // Applies a theme to the application; every widget re-polishes and repaints.
    void setTheme(const AppTheme& theme);
    // A different theme for one widget and its children.
    void setWidgetTheme(QWidget* widget, const AppTheme& theme);
    // The same for a subtree that takes its look from AppTheme::of and its palette alone (painted
    // parts, labels coloured through their palette): it gets no style sheet of its own, which would
    // have each of its widgets matched against a second sheet, parsed again whenever it moves.
    void setPaintedWidgetTheme(QWidget* widget, const AppTheme& theme);
    void clearWidgetTheme(QWidget* widget);
    const AppTheme* widgetTheme(const QWidget* widget) const;

    // Picks light, dark or a high-contrast variant from the stored mode and the system's
    // settings, rebuilding whenever an appearance controller changes.
    void followControllers();
    void rebuild();
    void setSystemDark(std::optional<bool> dark) { systemDark_ = dark; }
    void setSystemHighContrast(bool on) { highContrast_ = on; }

    // The one way a widget hears of a new theme: an event of this type, sent to every widget the
    // change reaches once the palette and sheet are in place. A widget that colours or paints
    // itself handles it by calling its applyTheme() (see isThemeChange).
    static QEvent::Type themeChangeEventType();

private:
    ThemeManager();
    static void tellWidgets(const QList<QWidget*>& widgets);
    bool systemIsDark() const;

    AppTheme current_;
    AppStyle* style_ = nullptr;
    struct Override
    {
        QPointer<QWidget> widget;
        std::shared_ptr<AppTheme> theme;
        bool sheet = true;
    };
    void setOverride(QWidget* widget, const AppTheme& theme, bool sheet);
    std::vector<Override> overrides_;
    std::optional<bool> systemDark_;
    bool highContrast_ = false;
    bool following_ = false;
};

inline bool isThemeChange(const QEvent* event)
{
    return event->type() == ThemeManager::themeChangeEventType();
}
