#include "core/net/answer_parse.h"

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
    static QThreadPool* readers = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        p->setObjectName(QStringLiteral("answer-readers"));
        return p;
    }();
    return *readers;
}

std::atomic<int> offThread{0};

} // namespace

QCoro::Task<std::optional<Json>> parse(QByteArray body)
{
    if (body.size() < kOffThreadBytes)
        co_return Json::parse(QByteArrayView(body));
    ++offThread;
    QFuture<std::optional<Json>> reading =
        QtConcurrent::run(&pool(), [body]() -> std::optional<Json> { return Json::parse(QByteArrayView(body)); });
    co_return co_await reading;
}

QCoro::Task<void> runOffThread(std::function<void()> work)
{
    ++offThread;
    QFuture<void> running = QtConcurrent::run(&pool(), std::move(work));
    co_await running;
}

int offThreadCount()
{
    return offThread.load();
}

} // namespace AnswerParse
