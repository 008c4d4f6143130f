#pragma once

// A row built of several widgets that assistive technology should meet as one element: its
// pictures and labels are not offered on their own, only the row with its name and description
// (and any control inside that the user still edits, such as a text field).

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QWidget>

class A11yMerge
{
public:
    // Presents w as one element of the given role. The widgets in keep stay reachable as its only
    // children; every other descendant is hidden. A button keeps its checked state and its press;
    // another widget is pressed as by the Space key.
    static void asOne(QWidget* w, QAccessible::Role role, const QList<QWidget*>& keep = {});
    // Whether w is presented as one element.
    static bool isMerged(const QWidget* w);
};
