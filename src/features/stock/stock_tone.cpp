/*
 * Resolves the report tones to colours of the theme that applies to the given widget. The theme is
 * looked up on each call and nothing is kept here, so a colour stored by a caller does not follow
 * a theme change. Bar background and bar text choose by tone independently and match only when
 * asked with the same one.
 */
#include "features/stock/stock_tone.h"

#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"

using namespace Qt::StringLiterals;
using ColorOps::orElse;

QColor stockOtherThemeColor(const QWidget* context, StockOtherTone tone)
{
    const AppTheme& t = AppTheme::of(context);
    switch (tone) {
    case StockOtherTone::muted:
        return orElse(t.scheme.onSurfaceVariant, t.scheme.onSurface);
    case StockOtherTone::strong:
        return t.scheme.onSurface;
    case StockOtherTone::money:
        return t.semanticColors ? t.semanticColors->money : t.scheme.error;
    case StockOtherTone::accent:
        return t.scheme.primary;
    case StockOtherTone::highlight:
        return orElse(t.scheme.tertiary, t.scheme.secondary);
    }
    // Reached only by a value outside the enumerators.
    return t.scheme.onSurface;
}

QColor stockOtherBarBackground(const QWidget* context, StockOtherBarTone tone)
{
    const ColorScheme& s = AppTheme::of(context).scheme;
    return tone == StockOtherBarTone::primary ? orElse(s.primaryContainer, s.primary)
                                              : orElse(s.secondaryContainer, s.secondary);
}

QColor stockOtherBarText(const QWidget* context, StockOtherBarTone tone)
{
    const ColorScheme& s = AppTheme::of(context).scheme;
    return tone == StockOtherBarTone::primary ? orElse(s.onPrimaryContainer, s.onPrimary)
                                              : orElse(s.onSecondaryContainer, s.onSecondary);
}

QString toString(StockOtherTone tone)
{
    // Indexed by the enum's value, so the order must match its declaration: money is 2.
    static const char* names[] = {"muted", "strong", "money", "accent", "highlight"};
    return u"StockOtherTone."_s + QString::fromLatin1(names[int(tone)]);
}

QString toString(StockOtherBarTone tone)
{
    return tone == StockOtherBarTone::primary ? u"StockOtherBarTone.primary"_s : u"StockOtherBarTone.secondary"_s;
}
