/*
 * Turns a variant number into a fixed order of the states: the number seeds the generator, whose
 * bounded draws drive one shuffling pass from the last place down.
 */
#include "velsheet/sheetvariant.h"

#include <utility>

namespace vel::sheet {

std::uint64_t SplitMix64::next()
{
    state_ += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t SplitMix64::below(std::uint64_t n)
{
    // 2^64 mod n, without 2^64: (2^64 - n) mod n.
    const std::uint64_t rest = (0 - n) % n;
    // With n = 3, rest is 1, so just the draw 2^64 - 1 is thrown back.
    for (;;)
        if (const std::uint64_t x = next(); rest == 0 || x < 0 - rest)
            return x % n;
}

TSheetOrder VariantOrder(int variant)
{
    TSheetOrder order{};
    for (int i = 0; i < cNumStates; ++i)
        order[std::size_t(i)] = i + 1;
    SplitMix64 draws(static_cast<std::uint64_t>(variant));
    for (int i = cNumStates - 1; i >= 1; --i)
        std::swap(order[std::size_t(i)], order[std::size_t(draws.below(std::uint64_t(i) + 1))]);
    return order;
}

} // namespace vel::sheet
