#pragma once

// Reading a server answer's JSON without holding the window: a long answer is read on a thread of
// its own.

#include "core/model/json.h"

#include <QByteArray>
#include <optional>
#include <qcoro/qcorotask.h>

namespace AnswerParse {

// From this many bytes on an answer is read off the calling thread: a page of twenty rows is a few
// kilobytes and reads in well under a millisecond, a report of 100,000 rows is tens of megabytes.
constexpr qsizetype kOffThreadBytes = 256 * 1024;

// The answer's JSON, none when it is not JSON. Resumes on the calling thread.
QCoro::Task<std::optional<Json>> parse(QByteArray body);

// How many answers were read off the calling thread so far (for tests and benches).
int offThreadCount();

} // namespace AnswerParse
