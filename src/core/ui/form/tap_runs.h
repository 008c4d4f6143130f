#pragma once

// A tap or click handler that starts a coroutine, as a picker row or a button does.

#include <QObject>
#include <functional>
#include <qcoro/qcorotask.h>

// The action starts as its own task while the owner lives: checked at the tap and again as the
// task begins, so a page closed in between is not touched.
std::function<void()> tapRuns(QObject* owner, std::function<QCoro::Task<void>()> action);
