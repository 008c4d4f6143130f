/*
 * Coroutines wait on the released signal, while the flag, set before the emit, lets any wait that
 * starts after opening finish at once.
 */
#include "core/utils/latch.h"

#include <qcoro/qcorosignal.h>

void Latch::release()
{
    if (released_)
        return;
    released_ = true;
    emit released();
}

QCoro::Task<bool> Latch::wait(std::chrono::milliseconds limit)
{
    if (released_)
        co_return true;
    const auto opened = co_await qCoro(this, &Latch::released, limit);
    co_return opened.has_value();
}

QCoro::Task<void> Latch::wait()
{
    if (!released_)
        co_await qCoro(this, &Latch::released);
}
