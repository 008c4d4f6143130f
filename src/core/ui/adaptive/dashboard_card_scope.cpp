// The scope is a property on the grid: the nearest ancestor holding one decides.
#include "core/ui/adaptive/dashboard_card_scope.h"

#include "core/ui/adaptive/page_layout.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* kProperty = "tessaroDashboardCardMargin";
}

void DashboardCardScope::set(QWidget* scope, QMargins margin)
{
    scope->setProperty(kProperty, QVariant::fromValue(margin));
}

void DashboardCardScope::setVerticalMargin(QWidget* scope, int verticalMargin)
{
    set(scope, QMargins(0, verticalMargin, 0, verticalMargin));
}

QWidget* DashboardCardScope::wrap(QWidget* child, int verticalMargin)
{
    QWidget* host = PageLayout::column({child});
    setVerticalMargin(host, verticalMargin);
    return host;
}

std::optional<QMargins> DashboardCardScope::of(const QWidget* widget)
{
    // The walk starts at the widget itself, so the scope's own host counts as inside it; a null
    // widget has no scope.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kProperty);
        // A property nobody has set reads back as invalid, so a scope margin of zero still counts
        // and ends the search.
        if (v.isValid())
            return v.value<QMargins>();
    }
    return std::nullopt;
}
