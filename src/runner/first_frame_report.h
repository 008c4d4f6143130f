#pragma once

class QtEngineWindow;

// With MERCAVO_REPORT_FIRST_FRAME set, the program writes when its first frame was drawn
// (monotonic clock, ms) and its peak memory to standard error, then closes its window: the
// start-up benchmark and the process tests run the program this way.
void InstallFirstFrameReport(QtEngineWindow* window);
