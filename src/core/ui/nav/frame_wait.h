#pragma once

#include <qcoro/qcorotask.h>

// Resumes after the current frame of the UI (the frame scheduler's post-frame queue).
QCoro::Task<void> afterFrame();
