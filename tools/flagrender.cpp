// flagrender: paints one SVG with QtSvg and writes it as a baseline JPEG.
//
//   flagrender IN.svg OUT.jpg [WIDTH HEIGHT]     (default 150 90)
//
// The JPEG is encoded with libjpeg directly so the output does not depend on
// which Qt image plugins happen to be installed on the build machine.
// Every failure names the file and ends with a non-zero status, so the build
// stops at the picture that went wrong.

#include "svgrender.h"

#include <QByteArray>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QSaveFile>
#include <QtGlobal>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <jpeglib.h>

namespace {

int fail(const std::string &message) { return svgrender::Fail("flagrender", message); }

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg's default handler calls exit(); jump back so the caller can report
// which file failed.
void onJpegError(j_common_ptr cinfo)
{
    auto *error = reinterpret_cast<JpegError *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->message);
    std::longjmp(error->jump, 1);
}

// Encodes an RGB888 image as a baseline JPEG in memory.
bool encodeJpeg(const QImage &rgb, QByteArray &out, std::string &error)
{
    jpeg_compress_struct cinfo;
    JpegError jerr;
    cinfo.err = jpeg_std_error(&jerr.mgr);
    jerr.mgr.error_exit = onJpegError;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;

    if (setjmp(jerr.jump)) {
        // The buffer may be stale after the jump; the process ends right
        // after a failure anyway, so it is left to the OS.
        error = jerr.message;
        jpeg_destroy_compress(&cinfo);
        return false;
    }

    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);

    cinfo.image_width = static_cast<JDIMENSION>(rgb.width());
    cinfo.image_height = static_cast<JDIMENSION>(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 92, TRUE);
    // Flags have hard colour edges; full-resolution chroma keeps thin stripes
    // (Mecklenburg-Vorpommern's yellow one) from bleeding.
    cinfo.comp_info[0].h_samp_factor = 1;
    cinfo.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);

    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg takes a non-const row but only reads it.
        JSAMPROW row = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE *>(
            rgb.constScanLine(static_cast<int>(cinfo.next_scanline))));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }

    jpeg_finish_compress(&cinfo);
    out = QByteArray(reinterpret_cast<const char *>(buffer), static_cast<qsizetype>(size));
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return true;
}

// Writes straight into an existing non-regular file (a pipe, a device);
// renaming over one of those would replace it.
bool writeDirect(const char *path, const QByteArray &data, std::string &error)
{
    FILE *file = std::fopen(path, "wb");
    if (!file) {
        error = std::string("cannot write ") + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(data.constData(), 1, static_cast<size_t>(data.size()), file)
            == static_cast<size_t>(data.size())
        && std::fflush(file) == 0;
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = std::string("cannot write ") + path + ": " + std::strerror(written ? errno : writeErrno);
        return false;
    }
    return true;
}

// A regular target goes through QSaveFile, which writes beside it and renames
// on success, so an interrupted build never leaves a truncated picture that
// looks up to date. Unbuffered, so a failing write shows up in write().
bool writeFile(const char *path, const QByteArray &data, std::string &error)
{
    const QString name = QString::fromLocal8Bit(path);
    const QFileInfo target(name);
    if (target.exists() && !target.isFile())
        return writeDirect(path, data, error);

    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(data) != data.size()
        || !file.commit()) {
        error = std::string("cannot write ") + path + ": " + file.errorString().toStdString();
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: flagrender IN.svg OUT.jpg [WIDTH HEIGHT]\n");
        return 2;
    }

    int width = 150;
    int height = 90;
    if (argc == 5 && (!svgrender::ParseSize(argv[3], 16384, width) || !svgrender::ParseSize(argv[4], 16384, height)))
        return fail(std::string("invalid size ") + argv[3] + " x " + argv[4]);

    svgrender::PrepareHeadless();
    QGuiApplication app(argc, argv);

    const char *inPath = argv[1];
    const char *outPath = argv[2];
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::white);
    if (const std::string error = svgrender::Render(inPath, image); !error.empty())
        return fail(error);

    QByteArray jpeg;
    std::string error;
    if (!encodeJpeg(image, jpeg, error))
        return fail(std::string("cannot encode ") + outPath + ": " + error);
    if (!writeFile(outPath, jpeg, error))
        return fail(error);
    return 0;
}
