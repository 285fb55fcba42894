#pragma once
// The order of a worksheet's sixteen states, decided by its variant number alone, the same on
// every machine, compiler and release, so that a sheet printed again years later matches its key.
// The standard library's engines and distributions are not used: their results differ between
// implementations. Defined here, step by step:
//
//   SplitMix64, seeded with the variant: each draw adds 0x9E3779B97F4A7C15 to the state (mod 2^64)
//   and returns z ^ (z >> 31), where z = (s ^ (s >> 30)) * 0xBF58476D1CE4E5B9,
//   z = (z ^ (z >> 27)) * 0x94D049BB133111EB, all mod 2^64.
//   A draw below n: draws until one is below 2^64 - (2^64 mod n), then that mod n.
//   The order: the states 1 to 16 in a row; for i from 15 down to 1, swap places i and
//   (a draw below i + 1), places counted from 0. Number k on the sheet is the state at place k - 1.
#include <array>
#include <cstdint>

#include "velquiz/quizdata.h"

namespace vel::sheet {

constexpr int cFirstVariant = 1, cLastVariant = 9999;

class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    // Uniform in [0, n), n > 0, by rejection: no draw is favoured.
    std::uint64_t below(std::uint64_t n);

private:
    std::uint64_t state_;
};

// The states in the order numbered on the sheet: element k - 1 is the state numbered k.
using TSheetOrder = std::array<int, cNumStates>;
TSheetOrder VariantOrder(int variant);

} // namespace vel::sheet
