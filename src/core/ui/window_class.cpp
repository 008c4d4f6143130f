#include "core/ui/window_class.h"

#include <QWidget>

#include <cmath>

WindowClass WindowClass::forWidth(double width)
{
    if (std::isnan(width))
        return large;
    if (width < 600)
        return compact;
    if (width < 840)
        return medium;
    if (width < 1200)
        return expanded;
    return large;
}

WindowClass WindowClass::of(const QWidget* context)
{
    if (!context)
        return large;
    return forWidth(context->window()->width());
}
