#pragma once

#include "core/ui/theme/app_theme.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

class AppStyle;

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
    void clearWidgetTheme(QWidget* widget);
    const AppTheme* widgetTheme(const QWidget* widget) const;

    // Picks light, dark or a high-contrast variant from the stored mode and the system's
    // settings, rebuilding whenever an appearance controller changes.
    void followControllers();
    void rebuild();
    void setSystemDark(std::optional<bool> dark) { systemDark_ = dark; }
    void setSystemHighContrast(bool on) { highContrast_ = on; }

signals:
    void themeChanged();

private:
    ThemeManager();
    bool systemIsDark() const;

    AppTheme current_;
    AppStyle* style_ = nullptr;
    std::vector<std::pair<QPointer<QWidget>, std::shared_ptr<AppTheme>>> overrides_;
    std::optional<bool> systemDark_;
    bool highContrast_ = false;
    bool following_ = false;
};
