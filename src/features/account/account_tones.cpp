/*
 * Picks the two figure colours from the theme that applies to the given widget, preferring its
 * semantic colours and using the plain scheme when it has none.
 */
#include "features/account/account_tones.h"

#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"

QColor AccountTones::red(const QWidget* context)
{
    const AppTheme& t = AppTheme::of(context);
    return t.semanticColors ? t.semanticColors->money : t.scheme.error;
}

QColor AccountTones::amber(const QWidget* context)
{
    const AppTheme& t = AppTheme::of(context);
    if (t.semanticColors)
        return t.semanticColors->warning;
    return ColorOps::orElse(t.scheme.tertiary, t.scheme.secondary);
}
