#pragma once

#include <QKeyEvent>

// The keys that press a focused row, card or tile: Return, the keypad's Enter and Space.
inline bool isActivationKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
}
