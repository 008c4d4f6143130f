#pragma once

#include <qcoro/qcorotask.h>

// Start-up: the preference store, the window, the print configuration, the device facts, the
// server-time sync (started, not awaited), then the root view. A failure of the first two ends
// start-up with the exception and no root view.
QCoro::Task<void> appMain();

// The entry point's part: runs appMain and writes a failure to the console.
void startApplication();

// Shows the root view in the engine's view (a window of its own without an engine).
void runRootView();
