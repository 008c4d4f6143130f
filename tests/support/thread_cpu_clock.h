#pragma once

#include <ctime>

// Processor time this thread has used since the clock was made. Unlike wall time it does not grow
// while a loaded machine keeps the thread waiting, so a bound on it holds on shared runners.
class ThreadCpuClock
{
public:
    ThreadCpuClock() : start_(now()) {}
    double elapsedMs() const { return now() - start_; }

private:
    static double now()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1.0e6;
    }
    double start_;
};
