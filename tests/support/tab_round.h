#pragma once

// Tab round a shown page: from its first stop the focus visits every control of the page once and
// comes back, one press a stop (a single choice once, its choices by the arrow keys); from any stop
// Tab goes on to the next one and Shift+Tab back. The
// controls are counted by the program's one rule of a keyboard stop, so a control that Tab skips, a
// stop that leads out of the page or into a loop of a few fails here.

#include "core/ui/a11y/focus_walk.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/route_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <functional>

namespace tab_round {

inline QString describe(const QWidget* w)
{
    if (!w)
        return QStringLiteral("nothing");
    return QStringLiteral("%1 (%2)").arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()));
}

// The page's stops: what the walk counts as one, shown on the screen now.
inline QList<QPointer<QWidget>> stopsOf(QWidget* page)
{
    QList<QPointer<QWidget>> out;
    for (QWidget* w : page->findChildren<QWidget*>())
        if (w->isVisible() && FocusWalk::isStop(w, page))
            out.append(w);
    return out;
}

// The stop of page the focus is on (it may sit on a part of one), or nullptr when it is on none. A
// page that builds its parts as they scroll into view (a goods grid) makes stops on the way.
inline QWidget* focusedStop(QWidget* page)
{
    for (QWidget* w = QApplication::focusWidget(); w && w != page; w = w->parentWidget())
        if (page->isAncestorOf(w) && FocusWalk::isStop(w, page))
            return w;
    return nullptr;
}

inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return;
    QTest::keyClick(target, key, modifiers);
    FrameScheduler::settle();
}

// The other choices of a single choice are no Tab stops of their own: Tab reaches the group once and
// the arrow keys go along it. True when w is such a choice and the arrows reach it from the group's stop.
inline bool byArrowsFrom(const QList<QPointer<QWidget>>& round, QWidget* w, QWidget* page)
{
    auto* choice = qobject_cast<QAbstractButton*>(w);
    if (!choice)
        return false;
    const auto sameGroup = [choice](const QWidget* other) {
        auto* b = qobject_cast<const QAbstractButton*>(other);
        if (!b || b == choice)
            return false;
        if (choice->group() && choice->group()->exclusive())
            return b->group() == choice->group();
        return choice->autoExclusive() && b->autoExclusive() && b->parentWidget() == choice->parentWidget();
    };
    for (const QPointer<QWidget>& stop : round) {
        if (!stop || !sameGroup(stop))
            continue;
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up}) {
            stop->setFocus(Qt::TabFocusReason);
            FrameScheduler::settle();
            for (int i = 0; i < 64 && focusedStop(page); ++i) {
                press(key);
                if (QApplication::focusWidget() == w)
                    return true;
            }
        }
    }
    return false;
}

// What went wrong, or an empty list when the round holds. The page must be shown in an active window.
inline QStringList faults(QWidget* page)
{
    QStringList out;
    const QList<QPointer<QWidget>> stops = stopsOf(page);
    if (stops.size() < 2)
        return {QStringLiteral("fewer than two stops: %1").arg(stops.size())};
    QPointer<QWidget> first = stops.front();
    first->setFocus(Qt::TabFocusReason);
    FrameScheduler::settle();
    if (focusedStop(page) != first)
        return {QStringLiteral("%1 does not take the focus").arg(describe(first))};

    QList<QPointer<QWidget>> round{first};
    QStringList order{describe(first)};
    // A page that makes its stops as they come into view has more than it showed at first.
    const qsizetype most = 4 * stops.size() + 40;
    for (qsizetype i = 1; i <= most; ++i) {
        press(Qt::Key_Tab);
        QWidget* now = focusedStop(page);
        if (!now) {
            out << QStringLiteral("Tab %1 leaves the page for %2").arg(i).arg(describe(QApplication::focusWidget()));
            return out;
        }
        if (now == first)
            break;
        if (round.contains(now)) {
            out << QStringLiteral("Tab %1 comes back to %2 before the round is done").arg(i).arg(describe(now));
            return out;
        }
        round.append(now);
        order << describe(now);
    }
    if (focusedStop(page) != first)
        out << QStringLiteral("the round does not come back to %1").arg(describe(first));
    QList<QPointer<QWidget>> unreached;
    for (const QPointer<QWidget>& w : stops)
        if (w && w->isVisible() && !round.contains(w))
            unreached << w;

    // The same round from wherever the focus is put, both ways.
    for (qsizetype i = 0; i < round.size(); ++i) {
        QPointer<QWidget> from = round[i];
        QPointer<QWidget> next = round[(i + 1) % round.size()];
        // A part built for the scrolling may be gone again.
        if (!from || !next || !from->isVisible())
            continue;
        from->setFocus(Qt::OtherFocusReason);
        FrameScheduler::settle();
        press(Qt::Key_Tab);
        if (focusedStop(page) != next)
            out << QStringLiteral("Tab from %1 goes to %2, not %3")
                       .arg(describe(from), describe(QApplication::focusWidget()), describe(next));
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        if (focusedStop(page) != from)
            out << QStringLiteral("Shift+Tab from %1 goes to %2, not back to %3")
                       .arg(describe(next), describe(QApplication::focusWidget()), describe(from));
    }
    // Last, as the arrows change the choice.
    for (const QPointer<QWidget>& w : unreached)
        if (w && !byArrowsFrom(round, w, page))
            out << QStringLiteral("never reached: %1").arg(describe(w));
    if (!out.isEmpty())
        out << QStringLiteral("the round: ") + order.join(QStringLiteral(" → "));
    return out;
}

// What is wrong with the focus a page opened with, or an empty list: it must stand on one of the
// page's stops, and a round of Tab from there never passes the route's bare frame.
inline QStringList openingFaults(QWidget* page)
{
    const auto isFrame = [](const QWidget* w) {
        auto* view = w ? qobject_cast<const RouteView*>(w->parentWidget()) : nullptr;
        return view && view->frameWidget() == w;
    };
    QWidget* opened = QApplication::focusWidget();
    if (!opened || !page->isAncestorOf(opened) || !FocusWalk::isStop(opened, page))
        return {QStringLiteral("the page opens on %1, no stop of its own").arg(describe(opened))};
    QStringList out;
    const qsizetype stops = stopsOf(page).size();
    for (qsizetype i = 1; i <= stops + 1; ++i) {
        press(Qt::Key_Tab);
        if (isFrame(QApplication::focusWidget()))
            out << QStringLiteral("Tab %1 lands on the route's frame").arg(i);
    }
    return out;
}

} // namespace tab_round
