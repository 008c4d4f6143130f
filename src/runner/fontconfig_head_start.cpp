#include "runner/fontconfig_head_start.h"

#include <mutex>
#include <thread>

#if defined(__linux__)
#include <fontconfig/fontconfig.h>
#endif

namespace {

std::mutex& guard()
{
    static std::mutex m;
    return m;
}

std::thread& reading()
{
    static std::thread t;
    return t;
}

} // namespace

void StartFontconfigHeadStart()
{
#if defined(__linux__)
    const std::lock_guard lock(guard());
    if (!reading().joinable())
        reading() = std::thread([] { FcInit(); });
#endif
}

void AwaitFontconfigHeadStart()
{
    // Two first callers of FcInit would each read the whole configuration; the font list waits
    // here so that Qt's own call finds it read.
    const std::lock_guard lock(guard());
    if (reading().joinable())
        reading().join();
}
