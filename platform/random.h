#pragma once
// The process's one pseudo-random generator, shared by the quiz and the flag picker.
#include <cstdint>
#include <random>

namespace vel {

std::mt19937 &Random();

// The system's millisecond tick count, truncated to 32 bits.
std::uint32_t TickCount();

// A uniform draw from 1 to 16: the top four bits of one 32-bit output, plus one.
inline int Random16() { return static_cast<int>(Random()() >> 28) + 1; }

} // namespace vel
