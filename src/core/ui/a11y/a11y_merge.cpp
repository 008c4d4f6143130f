/*
 * Replaces the accessible interface of a registered widget with one that stands for the whole row.
 * A table keyed by widget holds the role and the descendants to keep; asOne fills it, and the
 * factory consults it when Qt asks for an interface. The interface then reads the kept list from
 * the table on each query, so child counts and indexes follow what is currently shown.
 */
#include "core/ui/a11y/a11y_merge.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>

namespace {

struct Merged
{
    QAccessible::Role role;
    // Guarded pointers, so a kept widget deleted before its row turns null and is skipped by
    // keptOf.
    QList<QPointer<QWidget>> keep;
};

// Entries leave with their widget.
QHash<const QObject*, Merged>& merged()
{
    static QHash<const QObject*, Merged> table;
    return table;
}

QList<QWidget*> keptOf(const QWidget* w)
{
    QList<QWidget*> out;
    for (const QPointer<QWidget>& kept : merged().value(w).keep)
        if (kept)
            out.append(kept);
    return out;
}

class MergedAccessible : public QAccessibleWidget
{
public:
    // The role is read once, at construction, so the table entry must exist before the interface
    // is made.
    explicit MergedAccessible(QWidget* w) : QAccessibleWidget(w, merged().value(w).role) {}

    int childCount() const override { return int(visibleKept().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> kept = visibleKept();
        return index >= 0 && index < kept.size() ? QAccessible::queryAccessibleInterface(kept.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // An object that is no widget, or not a shown kept one, gives -1.
        return child ? int(visibleKept().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (QWidget* kept : visibleKept())
            if (QRect(kept->mapToGlobal(QPoint(0, 0)), kept->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(kept);
        return nullptr;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (auto* button = qobject_cast<QAbstractButton*>(widget()); button && button->isCheckable()) {
            s.checkable = true;
            s.checked = button->isChecked();
        }
        return s;
    }
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // Press is offered first, and only while the widget is enabled and can take focus.
        if (widget()->isEnabled() && widget()->focusPolicy() != Qt::NoFocus)
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& actionName) override
    {
        if (actionName != pressAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget())) {
            button->click();
            return;
        }
        // A row takes its press from the keyboard.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(widget(), &press);
    }

private:
    QList<QWidget*> visibleKept() const
    {
        QList<QWidget*> out;
        for (QWidget* kept : keptOf(widget()))
            if (kept->isVisibleTo(widget()))
                out.append(kept);
        return out;
    }
};

QAccessibleInterface* mergedFactory(const QString&, QObject* object)
{
    auto* w = qobject_cast<QWidget*>(object);
    if (!w || !merged().contains(w))
        return nullptr;
    return new MergedAccessible(w);
}

} // namespace

void A11yMerge::asOne(QWidget* w, QAccessible::Role role, const QList<QWidget*>& keep)
{
    static const bool installed = [] {
        QAccessible::installFactory(&mergedFactory);
        return true;
    }();
    Q_UNUSED(installed);
    Merged entry{role, {}};
    for (QWidget* k : keep)
        entry.keep.append(k);
    const bool known = merged().contains(w);
    // Must come before the query below, which may build the interface from this entry.
    merged().insert(w, entry);
    // A repeated call replaces the entry but adds no second connection.
    if (!known)
        QObject::connect(w, &QObject::destroyed, [w] { merged().remove(w); });
    // An interface made before (a name set earlier makes one) would keep the widget's children.
    QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(w);
    if (existing && !dynamic_cast<MergedAccessible*>(existing))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

bool A11yMerge::isMerged(const QWidget* w)
{
    return w && merged().contains(w);
}
