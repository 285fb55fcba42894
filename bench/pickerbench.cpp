/*
 * Brings both windows to the state a measurement starts from, and times a bare libjpeg loop in
 * which opening, reading, decoding and buffer allocation all count towards each iteration.
 */
#include "bench/pickerbench.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <memory>

#include <jpeglib.h>

namespace bench {

ShownPicker::ShownPicker()
{
    quiz.show();
    flags.show(); // its activation runs from the event loop, as in the program
    // Handles what both show() calls queued, so that this work does not fall into the first
    // measured iteration.
    QCoreApplication::processEvents();
}

void DecodeWithLibjpeg(benchmark::State &state, const std::vector<QString> &files)
{
    // Converted before the timed loop, so the cost of encoding file names stays out of the floor.
    std::vector<QByteArray> names;
    for (const QString &file : files)
        names.push_back(QFile::encodeName(file));
    for (auto _ : state) {
        std::vector<std::unique_ptr<unsigned char[]>> pictures(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::FILE *file = std::fopen(names[i].constData(), "rb");
            jpeg_decompress_struct cinfo;
            jpeg_error_mgr err;
            cinfo.err = jpeg_std_error(&err);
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
        // Keeps the optimiser from dropping the decoded buffers; back() requires `files` to hold
        // at least one name.
        benchmark::DoNotOptimize(pictures.back().get());
    }
}

} // namespace bench
