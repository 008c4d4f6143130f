/*
 * Decides which text fields can be reached and in what order Previous and Next visit them.
 * resolveTarget() describes a widget by its route, group token and states, taking the group and
 * the navigable setting from the KeyboardFieldBoundary widgets around it. orderedFields() gathers
 * the fields that share route and token and sorts them by screen position, and the has and move
 * methods ask for a fresh list on each call. A changed boundary reports after a frame to the
 * enclosing host, which refreshes its snapshot.
 */
#include "core/ui/form/keyboard_navigation.h"

#include "core/ui/form/keyboard_accessory_host.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/route.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

bool readOnlyOf(const QWidget* w)
{
    if (auto* line = qobject_cast<const QLineEdit*>(w))
        return line->isReadOnly();
    if (auto* text = qobject_cast<const QTextEdit*>(w))
        return text->isReadOnly();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(w))
        return plain->isReadOnly();
    // Other widget types count as read-only; resolveTarget() has already rejected them through
    // isEditable().
    return true;
}

// Offstage (hidden) and pointer-ignoring wrappers take a field out of reach.
bool visibleAndInteractive(const QWidget* w)
{
    // isVisible() already covers hidden ancestors. The mouse attribute is a matter of each widget,
    // so the parents are walked for it.
    if (!w->isVisible())
        return false;
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (p->testAttribute(Qt::WA_TransparentForMouseEvents))
            return false;
    return true;
}

// Rows first (fields whose vertical extents overlap share a row), left to right inside a row.
QList<QWidget*> readingOrder(QList<QWidget*> fields)
{
    QList<std::pair<QWidget*, QRect>> rest;
    for (QWidget* f : fields)
        rest.append({f, QRect(f->mapToGlobal(QPoint(0, 0)), f->size())});
    QList<QWidget*> out;
    while (!rest.isEmpty()) {
        // The topmost remaining field, the leftmost on a tie, opens the next row.
        auto first = std::min_element(rest.begin(), rest.end(), [](const auto& a, const auto& b) {
            if (a.second.top() != b.second.top())
                return a.second.top() < b.second.top();
            return a.second.left() < b.second.left();
        });
        const QRect band = first->second;
        QList<std::pair<QWidget*, QRect>> row, later;
        for (const auto& item : rest) {
            // QRect::bottom() is top + height - 1, so 1 is added to get the real edge. For a band
            // from 100 with height 40 that edge is 140: a field starting at 139 joins the row, one
            // at 140 waits for the next. The band is not widened by the fields that join.
            const bool overlaps = item.second.top() < band.bottom() + 1 && item.second.bottom() + 1 > band.top();
            (overlaps ? row : later).append(item);
        }
        std::stable_sort(row.begin(), row.end(),
                         [](const auto& a, const auto& b) { return a.second.left() < b.second.left(); });
        for (const auto& item : row)
            out.append(item.first);
        // The opening field overlaps its own band as long as its height is above 0, which
        // orderedFields() ensures, so the rest shrinks on each turn and the loop ends.
        rest = later;
    }
    return out;
}

// The widgets a field navigates among: the page of its route, else its window.
QWidget* scopeOf(const Route* route)
{
    return route ? (route->view() ? route->view() : route->content()) : nullptr;
}

std::optional<EditableTarget> countingTarget(QWidget* w)
{
    // The strict form of resolveTarget(): editable, reachable by Tab and visible. Navigation uses
    // it, while the host's snapshot uses the lenient one.
    return KeyboardNavigation::resolveTarget(w, false, true, true);
}

} // namespace

// ---------------------------------------------------------------------------------------------

KeyboardFieldBoundary::KeyboardFieldBoundary(QWidget* child, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child)
        setChild(child);
    scheduleRefresh();
}

void KeyboardFieldBoundary::setChild(QWidget* child)
{
    if (child == child_)
        return;
    // The boundary owns its child; the replaced one is deleted once control is back in the event
    // loop.
    if (child_)
        child_->deleteLater();
    child_ = child;
    if (child)
        layout()->addWidget(child);
    scheduleRefresh();
}

void KeyboardFieldBoundary::setNavigable(bool navigable)
{
    if (navigable == navigable_)
        return;
    navigable_ = navigable;
    scheduleRefresh();
}

void KeyboardFieldBoundary::setIsolated(bool isolated)
{
    if (isolated == isolated_)
        return;
    isolated_ = isolated;
    scheduleRefresh();
}

const QObject* KeyboardFieldBoundary::groupTokenFor(const QWidget* widget)
{
    // Starts at the parent, and the nearest isolated boundary wins. Fields with no such boundary
    // share the null token and so form one group within their route.
    for (const QWidget* p = widget ? widget->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* b = qobject_cast<const KeyboardFieldBoundary*>(p); b && b->isolated_)
            return b;
    return nullptr;
}

bool KeyboardFieldBoundary::navigableFor(const QWidget* widget)
{
    // One boundary with navigation off anywhere above is enough; an inner boundary cannot turn it
    // on again.
    for (const QWidget* p = widget ? widget->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* b = qobject_cast<const KeyboardFieldBoundary*>(p); b && !b->navigable_)
            return false;
    return true;
}

void KeyboardFieldBoundary::scheduleRefresh()
{
    if (refreshScheduled_)
        return;
    // Several setters called in one frame lead to one refresh. The host is looked up only in the
    // callback, because during construction the boundary may not yet be placed inside one.
    refreshScheduled_ = true;
    QPointer<KeyboardFieldBoundary> self = this;
    FrameScheduler::instance().addPostFrameCallback([self] {
        if (!self)
            return;
        self->refreshScheduled_ = false;
        if (KeyboardNavigation* navigation = KeyboardNavigation::maybeOf(self))
            navigation->refreshAfterLayout();
    });
}

// ---------------------------------------------------------------------------------------------

bool EditableTarget::navigable() const
{
    return field && !readOnly && enabled && hasLayoutSize && visibleAndInteractive && canRequestFocus && !skipTraversal;
}

bool EditableTarget::operator==(const EditableTarget& o) const
{
    // The rectangle is part of the comparison, so a field that merely moved counts as changed and
    // its order is worked out again.
    return field == o.field && route == o.route && groupToken == o.groupToken && enabled == o.enabled
        && readOnly == o.readOnly && canRequestFocus == o.canRequestFocus && skipTraversal == o.skipTraversal
        && rect == o.rect && hasLayoutSize == o.hasLayoutSize && visibleAndInteractive == o.visibleAndInteractive;
}

KeyboardNavigation::KeyboardNavigation(KeyboardAccessoryHost* host) : QObject(host), host_(host) {}

KeyboardNavigation* KeyboardNavigation::maybeOf(const QWidget* context)
{
    // The context itself may be the host. The nearest host wins, and its navigation is created if
    // it does not exist yet.
    for (const QWidget* p = context; p; p = p->parentWidget())
        if (auto* host = qobject_cast<const KeyboardAccessoryHost*>(p))
            return const_cast<KeyboardAccessoryHost*>(host)->navigation();
    return nullptr;
}

bool KeyboardNavigation::isEditable(const QWidget* w)
{
    if (!w)
        return false;
    if (qobject_cast<const QLineEdit*>(w)) {
        // The line edits inside spin and combo boxes belong to their box.
        const QWidget* p = w->parentWidget();
        return !(qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p));
    }
    return qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

std::optional<EditableTarget> KeyboardNavigation::resolveTarget(QWidget* w, bool allowReadOnly, bool requireFocusable,
                                                                bool requireVisible)
{
    if (!isEditable(w))
        return std::nullopt;
    const bool canFocus = w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
    // A field with click focus only can take the focus but is passed over when stepping: canFocus
    // is true and skip is true as well.
    const bool skip = !(w->focusPolicy() & Qt::TabFocus);
    if (requireFocusable && (!canFocus || skip))
        return std::nullopt;
    const bool readOnly = readOnlyOf(w);
    if (!allowReadOnly && readOnly)
        return std::nullopt;
    EditableTarget t;
    t.field = w;
    // Holds the setting of the boundaries; whether the widget itself is enabled goes into
    // canRequestFocus.
    t.enabled = KeyboardFieldBoundary::navigableFor(w);
    t.visibleAndInteractive = visibleAndInteractive(w);
    t.hasLayoutSize = w->width() > 0 && w->height() > 0;
    if (requireVisible && (!t.enabled || !t.visibleAndInteractive || !t.hasLayoutSize))
        return std::nullopt;
    t.route = Route::of(w);
    t.groupToken = KeyboardFieldBoundary::groupTokenFor(w);
    t.readOnly = readOnly;
    t.canRequestFocus = canFocus;
    t.skipTraversal = skip;
    // Global coordinates make fields with different parents comparable in readingOrder().
    t.rect = QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    return t;
}

bool KeyboardNavigation::isCurrentEditableField(QWidget* widget)
{
    // A null widget gives no target and so false. A field without a route is never current.
    const auto target = countingTarget(widget);
    return target && target->route && target->route->isCurrent();
}

QList<QWidget*> KeyboardNavigation::orderedFields(const QWidget* field) const
{
    if (!host_)
        return {};
    const auto target = countingTarget(const_cast<QWidget*>(field));
    if (!target || !target->route || !target->route->isCurrent())
        return {};
    QWidget* scope = scopeOf(target->route);
    if (!scope)
        return {};
    QList<QWidget*> members;
    const auto candidates = scope->findChildren<QWidget*>();
    for (QWidget* w : candidates) {
        // Each candidate passes the same strict test as the starting field, so lists built from
        // any member of a group agree.
        const auto other = countingTarget(w);
        if (other && other->route == target->route && other->groupToken == target->groupToken)
            members.append(w);
    }
    return readingOrder(members);
}

bool KeyboardNavigation::containsMove(const QWidget* field, int delta) const
{
    const QList<QWidget*> list = orderedFields(field);
    const int index = list.indexOf(const_cast<QWidget*>(field));
    if (index < 0)
        return false;
    // Only the sign of delta counts. In a list of three, index 2 has no next (2 < 2 fails) but has
    // a previous.
    return delta >= 0 ? index < list.size() - 1 : index > 0;
}

bool KeyboardNavigation::hasNext(const QWidget* field) const
{
    return containsMove(field, 1);
}

bool KeyboardNavigation::hasPrevious(const QWidget* field) const
{
    return containsMove(field, -1);
}

void KeyboardNavigation::move(QWidget* field, int delta)
{
    if (!host_)
        return;
    const QList<QWidget*> list = orderedFields(field);
    const int index = list.indexOf(field);
    if (index < 0)
        return;
    // No wrapping: from index 2 of three, a step of 1 gives 3 and nothing happens.
    const int to = index + delta;
    if (to < 0 || to >= list.size())
        return;
    QWidget* next = list.at(to);
    if (!next->isEnabled() || next->focusPolicy() == Qt::NoFocus || !(next->focusPolicy() & Qt::TabFocus))
        return;
    // The reason makes the field react as if reached by Tab or Backtab.
    next->setFocus(delta > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Asks for a reveal too, since the new field may be scrolled out of view.
    host_->queueHostRefresh(true);
}

void KeyboardNavigation::moveNext(QWidget* field)
{
    move(field, 1);
}

void KeyboardNavigation::movePrevious(QWidget* field)
{
    move(field, -1);
}

void KeyboardNavigation::refreshAfterLayout()
{
    if (host_)
        host_->queueBoundaryRefresh();
}

void KeyboardNavigation::detach()
{
    // Called from the host's destructor. With no host, orderedFields() returns an empty list and
    // moves do nothing; the published snapshot is dropped as well.
    host_ = nullptr;
    focused_ = nullptr;
    order_.clear();
    route_ = nullptr;
    groupToken_ = nullptr;
}
