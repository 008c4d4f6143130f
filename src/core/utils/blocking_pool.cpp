#include "core/utils/blocking_pool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// An idle thread ends after this long; the next call starts a new one.
constexpr auto kIdleEnd = std::chrono::seconds(30);

} // namespace

struct BlockingPool::State
{
    int maxThreads = 1;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    int threads = 0;
    int idle = 0;
    bool closed = false;

    // One thread's life: take jobs until the pool closes or nothing came for a while.
    static void serve(std::shared_ptr<State> s)
    {
        std::unique_lock lock(s->mutex);
        for (;;) {
            if (s->jobs.empty() && !s->closed) {
                ++s->idle;
                s->wake.wait_for(lock, kIdleEnd, [&] { return s->closed || !s->jobs.empty(); });
                --s->idle;
            }
            if (s->closed || s->jobs.empty()) {
                --s->threads;
                return;
            }
            std::function<void()> job = std::move(s->jobs.front());
            s->jobs.pop_front();
            lock.unlock();
            job();
            job = nullptr; // its captures go before the next wait
            lock.lock();
        }
    }
};

BlockingPool::BlockingPool(int maxThreads) : state_(std::make_shared<State>())
{
    state_->maxThreads = std::max(1, maxThreads);
}

BlockingPool::~BlockingPool()
{
    // Queued calls are dropped (their callers stop at their limit); running ones end on their own.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(state_->mutex);
        state_->closed = true;
        dropped.swap(state_->jobs);
    }
    state_->wake.notify_all();
}

void BlockingPool::post(std::function<void()> job)
{
    bool spawn = false;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->closed)
            return;
        state_->jobs.push_back(std::move(job));
        if (state_->idle < int(state_->jobs.size()) && state_->threads < state_->maxThreads) {
            ++state_->threads;
            spawn = true;
        }
    }
    if (spawn)
        std::thread(&State::serve, state_).detach();
    else
        state_->wake.notify_one();
}

int BlockingPool::busyThreads() const
{
    std::lock_guard lock(state_->mutex);
    return state_->threads - state_->idle;
}
