#pragma once

// The parts of libcups' public ABI that the CUPS spooler calls, as a table: the program fills it
// from the library at run time, tests fill it with a scheduler of their own.
#ifndef _WIN32

#include "core/print/windows/spooler.h"

#include <chrono>
#include <cstddef>
#include <ctime>
#include <memory>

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

// cups_job_t: one job as the scheduler lists it.
struct CupsJob
{
    int id;
    char* dest;
    char* title;
    char* user;
    char* format;
    int state; // IPP job-state: 3 pending, 4 held, 5 processing, 6 stopped, 7 cancelled, 8 aborted, 9 completed
    int size;
    int priority;
    time_t completedTime;
    time_t creationTime;
    time_t processingTime;
};

struct CupsApi
{
    using Http = void;
    int (*getDests2)(Http* http, CupsDest** dests) = nullptr;
    void (*freeDests)(int numDests, CupsDest* dests) = nullptr;
    // The new job's id, or 0.
    int (*createJob)(Http* http, const char* name, const char* title, int numOptions, CupsOption* options) = nullptr;
    // HTTP status: 100 (continue) when the document may be sent.
    int (*startDocument)(Http* http, const char* name, int jobId, const char* docname, const char* format,
                         int lastDocument) = nullptr;
    // HTTP status: 100 (continue) while the piece went.
    int (*writeRequestData)(Http* http, const char* buffer, size_t length) = nullptr;
    // IPP status of the job's answer.
    int (*finishDocument)(Http* http, const char* name) = nullptr;
    // IPP status: 0 (successful-ok) when the job was cancelled; unlike cupsCancelJob, not a truth value.
    int (*cancelJob2)(Http* http, const char* name, int jobId, int purge) = nullptr;
    // The number of jobs listed, or -1; which: -1 all, 0 active, 1 completed.
    int (*getJobs2)(Http* http, CupsJob** jobs, const char* name, int myJobs, int which) = nullptr;
    void (*freeJobs)(int numJobs, CupsJob* jobs) = nullptr;
    int (*lastError)() = nullptr;
    const char* (*lastErrorString)() = nullptr;
    const char* (*server)() = nullptr;
    int (*ippPort)() = nullptr;
    int (*encryption)() = nullptr;
    Http* (*connect2)(const char* host, int port, void* addrlist, int family, int encryption, int blocking, int msec,
                      int* cancel) = nullptr;
    void (*setTimeout)(Http* http, double timeout, int (*cb)(Http*, void*), void* userData) = nullptr;
    void (*close)(Http* http) = nullptr;
    bool ok = false; // every entry is there

    // libcups, loaded on first use; `ok` is false where it is not installed.
    static const CupsApi& library();
};

// How long a finished document is watched for the scheduler to report the job printed.
struct CupsJobWatch
{
    int polls = 40;
    std::chrono::milliseconds interval{250};
};

// A spooler over CUPS raw queues through the given table, which must outlive it.
std::shared_ptr<Spooler> makeCupsSpooler(const CupsApi& api, CupsJobWatch watch = {});

#endif
