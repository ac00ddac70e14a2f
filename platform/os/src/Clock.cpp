#include "os.h"

#include <time.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define OS_HAS_TIME_STAMP_COUNTER 1
#endif

namespace os {

namespace {
constexpr std::int64_t kNanosecondsPerSecond = 1000000000;

// Whether the time-stamp counter ticks at one rate in every power state (the invariant
// time-stamp counter of the processor's extended features).
bool HasInvariantTimeStampCounter()
{
#ifdef OS_HAS_TIME_STAMP_COUNTER
    unsigned a = 0, b = 0, c = 0, d = 0;
    // One compiler's header answers the highest leaf as unsigned, another's as int.
    if (static_cast<unsigned>(__get_cpuid_max(0x80000000u, nullptr)) < 0x80000007u)
        return false;
    if (!__get_cpuid(0x80000007u, &a, &b, &c, &d))
        return false;
    return (d & (1u << 8)) != 0;
#else
    return false;
#endif
}

// Both counters read together when the process started: the cycle counter's rate is measured
// from here.
struct CycleBase {
    std::uint64_t ticks = ReadCycleCounter();
    std::int64_t nanoseconds = QueryPerformanceCounter();
};

// Set before the base is read: both are made in this order when the library is loaded.
const bool s_timeStampCounter = HasInvariantTimeStampCounter();
const CycleBase s_cycleBase;

}  // namespace

std::int64_t QueryPerformanceCounter()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

std::int64_t QueryPerformanceFrequency() { return kNanosecondsPerSecond; }

std::uint64_t ReadCycleCounter()
{
#ifdef OS_HAS_TIME_STAMP_COUNTER
    if (s_timeStampCounter)
        return __rdtsc();
#endif
    return static_cast<std::uint64_t>(QueryPerformanceCounter());
}

double CycleCountToSeconds(std::uint64_t ticks)
{
    if (!s_timeStampCounter)
        return static_cast<double>(ticks) / static_cast<double>(kNanosecondsPerSecond);
    const std::uint64_t nowTicks = ReadCycleCounter();
    const std::int64_t nowNanoseconds = QueryPerformanceCounter();
    const double elapsedTicks = static_cast<double>(nowTicks - s_cycleBase.ticks);
    const double elapsedNanoseconds = static_cast<double>(nowNanoseconds - s_cycleBase.nanoseconds);
    if (elapsedTicks <= 0.0 || elapsedNanoseconds <= 0.0)
        return 0.0;
    return static_cast<double>(ticks) * elapsedNanoseconds / elapsedTicks /
           static_cast<double>(kNanosecondsPerSecond);
}

}  // namespace os
