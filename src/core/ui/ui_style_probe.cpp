/*
 * Keeps one process-wide function that decides the answer; while it is empty, the answer is false
 * for every widget.
 */
#include "core/ui/ui_style_probe.h"

namespace {
std::function<bool(const QWidget*)>& probe()
{
    static std::function<bool(const QWidget*)> current;
    return current;
}
} // namespace

bool UiStyleProbe::isClassic(const QWidget* context)
{
    return probe() ? probe()(context) : false;
}

void UiStyleProbe::setProbe(std::function<bool(const QWidget*)> p)
{
    probe() = std::move(p);
}
