#pragma once

// The choices of a single choice (the cards of a list, the segments of a control, the chips of a
// period) as one keyboard stop: Tab reaches the set once, on its checked choice (else the one the
// keyboard last stood on, else the first), the arrow keys walk among its choices without choosing,
// and Space or Enter chooses as each choice itself does. A screen reader hears radio buttons with
// their checked state (the role is the kit's, `A11y::setRole`).
//
// A set is the choices under the nearest widget around a choice that holds more than one of them,
// never beyond a group (a widget with the grouping role) or a page. Buttons of a QButtonGroup are
// left to Qt, which keeps such a group as one stop itself.

#include <QList>

class QWidget;

class A11yChoiceGroup
{
public:
    // Makes w one of a single choice; it leaves with the widget. Called by `A11y::setRole` for the
    // radio button role, so a page that says what its choices are needs nothing more.
    static void join(QWidget* w);
    static bool isMember(const QWidget* w);
    // The choices of w's set that can take the keyboard, in the order of the focus chain.
    static QList<QWidget*> setOf(const QWidget* w);
    // The choice of w's set that Tab reaches.
    static QWidget* stopOf(const QWidget* w);
};
