#pragma once

// Reading a server answer's JSON without holding the window: a long answer is read on a thread of
// its own.

#include "core/model/json.h"

#include <QByteArray>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace AnswerParse {

// From this many bytes on an answer is read off the calling thread: a page of twenty rows is a few
// kilobytes and reads in well under a millisecond, a report of 100,000 rows is tens of megabytes.
constexpr qsizetype kOffThreadBytes = 256 * 1024;

// The answer's JSON, none when it is not JSON. Resumes on the calling thread.
QCoro::Task<std::optional<Json>> parse(QByteArray body);

// From this many rows on, an answer's rows are turned into records off the calling thread: a
// hundred thousand rows were tens of milliseconds of the window's time in one piece, ten thousand
// take a few.
constexpr qsizetype kOffThreadRows = 10'000;

// Runs `work` on the readers' pool and resumes on the calling thread once it is done. The work
// reads a parsed answer and makes records of it: the caller hands the answer over whole and
// touches none of it until this resumes (a large map builds its lookup index on first read).
QCoro::Task<void> runOffThread(std::function<void()> work);

// How many answers were read off the calling thread so far (for tests and benches); records
// made off it count too.
int offThreadCount();

// The steps of reading an answer, for a bench that times where a long answer's wait goes; the
// program itself watches none. `Asked` and the `Handed` steps are on the calling thread, the others
// where the work runs (the readers' pool for a long answer).
enum class Step { Asked, ParseBegun, Parsed, ParseHanded, WorkBegun, WorkDone, WorkHanded };
// Told every step with the answer's size in bytes (0 for records' work). Called on several
// threads at once; none by default.
using StepWatcher = void (*)(Step step, qsizetype bytes);
void setStepWatcher(StepWatcher watcher);

} // namespace AnswerParse
