// The picker's showing: FormActivate as the program runs it (shuffle, read and decode the sixteen
// flag files, hand them to the cells) against only decoding the same files with libjpeg. And its
// repaint against the same widgets holding the pictures already in the window's format.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "bench/barewidgets.h"
#include "bench/benchmain.h"
#include "platform/imagecell.h"
#include "platform/jpegloader.h"
#include "velflags/velflags.h"
#include "velquiz/velquiz.h"

namespace {

QString FlagFile(int i) { return FlagFileName(i); }

bool FlagsPresent(benchmark::State &state)
{
    for (int i = 1; i <= 16; ++i) {
        if (!QFile::exists(FlagFile(i))) {
            state.SkipWithError("no ./flags/N.jpg below the working directory: build the flag pictures first");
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
    bool loaded() const
    {
        for (int k = 1; k <= 16; ++k)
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
BENCHMARK(BM_PickerFormActivate)->Unit(benchmark::kMicrosecond);

// The least a picker can do: each file read and decoded by libjpeg, in its own output format,
// into a buffer of its own.
void BM_PickerFloorDecode(benchmark::State &state)
{
    if (!FlagsPresent(state))
        return;
    std::vector<QByteArray> names;
    for (int i = 1; i <= 16; ++i)
        names.push_back(QFile::encodeName(FlagFile(i)));
    for (auto _ : state) {
        std::unique_ptr<unsigned char[]> pictures[16];
        for (int i = 0; i < 16; ++i) {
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
        benchmark::DoNotOptimize(pictures[15].get());
    }
}
BENCHMARK(BM_PickerFloorDecode)->Unit(benchmark::kMicrosecond);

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
    return bench::Main(argc, argv,
                       {{"picker showing (FormActivate)", "BM_PickerFormActivate", "BM_PickerFloorDecode", 1.3},
                        {"picker repaint", "BM_PickerRepaint", "BM_PickerFloorRepaint", 0}});
}
