#pragma once
// The common main of the benchmark programs: the program's own application object on the
// offscreen platform, the build folder as working directory (the flags are looked up below it),
// five repetitions in random interleaving so that a path and its floor share the machine's load,
// and at the end a summary: each path against its floor as a ratio of the medians, or as an
// absolute figure against a limit.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

class QWidget;

namespace bench {

struct Summary {
    std::string label;
    std::string path;  // the benchmark measuring Velora's path
    std::string floor; // the benchmark measuring the floor; empty for an absolute figure
    double goal;       // the ratio aimed at (0: none), or for an absolute figure the limit in microseconds
    std::string counter = {}; // for an absolute figure: a counter of the path's, in place of its time
    std::string unit = "us";  // for an absolute figure: the unit of the counter and its limit
};

// Shows `window` to its first paint inside the timing, then hides it outside it: one opening.
void ShowOnce(benchmark::State &state, QWidget &window);

// Runs the benchmarks registered in the program and prints the summary. Returns 0 unless a
// benchmark failed to run: the figures report, they do not judge.
int Main(int argc, char **argv, const std::vector<Summary> &summaries);

} // namespace bench
