/*
 * Keeps the flag as a dynamic property on the scope widget itself, so a lookup climbs the parents
 * to the first one carrying it, and one shared object announces changes.
 */
#include "core/ui/theme/form_row_divider_scope.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* kProperty = "tessaroParentOwnsDividers";
}

FormRowDividerScope& FormRowDividerScope::instance()
{
    static FormRowDividerScope* scope = new FormRowDividerScope;
    return *scope;
}

void FormRowDividerScope::set(QWidget* scope, bool parentOwnsDividers)
{
    const QVariant old = scope->property(kProperty);
    scope->setProperty(kProperty, parentOwnsDividers);
    // A first set notifies even for false, since it may override a scope further up.
    if (!old.isValid() || old.toBool() != parentOwnsDividers)
        emit instance().changed(scope);
}

void FormRowDividerScope::clear(QWidget* scope)
{
    if (!scope->property(kProperty).isValid())
        return;
    // An invalid QVariant removes the dynamic property.
    scope->setProperty(kProperty, QVariant());
    emit instance().changed(scope);
}

bool FormRowDividerScope::parentOwnsDividersOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kProperty);
        if (v.isValid())
            return v.toBool();
    }
    return false;
}
