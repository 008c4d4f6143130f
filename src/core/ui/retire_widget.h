#pragma once

#include <QApplication>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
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

// The same, for a widget that stays with its parent until it is deleted: under the application's
// style sheet a change of parent restyles the whole subtree first, which a page rebuilt often pays
// for every widget it throws away. It leaves its parent's layout and goes last among its siblings,
// so a search from the parent meets its successor first, and leaves its parent's area, where none
// of it is painted: hiding a large subtree sends each of its widgets a hide event, and a deleted
// child has its parent repaint where it stood, shown or not. Only a subtree holding the focus is
// hidden, so that the focus moves on as it would. It is deleted after the window's next paint
// (queued below its priority), in the same pass of the event loop, so that what replaced it is on
// screen before a large subtree is taken apart and no input reaches it meanwhile.
inline void retireInPlace(QWidget* w)
{
    if (!w)
        return;
    if (const QWidget* focus = QApplication::focusWidget(); focus && (focus == w || w->isAncestorOf(focus)))
        w->hide();
    if (QWidget* parent = w->parentWidget(); parent && parent->layout())
        parent->layout()->removeWidget(w);
    w->move(-w->width() - 1, -w->height() - 1);
    w->raise();
    QCoreApplication::postEvent(w, new QDeferredDeleteEvent, Qt::LowEventPriority - 1);
}

// Puts `next` where `current` stands in `layout` and retires `current` (retireWidget: out of the
// tree at once, so lookups do not meet it while its deletion waits); without a current one, `next`
// is added at the end.
inline void replaceAndRetire(QBoxLayout* layout, QWidget* current, QWidget* next)
{
    if (!current) {
        layout->addWidget(next);
        return;
    }
    // The layout hands back the old widget's item, which is ours to delete.
    delete layout->replaceWidget(current, next);
    retireWidget(current);
}
