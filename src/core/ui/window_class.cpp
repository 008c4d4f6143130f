#include "core/ui/window_class.h"

#include <QVariant>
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
    // A subtree that shows a narrower screen (a side drawer) is classed by that width.
    for (const QWidget* w = context; w && !w->isWindow(); w = w->parentWidget()) {
        const QVariant narrowed = w->property(kNarrowedWidthProperty);
        if (narrowed.isValid())
            return forWidth(narrowed.toDouble());
    }
    return forWidth(context->window()->width());
}
