#include "core/ui/adaptive/window_class.h"

#include <QHash>
#include <QObject>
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

namespace {

// The roots of subtrees that show a narrower screen (a side drawer) and their widths. Layout and
// paint ask for the class of many widgets, so the common case, no narrowed subtree, walks nothing.
QHash<const QWidget*, double>& narrowedRoots()
{
    static QHash<const QWidget*, double> roots;
    return roots;
}

} // namespace

void WindowClass::narrowSubtree(QWidget* root, double width)
{
    if (!root)
        return;
    QHash<const QWidget*, double>& roots = narrowedRoots();
    if (!roots.contains(root))
        QObject::connect(root, &QObject::destroyed, [root] { narrowedRoots().remove(root); });
    roots.insert(root, width);
}

WindowClass WindowClass::of(const QWidget* context)
{
    if (!context)
        return large;
    if (const QHash<const QWidget*, double>& roots = narrowedRoots(); !roots.isEmpty())
        for (const QWidget* w = context; w && !w->isWindow(); w = w->parentWidget())
            if (const auto it = roots.constFind(w); it != roots.cend())
                return forWidth(*it);
    return forWidth(context->window()->width());
}
