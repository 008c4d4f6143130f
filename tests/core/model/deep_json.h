#pragma once

#include <QByteArray>
#include <QThread>
#include <functional>
#include <memory>

// Deeply nested JSON texts, and a thread with a small stack to handle them on: anything that
// recurses once per level of a tree overflows it at once.
class DeepJson
{
public:
    // The depth that crashed the program on a main thread's stack.
    static constexpr int kCrashDepth = 50'000;

    static QByteArray lists(int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); }

    static QByteArray maps(int depth)
    {
        QByteArray out;
        out.reserve(qsizetype(depth) * 6 + 1);
        for (int i = 0; i < depth; ++i)
            out += "{\"a\":";
        out += '0';
        out += QByteArray(depth, '}');
        return out;
    }

    // Runs f to its end on a thread with a 256 KB stack.
    static void onSmallStack(const std::function<void()>& f)
    {
        std::unique_ptr<QThread> thread(QThread::create(f));
        thread->setStackSize(256 * 1024);
        thread->start();
        thread->wait();
    }
};
