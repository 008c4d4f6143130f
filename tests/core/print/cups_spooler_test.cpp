// The CUPS spooler over a scheduler of the test's own, standing in for libcups call by call.
#ifndef _WIN32

#include "core/print/windows/cups_api.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QLibrary>
#include <QMap>
#include <QStringList>
#include <algorithm>
#include <cctype>

using namespace Qt::StringLiterals;

namespace {

constexpr int kContinue = 100;
constexpr int kHttpError = -1;
constexpr int kIppOk = 0;
constexpr int kIppForbidden = 0x0401;
constexpr int kIppNotFound = 0x0406;
constexpr int kIppNotPossible = 0x040C;
constexpr int kIppInternal = 0x0500;
constexpr int kJobProcessing = 5;
constexpr int kJobHeld = 4;
constexpr int kJobStopped = 6;
constexpr int kJobAborted = 8;
constexpr int kJobCompleted = 9;

// One queue "POS80" and the jobs in it. libcups' calls take no context, so the scheduler in use
// is a single one at a time.
struct FakeScheduler
{
    static inline FakeScheduler* current = nullptr;

    enum class Job { receiving, queued, gone };
    QMap<int, Job> jobs;
    QMap<int, QByteArray> documents;
    QStringList calls;
    int nextJob = 1;
    int lastStatus = kIppOk;
    bool failWrites = false;
    // What the scheduler answers to each cancel, in turn; the last one stays.
    QList<int> cancelAnswers{kIppOk};
    // The job-state each listing of the jobs reports for the last job, in turn; the last one
    // stays. -1: the scheduler does not answer the listing; 0: the job is not listed.
    QList<int> jobStates{kJobCompleted};
    int listings = 0;
    // The job's own connection is made; the one its cancel needs is refused.
    bool refuseOnceAJobExists = false;
    int connections = 0;

    FakeScheduler() { current = this; }
    ~FakeScheduler() { current = nullptr; }

    int leftInQueue() const
    {
        int n = 0;
        for (Job j : jobs)
            n += j != Job::gone;
        return n;
    }

    static CupsApi api()
    {
        CupsApi a;
        a.getDests2 = [](CupsApi::Http*, CupsDest** dests) {
            current->calls << u"list"_s;
            static char name[] = "POS80";
            static CupsDest one{name, nullptr, 1, 0, nullptr};
            *dests = &one;
            return 1;
        };
        a.freeDests = [](int, CupsDest*) {};
        a.createJob = [](CupsApi::Http*, const char*, const char*, int, CupsOption*) {
            const int id = current->nextJob++;
            current->jobs.insert(id, Job::receiving);
            current->calls << u"create %1"_s.arg(id);
            return id;
        };
        a.startDocument = [](CupsApi::Http*, const char*, int, const char*, const char*, int) { return kContinue; };
        a.writeRequestData = [](CupsApi::Http*, const char* data, size_t size) {
            if (current->failWrites) {
                current->lastStatus = kIppInternal;
                return kHttpError;
            }
            current->documents[current->nextJob - 1].append(data, qsizetype(size));
            return kContinue;
        };
        a.finishDocument = [](CupsApi::Http*, const char*) {
            current->jobs[current->nextJob - 1] = Job::queued;
            current->calls << u"finish"_s;
            return kIppOk;
        };
        a.cancelJob2 = [](CupsApi::Http*, const char*, int id, int) {
            QList<int>& answers = current->cancelAnswers;
            const int status = answers.size() > 1 ? answers.takeFirst() : answers.first();
            current->calls << u"cancel %1 -> %2"_s.arg(id).arg(status, 0, 16);
            // Not found and not possible: the scheduler had dropped or ended the job itself.
            if (status == kIppOk || status == kIppNotFound || status == kIppNotPossible)
                current->jobs[id] = Job::gone;
            current->lastStatus = status;
            return status;
        };
        a.getJobs2 = [](CupsApi::Http*, CupsJob** jobs, const char*, int, int) {
            ++current->listings;
            QList<int>& states = current->jobStates;
            const int state = states.size() > 1 ? states.takeFirst() : states.first();
            if (state < 0) {
                current->lastStatus = 0x0503;
                *jobs = nullptr;
                return -1;
            }
            // An earlier job of ours that printed long ago, and the last one.
            static CupsJob listed[2];
            listed[0] = CupsJob{};
            listed[0].id = 1000;
            listed[0].state = kJobCompleted;
            listed[1] = CupsJob{};
            listed[1].id = current->nextJob - 1;
            listed[1].state = state;
            *jobs = listed;
            return state == 0 ? 1 : 2;
        };
        a.freeJobs = [](int, CupsJob*) {};
        a.lastError = [] { return current->lastStatus; };
        a.lastErrorString = [] { return "Success"; };
        a.server = [] { return "localhost"; };
        a.ippPort = [] { return 631; };
        a.encryption = [] { return 0; };
        a.connect2 = [](const char*, int, void*, int, int, int, int, int*) -> CupsApi::Http* {
            if (current->refuseOnceAJobExists && !current->jobs.isEmpty())
                return nullptr;
            ++current->connections;
            return current;
        };
        a.setTimeout = [](CupsApi::Http*, double, int (*)(CupsApi::Http*, void*), void*) {};
        a.close = [](CupsApi::Http*) { --current->connections; };
        a.ok = true;
        return a;
    }
};

// No real pause between the looks at a job's state.
constexpr CupsJobWatch kQuickWatch{3, std::chrono::milliseconds(0)};

SpoolResult print(Spooler& spooler, const QByteArray& bytes)
{
    SpoolJobGuard guard;
    return runRawJob(spooler, u"POS80"_s, bytes, guard);
}

TEST(CupsSpooler, AReceiptGoesWholeAsOneFinishedJob)
{
    FakeScheduler scheduler;
    const CupsApi api = FakeScheduler::api();
    const auto spooler = makeCupsSpooler(api, kQuickWatch);
    QByteArray receipt;
    for (int i = 0; i < 40000; ++i)
        receipt.append(char(i * 7));

    EXPECT_EQ(print(*spooler, receipt).status, SpoolStatus::ok);
    EXPECT_EQ(scheduler.documents.value(1), receipt);
    EXPECT_EQ(scheduler.calls, (QStringList{u"list"_s, u"create 1"_s, u"finish"_s}));
    EXPECT_EQ(scheduler.connections, 0) << "every connection is closed again";
}

struct CancelCase
{
    const char* name;
    QList<int> answers; // the scheduler's answers to the cancels, in turn
    bool refuseConnections;
    SpoolStatus status;
    int leftInQueue;
};

void PrintTo(const CancelCase& c, std::ostream* os)
{
    *os << c.name;
}

class CupsCancel : public ::testing::TestWithParam<CancelCase>
{};

// cupsCancelJob2 answers with an IPP status, 0 when the job is gone: a cancelled job is no job
// left in the queue, and one the scheduler kept is.
TEST_P(CupsCancel, AFailedJobIsLeftOnlyWhenTheSchedulerKeptIt)
{
    const CancelCase& c = GetParam();
    FakeScheduler scheduler;
    scheduler.failWrites = true;
    scheduler.cancelAnswers = c.answers;
    scheduler.refuseOnceAJobExists = c.refuseConnections;
    const CupsApi api = FakeScheduler::api();
    const auto spooler = makeCupsSpooler(api, kQuickWatch);

    EXPECT_EQ(print(*spooler, "receipt").status, c.status);
    EXPECT_EQ(scheduler.leftInQueue(), c.leftInQueue);
    EXPECT_EQ(scheduler.connections, 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, CupsCancel,
                         ::testing::Values(CancelCase{"cancelled", {kIppOk}, false, SpoolStatus::failed, 0},
                                           CancelCase{"already gone", {kIppNotFound}, false, SpoolStatus::failed, 0},
                                           CancelCase{"already done", {kIppNotPossible}, false, SpoolStatus::failed, 0},
                                           CancelCase{"refused", {kIppForbidden}, false, SpoolStatus::left, 1},
                                           CancelCase{"not answered", {kIppInternal}, false, SpoolStatus::left, 1},
                                           CancelCase{"scheduler unreachable", {kIppOk}, true, SpoolStatus::left, 1}),
                         [](const ::testing::TestParamInfo<CancelCase>& i) {
                             std::string n = i.param.name;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

struct CompletionCase
{
    const char* name;
    QList<int> states; // what the scheduler reports of the job, look by look
    SpoolStatus status;
    int listings;
};

void PrintTo(const CompletionCase& c, std::ostream* os)
{
    *os << c.name;
}

class CupsCompletion : public ::testing::TestWithParam<CompletionCase>
{};

// A job the scheduler accepted is done only once it reports it completed or no longer holds it;
// one it holds, stops or still works on when the watch ends may print later, and one it cannot
// report on is unknown.
TEST_P(CupsCompletion, AJobIsDoneOnlyWhenTheSchedulerReportsItCompleted)
{
    const CompletionCase& c = GetParam();
    FakeScheduler scheduler;
    scheduler.jobStates = c.states;
    const CupsApi api = FakeScheduler::api();
    const auto spooler = makeCupsSpooler(api, kQuickWatch);

    EXPECT_EQ(print(*spooler, "receipt").status, c.status);
    EXPECT_EQ(scheduler.listings, c.listings);
    EXPECT_EQ(scheduler.connections, 0);
    EXPECT_EQ(scheduler.leftInQueue(), 1) << "a job that went whole is never cancelled";
}

INSTANTIATE_TEST_SUITE_P(
    States, CupsCompletion,
    ::testing::Values(
        CompletionCase{"completed", {kJobCompleted}, SpoolStatus::ok, 1},
        CompletionCase{
            "processing, then completed", {kJobProcessing, kJobProcessing, kJobCompleted}, SpoolStatus::ok, 3},
        CompletionCase{"processing throughout", {kJobProcessing}, SpoolStatus::pending, 3},
        CompletionCase{"held", {kJobHeld}, SpoolStatus::pending, 1},
        CompletionCase{"stopped", {kJobProcessing, kJobStopped}, SpoolStatus::pending, 2},
        CompletionCase{"aborted by the scheduler", {kJobAborted}, SpoolStatus::failed, 1},
        CompletionCase{"dropped from a scheduler without history", {kJobProcessing, 0}, SpoolStatus::ok, 2},
        CompletionCase{"scheduler stops answering", {kJobProcessing, -1}, SpoolStatus::left, 2}),
    [](const ::testing::TestParamInfo<CompletionCase>& i) {
        std::string n = i.param.name;
        std::replace_if(
            n.begin(), n.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return n;
    });

// A job that could not be cancelled is tried again before the next call, once, until it is gone.
TEST(CupsSpooler, AJobLeftBehindIsCancelledByTheNextCallAndThenForgotten)
{
    FakeScheduler scheduler;
    scheduler.failWrites = true;
    scheduler.cancelAnswers = {kIppInternal, kIppOk};
    const CupsApi api = FakeScheduler::api();
    const auto spooler = makeCupsSpooler(api, kQuickWatch);
    EXPECT_EQ(print(*spooler, "receipt").status, SpoolStatus::left);
    EXPECT_EQ(scheduler.leftInQueue(), 1);

    scheduler.calls.clear();
    EXPECT_TRUE(spooler->enumPrinters());
    EXPECT_EQ(scheduler.leftInQueue(), 0);
    scheduler.calls.clear();
    EXPECT_TRUE(spooler->enumPrinters());
    EXPECT_EQ(scheduler.calls, QStringList{u"list"_s}) << "a cancelled job is not cancelled again";
}

// Every entry of the table names a real libcups function: one misspelt name would leave the
// whole spooler unsupported on a machine that has CUPS.
TEST(CupsLibrary, ResolvesEveryEntryWhereLibcupsIsInstalled)
{
    QLibrary probe(u"cups"_s, 2);
    if (!probe.load())
        GTEST_SKIP() << "libcups is not installed here";
    EXPECT_TRUE(CupsApi::library().ok);
}

} // namespace

#endif
