// What the start-up yardsticks print when their first frame is painted, as the program does: the
// monotonic time and the peak memory so far.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cstdio>
#include <ctime>

// Kept out of line: the instruction count of start-up is cut where it is first called.
[[gnu::noinline]] inline long long peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

inline void reportFirstFrame()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "first-frame-monotonic-ms=%lld peak-rss-kib=%lld\n",
                 static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000, peakResidentKiB());
}
