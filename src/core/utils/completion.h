#pragma once

#include <QObject>
#include <exception>
#include <memory>
#include <qcoro/qcorotask.h>

// A one-shot completion that coroutines can await: finished once, with an optional failure.
// Shared by pointer, so a waiter keeps it alive however long the finishing side takes.
class Completion : public QObject
{
    Q_OBJECT
public:
    bool isDone() const { return done_; }
    std::exception_ptr error() const { return error_; }
    void finish(std::exception_ptr error = nullptr);
    // Resumes once the completion has finished; rethrows its failure when `rethrow`.
    static QCoro::Task<void> wait(const std::shared_ptr<Completion>& completion, bool rethrow = true);

signals:
    void finished();

private:
    bool done_ = false;
    std::exception_ptr error_;
};
