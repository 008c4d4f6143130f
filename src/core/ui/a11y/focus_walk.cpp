// The keyboard stops of a page and the walk over them.

#include "core/ui/a11y/focus_walk.h"

#include "core/ui/a11y/a11y.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/route.h"
#include "core/ui/nav/route_view.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

namespace {

// Rows from the top: a widget whose middle lies within a row's height joins it; a row reads from
// the left.
void sortByRows(QList<QWidget*>& stops, const QWidget* page)
{
    // Rectangles are mapped into the page's coordinates, so stops nested in different parents can
    // be compared.
    auto rectOf = [page](const QWidget* w) { return QRect(w->mapTo(page, QPoint(0, 0)), w->size()); };
    // The row loop below expects the stops from the top down. Equal tops keep the order in which
    // they came in.
    std::stable_sort(stops.begin(), stops.end(),
                     [&](const QWidget* a, const QWidget* b) { return rectOf(a).top() < rectOf(b).top(); });
    QList<QList<QWidget*>> rows;
    int rowBottom = 0;
    for (QWidget* w : stops) {
        const QRect r = rectOf(w);
        // A widget at 0 with height 40 ends at 39. One at 10 with height 20 has its middle at 19
        // and joins that row; one at 30 with height 40 has its middle at 49 and opens the next.
        if (rows.isEmpty() || r.center().y() > rowBottom) {
            rows.append(QList<QWidget*>());
            rowBottom = r.bottom();
        }
        rows.last().append(w);
        // The row reaches down to its tallest member, so a tall widget can draw in later ones that
        // the first member alone would not.
        rowBottom = std::max(rowBottom, r.bottom());
    }
    stops.clear();
    for (QList<QWidget*>& row : rows) {
        std::stable_sort(row.begin(), row.end(),
                         [&](const QWidget* a, const QWidget* b) { return rectOf(a).left() < rectOf(b).left(); });
        stops += row;
    }
}

// A read-only line edit does not count, while spin boxes and the multi-line editors count whatever
// their state.
bool isField(const QWidget* w)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        return !edit->isReadOnly();
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTextEdit*>(w)
        || qobject_cast<const QPlainTextEdit*>(w);
}

// Besides Qt's own default flag, a button qualifies by its primaryAction property or by the object
// name dialogConfirm.
bool isDefaultAction(const QWidget* w)
{
    if (auto* push = qobject_cast<const QPushButton*>(w); push && push->isDefault())
        return true;
    return qobject_cast<const QAbstractButton*>(w)
        && (w->property("primaryAction").toBool() || w->objectName() == QLatin1String("dialogConfirm"));
}

// A checked button counts only where checking it excludes others: a radio button, an exclusive
// group or parent, or the radio role. A lone checked checkbox is no choice to open on.
bool isCurrentChoice(const QWidget* w)
{
    auto* button = qobject_cast<const QAbstractButton*>(w);
    if (!button || !button->isCheckable() || !button->isChecked())
        return false;
    return qobject_cast<const QRadioButton*>(w) || button->autoExclusive()
        || (button->group() && button->group()->exclusive()) || A11y::roleOf(w) == QAccessible::RadioButton;
}

} // namespace

bool FocusWalk::isStop(const QWidget* w, const QWidget* root)
{
    // A route's frame holds the keys while nothing inside does; as a stop it would show nothing.
    if (auto* view = qobject_cast<const RouteView*>(w->parentWidget()); view && view->frameWidget() == w)
        return false;
    // Nor is a page that holds the keys for its shortcuts: a stop there shows nothing either.
    if (qobject_cast<const AppPage*>(w))
        return false;
    // Visibility is asked relative to root, so the stops of a page that is itself not shown yet
    // can already be collected.
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(root) && !w->focusProxy()
        && !isScrollContainer(w);
}

bool FocusWalk::isScrollContainer(const QWidget* w)
{
    return qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QAbstractItemView*>(w)
        && !qobject_cast<const QTextEdit*>(w) && !qobject_cast<const QPlainTextEdit*>(w);
}

// The focus chain is a ring through the whole window. The walk starts at within, passes over
// widgets outside it and ends on coming round again; root serves only as the base for visibility.
QList<QWidget*> FocusWalk::chainStops(QWidget* root, QWidget* within)
{
    QList<QWidget*> out;
    QWidget* w = within;
    do {
        if ((w == within || within->isAncestorOf(w)) && isStop(w, root) && !out.contains(w))
            out.append(w);
        w = w->nextInFocusChain();
    } while (w && w != within);
    return out;
}

QList<QWidget*> FocusWalk::order(QWidget* page, const QList<Area>& areas)
{
    QList<QWidget*> rest = chainStops(page, page);
    // Stops of a skipped or hidden area are taken out here too, so they do not slip in among the
    // page's own stops.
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
        // Where areas overlap, a stop belongs to the first area that lists it.
        for (QWidget* w : stops)
            if (!out.contains(w))
                out.append(w);
    }
    return out;
}

bool FocusWalk::step(QWidget* page, const QList<QWidget*>& stops, bool next)
{
    // Under a dialog or another page the keys belong to that one: Qt's own order leads there.
    if (Route* route = Route::of(page); route && !route->isCurrent())
        return false;
    if (stops.isEmpty())
        return false;
    QWidget* focused = QApplication::focusWidget();
    // Climbing from the focused widget finds the nearest ancestor that is a stop; at stays -1 when
    // the focus is outside the stops.
    qsizetype at = -1;
    // The focus may sit on a part of a stop (an editor's own child).
    for (QWidget* w = focused; w && at < 0 && w != page; w = w->parentWidget())
        at = stops.indexOf(w);
    const qsizetype n = stops.size();
    // Adding n - 1 steps back without a negative remainder: of 4 stops, back from 0 gives (0 + 3)
    // % 4 = 3, and forward from 3 gives 0. With no stop focused, the walk enters at the first or
    // the last.
    const qsizetype to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    QWidget* target = stops[to];
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Scroll areas can be nested, so each one between the target and the page is asked to bring it
    // into view.
    for (QWidget* w = target->parentWidget(); w && w != page; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w))
            scroll->ensureWidgetVisible(target);
    return true;
}

// Unlike isStop, this takes disabled and hidden widgets as well, so they already have their place
// in the chain when they become reachable.
void FocusWalk::orderChain(QWidget* page, const std::function<std::pair<int, int>(const QWidget*)>& rank)
{
    QList<QWidget*> chain;
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain())
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !chain.contains(w))
            chain.append(w);
    std::stable_sort(chain.begin(), chain.end(), [&](QWidget* a, QWidget* b) { return rank(a) < rank(b); });
    // Each call puts a widget right after its predecessor, so the pairs have to be linked from the
    // front to the back.
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// The passes run from the most to the least specific, and a target found by one is kept by those
// after it. The frame itself is left out of each pass, even where it is a stop.
bool FocusWalk::enter(QWidget* frame)
{
    const QList<QWidget*> stops = chainStops(frame, frame);
    QWidget* target = nullptr;
    for (QWidget* w : stops)
        if (w != frame && isField(w)) {
            target = w;
            break;
        }
    // A single choice opens on its current choice.
    for (QWidget* w : stops)
        if (!target && w != frame && isCurrentChoice(w))
            target = w;
    for (QWidget* w : stops)
        if (!target && w != frame && isDefaultAction(w))
            target = w;
    for (QWidget* w : stops)
        if (!target && w != frame)
            target = w;
    if (!target)
        return false;
    target->setFocus(Qt::TabFocusReason);
    return true;
}
