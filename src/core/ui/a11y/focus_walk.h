#pragma once

// The one idea of a keyboard stop and the walk over them. Qt's own chain follows the order widgets
// were made in, and pages rebuild their parts as their data changes, so a rebuilt part would drop
// to the end of the chain; pages that order their stops ask this walk, as the scaffold and the
// presentations do.

#include <QList>

#include <functional>
#include <utility>

class QWidget;

class FocusWalk
{
public:
    struct Area
    {
        QWidget* widget = nullptr;
        // Row by row from the top (a card of cells); otherwise in the order of Qt's chain (a grid
        // with a sidebar, which keeps its own order).
        bool byRows = true;
        // Not reached at all (a tab page sliding away).
        bool skipped = false;
    };

    // A stop takes Tab, is enabled and shown within root, hands the focus to no proxy and is no
    // container: a scroll area follows the focus into itself, as a stop of its own it shows nothing.
    static bool isStop(const QWidget* w, const QWidget* root);
    // An area that scrolls what it holds (not a table or a text field, whose keys are their own).
    static bool isScrollContainer(const QWidget* w);
    // within's stops (itself included) in Qt's chain order.
    static QList<QWidget*> chainStops(QWidget* root, QWidget* within);
    // page's stops outside every area first (its bar and header, row by row), then each area's.
    static QList<QWidget*> order(QWidget* page, const QList<Area>& areas);
    // Moves the focus to the next (or previous) stop, round the page; false when it has none or
    // the page's route is not on top.
    static bool step(QWidget* page, const QList<QWidget*>& stops, bool next);
    // Makes Qt's chain follow page's stops sorted by rank (stable: equal ranks keep the chain's order).
    static void orderChain(QWidget* page, const std::function<std::pair<int, int>(const QWidget*)>& rank);

    // Puts the focus on the stop a presentation opens on: its first field, else the current one of
    // a single choice, else its default button, else its first stop. False when it has none.
    static bool enter(QWidget* frame);
};
