/*
 * Runs the Windows spooler code against a fake print service that can refuse, fail or hang, and
 * checks the message the cashier would read. ScriptedSpooler overrides the calls of FakeSpooler; a
 * test sets its fields first and then goes through runRawJob, Win32Spooler or UsbPrintTransport,
 * whose pool threads end up in those overrides. The hold flag and the call log are shared between
 * the test thread and the pool threads, guarded by the fake's mutex once calls are running. A
 * stalled test has to release the fake before it ends, or the pool threads stay blocked. The last
 * part reads the program's own sources and looks for uses of Qt's global thread pool.
 */
#include "core/print/print_exception.h"
#include "core/print/windows/usb_print_transport.h"
#include "core/print/windows/win32_spooler.h"
#include "core/utils/blocking_pool.h"
#include "print_test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono;

namespace {

// A spooler that answers as the test scripts it: the printer's state, calls that fail, and calls
// that hang until released, as a stopped print service hangs them.
class ScriptedSpooler : public FakeSpooler
{
public:
    PrinterState state = PrinterState::ready;
    // Zero lets calls through; any other value makes openPrinter and enumPrinters fail with it as
    // the error.
    quint32 openError = 0;
    QString errorText;
    bool failWrite = false;
    bool abortWorks = true;
    // Drives two answers at once: endDoc reports failure and jobLeft says that the job is still
    // there.
    bool endDocLeavesJob = false;
    // Used only with endDocLeavesJob. The default leads to SpoolStatus::left, while kJobPending
    // leads to SpoolStatus::pending.
    quint32 endDocError = 31;
    // Set by the test before the first call is handed to a pool thread, and cleared under the
    // mutex by releaseCalls.
    bool holdCalls = false;
    // Number of threads inside block() at this moment; read and written under the mutex.
    int stuck = 0;

    // Each call passes through here, held or not: without a hold the predicate is true at once and
    // the call goes straight on. With a hold the thread sleeps until releaseCalls clears the flag.
    void block()
    {
        std::unique_lock lock(m);
        ++stuck;
        // Wakes waitStuck, which sleeps on the same condition variable as the held calls. That
        // sharing is why notify_all is used: notify_one might wake a held call and leave the test
        // waiting.
        cv.notify_all();
        // The wait gives up the mutex while it sleeps, so a second pool thread can come in and be
        // counted, and releaseCalls can take the lock.
        cv.wait(lock, [this] { return !holdCalls; });
        --stuck;
    }
    void releaseCalls()
    {
        std::lock_guard lock(m);
        holdCalls = false;
        cv.notify_all();
    }
    // Returns false if fewer than n calls are blocked after five seconds, so a broken test fails
    // instead of hanging.
    bool waitStuck(int n)
    {
        std::unique_lock lock(m);
        return cv.wait_for(lock, seconds(5), [&] { return stuck >= n; });
    }

    std::optional<Handle> openPrinter(const QString& name) override
    {
        block();
        if (openError) {
            // The base class is skipped on this path, so the attempt is logged here; the expected
            // calls of a refused open are then just "open", with no "close" because no handle was
            // given out.
            log(u"open"_s);
            error = openError;
            return std::nullopt;
        }
        return FakeSpooler::openPrinter(name);
    }
    std::optional<QStringList> enumPrinters() override
    {
        block();
        // Shares openError with openPrinter, so one setting makes the whole service unavailable to
        // both. Nothing is logged here.
        if (openError) {
            error = openError;
            return std::nullopt;
        }
        return FakeSpooler::enumPrinters();
    }
    std::optional<qint64> writePrinter(Handle h, const char* data, qint64 size) override
    {
        if (failWrite) {
            error = 31;
            return std::nullopt;
        }
        return FakeSpooler::writePrinter(h, data, size);
    }
    // The base class runs first so that "endDoc" is in the log even when the scripted answer is a
    // failure.
    bool endDoc(Handle h) override
    {
        FakeSpooler::endDoc(h);
        if (endDocLeavesJob)
            error = endDocError;
        return !endDocLeavesJob;
    }
    // The abort is logged whether or not it is said to work, so both failed-job cases expect the
    // same kAborted list and differ only in status and message.
    bool abortPrinter(Handle h) override
    {
        FakeSpooler::abortPrinter(h);
        return abortWorks;
    }
    PrinterState printerState(Handle) override { return state; }
    bool jobLeft(Handle) override { return endDocLeavesJob; }
    QString lastErrorText() override { return errorText; }
};

// One scripted answer of the print service: how to set the fake, the status runRawJob must return,
// the exact calls in order, and the message.
struct OutcomeCase
{
    const char* name;
    std::function<void(ScriptedSpooler&)> script;
    SpoolStatus status;
    QStringList calls;
    // A function and not a string, because the cases are built before the test body selects
    // English; the text has to be made when the test asks for it.
    std::function<QString()> message;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const OutcomeCase& c, std::ostream* os)
{
    *os << c.name;
}

class SpoolerOutcomes : public ::testing::TestWithParam<OutcomeCase>
{};

// Each answer of the print service reaches the cashier as its own message, and a printer that
// would only hold the job gets none.
TEST_P(SpoolerOutcomes, EachAnswerOfThePrintServiceHasItsOwnMessage)
{
    const OutcomeCase& c = GetParam();
    useLanguage(S::Kind::En);
    auto fake = std::make_shared<ScriptedSpooler>();
    c.script(*fake);
    SpoolJobGuard guard;
    // The first run calls runRawJob directly on the test's thread, so status and call order can be
    // checked without a pool or a time limit in between.
    EXPECT_EQ(runRawJob(*fake, u"POS-80"_s, QByteArray(100, 'x'), guard).status, c.status);
    EXPECT_EQ(fake->calls, c.calls);

    fake->calls.clear();
    // The second run goes through the pool with the same fake. The script is still in force, so
    // the same answer comes back, this time as the message of the exception.
    Win32Spooler spooler(fake, std::make_shared<BlockingPool>(1));
    EXPECT_EQ(printFailure(spooler.sendRaw(u"POS-80"_s, QByteArray(100, 'x'))), c.message());
    // The language is shared by all tests of the program, so each test that changes it puts
    // Chinese back. EXPECT checks do not return, so a failed one still reaches this line.
    useLanguage(S::Kind::Zh);
}

// The printer's state is asked through an open handle, so a paused or rejecting printer is opened
// and closed with no startDoc between.
const QStringList kOpened{u"open"_s, u"close"_s};
// After a failed write the abort takes the place of endPage and endDoc, and the handle is still
// closed.
const QStringList kAborted{u"open"_s, u"startDoc Mercavo RAW"_s, u"startPage"_s, u"abort"_s, u"close"_s};

INSTANTIATE_TEST_SUITE_P(
    Cases, SpoolerOutcomes,
    ::testing::Values(
        OutcomeCase{"paused printer gets no job", [](ScriptedSpooler& s) { s.state = PrinterState::paused; },
                    SpoolStatus::paused, kOpened, &Win32Spooler::pausedMessage},
        OutcomeCase{"rejecting printer gets no job", [](ScriptedSpooler& s) { s.state = PrinterState::rejecting; },
                    SpoolStatus::rejecting, kOpened, &Win32Spooler::rejectingMessage},
        OutcomeCase{"print service not running",
                    [](ScriptedSpooler& s) {
                        s.openError = Spooler::kServiceUnavailable;
                        s.errorText = u"Connection refused"_s;
                    },
                    SpoolStatus::unavailable, QStringList{u"open"_s},
                    [] {
                        return u"The system print service is unavailable (the print service is not running). Check "
                               u"the print service and try again"_s;
                    }},
        OutcomeCase{"print service stopped, in the system's words",
                    [](ScriptedSpooler& s) {
                        s.openError = Spooler::kServiceUnavailable;
                        // Other words than the case before but the same expected message: both
                        // texts are recognised and give the same reason in brackets.
                        s.errorText = u"Host is down"_s;
                    },
                    SpoolStatus::unavailable, QStringList{u"open"_s},
                    [] {
                        return u"The system print service is unavailable (the print service is not running). Check "
                               u"the print service and try again"_s;
                    }},
        OutcomeCase{"print service that gave no answer",
                    [](ScriptedSpooler& s) {
                        s.openError = Spooler::kServiceUnavailable;
                        // An error text that says "Success" tells the cashier nothing, so it must
                        // read as a service that did not answer.
                        s.errorText = u"Success"_s;
                    },
                    SpoolStatus::unavailable, QStringList{u"open"_s}, &Win32Spooler::notAnsweringMessage},
        OutcomeCase{"print service failing in words of its own",
                    [](ScriptedSpooler& s) {
                        s.openError = Spooler::kServiceUnavailable;
                        // Words that are not recognised are passed on as they are, on a "Details"
                        // line under the general message.
                        s.errorText = u"Scheduler quota exceeded"_s;
                    },
                    SpoolStatus::unavailable, QStringList{u"open"_s},
                    [] {
                        return u"The system print service is unavailable. Check the print service and try again\n"
                               u"Details: Scheduler quota exceeded"_s;
                    }},
        OutcomeCase{
            "job queued whole but not reported printed",
            [](ScriptedSpooler& s) {
                s.endDocLeavesJob = true;
                // This case and the last one make the same calls and both fail in endDoc. The
                // error code alone decides between a job still waiting to print and one left in
                // the queue.
                s.endDocError = Spooler::kJobPending;
            },
            SpoolStatus::pending,
            QStringList{u"open"_s, u"startDoc Mercavo RAW"_s, u"startPage"_s, u"endPage"_s, u"endDoc"_s, u"close"_s},
            &Win32Spooler::pendingMessage},
        OutcomeCase{"failed job taken back out of the queue", [](ScriptedSpooler& s) { s.failWrite = true; },
                    SpoolStatus::failed, kAborted, &Win32Spooler::sendFailedMessage},
        OutcomeCase{"failed job that stays queued",
                    [](ScriptedSpooler& s) {
                        s.failWrite = true;
                        // The write fails as in the case before, but the abort fails too, so the
                        // job may still print and the cashier needs the other message.
                        s.abortWorks = false;
                    },
                    SpoolStatus::left, kAborted, &Win32Spooler::leftInQueueMessage},
        OutcomeCase{
            "job whose end was not confirmed", [](ScriptedSpooler& s) { s.endDocLeavesJob = true; }, SpoolStatus::left,
            QStringList{u"open"_s, u"startDoc Mercavo RAW"_s, u"startPage"_s, u"endPage"_s, u"endDoc"_s, u"close"_s},
            &Win32Spooler::leftInQueueMessage}));

struct ServiceWordsCase
{
    const char* words;
    S::Kind language;
    QString message;
};

// The system names its failure in its own language; the cashier reads it in the program's, and a
// service that gave no answer reads the same as one that hung past the limit.
TEST(ServiceFailureText, TheSystemsWordsAreShownInTheProgramsLanguage)
{
    // Recognised words are replaced by a translated reason, for example "Forbidden" by "no
    // permission to use the print service". "Unknown quirk" is not recognised and is kept
    // untranslated after the details label.
    const ServiceWordsCase cases[] = {
        {"Host is down", S::Kind::Zh, u"系统打印服务不可用（打印服务未运行），请检查打印服务后重试"_s},
        {"Connection refused", S::Kind::ZhHant, u"系統列印服務無法使用（列印服務未執行），請檢查列印服務後重試"_s},
        {"No route to host", S::Kind::Zh,
         u"系统打印服务不可用（无法连接到打印服务所在的电脑），请检查打印服务后重试"_s},
        {"Forbidden", S::Kind::En,
         u"The system print service is unavailable (no permission to use the print service). Check the print "
         u"service and try again"_s},
        {"Unknown quirk", S::Kind::Zh, u"系统打印服务不可用，请检查打印服务后重试\n详情：Unknown quirk"_s},
        {"", S::Kind::Zh, u"系统打印服务没有响应，请检查打印服务后重试"_s},
        {"Connection timed out", S::Kind::Zh, u"系统打印服务没有响应，请检查打印服务后重试"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        // Set for each row, since serviceFailedMessage picks its language when it is called.
        useLanguage(c.language);
        EXPECT_EQ(Win32Spooler::serviceFailedMessage(QString::fromUtf8(c.words)), c.message);
    }
    useLanguage(S::Kind::Zh);
}

// One call that hangs, and the message it must end with. The call is a coroutine that takes the
// spooler by reference and captures nothing, so the spooler has to outlive it; the test body holds
// it until the end.
struct StallCase
{
    const char* name;
    bool holdWrites; // else the print service does not answer at all
    std::function<QCoro::Task<void>(const std::shared_ptr<Win32Spooler>&)> call;
    std::function<QString()> message;
};

void PrintTo(const StallCase& c, std::ostream* os)
{
    *os << c.name;
}

class StalledSpooler : public ::testing::TestWithParam<StallCase>
{};

// A print service that hangs never holds the event loop: every call ends at its limit with its
// message while a 10 ms timer keeps firing, and what the stuck call does later changes nothing.
TEST_P(StalledSpooler, EveryCallEndsAtItsLimitWhileTheEventLoopTurns)
{
    const StallCase& c = GetParam();
    useLanguage(S::Kind::En);
    auto fake = std::make_shared<ScriptedSpooler>();
    // The fake and the spooler are shared pointers, and the pool belongs to this spooler, so a
    // hung call takes no thread from other tests.
    auto spooler = std::make_shared<Win32Spooler>(fake, std::make_shared<BlockingPool>(2));
    constexpr milliseconds kLimit{200};
    // All three limits are equal, so the same time bounds fit whichever of them ends the call.
    spooler->sendLimit = spooler->listLimit = spooler->openLimit = kLimit;
    if (c.holdWrites)
        fake->holdWrites = true;
    else
        fake->holdCalls = true;

    Heartbeat heartbeat;
    heartbeat.startMeasuring();
    QElapsedTimer clock;
    clock.start();
    // printFailure returns the message of the failure, or "<no failure>" for a call that ended
    // well, so a call that wrongly succeeds shows up here as well.
    EXPECT_EQ(printFailure(c.call(spooler)), c.message());
    const qint64 elapsed = clock.elapsed();
    heartbeat.stopMeasuring();
    // With a limit of 200 ms the call has to take between 180 and 1200 ms: sooner means it failed
    // for another reason than the limit, later means the limit did not end it.
    EXPECT_GE(elapsed, kLimit.count() - 20);
    EXPECT_LE(elapsed, kLimit.count() + 1000);
    // Five periods of the 10 ms timer. A call that blocked the event loop until its limit would
    // leave a gap of about 200 ms.
    EXPECT_LE(heartbeat.longestGap(), 50);

    // Once the service wakes, the abandoned job is aborted, never finished.
    fake->release();
    // Both holds are released whichever one the case used, as no thread may stay blocked when the
    // pool goes away.
    fake->releaseCalls();
    spin(milliseconds(100));
    // The pool threads may still be writing to the call log, so it is read under the fake's mutex.
    std::lock_guard lock(fake->m);
    EXPECT_FALSE(fake->calls.contains(u"endDoc"_s)) << fake->calls.join(u", "_s).toStdString();
    // Both or neither: a listing starts no document and needs no abort, while a job that got as
    // far as startDoc must have been aborted.
    EXPECT_EQ(fake->calls.contains(u"startDoc Mercavo RAW"_s), fake->calls.contains(u"abort"_s));
    useLanguage(S::Kind::Zh);
}

INSTANTIATE_TEST_SUITE_P(Cases, StalledSpooler,
                         ::testing::Values(StallCase{"listing printers", false,
                                                     [](const std::shared_ptr<Win32Spooler>& s) -> QCoro::Task<void> {
                                                         co_await s->listPrinters();
                                                     },
                                                     &Win32Spooler::notAnsweringMessage},
                                           StallCase{"checking the printer", false,
                                                     [](const std::shared_ptr<Win32Spooler>& s) -> QCoro::Task<void> {
                                                         // The transport lives in the coroutine's frame, so
                                                         // it stays alive while prepare is waiting.
                                                         UsbPrintTransport transport(s, u"POS-80"_s);
                                                         co_await transport.prepare();
                                                     },
                                                     &Win32Spooler::notAnsweringMessage},
                                           StallCase{"a job the service never opens", false,
                                                     [](const std::shared_ptr<Win32Spooler>& s) -> QCoro::Task<void> {
                                                         // The same job as in the next case, stuck at another
                                                         // place: here the printer is never opened, so the
                                                         // service is said not to answer. Stuck in a write,
                                                         // the message is that sending failed.
                                                         co_await s->sendRaw(u"POS-80"_s, QByteArray(40000, 'x'));
                                                     },
                                                     &Win32Spooler::notAnsweringMessage},
                                           StallCase{"a job stuck while it is written", true,
                                                     [](const std::shared_ptr<Win32Spooler>& s) -> QCoro::Task<void> {
                                                         co_await s->sendRaw(u"POS-80"_s, QByteArray(40000, 'x'));
                                                     },
                                                     &Win32Spooler::sendFailedMessage}));

// Two threads and four calls: the held calls fill both threads, and the rest can end only because
// their limit also runs while they wait for a thread.
TEST(StalledSpoolerPool, StuckCallsHoldOnlyTheSpoolersThreadsAndLaterCallsStillEndInTime)
{
    useLanguage(S::Kind::En);
    auto fake = std::make_shared<ScriptedSpooler>();
    auto spooler = std::make_shared<Win32Spooler>(fake, std::make_shared<BlockingPool>(2));
    spooler->listLimit = milliseconds(100);
    // Set before the first call, while no pool thread uses the fake yet.
    fake->holdCalls = true;
    // More taps on refresh than the spooler has threads: each one still ends at its limit.
    for (int tap = 0; tap < 4; ++tap)
        EXPECT_EQ(printFailure(spooler->listPrinters()), Win32Spooler::notAnsweringMessage()) << tap;
    // Shows that the calls really were stuck in the service, one on each of the two threads, and
    // did not fail for some other reason.
    EXPECT_TRUE(fake->waitStuck(2));
    fake->releaseCalls();
    // The last call may have to wait until the threads are done with the abandoned ones, so it
    // gets far more than 100 ms.
    spooler->listLimit = seconds(5);
    EXPECT_EQ(awaitTask(spooler->listPrinters()), QStringList{u"POS-80"_s});
    useLanguage(S::Kind::Zh);
}

// --- nothing of printing or settings runs on Qt's global pool ---------------------------------

// Lines that put work on the pool Qt paints with.
QStringList globalPoolUses(const QString& source)
{
    static const QRegularExpression use(
        uR"((QThreadPool::globalInstance|QtConcurrent::|#\s*include\s*<QtConcurrent))"_s);
    QStringList found;
    const QStringList lines = source.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Only the part before the first "//" is searched, so a comment that mentions QtConcurrent
        // does not count.
        const QString code = lines[i].section(u"//"_s, 0, 0);
        // A line counts once however many matches it has. The result holds the line's number,
        // counted from 1, and its text: the fourth source of the test below gives "1: #include
        // <QtConcurrent>" and "2: QtConcurrent::mapped(list, fn);".
        if (use.match(code).hasMatch())
            found << QString::number(i + 1) + u": "_s + lines[i].trimmed();
    }
    return found;
}

TEST(GlobalPoolScan, FindsEveryWayOntoTheGlobalPool)
{
    // The rows with 0 matter as much as the others: a pool of one's own and a mention in a comment
    // must pass, or the scan of the real sources would raise false alarms.
    const struct
    {
        const char* source;
        int uses;
    } cases[] = {
        {"auto f = QtConcurrent::run([] { return 1; });", 1},
        {"QThreadPool::globalInstance()->start(job);", 1},
        {"#include <QtConcurrent/QtConcurrentRun>", 1},
        {"#include <QtConcurrent>\nQtConcurrent::mapped(list, fn);", 2},
        {"// QtConcurrent::run would freeze painting", 0},
        {"auto call = pool().run([] { return 1; });", 0},
        {"QThreadPool own; own.start(job);", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(globalPoolUses(QString::fromUtf8(c.source)).size(), c.uses);
    }
}

TEST(GlobalPoolScan, PrintingSettingsAndPictureWorkKeepOffTheGlobalPool)
{
    QStringList found;
    int files = 0;
    for (const char* folder : {"/src/core/print", "/src/core/storage", "/src/core/platform"}) {
        const QString root = QStringLiteral(TESSARO_SOURCE_DIR) + QString::fromUtf8(folder);
        QDirIterator it(root, {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            // A file that cannot be read ends the test; skipping it would let its uses go unseen.
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            ++files;
            for (const QString& use : globalPoolUses(QString::fromUtf8(f.readAll())))
                found << QDir(QStringLiteral(TESSARO_SOURCE_DIR)).relativeFilePath(path) + u":"_s + use;
        }
    }
    // A wrong source folder would yield no files and so no uses, and the check below would pass
    // without having read anything. The count rules that out.
    EXPECT_GT(files, 50);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

} // namespace
