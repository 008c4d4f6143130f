// The scope is a property on the grid: the nearest ancestor holding one decides.
#include "features/dashboard/dashboard_card_scope.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* kProperty = "tessaroDashboardCardMargin";
}

void DashboardCardScope::set(QWidget* scope, QMargins margin)
{
    scope->setProperty(kProperty, QVariant::fromValue(margin));
}

std::optional<QMargins> DashboardCardScope::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kProperty);
        if (v.isValid())
            return v.value<QMargins>();
    }
    return std::nullopt;
}
