// The reading order of a cashier page's focus stops.

#include "features/pos/widgets/pos_focus_order.h"

#include "core/ui/nav/route.h"

#include <QApplication>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace {

bool isStop(const QWidget* w, const QWidget* page)
{
    // A scroll area follows the focus into itself; as a stop of its own it only shows nothing.
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(page) && !w->focusProxy()
        && !qobject_cast<const QScrollArea*>(w);
}

// within's stops (itself included) in Qt's chain order.
QList<QWidget*> chainStops(QWidget* page, QWidget* within)
{
    QList<QWidget*> out;
    QWidget* w = within;
    do {
        if ((w == within || within->isAncestorOf(w)) && isStop(w, page))
            out.append(w);
        w = w->nextInFocusChain();
    } while (w && w != within);
    return out;
}

// Rows from the top: a widget whose middle lies within a row's height joins it; a row reads from
// the left.
void sortByRows(QList<QWidget*>& stops, const QWidget* page)
{
    auto rectOf = [page](const QWidget* w) { return QRect(w->mapTo(page, QPoint(0, 0)), w->size()); };
    std::stable_sort(stops.begin(), stops.end(),
                     [&](const QWidget* a, const QWidget* b) { return rectOf(a).top() < rectOf(b).top(); });
    QList<QList<QWidget*>> rows;
    int rowBottom = 0;
    for (QWidget* w : stops) {
        const QRect r = rectOf(w);
        if (rows.isEmpty() || r.center().y() > rowBottom) {
            rows.append(QList<QWidget*>());
            rowBottom = r.bottom();
        }
        rows.last().append(w);
        rowBottom = std::max(rowBottom, r.bottom());
    }
    stops.clear();
    for (QList<QWidget*>& row : rows) {
        std::stable_sort(row.begin(), row.end(),
                         [&](const QWidget* a, const QWidget* b) { return rectOf(a).left() < rectOf(b).left(); });
        stops += row;
    }
}

} // namespace

QList<QWidget*> PosFocusOrder::order(QWidget* page, const QList<Area>& areas)
{
    QList<QWidget*> rest = chainStops(page, page);
    rest.removeIf([&](const QWidget* w) {
        return std::any_of(areas.begin(), areas.end(),
                           [w](const Area& a) { return a.widget && (a.widget == w || a.widget->isAncestorOf(w)); });
    });
    sortByRows(rest, page);
    QList<QWidget*> out = rest;
    for (const Area& area : areas) {
        if (!area.widget || area.skipped || !area.widget->isVisibleTo(page))
            continue;
        QList<QWidget*> stops = chainStops(page, area.widget);
        if (area.byRows)
            sortByRows(stops, page);
        for (QWidget* w : stops)
            if (!out.contains(w))
                out.append(w);
    }
    return out;
}

bool PosFocusOrder::step(QWidget* page, const QList<QWidget*>& stops, bool next)
{
    // Under a dialog or another page the keys belong to that one: Qt's own order leads there.
    if (Route* route = Route::of(page); route && !route->isCurrent())
        return false;
    if (stops.isEmpty())
        return false;
    QWidget* focused = QApplication::focusWidget();
    qsizetype at = -1;
    // The focus may sit on a part of a stop (an editor's own child).
    for (QWidget* w = focused; w && at < 0 && w != page; w = w->parentWidget())
        at = stops.indexOf(w);
    const qsizetype n = stops.size();
    const qsizetype to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    QWidget* target = stops[to];
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    for (QWidget* w = target->parentWidget(); w && w != page; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w))
            scroll->ensureWidgetVisible(target);
    return true;
}
