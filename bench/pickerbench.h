#pragma once
// What the picker's benchmarks share: the two windows with the picker shown, and the floor they
// are measured against, plain libjpeg decoding the files a showing reads.
#include <QString>

#include <benchmark/benchmark.h>

#include <vector>

#include "velflags/velflags.h"
#include "velquiz/velquiz.h"

namespace bench {

// The windows as start-up creates them, the picker shown as when its button was pressed (but not
// modally, so that the benchmark keeps the control).
struct ShownPicker {
    TfVelQuiz quiz;
    TfVelFlags flags{&quiz};
    ShownPicker();
};

// The least a picker can do, timed over the iterations of `state`: each file read and decoded by
// libjpeg at full size, in its own output format, into a buffer of its own, one after the other.
// The files are known to be good.
void DecodeWithLibjpeg(benchmark::State &state, const std::vector<QString> &files);

} // namespace bench
