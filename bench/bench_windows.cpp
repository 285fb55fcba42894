// Window creation: TfVelQuiz and TfVelFlags created as start-up creates them (the layouts, the
// design, FormCreate with the derivation of the answer tables, SetupQuiz, ResetQuiz) against the
// same widgets built in code with no logic. Each iteration creates and destroys both windows.
#include <benchmark/benchmark.h>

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

int main(int argc, char **argv)
{
    return bench::Main(argc, argv, {{"window creation", "BM_WindowsCreate", "BM_WindowsFloorCreate", 1.2}});
}
