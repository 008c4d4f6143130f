#pragma once

#include <functional>

class QWidget;

// Whether the classic look is in force for a widget: the theme in force decides, unless a test
// installs a probe of its own.
class UiStyleProbe
{
public:
    static bool isClassic(const QWidget* context);
    static void setProbe(std::function<bool(const QWidget*)> probe);
};
