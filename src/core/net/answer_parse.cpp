/*
 * Reads JSON answers into values, on the calling coroutine's thread when short and on a small
 * private thread pool when long, and runs other work on that same pool. Both coroutines suspend
 * while the pool works. Each stage is reported to an optional watcher held in an atomic, as is the
 * count of jobs handed over.
 */
#include "core/net/answer_parse.h"

#include "core/model/json_halves.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <atomic>

namespace AnswerParse {

namespace {

// A pool of its own: Qt paints with the global pool, which a long read must not occupy.
QThreadPool& pool()
{
    // Never deleted, so no pool destructor waits at exit for a read still running.
    static QThreadPool* readers = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        p->setObjectName(QStringLiteral("answer-readers"));
        return p;
    }();
    return *readers;
}

std::atomic<int> offThread{0};
std::atomic<StepWatcher> watcher{nullptr};

void note(Step step, qsizetype bytes)
{
    // Loaded once into a local: a watcher cleared between the check and the call cannot become a
    // null call.
    if (const StepWatcher w = watcher.load(std::memory_order_relaxed))
        w(step, bytes);
}

} // namespace

namespace {

std::optional<Json> parseNoted(const QByteArray& body)
{
    note(Step::ParseBegun, body.size());
    // The pool's other thread reads the second half of a long answer.
    const JsonHalves::Alongside alongside = [](std::function<void()> work) {
        const QFuture<void> started = QtConcurrent::run(&pool(), std::move(work));
    };
    std::optional<Json> read = JsonHalves::parse(QByteArrayView(body), alongside);
    note(Step::Parsed, body.size());
    return read;
}

} // namespace

QCoro::Task<std::optional<Json>> parse(QByteArray body)
{
    note(Step::Asked, body.size());
    // With the limit at 262,144 bytes, a body of 262,143 is read right here and one of 262,144
    // goes to the pool.
    if (body.size() < kOffThreadBytes) {
        std::optional<Json> read = parseNoted(body);
        note(Step::ParseHanded, body.size());
        co_return read;
    }
    ++offThread;
    // The lambda's own QByteArray shares the bytes and keeps them alive without copying them.
    QFuture<std::optional<Json>> reading =
        QtConcurrent::run(&pool(), [body]() -> std::optional<Json> { return parseNoted(body); });
    std::optional<Json> read = co_await reading;
    note(Step::ParseHanded, body.size());
    co_return read;
}

QCoro::Task<void> runOffThread(std::function<void()> work)
{
    ++offThread;
    QFuture<void> running = QtConcurrent::run(&pool(), [work = std::move(work)] {
        note(Step::WorkBegun, 0);
        work();
        note(Step::WorkDone, 0);
    });
    co_await running;
    note(Step::WorkHanded, 0);
}

void setStepWatcher(StepWatcher w)
{
    watcher.store(w);
}

int offThreadCount()
{
    return offThread.load();
}

} // namespace AnswerParse
