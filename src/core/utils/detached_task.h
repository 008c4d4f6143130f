#pragma once

#include <functional>
#include <qcoro/qcorotask.h>

// Runs a coroutine that nothing awaits, as a button's handler does. A failure stops with it
// instead of escaping into the event loop; the coroutine shows its own errors.
void launchDetached(std::function<QCoro::Task<void>()> action);
