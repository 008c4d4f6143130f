/*
 * Answers from one process-wide function when one is set, and from the theme otherwise. Setting an
 * empty function brings the theme back.
 */
#include "core/ui/theme/ui_style_probe.h"

#include "core/ui/theme/app_theme.h"

namespace {
std::function<bool(const QWidget*)>& probe()
{
    static std::function<bool(const QWidget*)> current;
    return current;
}
} // namespace

bool UiStyleProbe::isClassic(const QWidget* context)
{
    return probe() ? probe()(context) : isClassicUi(AppTheme::of(context));
}

void UiStyleProbe::setProbe(std::function<bool(const QWidget*)> p)
{
    probe() = std::move(p);
}
