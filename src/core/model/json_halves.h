#pragma once

// Reading a long JSON text on two threads: the second half of its long list is read alongside.

#include "core/model/json.h"

#include <QByteArrayView>
#include <functional>
#include <optional>

namespace JsonHalves {

// Runs a piece of work on another thread.
using Alongside = std::function<void(std::function<void()> work)>;

// From this many bytes on a text is worth reading in halves.
constexpr qsizetype kFromBytes = 1 << 20;

// The same as Json::parse. The rows from the middle of the text on are read by `alongside` while
// this thread reads up to them; if they turn out not to be a list's rows, or the other thread has
// not begun by then, this thread reads on by itself.
std::optional<Json> parse(QByteArrayView utf8, const Alongside& alongside);

} // namespace JsonHalves
