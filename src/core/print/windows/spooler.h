#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <optional>

// paused and rejecting: the printer would hold the job, so it is not sent; unavailable: the print
// service itself failed or did not answer; left: a failed job that could not be taken back out of
// the queue and may still print; pending: the job is queued whole but the service has not
// reported it printed, so it may print later.
enum class SpoolStatus { ok, notFound, failed, paused, rejecting, unavailable, left, pending };

struct SpoolResult
{
    SpoolStatus status = SpoolStatus::ok;
    quint32 code = 0;
    QString detail; // the print service's own words, when it gave any
    friend bool operator==(const SpoolResult&, const SpoolResult&) = default;
};

// What the spooler says of a printer before a job goes to it.
enum class PrinterState { ready, paused, rejecting };

// The system print spooler, call by call, in the shape of the Windows spooler API. Every call
// blocks, so it is used on a worker only; lastError belongs to the calling thread.
class Spooler
{
public:
    using Handle = quintptr;
    static constexpr quint32 kInvalidPrinterName = 1801;
    // The print service is not running or not reachable (RPC_S_SERVER_UNAVAILABLE).
    static constexpr quint32 kServiceUnavailable = 1722;
    // The document went whole but the job is still waiting in the queue (ERROR_IO_PENDING).
    static constexpr quint32 kJobPending = 997;

    virtual ~Spooler() = default;
    virtual std::optional<Handle> openPrinter(const QString& name) = 0;
    virtual bool closePrinter(Handle h) = 0;
    virtual bool startDoc(Handle h, const QString& docName, const QString& dataType) = 0;
    virtual bool startPage(Handle h) = 0;
    // Bytes written, or none on failure.
    virtual std::optional<qint64> writePrinter(Handle h, const char* data, qint64 size) = 0;
    virtual bool endPage(Handle h) = 0;
    virtual bool endDoc(Handle h) = 0;
    // False when the started job could not be removed.
    virtual bool abortPrinter(Handle h) = 0;
    // Local printers and printer connections; none when the list cannot be read.
    virtual std::optional<QStringList> enumPrinters() = 0;
    virtual quint32 lastError() = 0;
    // The service's own text for the last error of this thread; empty when it has none.
    virtual QString lastErrorText() { return {}; }
    virtual PrinterState printerState(Handle) { return PrinterState::ready; }
    // True when a job of this handle failed and is still in the queue.
    virtual bool jobLeft(Handle) { return false; }

    // The spooler of this platform (winspool on Windows, CUPS raw queues elsewhere).
    static std::shared_ptr<Spooler> platform();
};

// A RAW job's claim on the printer, shared between its worker and the caller that waits. The
// caller abandons a job only while it runs; once the worker commits the document, it finishes.
class SpoolJobGuard
{
public:
    // Worker: false when the caller gave up, so nothing more may be sent.
    bool stillWanted() const { return state_.load() == kRunning; }
    // Worker, right before the document is ended: false when the caller gave up first.
    bool commit()
    {
        int expected = kRunning;
        return state_.compare_exchange_strong(expected, kCommitting);
    }
    // Worker: the spooler answered and the job is being written.
    void markStarted() { started_.store(true); }
    // Caller: whether the job got that far (else the spooler never answered).
    bool started() const { return started_.load(); }
    // Caller: true when the job will never be completed by its worker.
    bool abandon()
    {
        int expected = kRunning;
        return state_.compare_exchange_strong(expected, kAbandoned) || state_.load() == kAbandoned;
    }

private:
    static constexpr int kRunning = 0;
    static constexpr int kCommitting = 1;
    static constexpr int kAbandoned = 2;
    std::atomic<int> state_{kRunning};
    std::atomic<bool> started_{false};
};

// One RAW job: open, start document "Mercavo" and page, write in pieces of at most 16384 bytes,
// end page and document, close. A paused or rejecting printer gets nothing. An abandoned or failed
// job is aborted before it is ended, so the spooler discards it; one that stays queued is `left`.
SpoolResult runRawJob(Spooler& spooler, const QString& printerName, const QByteArray& bytes, SpoolJobGuard& guard);

constexpr qint64 kSpoolPieceBytes = 16384;
