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

#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "bench/benchmain.h"
#include "platform/imagecell.h"
#include "velflags/velflags.h"
#include "velquiz/velquiz.h"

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

// The windows as start-up creates them, the picker shown as when its button was pressed (but not
// modally, so that the benchmark keeps the control).
struct ShownPicker {
    TfVelQuiz quiz;
    TfVelFlags flags{&quiz};
    ShownPicker()
    {
        quiz.show();
        flags.show(); // its activation runs from the event loop, as in the program
        QCoreApplication::processEvents();
    }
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

// The least a picker can do: each file read and decoded by libjpeg at full size, in its own
// output format, into a buffer of its own, one after the other.
void BM_HiDpiFloorDecode(benchmark::State &state)
{
    if (!FilesPresent(state))
        return;
    std::vector<QByteArray> names;
    for (const QString &name : FilesRead())
        names.push_back(QFile::encodeName(name));
    for (auto _ : state) {
        std::vector<std::unique_ptr<unsigned char[]>> pictures(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::FILE *file = std::fopen(names[i].constData(), "rb");
            jpeg_decompress_struct cinfo;
            jpeg_error_mgr err;
            cinfo.err = jpeg_std_error(&err); // the files are known to be good
            jpeg_create_decompress(&cinfo);
            jpeg_stdio_src(&cinfo, file);
            jpeg_read_header(&cinfo, TRUE);
            jpeg_start_decompress(&cinfo);
            const std::size_t stride = std::size_t(cinfo.output_width) * cinfo.output_components;
            pictures[i].reset(new unsigned char[stride * cinfo.output_height]);
            while (cinfo.output_scanline < cinfo.output_height) {
                JSAMPROW row = pictures[i].get() + stride * cinfo.output_scanline;
                jpeg_read_scanlines(&cinfo, &row, 1);
            }
            jpeg_finish_decompress(&cinfo);
            jpeg_destroy_decompress(&cinfo);
            std::fclose(file);
        }
        benchmark::DoNotOptimize(pictures.back().get());
    }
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
