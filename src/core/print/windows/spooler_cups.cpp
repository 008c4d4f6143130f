// The spooler on Linux: CUPS raw queues, with libcups loaded at run time.
#ifndef _WIN32

#include "core/print/windows/spooler.h"

#include <QLibrary>
#include <QMutex>
#include <QThreadStorage>

namespace {

// The parts of libcups' public ABI used here.
struct CupsOption
{
    char* name;
    char* value;
};
struct CupsDest
{
    char* name;
    char* instance;
    int isDefault;
    int numOptions;
    CupsOption* options;
};
using GetDests2 = int (*)(void* http, CupsDest** dests);
using FreeDests = void (*)(int numDests, CupsDest* dests);
using CreateJob = int (*)(void* http, const char* name, const char* title, int numOptions, CupsOption* options);
using StartDocument = int (*)(void* http, const char* name, int jobId, const char* docname, const char* format,
                              int lastDocument);
using WriteRequestData = int (*)(void* http, const char* buffer, size_t length);
using FinishDocument = int (*)(void* http, const char* name);
using CancelJob2 = int (*)(void* http, const char* name, int jobId, int purge);

constexpr int kHttpContinue = 100;
constexpr int kIppOkMax = 0x00FF;
constexpr quint32 kNotSupported = 50; // "not supported", as the Windows code reads
constexpr quint32 kFailed = 31; // "a device attached to the system is not functioning"

struct Cups
{
    QLibrary lib{QStringLiteral("cups"), 2};
    GetDests2 getDests2 = nullptr;
    FreeDests freeDests = nullptr;
    CreateJob createJob = nullptr;
    StartDocument startDocument = nullptr;
    WriteRequestData writeRequestData = nullptr;
    FinishDocument finishDocument = nullptr;
    CancelJob2 cancelJob2 = nullptr;
    bool ok = false;

    Cups()
    {
        if (!lib.load())
            return;
        getDests2 = reinterpret_cast<GetDests2>(lib.resolve("cupsGetDests2"));
        freeDests = reinterpret_cast<FreeDests>(lib.resolve("cupsFreeDests"));
        createJob = reinterpret_cast<CreateJob>(lib.resolve("cupsCreateJob"));
        startDocument = reinterpret_cast<StartDocument>(lib.resolve("cupsStartDocument"));
        writeRequestData = reinterpret_cast<WriteRequestData>(lib.resolve("cupsWriteRequestData"));
        finishDocument = reinterpret_cast<FinishDocument>(lib.resolve("cupsFinishDocument"));
        cancelJob2 = reinterpret_cast<CancelJob2>(lib.resolve("cupsCancelJob2"));
        ok = getDests2 && freeDests && createJob && startDocument && writeRequestData && finishDocument;
    }

    static Cups& instance()
    {
        static Cups c;
        return c;
    }
};

// One open queue: its name and the job being written to it.
struct Queue
{
    QByteArray name;
    int jobId = 0;
};

class CupsSpooler : public Spooler
{
public:
    std::optional<Handle> openPrinter(const QString& name) override
    {
        if (!cups().ok)
            return fail(kNotSupported);
        const auto names = destinations();
        if (!names)
            return fail(kFailed);
        if (!names->contains(name))
            return fail(kInvalidPrinterName);
        auto* q = new Queue{name.toUtf8(), 0};
        return Handle(q);
    }

    bool closePrinter(Handle h) override
    {
        delete queue(h);
        return true;
    }

    bool startDoc(Handle h, const QString& docName, const QString&) override
    {
        Queue* q = queue(h);
        q->jobId = cups().createJob(nullptr, q->name.constData(), docName.toUtf8().constData(), 0, nullptr);
        if (q->jobId <= 0)
            return failed(kFailed);
        // One raw document, sent in the pieces that follow.
        const int status = cups().startDocument(nullptr, q->name.constData(), q->jobId, docName.toUtf8().constData(),
                                                "application/vnd.cups-raw", 1);
        return status == kHttpContinue || failed(kFailed);
    }

    bool startPage(Handle) override { return true; }

    std::optional<qint64> writePrinter(Handle, const char* data, qint64 size) override
    {
        if (cups().writeRequestData(nullptr, data, size_t(size)) != kHttpContinue) {
            error().setLocalData(kFailed);
            return std::nullopt;
        }
        return size;
    }

    bool endPage(Handle) override { return true; }

    bool endDoc(Handle h) override
    {
        Queue* q = queue(h);
        const int status = cups().finishDocument(nullptr, q->name.constData());
        q->jobId = 0;
        return status <= kIppOkMax || failed(kFailed);
    }

    bool abortPrinter(Handle h) override
    {
        Queue* q = queue(h);
        if (q->jobId > 0 && cups().cancelJob2)
            cups().cancelJob2(nullptr, q->name.constData(), q->jobId, 1);
        q->jobId = 0;
        return true;
    }

    std::optional<QStringList> enumPrinters() override
    {
        if (!cups().ok)
            return QStringList();
        return destinations();
    }

    quint32 lastError() override { return error().hasLocalData() ? error().localData() : 0; }

private:
    static Cups& cups() { return Cups::instance(); }
    static Queue* queue(Handle h) { return reinterpret_cast<Queue*>(h); }
    static QThreadStorage<quint32>& error()
    {
        static QThreadStorage<quint32> e;
        return e;
    }
    static std::nullopt_t fail(quint32 code)
    {
        error().setLocalData(code);
        return std::nullopt;
    }
    static bool failed(quint32 code)
    {
        error().setLocalData(code);
        return false;
    }

    static std::optional<QStringList> destinations()
    {
        CupsDest* dests = nullptr;
        const int n = cups().getDests2(nullptr, &dests);
        if (n < 0)
            return std::nullopt;
        QStringList names;
        for (int i = 0; i < n; ++i) {
            if (dests[i].name && !dests[i].instance)
                names << QString::fromUtf8(dests[i].name);
        }
        cups().freeDests(n, dests);
        return names;
    }
};

} // namespace

std::shared_ptr<Spooler> Spooler::platform()
{
    static auto spooler = std::make_shared<CupsSpooler>();
    return spooler;
}

#endif
