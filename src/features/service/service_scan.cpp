/*
 * Runs one scan at a time and turns its end into a decision to reload. An appearance that
 * holdAppearance keeps back during the scan comes out as Outcome::reload, even when no code was
 * read.
 */
#include "features/service/service_scan.h"

bool ServiceScan::holdAppearance()
{
    if (!state_->scanning)
        return false;
    state_->refreshPending = true;
    return true;
}

QCoro::Task<ServiceScan::Outcome> ServiceScan::scan(QWidget* page, const Scanner& scanner)
{
    return run(state_, page, scanner);
}

// Everything used after the suspension is a by-value parameter held in the coroutine frame, so
// nothing here reads the ServiceScan object.
QCoro::Task<ServiceScan::Outcome> ServiceScan::run(std::shared_ptr<State> state, QPointer<QWidget> page,
                                                   Scanner scanner)
{
    if (state->scanning || !page)
        co_return Outcome{};
    state->scanning = true;
    state->refreshPending = false;
    std::optional<QString> code;
    try {
        QCoro::Task<std::optional<QString>> scanning = scanner(page);
        code = co_await std::move(scanning);
    } catch (...) {
        state->scanning = false;
        throw;
    }
    state->scanning = false;
    if (!page)
        co_return Outcome{};
    co_return Outcome{.code = code, .reload = code.has_value() || state->refreshPending};
}
