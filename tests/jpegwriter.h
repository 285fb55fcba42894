#pragma once
// The test programs' JPEG fixtures are written in memory by libjpeg's compressor.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio> // jpeglib.h expects FILE and size_t to be declared
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

// A JPEG file in memory: `configure` sets up the compressor (size, colours, options), `markers`
// writes marker segments once the compressor has started (they go before the frame header),
// `fill` writes the samples of row y.
template <typename Configure, typename Fill, typename Markers>
QByteArray Compress(Configure configure, Fill fill, Markers markers)
{
    jpeg_compress_struct c {};
    jpeg_error_mgr jerr {};
    c.err = jpeg_std_error(&jerr); // a fixture libjpeg cannot write ends the test program
    jpeg_create_compress(&c);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    configure(c);
    jpeg_start_compress(&c, TRUE);
    markers(c);
    std::vector<JSAMPLE> row(std::size_t(c.image_width) * c.input_components);
    while (c.next_scanline < c.image_height) {
        fill(row.data(), int(c.next_scanline));
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    QByteArray jpeg(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return jpeg;
}

template <typename Configure, typename Fill>
QByteArray Compress(Configure configure, Fill fill)
{
    return Compress(configure, fill, [](jpeg_compress_struct &) {});
}

// Writes a fixture to `path` and returns the path; a test cannot go on without its fixture.
inline QString WriteFixture(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}
