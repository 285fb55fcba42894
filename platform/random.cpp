/*
 * Hands out one shared generator and a millisecond clock read through a replaceable function
 * pointer.
 */
#include "platform/random.h"

#include <time.h>

namespace vel {

namespace {

std::uint32_t SystemTickCount()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u
                           + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    // Wraps to 0 after 2^32 ms, about 49.7 days.
    return static_cast<std::uint32_t>(ms);
}

TickSource tickSource = &SystemTickCount;

} // namespace

std::mt19937 &Random()
{
    // Default-seeded: until a caller seeds it, its sequence is the same in each run.
    static std::mt19937 generator;
    return generator;
}

std::uint32_t TickCount() { return tickSource(); }

void SetTickSource(TickSource source) { tickSource = source ? source : &SystemTickCount; }

} // namespace vel
