#pragma once
// The process's one pseudo-random generator, shared by the quiz and the flag picker, and the
// clock it is seeded from once, when the main window is created.
#include <cstdint>
#include <random>

namespace vel {

std::mt19937 &Random();

// The system's millisecond tick count, truncated to 32 bits; tests may put another clock in its
// place (nullptr restores the system's).
std::uint32_t TickCount();
using TickSource = std::uint32_t (*)();
void SetTickSource(TickSource source);

// A uniform draw from 1 to 16, a state or a picker cell. Every output of the generator is a
// uniform 32-bit value, so its top four bits are a uniform draw from 0 to 15.
inline int Random16()
{
    static_assert(std::mt19937::word_size == 32);
    constexpr int kBitsFor16 = 4;
    const std::uint32_t output = Random()();
    const int zeroTo15 = static_cast<int>(output >> (32 - kBitsFor16));
    return zeroTo15 + 1;
}

} // namespace vel
