#pragma once

#include <functional>

class QWidget;

// Whether the classic look is in force for a widget. The theme code installs the real test; until
// then every widget is modern.
class UiStyleProbe
{
public:
    static bool isClassic(const QWidget* context);
    static void setProbe(std::function<bool(const QWidget*)> probe);
};
