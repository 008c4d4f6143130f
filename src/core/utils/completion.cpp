#include "core/utils/completion.h"

#include <qcoro/qcorosignal.h>

void Completion::finish(std::exception_ptr error)
{
    if (done_)
        return;
    done_ = true;
    error_ = std::move(error);
    emit finished();
}

QCoro::Task<void> Completion::wait(const std::shared_ptr<Completion>& completion, bool rethrow)
{
    // Taken by reference and copied here: a by-value argument would be a temporary of the
    // caller's co_await expression, which g++ 12 may destroy twice.
    const std::shared_ptr<Completion> keep = completion;
    if (!keep->isDone())
        co_await qCoro(keep.get(), &Completion::finished);
    if (rethrow && keep->error())
        std::rethrow_exception(keep->error());
}
