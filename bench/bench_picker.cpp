// The picker's showing: FormActivate as the program runs it (shuffle, read and decode the sixteen
// flag files, hand them to the cells) against only decoding the same files with libjpeg: for the
// shipped flags, and for sixteen camera-size photos made here, baseline and progressive, with the
// memory the showing takes and what the cells keep. A header of 65000 x 65000 over 5 KB. And the
// repaint against the same widgets holding the pictures already in the window's format.
//
// FormActivate decodes on worker threads too, so the CPU time of these is the whole process's.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "bench/barewidgets.h"
#include "bench/benchmain.h"
#include "bench/pickerbench.h"
#include "platform/imagecell.h"
#include "platform/jpegloader.h"
#include "velflags/velflags.h"
#include "velquiz/velquiz.h"

namespace {

QString FlagFile(int i) { return FlagFileName(i); }

// Resident and peak resident memory of the process, in bytes (/proc/self/status).
long long StatusBytes(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::atoll(line.c_str() + key.size()) * 1024;
    return -1;
}

// Sets the peak resident memory back to the current (Linux 4.0 and later).
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Writes a w x h JPEG with something of a photo's detail: smooth gradients, edges and noise.
bool WritePhoto(const QString &path, int w, int h, int seed, bool progressive)
{
    std::FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, file);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(std::size_t(w) * 3);
    unsigned noise = 2463534242u + unsigned(seed);
    while (c.next_scanline < c.image_height) {
        const int y = int(c.next_scanline);
        for (int x = 0; x < w; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const int n = int(noise & 31) - 16;
            const int edge = ((x / 97 + y / 61 + seed) % 5 == 0) ? 60 : 0;
            row[3 * x] = JSAMPLE(qBound(0, (x * 200 / w) + edge + n + 20, 255));
            row[3 * x + 1] = JSAMPLE(qBound(0, (y * 180 / h) + ((x + seed * 50) % 256) / 4 + n, 255));
            row[3 * x + 2] = JSAMPLE(qBound(0, 200 - (x + y) * 150 / (w + h) + edge / 2 + n, 255));
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::fclose(file) == 0;
}

// A folder with ./flags/1.jpg .. 16.jpg of sixteen different camera-size photos, made once; null,
// with the benchmark skipped, where they cannot be written.
const QTemporaryDir *PhotoSet(benchmark::State &state, bool progressive)
{
    static std::unique_ptr<QTemporaryDir> sets[2];
    std::unique_ptr<QTemporaryDir> &set = sets[progressive ? 1 : 0];
    if (!set) {
        set = std::make_unique<QTemporaryDir>();
        bool written = set->isValid() && QDir(set->path()).mkdir(QStringLiteral("flags"));
        for (int i = 1; written && i <= cNumStates; ++i)
            written = WritePhoto(QDir(set->path()).filePath(FlagFile(i)), 4000, 3000, i, progressive);
        if (!written) {
            state.SkipWithError("cannot write the photos");
            return nullptr;
        }
    }
    return set.get();
}

// Runs the rest of a benchmark with the working directory in `dir`.
struct InDir {
    QString saved = QDir::currentPath();
    explicit InDir(const QString &dir) { QDir::setCurrent(dir); }
    ~InDir() { QDir::setCurrent(saved); }
};

bool FlagsPresent(benchmark::State &state)
{
    for (int i = 1; i <= cNumStates; ++i) {
        if (!QFile::exists(FlagFile(i))) {
            state.SkipWithError("no ./flags/N.jpg below the working directory: build the flag pictures first");
            return false;
        }
    }
    return true;
}

// The shown picker, with its sixteen cells loaded.
struct ShownPicker : bench::ShownPicker {
    bool loaded() const
    {
        for (int k = 1; k <= cNumStates; ++k)
            if (flags.cellFlag(k) == 0 || flags.cell(k)->picture().isNull())
                return false;
        return true;
    }
};

void BM_PickerFormActivate(benchmark::State &state)
{
    if (!FlagsPresent(state))
        return;
    ShownPicker p;
    if (!p.loaded()) {
        state.SkipWithError("the picker did not load its flags");
        return;
    }
    for (auto _ : state)
        p.flags.FormActivate();
    QCoreApplication::processEvents(); // the repaints the benchmark left pending
}
BENCHMARK(BM_PickerFormActivate)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The floor: the sixteen flag files below the working directory, decoded by libjpeg.
void FloorDecode(benchmark::State &state)
{
    std::vector<QString> files;
    for (int i = 1; i <= cNumStates; ++i)
        files.push_back(FlagFile(i));
    bench::DecodeWithLibjpeg(state, files);
}

void BM_PickerFloorDecode(benchmark::State &state)
{
    if (FlagsPresent(state))
        FloorDecode(state);
}
BENCHMARK(BM_PickerFloorDecode)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The sixteen flags camera photos of 4000 x 3000 (argument 1: progressive). Counters: the peak
// resident growth during a showing and what the sixteen cells hold afterwards, in MiB.
void BM_PhotosFormActivate(benchmark::State &state)
{
    const QTemporaryDir *set = PhotoSet(state, state.range(0) != 0);
    if (!set)
        return;
    const InDir in(set->path());
    ShownPicker p;
    if (!p.loaded()) {
        state.SkipWithError("the picker did not load the photos");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const long long before = StatusBytes("VmRSS");
        ResetPeak();
        state.ResumeTiming();
        p.flags.FormActivate();
        state.PauseTiming();
        peak = std::max(peak, double(StatusBytes("VmHWM") - before));
        state.ResumeTiming();
    }
    QCoreApplication::processEvents();
    p.flags.close(); // the picker is hidden, its cells keep their pictures
    double held = 0;
    for (int k = 1; k <= cNumStates; ++k)
        held += double(p.flags.cell(k)->picture().sizeInBytes());
    state.counters["peak_growth_MiB"] = peak / (1 << 20);
    state.counters["held_MiB"] = held / (1 << 20);
}
BENCHMARK(BM_PhotosFormActivate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_PhotosFloorDecode(benchmark::State &state)
{
    const QTemporaryDir *set = PhotoSet(state, state.range(0) != 0);
    if (!set)
        return;
    const InDir in(set->path());
    FloorDecode(state);
}
BENCHMARK(BM_PhotosFloorDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// What the sixteen cells would hold on a screen of device-pixel ratio 2 (the picker's decoding,
// asked for a 200 x 100 cell at that ratio), for the baseline photos; a figure, not a timing.
void BM_PhotosHeldAtDpr2(benchmark::State &state)
{
    const QTemporaryDir *set = PhotoSet(state, false);
    if (!set)
        return;
    double held = 0;
    for (auto _ : state) {
        held = 0;
        for (int i = 1; i <= cNumStates; ++i)
            held += double(vel::ImageCell::decode(set->filePath(QStringLiteral("flags/%1.jpg").arg(i)), QSize(200, 100), 2.0)
                               .image.sizeInBytes());
    }
    state.counters["held_MiB"] = held / (1 << 20);
}
BENCHMARK(BM_PhotosHeldAtDpr2)->Unit(benchmark::kMillisecond)->Iterations(1);

// A header claiming 65000 x 65000 over 5 KB of data, decoded for a cell: wall time, and the peak
// resident growth as a counter.
void BM_HugeHeader(benchmark::State &state)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.jpg"));
    if (!QFile::exists(path)) {
        if (!WritePhoto(path, 96, 64, 7, false)) {
            state.SkipWithError("cannot write the file");
            return;
        }
        QFile f(path);
        if (!f.open(QIODevice::ReadWrite)) {
            state.SkipWithError("cannot open the file written");
            return;
        }
        QByteArray jpeg = f.readAll();
        const qsizetype sof = jpeg.indexOf("\xFF\xC0");
        jpeg[sof + 5] = char(65000 >> 8); // height
        jpeg[sof + 6] = char(65000 & 0xFF);
        jpeg[sof + 7] = char(65000 >> 8); // width
        jpeg[sof + 8] = char(65000 & 0xFF);
        f.seek(0);
        f.write(jpeg);
        state.counters["file_KiB"] = double(jpeg.size()) / 1024;
    }
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const long long before = StatusBytes("VmRSS");
        ResetPeak();
        state.ResumeTiming();
        const vel::Picture picture = vel::ImageCell::decode(path, QSize(200, 100), 1.0);
        benchmark::DoNotOptimize(picture.image.constBits());
        state.PauseTiming();
        peak = std::max(peak, double(StatusBytes("VmHWM") - before));
        state.ResumeTiming();
    }
    state.counters["peak_growth_MiB"] = peak / (1 << 20);
}
BENCHMARK(BM_HugeHeader)->Unit(benchmark::kMillisecond)->UseRealTime();

// The shown picker repainted, one cell selected (stretched and framed), as after a pick.
void BM_PickerRepaint(benchmark::State &state)
{
    if (!FlagsPresent(state))
        return;
    ShownPicker p;
    if (!p.loaded()) {
        state.SkipWithError("the picker did not load its flags");
        return;
    }
    p.flags.cell(6)->setStretch(true);
    for (auto _ : state)
        p.flags.repaint();
}
BENCHMARK(BM_PickerRepaint)->Unit(benchmark::kMicrosecond);

// The same widgets repainted with the pictures already in the window surface's format (32-bit
// RGB on both the offscreen and the X11 platform at depth 24), so that drawing them is a copy.
void BM_PickerFloorRepaint(benchmark::State &state)
{
    if (!FlagsPresent(state))
        return;
    const std::unique_ptr<QMainWindow> quiz = bare::BuildQuizWindow();
    const std::unique_ptr<QDialog> picker = bare::BuildPicker(quiz.get());
    const QList<vel::ImageCell *> cells = picker->findChildren<vel::ImageCell *>();
    for (int k = 0; k < cells.size(); ++k)
        cells[k]->setPicture(vel::LoadPicture(FlagFile(k + 1)).convertToFormat(QImage::Format_RGB32));
    cells.value(5)->setStretch(true);
    quiz->show();
    picker->show();
    QCoreApplication::processEvents();
    for (auto _ : state)
        picker->repaint();
}
BENCHMARK(BM_PickerFloorRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::Main(
        argc, argv,
        {{"picker showing (FormActivate)", "BM_PickerFormActivate/process_time", "BM_PickerFloorDecode/process_time", 1.05},
         {"16 baseline photos", "BM_PhotosFormActivate/0/process_time", "BM_PhotosFloorDecode/0/process_time", 0.4},
         {"16 progressive photos", "BM_PhotosFormActivate/1/process_time", "BM_PhotosFloorDecode/1/process_time", 0.6},
         {"  baseline: peak growth", "BM_PhotosFormActivate/0/process_time", "", 64, "peak_growth_MiB", "MiB"},
         {"  progressive: peak growth", "BM_PhotosFormActivate/1/process_time", "", 160, "peak_growth_MiB", "MiB"},
         {"  baseline: held after close", "BM_PhotosFormActivate/0/process_time", "", 8, "held_MiB", "MiB"},
         {"  progressive: held after close", "BM_PhotosFormActivate/1/process_time", "", 8, "held_MiB", "MiB"},
         {"  baseline: held at DPR 2", "BM_PhotosHeldAtDpr2/iterations:1", "", 8, "held_MiB", "MiB"},
         {"65000 x 65000 header, 5 KB", "BM_HugeHeader/real_time", "", 20000},
         {"  peak growth", "BM_HugeHeader/real_time", "", 16, "peak_growth_MiB", "MiB"},
         {"picker repaint", "BM_PickerRepaint", "BM_PickerFloorRepaint", 0}});
}
