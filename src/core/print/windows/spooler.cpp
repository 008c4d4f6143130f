#include "core/print/windows/spooler.h"

#include <algorithm>
#include <vector>

namespace {

// Aborts a started document and closes the printer unless the job reached its end.
struct OpenJob
{
    Spooler& spooler;
    Spooler::Handle handle;
    bool started = false;
    bool finished = false;

    ~OpenJob()
    {
        if (finished)
            return;
        if (started)
            spooler.abortPrinter(handle);
        spooler.closePrinter(handle);
    }
};

SpoolResult failedWith(quint32 code)
{
    return {SpoolStatus::failed, code};
}

} // namespace

SpoolResult runRawJob(Spooler& spooler, const QString& printerName, const QByteArray& bytes, SpoolJobGuard& guard)
{
    const auto handle = spooler.openPrinter(printerName);
    if (!handle) {
        const quint32 code = spooler.lastError();
        if (code == Spooler::kInvalidPrinterName)
            return {SpoolStatus::notFound, code};
        return failedWith(code);
    }
    OpenJob job{spooler, *handle};
    if (!guard.stillWanted())
        return failedWith(0);
    if (!spooler.startDoc(*handle, QStringLiteral("Mercavo"), QStringLiteral("RAW")))
        return failedWith(spooler.lastError());
    job.started = true;
    if (!spooler.startPage(*handle))
        return failedWith(spooler.lastError());

    // The worker owns its own native copy of the bytes.
    const std::vector<char> native(bytes.constBegin(), bytes.constEnd());
    for (qint64 at = 0; at < qint64(native.size()); at += kSpoolPieceBytes) {
        if (!guard.stillWanted())
            return failedWith(0);
        const qint64 piece = std::min<qint64>(kSpoolPieceBytes, qint64(native.size()) - at);
        const auto written = spooler.writePrinter(*handle, native.data() + at, piece);
        if (!written || *written < piece)
            return failedWith(spooler.lastError());
    }
    if (!spooler.endPage(*handle))
        return failedWith(spooler.lastError());
    if (!guard.commit())
        return failedWith(0);
    job.started = false; // from here on the document is not aborted
    if (!spooler.endDoc(*handle))
        return failedWith(spooler.lastError());
    return {SpoolStatus::ok, 0};
}
