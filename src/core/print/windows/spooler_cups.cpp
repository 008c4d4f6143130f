// The spooler on Linux: CUPS raw queues, with libcups loaded at run time.
#ifndef _WIN32

#include "core/print/windows/cups_api.h"

#include <QLibrary>
#include <QList>
#include <QThreadStorage>
#include <mutex>
#include <thread>

namespace {

constexpr int kHttpContinue = 100;
constexpr int kIppOkMax = 0x00FF;
constexpr int kIppNotFound = 0x0406;
constexpr int kIppNotPossible = 0x040C; // the job is done already: completed, cancelled or aborted
constexpr int kIppServiceUnavailable = 0x0503;
constexpr int kIppStopped = 5; // printer-state "stopped": the queue is paused
// job-state values
constexpr int kJobHeld = 4;
constexpr int kJobStopped = 6;
constexpr int kJobCancelled = 7;
constexpr int kJobAborted = 8;
constexpr int kJobCompleted = 9;
constexpr quint32 kNotSupported = 50; // "not supported", as the Windows code reads
constexpr quint32 kFailed = 31; // "a device attached to the system is not functioning"
// libcups gives up on a request that hears nothing for this long, so a stuck scheduler frees the
// thread eventually even though the caller stopped waiting much earlier.
constexpr double kRequestTimeoutSeconds = 5.0;
constexpr int kConnectTimeoutMs = 5000;

struct LoadedCups
{
    QLibrary lib{QStringLiteral("cups"), 2};
    CupsApi api;

    LoadedCups()
    {
        if (!lib.load())
            return;
        const auto get = [this](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(lib.resolve(name));
            return fn != nullptr;
        };
        CupsApi& a = api;
        a.ok = get(a.getDests2, "cupsGetDests2") && get(a.freeDests, "cupsFreeDests")
            && get(a.createJob, "cupsCreateJob") && get(a.startDocument, "cupsStartDocument")
            && get(a.writeRequestData, "cupsWriteRequestData") && get(a.finishDocument, "cupsFinishDocument")
            && get(a.cancelJob2, "cupsCancelJob2") && get(a.getJobs2, "cupsGetJobs2") && get(a.freeJobs, "cupsFreeJobs")
            && get(a.lastError, "cupsLastError") && get(a.lastErrorString, "cupsLastErrorString")
            && get(a.server, "cupsServer") && get(a.ippPort, "ippPort") && get(a.encryption, "cupsEncryption")
            && get(a.connect2, "httpConnect2") && get(a.setTimeout, "httpSetTimeout") && get(a.close, "httpClose");
    }
};

using Http = CupsApi::Http;

// A connection of this call's own: a broken or stuck one is never shared with the next job.
Http* connectTo(const CupsApi& cups)
{
    Http* http =
        cups.connect2(cups.server(), cups.ippPort(), nullptr, 0, cups.encryption(), 1, kConnectTimeoutMs, nullptr);
    if (http)
        cups.setTimeout(http, kRequestTimeoutSeconds, nullptr, nullptr);
    return http;
}

// A connection closed when it goes out of scope.
struct Connection
{
    const CupsApi& cups;
    Http* http = connectTo(cups);
    explicit Connection(const CupsApi& api) : cups(api) {}
    ~Connection()
    {
        if (http)
            cups.close(http);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
};

struct Destination
{
    QString name;
    PrinterState state = PrinterState::ready;
};

// One open queue: its connection and the job being written to it.
struct Queue
{
    QByteArray name;
    PrinterState state = PrinterState::ready;
    Http* http = nullptr;
    int jobId = 0;
    bool left = false;
};

class CupsSpooler : public Spooler
{
public:
    // Without a table, libcups itself, loaded by the first call on a worker rather than here.
    CupsSpooler(const CupsApi* api, CupsJobWatch watch) : api_(api), watch_(watch) {}

    std::optional<Handle> openPrinter(const QString& name) override
    {
        if (!cups().ok)
            return fail(kNotSupported);
        cancelOrphans();
        const auto dests = destinations();
        if (!dests)
            return std::nullopt; // the error is set
        for (const Destination& d : *dests) {
            if (d.name != name)
                continue;
            auto* q = new Queue{name.toUtf8(), d.state, connectTo(cups()), 0, false};
            if (!q->http) {
                delete q;
                return failFromCups(kServiceUnavailable);
            }
            return Handle(q);
        }
        return fail(kInvalidPrinterName);
    }

    bool closePrinter(Handle h) override
    {
        Queue* q = queue(h);
        cups().close(q->http);
        delete q;
        return true;
    }

    PrinterState printerState(Handle h) override { return queue(h)->state; }

    bool startDoc(Handle h, const QString& docName, const QString&) override
    {
        Queue* q = queue(h);
        const QByteArray doc = docName.toUtf8();
        q->jobId = cups().createJob(q->http, q->name.constData(), doc.constData(), 0, nullptr);
        if (q->jobId <= 0) {
            q->jobId = 0;
            return failedFromCups(kFailed);
        }
        // One raw document, sent in the pieces that follow.
        const int status = cups().startDocument(q->http, q->name.constData(), q->jobId, doc.constData(),
                                                "application/vnd.cups-raw", 1);
        if (status == kHttpContinue)
            return true;
        // The job exists without its document; it must not wait in the queue.
        failedFromCups(kFailed);
        cancel(*q);
        return false;
    }

    bool startPage(Handle) override { return true; }

    std::optional<qint64> writePrinter(Handle h, const char* data, qint64 size) override
    {
        if (cups().writeRequestData(queue(h)->http, data, size_t(size)) != kHttpContinue) {
            failedFromCups(kFailed);
            return std::nullopt;
        }
        return size;
    }

    bool endPage(Handle) override { return true; }

    bool endDoc(Handle h) override
    {
        Queue* q = queue(h);
        const int status = cups().finishDocument(q->http, q->name.constData());
        const int jobId = q->jobId;
        q->jobId = 0;
        if (status > kIppOkMax) {
            // Every byte went; whether the scheduler kept the job is not known, so it counts as queued.
            failedFromCups(kFailed);
            q->left = true;
            return false;
        }
        // An accepted document is not a printed one: a stalled service keeps it and prints it
        // when it resumes, after the cashier may have printed it again.
        const int state = watchJob(*q, jobId);
        if (state == kJobCompleted)
            return true;
        if (state == kJobCancelled || state == kJobAborted) {
            error().setLocalData({kFailed, {}});
            return false;
        }
        q->left = true;
        if (state > 0)
            error().setLocalData({kJobPending, {}});
        else
            failedFromCups(kFailed);
        return false;
    }

    bool abortPrinter(Handle h) override { return cancel(*queue(h)); }

    bool jobLeft(Handle h) override { return queue(h)->left; }

    std::optional<QStringList> enumPrinters() override
    {
        if (!cups().ok)
            return QStringList();
        cancelOrphans();
        const auto dests = destinations();
        if (!dests)
            return std::nullopt;
        QStringList names;
        for (const Destination& d : *dests)
            names << d.name;
        return names;
    }

    quint32 lastError() override { return error().hasLocalData() ? error().localData().code : 0; }
    QString lastErrorText() override { return error().hasLocalData() ? error().localData().text : QString(); }

private:
    struct Error
    {
        quint32 code = 0;
        QString text;
    };
    struct Orphan
    {
        QByteArray name;
        int jobId = 0;
    };

    const CupsApi* api_;
    CupsJobWatch watch_;
    std::mutex orphansMutex_;
    QList<Orphan> orphans_;

    const CupsApi& cups() const { return api_ ? *api_ : CupsApi::library(); }
    static Queue* queue(Handle h) { return reinterpret_cast<Queue*>(h); }
    static QThreadStorage<Error>& error()
    {
        static QThreadStorage<Error> e;
        return e;
    }
    std::nullopt_t fail(quint32 code) const
    {
        error().setLocalData({code, {}});
        return std::nullopt;
    }
    // The code, with the scheduler's own words; a scheduler that cannot be reached reads as such.
    bool failedFromCups(quint32 code) const
    {
        const int status = cups().lastError();
        if (status == kIppServiceUnavailable)
            code = kServiceUnavailable;
        // A request that timed out leaves errno's "Success" as its text: that says nothing.
        QString text = QString::fromUtf8(cups().lastErrorString());
        if (text.compare(u"Success", Qt::CaseInsensitive) == 0)
            text.clear();
        error().setLocalData({code, text});
        return false;
    }
    std::nullopt_t failFromCups(quint32 code) const
    {
        failedFromCups(code);
        return std::nullopt;
    }

    // The job's state once it has ended or stopped moving on its own, or as the last poll found
    // it; 0 when the scheduler could not tell.
    int watchJob(const Queue& q, int jobId) const
    {
        int state = 0;
        for (int poll = 0; poll < std::max(1, watch_.polls); ++poll) {
            if (poll > 0)
                std::this_thread::sleep_for(watch_.interval);
            state = jobState(q, jobId);
            if (state <= 0 || state == kJobHeld || state >= kJobStopped)
                return state;
        }
        return state;
    }

    int jobState(const Queue& q, int jobId) const
    {
        CupsJob* jobs = nullptr;
        const int n = cups().getJobs2(q.http, &jobs, q.name.constData(), 1, -1);
        if (n < 0 || (n == 0 && cups().lastError() > kIppOkMax)) {
            if (jobs)
                cups().freeJobs(0, jobs);
            return 0;
        }
        // A scheduler that keeps no history drops a finished job at once; one it no longer
        // holds cannot print later, which is what matters here.
        int state = kJobCompleted;
        for (int i = 0; i < n; ++i) {
            if (jobs[i].id == jobId)
                state = jobs[i].state;
        }
        if (jobs)
            cups().freeJobs(n, jobs);
        return state;
    }

    // Takes a started job back out of the queue, on a connection of its own since the job's may
    // be broken mid-request. One that cannot be cancelled now is tried again before later calls.
    bool cancel(Queue& q)
    {
        if (q.jobId <= 0)
            return true;
        const Orphan orphan{q.name, q.jobId};
        q.jobId = 0;
        if (cancelNow(orphan))
            return true;
        q.left = true;
        std::lock_guard lock(orphansMutex_);
        orphans_ << orphan;
        return false;
    }

    // True when the job is out of the queue: cancelled now, or done or gone before. Any other
    // answer, or none, leaves it where it may still print.
    bool cancelNow(const Orphan& o) const
    {
        Connection c(cups());
        if (!c.http)
            return false;
        const int status = cups().cancelJob2(c.http, o.name.constData(), o.jobId, 1);
        return status <= kIppOkMax || status == kIppNotFound || status == kIppNotPossible;
    }

    void cancelOrphans()
    {
        QList<Orphan> pending;
        {
            std::lock_guard lock(orphansMutex_);
            pending.swap(orphans_);
        }
        QList<Orphan> still;
        for (const Orphan& o : pending) {
            if (!cancelNow(o))
                still << o;
        }
        if (still.isEmpty())
            return;
        std::lock_guard lock(orphansMutex_);
        orphans_ << still;
    }

    std::optional<QList<Destination>> destinations() const
    {
        Connection c(cups());
        if (!c.http)
            return failFromCups(kServiceUnavailable);
        CupsDest* dests = nullptr;
        const int n = cups().getDests2(c.http, &dests);
        // No printers and a failed request both give 0: only the error tells them apart.
        if (n <= 0) {
            const int status = cups().lastError();
            if (dests)
                cups().freeDests(n, dests);
            // A scheduler that cannot list its printers has failed as a whole.
            if (status > kIppOkMax && status != kIppNotFound)
                return failFromCups(kServiceUnavailable);
            return QList<Destination>();
        }
        QList<Destination> out;
        for (int i = 0; i < n; ++i) {
            if (!dests[i].name || dests[i].instance)
                continue;
            Destination d{QString::fromUtf8(dests[i].name), PrinterState::ready};
            for (int k = 0; k < dests[i].numOptions; ++k) {
                const QByteArray key = dests[i].options[k].name;
                const QByteArray value = dests[i].options[k].value;
                if (key == "printer-state" && value.toInt() == kIppStopped)
                    d.state = PrinterState::paused;
                else if (key == "printer-is-accepting-jobs" && value == "false" && d.state == PrinterState::ready)
                    d.state = PrinterState::rejecting;
            }
            out << d;
        }
        cups().freeDests(n, dests);
        return out;
    }
};

} // namespace

const CupsApi& CupsApi::library()
{
    static const LoadedCups loaded;
    return loaded.api;
}

std::shared_ptr<Spooler> makeCupsSpooler(const CupsApi& api, CupsJobWatch watch)
{
    return std::make_shared<CupsSpooler>(&api, watch);
}

std::shared_ptr<Spooler> Spooler::platform()
{
    static auto spooler = std::make_shared<CupsSpooler>(nullptr, CupsJobWatch{});
    return spooler;
}

#endif
