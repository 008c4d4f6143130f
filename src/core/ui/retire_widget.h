#pragma once

#include <QWidget>

// Takes a widget out of view and deletes it later. Rebuilds run from language and theme
// notifications that walk a list of widgets; deleting at once would leave that list dangling.
inline void retireWidget(QWidget* w)
{
    if (!w)
        return;
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
}
