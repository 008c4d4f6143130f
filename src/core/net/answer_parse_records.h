#pragma once

// Records made from a parsed answer, off the window's thread when the answer is long.

#include "core/net/answer_parse.h"

#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace AnswerParse {

// Records made by `make` from an answer of `rows` rows: off the calling thread from kOffThreadRows
// rows on, else at once. As with runOffThread, the answer `make` reads is the caller's no more
// until this resumes.
template <typename T> QCoro::Task<T> records(qsizetype rows, std::function<T()> make)
{
    if (rows < kOffThreadRows)
        co_return make();
    auto made = std::make_shared<T>();
    std::function<void()> work = [made, make = std::move(make)] { *made = make(); };
    QCoro::Task<void> running = runOffThread(std::move(work));
    co_await std::move(running);
    co_return std::move(*made);
}

} // namespace AnswerParse
