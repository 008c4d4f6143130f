#pragma once

// A loopback business server on a thread of its own, for benches that time what the window's
// thread does with an answer: the answers are built and encoded there before the timed steps, so
// neither building nor writing them is counted as the program's work.

#include "bench_server.h"
#include "server/loopback_server.h"

#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QThread>

#include <functional>
#include <memory>

namespace bench {

class ThreadedServer
{
public:
    // The answer to one page of a list.
    using PageAnswer = std::function<Json(qint64 page)>;

    ThreadedServer()
    {
        context_.moveToThread(&thread_);
        thread_.start();
        onServerThread([this] {
            server_ = new LoopbackServer;
            server_->setSecret(kSecret);
            server_->setRecording(false);
            server_->start();
            baseUrl_ = server_->baseUrl();
        });
        useServer(baseUrl_);
    }
    ~ThreadedServer()
    {
        onServerThread([this] { delete server_; });
        thread_.quit();
        thread_.wait();
    }
    ThreadedServer(const ThreadedServer&) = delete;
    ThreadedServer& operator=(const ThreadedServer&) = delete;

    // From now on the code is answered with `answer` of the request's "PN". Pages 1 to `ready` are
    // built and encoded at once, the others when asked for (on the server's thread either way).
    void serve(const QString& code, PageAnswer answer, int ready = 0)
    {
        onServerThread([this, code, answer = std::move(answer), ready] {
            auto built = std::make_shared<QHash<qint64, LoopbackReply>>();
            for (qint64 page = 1; page <= ready; ++page)
                built->insert(page, LoopbackReply::ok(answer(page)));
            server_->on(code, [built, answer](const LoopbackRequest& r) {
                const qint64 page = qMax<qint64>(1, r.param(QStringLiteral("PN")).toLongLong());
                const auto it = built->constFind(page);
                return it != built->constEnd() ? *it : LoopbackReply::ok(answer(page));
            });
        });
    }
    // Answers the code with an empty success.
    void serveEmpty(const QString& code)
    {
        onServerThread([this, code] { server_->on(code, [](const LoopbackRequest&) { return LoopbackReply::ok(); }); });
    }
    void clear()
    {
        onServerThread([this] { server_->clearHandlers(); });
    }

    // Tells `watcher` the steps of every request, on the server's thread.
    void watch(LoopbackServer::StepWatcher watcher)
    {
        onServerThread([this, watcher = std::move(watcher)] { server_->setStepWatcher(watcher); });
    }

    QString baseUrl() const { return baseUrl_; }

private:
    void onServerThread(const std::function<void()>& work)
    {
        QMetaObject::invokeMethod(&context_, work, Qt::BlockingQueuedConnection);
    }

    QThread thread_;
    QObject context_;
    LoopbackServer* server_ = nullptr;
    QString baseUrl_;
};

} // namespace bench
