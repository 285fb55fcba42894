// Window creation: TfVelQuiz and TfVelFlags created as start-up creates them (the layouts, the
// design, FormCreate with the derivation of the answer tables, SetupQuiz, ResetQuiz) against the
// same widgets built in code with no logic. Each iteration creates and destroys both windows.
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <cstdlib>
#include <cstring>

#include "platform/velapplication.h"

#include "bench/barewidgets.h"
#include "bench/benchmain.h"
#include "app/windows.h"

namespace {

void BM_WindowsCreate(benchmark::State &state)
{
    for (auto _ : state) {
        VelWindows windows;
        benchmark::DoNotOptimize(windows.flags.cell(cNumStates));
    }
}
BENCHMARK(BM_WindowsCreate)->Unit(benchmark::kMicrosecond);

void BM_WindowsFloorCreate(benchmark::State &state)
{
    for (auto _ : state) {
        const auto quiz = bare::BuildQuizWindow();
        const auto picker = bare::BuildPicker(quiz.get());
        benchmark::DoNotOptimize(picker.get());
    }
}
BENCHMARK(BM_WindowsFloorCreate)->Unit(benchmark::kMicrosecond);

} // namespace

// The instruction count, which does not swing with the machine's load as the wall time does:
// `bench_windows --instructions path|floor N` under valgrind --tool=callgrind --collect-atstart=no
// counts N creations of one side after two unmeasured ones (fonts, styles and the flag table are
// made once per process). bench/windows-instructions runs both and prints the ratio.
int Instructions(int argc, char **argv)
{
    const bool path = std::strcmp(argv[2], "path") == 0;
    const int n = std::atoi(argv[3]);
    vel::VelApplication app(argc, argv);
    const auto once = [path] {
        if (path) {
            VelWindows windows;
            benchmark::DoNotOptimize(windows.flags.cell(cNumStates));
        } else {
            const auto quiz = bare::BuildQuizWindow();
            const auto picker = bare::BuildPicker(quiz.get());
            benchmark::DoNotOptimize(picker.get());
        }
    };
    once();
    once();
    CALLGRIND_TOGGLE_COLLECT;
    for (int i = 0; i < n; ++i)
        once();
    CALLGRIND_TOGGLE_COLLECT;
    return 0;
}

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--instructions") == 0)
        return Instructions(argc, argv);
    return bench::Main(argc, argv, {{"window creation", "BM_WindowsCreate", "BM_WindowsFloorCreate", 1.2}});
}
