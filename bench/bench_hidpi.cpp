// The picker's showing on a 200 % screen (Qt's scale factor 2 on the offscreen platform), where
// each cell draws its flag's twin of twice the resolution: FormActivate as the program runs it
// against only decoding, with libjpeg, every file the showing reads (the sixteen pictures and the
// sixteen twins), and what the cells hold afterwards against the twins' own pixels.
//
// FormActivate decodes on worker threads too, so the CPU time of these is the whole process's.
#include <QFile>
#include <QGuiApplication>
#include <QString>

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/benchmain.h"
#include "bench/pickerbench.h"
#include "platform/imagecell.h"

namespace {

constexpr double kScale = 2;

// Every file a showing at kScale reads: each flag's picture and its twin.
std::vector<QString> FilesRead()
{
    std::vector<QString> names;
    for (int i = 1; i <= cNumStates; ++i) {
        names.push_back(FlagFileName(i));
        names.push_back(vel::ImageCell::highResolutionName(FlagFileName(i)));
    }
    return names;
}

bool FilesPresent(benchmark::State &state)
{
    for (const QString &name : FilesRead()) {
        if (!QFile::exists(name)) {
            state.SkipWithError("the flag pictures and their @2x twins are not below the working directory");
            return false;
        }
    }
    return true;
}

// The shown picker, with the twins loaded.
struct ShownPicker : bench::ShownPicker {
    // Loaded, on the screen asked for, and from the twins (twice the pictures' own pixels).
    bool loadedSharp() const
    {
        if (flags.devicePixelRatioF() != kScale)
            return false;
        for (int k = 1; k <= cNumStates; ++k) {
            const vel::ImageCell *cell = flags.cell(k);
            if (flags.cellFlag(k) == 0 || cell->picture().isNull() || cell->picture().size() != cell->pictureSize() * 2)
                return false;
        }
        return true;
    }
};

void BM_HiDpiFormActivate(benchmark::State &state)
{
    if (!FilesPresent(state))
        return;
    ShownPicker p;
    if (!p.loadedSharp()) {
        state.SkipWithError("the picker did not load the twins at device-pixel ratio 2");
        return;
    }
    for (auto _ : state)
        p.flags.FormActivate();
    QCoreApplication::processEvents(); // the repaints the benchmark left pending
    // What the cells keep, against the twins' own pixels in the cells' 3-byte format.
    double held = 0, twins = 0;
    for (int k = 1; k <= cNumStates; ++k) {
        held += double(p.flags.cell(k)->picture().sizeInBytes());
        const QSize twin = p.flags.cell(k)->pictureSize() * 2;
        twins += double(twin.width()) * twin.height() * 3;
    }
    state.counters["held_per_twin_pixels"] = held / twins;
}
BENCHMARK(BM_HiDpiFormActivate)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The floor: every file the showing reads, decoded by libjpeg.
void BM_HiDpiFloorDecode(benchmark::State &state)
{
    if (FilesPresent(state))
        bench::DecodeWithLibjpeg(state, FilesRead());
}
BENCHMARK(BM_HiDpiFloorDecode)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char **argv)
{
    // Before the application object exists: Qt reads the factor once, at start.
    qputenv("QT_SCALE_FACTOR", QByteArray::number(kScale));
    return bench::Main(
        argc, argv,
        {{"picker showing at 200 %", "BM_HiDpiFormActivate/process_time", "BM_HiDpiFloorDecode/process_time", 1.05},
         {"  held / twins' own pixels", "BM_HiDpiFormActivate/process_time", "", 1, "held_per_twin_pixels", "x"}});
}
