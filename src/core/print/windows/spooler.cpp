#include "core/print/windows/spooler.h"

#include <algorithm>
#include <vector>

namespace {

// Aborts a started document and closes the printer unless the job reached its end; notes a job
// that the abort could not take back out of the queue.
struct OpenJob
{
    Spooler& spooler;
    Spooler::Handle handle;
    bool started = false;
    bool finished = false;

    ~OpenJob()
    {
        if (!finished)
            release();
    }

    // Ends the attempt; true when a job of it stays queued.
    bool release()
    {
        finished = true;
        bool left = false;
        if (started)
            left = !spooler.abortPrinter(handle);
        left = spooler.jobLeft(handle) || left;
        spooler.closePrinter(handle);
        return left;
    }

    SpoolResult fail(quint32 code, QString detail = {})
    {
        const bool left = release();
        if (left && code == Spooler::kJobPending)
            return {SpoolStatus::pending, code, std::move(detail)};
        if (left)
            return {SpoolStatus::left, code, std::move(detail)};
        if (code == Spooler::kServiceUnavailable)
            return {SpoolStatus::unavailable, code, std::move(detail)};
        return {SpoolStatus::failed, code, std::move(detail)};
    }

    SpoolResult failWithLastError()
    {
        const quint32 code = spooler.lastError();
        return fail(code, spooler.lastErrorText());
    }
};

} // namespace

SpoolResult runRawJob(Spooler& spooler, const QString& printerName, const QByteArray& bytes, SpoolJobGuard& guard)
{
    if (!guard.stillWanted())
        return {SpoolStatus::failed, 0, {}};
    const auto handle = spooler.openPrinter(printerName);
    if (!handle) {
        const quint32 code = spooler.lastError();
        if (code == Spooler::kInvalidPrinterName)
            return {SpoolStatus::notFound, code, {}};
        const SpoolStatus status =
            code == Spooler::kServiceUnavailable ? SpoolStatus::unavailable : SpoolStatus::failed;
        return {status, code, spooler.lastErrorText()};
    }
    OpenJob job{spooler, *handle};
    // A paused queue would keep the receipt and print it when resumed, after the cashier has
    // printed it again: say so now instead.
    switch (spooler.printerState(*handle)) {
    case PrinterState::paused:
        job.release();
        return {SpoolStatus::paused, 0, {}};
    case PrinterState::rejecting:
        job.release();
        return {SpoolStatus::rejecting, 0, {}};
    case PrinterState::ready:
        break;
    }
    if (!guard.stillWanted())
        return job.fail(0);
    if (!spooler.startDoc(*handle, QStringLiteral("Mercavo"), QStringLiteral("RAW")))
        return job.failWithLastError();
    job.started = true;
    guard.markStarted();
    if (!spooler.startPage(*handle))
        return job.failWithLastError();

    // The worker owns its own native copy of the bytes.
    const std::vector<char> native(bytes.constBegin(), bytes.constEnd());
    for (qint64 at = 0; at < qint64(native.size()); at += kSpoolPieceBytes) {
        if (!guard.stillWanted())
            return job.fail(0);
        const qint64 piece = std::min<qint64>(kSpoolPieceBytes, qint64(native.size()) - at);
        const auto written = spooler.writePrinter(*handle, native.data() + at, piece);
        if (!written || *written < piece)
            return job.failWithLastError();
    }
    if (!spooler.endPage(*handle))
        return job.failWithLastError();
    if (!guard.commit())
        return job.fail(0);
    job.started = false; // from here on the document is not aborted
    if (!spooler.endDoc(*handle))
        return job.failWithLastError();
    job.release();
    return {SpoolStatus::ok, 0, {}};
}
